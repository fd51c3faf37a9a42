#pragma once

// The spreadsheet export: one worksheet of an .xlsx file laid out the way
// every export of the program looks.
//
//   row 1   the title, merged over the used columns: bold, centred, "宋体" 16
//   row 2   the headings: bold, centred
//   row 3.. one row per record; the running-number column counts 1, 2, ...
//   then    optionally the 合计 row: a label and the sums of chosen columns
//
// Thin borders and font size 9 cover A2 to the last column of the last row
// (the 合计 row when there is one, else the last record, else row 2). The
// page is landscape A4, printed one page wide, the headings repeated on every
// page, with a centre footer "<vendor text>共&N页，第&P页". A column keeps the
// width its layout gives unless its longest heading, value or sum needs more;
// then it grows to that, up to 60 characters.
//
// A sheet may hold several blocks one below the other, each with its own
// headings, columns, running numbers and 合计 row: startBlock() closes the
// block before it (its 合计 row), leaves one empty row and writes the new
// headings. Borders cover each block from its headings to its last row; the
// title is merged over the first block's columns; a column's width is the
// widest its texts need in any block.
//
// Rows are streamed: open() → addRow() for each record → finish(). The file
// is written in libxlsxwriter's constant-memory mode, so memory stays bounded
// whatever the number of rows; the caller may show progress between rows
// (rowCount() tells how many were added).
//
// Numbers: libxlsxwriter prints numbers into the file through the C library,
// which follows LC_NUMERIC. The program keeps LC_NUMERIC at "C" (main() sets
// it back after Qt has set the desktop's locale), and the writer does not
// rely on that either: every call switches its own thread to the "C" locale
// for its duration, so a comma-decimal locale never reaches the file.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/spreadsheet/error.h"
#include "core/text/money.h"

namespace korvane {

// The vendor text before the page numbers in the footer of every export.
inline constexpr const char* kExportVendorText = "Korvane车辆管理软件";

// A value handed to the writer. std::monostate is an empty cell (a null of
// the database).
using CellValue = std::variant<std::monostate, std::string, std::int64_t, Money>;

enum class ColumnKind {
    RunningNumber, // 1, 2, ... written by the writer; the value given is ignored
    Text,          // a string cell
    TextKept,      // a string cell with the Text number format, so that "0001",
                   // a date or a time stays text also when the user edits it
    Integer,       // a number
    Money,         // a number shown with two decimals
    Decimal,       // an exact decimal (a Money value, e.g. a cost per kilometre)
                   // written as a number in the General format: every decimal shows
};

struct SheetColumn {
    std::string heading;
    ColumnKind kind = ColumnKind::Text;
    // Width in characters; 0 leaves the sheet's default width.
    double width = 0;
    // Centre the values of the data rows (the headings are always centred).
    bool centred = false;
    // Sum the column in the 合计 row (Integer, Money and Decimal columns); a
    // text column marked so sums nothing: its 合计 cell is what setTotal()
    // gives (a figure worked out by the caller), else empty.
    bool summed = false;
    // A computed column: the writer calls this with the row as given, where
    // the computed columns left of this one are already filled in, and
    // writes the result by the column's kind.
    std::function<CellValue(const std::vector<CellValue>& row)> compute;
};

struct SheetLayout {
    // Row 1, e.g. organisation name + "车辆信息".
    std::string title;
    std::vector<SheetColumn> columns;
    // The 合计 row after the last record (also when there is none).
    bool totalRow = false;
    // Column (0 = A) of the label of the 合计 row, written centred.
    int totalLabelColumn = 0;
    std::string totalLabel = "合计";
    // Text before "共&N页，第&P页" in the centre footer; a '&' in it is
    // printed as it is.
    std::string footerText = kExportVendorText;
    std::string fontName = "宋体";
    std::string sheetName = "Sheet1";
};

// A further block of a sheet (see SheetWriter::startBlock).
struct SheetBlock {
    std::vector<SheetColumn> columns;
    bool totalRow = false;
    int totalLabelColumn = 0;
    std::string totalLabel = "合计";
};

// Shorthands for the usual columns.
SheetColumn runningNumberColumn(bool centred, double width = 4, std::string heading = "序号");
SheetColumn textColumn(std::string heading, double width = 0);
SheetColumn textKeptColumn(std::string heading, double width = 0);
SheetColumn integerColumn(std::string heading, double width = 0, bool summed = false);
SheetColumn moneyColumn(std::string heading, double width = 0, bool summed = false);

class SheetWriter {
public:
    SheetWriter();
    // A writer that was opened but not finished writes nothing.
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // Starts the file: title, headings, widths, page set-up. The folder must
    // exist and the file must be writable (checked here, so that a long
    // export does not fail only at the end). Throws SpreadsheetError.
    void open(const std::filesystem::path& path, SheetLayout layout);

    // One record: one value per column of the layout, in column order (the
    // values of running-number and computed columns are ignored). A value is
    // converted by its column's kind: text from numbers, numbers from text
    // (exact decimal parse for money); a value that does not convert throws
    // SpreadsheetError naming the row and column.
    void addRow(const std::vector<CellValue>& values);

    // Replaces the sum the writer keeps for a summed column with the given
    // value, e.g. the footer's sum as the database returned it (std::monostate
    // for a null sum: an empty cell). Call before finish().
    void setTotal(int column, const CellValue& value);

    // Ends the current block (its 合计 row when it has one), leaves one empty
    // row and starts the given block with its headings: the rows added next
    // are this block's, numbered from 1, and setTotal() and finish() refer
    // to its columns. Throws SpreadsheetError.
    void startBlock(SheetBlock block);

    // The row (1 = the first row of the sheet) the next record goes to.
    std::int64_t nextRowNumber() const;

    // Writes the 合计 row when the layout has one, and the file. A sum of a
    // column whose values were all empty is an empty cell, as a database's
    // SUM over nulls. Throws SpreadsheetError; then no file is left behind.
    void finish();

    // Records added so far, in all blocks.
    std::int64_t rowCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A new file name in the export folder: <folder>/<title word>_<yyyyMMdd_hhmmss>.xlsx
// from the local time `when`; "_2", "_3", ... before ".xlsx" when that name
// is taken. Creates the folder when it is missing. Characters that cannot
// stand in a file name (path separators, "*?:<>|\"", control characters) become
// '_' and leading dots are dropped, so the file always lies in the folder.
// Throws SpreadsheetError when the folder cannot be created.
std::filesystem::path exportFilePath(const std::filesystem::path& folder, std::string_view titleWord,
                                     std::time_t when = std::time(nullptr));

} // namespace korvane
