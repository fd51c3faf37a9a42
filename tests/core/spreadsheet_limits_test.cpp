// The import reader against files made to exhaust memory: far-away cells,
// endless rows, copied and countless shared strings, huge texts and tags,
// decompression bombs. Each is refused with a message saying which limit it
// passed, and the process reading it stays small. Files within the limits
// are still read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zip.h>

#include "core/spreadsheet/reader.h"
#include "support.h"

namespace korvane {
namespace {

using korvane::testing::TempDir;
using ::testing::HasSubstr;

// ---- making workbooks -------------------------------------------------------

std::string repeated(const std::string& piece, std::size_t times) {
    // The full length is reserved once, since some pieces repeat millions of times: "<row/>"
    // 2,999,999 times is about 18 MB.
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string inlineCell(const std::string& ref, const std::string& text) {
    // An empty ref leaves out the r attribute, so the reader has to place the cell by its
    // position, as the rows-without-numbers case needs.
    return "<c" + (ref.empty() ? std::string() : " r=\"" + ref + "\"") + " t=\"inlineStr\"><is><t>" + text +
           "</t></is></c>";
}

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// beforeData goes ahead of <sheetData>, where a worksheet keeps elements such as <dimension>.
std::string worksheet(const std::string& rows, const std::string& beforeData = {}) {
    return std::string("<worksheet xmlns=\"") + kMain + "\">" + beforeData + "<sheetData>" + rows +
           "</sheetData></worksheet>";
}

// The parts of a one-sheet workbook; each can be replaced or extended.
struct Parts {
    std::string sheet = worksheet("<row r=\"1\">" + inlineCell("A1", "姓名") + "</row>");
    std::string sharedStrings; // none when empty
    std::string styles;        // none when empty
    std::string moreSheets;    // more <sheet> entries in the workbook
    std::string moreRelations; // more entries in the workbook's relationships

    // The first sheet is always "Sheet1", tied to rId1. moreSheets follows it and may carry no
    // relationship at all.
    std::string workbook() const {
        return std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRelations +
               "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>" + moreSheets +
               "</sheets></workbook>";
    }
    std::string relations() const {
        // rId1 resolves to worksheets/sheet1.xml, relative to the xl/ folder that holds the
        // workbook.
        return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" +
               std::string(kRelations) + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>" + moreRelations +
               "</Relationships>";
    }
};

void writeXlsx(const std::filesystem::path& file, const Parts& parts) {
    // An empty part is left out of the archive, so a default Parts has no shared strings and no
    // styles.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"xl/workbook.xml", parts.workbook()},     {"xl/_rels/workbook.xml.rels", parts.relations()},
        {"xl/worksheets/sheet1.xml", parts.sheet}, {"xl/sharedStrings.xml", parts.sharedStrings},
        {"xl/styles.xml", parts.styles},
    };
    int error = 0;
    // ZIP_TRUNCATE replaces whatever an earlier case wrote at the same path.
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT here only returns from writeXlsx, so callers check HasFatalFailure before
    // reading the file.
    ASSERT_NE(archive, nullptr) << error;
    for (const auto& [name, content] : entries) {
        if (content.empty())
            continue;
        // libzip reads its sources when zip_close writes the archive, so the strings in entries
        // must stay alive until then, which they do as locals of this function.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, 0), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// A bomb: a worksheet whose XML holds `spaces` blanks between its rows,
// deflated by hand (a blank, then copies of 258 bytes at distance 1), so a
// few megabytes inflate to hundreds. The zip is written by hand too, since
// the entry's size in its headers is `declaredSize` — honest or not.
class BitWriter {
public:
    // Bits of a value, least significant first (header fields).
    void bits(std::uint32_t value, int count) {
        // Header fields go out least significant bit first, as DEFLATE packs them.
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1u);
    }
    // A Huffman code, most significant bit first.
    void code(std::uint32_t value, int length) {
        // Huffman codes go out most significant bit first, the reverse of header fields.
        for (int i = length - 1; i >= 0; --i)
            bit((value >> i) & 1u);
    }
    // A literal byte of the fixed Huffman table.
    void literal(unsigned char byte) {
        // In the fixed table, bytes 0–143 take 8-bit codes starting at 0x30 and bytes 144–255 take
        // 9-bit codes starting at 0x190. A blank (32) is therefore 0x50 in 8 bits.
        if (byte < 144)
            code(0x30u + byte, 8);
        else
            code(0x190u + (byte - 144u), 9);
    }
    std::string finish() {
        // A partly filled last byte is written with its unused high bits at zero.
        if (count_ > 0)
            out_ += static_cast<char>(current_);
        return out_;
    }

private:
    void bit(std::uint32_t b) {
        // Each byte fills from its least significant bit; after eight bits it is appended and the
        // next byte starts empty.
        current_ |= static_cast<unsigned char>(b << count_);
        if (++count_ == 8) {
            out_ += static_cast<char>(current_);
            current_ = 0;
            count_ = 0;
        }
    }
    std::string out_;
    unsigned char current_ = 0;
    int count_ = 0;
};

// CRC-32 with the reflected polynomial 0xEDB88320 is inverted on entry and exit, so calls chain:
// hashing a, then b, equals hashing a+b. times feeds the same bytes repeatedly, so 300 MiB of
// blanks is hashed from a 1 MiB string.
std::uint32_t crc32Update(std::uint32_t crc, const std::string& bytes, std::size_t times = 1) {
    // The 256-entry table is built on the first call and kept for later calls.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < times; ++i) {
        for (char ch : bytes)
            crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

// spaces must be at least 1, since the first blank is written as a literal before the copies.
void writeBomb(const std::filesystem::path& file, std::uint64_t spaces, bool honestSize) {
    const std::string head = worksheet("<row r=\"1\">" + inlineCell("A1", "姓名") + "</row>");
    // The blanks go between the last row and </sheetData>, so the inflated XML stays well formed.
    const std::string prefix = head.substr(0, head.find("</sheetData>"));
    const std::string suffix = "</sheetData></worksheet>";

    BitWriter deflate;
    // The stream is a single final block with fixed codes: BFINAL 1, then BTYPE 01, each written
    // low bit first.
    deflate.bits(1, 1); // the last block
    deflate.bits(1, 2); // fixed Huffman codes
    for (char c : prefix)
        deflate.literal(static_cast<unsigned char>(c));
    // The first literal blank gives the distance-1 copies a byte to repeat.
    deflate.literal(' ');
    std::uint64_t left = spaces - 1;
    // Each copy adds 258 blanks in 13 bits. For 300 MiB that is 314,572,799 blanks after the
    // first, or 1,219,274 copies, about 2 MB of deflate for 300 MiB inflated.
    for (; left >= 258; left -= 258) {
        // 0xC5 is the 8-bit code of length symbol 285, which stands for 258 with no extra bits.
        deflate.code(0xC5, 8); // length 258
        // Distance symbol 0 means distance 1: five bits with no extra bits.
        deflate.code(0, 5);    // distance 1
    }
    // The fewer than 258 blanks left go as literals; for 300 MiB that is 107 of them.
    for (; left > 0; --left)
        deflate.literal(' ');
    for (char c : suffix)
        deflate.literal(static_cast<unsigned char>(c));
    // Symbol 256 ends the block, and its fixed code is seven zero bits.
    deflate.code(0, 7); // end of block
    const std::string bomb = deflate.finish();

    // The CRC covers the inflated bytes, taken in pieces: the prefix, the whole MiB blocks of
    // blanks, the remaining blanks, then the suffix. For 300 << 20 blanks that is 300 blocks and
    // no remainder.
    std::uint32_t crc = crc32Update(0, prefix);
    const std::string block(1 << 20, ' ');
    crc = crc32Update(crc, block, spaces >> 20);
    crc = crc32Update(crc, std::string(spaces & ((1u << 20) - 1), ' '));
    crc = crc32Update(crc, suffix);
    // Without Zip64 the headers hold sizes in 32 bits, so the inflated size must stay below 4 GiB.
    const std::uint64_t size = prefix.size() + spaces + suffix.size();
    ASSERT_LT(size, 0xFFFFFFFFu);

    struct Entry {
        std::string name;
        std::uint16_t method;
        std::string data;
        std::uint32_t crc;
        std::uint32_t size;
        std::uint32_t offset = 0;
    };
    Parts parts;
    // The workbook and its relationships are stored (method 0), so their sizes and CRCs are those
    // of the plain text; only the sheet is deflated (method 8). A dishonest bomb declares its
    // compressed length as its inflated size, so only counting while inflating can catch it.
    std::vector<Entry> entries = {
        {"xl/workbook.xml", 0, parts.workbook(), crc32Update(0, parts.workbook()),
         static_cast<std::uint32_t>(parts.workbook().size())},
        {"xl/_rels/workbook.xml.rels", 0, parts.relations(), crc32Update(0, parts.relations()),
         static_cast<std::uint32_t>(parts.relations().size())},
        {"xl/worksheets/sheet1.xml", 8, bomb, crc,
         honestSize ? static_cast<std::uint32_t>(size) : static_cast<std::uint32_t>(bomb.size())},
    };
    std::string zip;
    // Zip integers are little endian: u16 writes the low byte first and u32 the low half first.
    auto u16 = [&](std::uint32_t v) {
        zip += static_cast<char>(v & 0xFF);
        zip += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // These are the fields a local header and its central directory entry share, in this order.
    // The compressed size is the data's length and the inflated size is e.size.
    auto header = [&](const Entry& e) {
        u16(20); // version needed
        u16(0);  // flags
        u16(e.method);
        u16(0);    // time
        u16(0x21); // date: 1980-01-01
        u32(e.crc);
        u32(static_cast<std::uint32_t>(e.data.size()));
        u32(e.size);
        u16(static_cast<std::uint32_t>(e.name.size()));
        u16(0); // extra field
    };
    for (Entry& e : entries) {
        // Each local header's offset is kept for its central directory entry.
        e.offset = static_cast<std::uint32_t>(zip.size());
        u32(0x04034b50);
        header(e);
        zip += e.name + e.data;
    }
    // The central directory starts right after the last entry's data.
    const auto directory = static_cast<std::uint32_t>(zip.size());
    for (const Entry& e : entries) {
        u32(0x02014b50);
        u16(20); // made by
        header(e);
        u16(0); // comment
        u16(0); // disk
        u16(0); // internal attributes
        u32(0); // external attributes
        u32(e.offset);
        zip += e.name;
    }
    const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directory;
    // The end-of-central-directory record holds disk numbers 0, the entry count on this disk and
    // in total, the directory's size and offset, and a zero-length comment.
    u32(0x06054b50);
    u16(0);
    u16(0);
    u16(static_cast<std::uint32_t>(entries.size()));
    u16(static_cast<std::uint32_t>(entries.size()));
    u32(directorySize);
    u32(directory);
    u16(0);
    // Binary mode keeps every byte as written.
    std::ofstream(file, std::ios::binary) << zip;
}

// ---- reading in a child process ---------------------------------------------

// What readSheet() did with a file in a child process, and how far the
// child's resident memory grew above what it had from its parent. The child
// may use at most 2 GiB of address space, so a reader without limits fails
// there instead of pressing the machine.
struct ChildRead {
    bool read = false;      // returned a sheet
    std::string error;      // the SpreadsheetError's message
    std::string otherError; // anything else that came out
    // This is the child's peak resident memory minus what it had at its start, in MiB.
    long grewMiB = 0;
};

// ru_maxrss is the peak resident set size, in KiB on Linux.
long maxRssKiB(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return usage.ru_maxrss;
}

// The child caps its address space, notes its starting peak, reads the file and writes "<peak KiB>
// <kind><message>" to the pipe, with kind R, E or X. The parent reads to the end, reaps the child
// with wait4 to get its peak, and subtracts. A crash or kill in the child costs only the child.
ChildRead readInChild(const std::filesystem::path& file) {
    ChildRead result;
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return result;
    }
    pid_t pid = ::fork();
    // The child ends with _exit, so it runs no atexit handlers or destructors over the state
    // copied from the parent, the test framework's included.
    if (pid == 0) {
        ::close(fds[0]);
#if !defined(__SANITIZE_ADDRESS__)
        // The cap is 2 GiB, soft and hard. Under AddressSanitizer no cap is set, since its shadow
        // memory reserves far more address space than that.
        rlimit limit{2ull << 30, 2ull << 30};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        // A new process's peak starts at what it shares with its parent.
        std::string out = std::to_string(maxRssKiB(RUSAGE_SELF)) + " ";
        try {
            readSheet(file);
            // An allocation refused by the cap throws std::bad_alloc, which arrives as X rather
            // than as a refusal.
            out += "R";
        } catch (const SpreadsheetError& e) {
            out += std::string("E") + e.what();
        } catch (const std::exception& e) {
            out += std::string("X") + e.what();
        }
        // write may take fewer bytes than offered, so it loops; a failed write ends the child
        // without an answer.
        for (std::size_t done = 0; done < out.size();) {
            ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                ::_exit(1);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent closed its write end above, so read returns 0 once the child has exited; with
    // that end open the loop would never see the end.
    std::string got;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // A read cut short by a signal is retried; an error or end of file ends the loop.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // An answer needs the space and a kind letter after it. A child that crashed or was killed
    // before writing leaves none, and the wait status is reported instead.
    std::size_t space = got.find(' ');
    if (space == std::string::npos || space + 1 == got.size()) {
        result.otherError = "the child ended without an answer, status " + std::to_string(status);
        return result;
    }
    // For example, a start of 51,200 KiB and a peak of 102,400 KiB give 50 MiB.
    result.grewMiB = (usage.ru_maxrss - std::stol(got.substr(0, space))) / 1024;
    char kind = got[space + 1];
    std::string message = got.substr(space + 2);
    if (kind == 'R')
        result.read = true;
    else if (kind == 'E')
        result.error = message;
    else
        result.otherError = message;
    return result;
}

// Far above what reading any refused file needs (the largest limit is
// 128 MiB), far below what the files ask for without limits.
constexpr long kMemoryBoundMiB = 256;

// name labels failures, make writes the file, and says is a piece of the expected refusal message.
struct HostileCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* says;
};

void expectRefusedAndSmall(const HostileCase& c, const std::filesystem::path& file) {
    c.make(file);
    // A fatal failure while making the file, such as a zip that could not be written, leaves
    // nothing worth reading.
    if (::testing::Test::HasFatalFailure())
        return;
    ChildRead r = readInChild(file);
    EXPECT_FALSE(r.read) << c.name << " was read";
    EXPECT_EQ(r.otherError, "") << c.name;
    // The refusal must name the file as well as the limit passed.
    EXPECT_THAT(r.error, HasSubstr(file.string())) << c.name;
    EXPECT_THAT(r.error, HasSubstr(c.says)) << c.name;
#if !defined(__SANITIZE_ADDRESS__)
    // This check is left out under AddressSanitizer, whose shadow memory swells the child's
    // resident size and where no cap is set.
    EXPECT_LT(r.grewMiB, kMemoryBoundMiB) << c.name;
#endif
}

// ---- the cases --------------------------------------------------------------

TEST(SheetReaderLimits, RefusesXlsxFilesBeyondTheLimitsWithoutGrowing) {
    // This is the heading row that most xlsx cases start with.
    const std::string name = "<row r=\"1\">" + inlineCell("A1", "姓名") + "</row>";
    // The files are made only when their case runs.
    auto sheet = [](std::function<std::string()> xml) {
        return [xml](const std::filesystem::path& file) {
            Parts parts;
            parts.sheet = xml();
            writeXlsx(file, parts);
        };
    };
    auto with = [](std::function<void(Parts&)> change) {
        return [change](const std::filesystem::path& file) {
            Parts parts;
            change(parts);
            writeXlsx(file, parts);
        };
    };

    // The first case spans A1 to XFD1000: 16,384 columns × 1,000 rows = 16,384,000 cells from only
    // two written cells, past the 4,000,000-cell limit.
    const HostileCase cases[] = {
        {"two cells 16384 columns and 1000 rows apart",
         sheet([&] { return worksheet(name + "<row r=\"1000\">" + inlineCell("XFD1000", "x") + "</row>"); }),
         "表格过大：超过 4000000 个单元格"},
        {"3 000 000 rows without numbers", sheet([] {
             // Rows without r count one each, so 3,000,000 rows pass the 1,048,576-row limit.
             return worksheet(repeated("<row/>", 2'999'999) + "<row>" + inlineCell("", "x") + "</row>");
         }),
         "表格过大：超过 1048576 行"},
        {"a shared string of 100 000 bytes in 2000 cells", with([&](Parts& p) {
             // One 100,000-byte shared string used by 2,000 cells makes 200,000,000 bytes of cell
             // text, past 128 MiB (134,217,728), though the file holds the string only once.
             p.sharedStrings = std::string("<sst xmlns=\"") + kMain + "\"><si><t>" +
                               std::string(100'000, 'x') + "</t></si></sst>";
             std::string copies;
             for (int row = 2; row <= 2001; ++row)
                 copies += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) +
                           "\" t=\"s\"><v>0</v></c></row>";
             p.sheet = worksheet(name + copies);
         }),
         "表格过大：文字超过 128 MB"},
        {"3 000 000 empty shared strings", with([](Parts& p) {
             // Three million shared strings must be refused under the shared-text limit even
             // though every one of them is empty.
             p.sharedStrings =
                 std::string("<sst xmlns=\"") + kMain + "\">" + repeated("<si/>", 3'000'000) + "</sst>";
         }),
         "表格过大：共享文字超过 128 MB"},
        {"a cell of 140 000 bytes", sheet([&] {
             // 140,000 bytes is past the 131,068-byte limit for one cell's text.
             return worksheet(name + "<row r=\"2\">" + inlineCell("A2", std::string(140'000, 'x')) +
                              "</row>");
         }),
         "表格过大：单元格的文字超过 131068 字节"},
        {"a tag of 2 MB", sheet([] {
             // A spans attribute of 2 << 20 bytes makes a single start tag over 1 MB.
             return worksheet("<row r=\"1\" spans=\"" + std::string(2 << 20, '1') + "\">" +
                              inlineCell("A1", "x") + "</row>");
         }),
         "中有超过 1 MB 的 XML 标记"},
        {"70 000 cell styles", with([](Parts& p) {
             // 70,000 xf entries is past the limit of 65,536.
             p.styles = std::string("<styleSheet xmlns=\"") + kMain + "\"><cellXfs>" +
                        repeated("<xf numFmtId=\"0\"/>", 70'000) + "</cellXfs></styleSheet>";
         }),
         "表格过大：单元格样式超过 65536 个"},
        {"70 000 number formats", with([](Parts& p) {
             std::string formats;
             for (int id = 0; id < 70'000; ++id)
                 formats += "<numFmt numFmtId=\"" + std::to_string(id + 200) + "\" formatCode=\"0\"/>";
             p.styles = std::string("<styleSheet xmlns=\"") + kMain + "\"><numFmts>" + formats +
                        "</numFmts></styleSheet>";
         }),
         "表格过大：数字格式超过 65536 个"},
        {"70 000 sheets", with([](Parts& p) { p.moreSheets = repeated("<sheet name=\"x\"/>", 70'000); }),
         "表格过大：工作表超过 65536 个"},
        {"70 000 relationships", with([](Parts& p) {
             // 70,000 extra relationships is past the limit of 65,536.
             p.moreRelations = repeated("<Relationship Id=\"x\" Target=\"x.xml\"/>", 70'000);
         }),
         "表格过大：关系超过 65536 个"},
        {"a bomb of 300 MB that says so",
         [](const std::filesystem::path& file) { writeBomb(file, 300ull << 20, true); },
         "表格过大：解压后超过 256 MB"},
        {"a bomb of 300 MB that claims 4 MB",
         [](const std::filesystem::path& file) { writeBomb(file, 300ull << 20, false); },
         "表格过大：解压后超过 256 MB"},
    };
    // Every case writes hostile.xlsx in the same folder, replacing the previous case's file.
    TempDir dir;
    for (const HostileCase& c : cases)
        expectRefusedAndSmall(c, dir.path() / "hostile.xlsx");
}

TEST(SheetReaderLimits, RefusesCsvFilesBeyondTheLimits) {
    // The bytes are written exactly, in binary mode.
    auto text = [](std::string bytes) {
        return [bytes](const std::filesystem::path& file) { std::ofstream(file, std::ios::binary) << bytes; };
    };
    const HostileCase cases[] = {
        {"16 385 columns", text("a\n" + std::string(16'384, ',') + "x\n"), "表格过大：超过 16384 列"},
        {"1 048 577 lines", text(std::string(1'048'576, '\n') + "x\n"), "表格过大：超过 1048576 行"},
        {"a file of 200 MB",
         [](const std::filesystem::path& file) {
             std::ofstream(file) << "a,b\n";
             // Extending the four bytes with zeros to 200 MiB makes the file too large by size
             // alone.
             std::filesystem::resize_file(file, 200ull << 20); // sparse: no disk space taken
         },
         "表格过大：文件超过 128 MB"},
    };
    TempDir dir;
    for (const HostileCase& c : cases)
        expectRefusedAndSmall(c, dir.path() / "hostile.csv");
}

// An .xls file declares its sheet's size, and FreeXL lays out a table that
// large before it reads a cell.
TEST(SheetReaderLimits, RefusesXlsDeclaringAHugeSheet) {
#if defined(__SANITIZE_ADDRESS__)
    // Without readInChild's address-space cap, a reader laying out the declared sheet could press
    // the machine, so the case is skipped.
    GTEST_SKIP() << "the reading process's memory is not capped under AddressSanitizer";
#endif
    const HostileCase huge = {
        "a fixture whose first sheet declares 65536 rows and 256 columns",
        [](const std::filesystem::path& file) {
            // The fixture is read whole and one record is patched in place. A fixture without that
            // record fails the ASSERT, and expectRefusedAndSmall then reads nothing.
            std::ifstream in(std::filesystem::path(KORVANE_FIXTURES_DIR) / "persons_xlwt.xls",
                             std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // DIMENSIONS (0x0200, 14 bytes): rows 0..5, columns 0..7 of Sheet1.
            const std::string declared("\x00\x02\x0e\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00\x07\x00",
                                       16);
            const std::string huge("\x00\x02\x0e\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x01", 16);
            std::size_t at = bytes.find(declared);
            ASSERT_NE(at, std::string::npos);
            // Both records are 16 bytes, so every later offset in the file stays valid.
            bytes.replace(at, huge.size(), huge);
            std::ofstream(file, std::ios::binary) << bytes;
        },
        "表格过大：读取需要超过 192 MB 内存"};
    TempDir dir;
    expectRefusedAndSmall(huge, dir.path() / "huge.xls");
}

// The limits are those of the format: a sheet may reach its last row and
// its last column, and sizes a file only claims cost nothing.
TEST(SheetReaderLimits, ReadsSheetsUpToTheLimits) {
    TempDir dir;
    auto file = dir.path() / "edge.xlsx";
    const std::string name = "<row r=\"1\">" + inlineCell("A1", "姓名") + "</row>";

    Parts claims;
    // The dimension claims the whole grid of 16,384 × 1,048,576 cells, but only A1 exists. The
    // claim must cost nothing, and the sheet reads as one heading and no rows.
    claims.sheet = worksheet(name, "<dimension ref=\"A1:XFD1048576\"/>");
    writeXlsx(file, claims);
    SheetData sheet = readSheet(file);
    EXPECT_THAT(sheet.headings, ::testing::ElementsAre("姓名"));
    EXPECT_TRUE(sheet.rows.empty());

    Parts lastRow;
    // Row 1,048,576 is the format's last. Rows 2 to 1,048,576 come back, 1,048,575 of them, with
    // the empty ones included.
    lastRow.sheet = worksheet(name + "<row r=\"1048576\">" + inlineCell("A1048576", "末行") + "</row>");
    writeXlsx(file, lastRow);
    sheet = readSheet(file);
    ASSERT_EQ(sheet.rows.size(), 1'048'575u);
    EXPECT_THAT(sheet.rows.back(), ::testing::ElementsAre("末行"));

    Parts lastColumn;
    // XFD is column 16,384, the last one; the headings between A and XFD come back empty.
    lastColumn.sheet =
        worksheet("<row r=\"1\">" + inlineCell("A1", "姓名") + inlineCell("XFD1", "末列") + "</row>");
    writeXlsx(file, lastColumn);
    sheet = readSheet(file);
    ASSERT_EQ(sheet.headings.size(), 16'384u);
    EXPECT_EQ(sheet.headings.front(), "姓名");
    EXPECT_EQ(sheet.headings.back(), "末列");
}

} // namespace
} // namespace korvane
