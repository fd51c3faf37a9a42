/*
 * Writes one styled worksheet to an .xlsx file through libxlsxwriter in constant-memory mode, so
 * rows go out strictly top to bottom and are never revisited. open() checks the layout and that
 * the file can be written, sets up the page and the shared cell formats, and writes the title row
 * and the headings. addRow() turns each value into a cell according to its column's kind,
 * remembering each column's widest text and running sum. startBlock() closes the current block
 * with its 合计 row, skips a row and begins new columns under new headings; finish() writes the last
 * 合计 row, widens narrow columns and writes the file; exportFilePath() picks a file name that is
 * not taken yet.
 */
#include "core/spreadsheet/sheetwriter.h"

#include "core/text/fileerrors.h"

#include <cmath>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include <locale.h>
#include <xlsxwriter.h>

#include "core/spreadsheet/utf8.h"

namespace korvane {

using spreadsheet_detail::quotedText;
using spreadsheet_detail::xmlSafeText;

namespace {

// A worksheet's own limits; open(), useColumns() and the row checks in addRow() and startBlock()
// refuse anything beyond them.
constexpr lxw_row_t kMaxRows = 1048576;
constexpr lxw_col_t kMaxColumns = 16384;
// Passed to xmlSafeText as the limit for every cell text, heading and title.
constexpr std::size_t kMaxCellChars = 32767;
// &N and &P are the footer codes for the page count and the current page number.
constexpr const char* kPageNumbers = "共&N页，第&P页";
constexpr std::uint8_t kPaperA4 = 9;
constexpr double kTitleRowHeight = 24;
// The font's character set, so that a spreadsheet program picks the Chinese face.
constexpr std::uint8_t kCharsetGb2312 = 134;
// Column widths, in the sheet's units (the width of a digit of the default
// font): what a column is without a width of its own, and the most a column
// grows to for its longest text.
constexpr double kDefaultColumnWidth = 8.43;
constexpr double kMaxColumnWidth = 60;
// At the data's 9-point size a Latin letter or digit takes about one unit, a
// Chinese character (or another wide one) about 1.8.
constexpr double kNarrowCharWidth = 1.0;
constexpr double kWideCharWidth = 1.8;

// Switches the calling thread to the "C" locale while it lives, so that the
// numbers libxlsxwriter prints (cell values, widths, margins) always have a
// decimal point. Each thread has its own "C" locale object, freed when the
// thread ends.
class CLocaleScope {
public:
    // When the "C" locale could not be created, nothing is switched and numbers print in the
    // thread's current locale.
    CLocaleScope() {
        locale_t c = cLocale();
        if (c != locale_t(0))
            previous_ = uselocale(c);
    }
    // Restores whatever uselocale() returned on entry, so nested scopes unwind correctly.
    ~CLocaleScope() {
        if (previous_ != locale_t(0))
            uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    struct Holder {
        // newlocale() returns 0 on failure, which both the destructor and the constructor test
        // for.
        locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        ~Holder() {
            if (locale != locale_t(0))
                freelocale(locale);
        }
    };
    static locale_t cLocale() {
        // thread_local: created on the thread's first use, reused by every later scope on it,
        // freed by ~Holder when the thread ends.
        thread_local Holder holder;
        return holder.locale;
    }

    locale_t previous_ = locale_t(0);
};

// "A", "B", ..., "Z", "AA", ...
std::string columnName(int column) {
    // Bijective base 26: column 0 gives n = 1 and "A"; column 26 gives n = 27, then (27 - 1) % 26
    // = 0 → 'A' and n = 1 → 'A', so "AA".
    std::string name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// A footer treats '&' as the start of a code, so "A&B" becomes "A&&B".
std::string escapeFooterText(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&')
            out += '&'; // "&&" prints one '&'
    }
    return out;
}

// The width the text needs in a cell, in the sheet's units. Characters of
// three or four UTF-8 bytes (Chinese and other wide scripts) count as wide.
double textWidth(std::string_view text) {
    double width = 0;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes (10xxxxxx) are skipped so each character counts once: "A1" is 2.0,
        // "合计" (two three-byte characters) is 3.6.
        if ((byte & 0xC0) == 0x80)
            continue; // inside a character
        width += byte >= 0xE0 ? kWideCharWidth : kNarrowCharWidth;
    }
    return width;
}

// The width of a number as the cell shows it (money with two decimals,
// other numbers in full), counted without printing it for the common cases:
// an export writes hundreds of thousands of them.
double numberWidth(double value, bool money) {
    const double magnitude = std::fabs(value);
    // Fast path for whole numbers and money below 1e15: 1234.5 as money gives 4 digits (10, 100,
    // 1000 ≤ 1234.5) plus 3 for ".50", so 7 units; -5 as an integer gives 1 digit plus the sign, 2
    // units.
    if (magnitude < 1e15 && (money || magnitude == std::floor(magnitude))) {
        int digits = 1;
        for (double p = 10; p <= magnitude; p *= 10)
            ++digits;
        return (digits + (value < 0 ? 1 : 0) + (money ? 3 : 0)) * kNarrowCharWidth;
    }
    char shown[64];
    // Fractional non-money values and huge magnitudes are printed and measured as text.
    std::snprintf(shown, sizeof shown, money ? "%.2f" : "%.15g", value);
    return textWidth(shown);
}

// Only spaces, tabs, CR and LF count as blank; other whitespace is kept.
std::string_view trimmed(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Shared by the public column factories below; the factories fix the kind and which flags they
// allow.
SheetColumn makeColumn(std::string heading, ColumnKind kind, double width, bool centred, bool summed) {
    SheetColumn column;
    column.heading = std::move(heading);
    column.kind = kind;
    column.width = width;
    column.centred = centred;
    column.summed = summed;
    return column;
}

} // namespace

// A running-number column is never summed; useColumns() and open() refuse one that is.
SheetColumn runningNumberColumn(bool centred, double width, std::string heading) {
    return makeColumn(std::move(heading), ColumnKind::RunningNumber, width, centred, false);
}
SheetColumn textColumn(std::string heading, double width) {
    return makeColumn(std::move(heading), ColumnKind::Text, width, false, false);
}
SheetColumn textKeptColumn(std::string heading, double width) {
    return makeColumn(std::move(heading), ColumnKind::TextKept, width, false, false);
}
SheetColumn integerColumn(std::string heading, double width, bool summed) {
    return makeColumn(std::move(heading), ColumnKind::Integer, width, false, summed);
}
SheetColumn moneyColumn(std::string heading, double width, bool summed) {
    return makeColumn(std::move(heading), ColumnKind::Money, width, false, summed);
}

// What went wrong inside the workbook, in the user's words.
static std::string writerCause(lxw_error error) {
    // Any other libxlsxwriter error is shown by its numeric code.
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return "内存不足";
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return "临时文件无法读写";
    default:
        return "写入出错，代码 " + std::to_string(static_cast<int>(error));
    }
}

// The open file's state; lives from a successful open() until the SheetWriter is destroyed or
// opened again.
struct SheetWriter::Impl {
    // The running sum of one column; empty until a value was added.
    struct Sum {
        // Filled by addToSum() or setTotal(); an integer column uses only integer, money and
        // decimal columns only money.
        std::optional<std::int64_t> integer;
        std::optional<Money> money;
        std::optional<std::string> text; // a text column's 合计 cell, given by setTotal()
        // Once set, addToSum() leaves this column alone for the rest of the block.
        bool replaced = false; // set by setTotal(); no more adding
    };

    std::filesystem::path path;
    SheetLayout layout;
    // Owned here until abandon() frees it or finish() hands it to workbook_close(); null
    // afterwards, which the public methods take as "not open".
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* worksheet = nullptr;
    // Formats are created once in open() and belong to the workbook; blocks only choose among
    // them.
    lxw_format* titleFormat = nullptr;
    lxw_format* headingFormat = nullptr;
    lxw_format* totalLabelFormat = nullptr;
    // The data cells' formats: bordered, plain or centred, by kind.
    lxw_format* plainFormat = nullptr;
    lxw_format* centredFormat = nullptr;
    lxw_format* keptFormat = nullptr;
    lxw_format* keptCentredFormat = nullptr;
    lxw_format* moneyFormat = nullptr;
    lxw_format* moneyCentredFormat = nullptr;
    // Per column of the current block: the format of its data cells.
    std::vector<lxw_format*> formats;
    // One per column of the current block; useColumns() resets them all to empty.
    std::vector<Sum> sums;
    // Per column: the width of its longest heading, value or sum so far, and
    // the widest width a block gives it (in any block).
    std::vector<double> widest;
    // Widths never shrink across blocks: finish() sets each column to the larger of these two,
    // capped as described there.
    std::vector<double> given;
    // Reused for each row when a column has a compute function, so the row's values are copied
    // only then.
    std::vector<CellValue> scratch;
    bool hasComputed = false;
    // 0-based index of the next sheet row; row 0 is the title, row 1 the first headings.
    lxw_row_t nextRow = 0;
    // Records over all blocks, as rowCount() reports; blockRecords restarts at zero per block.
    std::int64_t records = 0;
    // Records of the current block: its running numbers.
    std::int64_t blockRecords = 0;

    // Abandoning on destruction means a file never finished leaves nothing behind.
    ~Impl() { abandon(); }

    // Used on every failure and by the destructor; after it the writer counts as not open.
    void abandon() {
        if (workbook != nullptr) {
            lxw_workbook_free(workbook); // closes the temporary files; writes nothing
            workbook = nullptr;
            worksheet = nullptr;
        }
    }

    // Drops the workbook first, so an error leaves no half-written file, then throws with the file
    // named.
    [[noreturn]] void fail(const std::string& what) {
        abandon();
        throw SpreadsheetError("导出文件" + quotedText(path.string()) + "失败：" + what);
    }

    // Turns any libxlsxwriter error into fail(), with the step it happened in.
    void check(lxw_error error, const char* during) {
        if (error != LXW_NO_ERROR)
            fail(std::string(during) + "（" + writerCause(error) + "）");
    }

    // Every format carries the layout's font and the GB2312 charset; border, bold, centring and
    // number format vary by use.
    lxw_format* newFormat(bool border, bool bold, bool centred, const char* numFormat, double size) {
        lxw_format* format = workbook_add_format(workbook);
        if (format == nullptr)
            fail("内存不足");
        format_set_font_name(format, layout.fontName.c_str());
        format_set_font_size(format, size);
        format_set_font_charset(format, kCharsetGb2312);
        if (bold)
            format_set_bold(format);
        if (centred) {
            format_set_align(format, LXW_ALIGN_CENTER);
            format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        }
        if (border)
            format_set_border(format, LXW_BORDER_THIN);
        if (numFormat != nullptr)
            format_set_num_format(format, numFormat);
        return format;
    }

    // Names a cell for messages: nextRow 4, column 2 → "第5行C列（heading）".
    std::string where(int column) const {
        return "第" + std::to_string(nextRow + 1) + "行" + columnName(column) + "列（" +
               layout.columns[static_cast<std::size_t>(column)].heading + "）";
    }

    // An empty text still gets a blank cell with the column's format, so the border shows.
    void writeString(int column, std::string_view text) {
        lxw_format* format = formats[static_cast<std::size_t>(column)];
        if (text.empty()) {
            check(worksheet_write_blank(worksheet, nextRow, static_cast<lxw_col_t>(column), format),
                  "写单元格");
            return;
        }
        std::string safe = xmlSafeText(text, kMaxCellChars);
        check(
            worksheet_write_string(worksheet, nextRow, static_cast<lxw_col_t>(column), safe.c_str(), format),
            "写单元格");
    }

    // Only texts are measured here; numbers are measured inside writeNumber().
    void measure(int column, std::string_view text) {
        double& widestSoFar = widest[static_cast<std::size_t>(column)];
        widestSoFar = std::max(widestSoFar, textWidth(text));
    }

    // Money columns are measured with two decimals, every other numeric kind in full.
    void writeNumber(int column, double value, lxw_format* format) {
        const bool money = layout.columns[static_cast<std::size_t>(column)].kind == ColumnKind::Money;
        double& widestSoFar = widest[static_cast<std::size_t>(column)];
        widestSoFar = std::max(widestSoFar, numberWidth(value, money));
        check(worksheet_write_number(worksheet, nextRow, static_cast<lxw_col_t>(column), value, format),
              "写单元格");
    }

    void writeBlank(int column, lxw_format* format) {
        check(worksheet_write_blank(worksheet, nextRow, static_cast<lxw_col_t>(column), format), "写单元格");
    }

    // No value or an all-blank text gives no number and a blank cell; anything that is not a whole
    // number stops the export.
    std::optional<std::int64_t> toInteger(int column, const CellValue& value) {
        if (std::holds_alternative<std::monostate>(value))
            return std::nullopt;
        if (const auto* integer = std::get_if<std::int64_t>(&value))
            return *integer;
        if (const auto* money = std::get_if<Money>(&value)) {
            // Money holds a scaled integer, so it is whole only when raw() is a multiple of
            // kScale.
            if (money->raw() % Money::kScale == 0)
                return money->raw() / Money::kScale;
            fail(where(column) + "不是整数：" + money->formatPlain());
        }
        std::string_view text = trimmed(std::get<std::string>(value));
        if (text.empty())
            return std::nullopt;
        // from_chars accepts a leading '-' but not '+', so one '+' is dropped first: " +12 " → 12.
        std::string_view digits = text.substr(!text.empty() && text.front() == '+' ? 1 : 0);
        std::int64_t parsed = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        // The text must be a number from end to end: "12.0" or "12元" fails, and so does a value
        // beyond int64.
        if (ec != std::errc() || end != digits.data() + digits.size())
            fail(where(column) + "不是整数：" + quotedText(text));
        return parsed;
    }

    // Integers go through Money::fromUnits and texts through Money::parse; an exception from
    // either becomes a message naming the cell.
    std::optional<Money> toMoney(int column, const CellValue& value) {
        if (std::holds_alternative<std::monostate>(value))
            return std::nullopt;
        if (const auto* money = std::get_if<Money>(&value))
            return *money;
        try {
            if (const auto* integer = std::get_if<std::int64_t>(&value))
                return Money::fromUnits(*integer);
            std::string_view text = trimmed(std::get<std::string>(value));
            if (text.empty())
                return std::nullopt;
            return Money::parse(text);
        } catch (const std::exception& e) {
            fail(where(column) + "不是金额：" + e.what());
        }
    }

    // No value gives an empty text, which writeString() turns into a blank cell.
    std::string toText(const CellValue& value) {
        if (const auto* text = std::get_if<std::string>(&value))
            return *text;
        if (const auto* integer = std::get_if<std::int64_t>(&value))
            return std::to_string(*integer);
        if (const auto* money = std::get_if<Money>(&value))
            return money->formatPlain();
        return {};
    }

    // Either argument may be empty; an empty one leaves its sum untouched, so a column of blanks
    // keeps an empty sum and a blank 合计 cell.
    void addToSum(int column, std::optional<std::int64_t> integer, std::optional<Money> money) {
        Sum& sum = sums[static_cast<std::size_t>(column)];
        if (sum.replaced)
            return;
        if (integer) {
            std::int64_t total = sum.integer.value_or(0);
            // Integer sums stop the export on int64 overflow rather than wrap.
            if (__builtin_add_overflow(total, *integer, &total))
                fail(where(column) + "合计超出范围");
            sum.integer = total;
        }
        if (money) {
            try {
                sum.money = sum.money.value_or(Money()) + *money;
            } catch (const std::overflow_error&) {
                fail(where(column) + "合计超出范围");
            }
        }
    }

    // The columns of a block, checked: the formats of their cells, empty
    // sums, the widths they ask for.
    void useColumns(std::vector<SheetColumn> columns, bool totalRow, int totalLabelColumn, std::string totalLabel) {
        // Checked again here because startBlock() brings columns that open() never saw.
        if (columns.empty() || columns.size() > kMaxColumns)
            fail("列数应在 1 到 16384 之间");
        if (totalRow && (totalLabelColumn < 0 || static_cast<std::size_t>(totalLabelColumn) >= columns.size()))
            fail("合计行的标签列不在表格内");
        // Recomputed per block, since addRow() copies rows to scratch only when some column
        // computes.
        hasComputed = false;
        for (const SheetColumn& column : columns) {
            if (column.summed && column.kind == ColumnKind::RunningNumber)
                fail("序号列不能合计（" + column.heading + "）");
            if (column.compute)
                hasComputed = true;
        }
        layout.columns = std::move(columns);
        layout.totalRow = totalRow;
        layout.totalLabelColumn = totalLabelColumn;
        layout.totalLabel = std::move(totalLabel);
        formats.clear();
        // Decimal, integer, text and running-number columns share the plain or centred format;
        // only TextKept and Money get their own number formats.
        for (const SheetColumn& column : layout.columns) {
            if (column.kind == ColumnKind::TextKept)
                formats.push_back(column.centred ? keptCentredFormat : keptFormat);
            else if (column.kind == ColumnKind::Money)
                formats.push_back(column.centred ? moneyCentredFormat : moneyFormat);
            else
                formats.push_back(column.centred ? centredFormat : plainFormat);
        }
        // Each block sums from scratch.
        sums.assign(layout.columns.size(), Sum{});
        // The width tables grow to the widest block and keep the widths of columns a narrower
        // block does not use.
        if (widest.size() < layout.columns.size()) {
            widest.resize(layout.columns.size());
            given.resize(layout.columns.size());
        }
        for (std::size_t c = 0; c < layout.columns.size(); ++c)
            given[c] = std::max(given[c], layout.columns[c].width);
        // Running numbers restart at 1 in each block.
        blockRecords = 0;
    }

    // Writes at nextRow and moves past it; headings count toward their column's width.
    void writeHeadings() {
        for (std::size_t c = 0; c < layout.columns.size(); ++c) {
            std::string heading = xmlSafeText(layout.columns[c].heading, kMaxCellChars);
            measure(static_cast<int>(c), heading);
            check(worksheet_write_string(worksheet, nextRow, static_cast<lxw_col_t>(c), heading.c_str(),
                                         headingFormat),
                  "写标题行");
        }
        ++nextRow;
    }

    // The current block's 合计 row, when it has one.
    void writeTotalRow() {
        // A block without a 合计 row writes nothing and does not advance nextRow.
        if (!layout.totalRow)
            return;
        for (std::size_t c = 0; c < layout.columns.size(); ++c) {
            int column = static_cast<int>(c);
            const Sum& sum = sums[c];
            // The label column always shows the label, even when it is also summed.
            if (column == layout.totalLabelColumn) {
                std::string label = xmlSafeText(layout.totalLabel, kMaxCellChars);
                check(worksheet_write_string(worksheet, nextRow, static_cast<lxw_col_t>(c), label.c_str(),
                                             totalLabelFormat),
                      "写合计行");
            } else if (sum.text) {
                measure(column, *sum.text);
                writeString(column, *sum.text);
            } else if (sum.integer) {
                writeNumber(column, static_cast<double>(*sum.integer), formats[c]);
            } else if (sum.money) {
                // Money sums are written as doubles: raw 123456 with a scale of 100 would give
                // 1234.56.
                writeNumber(column, static_cast<double>(sum.money->raw()) / Money::kScale, formats[c]);
            } else {
                writeBlank(column, formats[c]);
            }
        }
        ++nextRow;
    }

    // Writes one cell at nextRow; the caller advances the row after the whole row is written.
    void writeCell(int column, const CellValue& value) {
        const SheetColumn& def = layout.columns[static_cast<std::size_t>(column)];
        lxw_format* format = formats[static_cast<std::size_t>(column)];
        switch (def.kind) {
        // The value passed for this column is ignored; the number is the record's place in the
        // block, from 1.
        case ColumnKind::RunningNumber:
            writeNumber(column, static_cast<double>(blockRecords + 1), format);
            break;
        case ColumnKind::Text:
        case ColumnKind::TextKept: {
            const std::string text = toText(value);
            measure(column, text);
            writeString(column, text);
            break;
        }
        case ColumnKind::Integer: {
            std::optional<std::int64_t> integer = toInteger(column, value);
            if (integer)
                writeNumber(column, static_cast<double>(*integer), format);
            else
                writeBlank(column, format);
            if (def.summed)
                addToSum(column, integer, std::nullopt);
            break;
        }
        case ColumnKind::Money:
        case ColumnKind::Decimal: {
            // Decimal columns convert through Money like money columns but keep the plain format
            // without "0.00".
            std::optional<Money> money = toMoney(column, value);
            if (money)
                writeNumber(column, static_cast<double>(money->raw()) / Money::kScale, format);
            else
                writeBlank(column, format);
            if (def.summed)
                addToSum(column, std::nullopt, money);
            break;
        }
        }
    }
};

// Defined here, where Impl is complete, so the pointer to it can be created and destroyed.
SheetWriter::SheetWriter() = default;
SheetWriter::~SheetWriter() = default;

// Counts every record added since open(), across blocks, and keeps counting after finish().
std::int64_t SheetWriter::rowCount() const {
    return impl_ ? impl_->records : 0;
}

// Must come first; addRow(), startBlock(), setTotal() and finish() refuse to run before a
// successful open().
void SheetWriter::open(const std::filesystem::path& path, SheetLayout layout) {
    CLocaleScope cLocale;
    // Destroying the earlier Impl frees its workbook without writing anything.
    impl_.reset(); // an earlier unfinished file is abandoned
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->layout = std::move(layout);
    const SheetLayout& l = impl->layout;
    const std::string file = quotedText(path.string());

    // Checked before the workbook exists, so these errors throw directly instead of going through
    // fail().
    if (l.columns.empty() || l.columns.size() > kMaxColumns)
        throw SpreadsheetError("导出文件" + file + "失败：列数应在 1 到 16384 之间");
    if (l.totalRow &&
        (l.totalLabelColumn < 0 || static_cast<std::size_t>(l.totalLabelColumn) >= l.columns.size()))
        throw SpreadsheetError("导出文件" + file + "失败：合计行的标签列不在表格内");
    for (const SheetColumn& column : l.columns) {
        if (column.summed && column.kind == ColumnKind::RunningNumber)
            throw SpreadsheetError("导出文件" + file + "失败：序号列不能合计（" + column.heading + "）");
    }

    // Fail now rather than after the last row: the folder must exist and the
    // file must be writable.
    std::error_code ec;
    // A bare file name means the current folder.
    std::filesystem::path folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    if (!std::filesystem::is_directory(folder, ec))
        throw SpreadsheetError("导出文件" + file + "失败：文件夹" + quotedText(folder.string()) + "不存在");
    bool existed = std::filesystem::exists(path, ec);
    // Opening for append neither truncates an existing file nor, after the remove below, leaves a
    // new empty one behind.
    if (std::FILE* probe = std::fopen(path.c_str(), "ab")) {
        std::fclose(probe);
        if (!existed)
            std::filesystem::remove(path, ec);
    } else {
        const int err = errno;
        throw SpreadsheetFileError("导出文件" + file + "失败：无法写入（" + fileErrorCause(err) +
                                       "）。文件可能正被其他程序打开，或没有写权限",
                                   err);
    }

    lxw_workbook_options options{};
    // Rows are streamed to a temporary file instead of held in memory, which is why rows must be
    // written in order.
    options.constant_memory = LXW_TRUE;
    impl->workbook = workbook_new_opt(path.c_str(), &options);
    if (impl->workbook == nullptr)
        throw SpreadsheetError("导出文件" + file + "失败：无法创建工作簿（临时文件夹不可写或内存不足）");
    impl->worksheet = workbook_add_worksheet(impl->workbook, l.sheetName.c_str());
    if (impl->worksheet == nullptr)
        impl->fail("无法创建工作表" + quotedText(l.sheetName));

    lxw_doc_properties properties{};
    std::string title = xmlSafeText(l.title, kMaxCellChars);
    // properties.title points into title, which stays alive through the call and is written again
    // as the title cell.
    properties.title = title.data();
    impl->check(workbook_set_properties(impl->workbook, &properties), "设置文档属性");

    // Sizes are in points: the title 16, everything else 9.
    const double dataSize = 9;
    impl->titleFormat = impl->newFormat(false, true, true, nullptr, 16);
    impl->headingFormat = impl->newFormat(true, true, true, nullptr, dataSize);
    impl->totalLabelFormat = impl->newFormat(true, false, true, nullptr, dataSize);
    impl->plainFormat = impl->newFormat(true, false, false, nullptr, dataSize);
    impl->centredFormat = impl->newFormat(true, false, true, nullptr, dataSize);
    impl->keptFormat = impl->newFormat(true, false, false, "@", dataSize);
    impl->keptCentredFormat = impl->newFormat(true, false, true, "@", dataSize);
    impl->moneyFormat = impl->newFormat(true, false, false, "0.00", dataSize);
    impl->moneyCentredFormat = impl->newFormat(true, false, true, "0.00", dataSize);
    {
        // useColumns() takes its columns by value, and layout stays in place for the loops that
        // follow.
        std::vector<SheetColumn> columns = l.columns;
        impl->useColumns(std::move(columns), l.totalRow, l.totalLabelColumn, l.totalLabel);
    }

    lxw_worksheet* ws = impl->worksheet;
    // A width of zero or less leaves the column at the default until finish() measures it.
    for (std::size_t c = 0; c < l.columns.size(); ++c) {
        if (l.columns[c].width > 0)
            impl->check(worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                             l.columns[c].width, nullptr),
                        "设置列宽");
    }
    // Landscape, one page wide however many columns there are; the title
    // stands on the first page, the headings on every page.
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, kPaperA4);
    // A height of 0 leaves the number of pages down free.
    worksheet_fit_to_pages(ws, 1, 0);
    // Row 1 is the headings row (rows count from 0 here), repeated on every printed page.
    impl->check(worksheet_repeat_rows(ws, 1, 1), "设置打印标题行");
    // "&C" puts the footer in the centre section; the user's text comes before the page numbers,
    // with its '&' doubled.
    std::string footer = "&C" + escapeFooterText(xmlSafeText(l.footerText, 200)) + kPageNumbers;
    impl->check(worksheet_set_footer(ws, footer.c_str()), "设置页脚");

    // In constant-memory mode a row is final once the next row is written:
    // the title's merge and height belong to row 1 and come first.
    const lxw_col_t last = static_cast<lxw_col_t>(l.columns.size() - 1);
    // Row 0 must be completed before row 1 is touched, since constant-memory mode finalises a row
    // once a later one is written.
    impl->check(worksheet_set_row(ws, 0, kTitleRowHeight, nullptr), "设置行高");
    // With a single column there is nothing to merge, and the title is written to A1 alone.
    if (last > 0)
        impl->check(worksheet_merge_range(ws, 0, 0, 0, last, title.c_str(), impl->titleFormat), "合并标题");
    else
        impl->check(worksheet_write_string(ws, 0, 0, title.c_str(), impl->titleFormat), "写标题");
    // Title in row 0, headings in row 1, so the first record lands in row 2.
    impl->nextRow = 1;
    impl->writeHeadings();
    // Only a fully set-up writer replaces impl_; any earlier throw leaves the writer closed.
    impl_ = std::move(impl);
}

// Takes exactly one value per column of the current block, in column order.
void SheetWriter::addRow(const std::vector<CellValue>& values) {
    if (!impl_ || impl_->workbook == nullptr)
        throw SpreadsheetError("导出失败：文件未打开");
    CLocaleScope cLocale;
    Impl& impl = *impl_;
    const std::vector<SheetColumn>& columns = impl.layout.columns;
    // The message gives the row number the values would have taken.
    if (values.size() != columns.size())
        impl.fail("第" + std::to_string(impl.nextRow + 1) + "行有 " + std::to_string(values.size()) +
                  " 个值，应为 " + std::to_string(columns.size()) + " 个");
    // The 合计 row needs one more row after this one.
    if (impl.nextRow + (impl.layout.totalRow ? 1 : 0) >= kMaxRows)
        impl.fail("超过工作表的最大行数 1048576");

    // Computed columns fill in left to right on a copy, so a compute function sees the computed
    // values of the columns to its left and the given values to its right.
    const std::vector<CellValue>* row = &values;
    if (impl.hasComputed) {
        impl.scratch = values;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].compute)
                impl.scratch[c] = columns[c].compute(impl.scratch);
        }
        row = &impl.scratch;
    }
    // A failing cell abandons the whole file; no partial row is kept.
    for (std::size_t c = 0; c < columns.size(); ++c)
        impl.writeCell(static_cast<int>(c), (*row)[c]);
    ++impl.nextRow;
    // Only advanced once the row was written completely.
    ++impl.records;
    ++impl.blockRecords;
}

// Rows written before this belong to the previous block and are summed into its 合计 row.
void SheetWriter::startBlock(SheetBlock block) {
    if (!impl_ || impl_->workbook == nullptr)
        throw SpreadsheetError("导出失败：文件未打开");
    CLocaleScope cLocale;
    Impl& impl = *impl_;
    // The 合计 row, the empty row and the headings.
    if (impl.nextRow + 3 >= kMaxRows)
        impl.fail("超过工作表的最大行数 1048576");
    // Ends the previous block; without a 合计 row this writes nothing.
    impl.writeTotalRow();
    // Leaves one empty row between the blocks.
    ++impl.nextRow;
    // From here on sums, running numbers and formats follow the new columns; column widths only
    // grow.
    impl.useColumns(std::move(block.columns), block.totalRow, block.totalLabelColumn, std::move(block.totalLabel));
    impl.writeHeadings();
}

// The 1-based sheet row the next addRow() will write to, as a spreadsheet program shows it; 0
// before open().
std::int64_t SheetWriter::nextRowNumber() const {
    return impl_ ? static_cast<std::int64_t>(impl_->nextRow) + 1 : 0;
}

// Only for summed columns; overrides whatever the block has summed so far and stops further
// adding.
void SheetWriter::setTotal(int column, const CellValue& value) {
    if (!impl_ || impl_->workbook == nullptr)
        throw SpreadsheetError("导出失败：文件未打开");
    Impl& impl = *impl_;
    const auto& columns = impl.layout.columns;
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size() ||
        !columns[static_cast<std::size_t>(column)].summed)
        impl.fail("第" + std::to_string(column + 1) + "列不是合计列");
    // Starts from an empty sum so values added before this call are dropped.
    Impl::Sum sum;
    sum.replaced = true;
    const ColumnKind kind = columns[static_cast<std::size_t>(column)].kind;
    // Text columns keep the text as given; a missing value leaves a blank 合计 cell. Other kinds are
    // checked and converted like row values.
    if (kind == ColumnKind::Text || kind == ColumnKind::TextKept) {
        if (!std::holds_alternative<std::monostate>(value))
            sum.text = impl.toText(value);
    } else if (kind == ColumnKind::Integer)
        sum.integer = impl.toInteger(column, value);
    else
        sum.money = impl.toMoney(column, value);
    impl.sums[static_cast<std::size_t>(column)] = sum;
}

// After this the writer counts as closed, whether writing succeeded or not.
void SheetWriter::finish() {
    if (!impl_ || impl_->workbook == nullptr)
        throw SpreadsheetError("导出失败：文件未打开");
    CLocaleScope cLocale;
    Impl& impl = *impl_;
    // The last block's 合计 row; earlier blocks' were written by startBlock().
    impl.writeTotalRow();
    // A column narrower than its longest text grows to it, up to a cap; the
    // widths are written with the file, so they may change after the rows.
    for (std::size_t c = 0; c < impl.widest.size(); ++c) {
        // Example: a column with no given width and a widest text of 12.6 is set to 12.6; one
        // measuring 70 is capped at 60; one measuring 5 stays at the default.
        const double given = impl.given[c] > 0 ? impl.given[c] : kDefaultColumnWidth;
        const double needed = std::min(impl.widest[c], kMaxColumnWidth);
        // A later block may give a column more width than the first did.
        if (needed > given || impl.given[c] > 0)
            impl.check(worksheet_set_column(impl.worksheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                            std::max(needed, given), nullptr),
                       "设置列宽");
    }
    lxw_workbook* workbook = impl.workbook;
    // workbook_close() frees the workbook whatever happens, so the pointer is dropped first and
    // abandon() cannot free it again.
    impl.workbook = nullptr; // workbook_close frees it in every case
    impl.worksheet = nullptr;
    // The file is written here: a full disk or a folder gone shows now, with
    // the system's cause.
    errno = 0;
    // errno was cleared just before, so a system error left by the close is what the message
    // reports.
    lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        const int err = errno;
        std::error_code ec;
        // A failed write removes whatever partial file it left.
        std::filesystem::remove(impl.path, ec);
        std::string reason = error == LXW_ERROR_CREATING_XLSX_FILE
                                 ? "无法创建文件（" + fileErrorCause(err) + "），文件可能正被其他程序打开，或没有写权限"
                                 : "无法写入（" + fileErrorCause(err) + "）";
        throw SpreadsheetFileError("导出文件" + quotedText(impl.path.string()) + "失败：" + reason, err);
    }
}

// Makes the folder if needed and returns a free path "word_YYYYmmdd_HHMMSS.xlsx", adding "_2",
// "_3", … while the name is taken.
std::filesystem::path exportFilePath(const std::filesystem::path& folder, std::string_view titleWord,
                                     std::time_t when) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        throw SpreadsheetError("无法创建导出文件夹" + quotedText(folder.string()));

    std::string word;
    // Control characters and characters refused in Windows file names become '_'.
    for (char c : xmlSafeText(titleWord, 100)) {
        unsigned char u = static_cast<unsigned char>(c);
        bool bad = u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
        word += bad ? '_' : c;
    }
    // Leading dots and spaces are stripped so the name is neither hidden nor blank-looking; an
    // empty result becomes "导出".
    word.erase(0, word.find_first_not_of(". "));
    if (word.empty())
        word = "导出";

    std::tm local{};
    // The stamp uses local time, as the user sees the clock.
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    std::string base = word + "_" + stamp;
    std::filesystem::path candidate = folder / (base + ".xlsx");
    // Checked against existing files only; the file is not created here.
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n)
        candidate = folder / (base + "_" + std::to_string(n) + ".xlsx");
    return candidate;
}

} // namespace korvane
