// Backups, restores, emptying groups of tables and the background picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/stat.h>

#include "core/book/bookcopy.h"
#include "core/data/services.h"
#include "core/files/instancelock.h"
#include "core/maintenance/background.h"
#include "core/maintenance/backup.h"
#include "core/maintenance/clean.h"
#include "core/schema/schema.h"
#include "admintool.h"
#include "support.h"

using namespace korvane;
using korvane::testing::BookTest;
using korvane::testing::readFile;
using korvane::testing::runAdmin;
using korvane::testing::ScopedEnv;
using korvane::testing::shellQuote;
using korvane::testing::TempDir;

namespace {

// A fixed date. backupPath turns it into "2026-03-05.edb", and NewNum numbers made on it begin
// with "260305".
const Date kDay{2026, 3, 5};

// Adds a marker row. Because departmentNames reads in ID order, the newest marker always comes
// last.
void addDepartment(Database& db, const std::string& name) {
    db.execute("INSERT INTO SDepartment (DName) VALUES (?)", {name});
}

std::vector<std::string> departmentNames(Database& db) {
    std::vector<std::string> out;
    Query q = db.query("SELECT DName FROM SDepartment ORDER BY ID");
    while (q.next())
        out.push_back(q.getText(0));
    return out;
}

// Takes a Database made in the call itself, such as Database::open(...), and reads it through the
// lvalue overload.
std::vector<std::string> departmentNames(Database&& db) { return departmentNames(db); }

// Opens the home's book in its own connection under the given key; the connection closes when this
// returns.
std::vector<std::string> departmentNames(const HomeFolder& home, const std::string& key) {
    Database db = Database::open(home.databaseFile(), key);
    return departmentNames(db);
}

// SQLite answers integrity_check with the single text "ok" for a sound file. An empty string
// stands for no row at all.
std::string integrity(const std::filesystem::path& file, const std::string& key) {
    Database db = Database::open(file, key);
    auto r = db.scalar("PRAGMA integrity_check");
    return r ? r->toText() : "";
}

// The files a backup or a restore may leave beside the book or the backup.
std::vector<std::string> leftovers(const std::filesystem::path& dir) {
    // Each backup and restore test expects this list to be empty afterwards, whether the call
    // succeeded or threw.
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".partial") != std::string::npos || name.find(".restoring") != std::string::npos ||
            name.find("-source") != std::string::npos)
            out.push_back(name);
    }
    return out;
}

// One row in a table, in its first column after the id.
void addRow(Database& db, std::string_view table) {
    const TableDef* def = findTable(table);
    // An ASSERT in a void helper only returns from the helper. The calling test goes on, marked as
    // failed.
    ASSERT_NE(def, nullptr) << table;
    // Index 1 is the first column after the id. at() throws for a table that has only one column.
    const ColumnDef& c = def->columns.at(1);
    // A text column gets a short word and every other type the number 1, so the insert fits the
    // column.
    const Value v = c.type == ColumnType::Text ? Value("行") : Value(1);
    db.execute("INSERT INTO " + std::string(table) + " (" + std::string(c.name) + ") VALUES (?)", {v});
}

std::int64_t rows(Database& db, std::string_view table) {
    // count(*) always yields one row, so the scalar result is read without a check.
    return db.scalar("SELECT count(*) FROM " + std::string(table))->toInt();
}

} // namespace

TEST(BackupPath, OneSeparatorBetweenFolderAndName) {
    struct Case {
        const char* folder;
        const char* path;
    } cases[] = {
        {"/media/usb", "/media/usb/2026-03-05.edb"},
        {"/media/usb/", "/media/usb/2026-03-05.edb"},
        {"/", "/2026-03-05.edb"},
        {"", ""},
    };
    // One separator whatever the folder looks like. With a trailing slash "/media/usb/" gives
    // "/media/usb/2026-03-05.edb", the root folder gives "/2026-03-05.edb", and an empty folder
    // gives an empty path.
    for (const auto& c : cases)
        EXPECT_EQ(backupPath(c.folder, kDay), c.path) << c.folder;
}

class BackupTest : public BookTest {};

// The backup is an encrypted book under the book's key; a second one of the
// same day replaces the first only when complete.
TEST_F(BackupTest, FileBackupIsEncryptedOpensWithTheKeyAndTheSecondOfADayReplacesTheFirst) {
    KORVANE_FILE_BOOK_ONLY();
    TempDir out;
    // Writing to the same dated path twice tests the replace case.
    const std::filesystem::path target = backupPath(out.path().string(), kDay);
    addDepartment(db, "第一次");
    backupBook(db, settings, target);
    EXPECT_EQ(departmentNames(Database::open(target, settings.databasePassword)).back(), "第一次");
    // The first 16 bytes must differ from the plain SQLite header, so the file is not a plain
    // database.
    EXPECT_NE(readFile(target).substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_THROW(Database::open(target, "not-the-key"), WrongKeyError);

    addDepartment(db, "第二次");
    // The second backup of the day goes to the same path. The backup must be whole, hold both
    // markers, carry the latest schema version, and leave no partial file behind.
    backupBook(db, settings, target);
    EXPECT_EQ(integrity(target, settings.databasePassword), "ok");
    Database copy = Database::open(target, settings.databasePassword);
    EXPECT_EQ(departmentNames(copy), departmentNames(db));
    EXPECT_EQ(copy.userVersion(), latestSchemaVersion());
    EXPECT_EQ(leftovers(out.path()), std::vector<std::string>{});
}

TEST_F(BackupTest, BackupIntoAMissingFolderFailsAndLeavesNothing) {
    TempDir out;
    // The folder "gone" does not exist, so the backup throws DbError and writes nothing into the
    // output folder.
    EXPECT_THROW(backupBook(db, settings, out.path() / "gone" / "2026-03-05.edb"), DbError);
    EXPECT_EQ(leftovers(out.path()), std::vector<std::string>{});
}

class RestoreTest : public BookTest {
protected:
    // Closes the book's connection, as the program does before a restore.
    void closeBook() { Database gone = std::move(db); }
    void reopen() { db = openBook(home, settings, false); }
};

TEST_F(RestoreTest, AGoodBackupBringsItsRowsBackAndTheOldBookIsKept) {
    KORVANE_FILE_BOOK_ONLY();
    TempDir out;
    const std::filesystem::path backup = backupPath(out.path().string(), kDay);
    addDepartment(db, "备份时");
    // The backup holds 备份时; 备份后 is added only to the live book, so a restore must drop it.
    backupBook(db, settings, backup);
    addDepartment(db, "备份后");
    const auto later = departmentNames(db);
    closeBook();

    restoreBook(home, settings, backup, settings.databasePassword);
    reopen();
    auto names = departmentNames(db);
    EXPECT_EQ(names.back(), "备份时");
    // One row fewer than before the restore, and the book that was replaced is kept intact as the
    // before-restore file.
    EXPECT_EQ(names.size() + 1, later.size());
    EXPECT_EQ(departmentNames(Database::open(beforeRestoreFile(home), settings.databasePassword)), later);
    EXPECT_EQ(leftovers(home.dataDir()), std::vector<std::string>{});
}

// Whatever is wrong with the chosen file, it is refused before the book is
// touched.
TEST_F(RestoreTest, ANonBookADamagedFileOrAnotherKeyIsRefusedAndTheBookStays) {
    KORVANE_FILE_BOOK_ONLY();
    TempDir out;
    const std::filesystem::path good = out.path() / "good.edb";
    backupBook(db, settings, good);
    const std::string bytes = readFile(good);
    std::string damaged = bytes;
    // Changes every byte from 8192 to 16383, stopping early if the file is shorter, so the header
    // stays and the body is damaged.
    for (std::size_t i = 8192; i < 16384 && i < damaged.size(); ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    std::ofstream(out.path() / "damaged.edb", std::ios::binary) << damaged;
    // Two more bad files: one holding plain text, and one holding only the plain SQLite header.
    std::ofstream(out.path() / "text.edb", std::ios::binary) << "这不是数据库";
    std::ofstream(out.path() / "plain.edb", std::ios::binary) << std::string("SQLite format 3\0", 16);
    addDepartment(db, "现在的");
    closeBook();
    // The closed book's bytes, compared after each refused restore to show it was never touched.
    const std::string book = readFile(home.databaseFile());

    struct Case {
        const char* file;
        const char* key;
        bool keyProblem;
    } cases[] = {
        {"text.edb", nullptr, true},     {"plain.edb", nullptr, true},  {"damaged.edb", nullptr, false},
        {"good.edb", "wrong-key", true}, {"missing.edb", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A null key means the book's own key, so only the "wrong-key" case brings a foreign key.
        const std::string key = c.key ? c.key : settings.databasePassword;
        try {
            // keyProblem picks the error expected: a text file, a bare header or a wrong key count
            // as key problems, while a damaged or missing file is not a backup. Any other
            // exception leaves the test as a failure.
            restoreBook(home, settings, out.path() / c.file, key);
            ADD_FAILURE() << "restored";
        } catch (const BackupKeyError&) {
            EXPECT_TRUE(c.keyProblem);
        } catch (const NotABackupError&) {
            EXPECT_FALSE(c.keyProblem);
        }
        // After every refusal the book is byte-identical, no before-restore file exists and
        // nothing is left over.
        EXPECT_EQ(readFile(home.databaseFile()), book);
        EXPECT_FALSE(std::filesystem::exists(beforeRestoreFile(home)));
        EXPECT_EQ(leftovers(home.dataDir()), std::vector<std::string>{});
    }
    reopen();
    EXPECT_EQ(departmentNames(db).back(), "现在的");
}

TEST_F(RestoreTest, ARestoreThatFailsAfterTheSwitchPutsThePreviousBookBack) {
    KORVANE_FILE_BOOK_ONLY();
    TempDir out;
    const std::filesystem::path backup = out.path() / "b.edb";
    backupBook(db, settings, backup);
    addDepartment(db, "恢复前");
    const auto before = departmentNames(db);
    closeBook();
    {
        // The fault named here makes reopening the restored book fail. The restore must throw
        // DbError, and the previous rows must come back.
        ScopedEnv faults("KORVANE_FAULTS", "restore-reopen-fails");
        EXPECT_THROW(restoreBook(home, settings, backup, settings.databasePassword), DbError);
    }
    reopen();
    EXPECT_EQ(departmentNames(db), before);
    EXPECT_EQ(leftovers(home.dataDir()), std::vector<std::string>{});
}

// The restored book does not open: the book it replaced goes back, and only
// that one; when that fails too, the message says where the old book is.
TEST_F(RestoreTest, WhenTheRestoredBookDoesNotOpenOnlyTheBookItReplacedGoesBack) {
    KORVANE_FILE_BOOK_ONLY();
    TempDir out;
    const std::filesystem::path backup = out.path() / "b.edb";
    backupBook(db, settings, backup);
    addDepartment(db, "恢复前");
    const auto names = departmentNames(db);
    closeBook();
    const std::string bytes = readFile(home.databaseFile());
    // Where a restore keeps the book it replaces.
    const auto before = beforeRestoreFile(home);

    struct Case {
        const char* name;
        bool bookThere; // else only a before-restore file of an earlier restore
        const char* faults;
        bool putBack;
    } cases[] = {
        {"put back", true, "restore-reopen-fails", true},
        {"put-back fails", true, "restore-reopen-fails,restore-putback-fails", false},
        {"no book", false, "restore-reopen-fails", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts clean: no kept book, and the book rewritten from the saved bytes. In
        // the "no book" case the book is then renamed to the before-restore name.
        std::filesystem::remove(before);
        std::filesystem::remove(home.databaseFile());
        std::ofstream(home.databaseFile(), std::ios::binary) << bytes;
        if (!c.bookThere)
            std::filesystem::rename(home.databaseFile(), before);
        std::string message;
        {
            ScopedEnv faults("KORVANE_FAULTS", c.faults);
            try {
                restoreBook(home, settings, backup, settings.databasePassword);
                ADD_FAILURE() << "restored";
            } catch (const DbError& e) {
                message = e.what();
            }
        }
        EXPECT_NE(message.find("数据库文件无法打开"), std::string::npos) << message;
        // The message names the kept file only when there was a book and putting it back failed.
        // For "put-back fails" that is true && !false, so the path appears; in the other two cases
        // it does not.
        EXPECT_EQ(message.find(before.string()) != std::string::npos, c.bookThere && !c.putBack) << message;
        // Whatever happens, the before-restore file still holds the old rows.
        EXPECT_EQ(departmentNames(Database::open(before, settings.databasePassword)), names);
        if (c.putBack)
            EXPECT_EQ(departmentNames(home, settings.databasePassword), names);
        if (!c.bookThere)
            EXPECT_FALSE(std::filesystem::exists(home.databaseFile()));
        EXPECT_EQ(leftovers(home.dataDir()), std::vector<std::string>{});
    }
}

// A journal that opening the old book leaves behind belongs to that book: it
// goes with the kept book, and while it cannot be moved nothing is switched.
TEST_F(RestoreTest, ALeftoverJournalGoesWithTheKeptBookOrStopsTheRestore) {
    KORVANE_FILE_BOOK_ONLY();
    TempDir out;
    const std::filesystem::path backup = out.path() / "b.edb";
    addDepartment(db, "备份时");
    backupBook(db, settings, backup);
    addDepartment(db, "恢复前");
    closeBook();
    const std::string book = readFile(home.databaseFile());
    // A journal whose first byte is zero is not rolled back: it stays.
    const std::string journal("\0\0\0\0留下的日志", 19);
    const std::filesystem::path journalFile = home.databaseFile().string() + "-journal";
    // The journal must end up beside the kept book under this name.
    const std::filesystem::path keptJournal = beforeRestoreFile(home).string() + "-journal";
    std::ofstream(journalFile, std::ios::binary) << journal;

    // A non-empty folder at the kept journal's name stops the journal from moving there. The
    // restore throws, and the book and its journal stay as they were.
    std::filesystem::create_directories(keptJournal / "occupied");
    EXPECT_THROW(restoreBook(home, settings, backup, settings.databasePassword), DbError);
    EXPECT_EQ(readFile(home.databaseFile()), book);
    EXPECT_EQ(readFile(journalFile), journal);
    EXPECT_EQ(leftovers(home.dataDir()), std::vector<std::string>{});

    std::filesystem::remove_all(keptJournal);
    // With the way clear, the journal moves with the kept book and none is left beside the
    // restored one.
    restoreBook(home, settings, backup, settings.databasePassword);
    EXPECT_FALSE(std::filesystem::exists(journalFile));
    EXPECT_EQ(readFile(keptJournal), journal);
    reopen();
    EXPECT_EQ(departmentNames(db).back(), "备份时");
    EXPECT_EQ(leftovers(home.dataDir()), std::vector<std::string>{});
}

// A backup made before korvane.ini's key was changed restores with its own
// key and then has the current one.
TEST(AdminRestore, ABackupUnderAnOlderKeyIsAskedForItAndGetsTheCurrentKey) {
    KORVANE_FILE_BOOK_ONLY();
    TempDir dir, out;
    HomeFolder home(dir.path());
    ASSERT_EQ(runAdmin(home.root(), "init").exit, 0);
    {
        Database db = openBook(home, Settings::load(home.settingsFile()), false);
        addDepartment(db, "旧密码时");
    }
    // The admin backup is dated today(), so its path is rebuilt from today() to find it.
    auto r = runAdmin(home.root(), "backup " + shellQuote(out.path().string()));
    ASSERT_EQ(r.exit, 0) << r.out;
    const std::filesystem::path backup = backupPath(out.path().string(), today());
    ASSERT_TRUE(std::filesystem::exists(backup)) << r.out;
    // rekey reads the new key from standard input.
    ASSERT_EQ(runAdmin(home.root(), "rekey", "n3w-key\n").exit, 0);
    {
        Database db = Database::open(home.databaseFile(), "n3w-key");
        addDepartment(db, "新密码后");
    }

    // With empty input there is no key for the older backup: exit 12, and the book still holds the
    // row added under the new key.
    r = runAdmin(home.root(), "restore " + shellQuote(backup.string()), "");
    EXPECT_EQ(r.exit, 12) << r.out;
    EXPECT_EQ(departmentNames(home, "n3w-key").back(), "新密码后");
    r = runAdmin(home.root(), "restore " + shellQuote(backup.string()) + " --key wrong");
    EXPECT_EQ(r.exit, 12) << r.out;

    // The old key given on standard input restores the old rows. The book is then under the
    // current key, and korvane.ini keeps that key.
    r = runAdmin(home.root(), "restore " + shellQuote(backup.string()), "kqv807\n");
    ASSERT_EQ(r.exit, 0) << r.out;
    EXPECT_EQ(departmentNames(home, "n3w-key").back(), "旧密码时");
    EXPECT_EQ(Settings::load(home.settingsFile()).databasePassword, "n3w-key");

    ASSERT_EQ(runAdmin(home.root(), "backup " + shellQuote(out.path().string())).exit, 0);
    // The --key=value form also works, for a backup made under the current key, and check passes
    // afterwards.
    r = runAdmin(home.root(), "restore --key=n3w-key " + shellQuote(backup.string()));
    EXPECT_EQ(r.exit, 0) << r.out;
    EXPECT_EQ(runAdmin(home.root(), "check").exit, 0);
}

TEST(AdminRestore, RefusedWhileTheProgramHoldsTheHome) {
    KORVANE_FILE_BOOK_ONLY();
    TempDir dir, out;
    HomeFolder home(dir.path());
    ASSERT_EQ(runAdmin(home.root(), "init").exit, 0);
    ASSERT_EQ(runAdmin(home.root(), "backup " + shellQuote(out.path().string())).exit, 0);
    const std::string book = readFile(home.databaseFile());
    // This process holds the home's instance lock the way the program would. The restore exits 7
    // and the book stays byte-identical.
    InstanceLock program(home.dataDir());
    ASSERT_TRUE(program.held());
    auto r = runAdmin(home.root(), "restore " + shellQuote(backupPath(out.path().string(), today())));
    EXPECT_EQ(r.exit, 7) << r.out;
    EXPECT_EQ(readFile(home.databaseFile()), book);
    // A backup runs beside the program.
    EXPECT_EQ(runAdmin(home.root(), "backup " + shellQuote(out.path().string())).exit, 0);
}

// korvane-admin stopped by SIGKILL at each step of a backup or a restore:
// the book opens, is whole and holds the old or the new rows; an older
// backup of the same name is whole too.
TEST(AdminRestore, KilledAtAnyStepLeavesTheBookAndTheBackupWhole) {
    KORVANE_FILE_BOOK_ONLY();
    TempDir dir, out;
    HomeFolder home(dir.path());
    ASSERT_EQ(runAdmin(home.root(), "init").exit, 0);
    const std::string key = Settings::load(home.settingsFile()).databasePassword;
    const std::filesystem::path backup = backupPath(out.path().string(), today());
    auto setRows = [&](const std::string& name) {
        Database db = Database::open(home.databaseFile(), key);
        db.execute("DELETE FROM SDepartment");
        addDepartment(db, name);
    };
    setRows("备份中");
    ASSERT_EQ(runAdmin(home.root(), "backup " + shellQuote(out.path().string())).exit, 0);
    // The exit value expected for a child ended by SIGKILL, in the shell's 128-plus-signal form.
    const int killed = 128 + SIGKILL;

    // KORVANE_CRASH_AT tells the child where to stop. However far it got, the backup of the day
    // holds the old rows or the new ones, and the book keeps its new rows.
    for (const char* step : kBackupCrashSteps) {
        SCOPED_TRACE(step);
        setRows(std::string("新备份") + step);
        auto r = runAdmin(home.root(), "backup " + shellQuote(out.path().string()), "",
                          std::string("KORVANE_CRASH_AT=") + step);
        EXPECT_EQ(r.exit, killed) << r.out;
        EXPECT_EQ(integrity(backup, key), "ok");
        const auto names = departmentNames(Database::open(backup, key));
        EXPECT_TRUE(names == std::vector<std::string>{"备份中"} ||
                    names == std::vector<std::string>{std::string("新备份") + step})
            << names.front();
        EXPECT_EQ(departmentNames(home, key), std::vector<std::string>{std::string("新备份") + step});
    }
    // A fresh backup with 备份中, so a finished restore can be told apart from the 恢复前 book.
    setRows("备份中");
    ASSERT_EQ(runAdmin(home.root(), "backup " + shellQuote(out.path().string())).exit, 0);
    for (const char* step : kRestoreCrashSteps) {
        SCOPED_TRACE(step);
        setRows("恢复前");
        auto r = runAdmin(home.root(), "restore " + shellQuote(backup.string()), "",
                          std::string("KORVANE_CRASH_AT=") + step);
        EXPECT_EQ(r.exit, killed) << r.out;
        EXPECT_EQ(integrity(home.databaseFile(), key), "ok");
        const auto names = departmentNames(home, key);
        EXPECT_TRUE(names == std::vector<std::string>{"恢复前"} || names == std::vector<std::string>{"备份中"})
            << names.front();
        // The next run finds a usable home: check passes and a restore finishes.
        auto check = runAdmin(home.root(), "check");
        EXPECT_EQ(check.exit, 0) << check.out;
        // A full restore after the crash must finish and leave only the backup's rows, with
        // nothing left over.
        ASSERT_EQ(runAdmin(home.root(), "restore " + shellQuote(backup.string())).exit, 0);
        EXPECT_EQ(departmentNames(home, key), std::vector<std::string>{"备份中"});
        EXPECT_EQ(leftovers(home.dataDir()), std::vector<std::string>{});
    }
}

class CleanTest : public BookTest {};

// Each box empties its own tables and no other.
TEST_F(CleanTest, EachGroupEmptiesItsTablesAndNoOthers) {
    // Every table named by any clean group.
    std::set<std::string_view> all;
    for (const auto& g : cleanGroups())
        all.insert(g.tables.begin(), g.tables.end());
    for (const auto& group : cleanGroups()) {
        SCOPED_TRACE(std::string(group.caption));
        // Tables emptied by the previous group are refilled, so every table holds at least one row
        // before each group runs.
        for (std::string_view t : all)
            if (rows(db, t) == 0)
                addRow(db, t);
        emptyGroup(db, group);
        for (std::string_view t : all) {
            const bool emptied = std::find(group.tables.begin(), group.tables.end(), t) != group.tables.end();
            // A table is empty exactly when it belongs to the group just run.
            EXPECT_EQ(rows(db, t) == 0, emptied) << t;
        }
    }
}

TEST_F(CleanTest, RepairsTakeTheSparePartsAndPersonsTheDepartments) {
    // Returns a copy of the group with that caption. An unknown caption fails the test and yields
    // an empty group.
    auto groupOf = [](std::string_view caption) {
        for (const auto& g : cleanGroups())
            if (g.caption == caption)
                return g;
        ADD_FAILURE() << caption;
        return CleanGroup{};
    };
    addRow(db, "SPJ");
    addRow(db, "SDepartment");
    emptyGroup(db, groupOf("维修单"));
    EXPECT_EQ(rows(db, "SPJ"), 0);
    emptyGroup(db, groupOf("人员信息"));
    EXPECT_EQ(rows(db, "SDepartment"), 0);
}

TEST_F(CleanTest, NumberingStartsAgainAfterTheDocumentsAreEmptied) {
    // Index 1 must be the group holding UDD alone. The ASSERT catches a reordering before anything
    // is emptied.
    const auto& trips = cleanGroups().at(1);
    ASSERT_EQ(trips.tables, std::vector<std::string_view>{"UDD"});
    // Each number is taken inside its own transaction. On kDay the three inserts take 2603050001
    // to 0003, so the next one is 0004.
    auto next = [&] { return runTransaction(db, [&] { return NewNum(db, "UDD", kDay); }); };
    for (int i = 0; i < 3; ++i)
        db.execute("INSERT INTO UDD (theNum, theDate, theDel) VALUES (?, ?, '否')", {next(), formatDate(kDay)});
    EXPECT_EQ(next(), "2603050004");
    emptyGroup(db, trips);
    // With UDD empty, numbering starts again at 0001.
    EXPECT_EQ(next(), "2603050001");
}

TEST_F(CleanTest, AFailingTableLeavesTheWholeGroupAsItWas) {
    addRow(db, "UWX");
    addRow(db, "UWX_List");
    addRow(db, "SPJ");
    // Every DELETE on SPJ fails. Group 3 is expected to include SPJ, UWX and UWX_List.
    db.injectFailure("SPJ", "DELETE", "拒绝删除");
    EXPECT_THROW(emptyGroup(db, cleanGroups().at(3)), DbError);
    db.removeFailure("SPJ", "DELETE");
    // The deletes already done on UWX and UWX_List must not stay: every table keeps its one row.
    for (const char* t : {"UWX", "UWX_List", "SPJ"})
        EXPECT_EQ(rows(db, t), 1) << t;
}

TEST(Background, OnlyAJpegReplacesThePictureAndClearingRemovesIt) {
    TempDir dir;
    HomeFolder home(dir.path());
    // a.jpg holds the accepted content. b.jpg starts differently, and c.jpg holds only one byte of
    // a.jpg's start.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "picture";
    std::ofstream(dir.path() / "a.jpg", std::ios::binary) << jpeg;
    std::ofstream(dir.path() / "b.jpg", std::ios::binary) << "\x89PNG not a jpeg";
    std::ofstream(dir.path() / "c.jpg", std::ios::binary) << "\xFF";

    saveBackground(home, dir.path() / "a.jpg");
    EXPECT_EQ(readFile(home.backgroundFile()), jpeg);
    for (const char* bad : {"b.jpg", "c.jpg", "missing.jpg"}) {
        // Each rejected file, including one that does not exist, throws DbError and leaves the
        // saved picture as it was.
        EXPECT_THROW(saveBackground(home, dir.path() / bad), DbError) << bad;
        EXPECT_EQ(readFile(home.backgroundFile()), jpeg) << bad;
    }
    clearBackground(home);
    EXPECT_FALSE(std::filesystem::exists(home.backgroundFile()));
    // Clearing when there is no picture does nothing and does not throw.
    EXPECT_NO_THROW(clearBackground(home));
}

// The server edition: a pg_dump file, restored only into an empty database.
TEST_F(BackupTest, ServerBackupRestoresIntoAnEmptyDatabaseOnlyAndBringsTheRowsBack) {
    auto admin = korvane::testing::testServer();
    // Without test server settings there is no server to back up, so the test is skipped.
    if (!admin)
        GTEST_SKIP() << "the server book only";
    TempDir out;
    addDepartment(db, "服务器上");
    const auto names = departmentNames(db);
    auto r = runAdmin(home.root(), "backup " + shellQuote(out.path().string()));
    ASSERT_EQ(r.exit, 0) << r.out;
    const std::filesystem::path dump = backupPath(out.path().string(), today());
    EXPECT_EQ(readFile(dump).substr(0, 5), "PGDMP");

    // Over the live book: refused, the book unchanged.
    r = runAdmin(home.root(), "restore --server " + shellQuote(dump.string()));
    EXPECT_EQ(r.exit, 9) << r.out;
    EXPECT_EQ(departmentNames(db), names);
    r = runAdmin(home.root(), "restore " + shellQuote(dump.string()));
    EXPECT_EQ(r.exit, 1) << r.out;

    // Into an empty database.
    TempDir otherDir;
    HomeFolder other(otherDir.path());
    Settings target = settings;
    // A separate, new database whose name ends in "_r", created over the admin connection and
    // written into a second home's settings.
    target.server.database = settings.server.database + "_r";
    {
        Database server = Database::connect(*admin);
        server.executeScript("CREATE DATABASE " + target.server.database);
    }
    target.save(other.settingsFile());
    r = runAdmin(other.root(), "restore --server " + shellQuote(dump.string()));
    EXPECT_EQ(r.exit, 0) << r.out;
    {
        Database restored = Database::connect(target.server);
        EXPECT_EQ(departmentNames(restored), names);
        EXPECT_EQ(restored.userVersion(), latestSchemaVersion());
        // A second restore finds the book there.
        r = runAdmin(other.root(), "restore --server " + shellQuote(dump.string()));
        // The database now holds a book, so restoring into it again exits 9.
        EXPECT_EQ(r.exit, 9) << r.out;
    }
    Database server = Database::connect(*admin);
    // FORCE drops the database even while connections to it remain open.
    server.executeScript("DROP DATABASE IF EXISTS " + target.server.database + " WITH (FORCE)");
}

// A server backup is not encrypted: it is its owner's alone from its first
// byte on, also while pg_dump is still writing it (a stand-in pg_dump notes
// the file's mode as it leaves it).
TEST_F(BackupTest, AServerBackupIsItsOwnersAloneWhileItIsWritten) {
    if (!korvane::testing::testServer())
        GTEST_SKIP() << "the server book only";
    TempDir tools, out;
    const auto tool = tools.path() / "pg_dump";
    // A script named pg_dump. It appends PGDMP to the --file target, or to standard output if
    // there is none, and writes the file's mode in octal into "mode" beside itself.
    std::ofstream(tool) << "#!/bin/sh\n"
                           "for a; do case \"$a\" in --file=*) f=\"${a#--file=}\";; esac; done\n"
                           "[ -n \"$f\" ] || f=/dev/stdout\n"
                           "printf PGDMP >> \"$f\" || exit 1\n"
                           "stat -L -c %a \"$f\" > \"$(dirname \"$0\")/mode\"\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const std::filesystem::path target = out.path() / "b.edb";
    {
        // Putting the tools folder first on PATH makes backupBook run the script above.
        ScopedEnv path("PATH", tools.path().string() + ":" + std::getenv("PATH"));
        // Under umask 022 a new file would be readable by all. The expected mode 600 shows the
        // backup restricts the file itself, during the dump and afterwards.
        const mode_t mask = ::umask(022);
        EXPECT_NO_THROW(backupBook(db, settings, target));
        ::umask(mask);
    }
    EXPECT_EQ(readFile(tools.path() / "mode"), "600\n");
    EXPECT_EQ(readFile(target), "PGDMP");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A list window reads its rows through the connection as it scrolls; a
// backup taken meanwhile is whole, and the next one works too.
TEST_F(BackupTest, BackupWhileAListIsBeingReadIsWholeAndCanBeRepeated) {
    KORVANE_FILE_BOOK_ONLY();
    TempDir out;
    Query reading = db.cursor("SELECT ID FROM SMenu ORDER BY ID");
    // The cursor stays open with one row read, as a scrolling list would leave it.
    ASSERT_TRUE(reading.next());
    backupBook(db, settings, out.path() / "a.edb");
    // The cursor still reads after the backup, and a second backup works while it is open.
    ASSERT_TRUE(reading.next());
    backupBook(db, settings, out.path() / "b.edb");
    for (const char* name : {"a.edb", "b.edb"}) {
        EXPECT_EQ(integrity(out.path() / name, settings.databasePassword), "ok") << name;
        Database copy = Database::open(out.path() / name, settings.databasePassword);
        // Each copy holds as many SMenu rows as the live book.
        EXPECT_EQ(rows(copy, "SMenu"), rows(db, "SMenu")) << name;
    }
}
