/*
 * Exercises the failure log through its write calls. Each entry gets a line number and is written
 * on one line. The file is moved to a single .1 copy when it reaches the byte cap given at
 * construction. A caught database error is logged with its statement and engine code, while
 * neither its bound value nor the database password reaches the file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/data/failurelog.h"
#include "support.h"

using namespace korvane;
using korvane::testing::BookTest;
using korvane::testing::TempDir;

TEST(FailureLog, CountsLinesAndKeepsOneOlderFile) {
    TempDir dir;
    FailureLog log(dir.path() / "Logs" / "korvane.log", 200);
    // The newline inside this message is folded into a space, so the two-line text still counts as
    // one line, as the check of the older file below shows.
    EXPECT_EQ(log.write("internal", "first\nsecond line of the same entry"), 1);
    EXPECT_EQ(log.write("file", "无法写入文件"), 2);
    // Past the cap the file moves aside and a new one starts at line 1.
    long line = 0;
    for (int i = 0; i < 5 && line != 1; ++i)
        line = log.write("internal", std::string(60, 'x'));
    EXPECT_EQ(line, 1);
    const std::string older = korvane::testing::readFile(dir.path() / "Logs" / "korvane.log.1");
    EXPECT_NE(older.find("first second line of the same entry"), std::string::npos) << older;
    EXPECT_LE(std::filesystem::file_size(log.file()), 200u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Logs" / "korvane.log.2"));
}

class FailureLogBook : public BookTest {};

TEST_F(FailureLogBook, DatabaseFailureIsLoggedWithStatementAndCodeButNoBoundValue) {
    FailureLog log(dir.path() / "Logs" / "korvane.log");
    db.execute("CREATE TABLE secrets (pass TEXT UNIQUE)");
    db.execute("INSERT INTO secrets (pass) VALUES (?)", {"pw-Zq81"});
    try {
        // The column is UNIQUE, so repeating the value just inserted makes the engine refuse with
        // a DbError.
        db.execute("INSERT INTO secrets (pass) VALUES (?)", {"pw-Zq81"});
        FAIL() << "no failure";
    } catch (const DbError& e) {
        EXPECT_EQ(log.write(e), 1);
    }
    const std::string text = korvane::testing::readFile(log.file());
    EXPECT_NE(text.find("[database]"), std::string::npos) << text;
    EXPECT_NE(text.find("INSERT INTO secrets (pass) VALUES (?)"), std::string::npos) << text;
    // A unique constraint, in the engine's own code.
    EXPECT_NE(text.find(db.kind() == Database::Kind::SqlCipher ? "code 2067" : "code 23505"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("pw-Zq81"), std::string::npos) << text;
    EXPECT_EQ(text.find(settings.databasePassword), std::string::npos) << text;
}
