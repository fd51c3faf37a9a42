// The driving report of one car: what its live documents say about it in
// four sections — the vehicle-use documents summed per driver, and the
// expense, refuel and repair documents one by one — each with its footer of
// totals, and the export that writes the four as blocks of one worksheet.
//
// A section carries everything a caller needs to show or print it (caption,
// headings, display texts, footer), so that a window or a text dump walks
// the sections without knowing them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/spreadsheet/sheetwriter.h"
#include "core/text/dates.h"
#include "core/text/refusal.h"

namespace korvane {

class Database;

struct DrivingFilter {
    // Both or either end of the date range, inclusive; none: every date.
    std::optional<Date> from, to;
    // The car; it always filters.
    std::string car;
};

struct ReportSection {
    std::string caption;               // the group box: "用车统计", "费用记录", ...
    std::vector<std::string> headings; // the grid's columns
    std::vector<int> widths;           // per column; 0 leaves it to the grid
    std::vector<std::vector<std::string>> rows; // display texts
    std::vector<std::string> footer;   // "记录：2", "路桥费：30.00", ...

    // For the export: the kind of each column, the rows as values, and the
    // cells of the block's 合计 row (std::monostate where it has none).
    std::vector<ColumnKind> kinds;
    std::vector<std::vector<CellValue>> cells;
    std::vector<CellValue> totals;
};

struct DrivingReport {
    // Refused (no car): the message and the field to focus; no sections then.
    Refusal refusal;
    // Usage, expenses, refuels, repairs, in this order.
    std::vector<ReportSection> sections;
    // The refuelled distance: the largest reading less the smallest of the
    // refuel rows (see drivingReport), in its shortest decimal form.
    std::string refuelDistance;
};

// Runs the four sections for the car and the dates. The refuelled distance
// is 0 with fewer than two refuels; otherwise the smallest reading is looked
// for from 999999 down and the largest from 0 up, so a car whose readings
// are all 999999 or more counts its distance from 999999. A reading that is
// not a number fails with a std::runtime_error naming its refuel document.
DrivingReport drivingReport(Database& db, const DrivingFilter& filter);

// Writes the report into one worksheet: the title orgName + "行车表" merged
// over A1:K1, then the four blocks, each with its headings, numbered rows
// and 合计 row, one empty row between them: with U usage, E expense and R
// refuel rows the blocks' headings stand in rows 2, U + 5, U + E + 8 and
// U + E + R + 11. Throws SpreadsheetError.
void exportDrivingReport(const DrivingReport& report, const std::string& orgName,
                         const std::filesystem::path& file);

} // namespace korvane
