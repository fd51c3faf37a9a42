/*
 * Writes a document list to a spreadsheet. It lays out a running-number column, one column per
 * export column and then any appendix columns. It streams the query's rows in batches and fills
 * each sheet row from the query columns the export columns point at, plus the appendix's cells.
 * Finally it writes the 合计 row from listTotals and the appendix's own totals.
 */
#include "core/data/docexport.h"

#include <stdexcept>

#include <map>

#include "core/spreadsheet/sheetwriter.h"

namespace korvane {

namespace {

// Int, Money and Rate map to sheet number kinds; Text becomes kept text only when the export
// column asks for it.
ColumnKind kindOf(ValueType type, bool textKept) {
    switch (type) {
    case ValueType::Int:
        return ColumnKind::Integer;
    case ValueType::Money:
        return ColumnKind::Money;
    case ValueType::Rate:
        return ColumnKind::Decimal;
    case ValueType::Text:
        break;
    }
    return textKept ? ColumnKind::TextKept : ColumnKind::Text;
}

// Money and Rate are both stored as integer ten-thousandths, so both become Money; a NULL becomes
// an empty cell whatever the type.
CellValue cellOf(const Value& v, ValueType type) {
    if (v.isNull())
        return std::monostate{};
    switch (type) {
    case ValueType::Int:
        return v.toInt();
    case ValueType::Money:
    case ValueType::Rate:
        return Money::fromRaw(v.toInt());
    case ValueType::Text:
        break;
    }
    return v.toText();
}

} // namespace

// A faulty description stops the export before any file is opened, with only the first fault in
// the message.
void exportDocumentList(Database& db, const DocKind& kind, const Filter& filter, const std::string& orgName,
                        const std::filesystem::path& file, const std::function<bool(std::int64_t)>& progress) {
    // Where each export column reads from: its column of the query (a list
    // column, or a key, the count or a total of the grouped form), and the
    // total of its 合计 cell, both by expression.
    if (auto faults = descriptionFaults(kind); !faults.empty())
        throw std::logic_error("list description: " + faults.front());
    const std::vector<ResultColumn> columns = resultColumns(kind);
    std::map<std::string_view, std::size_t> totalOf;
    for (std::size_t i = 0; i < kind.totals.size(); ++i)
        totalOf[kind.totals[i].expr] = i;

    SheetLayout layout;
    layout.title = orgName + std::string(kind.exportTitle);
    // Sheet column 0 is the running number, so export column i is sheet column i + 1 throughout.
    layout.columns.push_back(runningNumberColumn(kind.exportNumberCentred));
    std::vector<std::size_t> sources;
    for (const ExportColumn& c : kind.exportColumns) {
        const auto src = static_cast<std::size_t>(resultColumnOf(kind, c.column));
        sources.push_back(src);
        SheetColumn col;
        // An empty heading falls back to the query column's caption.
        col.heading = std::string(c.heading.empty() ? columns[src].caption : c.heading);
        col.kind = kindOf(columns[src].type, c.textKept);
        col.summed = c.total;
        col.width = c.width;
        layout.columns.push_back(std::move(col));
    }
    // The sheet index of the first appendix column, used for both its row cells and its totals.
    const std::size_t appendixAt = layout.columns.size();
    const ExportAppendix* appendix = kind.exportAppendix.get();
    if (appendix)
        for (const SheetColumn& c : appendix->columns)
            layout.columns.push_back(c);
    layout.totalRow = !kind.totals.empty();
    // The appendix reads its data once here, before any row is fetched, and its row and total
    // functions are used afterwards.
    const ExportAppendix::Cells extra = appendix ? appendix->prepare(db, kind, filter) : ExportAppendix::Cells{};

    SheetWriter writer;
    writer.open(file, layout);
    ListCursor cursor(db, querySql(kind, filter), filter.params());
    // One row buffer is reused for every document; slot 0 is never written here, and every other
    // slot is overwritten on each row.
    std::vector<CellValue> row(layout.columns.size());
    for (;;) {
        auto batch = cursor.fetch(512);
        if (batch.empty())
            break;
        for (const auto& values : batch) {
            for (std::size_t i = 0; i < sources.size(); ++i)
                row[i + 1] = cellOf(values[sources[i]], columns[sources[i]].type);
            if (appendix) {
                std::vector<CellValue> cells = extra.row(values);
                std::move(cells.begin(), cells.end(), row.begin() + static_cast<std::ptrdiff_t>(appendixAt));
            }
            writer.addRow(row);
        }
        // Progress is asked after each batch of up to 512 rows, not after each row; a false answer
        // throws, which abandons the writer before finish().
        if (progress && !progress(writer.rowCount()))
            throw SpreadsheetError("导出已取消");
    }
    // The 合计 row shows the footer's sums as the database gives them.
    const Totals totals = listTotals(db, kind, filter);
    for (std::size_t i = 0; i < kind.exportColumns.size(); ++i) {
        const ExportColumn& c = kind.exportColumns[i];
        if (!c.total)
            continue;
        // A grouping that counts documents puts listTotals' count in its count column's 合计 cell
        // instead of a sum.
        if (c.column == kGroupCount && kind.grouping && kind.grouping->countsDocuments) {
            writer.setTotal(static_cast<int>(i) + 1, totals.count);
            continue;
        }
        // An export total with no matching entry in kind.totals leaves its cell alone.
        auto t = totalOf.find(c.column);
        if (t == totalOf.end())
            continue;
        auto sum = totals.sums[t->second];
        // A NULL sum (no matching rows) stays an empty cell unless the grouping asks for 0.
        if (!sum && kind.grouping && kind.grouping->emptyTotalsAsZero)
            sum = 0;
        writer.setTotal(static_cast<int>(i) + 1,
                        sum ? cellOf(Value(static_cast<long long>(*sum)), kind.totals[t->second].type)
                            : CellValue(std::monostate{}));
    }
    // Appendix totals are written only when the kind has totals, and an empty cell leaves that
    // column to the writer.
    if (appendix && layout.totalRow) {
        const std::vector<CellValue> cells = extra.total();
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (!std::holds_alternative<std::monostate>(cells[i]))
                writer.setTotal(static_cast<int>(appendixAt + i), cells[i]);
    }
    writer.finish();
}

} // namespace korvane
