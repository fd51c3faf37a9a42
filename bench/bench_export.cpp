// bench_export: the spreadsheet export of the vehicle-use query, 29 columns
// with the 合计 row, fed row by row as the query window feeds it.
//
// Rows are generated on the fly (nothing is held); their number is
// KORVANE_EXPORT_ROWS (default 100000; CI uses a small one). Besides the time
// of one export the benchmark reports the process's peak resident memory
// (VmHWM of /proc/self/status) before and after the export, and the size of
// the file. Run one iteration only, so that the peak belongs to the export:
//   KORVANE_EXPORT_ROWS=100000 build/bench/bench_export
// KORVANE_EXPORT_FILE=path keeps the written file there for a look.
// The same rows written by exceljs's streaming writer, for comparison:
// bench/export_reference.js (how to run it is at its top).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/spreadsheet/sheetwriter.h"
#include "core/text/dates.h"

namespace {

using namespace korvane;

// Peak resident memory of this process so far, in MiB.
double peakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // the line counts kB
    }
    return 0;
}

enum Col {
    kTolls = 10,
    kParking = 11,
    kOther = 12,
    kBCount = 17,
    kFCount = 22,
    kPerKm = 23,
    kDistance = 24,
    kCost = 25,
    kTotal = 26
};

SheetLayout vehicleUseLayout() {
    struct ColumnDef {
        const char* heading;
        ColumnKind kind;
        bool summed;
        double width;
    };
    const ColumnDef defs[] = {
        {"序号", ColumnKind::RunningNumber, false, 4},  {"用车单号", ColumnKind::TextKept, false, 12},
        {"用车日期", ColumnKind::TextKept, false, 11},  {"用车类型", ColumnKind::Text, false, 8},
        {"车队名称", ColumnKind::Text, false, 10},      {"车牌号", ColumnKind::Text, false, 10},
        {"驾驶员", ColumnKind::Text, false, 8},         {"部门名称", ColumnKind::Text, false, 10},
        {"使用人", ColumnKind::Text, false, 8},         {"具体事宜", ColumnKind::Text, false, 16},
        {"路桥费", ColumnKind::Money, true, 8},         {"停车费", ColumnKind::Money, true, 8},
        {"其它费用", ColumnKind::Money, true, 8},       {"费用说明", ColumnKind::Text, false, 12},
        {"出发地", ColumnKind::Text, false, 10},        {"出发日期", ColumnKind::TextKept, false, 11},
        {"出发时间", ColumnKind::TextKept, false, 8},   {"出发里程数", ColumnKind::Integer, false, 10},
        {"目的地", ColumnKind::Text, false, 18},        {"返回地", ColumnKind::Text, false, 10},
        {"返回日期", ColumnKind::TextKept, false, 11},  {"返回时间", ColumnKind::TextKept, false, 8},
        {"返回里程数", ColumnKind::Integer, false, 10}, {"公里成本", ColumnKind::Money, false, 8},
        {"里程数", ColumnKind::Integer, true, 8},       {"成本费", ColumnKind::Money, true, 8},
        {"合计", ColumnKind::Money, true, 10},          {"用时分钟", ColumnKind::Integer, true, 8},
        {"备注", ColumnKind::Text, false, 16},
    };
    SheetLayout layout;
    layout.title = "北京市某某单位用车表";
    for (const ColumnDef& def : defs) {
        SheetColumn column;
        column.heading = def.heading;
        column.kind = def.kind;
        column.summed = def.summed;
        column.width = def.width;
        layout.columns.push_back(column);
    }
    layout.columns[0].centred = true;
    layout.columns[kDistance].compute = [](const std::vector<CellValue>& row) -> CellValue {
        return std::get<std::int64_t>(row[kFCount]) - std::get<std::int64_t>(row[kBCount]);
    };
    layout.columns[kCost].compute = [](const std::vector<CellValue>& row) -> CellValue {
        return std::get<Money>(row[kPerKm]) * std::get<std::int64_t>(row[kDistance]);
    };
    layout.columns[kTotal].compute = [](const std::vector<CellValue>& row) -> CellValue {
        return std::get<Money>(row[kTolls]) + std::get<Money>(row[kParking]) + std::get<Money>(row[kOther]) +
               std::get<Money>(row[kCost]);
    };
    layout.totalRow = true;
    return layout;
}

// Row i of the generated list; export_reference.js makes the same rows.
void makeRow(std::int64_t i, std::vector<CellValue>& row) {
    static const char* const kTypes[] = {"公务", "接待", "会议", "其它"};
    static const char* const kFleets[] = {"一车队", "二车队", "三车队"};
    static const char* const kDrivers[] = {"张三", "李四", "王五", "赵六", "钱七"};
    static const char* const kDepartments[] = {"办公室", "财务科", "后勤处", "人事处"};
    static const char* const kUsers[] = {"刘一", "陈二", "杨三"};
    std::string date = formatDate(addDays(Date{2014, 1, 1}, static_cast<int>(i % 3650)));
    char plate[16];
    std::snprintf(plate, sizeof plate, "京A%04d", static_cast<int>(i % 500));
    std::int64_t from = 10000 + (i * 17) % 50000;

    row.assign(29, std::monostate{});
    row[1] = std::to_string(1400000000 + i);
    row[2] = date;
    row[3] = std::string(kTypes[i % 4]);
    row[4] = std::string(kFleets[i % 3]);
    row[5] = std::string(plate);
    row[6] = std::string(kDrivers[i % 5]);
    row[7] = std::string(kDepartments[i % 4]);
    row[8] = std::string(kUsers[i % 3]);
    row[9] = std::string("前往市政府参加会议");
    row[kTolls] = Money::fromRaw((i * 37) % 10000 * 100);
    row[kParking] = Money::fromRaw((i * 13) % 3000 * 100);
    row[kOther] = Money::fromRaw((i * 7) % 500 * 100);
    row[13] = std::string("过路费及停车费");
    row[14] = std::string("单位");
    row[15] = date;
    row[16] = std::string("08:30");
    row[kBCount] = from;
    row[18] = std::string("北京市朝阳区建国路");
    row[19] = std::string("单位");
    row[20] = date;
    row[21] = std::string("17:45");
    row[kFCount] = from + 5 + i % 200;
    row[kPerKm] = Money::fromRaw(8000);
    row[27] = std::int64_t(555);
    row[28] = std::string(i % 10 == 0 ? "需报销" : "");
}

void BM_ExportVehicleUse(benchmark::State& state) {
    const std::int64_t rows = state.range(0);
    const char* keep = std::getenv("KORVANE_EXPORT_FILE");
    auto file = keep != nullptr ? std::filesystem::path(keep)
                                : std::filesystem::temp_directory_path() /
                                      ("korvane-bench-export-" + std::to_string(::getpid()) + ".xlsx");
    const SheetLayout layout = vehicleUseLayout();
    const double before = peakResidentMiB();
    std::vector<CellValue> row;
    for (auto _ : state) {
        SheetWriter writer;
        writer.open(file, layout);
        for (std::int64_t i = 0; i < rows; ++i) {
            makeRow(i, row);
            writer.addRow(row);
        }
        writer.finish();
    }
    std::error_code ec;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["file_MiB"] =
        static_cast<double>(std::filesystem::file_size(file, ec)) / (1024.0 * 1024.0);
    state.counters["peak_MiB_before"] = before;
    state.counters["peak_MiB_after"] = peakResidentMiB();
    state.SetItemsProcessed(rows * state.iterations());
    if (keep == nullptr)
        std::filesystem::remove(file, ec);
}

} // namespace

int main(int argc, char** argv) {
    std::int64_t rows = 100000;
    if (const char* text = std::getenv("KORVANE_EXPORT_ROWS"))
        rows = std::max<std::int64_t>(0, std::atoll(text));
    benchmark::RegisterBenchmark("ExportVehicleUse", BM_ExportVehicleUse)
        ->Arg(rows)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
