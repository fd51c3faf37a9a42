#pragma once

// Reading one worksheet of a spreadsheet file as text, for the imports.
//
// The kind of file is told by its first bytes, not by its name: a zip
// container is read as .xlsx (libzip + expat), an OLE2 compound file as .xls
// (FreeXL, in a child process, because FreeXL can crash on a damaged file);
// any other file is read as CSV when its name ends in ".csv" and is refused
// otherwise.
//
// Every cell becomes UTF-8 text:
//   - strings as they are;
//   - numbers as the shortest text that reads back as the same double, in
//     plain digits for ordinary magnitudes: "3" for 3.0, "0.07" also where
//     the file holds 0.07000000000000001 (libxlsxwriter prints 16 significant
//     digits), "13900000000" rather than "1.39e+10";
//   - numbers with a date or time format as "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss"
//     or "hh:mm:ss" (.xlsx: built-in formats 14-22, 45-47, the Chinese built-in
//     formats 27-36 and 50-58, and custom formats made of y/m/d/h/s codes);
//   - booleans "TRUE"/"FALSE", errors as their code ("#N/A");
//   - formulas as their last computed value.
// CSV files are UTF-8 (with or without a byte-order mark) or, when they are
// not valid UTF-8, GBK; their fields are separated by commas, semicolons or
// tabs (whichever of them the first line holds most often, outside quotes)
// and may be quoted, with "" for a quote and separators and line breaks
// inside the quotes.
//
// No file can make the reader exhaust memory: what it holds grows with what
// it has read, never with a size the file claims, and a file past a limit
// (1 048 576 rows, 16 384 columns, the cells of the laid-out table, the text
// held, one cell's text, the XML inflated from an .xlsx file, the memory of
// the process reading an .xls file; see readerdetail.h) is refused with a
// SpreadsheetError saying "表格过大：" and which limit it passed.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/spreadsheet/error.h"

namespace korvane {

struct SheetData {
    // The first row of the used range (the row of the first non-empty cell).
    std::vector<std::string> headings;
    // Its number in the sheet as a spreadsheet program shows it (1 for the
    // first row); rows[i] stands in row headingRow + 1 + i.
    std::size_t headingRow = 1;
    // The rows below it, up to the last row with a non-empty cell; a row
    // missing from the file is a row of empty texts. Every row, and the
    // headings, have the same number of cells: from column A to the last
    // column with a non-empty cell anywhere in the sheet.
    std::vector<std::vector<std::string>> rows;
};

// Reads the worksheet called sheetName, or the first worksheet when
// sheetName is empty. A CSV file is one sheet; sheetName is ignored for it.
// A missing, empty, damaged or foreign file, or a missing sheet, throws
// SpreadsheetError with a message naming the file.
SheetData readSheet(const std::filesystem::path& path, std::string_view sheetName = {});

// The worksheet names in workbook order (a CSV file: its file name without
// the extension). Throws SpreadsheetError as readSheet().
std::vector<std::string> sheetNames(const std::filesystem::path& path);

} // namespace korvane
