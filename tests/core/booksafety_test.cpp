// The book can never be lost: start-up without a book, blank keys, modes of
// the files that hold the book and its key, file systems without hard links,
// a busy book, read-only books and lock files, the settings that could lock
// users out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/access/users.h"
#include "core/files/ini.h"
#include "core/files/instancelock.h"
#include "core/schema/schema.h"
#include "support.h"

using namespace korvane;
using korvane::testing::ScopedEnv;
using korvane::testing::TempDir;

namespace {

unsigned modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

void writeText(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Runs fn in a child process as a user who does not own the test's files
// (nobody, when the tests run as root); returns the child's exit code.
template <class Fn>
int asOtherUser(Fn fn) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(BookStart, OnlyANewHomeGetsANewBook) {
    TempDir dir;
    HomeFolder home(dir.path() / "home");
    {
        // A new home: book, then settings.
        Settings s;
        Database db = openHomeBook(home, s);
        EXPECT_EQ(db.userVersion(), latestSchemaVersion());
        EXPECT_TRUE(std::filesystem::exists(home.settingsFile()));
    }
    // The same home after its book went away (wrong folder, unmounted share):
    // a clear refusal naming the path, and nothing created.
    std::filesystem::remove(home.databaseFile());
    Settings s = Settings::load(home.settingsFile());
    try {
        openHomeBook(home, s);
        ADD_FAILURE() << "a book was created";
    } catch (const NoBookError& e) {
        EXPECT_NE(std::string(e.what()).find(home.databaseFile().string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(home.databaseFile()));
}

TEST(BookStart, BlankKeysNeverMakeAnUnencryptedBook) {
    TempDir dir;
    for (const char* key : {"", " ", "\t "}) {
        SCOPED_TRACE(std::string("[") + key + "]");
        HomeFolder home(dir.path() / ("home" + std::to_string(std::string(key).size())));
        Settings s;
        s.databasePassword = key;
        try {
            openHomeBook(home, s);
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_STREQ(e.what(), kBlankKeyMessage);
        }
        EXPECT_FALSE(std::filesystem::exists(home.databaseFile()));
        EXPECT_THROW(Database::createEmpty(dir.path() / "plain.db", key), DbError);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "plain.db"));
    }
}

TEST(BookStart, BookKeyAndFolderAreTheOwnersAlone) {
    TempDir dir;
    HomeFolder home(dir.path());
    Settings s;
    std::optional<Database> db(openHomeBook(home, s));
    EXPECT_EQ(modeOf(home.dataDir()), 0700u);
    EXPECT_EQ(modeOf(home.databaseFile()), 0600u);
    EXPECT_EQ(modeOf(home.settingsFile()), 0600u);
    {
        // The journal of a save takes the book's mode.
        Transaction tx(*db);
        db->execute("INSERT INTO SDepartment (DName) VALUES ('x')");
        EXPECT_EQ(modeOf(home.databaseFile().string() + "-journal"), 0600u);
    }
    // A book of an earlier version, readable by all, is narrowed at open.
    db.reset();
    ::chmod(home.databaseFile().c_str(), 0644);
    ::chmod(home.dataDir().c_str(), 0755);
    // The program takes its lock (which narrows Data/), then opens the book.
    InstanceLock lock(home.dataDir());
    db.emplace(openBook(home, s, false));
    EXPECT_EQ(modeOf(home.databaseFile()), 0600u);
    EXPECT_EQ(modeOf(home.dataDir()), 0700u);
}

TEST(BookStart, SettingsAreWrittenThroughAFreshTemporary) {
    TempDir dir;
    HomeFolder home(dir.path());
    // A leftover temporary readable by all, and one that is a link to a file
    // elsewhere: neither may carry the key.
    const auto outside = dir.path() / "outside.txt";
    writeText(outside, "untouched");
    std::filesystem::create_symlink(outside, home.settingsFile().string() + ".tmp");
    Settings s;
    s.databasePassword = "s3cret-key";
    s.save(home.settingsFile());
    EXPECT_EQ(korvane::testing::readFile(outside), "untouched");
    EXPECT_TRUE(std::filesystem::is_symlink(home.settingsFile().string() + ".tmp"));
    EXPECT_EQ(modeOf(home.settingsFile()), 0600u);
    EXPECT_EQ(Settings::load(home.settingsFile()).databasePassword, "s3cret-key");

    std::filesystem::remove(home.settingsFile());
    std::filesystem::remove(home.settingsFile().string() + ".tmp");
    writeText(home.settingsFile().string() + ".tmp", "[Database]\nPassword=old\n");
    ::chmod((home.settingsFile().string() + ".tmp").c_str(), 0644);
    s.save(home.settingsFile());
    EXPECT_EQ(modeOf(home.settingsFile()), 0600u);
    // Only the file itself is left in the folder besides the old leftover.
    int temporaries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        temporaries += e.path().filename().string().rfind("korvane.ini.", 0) == 0 &&
                       e.path().filename() != "korvane.ini.tmp";
    EXPECT_EQ(temporaries, 0);
}

TEST(BookStart, TemporariesAStopLeftBehindAreRemovedAtTheNextStart) {
    TempDir dir;
    HomeFolder home(dir.path());
    Settings s;
    { openHomeBook(home, s); }
    const auto leftover = home.settingsFile().string() + ".a1B2c3";
    const auto pending = rekeyRecoveryFile(home).string() + ".Zz9yX8";
    writeText(leftover, "[Database]\nPassword=kqv807\n");
    writeText(pending, "new-key\n");
    const auto unrelated = home.settingsFile().string() + ".bak";
    writeText(unrelated, "kept");
    { openHomeBook(home, s); }
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_TRUE(std::filesystem::exists(unrelated));
}

TEST(BookStart, CreatesBooksWithoutHardLinks) {
    ScopedEnv noLinks("KORVANE_FAULTS", "no-hard-links");
    TempDir dir;
    HomeFolder home(dir.path());
    Settings s;
    {
        Database db = openHomeBook(home, s);
        EXPECT_EQ(db.userVersion(), latestSchemaVersion());
    }
    EXPECT_FALSE(std::filesystem::exists(home.databaseFile().string() + ".creating"));
    // Nothing is created over an existing book there either.
    EXPECT_THROW(createBook(home.databaseFile(), "kqv807"), DbError);
    EXPECT_NO_THROW(Database::open(home.databaseFile(), "kqv807"));
}

TEST(BookStart, ABusyBookMakesAWriterWaitInsteadOfFailing) {
    TempDir dir;
    HomeFolder home(dir.path());
    Settings s;
    Database first = openBook(home, s, true);
    Database second = Database::open(home.databaseFile(), s.databasePassword);
    auto tx = std::make_unique<Transaction>(first);
    first.execute("INSERT INTO SDepartment (DName) VALUES ('first')");
    // The other connection (a check or backup beside the program) lets go
    // after a moment.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tx->commit();
    });
    EXPECT_NO_THROW(second.execute("INSERT INTO SDepartment (DName) VALUES ('second')"));
    other.join();
    EXPECT_EQ(second.scalar("SELECT count(*) FROM SDepartment WHERE DName IN ('first', 'second')")->toInt(), 2);
}

TEST(BookStart, LockAndBookThatCannotBeWrittenAreToldApart) {
    TempDir dir;
    HomeFolder home(dir.path());
    {
        InstanceLock held(home.dataDir());
        ASSERT_TRUE(held.held());
        InstanceLock second(home.dataDir());
        EXPECT_EQ(second.state(), InstanceLock::State::Busy);
        EXPECT_EQ(second.refusal(), "Korvane车辆管理软件 已经打开了！");
    }
    // A lock file of another user (here: one that cannot be opened for
    // writing at all) is not "already open".
    std::filesystem::remove(home.dataDir() / "korvane.lock");
    std::filesystem::create_directory(home.dataDir() / "korvane.lock");
    InstanceLock broken(home.dataDir());
    EXPECT_EQ(broken.state(), InstanceLock::State::Failed);
    EXPECT_NE(broken.refusal().find((home.dataDir() / "korvane.lock").string()), std::string::npos)
        << broken.refusal();
    EXPECT_EQ(broken.refusal().find("已经打开了"), std::string::npos);

    // A book the user may read but not write is refused at open with a
    // Chinese message, not at the first save.
    Settings s;
    { openBook(home, s, true); }
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(home.dataDir().c_str(), 0755);
    ::chmod(home.databaseFile().c_str(), 0444);
    int code = asOtherUser([&] {
        try {
            Database::open(home.databaseFile(), s.databasePassword);
            return 1;
        } catch (const DbError& e) {
            if (std::string(e.what()).rfind(kReadOnlyMessage, 0) != 0)
                return 2;
        }
        // Only reading it (a check, a print, a backup on read-only media) is fine.
        try {
            Database db = Database::openForReading(home.databaseFile(), s.databasePassword);
            return db.scalar("SELECT count(*) FROM SMenu")->toInt() > 0 ? 0 : 3;
        } catch (const DbError&) {
            return 4;
        }
    });
    EXPECT_EQ(code, 0) << "1: opened for writing, 2: other message, 3/4: could not read";
}

TEST(BookSettings, DefaultUserPasswordMustFitTheLoginField) {
    TempDir dir;
    const auto file = dir.path() / "korvane.ini";
    struct Case {
        std::string value;
        bool accepted;
    } cases[] = {{"271828", true}, {"", true}, {"123456789012", true}, {"一二三四五六七八九十一二", true},
                 {"1234567890123", false}, {"一二三四五六七八九十一二三", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        writeText(file, "[Users]\nDefaultPassword=" + c.value + "\n");
        if (c.accepted) {
            EXPECT_EQ(Settings::load(file).defaultUserPassword, c.value);
        } else {
            try {
                Settings::load(file);
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("DefaultPassword"), std::string::npos) << e.what();
            }
        }
    }
}
