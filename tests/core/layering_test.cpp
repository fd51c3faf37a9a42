// Windows hold no SQL: a statement lives in a core service, where its rules
// are tested. This reads the window sources and names any line that breaks it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> offendingLines(const std::filesystem::path& dir) {
    // SQL words inside a string literal, or the statement API called directly.
    const std::regex sql(R"re("[^"]*\b(SELECT|Select|select|UPDATE|INSERT INTO|DELETE FROM|CREATE TABLE|DROP)\b)re");
    const std::regex api(R"re(\.(query|execute|executeScript|scalar)\s*\(|\bTransaction\s+\w+\s*\()re");
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, sql) || std::regex_search(line, api))
                out.push_back(e.path().string() + ":" + std::to_string(n) + ": " + line);
    }
    return out;
}

} // namespace

TEST(Layering, WindowsHoldNoSqlAndCallNoStatementDirectly) {
    const std::filesystem::path ui = std::filesystem::path(KORVANE_SOURCE_DIR) / "src" / "ui";
    ASSERT_TRUE(std::filesystem::is_directory(ui)) << ui;
    EXPECT_EQ(offendingLines(ui), std::vector<std::string>{});

    // The check itself finds what it is for.
    const std::filesystem::path probe = std::filesystem::temp_directory_path() / "korvane-layering-probe";
    std::filesystem::create_directories(probe);
    std::ofstream(probe / "w.cpp") << "void f(Database& db) {\n  db.execute(\"UPDATE SCar SET x = 1\");\n"
                                      "  Transaction tx(db);\n  auto s = \"ok\";\n}\n";
    EXPECT_EQ(offendingLines(probe).size(), 2u);
    std::filesystem::remove_all(probe);
}
