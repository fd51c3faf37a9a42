/*
 * Exercises the encrypted Database wrapper end to end: opening and creating book files, bound
 * parameters, money round trips, nested transactions, statements and cursors read side by side,
 * migrations and the statement cache. Tests needing a ready book use the BookTest fixture's db
 * member. The open and migrate tests build their own files inside a TempDir, so each file they
 * make goes away with it. Open failures are checked for their error type and message, for leaving
 * the file byte for byte unchanged, and for leaving no journal beside it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sqlcipher/sqlite3.h>
#include <sstream>

#include "core/db/database.h"
#include "core/schema/schema.h"
#include "support.h"

using namespace korvane;
using korvane::testing::BookTest;
using korvane::testing::TempDir;

namespace {

// Writes the content as raw bytes, so an 8192-byte filler or an empty file reaches disk exactly;
// the stream closes at scope end, before the caller reads or opens the path.
void writeAll(const std::filesystem::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary);
    out << content;
}

} // namespace

TEST(DatabaseOpen, FileIsEncryptedAndOpensWithItsKeyOnly) {
    TempDir dir;
    auto file = dir.path() / "db.edb";
    createBook(file, "kqv807");
    std::string bytes = korvane::testing::readFile(file);
    // Length is checked first so the 16-byte prefix comparison below never works on a shorter
    // string.
    ASSERT_GE(bytes.size(), 16u);
    // An unencrypted engine file starts with this 16-byte header including its trailing NUL; a
    // different prefix shows the first page was encrypted.
    EXPECT_NE(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));

    // Reopening with the same key must succeed and find the schema already at the latest version.
    Database ok = Database::open(file, "kqv807");
    EXPECT_EQ(ok.userVersion(), latestSchemaVersion());
}

TEST(DatabaseOpen, UnopenableFilesGiveOneClearErrorAndStayUntouched) {
    TempDir dir;
    auto book = dir.path() / "book.edb";
    createBook(book, "kqv807");
    auto plain = dir.path() / "plain.db";
    {
        // An unencrypted database is not a book either (made with the engine
        // itself: the program never makes one).
        sqlite3* p = nullptr;
        // Opened through the engine API with no key, so the file is a valid but unencrypted
        // database that open must still reject.
        ASSERT_EQ(sqlite3_open(plain.c_str(), &p), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(p, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(p);
    }
    auto garbage = dir.path() / "garbage.edb";
    writeAll(garbage, std::string(8192, '\x5a'));
    auto empty = dir.path() / "empty.edb";
    writeAll(empty, "");

    struct Case {
        std::filesystem::path file;
        const char* key;
    } cases[] = {{book, "wrong"}, {plain, "kqv807"}, {garbage, "kqv807"}, {empty, "kqv807"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " / " + c.key);
        // Snapshot taken before the open attempt so the comparison below catches any write open
        // makes.
        std::string before = korvane::testing::readFile(c.file);
        try {
            Database::open(c.file, c.key);
            // Reached only if open returned normally; any other exception type escapes and fails
            // the test.
            ADD_FAILURE() << "opened";
        } catch (const WrongKeyError& e) {
            EXPECT_STREQ(e.what(), kWrongKeyMessage);
        }
        EXPECT_EQ(korvane::testing::readFile(c.file), before);
        // A rollback journal left beside the file would mean open began a write.
        EXPECT_FALSE(std::filesystem::exists(c.file.string() + "-journal"));
    }
}

TEST(DatabaseOpen, MissingFileIsNotCreated) {
    TempDir dir;
    auto file = dir.path() / "Data" / "db.edb";
    // Neither the Data directory nor the file exists, and open must throw without creating the
    // file.
    EXPECT_THROW(Database::open(file, "kqv807"), DbError);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(DatabaseOpen, CreateRefusesAnExistingFile) {
    TempDir dir;
    auto file = dir.path() / "db.edb";
    writeAll(file, "not a book");
    EXPECT_THROW(createBook(file, "kqv807"), DbError);
    // createBook must refuse rather than overwrite, so the existing bytes survive.
    EXPECT_EQ(korvane::testing::readFile(file), "not a book");
}

using DatabaseTest = BookTest;

TEST_F(DatabaseTest, BoundValuesAreJustText) {
    // Quotes, LIKE wildcards, SQL-looking text, CJK text and the empty string must all round trip
    // unchanged as bound values.
    const std::string values[] = {"O'Brien", "100%", "a; DROP TABLE SUser; --", "张三'", "_%'\"", ""};
    for (const auto& v : values) {
        SCOPED_TRACE(v);
        // nullptr binds SQL NULL to thePY, checked below with isNull.
        db.execute("INSERT INTO SDepartment (DName, Remark, thePY) VALUES (?, ?, ?)", {v, v, nullptr});
        auto back = db.scalar("SELECT Remark FROM SDepartment WHERE DName = ?", {v});
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->toText(), v);
        EXPECT_TRUE(db.scalar("SELECT thePY FROM SDepartment WHERE DName = ?", {v})->isNull());
    }
    // The SQL-looking value never ran as SQL: SUser still holds exactly one row.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SUser")->toInt(), 1);
}

TEST_F(DatabaseTest, MoneyAndIntegersKeepTheirValues) {
    // Covers the smallest fraction, a negative amount and a twelve-digit whole part with four
    // decimals.
    const Money amounts[] = {Money::parse("0.0001"), Money::parse("-12.5"), Money::parse("922337203685.4775")};
    for (Money m : amounts) {
        const auto id = db.insert("INSERT INTO SCNum (theNum, theYE, Remark) VALUES ('c', ?, '')", {m});
        // insert returns the new row id, cast to long long so it binds as an integer.
        Query q = db.query("SELECT theYE FROM SCNum WHERE ID = ?", {static_cast<long long>(id)});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.getMoney(0), m);
    }
}

TEST_F(DatabaseTest, TransactionLeavesNothingWhenALaterStatementFails) {
    // Only the third statement below fails; the two before it succeed first.
    db.injectFailure("SLevel", "INSERT", "refused");
    try {
        // When the exception unwinds, tx is destroyed without commit, which must undo both earlier
        // statements.
        Transaction tx(db);
        db.execute("INSERT INTO SDepartment (DName) VALUES ('后勤部')");
        db.execute("UPDATE SUser SET theM = '否'");
        db.execute("INSERT INTO SLevel (UID, MNum) VALUES (1, '9999')");
        tx.commit();
        FAIL() << "the trigger did not refuse";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos);
    }
    // After the rollback no transaction stays open, the department row is gone and the SUser
    // update is undone.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SDepartment")->toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT theM FROM SUser")->toText(), "是");
}

TEST_F(DatabaseTest, InnerTransactionRollsBackAloneAndOuterCommits) {
    {
        Transaction outer(db);
        db.execute("INSERT INTO SDepartment (DName) VALUES ('甲')");
        {
            Transaction inner(db);
            db.execute("INSERT INTO SDepartment (DName) VALUES ('乙')");
        } // not committed
        outer.commit();
    }
    Query q = db.query("SELECT DName FROM SDepartment ORDER BY ID");
    std::vector<std::string> names;
    while (q.next())
        names.push_back(q.getText(0));
    EXPECT_EQ(names, std::vector<std::string>{"甲"});
}

TEST_F(DatabaseTest, SameStatementRunsWhileItIsBeingRead) {
    for (auto n : {"a", "b", "c"})
        db.execute("INSERT INTO SDepartment (DName) VALUES (?)", {n});
    const char* sql = "SELECT DName FROM SDepartment WHERE DName >= ? ORDER BY DName";
    std::vector<std::string> pairs;
    // The inner query reuses the same SQL text while the outer one is still mid-read; each must
    // step through its own rows.
    Query outer = db.query(sql, {"a"});
    while (outer.next()) {
        std::string first = outer.getText(0);
        Query inner = db.query(sql, {first});
        while (inner.next())
            pairs.push_back(first + inner.getText(0));
    }
    // a pairs with a, b, c; b with b, c; c with c: six pairs in order.
    EXPECT_EQ(pairs, (std::vector<std::string>{"aa", "ab", "ac", "bb", "bc", "cc"}));
}

TEST_F(DatabaseTest, ALongListBeingReadHoldsUpNoSave) {
    runTransaction(db, [&] {
        for (int i = 0; i < 2500; ++i)
            db.execute("INSERT INTO SDepartment (DName) VALUES (?)", {"部门" + std::to_string(10000 + i)});
    });
    Query list = db.cursor("SELECT DName FROM SDepartment WHERE DName LIKE ? ORDER BY DName", {"部门%"});
    Query second = db.cursor("SELECT count(*) FROM SDepartment");
    // Both cursors stay open, and list has read only its first row, when the save below runs.
    ASSERT_TRUE(list.next());
    EXPECT_EQ(list.getText(0), "部门10000");
    // A save while the lists are open goes through at once.
    runTransaction(db, [&] { db.execute("INSERT INTO SDepartment (DName) VALUES ('部门99999')"); });
    EXPECT_FALSE(db.inTransaction());
    // The list reads on past the server's first batch; whether it also
    // shows the row saved meanwhile is the engine's affair.
    int rows = 1;
    std::string previous = "部门10000";
    while (list.next()) {
        EXPECT_LT(previous, list.getText(0));
        previous = list.getText(0);
        ++rows;
    }
    // At least the 2500 original rows; the row saved meanwhile may or may not appear.
    EXPECT_GE(rows, 2500);
    ASSERT_TRUE(second.next());
    EXPECT_GE(second.getInt(0), 2500);
    // A list read anew sees the save.
    Query again = db.cursor("SELECT count(*) FROM SDepartment");
    ASSERT_TRUE(again.next());
    // A fresh cursor counts 2500 + 1 = 2501.
    EXPECT_EQ(again.getInt(0), 2501);
}

TEST_F(DatabaseTest, WrongParameterCountAndBadSqlAreErrors) {
    // Two placeholders but one value.
    EXPECT_THROW(db.query("SELECT ? + ?", {1}), DbError);
    EXPECT_THROW(db.execute("SELEKT 1"), DbError);
    EXPECT_THROW(db.execute("INSERT INTO NoSuchTable VALUES (1)"), DbError);
}

TEST(DatabaseMigrate, FromVersionZeroAndNotBeyondTheProgram) {
    TempDir dir;
    auto file = dir.path() / "db.edb";
    {
        Database db = Database::createEmpty(file, "k");
        EXPECT_EQ(db.userVersion(), 0);
        migrate(db);
        EXPECT_EQ(db.userVersion(), latestSchemaVersion());
        // Migration seeds SDJ with 8 rows; the second migrate must not add them again.
        EXPECT_EQ(db.scalar("SELECT count(*) FROM SDJ")->toInt(), 8);
        migrate(db); // nothing left to do
        EXPECT_EQ(db.scalar("SELECT count(*) FROM SDJ")->toInt(), 8);
        // Marks the book as newer than this program knows.
        db.setUserVersion(latestSchemaVersion() + 1);
    }
    // The first Database closed at the scope end above, so the file is reopened fresh.
    Database db = Database::open(file, "k");
    EXPECT_THROW(migrate(db), DbError);
}

TEST(DatabaseMigrate, FailingStepLeavesTheBookAsItWas) {
    TempDir dir;
    Database db = Database::createEmpty(dir.path() / "db.edb", "k");
    // A table in the way makes the first step fail half-way.
    db.executeScript("CREATE TABLE SUnit (x)");
    EXPECT_THROW(migrate(db), DbError);
    EXPECT_EQ(db.userVersion(), 0);
    // Neither the version nor the step's other tables remain after the failure.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name IN ('UDD', 'SDJ')")->toInt(), 0);
}

TEST_F(BookTest, StatementCacheKeepsTheStatementsUsedLast) {
    const std::string often = "SELECT count(*) FROM SMenu";
    // 600 one-off statements, with often run at i = 0, 50, …, 550.
    for (int i = 0; i < 600; ++i) {
        db.scalar("SELECT " + std::to_string(i));
        if (i % 50 == 0)
            db.scalar(often);
    }
    // The cache holds at most 256 statements and drops the least recently used: SELECT 0 went
    // first, while often, last used at i = 550, was followed by only 49 new statements.
    EXPECT_LE(db.cachedStatements(), 256u);
    EXPECT_TRUE(db.caches(often));
    EXPECT_TRUE(db.caches("SELECT 599"));
    EXPECT_FALSE(db.caches("SELECT 0"));
    // A statement lent out while the cache is full is still served.
    Query q = db.query("SELECT MNum FROM SMenu ORDER BY MNum");
    ASSERT_TRUE(q.next());
    // While q still holds a statement with this SQL, scalar must run its own and return the same
    // first row.
    EXPECT_EQ(db.scalar("SELECT MNum FROM SMenu ORDER BY MNum")->toText(), q.getText(0));
}
