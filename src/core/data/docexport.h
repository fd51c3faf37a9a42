// The spreadsheet export of a document list: the listed documents under the
// organisation's title, with a 合计 row of the footer's sums.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/data/doclist.h"
#include "core/spreadsheet/sheetwriter.h"

namespace korvane {

// Columns an export writes after the kind's own. Before the rows are
// written, prepare() reads what the columns need over the export's filter
// (a few statements for the whole export, not one per row) and returns how
// to fill them: the cells of each row, given the row's values as the
// query reads them (resultColumns() order), and the cells of the 合计 row
// (an empty cell for a column without one). A summed column of the layout
// is summed by the writer unless the 合计 cells give its value.
struct ExportAppendix {
    struct Cells {
        std::function<std::vector<CellValue>(const std::vector<Value>& row)> row;
        std::function<std::vector<CellValue>()> total;
    };
    std::vector<SheetColumn> columns;
    std::function<Cells(Database& db, const DocKind& kind, const Filter& filter)> prepare;
};

// Writes the documents of the filter to the file; progress is told the rows
// written so far (it may return false to stop, which throws
// SpreadsheetError). Throws SpreadsheetError or DbError; no file is left
// behind then.
void exportDocumentList(Database& db, const DocKind& kind, const Filter& filter, const std::string& orgName,
                        const std::filesystem::path& file,
                        const std::function<bool(std::int64_t)>& progress = {});

} // namespace korvane
