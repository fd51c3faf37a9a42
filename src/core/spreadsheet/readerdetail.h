#pragma once

// Pieces shared by the readers of the three file kinds (not part of the
// public interface).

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

// Collects the non-empty cells of a sheet by position (0-based) and lays
// them out as SheetData. Refuses sheets whose used range would exceed
// kMaxCells cells.
class SheetBuilder {
public:
    static constexpr std::uint64_t kMaxCells = 20'000'000;

    explicit SheetBuilder(std::filesystem::path path) : path_(std::move(path)) {}
    void set(std::uint32_t row, std::uint32_t column, std::string text);
    SheetData take();

private:
    std::filesystem::path path_;
    std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, std::string>>> rows_;
    std::uint32_t width_ = 0;
    std::uint64_t cells_ = 0;
};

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
