// The admin tool, run as a separate process the way an administrator runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "core/data/home.h"
#include "core/data/settings.h"
#include "core/db/book.h"
#include "core/db/schema.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;

namespace {

struct AdminRun {
    int exit;
    std::string out;
};

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

AdminRun admin(const std::filesystem::path& home, const std::string& args, const std::string& input = "") {
    std::string cmd = "printf %s " + quote(input) + " | " + quote(KORVANE_ADMIN_EXE) + " --home " +
                      quote(home.string()) + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(Admin, InitCheckAndRefusals) {
    TempDir dir;
    HomeFolder home(dir.path() / "home");
    AdminRun init = admin(home.root(), "init");
    ASSERT_EQ(init.exit, 0) << init.out;
    ASSERT_TRUE(std::filesystem::exists(home.databaseFile()));
    std::string before = readAll(home.databaseFile());

    AdminRun again = admin(home.root(), "init");
    EXPECT_NE(again.exit, 0);
    EXPECT_NE(again.out.find("已存在"), std::string::npos) << again.out;
    EXPECT_EQ(readAll(home.databaseFile()), before);

    AdminRun check = admin(home.root(), "check");
    EXPECT_EQ(check.exit, 0) << check.out;
    EXPECT_NE(check.out.find("版本：1"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("SMenu\t97"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("完整性检查：正常"), std::string::npos) << check.out;

    AdminRun missing = admin(dir.path() / "nowhere", "check");
    EXPECT_EQ(missing.exit, 2) << missing.out;
    EXPECT_EQ(admin(home.root(), "frobnicate").exit, 1);
}

TEST(Admin, WrongKeyAndDamagedFileAreReported) {
    TempDir dir;
    HomeFolder home(dir.path());
    ASSERT_EQ(admin(home.root(), "init").exit, 0);
    Settings wrong;
    wrong.databasePassword = "not-it";
    wrong.save(home.settingsFile());
    AdminRun r = admin(home.root(), "check");
    EXPECT_EQ(r.exit, 3);
    EXPECT_NE(r.out.find("数据库密码错误或数据库文件已损坏"), std::string::npos) << r.out;
    // The key never appears in what the tool prints.
    EXPECT_EQ(r.out.find("not-it"), std::string::npos);

    std::filesystem::remove(home.settingsFile());
    std::ofstream(home.databaseFile(), std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    EXPECT_EQ(admin(home.root(), "check").exit, 3);
}

TEST(Admin, RekeyChangesFileAndSettingTogether) {
    TempDir dir;
    HomeFolder home(dir.path());
    ASSERT_EQ(admin(home.root(), "init").exit, 0);
    {
        Database db = openBook(home, Settings::load(home.settingsFile()), false);
        db.execute("INSERT INTO SDepartment (DName) VALUES ('保留的部门')");
    }
    AdminRun r = admin(home.root(), "rekey", "n3w'key\n");
    ASSERT_EQ(r.exit, 0) << r.out;
    Settings s = Settings::load(home.settingsFile());
    EXPECT_EQ(s.databasePassword, "n3w'key");
    EXPECT_THROW(Database::open(home.databaseFile(), "kqv807"), WrongKeyError);
    Database db = openBook(home, s, false);
    EXPECT_EQ(db.scalar("SELECT DName FROM SDepartment")->toText(), "保留的部门");
    EXPECT_EQ(db.userVersion(), latestSchemaVersion());
    EXPECT_FALSE(std::filesystem::exists(home.databaseFile().string() + ".old"));
    EXPECT_FALSE(std::filesystem::exists(home.databaseFile().string() + ".rekey"));
}

TEST(Admin, FailedRekeyKeepsTheOldBook) {
    TempDir dir;
    HomeFolder home(dir.path());
    ASSERT_EQ(admin(home.root(), "init").exit, 0);
    std::string before = readAll(home.databaseFile());
    // Settings that cannot be written: the new file must not stay in place.
    std::filesystem::remove(home.settingsFile());
    std::filesystem::create_directory(home.settingsFile());
    AdminRun r = admin(home.root(), "rekey", "other\n");
    EXPECT_NE(r.exit, 0) << r.out;
    EXPECT_EQ(readAll(home.databaseFile()), before);
    EXPECT_NO_THROW(Database::open(home.databaseFile(), "kqv807"));
    EXPECT_EQ(admin(home.root(), "rekey", "\n").exit, 1);
}
