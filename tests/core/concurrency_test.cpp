// Several clerks on one book at the same moment: each is a process of its
// own (this test program started again as a "clerk"), saving trips on the
// same day and car as fast as it can.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "core/data/lookups.h"
#include "core/masterdata/cars.h"
#include "core/masterdata/drivers.h"
#include "core/masterdata/persons.h"
#include "core/vehicleuse/ddentry.h"
#include "support.h"
#include "tripform.h"

extern char** environ;

namespace korvane {
namespace {

using testing::BookTest;

// The parent test passes the book's home folder and the number of saves to each spawned clerk
// through these two environment variables, and Clerk.SavesTrips reads both back.
constexpr const char* kClerkHome = "KORVANE_CLERK_HOME";
constexpr const char* kClerkSaves = "KORVANE_CLERK_SAVES";

// Every clerk saves as user 1 with a login day of 2014-05-01. The number range checked after the
// run (1405010001 to 1405012000) matches this day.
Session clerkSession() {
    Session s;
    s.userId = 1;
    s.currentUser = "系统管理员";
    s.loginDate = Date{2014, 5, 1};
    return s;
}

TripForm trip() { return testing::validTrip(); }

// Starts this test program as a clerk on the home; returns its process id.
pid_t startClerk(const std::filesystem::path& home, int saves) {
    // The child gets a copy of the whole parent environment, so it inherits whatever the book
    // connection relies on. The two clerk variables are then appended.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(kClerkHome) + "=" + home.string());
    env.push_back(std::string(kClerkSaves) + "=" + std::to_string(saves));
    // posix_spawn needs a null-terminated array of char pointers. These pointers point into the
    // strings held by env, which stays alive until the spawn call returns.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // /proc/self/exe resolves to this test program itself. The filter makes the child run only the
    // clerk test, so the child never starts further clerks.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=Clerk.SavesTrips";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    // EXPECT is used here rather than ASSERT, because ASSERT_* cannot be used in a function that
    // returns a value.
    EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    return pid;
}

} // namespace

// The clerk: runs only when started by the test below.
TEST(Clerk, SavesTrips) {
    // In an ordinary run this variable is not set, so the test skips. Only a child started by
    // startClerk has it.
    const char* home = std::getenv(kClerkHome);
    if (!home)
        GTEST_SKIP() << "started only as a clerk";
    HomeFolder folder(home);
    // The clerk connects with the settings file the parent writes before spawning. Without that
    // file it could not reach the same book.
    const Settings settings = Settings::load(folder.settingsFile());
    Database db = openBook(folder, settings, false);
    const Session session = clerkSession();
    // The parent always sets the saves count together with the home folder, so the variable is
    // present whenever this line runs.
    const int saves = std::atoi(std::getenv(kClerkSaves));
    // A failed save stops this clerk. The child's run then fails, and the parent sees that as a
    // non-zero exit status.
    for (int i = 0; i < saves; ++i)
        ASSERT_FALSE(saveTrip(db, session, trip(), 0).number.empty());
}

class ConcurrentSaves : public BookTest {};

TEST_F(ConcurrentSaves, TwoClerksSavingOnTheSameDayAndCarNeverShareANumber) {
    // Seeds one car row before any clerk starts, since all clerks save their trips on the same
    // car.
    db.executeScript("INSERT INTO SCar (theNum, M_CB) VALUES ('京A1', 8000)");
    // Clerks load their settings from the home folder, so the file must exist before they start.
    // An existing file is left as it is.
    if (!std::filesystem::exists(home.settingsFile()))
        settings.save(home.settingsFile());
    constexpr int kSaves = 1000;
    // Both clerks are started before either is waited for, so their 1000 saves each run at the
    // same time.
    const pid_t clerks[] = {startClerk(home.root(), kSaves), startClerk(home.root(), kSaves)};
    for (pid_t pid : clerks) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // No error reached either clerk.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "clerk " << pid << " status " << status;
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM UDD")->toInt(), 2 * kSaves);
    // 2000 rows with 2000 distinct numbers is only half the proof. Together with the min and max
    // that follow, which are exactly 2000 numbers apart, every number of the day from 0001 to 2000
    // was handed out once, with no gap and no duplicate.
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT theNum) FROM UDD")->toInt(), 2 * kSaves);
    EXPECT_EQ(db.scalar("SELECT min(theNum) FROM UDD")->toText(), "1405010001");
    EXPECT_EQ(db.scalar("SELECT max(theNum) FROM UDD")->toText(), "1405012000");
}

// A second connection to the book of the test, as another clerk's program has.
Database secondConnection(const HomeFolder& home, const Settings& settings) {
    // Opens a separate Database on the same home and settings, so two connections compete for the
    // same rows.
    return openBook(home, settings, false);
}

TEST_F(ConcurrentSaves, TwoClerksAddingTheSamePlateAtOnceGetOneCarAndOneRefusal) {
    if (!std::filesystem::exists(home.settingsFile()))
        settings.save(home.settingsFile());
    // Both threads add the same 20 plates in the same order. For each plate one add is expected to
    // store and the other to be refused.
    constexpr int kRounds = 20;
    // These counters are atomic because both threads increment them.
    std::atomic<int> stored{0}, refused{0};
    std::vector<std::string> failures;
    std::mutex failuresLock;
    auto clerk = [&] {
        try {
            // The connection is opened inside the try block. A failure is then recorded in
            // failures instead of leaving the thread, since an exception that escapes a
            // std::thread function calls std::terminate.
            Database mine = secondConnection(home, settings);
            LookupLists lists(mine);
            CarRegister cars(mine, lists);
            for (int round = 0; round < kRounds; ++round) {
                // Each round builds the plate from 10000 + round, giving 京A10000 to 京A10019.
                const CarOutcome out = cars.add({{"theNum", "京A" + std::to_string(10000 + round)}});
                // An outcome that is neither stored nor carries a message is counted in neither
                // counter. Such an outcome would make the totals checked after the join fall short
                // of kRounds.
                if (out.stored())
                    ++stored;
                else if (!out.message.empty())
                    ++refused;
            }
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> hold(failuresLock);
            failures.push_back(e.what());
        }
    };
    // Both lambdas capture by reference and share failures, which is why each push into it is
    // guarded by failuresLock.
    std::thread a(clerk), b(clerk);
    a.join();
    b.join();
    EXPECT_THAT(failures, ::testing::IsEmpty());
    EXPECT_EQ(stored.load(), kRounds);
    EXPECT_EQ(refused.load(), kRounds);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SCar")->toInt(), kRounds);
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT theNum) FROM SCar")->toInt(), kRounds);
}

TEST_F(ConcurrentSaves, ADriverAddedByOneClerkReachesTheOtherClerksLists) {
    // Only a server book is tested; as the skip reason says, a file book serves one program at a
    // time.
    if (!server)
        GTEST_SKIP() << "a file book has one program at a time";
    LookupLists mineLists(db);
    mineLists.load(LookupList::Driver);
    // The list starts empty, so the single driver seen later can only have come from the other
    // connection.
    ASSERT_THAT(mineLists.rows(LookupList::Driver), ::testing::IsEmpty());
    int told = 0;
    // told counts only notifications for the Driver list, so notifications for other lists do not
    // inflate it.
    mineLists.subscribe([&](LookupList list) { told += list == LookupList::Driver; });

    Database other = secondConnection(home, settings);
    LookupLists otherLists(other);
    Roster drivers(other, otherLists, driverRoster());
    ASSERT_TRUE(drivers.add({{"DName", "赵师傅"}, {"theDQ", "2027-06-30"}}).stored());

    // The message travels through the server: look until it is there.
    std::size_t taken = 0;
    // Polls up to 100 times with a 50 ms pause, about five seconds in all, and stops at the first
    // call that takes a message.
    for (int i = 0; i < 100 && taken == 0; ++i) {
        taken = mineLists.followOtherClerks();
        if (taken == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Exactly one message is expected: the one for the single driver added through the other
    // connection.
    EXPECT_EQ(taken, 1u);
    EXPECT_THAT(mineLists.rows(LookupList::Driver), ::testing::ElementsAre("赵师傅"));
    EXPECT_EQ(told, 1);
    // A program never takes its own messages.
    EXPECT_EQ(otherLists.followOtherClerks(), 0u);
}

} // namespace korvane
