// Windows hold no SQL: a statement lives in a core service, where its rules
// are tested. This reads the window sources and names any line that breaks it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> offendingLines(const std::filesystem::path& dir) {
    // SQL words or a bound comparison inside a string literal, or the
    // statement API called directly (a cursor too, made by hand or by the
    // database).
    const std::regex sql(
        R"re("[^"]*(\b(SELECT|Select|select|UPDATE|INSERT INTO|DELETE FROM|CREATE TABLE|DROP|WHERE|Where|where)\b|=\s*\?))re");
    const std::regex api(R"re(\.(query|execute|executeScript|scalar|cursor)\s*\(|\bTransaction\s+\w+\s*\()re"
                         R"re(|\bListCursor\s*>\s*\(|\bListCursor\s+\w+\s*[({]|\bnew\s+ListCursor\b)re");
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
                                      "  Transaction tx(db);\n  auto s = \"ok\";\n"
                                      "  auto c = std::make_unique<ListCursor>(db, sql, {});\n"
                                      "  ListCursor plain(db, sql, {});\n  auto q = db.cursor(sql, {});\n"
                                      "  f.add(id + \" = ?\", {1});\n  auto w = \" WHERE x\";\n"
                                      "  std::unique_ptr<ListCursor> kept;\n}\n";
    EXPECT_EQ(offendingLines(probe).size(), 7u);
    std::filesystem::remove_all(probe);
}

namespace {

// The areas each area of a library may include, besides itself: every area
// builds only on those below it.
struct AreaRule {
    std::string area;
    std::vector<std::string> below;
};

std::vector<std::string> upwardIncludes(const std::filesystem::path& root, const std::string& library,
                                        const std::vector<AreaRule>& rules) {
    const std::regex include("#include \"" + library + "/([a-z]+)/");
    std::vector<std::string> out;
    for (const auto& rule : rules) {
        const auto dir = root / rule.area;
        if (!std::filesystem::is_directory(dir)) {
            out.push_back("no area " + dir.string());
            continue;
        }
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(e.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::smatch m;
                if (!std::regex_search(line, m, include) || m[1] == rule.area)
                    continue;
                if (std::find(rule.below.begin(), rule.below.end(), m[1].str()) == rule.below.end())
                    out.push_back(e.path().string() + ":" + std::to_string(n) + ": " + line);
            }
        }
    }
    return out;
}

} // namespace

TEST(Layering, EveryAreaIncludesOnlyTheAreasBelowIt) {
    const std::filesystem::path src = std::filesystem::path(KORVANE_SOURCE_DIR) / "src";
    // The engine knows no family and no book; the book (home, settings,
    // creation, rekey, AppContext) sits above everything it puts together.
    const std::vector<AreaRule> core{
        {"text", {}},
        {"files", {"text"}},
        {"spreadsheet", {"text"}},
        {"db", {"text"}},
        {"sms", {"text", "db"}},
        {"access", {"text", "files", "db"}},
        {"schema", {"text", "db", "access"}},
        {"data", {"text", "files", "db", "access", "schema", "spreadsheet"}},
        {"printing", {"text", "db", "schema", "data"}},
        {"masterdata", {"text", "files", "db", "access", "schema", "data", "spreadsheet"}},
        {"vehicleuse", {"text", "db", "access", "schema", "data", "sms"}},
        {"reminders", {"text", "db", "access", "schema", "data"}},
        {"reports", {"text", "db", "access", "schema", "data", "spreadsheet"}},
        {"statistics", {"data"}},
        {"costs", {"text", "files", "db", "access", "schema", "data", "spreadsheet", "masterdata"}},
        {"repairs", {"text", "files", "db", "access", "schema", "data", "spreadsheet", "masterdata"}},
        {"book", {"text", "files", "db", "access", "schema", "data", "sms"}},
        {"samplebook",
         {"text", "db", "access", "schema", "data", "masterdata", "vehicleuse", "costs", "repairs"}},
        {"exports", {"text", "files", "db", "access", "schema", "data", "spreadsheet", "masterdata", "vehicleuse",
                     "reminders", "reports", "costs", "repairs"}},
        {"maintenance", {"text", "files", "db", "schema", "book"}},
    };
    EXPECT_EQ(upwardIncludes(src / "core", "core", core), std::vector<std::string>{});
    // Windows: the prompter seam, the guard and the string helpers at the
    // bottom, the main window at the top.
    const std::vector<AreaRule> ui{
        {"base", {}},
        {"printing", {"base"}},
        {"data", {"base", "printing"}},
        {"maintenance", {"base"}},
        {"masterdata", {"base", "data"}},
        {"access", {"base", "data"}},
        {"vehicleuse", {"base", "data", "printing", "masterdata"}},
        {"reminders", {"base", "data"}},
        {"reports", {"base", "data"}},
        {"statistics", {"base", "data"}},
        {"app", {"base", "data", "printing", "maintenance", "masterdata", "access", "vehicleuse", "reminders", "costs", "repairs", "reports", "statistics"}},
        {"costs", {"base", "data", "printing", "masterdata"}},
        {"repairs", {"base", "data", "printing", "masterdata"}},
    };
    EXPECT_EQ(upwardIncludes(src / "ui", "ui", ui), std::vector<std::string>{});

    // The check finds an upward include.
    const std::filesystem::path probe = std::filesystem::temp_directory_path() / "korvane-layering-areas";
    std::filesystem::create_directories(probe / "db");
    std::ofstream(probe / "db" / "x.cpp") << "#include \"core/text/gbk.h\"\n#include \"core/book/settings.h\"\n";
    EXPECT_EQ(upwardIncludes(probe, "core", {{"db", {"text"}}}).size(), 1u);
    std::filesystem::remove_all(probe);
}
