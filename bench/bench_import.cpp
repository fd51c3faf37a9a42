// bench_import: the spreadsheet imports of persons and cars, and of
// expense and card refuel documents, on generated sheets, as .xlsx (written
// by the program's own writer) and as .csv:
//   - reading the sheet (readSheet);
//   - importing it into a book whose register is empty (every row stored,
//     with its department, or its card, fleet and driver);
//   - importing it again (every row found and left out), which is the cost
//     of looking the keys up;
//   - importing KORVANE_IMPORT_DOCUMENTS (default 20000) expense rows and as
//     many card refuel rows (.csv) for 500 cars with their cards: numbered,
//     new expense names added, both balances of every refuel lowered.
// The sheets have KORVANE_IMPORT_PERSONS (default 50000) and
// KORVANE_IMPORT_CARS (default 10000) rows; CI uses small ones. The book is
// a new file book in a temporary home folder, or the book of the home folder
// KORVANE_BENCH_IMPORT_HOME names (a server book made for it with
// korvane-admin init: the benchmark empties the ten tables it fills).
//   build/bench/bench_import
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/book/book.h"
#include "core/book/home.h"
#include "core/book/settings.h"
#include "core/costs/costimports.h"
#include "core/masterdata/sheetimport.h"
#include "core/spreadsheet/reader.h"
#include "core/spreadsheet/sheetwriter.h"

namespace {

using namespace korvane;

int rowsFromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                              "勇", "艳", "杰", "娟", "涛", "明", "超", "秀英", "霞", "平"};

using Table = std::vector<std::vector<std::string>>;

Table personRows(int n) {
    Table rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({"部门" + std::to_string(i % 30), std::string(kSurnames[i % 20]) + kGiven[(i / 20) % 20] +
                            std::to_string(i),
                        i % 3 ? "职员" : "科长", "139" + std::to_string(10000000 + i), "", "北京市东城区", ""});
    return rows;
}

// In the order of carImport().columns.
Table carRows(int n) {
    Table rows;
    for (int i = 0; i < n; ++i) {
        const std::string month = std::to_string(1 + i % 12);
        rows.push_back({"京A" + std::to_string(10000 + i), "红旗", "H5", "黑", "2024-03-15", "2025-" + month + "-01",
                        "123456.78", "轿车", "3000", "0.85", "", "", "YK" + std::to_string(i), "500",
                        "2025/" + month + "/15", "2026-01-31", "车队" + std::to_string(i % 10),
                        std::string(kSurnames[i % 20]) + "师傅" + std::to_string(i % 200), "E" + std::to_string(i),
                        "LFV" + std::to_string(100000 + i)});
    }
    return rows;
}

std::vector<std::string> headingsOf(const SheetImportDef& def) {
    std::vector<std::string> headings;
    for (const ImportColumn& c : def.columns)
        headings.emplace_back(c.heading);
    return headings;
}

// Fields are quoted only when they must be.
void writeCsv(const std::filesystem::path& file, const std::vector<std::string>& headings, const Table& rows) {
    std::ofstream out(file, std::ios::binary);
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i ? "," : "") << cells[i];
        out << "\n";
    };
    line(headings);
    for (const auto& row : rows)
        line(row);
}

void writeXlsx(const std::filesystem::path& file, const std::vector<std::string>& headings, const Table& rows) {
    SheetLayout layout;
    for (const std::string& h : headings)
        layout.columns.push_back(textKeptColumn(h));
    SheetWriter writer;
    writer.open(file, layout);
    std::vector<CellValue> values;
    for (const auto& row : rows) {
        values.assign(row.begin(), row.end());
        writer.addRow(values);
    }
    writer.finish();
}

// Expense rows in the order of expenseImport().columns, for 500 cars
// (京D10000 ...), with 20 expense names and 4 payment methods.
Table expenseRows(int n) {
    const char* const names[] = {"过路费", "停车费", "洗车费", "罚款", "年检费"};
    const char* const methods[] = {"现金", "微信", "支付宝", "转账"};
    Table rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({"2024-03-" + std::to_string(10 + i % 19), "车队" + std::to_string(i % 10),
                        "京D" + std::to_string(10000 + i % 500), std::string(kSurnames[i % 20]) + "师傅",
                        std::to_string(10000 + i), std::string(names[i % 5]) + std::to_string(i % 4),
                        std::to_string(10 + i % 90) + ".5", methods[i % 4], i % 7 ? "" : "备注"});
    return rows;
}

// Card refuel rows in the order of refuelImport().columns: each car pays
// with its own card.
Table refuelRows(int n) {
    Table rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({"2024-03-" + std::to_string(10 + i % 19), "车队" + std::to_string(i % 10),
                        "京D" + std::to_string(10000 + i % 500), std::string(kSurnames[i % 20]) + "师傅",
                        std::to_string(10000 + i), "92#", "7.35", "40", "294", "加油卡",
                        "YK" + std::to_string(i % 500), "", "东站", ""});
    return rows;
}

// The generated files and the book, made once.
struct Fixture {
    std::filesystem::path dir;
    std::unique_ptr<HomeFolder> home;
    std::unique_ptr<Database> db;
    std::filesystem::path personsXlsx, personsCsv, carsXlsx, carsCsv, expensesCsv, refuelsCsv;

    Fixture() {
        dir = std::filesystem::temp_directory_path() / ("korvane-bench-import-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "home");
        const int persons = rowsFromEnvironment("KORVANE_IMPORT_PERSONS", 50000);
        const int cars = rowsFromEnvironment("KORVANE_IMPORT_CARS", 10000);
        const Table p = personRows(persons), c = carRows(cars);
        personsXlsx = dir / "persons.xlsx";
        personsCsv = dir / "persons.csv";
        carsXlsx = dir / "cars.xlsx";
        carsCsv = dir / "cars.csv";
        writeXlsx(personsXlsx, headingsOf(personImport()), p);
        writeCsv(personsCsv, headingsOf(personImport()), p);
        writeXlsx(carsXlsx, headingsOf(carImport()), c);
        writeCsv(carsCsv, headingsOf(carImport()), c);
        const int documents = rowsFromEnvironment("KORVANE_IMPORT_DOCUMENTS", 20000);
        expensesCsv = dir / "expenses.csv";
        refuelsCsv = dir / "refuels.csv";
        writeCsv(expensesCsv, headingsOf(expenseImport()), expenseRows(documents));
        writeCsv(refuelsCsv, headingsOf(refuelImport()), refuelRows(documents));
        const char* given = std::getenv("KORVANE_BENCH_IMPORT_HOME");
        if (given && *given) {
            home = std::make_unique<HomeFolder>(given);
            db = std::make_unique<Database>(openBook(*home, Settings::load(home->settingsFile()), false));
        } else {
            home = std::make_unique<HomeFolder>(dir / "home");
            Settings settings;
            db = std::make_unique<Database>(openBook(*home, settings, true));
        }
    }
    ~Fixture() {
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

const std::filesystem::path& fileOf(bool cars, bool xlsx) {
    Fixture& f = fixture();
    return cars ? (xlsx ? f.carsXlsx : f.carsCsv) : (xlsx ? f.personsXlsx : f.personsCsv);
}

// args: 0 persons / 1 cars, 0 csv / 1 xlsx
void BM_ReadSheet(benchmark::State& state) {
    const auto& file = fileOf(state.range(0) == 1, state.range(1) == 1);
    std::size_t rows = 0;
    for (auto _ : state) {
        SheetData sheet = readSheet(file, "Sheet1");
        rows = sheet.rows.size();
        benchmark::DoNotOptimize(sheet);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReadSheet)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"cars", "xlsx"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void emptyRegisters(Database& db) {
    for (const char* table : {"SPerson", "SDepartment", "SCar", "SCNum", "SFleet", "SDri"})
        db.execute(std::string("DELETE FROM ") + table);
}

// Reading and importing the file into empty registers (args as above).
void BM_ImportIntoEmptyBook(benchmark::State& state) {
    Fixture& f = fixture();
    const bool cars = state.range(0) == 1;
    const SheetImportDef& def = cars ? carImport() : personImport();
    const auto& file = fileOf(cars, state.range(1) == 1);
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyRegisters(*f.db);
        state.ResumeTiming();
        SheetImportResult result = importSheet(*f.db, nullptr, def, readSheet(file, "Sheet1"), Date{2024, 3, 15});
        stored = result.stored;
        if (!result.done()) {
            state.SkipWithError(("the generated sheet was refused: " + problemsText(result.problems)).c_str());
            break;
        }
    }
    state.counters["stored"] = stored;
}
BENCHMARK(BM_ImportIntoEmptyBook)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"cars", "xlsx"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The same sheet (already read) once more: every key is there.
void BM_ImportAgain(benchmark::State& state) {
    Fixture& f = fixture();
    const bool cars = state.range(0) == 1;
    const SheetImportDef& def = cars ? carImport() : personImport();
    const SheetData sheet = readSheet(fileOf(cars, false), "Sheet1");
    emptyRegisters(*f.db);
    importSheet(*f.db, nullptr, def, sheet, Date{2024, 3, 15});
    int skipped = 0;
    for (auto _ : state) {
        SheetImportResult result = importSheet(*f.db, nullptr, def, sheet, Date{2024, 3, 15});
        skipped = result.skipped;
        if (result.stored != 0) {
            state.SkipWithError("rows were stored twice");
            break;
        }
    }
    state.counters["skipped"] = skipped;
}
BENCHMARK(BM_ImportAgain)->Arg(0)->Arg(1)->ArgName("cars")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 500 cars, each with a card of its own carrying 100 000.00, and no
// expense or refuel document yet.
void documentBook(Database& db) {
    emptyRegisters(db);
    runTransaction(db, [&] {
        for (const char* table : {"UFY", "UJY", "SFY", "SType"})
            db.execute(std::string("DELETE FROM ") + table);
        for (int i = 0; i < 500; ++i) {
            const std::string card = "YK" + std::to_string(i);
            db.execute("INSERT INTO SCar (theNum, YNum, YYE) VALUES (?, ?, ?)",
                       {"京D" + std::to_string(10000 + i), card, Money::fromUnits(100000)});
            db.execute("INSERT INTO SCNum (theNum, theYE, Remark) VALUES (?, ?, '')", {card, Money::fromUnits(100000)});
        }
    });
}

// Reading and importing the expense (0) or card refuel (1) sheet into a book
// without documents of the login date.
void BM_ImportDocuments(benchmark::State& state) {
    Fixture& f = fixture();
    const bool refuels = state.range(0) == 1;
    const SheetImportDef& def = refuels ? refuelImport() : expenseImport();
    Session session;
    session.currentUser = "系统管理员";
    session.loginDate = Date{2024, 3, 15};
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        documentBook(*f.db);
        state.ResumeTiming();
        SheetImportResult result =
            importSheet(*f.db, nullptr, def, readSheet(refuels ? f.refuelsCsv : f.expensesCsv, "Sheet1"), session);
        stored = result.stored;
        if (!result.done()) {
            state.SkipWithError(("the generated sheet was refused: " + problemsText(result.problems)).c_str());
            break;
        }
    }
    state.counters["stored"] = stored;
}
BENCHMARK(BM_ImportDocuments)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("refuels")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
