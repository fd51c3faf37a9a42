/*
 * Builds the one-car driving report from the vehicle-use, expense, refuel and repair tables. A
 * Section describes one statement: each column's heading, SQL expression, display form and export
 * kind. sectionSql turns a Section into a bound SELECT over the car's live rows; readSection runs
 * it into a ReportSection holding display texts and typed cells. addTotal then adds footer entries
 * and 合计 cells. drivingReport always fills the sections in the order usage, expenses, refuels,
 * repairs, and the fixed column indexes used here and in exportDrivingReport depend on that order.
 */
#include "core/reports/driving.h"

#include <algorithm>
#include <stdexcept>

#include "core/data/tripformulas.h"
#include "core/db/database.h"

namespace korvane {

namespace {

// The readings' search starts: the smallest from here down, the largest
// from zero up.
constexpr std::int64_t kSmallestReadingStart = 999999;

// Money values arrive as raw integers and are shown through Money::format; the other two forms use
// the value's own text.
enum class Shown { Text, Int, Money };

// A null expr marks a usage column whose SUM comes from usageExpr instead.
struct Column {
    const char* heading;
    const char* expr; // in the section's SELECT
    Shown shown;
    int width;
    ColumnKind exported;
};

// A non-null groupBy also makes sectionSql take every expression from usageExpr, which reads the
// usage section's columns, so only the usage section is grouped.
struct Section {
    const char* caption;
    const char* table;
    const char* dateColumn;
    std::vector<Column> columns;
    // Grouped statements name their keys here; a list its order.
    const char* groupBy;
    const char* orderBy;
};

Column text(const char* heading, const char* expr, int width = 0) {
    return {heading, expr, Shown::Text, width, ColumnKind::Text};
}
// Dates are exported as kept text, not as numbers.
Column date(const char* heading, const char* expr) {
    return {heading, expr, Shown::Text, 0, ColumnKind::TextKept};
}
Column integer(const char* heading, const char* expr, int width = 0) {
    return {heading, expr, Shown::Int, width, ColumnKind::Integer};
}
Column money(const char* heading, const char* expr, int width = 0) {
    return {heading, expr, Shown::Money, width, ColumnKind::Money};
}

// COALESCE makes a missing fee or minute count as zero inside each per-car, per-driver sum.
// Columns 5 to 7 carry no expression here.
const Section& usageSection() {
    static const Section s{
        "用车统计",
        "UDD",
        "DDDate",
        {text("车牌号", "CarNum"), text("驾驶员", "DName", 80), money("路桥费", "SUM(COALESCE(M_GL,0))", 80),
         money("停车费", "SUM(COALESCE(M_TC,0))", 80), money("其它费用", "SUM(COALESCE(M_QT,0))", 80),
         integer("里程数", nullptr), money("成本费", nullptr, 80), money("合计", nullptr, 80),
         integer("用车次数", "COUNT(*)", 80), integer("用时分钟", "SUM(COALESCE(DMin,0))", 80)},
        "CarNum, DName",
        "CarNum, DName"};
    return s;
}

const Section& expenseSection() {
    static const Section s{"费用记录",
                           "UFY",
                           "FYDate",
                           {text("车牌号", "CarNum"), text("驾驶员", "DName", 70), date("费用日期", "FYDate"),
                            text("费用名称", "FYName"), money("付费金额", "M_FY", 60), text("付费方式", "MType", 70),
                            integer("里程表数", "CarLC")},
                           nullptr,
                           "FYDate, ID"};
    return s;
}

// The reading column is shown as text but exported as Decimal. refuelledDistance parses that shown
// text, and the rows are ordered by reading.
const Section& refuelSection() {
    static const Section s{"加油记录",
                           "UJY",
                           "JYDate",
                           {text("车牌号", "CarNum"), text("驾驶员", "DName", 70), date("加油日期", "JYDate"),
                            text("油品", "JYType", 70), money("加油数量", "M_Count", 60), money("加油金额", "M_JY", 60),
                            text("类型", "theType"), text("付费方式", "MType"),
                            {"里程表数", "CarLC", Shown::Text, 0, ColumnKind::Decimal}},
                           nullptr,
                           "CarLC, ID"};
    return s;
}

const Section& repairSection() {
    static const Section s{"维修记录",
                           "UWX",
                           "WXDate",
                           {text("车牌号", "CarNum"), text("驾驶员", "DName", 70), date("维修日期", "WXDate"),
                            text("修理厂", "theXLC", 70), money("配件费", "MPJ", 60), money("工时费", "MGS", 60),
                            money("合计金额", "MHJ", 70), text("付费方式", "MType"), integer("里程表数", "CarLC")},
                           nullptr,
                           "WXDate, ID"};
    return s;
}

// The usage section's computed sums, each formula as the trip lists have it.
std::string usageExpr(std::size_t column) {
    // For example, column 5 yields "SUM(" followed by trip::kDistance and ")", the same formula
    // the trip lists use.
    switch (column) {
    case 5:
        return std::string("SUM(") + trip::kDistance + ")";
    case 6:
        return std::string("SUM(") + trip::kRunningCost + ")";
    case 7:
        return std::string("SUM(") + trip::kVehicleUseTotal + ")";
    default:
        return usageSection().columns[column].expr;
    }
}

// The statement of a section: its columns, the car, the live rows and, when
// given, the dates; every value bound. The refuel section also reads the
// document number, to name a reading that is no number.
std::string sectionSql(const Section& s, const DrivingFilter& f, Params& params, bool withNumber) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        if (i > 0)
            sql += ", ";
        sql += s.groupBy ? usageExpr(i) : std::string(s.columns[i].expr);
    }
    // The number follows the section's own columns, so readSection finds it at index
    // columns.size().
    if (withNumber)
        sql += ", theNum";
    // The car is always the first bound value. Each given date end adds one inclusive comparison,
    // bound as formatted date text.
    sql += std::string(" FROM ") + s.table + " WHERE theDel = '否' AND CarNum = ?";
    params.push_back(f.car);
    if (f.from) {
        sql += std::string(" AND ") + s.dateColumn + " >= ?";
        params.push_back(formatDate(*f.from));
    }
    if (f.to) {
        sql += std::string(" AND ") + s.dateColumn + " <= ?";
        params.push_back(formatDate(*f.to));
    }
    if (s.groupBy)
        sql += std::string(" GROUP BY ") + s.groupBy;
    sql += std::string(" ORDER BY ") + s.orderBy;
    return sql;
}

// A null value shows as an empty cell, not as 0.
std::string shownText(const Value& v, Shown shown) {
    if (v.isNull())
        return {};
    if (shown == Shown::Money)
        return Money::fromRaw(v.toInt()).format();
    return v.toText();
}

// Integer columns keep an integer only when the database returned one; any other value is passed
// on as text.
CellValue cellOf(const Value& v, const Column& c) {
    if (v.isNull())
        return std::monostate{};
    switch (c.exported) {
    case ColumnKind::Money:
        return Money::fromRaw(v.toInt());
    case ColumnKind::Integer:
        if (std::holds_alternative<std::int64_t>(v.variant()))
            return v.toInt();
        return v.toText();
    default:
        return v.toText();
    }
}

// A section as read, before its totals; the refuels keep their numbers.
struct Read {
    ReportSection section;
    std::vector<std::string> numbers; // refuels: the document numbers
};

Read readSection(Database& db, const Section& s, const DrivingFilter& f, bool withNumber) {
    Read r;
    ReportSection& out = r.section;
    out.caption = s.caption;
    for (const Column& c : s.columns) {
        out.headings.push_back(c.heading);
        out.widths.push_back(c.width);
        out.kinds.push_back(c.exported);
    }
    Params params;
    Query q = db.query(sectionSql(s, f, params, withNumber), params);
    while (q.next()) {
        std::vector<std::string> texts;
        std::vector<CellValue> cells;
        for (std::size_t i = 0; i < s.columns.size(); ++i) {
            const Value v = q.getValue(static_cast<int>(i));
            texts.push_back(shownText(v, s.columns[i].shown));
            cells.push_back(cellOf(v, s.columns[i]));
        }
        if (withNumber)
            r.numbers.push_back(q.getText(static_cast<int>(s.columns.size())));
        out.rows.push_back(std::move(texts));
        out.cells.push_back(std::move(cells));
    }
    // The footer always starts with the row count. Every total starts empty, so only the columns
    // that addTotal fills get a 合计 cell.
    out.footer.push_back("记录：" + std::to_string(out.rows.size()));
    out.totals.assign(s.columns.size(), std::monostate{});
    return r;
}

// Adds up a column and puts its total in the footer and the 合计 row. A
// section without rows shows "0".
void addTotal(ReportSection& section, std::size_t column, const char* caption) {
    // Only Money and integer cells are added; text cells, such as a non-integer reading, are
    // skipped. The total cell is typed by the column kind even when there are no rows.
    const bool isMoney = section.kinds[column] == ColumnKind::Money;
    Money sumMoney;
    std::int64_t sumInt = 0;
    for (const auto& row : section.cells) {
        const CellValue& v = row[column];
        if (const auto* m = std::get_if<Money>(&v))
            sumMoney += *m;
        else if (const auto* i = std::get_if<std::int64_t>(&v)) {
            // The integer sum is checked on each addition, and overflow fails the whole report
            // with the column caption.
            if (__builtin_add_overflow(sumInt, *i, &sumInt))
                throw std::overflow_error(std::string(caption) + "合计超出范围");
        }
    }
    std::string shown;
    if (section.rows.empty())
        shown = "0";
    else
        shown = isMoney ? sumMoney.format() : std::to_string(sumInt);
    section.footer.push_back(std::string(caption) + "：" + shown);
    section.totals[column] = isMoney ? CellValue(sumMoney) : CellValue(sumInt);
}

// The largest reading less the smallest, over the refuel rows.
Money refuelledDistance(const ReportSection& refuels, const std::vector<std::string>& numbers, std::size_t column) {
    // With one or no refuels there is no distance, so the result is zero.
    if (refuels.rows.size() < 2)
        return Money();
    // Worked example: readings 1200 and 1500 bring smallest down from 999999 to 1200 and largest
    // up from 0 to 1500, a distance of 300. Readings 1000000 and 1000500 leave smallest at 999999,
    // so the distance is 1500.
    Money smallest = Money::fromUnits(kSmallestReadingStart);
    Money largest;
    for (std::size_t i = 0; i < refuels.rows.size(); ++i) {
        const std::string& text = refuels.rows[i][column];
        Money reading;
        try {
            reading = Money::parse(text);
        } catch (const MoneyParseError&) {
            // numbers[i] is the document number read with row i, so the message names the refuel
            // with the bad reading.
            throw std::runtime_error("加油单 " + numbers[i] + " 的里程表数“" + text + "”不是数字，无法计算加油里程");
        }
        smallest = std::min(smallest, reading);
        largest = std::max(largest, reading);
    }
    return largest - smallest;
}

} // namespace

DrivingReport drivingReport(Database& db, const DrivingFilter& filter) {
    DrivingReport report;
    // A refused report has no sections, and exportDrivingReport refuses it for that reason.
    if (filter.car.empty()) {
        report.refusal = {"车牌号 不能为空！请选择 车牌号！", "CarNum"};
        return report;
    }

    ReportSection usage = readSection(db, usageSection(), filter, false).section;
    // The eight captions match usage columns 2 to 9 in order, hence i + 2.
    const char* usageTotals[] = {"路桥费", "停车费", "其它费用", "里程数", "成本费", "合计", "用车次数", "用时分钟"};
    for (std::size_t i = 0; i < 8; ++i)
        addTotal(usage, i + 2, usageTotals[i]);

    ReportSection expenses = readSection(db, expenseSection(), filter, false).section;
    addTotal(expenses, 4, "付费金额");

    Read refuelRead = readSection(db, refuelSection(), filter, true);
    ReportSection& refuels = refuelRead.section;
    addTotal(refuels, 4, "加油数量");
    addTotal(refuels, 5, "加油金额");
    // Column 8 is the refuel section's 里程表数.
    const Money distance = refuelledDistance(refuels, refuelRead.numbers, 8);
    report.refuelDistance = distance.formatPlain();
    refuels.footer.push_back("加油里程：" + report.refuelDistance);
    // The reading column's 合计 cell becomes the distance, so the export marks that column summed
    // and writes the distance there.
    refuels.totals[8] = distance;

    ReportSection repairs = readSection(db, repairSection(), filter, false).section;
    addTotal(repairs, 4, "配件费");
    addTotal(repairs, 5, "工时费");
    addTotal(repairs, 6, "合计金额");

    report.sections = {std::move(usage), std::move(expenses), std::move(refuels), std::move(repairs)};
    return report;
}

void exportDrivingReport(const DrivingReport& report, const std::string& orgName,
                         const std::filesystem::path& file) {
    // Exactly four sections exist only after a successful drivingReport.
    if (report.sections.size() != 4)
        throw SpreadsheetError("导出失败：行车报表尚未统计");
    // One block per section: the running number, then the section's
    // columns; a column with a total is summed, its sum handed over.
    auto columnsOf = [](const ReportSection& s) {
        // The running-number column comes first, so section column i is sheet column i + 1 in both
        // the cells and the totals.
        std::vector<SheetColumn> columns{runningNumberColumn(true, 4)};
        for (std::size_t i = 0; i < s.headings.size(); ++i) {
            SheetColumn c;
            c.heading = s.headings[i];
            c.kind = s.kinds[i];
            c.summed = !std::holds_alternative<std::monostate>(s.totals[i]);
            columns.push_back(std::move(c));
        }
        return columns;
    };
    auto writeRows = [](SheetWriter& writer, const ReportSection& s) {
        // The row buffer is reused for every data row. Its element 0, under the running-number
        // column, stays empty here.
        std::vector<CellValue> row(s.headings.size() + 1);
        for (const auto& cells : s.cells) {
            std::copy(cells.begin(), cells.end(), row.begin() + 1);
            writer.addRow(row);
        }
        for (std::size_t i = 0; i < s.totals.size(); ++i)
            if (!std::holds_alternative<std::monostate>(s.totals[i]))
                writer.setTotal(static_cast<int>(i) + 1, s.totals[i]);
    };

    SheetLayout layout;
    layout.title = orgName + "行车表";
    // The usage section's columns shape the sheet's own layout; each later section opens its own
    // block through startBlock.
    layout.columns = columnsOf(report.sections[0]);
    layout.totalRow = true;
    SheetWriter writer;
    writer.open(file, layout);
    writeRows(writer, report.sections[0]);
    for (std::size_t s = 1; s < report.sections.size(); ++s) {
        SheetBlock block;
        block.columns = columnsOf(report.sections[s]);
        block.totalRow = true;
        writer.startBlock(std::move(block));
        writeRows(writer, report.sections[s]);
    }
    writer.finish();
}

} // namespace korvane
