// Moving a file book to the server edition, and korvane-admin on a server
// book. These run only beside the tests' throwaway server.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include "core/access/users.h"
#include "core/book/bookcopy.h"
#include "core/book/home.h"
#include "core/book/settings.h"
#include "core/book/book.h"
#include "core/files/instancelock.h"
#include "core/printing/printforms.h"
#include "core/vehicleuse/ddkind.h"
#include "core/schema/schema.h"
#include "admintool.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;

namespace {

// Skips the test when testServer() gives no server. The do/while(0) makes it a single statement.
// It must stand in the test body itself, since GTEST_SKIP returns from the function it is in.
#define KORVANE_SERVER_ONLY()                                                                                  \
    do {                                                                                                       \
        if (!::korvane::testing::testServer())                                                                 \
            GTEST_SKIP() << "needs the tests' server";                                                         \
    } while (0)

// A database without a book on the tests' server, dropped at the end.
class EmptyServerDatabase {
public:
    // The test database reuses the server's address with only the database name changed. The pid
    // and a per-process counter keep names apart between test processes running at once and
    // between tests of one process, e.g. kc_4711_1 and then kc_4711_2.
    EmptyServerDatabase() : admin_(*korvane::testing::testServer()) {
        static int counter = 0;
        address_ = admin_;
        address_.database = "kc_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        Database::connect(admin_).executeScript("CREATE DATABASE " + address_.database);
    }
    // A destructor must not throw, so a failed drop is reported as a test failure instead. WITH
    // (FORCE) lets PostgreSQL drop a database that still has connections.
    ~EmptyServerDatabase() {
        try {
            Database::connect(admin_).executeScript("DROP DATABASE IF EXISTS " + address_.database + " WITH (FORCE)");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    const ServerAddress& address() const { return address_; }

private:
    ServerAddress admin_;
    ServerAddress address_;
};

// A file book with a few rows of the office's own: a car, a trip with
// amounts, a user, and a department deleted again (its id stays used).
struct FileBook {
    TempDir dir;
    HomeFolder home{dir.path()};
    Settings settings;
    // The id the deleted department had. BookCopy checks that the server's next department id
    // follows it.
    std::int64_t deletedDepartment = 0;

    FileBook() {
        Database db = openBook(home, settings, true);
        // A large raw amount and a negative one; the copy test checks that the large one arrives
        // unchanged.
        db.insert("INSERT INTO SCar (theNum, thePP, M_JG, M_ZJ) VALUES (?, ?, ?, ?)",
                  {"京A12345", "红旗", Money::fromRaw(1234567890), Money::fromRaw(-5)});
        // The memo holds a quote, a percent sign and a semicolon, characters that matter in SQL
        // text. The row comparison checks that they arrive unchanged.
        db.insert("INSERT INTO UDD (theDate, theNum, theDel, CarNum, DName, M_GL, M_TC, M_QT, BCount, FCount, DMemo) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {"2026-12-01", "DD0001", "否", "京A12345", "张三", Money::fromRaw(3000000), Money::fromRaw(1),
                   Money::fromRaw(0), 1000, 1120, "引号' 百分号% 分号;"});
        EXPECT_FALSE(addUser(db, "Bob", "司机", "271828").refused());
        db.insert("INSERT INTO SDepartment (DName) VALUES ('保留')");
        // Inserting and then deleting leaves an id that was given out but that no row has.
        deletedDepartment = db.insert("INSERT INTO SDepartment (DName) VALUES ('删除')");
        db.execute("DELETE FROM SDepartment WHERE ID = ?", {deletedDepartment});
    }
    Database read() { return Database::openForReading(home.databaseFile(), settings.databasePassword); }
};

// Every row of a table, every column as text, in id order.
std::vector<std::vector<std::string>> rowsOf(Database& db, const TableDef& t) {
    // Columns are named from the schema definition, so both engines return them in the same order.
    // ORDER BY ID keeps the row order independent of the engine, and NULL becomes a marker so it
    // differs from an empty string.
    std::string cols;
    for (const auto& c : t.columns)
        cols += (cols.empty() ? "" : ", ") + std::string(c.name);
    Query q = db.query("SELECT " + cols + " FROM " + std::string(t.name) + " ORDER BY ID");
    std::vector<std::vector<std::string>> rows;
    while (q.next()) {
        rows.emplace_back();
        for (int i = 0; i < q.columnCount(); ++i)
            rows.back().push_back(q.isNull(i) ? "<null>" : q.getValue(i).toText());
    }
    return rows;
}

using AdminRun = korvane::testing::CommandRun;
// Paths go through shell quoting because the admin arguments are passed as one string.
const auto& quote = korvane::testing::shellQuote;

AdminRun admin(const std::filesystem::path& home, const std::string& args, const std::string& input = "") {
    return korvane::testing::runAdmin(home, args, input);
}

// A home folder whose korvane.ini names a server database.
std::filesystem::path serverHome(const std::filesystem::path& dir, const ServerAddress& address) {
    // The folder is created first so the settings, with the PostgreSql engine and the given
    // address, have a place to be saved.
    std::filesystem::create_directories(dir);
    Settings s;
    s.engine = DatabaseEngine::PostgreSql;
    s.server = address;
    s.save(HomeFolder(dir).settingsFile());
    return dir;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST(BookCopy, CopiesEveryRowWithItsIdAndGivesNoIdTwice) {
    KORVANE_SERVER_ONLY();
    FileBook book;
    EmptyServerDatabase target;
    Database source = book.read();
    Database server = Database::connect(target.address());
    std::vector<std::string> reported;
    copyBookToServer(source, server, [&](const CopiedTable& t) {
        reported.push_back(t.table);
        // Each table the copy reports must carry as many rows as the file book has.
        EXPECT_EQ(t.rows, source.scalar("SELECT count(*) FROM " + t.table)->toInt()) << t.table;
    });

    // One report per schema table, and the server book gets the latest schema version.
    ASSERT_EQ(reported.size(), schemaTables().size());
    EXPECT_EQ(server.userVersion(), latestSchemaVersion());
    for (const auto& t : schemaTables()) {
        SCOPED_TRACE(std::string(t.name));
        EXPECT_EQ(rowsOf(server, t), rowsOf(source, t));
    }
    // The raw money integer survives the change of engine exactly.
    EXPECT_EQ(server.scalar("SELECT M_JG FROM SCar WHERE theNum = '京A12345'")->toInt(), 1234567890);

    // New rows continue after the highest id the file book gave, including
    // the deleted department's; a table the copy left empty starts at 1.
    const std::int64_t car = server.insert("INSERT INTO SCar (theNum) VALUES ('京B00001')");
    EXPECT_GT(car, source.scalar("SELECT MAX(ID) FROM SCar")->toInt());
    // For example, with the kept department at 1 and the deleted one at 2, MAX(ID) in the file
    // book is 1, yet the server must hand out 3.
    EXPECT_EQ(server.insert("INSERT INTO SDepartment (DName) VALUES ('新部门')"), book.deletedDepartment + 1);
    EXPECT_EQ(source.scalar("SELECT count(*) FROM UWX")->toInt(), 0);
    EXPECT_EQ(server.insert("INSERT INTO UWX (theNum) VALUES ('WX0001')"), 1);

    // The copied book is a working book: its users log in, its trip list
    // has the same footer and its printed forms the same texts.
    Session session;
    // Bob's password from FileBook works on the server.
    EXPECT_TRUE(login(server, "Bob", "271828", Date{2026, 12, 13}, session).ok);
    const Filter all = buildFilter(ddKind(), {});
    // The unfiltered trip list must have the same count and the same sums on both.
    const Totals before = listTotals(source, ddKind(), all), after = listTotals(server, ddKind(), all);
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.sums, before.sums);
    const auto texts = [](const PageLayout& layout) {
        std::vector<std::string> out;
        for (const auto& page : layout.pages)
            for (const auto& block : page.blocks)
                for (const auto& text : block.texts())
                    out.push_back(text);
        return out;
    };
    // Both calls get the same print time text, so the two layouts can be compared text for text.
    // The ASSERT keeps an empty print from passing by comparing equal.
    const auto printedBefore = texts(printDocuments(source, DocumentKind::DD, Filter(), "2026-12-13 08:00"));
    ASSERT_FALSE(printedBefore.empty());
    EXPECT_EQ(texts(printDocuments(server, DocumentKind::DD, Filter(), "2026-12-13 08:00")), printedBefore);
}

TEST(BookCopy, RefusesABookOnTheServerAndLeavesNothingOfAFailedCopy) {
    KORVANE_SERVER_ONLY();
    FileBook book;
    EmptyServerDatabase target;
    Database server = Database::connect(target.address());
    {
        // A value the server's column cannot take stops the copy half way:
        // not a table of it may stay.
        Database db = Database::open(book.home.databaseFile(), book.settings.databasePassword);
        // The file book takes this text in BCount without complaint.
        db.execute("UPDATE UDD SET BCount = 'tausend'");
    }
    {
        Database source = book.read();
        EXPECT_THROW(copyBookToServer(source, server), DbError);
    }
    // No schema version and no table in the public schema: the failed copy is undone whole.
    EXPECT_EQ(server.userVersion(), 0);
    EXPECT_EQ(server.scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")->toInt(), 0);

    {
        Database db = Database::open(book.home.databaseFile(), book.settings.databasePassword);
        // A value the server accepts, so the next copy succeeds.
        db.execute("UPDATE UDD SET BCount = 1000");
    }
    Database source = book.read();
    copyBookToServer(source, server);
    server.execute("INSERT INTO SDepartment (DName) VALUES ('服务器上新建')");
    // A second copy, or a new book, over it: refused, the book unchanged.
    EXPECT_THROW(copyBookToServer(source, server), BookExistsError);
    EXPECT_THROW(createServerBook(server), BookExistsError);
    // The kept department plus the one made on the server: the refused calls changed nothing.
    EXPECT_EQ(server.scalar("SELECT count(*) FROM SDepartment")->toInt(), 2);
    EXPECT_EQ(server.scalar("SELECT count(*) FROM UDD")->toInt(), 1);
    // Only the file book is a source.
    EXPECT_THROW(copyBookToServer(server, server), DbError);
}

TEST(AdminServer, CopyThenCheckInitPrintAndRefusals) {
    KORVANE_SERVER_ONLY();
    FileBook book;
    EmptyServerDatabase target;
    TempDir dir;
    const auto home = serverHome(dir.path() / "server", target.address());

    // copy runs in the file book's home and names the server home as its target. Its output has
    // one line per table: the name, a tab and the row count.
    AdminRun copy = admin(book.home.root(), "copy --to " + quote(home.string()));
    ASSERT_EQ(copy.exit, 0) << copy.out;
    EXPECT_TRUE(contains(copy.out, "SCar\t1\n")) << copy.out;
    EXPECT_TRUE(contains(copy.out, "SUser\t2\n")) << copy.out;

    AdminRun check = admin(home, "check");
    EXPECT_EQ(check.exit, 0) << check.out;
    // check shows the server and the schema version, but not the password.
    EXPECT_TRUE(contains(check.out, "服务器数据库：" + target.address().display())) << check.out;
    EXPECT_TRUE(contains(check.out, "版本：" + std::to_string(latestSchemaVersion()))) << check.out;
    EXPECT_TRUE(contains(check.out, "UDD\t1\n")) << check.out;
    EXPECT_FALSE(contains(check.out, "完整性")) << check.out;
    EXPECT_FALSE(contains(check.out, target.address().password)) << check.out;

    AdminRun print = admin(home, "print DD --all --pdf " + quote((dir.path() / "trips.pdf").string()));
    EXPECT_EQ(print.exit, 0) << print.out;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "trips.pdf"));

    // reset-password reads the new password from standard input. Logging in with it directly on
    // the server shows it was stored.
    AdminRun reset = admin(home, "reset-password Bob", "n3w-pass\n");
    EXPECT_EQ(reset.exit, 0) << reset.out;
    {
        Database db = Database::connect(target.address());
        Session session;
        EXPECT_TRUE(login(db, "Bob", "n3w-pass", Date{2026, 12, 13}, session).ok);
    }

    TempDir fileOnly;
    // Each case gives the home to run in, the arguments, the expected exit code and a text the
    // output must contain. Exit 9 marks an existing book; exit 1 marks a usage or target error.
    struct Case {
        std::filesystem::path home;
        std::string args;
        int exit;
        std::string says;
    } cases[] = {
        {book.home.root(), "copy --to " + quote(home.string()), 9, "已有账本"},
        {home, "init", 9, "已有账本"},
        {home, "rekey", 1, "只用于数据库文件"},
        {home, "copy --to " + quote(home.string()), 1, "--home"},
        {book.home.root(), "copy --to " + quote(fileOnly.path().string()), 1, "korvane.ini"},
        {book.home.root(), "copy --to " + quote(book.home.root().string()), 1, "Engine=postgresql"},
        {book.home.root(), "copy", 1, "用法"},
    };
    // Each run is given a line of input, so a case that asks for one does not wait.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        AdminRun r = admin(c.home, c.args, "x\n");
        EXPECT_EQ(r.exit, c.exit) << r.out;
        EXPECT_TRUE(contains(r.out, c.says)) << r.out;
    }
    // Not while the program has the file book open: it could change rows
    // the copy has already read.
    InstanceLock program(book.home.dataDir());
    // Holding the instance lock on the data folder is enough to make copy exit 7.
    EXPECT_EQ(admin(book.home.root(), "copy --to " + quote(home.string())).exit, 7);
}

TEST(AdminServer, InitAnEmptyDatabaseAndUnreachableServer) {
    KORVANE_SERVER_ONLY();
    EmptyServerDatabase target;
    TempDir dir;
    const auto home = serverHome(dir.path(), target.address());

    // An empty database has no book, so check exits 2.
    AdminRun none = admin(home, "check");
    EXPECT_EQ(none.exit, 2) << none.out;
    EXPECT_TRUE(contains(none.out, "没有账本")) << none.out;

    AdminRun init = admin(home, "init");
    ASSERT_EQ(init.exit, 0) << init.out;
    AdminRun check = admin(home, "check");
    EXPECT_EQ(check.exit, 0) << check.out;
    EXPECT_TRUE(contains(check.out, "SMenu\t97\n")) << check.out;
    // init made the book on the server only; no database file appears in the home.
    EXPECT_FALSE(std::filesystem::exists(HomeFolder(home).databaseFile()));

    // A server that does not answer: the engine's message, exit 5.
    ServerAddress gone = target.address();
    // A host that is a path makes the PostgreSQL client look for a Unix socket in that folder.
    // None exists, so the server cannot be reached.
    gone.host = (dir.path() / "no-server-here").string();
    const auto goneHome = serverHome(dir.path() / "gone", gone);
    // Both commands must fail with exit 5 and some message, and neither may show the password.
    for (const char* command : {"check", "init"}) {
        SCOPED_TRACE(command);
        AdminRun r = admin(goneHome, command);
        EXPECT_EQ(r.exit, 5) << r.out;
        EXPECT_FALSE(r.out.empty());
        EXPECT_FALSE(contains(r.out, gone.password)) << r.out;
    }
}
