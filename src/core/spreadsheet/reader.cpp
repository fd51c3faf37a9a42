#include "core/spreadsheet/reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/spreadsheet/readerdetail.h"
#include "core/spreadsheet/utf8.h"
#include "core/text/dates.h"
#include "core/text/gbk.h"

namespace korvane {

namespace spreadsheet_detail {

void readFailure(const std::filesystem::path& path, const std::string& what) {
    throw SpreadsheetError("无法读取文件" + quotedText(path.string()) + "：" + what);
}

void tooLarge(const std::filesystem::path& path, const std::string& what) {
    readFailure(path, "表格过大：" + what);
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

void SheetBuilder::set(std::uint32_t row, std::uint32_t column, std::string text) {
    if (text.empty())
        return;
    if (row >= kMaxRows)
        tooLarge(path_, "超过 " + std::to_string(kMaxRows) + " 行");
    if (column >= kMaxColumns)
        tooLarge(path_, "超过 " + std::to_string(kMaxColumns) + " 列");
    // The table this cell would make, checked before anything grows.
    std::uint32_t first = rows_.empty() ? row : std::min(rows_.begin()->first, row);
    std::uint32_t last = rows_.empty() ? row : std::max(rows_.rbegin()->first, row);
    std::uint32_t width = std::max(width_, column + 1);
    if (static_cast<std::uint64_t>(last - first + 1) * width > kMaxCells)
        tooLarge(path_, "超过 " + std::to_string(kMaxCells) + " 个单元格");

    std::vector<std::string>& cells = rows_[row];
    std::uint64_t held = column < cells.size() ? cells[column].size() : 0;
    if (textBytes_ - held + text.size() > kMaxTextBytes)
        tooLarge(path_, "文字超过 " + std::to_string(kMaxTextBytes >> 20) + " MB");
    textBytes_ = textBytes_ - held + text.size();
    width_ = width;
    if (column >= cells.size()) {
        // Never more room than the table's width, so a row costs at most
        // what its part of the laid-out table costs.
        if (cells.capacity() <= column)
            cells.reserve(width_);
        cells.resize(column + 1);
    }
    cells[column] = std::move(text); // the same cell again: the last one counts
}

SheetData SheetBuilder::take() {
    SheetData sheet;
    if (rows_.empty())
        return sheet;
    std::uint32_t first = rows_.begin()->first;
    std::uint32_t last = rows_.rbegin()->first;
    auto next = rows_.begin();
    auto dense = [&](std::uint32_t row) {
        std::vector<std::string> cells;
        if (next != rows_.end() && next->first == row)
            cells = std::move((next++)->second);
        cells.resize(width_);
        return cells;
    };
    sheet.headings = dense(first);
    sheet.headingRow = static_cast<std::size_t>(first) + 1;
    sheet.rows.reserve(last - first);
    for (std::uint32_t row = first + 1; row <= last; ++row)
        sheet.rows.push_back(dense(row));
    rows_.clear();
    textBytes_ = 0;
    return sheet;
}

DateKind builtInFormatKind(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 ||
        id == 58)
        return DateKind::Date;
    if (id == 22)
        return DateKind::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return DateKind::Time;
    return DateKind::None;
}

DateKind formatCodeKind(std::string_view code) {
    bool date = false, time = false, month = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == ';')
            break; // the first section decides
        if (c == '"') {
            std::size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos)
                break;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i; // an escaped character, a space as wide as one, a fill character
        } else if (c == '[') {
            std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos)
                break;
            std::string_view inside = code.substr(i + 1, close - i - 1);
            // [h], [mm], [ss]: elapsed time; anything else is a colour, a
            // locale or a condition.
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos)
                time = true;
            i = close;
        } else {
            switch (c) {
            case 'y':
            case 'Y':
            case 'd':
            case 'D':
                date = true;
                break;
            case 'h':
            case 'H':
            case 's':
            case 'S':
                time = true;
                break;
            case 'm':
            case 'M':
                month = true;
                break;
            default:
                break;
            }
        }
    }
    if (code.substr(0, 7) == "General")
        return DateKind::None;
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    if (time)
        return DateKind::Time;
    return month ? DateKind::Date : DateKind::None;
}

std::string serialToText(double serial, bool date1904, DateKind kind) {
    // 9999-12-31 is day 2958465 of the 1900 system.
    if (!(serial >= 0) || serial >= 2958466)
        return {};
    long long seconds = std::llround(serial * 86400.0);
    long long days = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    char time[16];
    std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", secondOfDay / 3600, secondOfDay / 60 % 60,
                  secondOfDay % 60);
    if (kind == DateKind::Time)
        return time;

    std::string date;
    if (date1904) {
        date = formatDate(addDays(Date{1904, 1, 1}, static_cast<int>(days)));
    } else if (days == 0) {
        return {}; // "1900-01-00" is no date
    } else if (days == 60) {
        date = "1900-02-29"; // the day the 1900 system counts though it never was
    } else {
        // Day 1 is 1900-01-01; from day 61 on, one day more for the 29th above.
        date =
            formatDate(addDays(days < 60 ? Date{1899, 12, 31} : Date{1899, 12, 30}, static_cast<int>(days)));
    }
    if (kind == DateKind::DateTime && secondOfDay != 0)
        return date + " " + time;
    return date;
}

std::string dropMidnight(std::string text) {
    if (text.size() == 19 && text.compare(10, 9, " 00:00:00") == 0)
        text.resize(10);
    return text;
}

std::string shortestNumber(double value) {
    std::array<char, 512> buffer{};
    // Plain digits for the magnitudes of amounts, counts, phone and card
    // numbers ("13900000000", not "1.39e+10"); an exponent only beyond them.
    double magnitude = std::fabs(value);
    bool plain = magnitude == 0 || (magnitude >= 1e-9 && magnitude < 1e21);
    auto [end, ec] =
        plain ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed)
              : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), ec == std::errc() ? end : buffer.data());
}

} // namespace spreadsheet_detail

namespace {

using namespace spreadsheet_detail;

enum class FileKind { Xlsx, Xls, Csv };

FileKind detectKind(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        readFailure(path, "文件不存在");
    if (std::filesystem::is_directory(path, ec))
        readFailure(path, "这是一个文件夹");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        readFailure(path, "无法打开文件，可能没有读取权限");
    std::array<unsigned char, 8> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got == 0)
        readFailure(path, "文件是空的");
    static constexpr std::array<unsigned char, 8> kOle2 = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (got >= 4 && head[0] == 'P' && head[1] == 'K' && (head[2] == 3 || head[2] == 5) &&
        (head[3] == 4 || head[3] == 6))
        return FileKind::Xlsx;
    if (got == 8 && head == kOle2)
        return FileKind::Xls;
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".csv")
        return FileKind::Csv;
    readFailure(path, "不是 Excel 工作簿（.xlsx、.xls）或 CSV 文件，文件可能已损坏");
}

// ---- .xls -----------------------------------------------------------------

// The memory the child process that reads an .xls file may take on top of
// what it starts with. FreeXL lays out a table for the size a sheet
// declares (16 bytes a cell: 256 MiB for 65 536 rows x 256 columns, even in
// a file of a few kilobytes); an office's .xls import needs a fraction of
// this.
constexpr std::uint64_t kMaxXlsReadBytes = 192ull << 20;

[[noreturn]] void tooLargeXls(const std::filesystem::path& path) {
    tooLarge(path, "读取需要超过 " + std::to_string(kMaxXlsReadBytes >> 20) + " MB 内存");
}

// GCC says AddressSanitizer is on with __SANITIZE_ADDRESS__, clang (the
// fuzz targets) with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_ADDRESS_SANITIZER 1
#endif
#endif

// Caps the data segment of the calling (child) process at its present size
// plus kMaxXlsReadBytes; an allocation beyond fails. Not under
// AddressSanitizer, which maps memory of its own and aborts on a failed
// allocation.
void limitChildMemory() {
#if !defined(KORVANE_ADDRESS_SANITIZER)
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmData:", 0) != 0)
            continue;
        std::uint64_t kib = std::strtoull(line.c_str() + 7, nullptr, 10);
        rlim_t limit = static_cast<rlim_t>(kib * 1024 + kMaxXlsReadBytes);
        rlimit data{limit, limit};
        ::setrlimit(RLIMIT_DATA, &data);
        return;
    }
#endif
}

class XlsFile {
public:
    explicit XlsFile(const std::filesystem::path& path) : path_(path) {
        errno = 0; // see failure()
        int status = freexl_open(path.c_str(), &handle_);
        if (status != FREEXL_OK) {
            std::string reason;
            switch (status) {
            case FREEXL_INSUFFICIENT_MEMORY:
                close();
                tooLargeXls(path);
            case FREEXL_INVALID_CHARACTER:
            case FREEXL_UNSUPPORTED_CHARSET:
                reason = "文件中的文字编码无法转换";
                break;
            default:
                reason = "文件已损坏或不是有效的 .xls 工作簿（错误码 " + std::to_string(status) + "）";
                break;
            }
            close();
            failure(reason);
        }
        unsigned int password = FREEXL_BIFF_PLAIN;
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
            password == FREEXL_BIFF_OBFUSCATED) {
            close();
            readFailure(path, "文件有密码保护，请先在电子表格程序中去掉密码");
        }
    }
    ~XlsFile() { close(); }
    XlsFile(const XlsFile&) = delete;
    XlsFile& operator=(const XlsFile&) = delete;

    std::vector<std::string> sheetNames() const {
        unsigned int count = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            failure("文件已损坏：无法读出工作表");
        std::vector<std::string> names;
        for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name) != FREEXL_OK)
                failure("文件已损坏：无法读出工作表名");
            names.emplace_back(name != nullptr ? name : "");
        }
        return names;
    }

    SheetData read(std::string_view sheetName) const {
        std::vector<std::string> names = sheetNames();
        if (names.empty())
            readFailure(path_, "工作簿中没有工作表");
        std::size_t index = 0;
        if (!sheetName.empty()) {
            auto found = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
                return equalsIgnoringAsciiCase(name, sheetName);
            });
            if (found == names.end())
                readFailure(path_, "没有名为" + quotedText(sheetName) + "的工作表");
            index = static_cast<std::size_t>(found - names.begin());
        }
        if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK)
            failure("文件已损坏：无法打开工作表" + quotedText(names[index]));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK)
            failure("文件已损坏：无法读出工作表的大小");

        SheetBuilder builder(path_);
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle_, row, column, &cell) != FREEXL_OK)
                    failure("文件已损坏：无法读出第 " + std::to_string(row + 1) + " 行的单元格");
                builder.set(row, column, cellText(cell));
            }
        }
        return builder.take();
    }

private:
    // FreeXL reports an allocation it was refused (see limitChildMemory())
    // as a damaged file, or not at all until a later call; the refused
    // allocation left ENOMEM in errno.
    [[noreturn]] void failure(const std::string& what) const {
        if (errno == ENOMEM)
            tooLargeXls(path_);
        readFailure(path_, what);
    }

    static std::string cellText(const FreeXL_CellValue& cell) {
        switch (cell.type) {
        case FREEXL_CELL_INT:
            return std::to_string(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return shortestNumber(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_TIME:
            return cell.value.text_value != nullptr ? cell.value.text_value : "";
        case FREEXL_CELL_DATETIME:
            return dropMidnight(cell.value.text_value != nullptr ? cell.value.text_value : "");
        default:
            return {};
        }
    }

    void close() {
        if (handle_ != nullptr)
            freexl_close(handle_);
        handle_ = nullptr;
    }

    std::filesystem::path path_;
    const void* handle_ = nullptr;
};

// FreeXL 1.0.6 can crash inside freexl_open() on a damaged file (seen when
// feeding it garbled copies of a good one). So .xls files are read in a
// child process: the child opens the file with FreeXL and sends the result
// (or its error message) back through a pipe; a child that crashes, hangs or
// sends nothing makes a "damaged file" error here instead of taking the
// program down. The child only reads the file, allocates and writes to the
// pipe, then ends with _exit().

void putCount(std::string& out, std::size_t n) {
    auto value = static_cast<std::uint32_t>(n);
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putText(std::string& out, const std::string& text) {
    putCount(out, text.size());
    out += text;
}

void putTexts(std::string& out, const std::vector<std::string>& texts) {
    putCount(out, texts.size());
    for (const std::string& text : texts)
        putText(out, text);
}

class PayloadReader {
public:
    PayloadReader(const std::string& data, const std::filesystem::path& path) : data_(data), path_(path) {}

    std::size_t count() {
        std::uint32_t value = 0;
        need(sizeof value);
        std::memcpy(&value, data_.data() + pos_, sizeof value);
        pos_ += sizeof value;
        return value;
    }
    std::string text() {
        std::size_t size = count();
        need(size);
        std::string result = data_.substr(pos_, size);
        pos_ += size;
        return result;
    }
    std::vector<std::string> texts() {
        std::size_t n = count();
        std::vector<std::string> result;
        for (std::size_t i = 0; i < n; ++i)
            result.push_back(text());
        return result;
    }

private:
    void need(std::size_t size) {
        if (data_.size() - pos_ < size)
            readFailure(path_, "文件已损坏或不是有效的 .xls 工作簿");
    }
    const std::string& data_;
    const std::filesystem::path& path_;
    std::size_t pos_ = 1; // after the status byte
};

// Runs work() in a child process and returns what it produced. The child's
// SpreadsheetError comes out here as the same error.
template <class Work> std::string runInChild(const std::filesystem::path& path, Work work) {
    constexpr int kQuietMilliseconds = 120'000; // a child silent this long is stopped
    int fds[2];
    if (::pipe(fds) != 0)
        readFailure(path, "无法创建读取进程");
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        readFailure(path, "无法创建读取进程");
    }
    if (pid == 0) {
        ::close(fds[0]);
        limitChildMemory();
        std::string payload;
        try {
            payload = "O" + work();
        } catch (const SpreadsheetError& e) {
            payload = std::string("E") + e.what();
        } catch (const std::bad_alloc&) {
            try {
                tooLargeXls(path);
            } catch (const SpreadsheetError& e) {
                payload = std::string("E") + e.what();
            }
        } catch (...) {
            payload = "E";
        }
        for (std::size_t done = 0; done < payload.size();) {
            ssize_t n = ::write(fds[1], payload.data() + done, payload.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(1);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }

    ::close(fds[1]);
    std::string payload;
    bool stopped = false;
    char buffer[65536];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        int ready = ::poll(&p, 1, kQuietMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            ::kill(pid, SIGKILL);
            stopped = true;
            break;
        }
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        payload.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    bool clean = !stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !payload.empty();
    if (!clean)
        readFailure(path, stopped ? "读取超时，文件可能已损坏" : "文件已损坏或不是有效的 .xls 工作簿");
    if (payload[0] == 'E')
        throw SpreadsheetError(payload.size() > 1 ? payload.substr(1)
                                                  : "无法读取文件" + quotedText(path.string()));
    return payload;
}

SheetData readXls(const std::filesystem::path& path, std::string_view sheetName) {
    std::string payload = runInChild(path, [&] {
        SheetData sheet = XlsFile(path).read(sheetName);
        std::string out;
        putTexts(out, sheet.headings);
        putCount(out, sheet.headingRow);
        putCount(out, sheet.rows.size());
        for (const auto& row : sheet.rows)
            putTexts(out, row);
        return out;
    });
    PayloadReader in(payload, path);
    SheetData sheet;
    sheet.headings = in.texts();
    sheet.headingRow = in.count();
    std::size_t rows = in.count();
    for (std::size_t i = 0; i < rows; ++i)
        sheet.rows.push_back(in.texts());
    return sheet;
}

std::vector<std::string> readXlsSheetNames(const std::filesystem::path& path) {
    std::string payload = runInChild(path, [&] {
        std::string out;
        putTexts(out, XlsFile(path).sheetNames());
        return out;
    });
    PayloadReader in(payload, path);
    return in.texts();
}

// ---- .csv -----------------------------------------------------------------

std::string readCsvText(const std::filesystem::path& path) {
    // The whole file is held as text: one beyond the text limit is refused
    // before it is read.
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxTextBytes)
        tooLarge(path, "文件超过 " + std::to_string(kMaxTextBytes >> 20) + " MB");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        readFailure(path, "无法打开文件，可能没有读取权限");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        readFailure(path, "读取文件出错");
    if (bytes.find('\0') != std::string::npos)
        readFailure(path, "不是文本格式的 CSV 文件");
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return xmlSafeText(std::string_view(bytes).substr(3), std::string::npos);
    if (isValidUtf8(bytes))
        return bytes;
    return gbkToUtf8(bytes);
}

// The separator of a CSV file: the one of ',', ';' and tab that its first
// line holds most often outside quotes; a comma when it holds none (a sheet
// of one column) or on a tie.
char csvSeparator(std::string_view text) {
    std::size_t commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted; // "" inside quotes toggles twice: no change
        else if (quoted)
            continue;
        else if (c == '\n' || c == '\r')
            break;
        else if (c == ',')
            ++commas;
        else if (c == ';')
            ++semicolons;
        else if (c == '\t')
            ++tabs;
    }
    if (semicolons > commas && semicolons >= tabs)
        return ';';
    if (tabs > commas && tabs > semicolons)
        return '\t';
    return ',';
}

SheetData readCsv(const std::filesystem::path& path) {
    std::string text = readCsvText(path);
    const char separator = csvSeparator(text);
    SheetBuilder builder(path);
    std::uint32_t row = 0, column = 0;
    std::uint32_t quoteRow = 0; // where an open quote began, for the message
    std::string field;
    bool quoted = false;
    bool rowHasContent = false; // anything (even "") since the last line break
    auto endField = [&] {
        builder.set(row, column, std::move(field));
        field.clear();
        ++column;
    };
    auto endRow = [&] {
        endField();
        ++row;
        column = 0;
        rowHasContent = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == separator) {
            endField();
            rowHasContent = true;
            continue;
        }
        switch (c) {
        case '"':
            quoted = true;
            quoteRow = row;
            rowHasContent = true;
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endRow();
            break;
        case '\n':
            endRow();
            break;
        default:
            field += c;
            rowHasContent = true;
            break;
        }
    }
    if (quoted)
        readFailure(path, "CSV 文件第 " + std::to_string(quoteRow + 1) + " 行的引号没有结束");
    if (rowHasContent)
        endField();
    return builder.take();
}

} // namespace

SheetData readSheet(const std::filesystem::path& path, std::string_view sheetName) {
    switch (detectKind(path)) {
    case FileKind::Xlsx:
        return readXlsx(path, sheetName);
    case FileKind::Xls:
        return readXls(path, sheetName);
    case FileKind::Csv:
        return readCsv(path);
    }
    return {};
}

std::vector<std::string> sheetNames(const std::filesystem::path& path) {
    switch (detectKind(path)) {
    case FileKind::Xlsx:
        return xlsxSheetNames(path);
    case FileKind::Xls:
        return readXlsSheetNames(path);
    case FileKind::Csv:
        return {path.stem().string()};
    }
    return {};
}

} // namespace korvane
