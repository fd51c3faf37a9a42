#pragma once

// Pieces shared by the readers of the three file kinds (not part of the
// public interface).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/spreadsheet/reader.h"

namespace korvane::spreadsheet_detail {

// "无法读取文件“path”：what"
[[noreturn]] void readFailure(const std::filesystem::path& path, const std::string& what);

// What one read may take in. An office import never comes near these; a
// file beyond them is refused with a message saying which one it passed, so
// that no file, however it was made, can make the reader exhaust memory.
// Every table the reader builds grows with what it has read, never with a
// size the file merely claims.
inline constexpr std::uint32_t kMaxRows = 1'048'576;
inline constexpr std::uint32_t kMaxColumns = 16'384;
// Cells of the laid-out table: (last row - first row + 1) x width. Each costs
// an (empty) string even when the file holds only the two corner cells.
inline constexpr std::uint64_t kMaxCells = 4'000'000;
// Text held at once: the cells' texts plus the .xlsx shared-string table
// (each of its items counted with the cost of its string object).
inline constexpr std::uint64_t kMaxTextBytes = 128ull << 20;
// One cell's text: 32 767 characters of at most four bytes each.
inline constexpr std::size_t kMaxCellTextBytes = 32'767 * 4;
// XML inflated from an .xlsx container in one read, all parts together;
// counted while inflating, so a small entry that would inflate to gigabytes
// is stopped at this mark.
inline constexpr std::uint64_t kMaxXmlBytes = 256ull << 20;
// One XML tag (element name and attributes) the parser has to hold whole.
inline constexpr std::size_t kMaxXmlTagBytes = 1u << 20;
// Entries of the workbook's lists: sheets, relationships, number formats,
// cell styles.
inline constexpr std::size_t kMaxWorkbookEntries = 65'536;

// "无法读取文件“path”：表格过大：what"
[[noreturn]] void tooLarge(const std::filesystem::path& path, const std::string& what);

// Collects the non-empty cells of a sheet by position (0-based) and lays
// them out as SheetData. Refuses a cell beyond kMaxRows or kMaxColumns, a
// sheet whose laid-out table would exceed kMaxCells and texts beyond
// kMaxTextBytes (counting textBytesHeld already held by the caller).
class SheetBuilder {
public:
    explicit SheetBuilder(std::filesystem::path path, std::uint64_t textBytesHeld = 0)
        : path_(std::move(path)), textBytes_(textBytesHeld) {}
    void set(std::uint32_t row, std::uint32_t column, std::string text);
    SheetData take();

private:
    std::filesystem::path path_;
    // Each row holds its cells up to its last non-empty one.
    std::map<std::uint32_t, std::vector<std::string>> rows_;
    std::uint32_t width_ = 0;
    std::uint64_t textBytes_ = 0;
};

// Sheet names match regardless of the case of ASCII letters ("sheet1" finds
// "Sheet1"), as spreadsheet programs treat them.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// How a number format shows a number.
enum class DateKind { None, Date, DateTime, Time };

DateKind builtInFormatKind(int numFmtId);
DateKind formatCodeKind(std::string_view formatCode);

// A serial day number as text by kind: "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss"
// (the date alone when the time is 00:00:00), "hh:mm:ss". Empty when the
// serial is outside the years 1900 (1904)..9999.
std::string serialToText(double serial, bool date1904, DateKind kind);

// "yyyy-MM-dd 00:00:00" → "yyyy-MM-dd"; anything else unchanged.
std::string dropMidnight(std::string text);

// The shortest text that reads back as the same double ("3", "1234.56",
// "0.07" for the 0.07000000000000001 some writers print), without an
// exponent between 1e-9 and 1e21 ("13900000000").
std::string shortestNumber(double value);

SheetData readXlsx(const std::filesystem::path& path, std::string_view sheetName);
std::vector<std::string> xlsxSheetNames(const std::filesystem::path& path);

} // namespace korvane::spreadsheet_detail
