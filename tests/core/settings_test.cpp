#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "core/book/home.h"
#include "core/files/ini.h"
#include "core/book/settings.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;

TEST(HomeFolder, ResolutionOrder) {
    TempDir dir;
    auto portable = dir.path() / "portable";
    auto plainBuild = dir.path() / "build";
    std::filesystem::create_directories(portable);
    std::filesystem::create_directories(plainBuild);
    std::ofstream(portable / "korvane.ini") << "[Database]\n";

    struct Case {
        const char* name;
        HomeInputs in;
        std::filesystem::path expected;
    } cases[] = {
        {"command line first", {"/srv/a", "/srv/b", portable, "/xdg", "/home/u"}, "/srv/a"},
        {"then the environment", {std::nullopt, "/srv/b", portable, "/xdg", "/home/u"}, "/srv/b"},
        {"then a portable install", {std::nullopt, std::nullopt, portable, "/xdg", "/home/u"}, portable},
        // A build folder without korvane.ini is never a home.
        {"then the data folder", {std::nullopt, std::nullopt, plainBuild, "/xdg", "/home/u"}, "/xdg/korvane"},
        {"relative data folder ignored",
         {std::nullopt, std::nullopt, plainBuild, "rel", "/home/u"},
         "/home/u/.local/share/korvane"},
        {"empty values ignored", {"", "", plainBuild, "", "/home/u"}, "/home/u/.local/share/korvane"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveHome(c.in), c.expected) << c.name;
}

TEST(Settings, DefaultsWhenMissingAndRoundTripKeepingForeignKeys) {
    TempDir dir;
    auto file = dir.path() / "korvane.ini";
    Settings defaults = Settings::load(file);
    EXPECT_EQ(defaults.databasePassword, "kqv807");
    EXPECT_EQ(defaults.defaultUserPassword, "271828");
    EXPECT_EQ(defaults.smsSignSuffix.size(), 7u);

    std::ofstream(file) << "\xEF\xBB\xBF; note\n[Other]\nKeep = me\n[SMS]\nTimeoutSeconds = abc\n"
                           "[database]\npassword = old\n";
    Settings s = Settings::load(file);
    EXPECT_EQ(s.databasePassword, "old");
    EXPECT_EQ(s.smsTimeoutSeconds, defaults.smsTimeoutSeconds);
    s.databasePassword = "新的'密码=1";
    s.helpUrl = "https://example.org/a?b=c\nInjected=1";
    s.save(file);

    Settings back = Settings::load(file);
    EXPECT_EQ(back.databasePassword, "新的'密码=1");
    EXPECT_EQ(back.helpUrl, "https://example.org/a?b=cInjected=1");
    EXPECT_EQ(IniFile::load(file).get("Other", "Keep"), "me");
    EXPECT_FALSE(IniFile::load(file).get("Web", "Injected"));
    // The file holds the database key: only its owner may read it.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
