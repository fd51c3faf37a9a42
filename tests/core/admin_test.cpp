// The admin tool, run as a separate process the way an administrator runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "core/access/users.h"
#include "core/book/home.h"
#include "core/files/instancelock.h"
#include "core/book/settings.h"
#include "core/book/book.h"
#include "core/samplebook/samplebook.h"
#include "core/schema/schema.h"
#include "admintool.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;

namespace {

using AdminRun = korvane::testing::CommandRun;
using korvane::testing::runAdmin;
const auto& quote = korvane::testing::shellQuote;

AdminRun admin(const std::filesystem::path& home, const std::string& args, const std::string& input = "",
               const std::string& env = "") {
    return runAdmin(home, args, input, env);
}

} // namespace

// Each step runs the tool as its own process: init creates the book, a second init is refused and
// leaves the file byte for byte as it was, check reports on the book, a home that does not exist
// gives exit 2, and an unknown command gives exit 1.
TEST(Admin, InitCheckAndRefusals) {
    TempDir dir;
    HomeFolder home(dir.path() / "home");
    AdminRun init = admin(home.root(), "init");
    ASSERT_EQ(init.exit, 0) << init.out;
    ASSERT_TRUE(std::filesystem::exists(home.databaseFile()));
    // The bytes taken right after init are the reference for proving that the refused second init
    // wrote nothing.
    std::string before = korvane::testing::readFile(home.databaseFile());

    AdminRun again = admin(home.root(), "init");
    EXPECT_NE(again.exit, 0);
    EXPECT_NE(again.out.find("已存在"), std::string::npos) << again.out;
    EXPECT_EQ(korvane::testing::readFile(home.databaseFile()), before);

    AdminRun check = admin(home.root(), "check");
    EXPECT_EQ(check.exit, 0) << check.out;
    EXPECT_NE(check.out.find("版本：" + std::to_string(latestSchemaVersion())), std::string::npos) << check.out;
    // The check output lists each table as its name, a tab and its row count, so this expects 97
    // rows in SMenu after a plain init.
    EXPECT_NE(check.out.find("SMenu\t97"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("完整性检查：正常"), std::string::npos) << check.out;

    // This folder is never created, so check has no home to open and must exit with 2 rather than
    // 3.
    AdminRun missing = admin(dir.path() / "nowhere", "check");
    EXPECT_EQ(missing.exit, 2) << missing.out;
    EXPECT_EQ(admin(home.root(), "frobnicate").exit, 1);
}

// init --sample fills a new book, or one that is there and still empty;
// a book with data is refused and keeps its rows.
TEST(Admin, InitSampleFillsANewOrEmptyBookOnly) {
    // A sample book goes only into a new home or into a book that init left empty; a second sample
    // run exits with 9, prints kSampleBookNotEmpty and leaves the file unchanged.
    TempDir dir;
    HomeFolder fresh(dir.path() / "fresh");
    AdminRun first = admin(fresh.root(), "init --sample");
    ASSERT_EQ(first.exit, 0) << first.out;
    AdminRun check = admin(fresh.root(), "check");
    // The trailing newline pins the count to exactly 5, so a count such as 50 would not match.
    EXPECT_NE(check.out.find("SCar\t5\n"), std::string::npos) << check.out;
    const std::string before = korvane::testing::readFile(fresh.databaseFile());
    AdminRun second = admin(fresh.root(), "init --sample");
    EXPECT_EQ(second.exit, 9) << second.out;
    EXPECT_NE(second.out.find(kSampleBookNotEmpty), std::string::npos) << second.out;
    EXPECT_EQ(korvane::testing::readFile(fresh.databaseFile()), before);

    HomeFolder empty(dir.path() / "empty");
    ASSERT_EQ(admin(empty.root(), "init").exit, 0);
    AdminRun later = admin(empty.root(), "init --sample");
    EXPECT_EQ(later.exit, 0) << later.out;
    const std::string rows = admin(empty.root(), "check").out;
    EXPECT_NE(rows.find("UDD\t"), std::string::npos) << rows;
    // UDD must be listed but not with a count of 0, so the later sample run really added rows to
    // the existing empty book.
    EXPECT_EQ(rows.find("UDD\t0\n"), std::string::npos) << rows;

    // A misspelled option exits with 1 and creates no home folder at all.
    EXPECT_EQ(admin(dir.path() / "other", "init --samples").exit, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "other"));
}

// A settings file naming a key that does not match the book gives exit 3 and the shared message,
// and the message never shows the key.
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

    // With the settings file gone and the database overwritten by 4096 bytes of 'x', check still
    // exits with 3.
    std::filesystem::remove(home.settingsFile());
    std::ofstream(home.databaseFile(), std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    EXPECT_EQ(admin(home.root(), "check").exit, 3);
}

// The new key is read from standard input, and after it the settings name that key, the key init
// left no longer opens the file, the added row and the schema version survive, and no .old or
// .rekey side file is left.
TEST(Admin, RekeyChangesFileAndSettingTogether) {
    TempDir dir;
    HomeFolder home(dir.path());
    ASSERT_EQ(admin(home.root(), "init").exit, 0);
    {
        // The inner scope closes this connection before the tool runs, so the tool is not
        // competing with an open handle.
        Database db = openBook(home, Settings::load(home.settingsFile()), false);
        db.execute("INSERT INTO SDepartment (DName) VALUES ('保留的部门')");
    }
    // The apostrophe in the new key checks that it reaches both the file and the settings
    // unchanged.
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

// Replacing the settings file with a directory makes writing the settings fail, so the re-key must
// not go through: it exits non-zero, the old bytes stay, and the old key still opens the book.
TEST(Admin, FailedRekeyKeepsTheOldBook) {
    TempDir dir;
    HomeFolder home(dir.path());
    ASSERT_EQ(admin(home.root(), "init").exit, 0);
    std::string before = korvane::testing::readFile(home.databaseFile());
    // Settings that cannot be written: the new file must not stay in place.
    std::filesystem::remove(home.settingsFile());
    std::filesystem::create_directory(home.settingsFile());
    AdminRun r = admin(home.root(), "rekey", "other\n");
    EXPECT_NE(r.exit, 0) << r.out;
    EXPECT_EQ(korvane::testing::readFile(home.databaseFile()), before);
    EXPECT_NO_THROW(Database::open(home.databaseFile(), "kqv807"));
    // A key typed as an empty line is refused with exit 1.
    EXPECT_EQ(admin(home.root(), "rekey", "\n").exit, 1);
}

namespace {

// Rows of a book, read with the key its settings name.
std::int64_t departments(const HomeFolder& home) {
    // Only rows whose name starts with the prefix addDepartments uses are counted, so other
    // departments in the book do not affect the count.
    Database db = openBook(home, Settings::load(home.settingsFile()), false);
    return db.scalar("SELECT count(*) FROM SDepartment WHERE DName LIKE '部门%'")->toInt();
}

// All n rows go in under one transaction and are committed together; if it throws, tx is not
// committed.
void addDepartments(const HomeFolder& home, int n) {
    Database db = openBook(home, Settings::load(home.settingsFile()), false);
    Transaction tx(db);
    for (int i = 0; i < n; ++i)
        db.execute("INSERT INTO SDepartment (DName) VALUES (?)", {"部门" + std::to_string(i)});
    tx.commit();
}

// Names each side-file suffix that exists next to the database file; an empty result means nothing
// is left over.
std::vector<std::string> leftovers(const HomeFolder& home) {
    std::vector<std::string> out;
    for (const char* suffix : {".old", ".rekey", ".rekey-pending", ".rekey-journal", ".creating"})
        if (std::filesystem::exists(home.databaseFile().string() + suffix))
            out.push_back(suffix);
    return out;
}

} // namespace

// While this process holds the InstanceLock on the data folder, rekey and init both exit with 7;
// afterwards the file and the key are as before.
TEST(Admin, RekeyIsRefusedWhileTheProgramHasTheBookOpen) {
    TempDir dir;
    HomeFolder home(dir.path());
    ASSERT_EQ(admin(home.root(), "init").exit, 0);
    std::string before = korvane::testing::readFile(home.databaseFile());
    {
        InstanceLock program(home.dataDir());
        ASSERT_TRUE(program.held());
        AdminRun r = admin(home.root(), "rekey", "other\n");
        EXPECT_EQ(r.exit, 7) << r.out;
        EXPECT_NE(r.out.find("正在使用"), std::string::npos) << r.out;
        // init needs the home to itself as well.
        std::filesystem::remove(home.databaseFile());
        EXPECT_EQ(admin(home.root(), "init").exit, 7);
        std::ofstream(home.databaseFile(), std::ios::binary) << before;
    }
    EXPECT_EQ(korvane::testing::readFile(home.databaseFile()), before);
    EXPECT_EQ(Settings::load(home.settingsFile()).databasePassword, "kqv807");
}

// A re-key stopped at any step (as by kill -9 or a power cut) leaves a whole
// book under its name, and the next run opens it with the key of korvane.ini,
// every row there, and no copy left behind.
TEST(Admin, RekeyStoppedAtAnyStepIsFinishedOrUndoneByTheNextRun) {
    // step is passed to the tool as KORVANE_CRASH_AT; newKeyAfter gives the key the settings must
    // hold after recovery; nextRunIsAdmin picks whether recovery is done by the admin check or by
    // the program's own open.
    struct Case {
        const char* step;
        bool newKeyAfter; // whether the re-key had passed its point of no return
        bool nextRunIsAdmin;
    } cases[] = {{"copying", false, false},         {"copied", false, true},
                 {"pending-written", false, false}, {"old-kept", false, true},
                 {"switched", true, false},         {"switched", true, true},
                 {"settings-written", true, false}, {"old-removed", true, true}};
    for (const auto& c : cases) {
        // The trace names the step and the kind of next run, so a failure inside the loop shows
        // which case broke.
        SCOPED_TRACE(std::string(c.step) + (c.nextRunIsAdmin ? " / admin" : " / program"));
        TempDir dir;
        HomeFolder home(dir.path());
        ASSERT_EQ(admin(home.root(), "init").exit, 0);
        addDepartments(home, 50);
        // The tool stops at the named step and exits with kCrashExitCode, which stands in for a
        // process killed at that moment.
        AdminRun r = admin(home.root(), "rekey", "n3w-key\n", std::string("KORVANE_CRASH_AT=") + c.step);
        ASSERT_EQ(r.exit, kCrashExitCode) << r.out;
        // Never a moment without the book under its name.
        ASSERT_TRUE(std::filesystem::exists(home.databaseFile()));
        if (c.nextRunIsAdmin) {
            AdminRun check = admin(home.root(), "check");
            EXPECT_EQ(check.exit, 0) << check.out;
        } else {
            // The program's path loads the settings, takes the home lock and opens the book
            // through openHomeBook; the checks below expect this open to have finished or undone
            // the re-key.
            Settings s = Settings::load(home.settingsFile());
            InstanceLock lock(home.dataDir());
            Database db = openHomeBook(home, s);
        }
        // Before the switch the key init left must still be in force, and from the switch on the
        // new one must be.
        EXPECT_EQ(Settings::load(home.settingsFile()).databasePassword, c.newKeyAfter ? "n3w-key" : "kqv807");
        EXPECT_EQ(departments(home), 50);
        EXPECT_EQ(leftovers(home), std::vector<std::string>{});
        // And the book can be re-keyed again.
        EXPECT_EQ(admin(home.root(), "rekey", "third\n").exit, 0);
        EXPECT_EQ(departments(home), 50);
    }
}

// KORVANE_FAULTS=no-hard-links makes both init and rekey take their path without hard links, and
// the re-key must still keep the rows and leave no side files.
TEST(Admin, RekeyAndInitWorkWithoutHardLinks) {
    TempDir dir;
    HomeFolder home(dir.path());
    const std::string noLinks = "KORVANE_FAULTS=no-hard-links";
    ASSERT_EQ(admin(home.root(), "init", "", noLinks).exit, 0);
    addDepartments(home, 3);
    AdminRun r = admin(home.root(), "rekey", "n3w-key\n", noLinks);
    ASSERT_EQ(r.exit, 0) << r.out;
    EXPECT_EQ(departments(home), 3);
    EXPECT_EQ(leftovers(home), std::vector<std::string>{});
}

// On a file system without hard links the old book is kept as a copy; a
// copy that cannot be finished (a full stick) must never replace the book.
TEST(Admin, RekeyWhoseCopyOfTheOldBookFailsKeepsTheBook) {
    TempDir dir;
    HomeFolder home(dir.path());
    ASSERT_EQ(admin(home.root(), "init").exit, 0);
    addDepartments(home, 3);
    const std::string before = korvane::testing::readFile(home.databaseFile());
    // The faults are given as a comma-separated list: without hard links the old book is copied,
    // and that copy is made to fail, which the tool reports as exit 5.
    AdminRun r = admin(home.root(), "rekey", "n3w-key\n", "KORVANE_FAULTS=no-hard-links,old-copy-fails");
    EXPECT_EQ(r.exit, 5) << r.out;
    EXPECT_NE(r.out.find("磁盘已满"), std::string::npos) << r.out;
    EXPECT_EQ(korvane::testing::readFile(home.databaseFile()), before);
    EXPECT_EQ(Settings::load(home.settingsFile()).databasePassword, "kqv807");
    EXPECT_EQ(departments(home), 3);
    EXPECT_EQ(leftovers(home), std::vector<std::string>{});
    EXPECT_EQ(admin(home.root(), "check").exit, 0);
}

// The 2000 rows make the file larger than eight 4096-byte pages, so 4096 bytes written at the
// middle damage a page well past the first; check then exits with 4, not the exit 3 used for a
// wrong key.
TEST(Admin, CheckCallsABookDamagedBeyondItsFirstPageDamaged) {
    TempDir dir;
    HomeFolder home(dir.path());
    ASSERT_EQ(admin(home.root(), "init").exit, 0);
    addDepartments(home, 2000);
    const auto size = std::filesystem::file_size(home.databaseFile());
    ASSERT_GT(size, 4096u * 8);
    {
        std::fstream f(home.databaseFile(), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(size / 2));
        f << std::string(4096, '\x5a');
    }
    AdminRun r = admin(home.root(), "check");
    EXPECT_EQ(r.exit, 4) << r.out;
    EXPECT_NE(r.out.find("损坏"), std::string::npos) << r.out;
}

// A key of only spaces is refused with exit 3 and kBlankKeyMessage before any database file is
// created.
TEST(Admin, BlankKeyIsRefused) {
    TempDir dir;
    HomeFolder home(dir.path());
    Settings blank;
    blank.databasePassword = "  ";
    blank.save(home.settingsFile());
    AdminRun r = admin(home.root(), "init");
    EXPECT_EQ(r.exit, 3) << r.out;
    EXPECT_NE(r.out.find(kBlankKeyMessage), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(home.databaseFile()));
}

// reset-password takes the new password on standard input, and canLogin proves the result by
// logging in on a fixed date with the key from the settings.
TEST(Admin, ResetPasswordOpensALockedOutBook) {
    TempDir dir;
    HomeFolder home(dir.path());
    ASSERT_EQ(admin(home.root(), "init").exit, 0);
    auto canLogin = [&](const std::string& password) {
        Database db = openBook(home, Settings::load(home.settingsFile()), false);
        Session session;
        return login(db, kAdminUserName, password, Date{2024, 3, 15}, session).ok;
    };
    struct Case {
        std::string input;
        int exit;
        std::string loginWith; // empty: the login must not change
    } cases[] = {
        {"new-pass\n", 0, "new-pass"},
        {"\n", 0, "271828"},                 // empty: the default user password
        {"1234567890123\n", 1, ""},          // longer than the login field
    };
    // The cases run in order on one book, so the too-long case has to leave the password the
    // empty-input case set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        AdminRun r = admin(home.root(), std::string("reset-password ") + kAdminUserName, c.input);
        EXPECT_EQ(r.exit, c.exit) << r.out;
        if (!c.loginWith.empty()) {
            EXPECT_TRUE(canLogin(c.loginWith));
        }
    }
    // After the refused 13-character password the login is still the default the empty input set.
    EXPECT_TRUE(canLogin("271828"));
    AdminRun unknown = admin(home.root(), "reset-password nobody", "x\n");
    // A name with no user behind it exits with 8.
    EXPECT_EQ(unknown.exit, 8) << unknown.out;
    {
        // A name differing only in the case of Latin letters finds its user.
        Database db = openBook(home, Settings::load(home.settingsFile()), false);
        // addUser reports success with an empty message; the user is added as "Bob" and then reset
        // below as "bob".
        ASSERT_EQ(addUser(db, "Bob", "", "271828").message, "");
    }
    EXPECT_EQ(admin(home.root(), "reset-password bob", "b0b-pass\n").exit, 0);
    {
        Database db = openBook(home, Settings::load(home.settingsFile()), false);
        Session session;
        EXPECT_TRUE(login(db, "Bob", "b0b-pass", Date{2024, 3, 15}, session).ok);
    }
    // Not while the program (or a rekey) has the home.
    InstanceLock program(home.dataDir());
    // With the lock held, the reset is refused with 7, while a call with no user name still exits
    // with 1.
    EXPECT_EQ(admin(home.root(), std::string("reset-password ") + kAdminUserName, "x\n").exit, 7);
    EXPECT_EQ(admin(home.root(), "reset-password").exit, 1);
}
