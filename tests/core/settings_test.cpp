/*
 * Checks how the program finds its home folder and help guide, and how Settings loads, checks and
 * saves korvane.ini, including the database-server keys that ServerAddress turns into a libpq
 * connection string. Each test builds its inputs in a TempDir and runs a table of cases through
 * one function, tagging every failure with the case's name or values. The Settings tests load,
 * change, save and load again, then reread the raw file through IniFile, so foreign keys, injected
 * lines and file permissions are checked as written. ServerAddress cases are checked by letting
 * libpq itself parse the generated conninfo.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <libpq-fe.h>
#include <map>
#include <sys/stat.h>

#include "core/book/home.h"
#include "core/files/ini.h"
#include "core/book/settings.h"
#include "core/db/serveraddress.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;

// The five HomeInputs values are, by the case names, the command line, the environment, the
// program's folder, the data folder and the user's home; each case drops the earlier sources to
// reach the next rule.
TEST(HomeFolder, ResolutionOrder) {
    TempDir dir;
    auto portable = dir.path() / "portable";
    auto plainBuild = dir.path() / "build";
    std::filesystem::create_directories(portable);
    std::filesystem::create_directories(plainBuild);
    // Only the korvane.ini inside it makes portable count as a portable install; plainBuild stays
    // bare so that later cases fall through to the data folder.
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
        // An installed program's folder (/usr/bin) holds no korvane.ini.
        {"installed program", {std::nullopt, std::nullopt, "/usr/bin", "/xdg", "/home/u"}, "/xdg/korvane"},
    };
    // Only an absolute data folder is taken, and empty strings count as absent; with neither the
    // command line, the environment nor the data folder usable, the home becomes
    // /home/u/.local/share/korvane.
    for (const auto& c : cases)
        EXPECT_EQ(resolveHome(c.in), c.expected) << c.name;
}

// The help item's guide: the installed one beside the program's prefix, else
// the checkout's for a program in a build folder, else none.
TEST(HomeFolder, GuideOfAnInstalledProgramAndOfABuild) {
    TempDir dir;
    // Writes a stub index.html, creating its parent folders, so that findGuide sees a file that
    // exists.
    const auto touch = [](const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "<html></html>\n";
    };
    // prefix/bin beside prefix/share/korvane/guide/index.html stands for an installed program, so
    // the guide is found from the parent of the program's folder.
    const auto prefix = dir.path() / "usr";
    const auto installed = prefix / "share" / "korvane" / "guide" / "index.html";
    touch(installed);
    std::filesystem::create_directories(prefix / "bin");
    // In a checkout the guide sits under docs/guide while the program is three levels deeper in
    // build/src/app, so the search has to climb out of the build folder.
    const auto checkout = dir.path() / "src-tree";
    const auto checkoutGuide = checkout / "docs" / "guide" / "index.html";
    touch(checkoutGuide);
    std::filesystem::create_directories(checkout / "build" / "src" / "app");
    std::filesystem::create_directories(dir.path() / "bare" / "bin");
    // A prefix whose share holds no guide: an incomplete install.
    std::filesystem::create_directories(dir.path() / "broken" / "share" / "korvane");
    std::filesystem::create_directories(dir.path() / "broken" / "bin");

    struct Case {
        const char* name;
        std::filesystem::path programDir;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"installed", prefix / "bin", installed},
        {"installed, path with dots", prefix / "bin" / ".", installed},
        {"build folder of a checkout", checkout / "build" / "src" / "app", checkoutGuide},
        {"no guide anywhere", dir.path() / "bare" / "bin", std::nullopt},
        {"guide missing from the install", dir.path() / "broken" / "bin", std::nullopt},
        {"no program folder", {}, std::nullopt},
    };
    // prefix/bin/. must give the same guide as prefix/bin, and an empty programDir must give
    // nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(findGuide(c.programDir), c.expected) << c.name;
}

TEST(Settings, DefaultsWhenMissingAndRoundTripKeepingForeignKeys) {
    TempDir dir;
    auto file = dir.path() / "korvane.ini";
    // A file that does not exist yet gives the built-in defaults instead of an error; the SMS sign
    // suffix default is 7 characters long.
    Settings defaults = Settings::load(file);
    EXPECT_EQ(defaults.databasePassword, "kqv807");
    EXPECT_EQ(defaults.defaultUserPassword, "271828");
    EXPECT_EQ(defaults.smsSignSuffix.size(), 7u);

    // The text starts with a UTF-8 byte-order mark and a ; comment, spells the section as
    // [database] in lower case and gives a timeout that is not a number, so load must skip the
    // mark, match the section in any case and keep the default timeout.
    std::ofstream(file) << "\xEF\xBB\xBF; note\n[Other]\nKeep = me\n[SMS]\nTimeoutSeconds = abc\n"
                           "[database]\npassword = old\n";
    Settings s = Settings::load(file);
    EXPECT_EQ(s.databasePassword, "old");
    // Unlike Port further down, an unreadable SMS timeout is not refused: the default stays, and
    // smsGateway reports it as 15 seconds.
    EXPECT_EQ(s.smsTimeoutSeconds, defaults.smsTimeoutSeconds);
    EXPECT_EQ(defaults.smsGateway().timeoutSeconds, 15);
    // A password with a quote, an equals sign and Chinese text must come back unchanged, while the
    // newline in helpUrl is dropped, so the two parts are joined and no Injected key turns up in
    // [Web].
    s.databasePassword = "新的'密码=1";
    s.helpUrl = "https://example.org/a?b=c\nInjected=1";
    s.save(file);

    Settings back = Settings::load(file);
    EXPECT_EQ(back.databasePassword, "新的'密码=1");
    EXPECT_EQ(back.helpUrl, "https://example.org/a?b=cInjected=1");
    // [Other] is unknown to Settings, yet its key must survive the save.
    EXPECT_EQ(IniFile::load(file).get("Other", "Keep"), "me");
    EXPECT_FALSE(IniFile::load(file).get("Web", "Injected"));
    // The file holds the database key: only its owner may read it.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Masking with 0777 keeps the permission bits only; 0600 is read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Settings, SmsGatewayComesFromTheSmsSection) {
    TempDir dir;
    auto file = dir.path() / "korvane.ini";
    std::ofstream(file) << "[SMS]\nBaseUrl = https://gw.example.org\nSignSuffix = _abcdef\nTimeoutSeconds = 4\n";
    // smsGateway gathers BaseUrl, SignSuffix and TimeoutSeconds from [SMS] into one SmsGateway
    // value.
    const SmsGateway g = Settings::load(file).smsGateway();
    EXPECT_EQ(g.baseUrl, "https://gw.example.org");
    EXPECT_EQ(g.signSuffix, "_abcdef");
    EXPECT_EQ(g.timeoutSeconds, 4);
}

namespace {

// The keywords and values libpq itself reads from a connection string.
std::map<std::string, std::string> parsedByLibpq(const std::string& conninfo) {
    char* error = nullptr;
    // PQconninfoParse returns an array of options, or null together with an error message that
    // PQfreemem releases.
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    std::map<std::string, std::string> out;
    if (!options) {
        ADD_FAILURE() << "libpq refuses " << conninfo << ": " << (error ? error : "");
        PQfreemem(error);
        return out;
    }
    // The array ends at the entry whose keyword is null; options without a value are skipped, so
    // the map holds only the keywords the string actually sets.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val)
            out[o->keyword] = o->val;
    PQconninfoFree(options);
    return out;
}

} // namespace

// ServerAddress is given as host, port, database, user, password and sslmode; the second case
// packs quotes, backslashes, spaces and a fake dbname= into the values, so any escaping slip would
// make libpq read another value or an extra keyword.
TEST(ServerAddress, ConninfoIsReadBackByLibpqValueForValue) {
    struct Case {
        const char* name;
        ServerAddress address;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"a server elsewhere",
         {"db.example.org", 5433, "fleet", "clerk", "secret", ""},
         {{"host", "db.example.org"},
          {"port", "5433"},
          {"dbname", "fleet"},
          {"user", "clerk"},
          {"password", "secret"},
          {"sslmode", "require"}}},
        {"quotes, backslashes, spaces and keywords are just text",
         {"/srv/pg sock", 5432, "车队 'a'", "o'neil", R"(p w\'=x dbname=other \)", ""},
         {{"host", "/srv/pg sock"},
          {"port", "5432"},
          {"dbname", "车队 'a'"},
          {"user", "o'neil"},
          {"password", R"(p w\'=x dbname=other \)"},
          {"sslmode", "prefer"}}},
        // Empty values are left out: libpq then takes its own defaults.
        {"empty host, user and password", {"", 6543, "fleet", "", "", ""},
         {{"port", "6543"}, {"dbname", "fleet"}, {"sslmode", "prefer"}}},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> got = parsedByLibpq(c.address.conninfo());
        // libpq fills defaults of its own for some keywords (e.g. from the
        // environment); compare the ones the address sets or must not set.
        for (const char* key : {"host", "port", "dbname", "user", "password", "sslmode"}) {
            const auto want = c.expected.find(key);
            const auto have = got.find(key);
            // A key left out of the expected map must also be missing from what libpq read; this
            // is how the third case shows that empty host, user and password are not written at
            // all.
            if (want == c.expected.end()) {
                EXPECT_EQ(have, got.end()) << c.name << ": " << key << " should be absent";
            } else {
                // <absent> lets a missing key fail with a readable value instead of dereferencing
                // end().
                EXPECT_EQ(have == got.end() ? "<absent>" : have->second, want->second) << c.name << ": " << key;
            }
        }
    }
    // Pins the exact text: each value in single quotes, a quote inside a value escaped with a
    // backslash, and require chosen for the named host h.
    EXPECT_EQ(ServerAddress({"h", 5432, "d", "u", "it's", ""}).conninfo(),
              R"(host='h' port='5432' dbname='d' user='u' password='it\'s' sslmode='require')");
}

TEST(ServerAddress, SslModeByWhereTheServerIs) {
    struct Case {
        std::string host;
        std::string configured;
        std::string expected;
    } cases[] = {
        {"", "", "prefer"},
        {"/var/run/postgresql", "", "prefer"},
        {"localhost", "", "prefer"},
        {"LocalHost", "", "prefer"},
        {"127.0.0.1", "", "prefer"},
        {"::1", "", "prefer"},
        {"db.example.org", "", "require"},
        {"10.0.0.5", "", "require"},
        {"127.0.0.2", "", "require"},
        {"localhost.example.org", "", "require"},
        // What the office configured wins either way.
        {"db.example.org", "disable", "disable"},
        {"localhost", "verify-full", "verify-full"},
    };
    for (const auto& c : cases) {
        ServerAddress a;
        a.host = c.host;
        a.sslmode = c.configured;
        EXPECT_EQ(a.effectiveSslMode(), c.expected) << "host '" << c.host << "', configured '" << c.configured << "'";
    }
}

// display writes host:port/database, puts brackets around an IPv6 host, joins a socket folder
// straight to the database without the port, and uses 本机 for an empty host.
TEST(ServerAddress, DisplayNamesServerAndDatabaseButNeverThePassword) {
    struct Case {
        std::string host;
        int port;
        std::string expected;
    } cases[] = {
        {"db.example.org", 5433, "db.example.org:5433/车队"},
        {"fe80::1", 5432, "[fe80::1]:5432/车队"},
        {"/run/postgresql/", 5432, "/run/postgresql/车队"},
        {"", 5432, "本机/车队"},
    };
    for (const auto& c : cases) {
        const ServerAddress a{c.host, c.port, "车队", "clerk", "s3cret", ""};
        EXPECT_EQ(a.display(), c.expected);
        EXPECT_EQ(a.display().find("s3cret"), std::string::npos);
    }
}

TEST(Settings, ServerKeysRoundTripBesideTheFileKey) {
    TempDir dir;
    auto file = dir.path() / "korvane.ini";
    Settings defaults = Settings::load(file);
    // Defaults are the SqlCipher engine, port 5432 and an empty sslmode, which leaves the choice
    // to effectiveSslMode.
    EXPECT_EQ(defaults.engine, DatabaseEngine::SqlCipher);
    EXPECT_EQ(defaults.server.port, 5432);
    EXPECT_EQ(defaults.server.sslmode, "");

    // Engine and SslMode are read in any letter case, and SslMode is kept in lower case, so
    // Verify-Full becomes verify-full; Password stays the file key while ServerPassword is the
    // server role's.
    std::ofstream(file) << "[Database]\nEngine = PostgreSQL\nPassword = filekey\nHost = db.example.org\n"
                           "Port = 6432\nName = 车队\nUser = clerk\nServerPassword = role'pw\nSslMode = Verify-Full\n";
    Settings s = Settings::load(file);
    EXPECT_EQ(s.engine, DatabaseEngine::PostgreSql);
    EXPECT_EQ(s.databasePassword, "filekey");
    EXPECT_EQ(s.server.host, "db.example.org");
    EXPECT_EQ(s.server.port, 6432);
    EXPECT_EQ(s.server.database, "车队");
    EXPECT_EQ(s.server.user, "clerk");
    EXPECT_EQ(s.server.password, "role'pw");
    EXPECT_EQ(s.server.sslmode, "verify-full");

    s.server.host = "/run/postgresql";
    s.server.password = "新'密";
    s.save(file);
    Settings back = Settings::load(file);
    EXPECT_EQ(back.engine, DatabaseEngine::PostgreSql);
    EXPECT_EQ(back.databasePassword, "filekey");
    EXPECT_EQ(back.server.host, "/run/postgresql");
    EXPECT_EQ(back.server.port, 6432);
    EXPECT_EQ(back.server.password, "新'密");
    EXPECT_EQ(back.server.sslmode, "verify-full");
    // The engine is written in lower case, whatever case it was read in.
    EXPECT_EQ(IniFile::load(file).get("Database", "Engine"), "postgresql");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Back to the file book: the server keys stay in the file for later.
    back.engine = DatabaseEngine::SqlCipher;
    // Switching back to SqlCipher must not drop Host, Name or the other server keys from the file.
    back.save(file);
    EXPECT_EQ(IniFile::load(file).get("Database", "Engine"), "sqlcipher");
    EXPECT_EQ(Settings::load(file).server.database, "车队");
}

// Each case writes one bad key alone into a fresh file; load must throw a runtime_error whose
// message names [Section] Key and quotes the value in “ and ”.
TEST(Settings, ValuesThatCannotBeMeantAreRefusedNamingKeyAndValue) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Database", "Engine", "mysql"},
        {"Database", "Port", "abc"},
        {"Database", "Port", "0"},
        {"Database", "Port", "65536"},
        {"Database", "Port", "54 32"},
        {"Database", "SslMode", "strict"},
        {"Users", "DefaultPassword", "1234567890123"},
    };
    // Ports 0 and 65536 lie just outside 1 to 65535, 54 32 shows that a blank inside the number is
    // refused, and a DefaultPassword of 13 digits is refused.
    for (const auto& c : cases) {
        TempDir dir;
        auto file = dir.path() / "korvane.ini";
        std::ofstream(file) << "[" << c.section << "]\n" << c.key << " = " << c.value << "\n";
        try {
            Settings::load(file);
            ADD_FAILURE() << c.key << "=" << c.value << " was taken";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(std::string("[") + c.section + "] " + c.key), std::string::npos) << message;
            // For DefaultPassword only the section and key are looked for in the message, not the
            // value.
            if (c.key != std::string("DefaultPassword")) {
                EXPECT_NE(message.find(std::string("“") + c.value + "”"), std::string::npos) << message;
            }
        }
    }
}
