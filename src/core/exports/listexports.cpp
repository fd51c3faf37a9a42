/*
 * Maps list-window classes to their query kinds and turns a caption-based request into the filter
 * values, or the driving-report filter, that those lists need. It then writes lists and the
 * driving report as tab-separated text. The table of exportable lists is built once from the fixed
 * entries plus every reminder and report. requestedFilterValues starts from the values a window
 * opens with and overwrites only the rows the request names, throwing ListRequestError when a
 * request does not fit. listText and drivingReportText pass each cell through tableCell, so a
 * value cannot break the table's lines.
 */
#include "core/exports/listexports.h"

#include <algorithm>

#include "core/costs/costkinds.h"
#include "core/masterdata/cars.h"
#include "core/masterdata/drivers.h"
#include "core/masterdata/persons.h"
#include "core/reminders/reminders.h"
#include "core/repairs/wxkind.h"
#include "core/repairs/ybkind.h"
#include "core/reports/reportkinds.h"
#include "core/vehicleuse/ddkind.h"
#include "core/vehicleuse/sqkind.h"
#include "core/vehicleuse/yykind.h"

namespace korvane {

namespace {

// Only plain spaces are dropped, so a caption padded like "车  牌  号" matches "车牌号"; other blank
// characters stay.
std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

// The fixed lists come first, then reminders, then reports, each in the order their own tables
// give.
std::vector<ExportableList> build() {
    std::vector<ExportableList> all = {
        {"TfrmCar_Q", "车辆查询", &carQueryKind()},
        {"TfrmDri_Q", "驾驶员查询", &driverQueryKind()},
        {"TfrmP_Q", "人员查询", &personQueryKind()},
        {"TfrmSQ_Q", "申请单查询", &sqQueryKind()},
        {"TfrmDD_Q", "用车单查询", &ddQueryKind()},
        {"TfrmYY_Q", "营运单查询", &yyQueryKind()},
        {"TfrmFY_Q", "费用单查询", &fyQueryKind()},
        {"TfrmJY_Q", "加油单查询", &jyQueryKind()},
        {"TfrmCZ_Q", "加油卡储值查询", &czQueryKind()},
        {"TfrmWX_Q", "维修单查询", &wxQueryKind()},
        {"TfrmWX_MX", "维修单明细查询", &wxLinesKind()},
        {"TfrmYB_Q", "燃油补助单查询", &ybQueryKind()},
    };
    for (const Reminder& r : reminders())
        all.push_back({r.windowClass, r.caption, &r.list});
    for (const Report& r : reports())
        all.push_back({r.windowClass, r.caption, &r.list});
    return all;
}

// "yyyy-MM-dd" as a date, or the refusal naming what it belongs to.
Date requestDate(std::string_view text, std::string_view what) {
    auto d = parseDate(text);
    if (!d)
        throw ListRequestError(std::string(what) + "不是日期：" + std::string(text) + "（应为 yyyy-MM-dd）");
    return *d;
}

} // namespace

const std::vector<ExportableList>& exportableLists() {
    // The table is built on the first call and kept for the program's life, so findExportableList
    // can hand out pointers into it.
    static const std::vector<ExportableList> all = build();
    return all;
}

const ExportableList* findExportableList(std::string_view windowClass) {
    const auto& all = exportableLists();
    // The class name must match exactly, case included; an unknown class gives nullptr.
    auto it = std::find_if(all.begin(), all.end(), [&](const ExportableList& e) { return e.windowClass == windowClass; });
    return it == all.end() ? nullptr : &*it;
}

std::string filterCaptions(const DocKind& kind) {
    std::string out;
    for (const FilterRow& f : kind.filters)
        out += (out.empty() ? "" : "、") + withoutBlanks(f.caption);
    return out;
}

std::vector<FilterValue> requestedFilterValues(const DocKind& kind, const ListRequest& request) {
    // values is indexed by each row's position in kind.filters below, so the opening values must
    // line up with the filter rows.
    std::vector<FilterValue> values = openingFilterValues(kind, request.login);
    // --from/--to go into the first DateRange row only; an end that is left out keeps that row's
    // opening value.
    if (request.from || request.to) {
        auto range = std::find_if(kind.filters.begin(), kind.filters.end(),
                                  [](const FilterRow& f) { return f.kind == FilterKind::DateRange; });
        if (range == kind.filters.end())
            throw ListRequestError("这个窗口没有日期范围，不能用 --from/--to");
        FilterValue& v = values[static_cast<std::size_t>(range - kind.filters.begin())];
        v.ticked = true;
        if (request.from)
            v.from = formatDate(*request.from);
        if (request.to)
            v.to = formatDate(*request.to);
    }
    // Named rows are applied after --from/--to, so naming the same date range overrides them.
    for (const auto& [caption, value] : request.filters) {
        const std::string wanted = withoutBlanks(caption);
        auto row = std::find_if(kind.filters.begin(), kind.filters.end(),
                                [&](const FilterRow& f) { return withoutBlanks(f.caption) == wanted; });
        if (row == kind.filters.end())
            throw ListRequestError("没有查询条件“" + caption + "”（可用：" + filterCaptions(kind) + "）");
        FilterValue& v = values[static_cast<std::size_t>(row - kind.filters.begin())];
        v.ticked = true;
        switch (row->kind) {
        case FilterKind::DateRange: {
            // The value splits at the first "..": the left part becomes from and the right part
            // becomes to, and each must parse or requestDate throws.
            const auto dots = value.find("..");
            if (dots == std::string::npos)
                throw ListRequestError(wanted + " 是日期范围，应写作 yyyy-MM-dd..yyyy-MM-dd");
            // Dates are parsed and then reformatted, so the stored text is in formatDate's form
            // whatever the input spacing.
            v.from = formatDate(requestDate(value.substr(0, dots), wanted));
            v.to = formatDate(requestDate(value.substr(dots + 2), wanted));
            break;
        }
        case FilterKind::Date:
            v.text = formatDate(requestDate(value, wanted));
            break;
        case FilterKind::Radio: {
            // A button by its value or by its caption.
            v.text.clear();
            for (std::size_t i = 0; i < row->choices.size(); ++i) {
                // A button without its own caption is matched by its value used as its label.
                const std::string_view label = i < row->captions.size() ? row->captions[i] : row->choices[i];
                if (value == row->choices[i] || withoutBlanks(value) == withoutBlanks(label))
                    v.text = std::string(row->choices[i]);
            }
            if (v.text.empty()) {
                std::string choices;
                for (std::string_view c : row->choices)
                    choices += (choices.empty() ? "" : "、") + std::string(c);
                throw ListRequestError(wanted + " 只能是：" + choices);
            }
            break;
        }
        case FilterKind::Lookup:
        // These rows take the text as given, with no check against lookups or choices.
        case FilterKind::Text:
        case FilterKind::NameOrInitials:
        case FilterKind::Choice:
            v.text = value;
            // The row's option box ("加油卡") by its caption.
            v.option = !row->option.empty() && value == row->option;
            break;
        }
    }
    return values;
}

// --from/--to set the range first, and a later 行车日期 entry replaces both ends.
DrivingFilter drivingFilterOf(const ListRequest& request) {
    DrivingFilter f;
    f.from = request.from;
    f.to = request.to;
    for (const auto& [caption, value] : request.filters) {
        const std::string wanted = withoutBlanks(caption);
        if (wanted == "车牌号") {
            // The plate text is passed on as given; a later 车牌号 replaces an earlier one.
            f.car = value;
        } else if (wanted == "行车日期") {
            const auto dots = value.find("..");
            if (dots == std::string::npos)
                throw ListRequestError(wanted + " 是日期范围，应写作 yyyy-MM-dd..yyyy-MM-dd");
            f.from = requestDate(value.substr(0, dots), wanted);
            f.to = requestDate(value.substr(dots + 2), wanted);
        } else {
            // Any other caption is refused, even one that is valid for the list windows.
            throw ListRequestError("没有查询条件“" + caption + "”（可用：行车日期、车牌号）");
        }
    }
    return f;
}

std::string drivingReportText(const DrivingReport& report) {
    std::string out;
    // Cells are joined by tabs, with none before the first, and each passes through tableCell.
    auto line = [&out](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out += (i ? "\t" : "") + tableCell(cells[i]);
        out += "\n";
    };
    for (const ReportSection& s : report.sections) {
        line({s.caption});
        line(s.headings);
        for (const auto& row : s.rows)
            line(row);
        // The footer line is written even when it is empty, which then gives a blank line before
        // the section's separating blank line.
        line(s.footer);
        out += "\n";
    }
    return out;
}

std::string tableCell(std::string_view text) {
    std::string out(text);
    // Carriage returns are replaced too, so a Windows line end inside a value cannot split a row.
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return out;
}

std::string listText(Database& db, const DocKind& kind, const Filter& filter) {
    // Row cells from openList follow these column positions, which is why hidden columns are
    // skipped by index rather than removed.
    const std::vector<ResultColumn> columns = resultColumns(kind);
    std::string out;
    auto line = [&out](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out += (i ? "\t" : "") + tableCell(cells[i]);
        out += "\n";
    };
    std::vector<std::string> cells;
    for (const ResultColumn& c : columns)
        if (!c.hidden)
            cells.emplace_back(c.caption);
    line(cells);
    auto cursor = openList(db, kind, filter);
    // Rows are read 512 at a time until an empty batch, so only one batch is held besides the
    // growing text.
    for (auto batch = cursor->fetch(512); !batch.empty(); batch = cursor->fetch(512)) {
        for (const auto& row : batch) {
            cells.clear();
            for (std::size_t i = 0; i < columns.size(); ++i)
                if (!columns[i].hidden)
                    cells.push_back(displayValue(row[i], columns[i].type));
            line(cells);
        }
    }
    out += "\n";
    // The totals come from a separate query over the same filter, made after the rows.
    line(footerTexts(kind, listTotals(db, kind, filter)));
    return out;
}

} // namespace korvane
