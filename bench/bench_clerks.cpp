// bench_clerks: how many trips several clerks save per second when they all
// save at the same moment, on the same day and car, into one fresh small book.
// Each clerk is a process of its own (this program started again), with its
// own connection, as on the clerks' desktops.
//
//   bench_clerks [--clerks 1,2,4] [--saves 500] [--server HOME]
//
// Without --server the book is a new file book in a temporary home folder
// per run. With --server, HOME's korvane.ini names a server database the role
// can reach and the role may create databases: each run gets a new database
// beside it (dropped again afterwards). The clerks open their book first and
// then start together; the clock runs from that start until the last clerk
// has saved its last trip. After each run the program checks that every save
// is in the book under a number of its own, and fails when not.
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "book_generator.h"
#include "core/book/book.h"
#include "core/book/home.h"
#include "core/book/settings.h"
#include "core/vehicleuse/ddentry.h"

extern char** environ;

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;

constexpr Date kDay{2014, 5, 1};
constexpr const char* kCar = "京A1";

Session clerkSession() {
    Session s;
    s.userId = 1;
    s.currentUser = "系统管理员";
    s.loginDate = kDay;
    return s;
}

TripForm trip() {
    TripForm f;
    f.useDate = f.fromDate = f.backDate = kDay;
    f.kind = "公出";
    f.fleet = "一队";
    f.car = kCar;
    f.driver = "王师傅";
    f.department = "办公室";
    f.user = "张三";
    f.matter = "开会";
    f.fromPlace = "本单位";
    f.destination = "北京";
    f.backPlace = "本单位";
    f.startReading = "100";
    f.returnReading = "150";
    return f;
}

// The clerk: opens the book, says so on `ready`, waits until `go` closes,
// then saves its trips. Returns the exit code.
int runClerk(const std::filesystem::path& home, int saves, int ready, int go) {
    try {
        HomeFolder folder(home);
        Database db = openBook(folder, Settings::load(folder.settingsFile()), false);
        const Session session = clerkSession();
        const TripForm form = trip();
        char byte = 1;
        if (::write(ready, &byte, 1) != 1)
            return 3;
        ::close(ready);
        while (::read(go, &byte, 1) > 0) {
        }
        for (int i = 0; i < saves; ++i)
            if (saveTrip(db, session, form, 0).number.empty()) {
                std::cerr << "bench_clerks: a new trip got no number\n";
                return 1;
            }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "bench_clerks (clerk " << ::getpid() << "): " << e.what() << "\n";
        return 2;
    }
}

struct RunResult {
    double seconds = 0;
    std::int64_t rows = 0;
    std::int64_t distinct = 0;
    bool clerksOk = true;
};

// Starts the clerks on the home, starts them together, waits for all.
RunResult runClerks(const std::filesystem::path& home, int clerks, int saves) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0)
        throw std::runtime_error("no pipe");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<pid_t> pids;
    for (int c = 0; c < clerks; ++c) {
        std::vector<std::string> args = {self,
                                         "--clerk",
                                         home.string(),
                                         std::to_string(saves),
                                         std::to_string(ready[1]),
                                         std::to_string(go[0])};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The clerk keeps only its ends of the pipes.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addclose(&actions, go[1]);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            throw std::runtime_error("cannot start a clerk");
        pids.push_back(pid);
    }
    ::close(ready[1]);
    ::close(go[0]);
    // Every clerk has its book open (a file book's key derivation is no
    // part of the figure) when its byte arrived; a clerk that failed to open
    // closes its end without one.
    int arrived = 0;
    char byte;
    while (arrived < clerks && ::read(ready[0], &byte, 1) == 1)
        ++arrived;
    ::close(ready[0]);
    const auto start = Clock::now();
    ::close(go[1]);
    RunResult result;
    for (pid_t pid : pids) {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            result.clerksOk = false;
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (arrived < clerks)
        result.clerksOk = false;
    return result;
}

std::vector<int> parseCounts(const std::string& text) {
    std::vector<int> counts;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const int n = std::atoi(item.c_str());
        if (n < 1)
            throw std::runtime_error("--clerks wants numbers above 0, separated by commas: " + text);
        counts.push_back(n);
    }
    return counts;
}

// A fresh book for one run: its home folder (with korvane.ini), the car.
// On a server the database is new, named after this process and the run.
class RunBook {
public:
    RunBook(const std::optional<Settings>& server, int run) {
        HomeFolder folder(dir_.path());
        if (server) {
            settings_ = *server;
            admin_ = server->server;
            settings_.server.database = "korvane_clerks_" + std::to_string(::getpid()) + "_" + std::to_string(run);
            Database::connect(admin_).executeScript("CREATE DATABASE " + settings_.server.database);
        }
        settings_.save(folder.settingsFile());
        Database db = openBook(folder, settings_, true);
        db.execute("INSERT INTO SCar (theNum, M_CB) VALUES (?, ?)", {std::string(kCar), std::int64_t{8000}});
    }
    ~RunBook() {
        if (!admin_.database.empty()) {
            try {
                Database::connect(admin_).executeScript("DROP DATABASE IF EXISTS " + settings_.server.database +
                                                     " WITH (FORCE)");
            } catch (const std::exception& e) {
                std::cerr << "bench_clerks: " << settings_.server.database << " was not dropped: " << e.what() << "\n";
            }
        }
    }
    RunBook(const RunBook&) = delete;
    RunBook& operator=(const RunBook&) = delete;
    const std::filesystem::path& home() const { return dir_.path(); }
    Database open() const { return openBook(HomeFolder(dir_.path()), settings_, false); }

private:
    bench::TempHome dir_;
    Settings settings_;
    ServerAddress admin_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--clerk")
        return runClerk(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));

    std::vector<int> counts = {1, 2, 4};
    int saves = 500;
    std::optional<Settings> server;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--clerks" && i + 1 < argc) {
                counts = parseCounts(argv[++i]);
            } else if (a == "--saves" && i + 1 < argc) {
                saves = std::atoi(argv[++i]);
                if (saves < 1)
                    throw std::runtime_error("--saves wants a number above 0");
            } else if (a == "--server" && i + 1 < argc) {
                server = Settings::load(HomeFolder(argv[++i]).settingsFile());
                if (server->engine != DatabaseEngine::PostgreSql)
                    throw std::runtime_error(std::string("the korvane.ini of ") + argv[i] + " names no server");
            } else {
                std::cerr << "usage: bench_clerks [--clerks 1,2,4] [--saves 500] [--server HOME]\n";
                return 1;
            }
        }
        // A day takes numbers up to 9999.
        for (int n : counts)
            if (static_cast<long>(n) * saves > 9999)
                throw std::runtime_error("more than 9 999 saves on one day do not fit the day's numbers");

        std::cout << "engine: " << (server ? "server (" + server->server.display() + ")" : std::string("file book"))
                  << "; " << saves << " saves per clerk on one day and car; "
                  << ::sysconf(_SC_NPROCESSORS_ONLN) << " processors online\n"
                  << std::left << std::setw(8) << "clerks" << std::right << std::setw(8) << "saves" << std::setw(10)
                  << "seconds" << std::setw(12) << "saves/s" << std::setw(16) << "per clerk/s"
                  << "  numbers\n";
        bool allOk = true;
        for (std::size_t run = 0; run < counts.size(); ++run) {
            const int clerks = counts[run];
            RunBook book(server, static_cast<int>(run));
            RunResult r = runClerks(book.home(), clerks, saves);
            {
                Database db = book.open();
                r.rows = db.scalar("SELECT count(*) FROM UDD")->toInt();
                r.distinct = db.scalar("SELECT count(DISTINCT theNum) FROM UDD")->toInt();
            }
            const long expected = static_cast<long>(clerks) * saves;
            const bool ok = r.clerksOk && r.rows == expected && r.distinct == expected;
            allOk = allOk && ok;
            std::cout << std::left << std::setw(8) << clerks << std::right << std::setw(8) << expected
                      << std::setw(10) << std::fixed << std::setprecision(2) << r.seconds << std::setw(12)
                      << std::setprecision(0) << expected / r.seconds << std::setw(16) << expected / r.seconds / clerks
                      << "  " << r.rows << " saved, " << r.distinct << " distinct"
                      << (ok ? "" : r.clerksOk ? "  WRONG" : "  WRONG (a clerk failed)") << std::endl;
        }
        return allOk ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "bench_clerks: " << e.what() << "\n";
        return 1;
    }
}
