// bench_core: the shared services, the vehicle-use management list and
// the refuel list against a book.
//
// The book is the one of the home folder named by KORVANE_BENCH_HOME: its
// file book, or the server book when its korvane.ini says
// [Database] Engine=postgresql. Without it a tiny file book is generated into
// a temporary folder (and removed again), so that the benchmarks always run.
// Google Benchmark flags pass through, e.g.
//   KORVANE_BENCH_HOME=build/bench-home build/bench/bench_core
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (one command line).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <exception>
#include <functional>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "book_generator.h"
#include "core/costs/costkinds.h"
#include "core/data/docexport.h"
#include "core/data/services.h"
#include "core/reports/reportkinds.h"
#include "core/reports/driving.h"
#include "core/statistics/statistics.h"
#include "core/vehicleuse/ddentry.h"
#include "core/vehicleuse/ddkind.h"

namespace {

using namespace korvane;

// The vehicle-use management list as its window runs it, with an empty
// filter, and the totals of its footer.
const std::string kListSql = listSql(ddKind(), Filter());
// The same with the row limit the sqlcipher shell comparison uses.
const std::string kListLimitSql = kListSql + " LIMIT 100";
const std::string kTotalsSql = totalsSql(ddKind(), Filter());
// The refuel management list with an empty filter, and its footer's totals
// (count, quantity, amount).
const std::string kRefuelListSql = listSql(jyKind(), Filter());
const std::string kRefuelTotalsSql = totalsSql(jyKind(), Filter());

// A name of twenty Chinese characters.
constexpr const char* kLongName = "北京市朝阳区人民政府机关车辆管理服务中心";

Database* g_db = nullptr;
std::string g_busyCar;

// Reads every column of up to `rows` rows, as the list's model does.
std::int64_t readRows(Query& q, int rows) {
    std::int64_t read = 0;
    int columns = q.columnCount();
    while (read < rows && q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.getValue(c));
        ++read;
    }
    return read;
}

void BM_NewNum(benchmark::State& state) {
    const Date day = today();
    for (auto _ : state)
        benchmark::DoNotOptimize(NewNum(*g_db, "UDD", day));
}

void BM_myRetCarLC(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(myRetCarLC(*g_db, g_busyCar));
}

void BM_myRetCarD(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(myRetCarD(*g_db, "UDD", g_busyCar));
}

void BM_ChineseToPinyin(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ChineseToPinyin(kLongName, kPinyinMarkUnknown, 255));
}

void listFirstRows(benchmark::State& state, const std::string& sql) {
    for (auto _ : state) {
        Query q = g_db->query(sql);
        if (readRows(q, 100) != 100) {
            state.SkipWithError("the list gave fewer than 100 rows");
            break;
        }
    }
}

void BM_UddList_First100(benchmark::State& state) { listFirstRows(state, kListSql); }

void BM_UddList_Limit100(benchmark::State& state) { listFirstRows(state, kListLimitSql); }

// What "查询" does before the window shows anything: the first batch of
// rows the grid reads, and the footer.
void BM_Query_FirstRows(benchmark::State& state) {
    for (auto _ : state) {
        ListCursor cursor(*g_db, kListSql, {});
        benchmark::DoNotOptimize(cursor.fetch(256));
    }
}

void BM_Query_Footer(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(listTotals(*g_db, ddKind(), Filter()));
}

// "查询" of the refuel list with no filter: the first batch of rows the grid
// reads, and the footer.
void BM_UjyQuery_FirstRows(benchmark::State& state) {
    for (auto _ : state) {
        ListCursor cursor(*g_db, kRefuelListSql, {});
        benchmark::DoNotOptimize(cursor.fetch(256));
    }
}

void BM_UjyQuery_Footer(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(listTotals(*g_db, jyKind(), Filter()));
}

// Peak resident memory of the process so far, in KiB.
long peakKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    long kib = 0;
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld", &kib) == 1)
            break;
    if (f)
        std::fclose(f);
    return kib;
}

// The export of the newest documents up to 100 000 listed rows (a date
// range), streamed into a sheet.
void BM_Export_100k(benchmark::State& state) {
    auto from = g_db->scalar("SELECT DDDate FROM UDD WHERE theDel = '否' ORDER BY DDDate DESC LIMIT 1 OFFSET 99999");
    if (!from) {
        from = g_db->scalar("SELECT min(DDDate) FROM UDD");
    }
    Filter f;
    f.between("DDDate", from->toText(), "9999-12-31");
    const auto rows = listTotals(*g_db, ddKind(), f).count;
    const auto file = std::filesystem::temp_directory_path() / ("korvane-bench-export-" + std::to_string(::getpid()) + ".xlsx");
    const long before = peakKiB();
    for (auto _ : state) {
        exportDocumentList(*g_db, ddKind(), f, "基准单位", file);
        std::filesystem::remove(file);
    }
    // Memory goes to the log, not to counters: the CSV report wants the same
    // counters in every aggregate.
    std::cerr << "export: " << rows << " rows; peak resident memory " << before << " KiB before, " << peakKiB()
              << " KiB after\n";
}

// Statements also timed in the database's own shell: a benchmark runs them
// the way the program does, the shell runs the same texts.
struct Comparison {
    std::string name;
    std::vector<std::string> statements;
    std::function<void()> run;
};

// "统计" of a grouped list over the whole book: every grouped row read, and
// the footer's totals.
Comparison grouped(std::string name, std::shared_ptr<const DocKind> kind) {
    return {std::move(name), {querySql(*kind, Filter()), totalsSql(*kind, Filter())}, [kind] {
                auto cursor = openList(*g_db, *kind, Filter());
                while (!cursor->fetch(512).empty()) {
                }
                benchmark::DoNotOptimize(listTotals(*g_db, *kind, Filter()));
            }};
}

// The six document reports, and the vehicle-use statistics by month (one
// row per month of a million trips).
std::vector<Comparison> comparisons() {
    std::vector<Comparison> all;
    for (const Report& r : reports())
        all.push_back(grouped("Report/" + std::string(r.windowClass), std::make_shared<DocKind>(r.list)));
    all.push_back(grouped("Statistic/TfrmTJ_DD_by_month",
                          std::make_shared<DocKind>(statisticKind(*findStatistic("TfrmTJ_DD"), "用车月份"))));
    return all;
}

void BM_Comparison(benchmark::State& state, const Comparison& c) {
    for (auto _ : state)
        c.run();
}

void BM_UddTotals(benchmark::State& state) {
    for (auto _ : state) {
        Query q = g_db->query(kTotalsSql);
        readRows(q, 1);
    }
}

// What the indexes of the vehicle-use table cost a save: one trip copied
// from the busiest car's latest, saved with a new number, then rolled back
// (so the figure is the statement and index work, not the disk's sync).
void BM_UddSave(benchmark::State& state) {
    auto id = g_db->scalar("SELECT max(ID) FROM UDD WHERE CarNum = ?", {g_busyCar});
    std::optional<TripForm> form = loadTrip(*g_db, id->toInt());
    Session session;
    session.currentUser = "系统管理员";
    session.loginDate = today();
    form->useDate = session.loginDate;
    for (auto _ : state) {
        Transaction tx(*g_db);
        benchmark::DoNotOptimize(saveTrip(*g_db, session, *form, 0));
    }
}

// The driving report of the busiest car over the five years of documents,
// as "统计" runs it: the four sections with their totals.
void BM_DrivingReport(benchmark::State& state) {
    DrivingFilter filter{addYears(today(), -5), today(), g_busyCar};
    std::int64_t rows = 0;
    for (auto _ : state) {
        DrivingReport r = drivingReport(*g_db, filter);
        rows = 0;
        for (const ReportSection& s : r.sections)
            rows += static_cast<std::int64_t>(s.rows.size());
        benchmark::DoNotOptimize(r);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Prints how the planner runs a statement (each engine has its own words).
std::string plan(Database& db, const std::string& sql) {
    const bool server = db.kind() == Database::Kind::PostgreSql;
    Query q = db.query((server ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + sql);
    std::string text;
    while (q.next()) {
        std::string line = q.getText(q.columnCount() - 1);
        if (server)
            line.erase(0, line.find_first_not_of(' '));
        if (!text.empty())
            text += "; ";
        text += line;
    }
    return text;
}

// Whether a plan reads and sorts every row before the first one arrives.
bool sortsEveryRow(const Database& db, const std::string& plan) {
    if (db.kind() == Database::Kind::PostgreSql)
        return plan.find("Sort") != std::string::npos;
    return plan.find("TEMP B-TREE") != std::string::npos;
}

void printPlans(Database& db) {
    const std::string list = plan(db, kListSql);
    const std::string limited = plan(db, kListLimitSql);
    const std::string totals = plan(db, kTotalsSql);
    std::cout << "query plan, refuel list:     " << plan(db, kRefuelListSql) << "\n"
              << "query plan, refuel totals:   " << plan(db, kRefuelTotalsSql) << "\n";
    std::cout << "query plan, list:            " << list << "\n"
              << "query plan, list LIMIT 100:  " << limited << "\n"
              << "query plan, totals:          " << totals << "\n";
    for (const auto* p : {&list, &limited})
        if (sortsEveryRow(db, *p))
            std::cout << "WARNING: the list is sorted after reading every row; no index gives its order\n";
    std::cout << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    // The statements themselves, for the side-by-side run in the sqlcipher shell.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--print-sql=list") {
            std::cout << kListSql << std::endl;
            return 0;
        }
        if (a == "--print-sql=totals") {
            std::cout << kTotalsSql << std::endl;
            return 0;
        }
        if (a == "--print-sql=refuel-list") {
            std::cout << kRefuelListSql << std::endl;
            return 0;
        }
        if (a == "--print-sql=refuel-totals") {
            std::cout << kRefuelTotalsSql << std::endl;
            return 0;
        }
        // One line per comparison: its name and its statements, by tabs.
        if (a == "--print-sql=comparisons") {
            for (const Comparison& c : comparisons()) {
                std::cout << c.name;
                for (const std::string& sql : c.statements)
                    std::cout << '\t' << sql;
                std::cout << '\n';
            }
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::optional<bench::TempHome> temp;
    std::filesystem::path home;
    try {
        if (const char* env = std::getenv("KORVANE_BENCH_HOME"); env && *env) {
            home = env;
        } else {
            temp.emplace();
            home = temp->path();
            std::cout << "KORVANE_BENCH_HOME is not set: generating a tiny book into " << home.string() << std::endl;
            bench::generateBook(home, bench::BookScale::Tiny, 1, today());
        }
        HomeFolder folder(home);
        Database db = openBook(folder, Settings::load(folder.settingsFile()), false);
        g_db = &db;

        auto busy = db.scalar("SELECT CarNum FROM UDD GROUP BY CarNum ORDER BY count(*) DESC LIMIT 1");
        if (!busy) {
            std::cerr << "bench_core: the book has no vehicle-use documents\n";
            return 1;
        }
        g_busyCar = busy->toText();
        auto uses = db.scalar("SELECT count(*) FROM UDD WHERE CarNum = ?", {g_busyCar});
        auto all = db.scalar("SELECT count(*) FROM UDD");
        std::cout << "book: " << db.describe() << " (";
        if (db.kind() == Database::Kind::SqlCipher)
            std::cout << std::filesystem::file_size(db.file()) << " bytes";
        else
            std::cout << "server, " << db.scalar("SELECT pg_database_size(current_database())")->toInt() << " bytes";
        std::cout << ", " << all->toInt() << " vehicle-use documents)\n"
                  << "car of myRetCarLC / myRetCarD: " << g_busyCar << " (" << uses->toInt() << " documents)\n";
        printPlans(db);

        benchmark::RegisterBenchmark("NewNum/UDD_today", BM_NewNum)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("myRetCarLC", BM_myRetCarLC)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("myRetCarD/UDD", BM_myRetCarD)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("ChineseToPinyin/20_chars", BM_ChineseToPinyin)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("UddList/first_100_rows", BM_UddList_First100)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("UddList/LIMIT_100", BM_UddList_Limit100)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("UddTotals", BM_UddTotals)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("UddSave/rolled_back", BM_UddSave)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("DrivingReport/busiest_car_5_years", BM_DrivingReport)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Query/first_rows", BM_Query_FirstRows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Query/footer", BM_Query_Footer)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("UjyQuery/first_rows", BM_UjyQuery_FirstRows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("UjyQuery/footer", BM_UjyQuery_Footer)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Export/100k_rows", BM_Export_100k)->Unit(benchmark::kMillisecond)->Iterations(1);
        static const std::vector<Comparison> compared = comparisons();
        for (const Comparison& c : compared)
            benchmark::RegisterBenchmark(c.name.c_str(), [&c](benchmark::State& state) { BM_Comparison(state, c); })
                ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_db = nullptr;
    } catch (const std::exception& e) {
        std::cerr << "bench_core: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
