// Printing 1 000 vehicle-use documents: building the page layout from the
// book, and painting it into a PDF file with the print font embedded.
//
//   bench_printing [BENCHMARK_FLAGS...]
//
// The documents are generated in a temporary book, which is removed at the end.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "core/book/home.h"
#include "core/book/settings.h"
#include "core/book/book.h"
#include "core/db/filter.h"
#include "core/printing/printforms.h"
#include "core/text/dates.h"
#include "core/text/money.h"
#include "painter/pagepainter.h"

using namespace korvane;

namespace {

// Both the fill loop and the items-processed counters use this count, so each counter reads as
// documents per second.
constexpr int kDocuments = 1000;

// A home folder with a book of kDocuments live vehicle-use documents.
class PrintBook {
public:
    // root_ is built before home_ because it is declared first, which lets home_ be initialised
    // from it in this list.
    PrintBook()
        : root_(std::filesystem::temp_directory_path() /
                ("korvane-bench-print-" + std::to_string(::getpid()))),
          home_(root_) {
        // The folder is emptied first so the book is made in an empty folder, even if one of the
        // same name is left over.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        db_ = std::make_unique<Database>(openBook(home_, settings_, true));
        fill();
    }
    // The database is closed before its folder is deleted; errors while deleting are ignored, so
    // teardown never throws.
    ~PrintBook() {
        db_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    Database& db() { return *db_; }
    std::filesystem::path pdf() const { return root_ / "forms.pdf"; }

private:
    // Writes every document inside one transaction. Ten documents share each day, and the day
    // moves on before the first one, so 1 000 documents cover 2024-01-02 to 2024-04-10 (100 days,
    // 2024 being a leap year).
    void fill() {
        const char* drivers[] = {"王建国", "李明", "张伟", "刘洋", "陈静"};
        const char* departments[] = {"办公室", "财务处", "人事处", "后勤处"};
        const char* places[] = {"市政府", "机场", "火车站", "开发区管委会", "市人民医院"};
        const char* purposes[] = {"接送客人", "外出开会", "送文件", "项目现场检查"};
        // A fixed seed makes each run insert the same distances and amounts.
        std::mt19937 rng(20240601);
        Transaction tx(*db_);
        Date day{2024, 1, 1};
        int reading = 10000;
        for (int i = 0; i < kDocuments; ++i) {
            if (i % 10 == 0)
                day = addDays(day, 1);
            // Each trip is 5 to 304 km long.
            const int km = 5 + static_cast<int>(rng() % 300);
            const std::string date = formatDate(day);
            char sequence[8];
            // The sequence runs 0001 to 0010 within a day; the 8-byte buffer holds the four digits
            // and the terminator.
            std::snprintf(sequence, sizeof sequence, "%04d", i % 10 + 1);
            // The number is the day's yymmdd followed by the sequence, so it is unique because
            // each day has exactly ten documents.
            const std::string number = formatYYMMDD(day) + sequence;
            // The 17 bound values fill the placeholders in column order: theDate, theNum, DDDate,
            // CarNum, DName, PName, PrName, DMemo, M_GL, M_TC, M_QT, BDate, BCount, MName, FDate,
            // FCount, M_CB. DMin 525 is the minutes from 08:30 to 17:15.
            db_->execute("INSERT INTO UDD (theDate, theNum, theDel, UName, Remark, DDDate, CarNum, DName, "
                         "PName, PrName, "
                         "DMemo, M_GL, M_TC, M_QT, DQT, DDType, BName, BDate, BTime, BCount, MName, FName, "
                         "FDate, FTime, "
                         "FCount, M_CB, BMin, FMin, BT, FT, DMin, CDName) VALUES (?, ?, '否', '系统管理员', "
                         "'', ?, ?, ?, ?, "
                         "?, ?, ?, ?, ?, '', '公出', '本单位', ?, 8, ?, ?, '本单位', ?, 17, ?, ?, 30, 15, "
                         "'08:30', '17:15', "
                         "525, '第一车队')",
                         {date, number, date, "京A" + std::to_string(10000 + i % 50), drivers[i % 5],
                          departments[i % 4], "职员" + std::to_string(i % 37), purposes[i % 4],
                          Money::fromUnits(rng() % 80), Money::fromUnits(rng() % 30),
                          Money::fromRaw(static_cast<std::int64_t>(rng() % 500000)), date, reading,
                          places[i % 5], date, reading + km, Money::parse("1.35")});
            // One running reading is shared by all 50 plates, so each document's start reading
            // equals the previous document's end reading.
            reading += km;
        }
        tx.commit();
    }

    // These must stay in this order: home_ is initialised from root_, and db_ is opened with home_
    // and settings_.
    std::filesystem::path root_;
    HomeFolder home_;
    Settings settings_;
    std::unique_ptr<Database> db_;
};

// A function-local static: the book is made the first time a benchmark asks for it, and removed at
// program exit.
PrintBook& book() {
    static PrintBook b;
    return b;
}

// Each iteration builds the full layout again from the book with a default Filter, so only layout
// time is measured.
void BM_LayoutVehicleUse(benchmark::State& state) {
    Database& db = book().db();
    std::size_t pages = 0;
    for (auto _ : state) {
        PageLayout layout = PrintDD(db, Filter(), "2024-06-01 10:00");
        pages = layout.pages.size();
        benchmark::DoNotOptimize(layout);
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_LayoutVehicleUse)->Unit(benchmark::kMillisecond);

// The layout is built once, outside the loop, so only painting is timed; each iteration overwrites
// the same PDF file.
void BM_PdfVehicleUse(benchmark::State& state) {
    PageLayout layout = PrintDD(book().db(), Filter(), "2024-06-01 10:00");
    const QString file = QString::fromStdString(book().pdf().string());
    for (auto _ : state)
        writePdf(layout, file);
    state.counters["pages"] = static_cast<double>(layout.pages.size());
    // The size is read after the last write and given in MiB.
    state.counters["MiB"] = static_cast<double>(std::filesystem::file_size(book().pdf())) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_PdfVehicleUse)->Unit(benchmark::kMillisecond);

} // namespace

// Initialize removes the flags it knows from argv; any flag still left makes the program exit with
// 1 before Qt ever sees it.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Painting needs fonts, hence a GUI application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application must exist before the benchmarks run, because writePdf paints with fonts.
    QGuiApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
