// The spreadsheet export (layout, values, totals, numbers under a
// comma-decimal locale, file names) and the import reader (.xlsx, .xls, .csv,
// damaged files).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <zip.h>

#include "core/spreadsheet/reader.h"
#include "core/spreadsheet/sheetwriter.h"
#include "core/text/gbk.h"
#include "support.h"

namespace korvane {
namespace {

using korvane::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Rows = std::vector<std::vector<std::string>>;

const std::filesystem::path kFixtures = KORVANE_FIXTURES_DIR;

// ---- looking into a written file ------------------------------------------

using korvane::testing::zipEntry;

// Reads the whole file as bytes, NULs included.
std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Returns capture group 1 of the first match, or "" when nothing matches, so each pattern needs
// one group.
std::string firstMatch(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

// Collects group 1 of every match, left to right.
std::vector<std::string> allMatches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

// Turns a 0-based column index into letters, in base 26 with no zero digit: 0 gives "A", 25 "Z"
// and 26 "AA". For 28, n = 29 gives 'C', then n = 1 gives 'A', so the result is "AC".
std::string columnName(int column) {
    std::string name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// How a cell looks, from the sheet's and the style part's XML.
struct Look {
    bool present = false;
    bool bordered = false; // thin on all four sides
    bool bold = false;
    bool centred = false;
    double fontSize = 0;
    std::string fontName;
    std::string numberFormat; // "" for General
};

// The sheet and style parts are read once, and their fonts, borders and cell formats are listed in
// file order. A cell's style index, and the fontId and borderId of its format, then index straight
// into these lists.
class WrittenSheet {
public:
    explicit WrittenSheet(const std::filesystem::path& file)
        : sheet(zipEntry(file, "xl/worksheets/sheet1.xml")), styles_(zipEntry(file, "xl/styles.xml")) {
        // Only fonts written as a bare <font> tag are found, and their order is their fontId.
        for (const std::string& font : allMatches(styles_, "<font>(.*?)</font>"))
            fonts_.push_back(font);
        for (const std::string& border : allMatches(styles_, "<border>(.*?)</border>"))
            borders_.push_back(border);
        std::string xfs = firstMatch(styles_, "<cellXfs[^>]*>(.*?)</cellXfs>");
        // Group 1 is an <xf> without its name, either self-closing or with children such as
        // <alignment>. A "/" is allowed inside it only when no ">" follows.
        xfs_ = allMatches(xfs, "<xf ((?:[^>/]|/(?!>))*(?:/>|>.*?</xf>))");
    }

    // The <c> element of a cell, empty when the sheet has none.
    std::string cell(const std::string& ref) const {
        // The closing quote after ref keeps "A1" from matching "A10".
        return firstMatch(sheet, "(<c r=\"" + ref + "\"(?:[^>/]|/(?!>))*(?:/>|>.*?</c>))");
    }

    Look look(const std::string& ref) const {
        Look look;
        std::string c = cell(ref);
        if (c.empty())
            return look;
        look.present = true;
        // A cell without an s attribute uses format 0.
        std::string s = firstMatch(c, "s=\"(\\d+)\"");
        // at() throws on an index the lists do not hold, so a bad style becomes a test error
        // rather than a read past the end.
        const std::string& xf = xfs_.at(s.empty() ? 0 : std::stoul(s));
        const std::string& font = fonts_.at(std::stoul(firstMatch(xf, "fontId=\"(\\d+)\"")));
        const std::string& border = borders_.at(std::stoul(firstMatch(xf, "borderId=\"(\\d+)\"")));
        // A border counts only when all four sides are thin.
        look.bordered = border.find("<left style=\"thin\"") != std::string::npos &&
                        border.find("<right style=\"thin\"") != std::string::npos &&
                        border.find("<top style=\"thin\"") != std::string::npos &&
                        border.find("<bottom style=\"thin\"") != std::string::npos;
        look.bold = font.find("<b/>") != std::string::npos;
        look.centred = xf.find("horizontal=\"center\"") != std::string::npos;
        look.fontSize = std::stod(firstMatch(font, "<sz val=\"([0-9.]+)\""));
        look.fontName = firstMatch(font, "<name val=\"([^\"]*)\"");
        std::string numFmtId = firstMatch(xf, "numFmtId=\"(\\d+)\"");
        // Format 0 is General. Any other id is looked up among the <numFmt> entries, so a built-in
        // id without such an entry gives "".
        if (numFmtId != "0")
            look.numberFormat =
                firstMatch(styles_, "<numFmt numFmtId=\"" + numFmtId + "\" formatCode=\"([^\"]*)\"");
        return look;
    }

    // Every cell of columns A..lastColumn in rows first..last has borders and
    // font size 9.
    void expectBorderedRange(int lastColumn, int first, int last) const {
        // Columns are 0-based and rows 1-based, and both bounds are included.
        for (int row = first; row <= last; ++row) {
            for (int column = 0; column <= lastColumn; ++column) {
                std::string ref = columnName(column) + std::to_string(row);
                Look l = look(ref);
                EXPECT_TRUE(l.present && l.bordered) << ref;
                EXPECT_EQ(l.fontSize, 9) << ref;
            }
        }
    }

    // This is the sheet's raw XML, for checks on elements that Look does not cover.
    const std::string sheet;

private:
    std::string styles_;
    std::vector<std::string> fonts_, borders_, xfs_;
};

// ---- the two layouts of the program's exports -------------------------------

const char* const kOrgTitle = "测试单位车辆信息";

// The car query's export: columns A to U.
SheetLayout carQueryLayout() {
    // The layout has twenty-one columns, A to U: the running number, 4 texts, 7 kept texts, 3
    // money columns, a kept text, a money column and 4 texts.
    SheetLayout layout;
    layout.title = kOrgTitle;
    layout.columns.push_back(runningNumberColumn(true));
    for (const char* heading : {"车牌号", "品牌", "型号", "颜色"})
        layout.columns.push_back(textColumn(heading));
    for (const char* heading :
         {"发动机号", "车架号", "年检到期", "保险到期", "保养到期", "营运到期", "购买日期"})
        layout.columns.push_back(textKeptColumn(heading));
    for (const char* heading : {"购车总款", "月租金", "公里成本"})
        layout.columns.push_back(moneyColumn(heading));
    layout.columns.push_back(textKeptColumn("加油卡号"));
    layout.columns.push_back(moneyColumn("油卡余额"));
    for (const char* heading : {"类型", "车队名称", "驾驶员", "备注"})
        layout.columns.push_back(textColumn(heading));
    return layout;
}

// Holds one value per car-query column. The first is left empty for the writer's running number,
// the monthly rent at index 13 stays empty, and 油卡余额 is handed over as the text "350.5" in a money
// column.
std::vector<CellValue> car(const char* plate, const char* date, const char* price, const char* note) {
    std::string d = date;
    return {std::monostate{},
            std::string(plate),
            std::string("红旗"),
            std::string("H5"),
            std::string("黑"),
            std::string("00123"),
            std::string("LFV0001"),
            d,
            d,
            d,
            d,
            d,
            Money::parse(price),
            std::monostate{},
            Money::parse("0.8"),
            std::string("0001"),
            std::string("350.5"),
            std::string("轿车"),
            std::string("一车队"),
            std::string("张三"),
            std::string(note)};
}

// The vehicle-use export: columns A to AC with the 合计 row; 里程数, 成本费 and
// 合计 computed from the row.
enum Col {
    // These index vehicleUseLayout's columns: 出发里程数 17, 返回里程数 22, 公里成本 23, the computed 里程数 24,
    // 成本费 25 and 合计 26, then 用时分钟 27.
    kBCount = 17,
    kFCount = 22,
    kCostPerKm = 23,
    kDistance = 24,
    kCost = 25,
    kTotal = 26,
    kMinutes = 27
};

SheetLayout vehicleUseLayout() {
    struct ColumnDef {
        const char* heading;
        ColumnKind kind;
        bool summed;
    };
    // The layout has twenty-nine columns, A to AC. The summed ones are the three fees, 里程数, 成本费,
    // 合计 and 用时分钟.
    const ColumnDef defs[] = {
        {"序号", ColumnKind::RunningNumber, false}, {"用车单号", ColumnKind::TextKept, false},
        {"用车日期", ColumnKind::TextKept, false},  {"用车类型", ColumnKind::Text, false},
        {"车队名称", ColumnKind::Text, false},      {"车牌号", ColumnKind::Text, false},
        {"驾驶员", ColumnKind::Text, false},        {"部门名称", ColumnKind::Text, false},
        {"使用人", ColumnKind::Text, false},        {"具体事宜", ColumnKind::Text, false},
        {"路桥费", ColumnKind::Money, true},        {"停车费", ColumnKind::Money, true},
        {"其它费用", ColumnKind::Money, true},      {"费用说明", ColumnKind::Text, false},
        {"出发地", ColumnKind::Text, false},        {"出发日期", ColumnKind::TextKept, false},
        {"出发时间", ColumnKind::TextKept, false},  {"出发里程数", ColumnKind::Integer, false},
        {"目的地", ColumnKind::Text, false},        {"返回地", ColumnKind::Text, false},
        {"返回日期", ColumnKind::TextKept, false},  {"返回时间", ColumnKind::TextKept, false},
        {"返回里程数", ColumnKind::Integer, false}, {"公里成本", ColumnKind::Decimal, false},
        {"里程数", ColumnKind::Integer, true},      {"成本费", ColumnKind::Money, true},
        {"合计", ColumnKind::Money, true},          {"用时分钟", ColumnKind::Integer, true},
        {"备注", ColumnKind::Text, false},
    };
    SheetLayout layout;
    layout.title = "测试单位用车表";
    for (const ColumnDef& def : defs) {
        SheetColumn column;
        column.heading = def.heading;
        column.kind = def.kind;
        column.summed = def.summed;
        layout.columns.push_back(column);
    }
    layout.columns[0].centred = true;
    layout.columns[0].width = 4;
    // 里程数 is the return odometer minus the departure odometer, for example 150 − 100 = 50.
    layout.columns[kDistance].compute = [](const std::vector<CellValue>& row) -> CellValue {
        return std::get<std::int64_t>(row[kFCount]) - std::get<std::int64_t>(row[kBCount]);
    };
    // This reads row[kDistance], which holds a value only after the column before it has been
    // computed, so computed columns must be filled left to right. For example, 50 × 0.8 gives 40.
    layout.columns[kCost].compute = [](const std::vector<CellValue>& row) -> CellValue {
        return std::get<Money>(row[kCostPerKm]) * std::get<std::int64_t>(row[kDistance]);
    };
    // 合计 is the fees in columns 10 to 12 plus 成本费, for example 10 + 5 + 0 + 40 = 55.
    layout.columns[kTotal].compute = [](const std::vector<CellValue>& row) -> CellValue {
        return std::get<Money>(row[10]) + std::get<Money>(row[11]) + std::get<Money>(row[12]) +
               std::get<Money>(row[kCost]);
    };
    layout.totalRow = true;
    return layout;
}

std::vector<CellValue> trip(const char* number, const char* tolls, const char* parking, const char* other,
                            std::int64_t from, std::int64_t to, const char* perKm, CellValue minutes) {
    // All twenty-nine cells start empty unless set here, and the computed columns 24 to 26 are
    // left for the writer.
    std::vector<CellValue> row(29);
    row[1] = std::string(number);
    row[2] = std::string("2014-05-01");
    row[3] = std::string("公务");
    row[5] = std::string("京A0001");
    row[10] = Money::parse(tolls);
    row[11] = Money::parse(parking);
    row[12] = Money::parse(other);
    row[15] = std::string("2014-05-01");
    row[16] = std::string("08:30");
    row[kBCount] = from;
    row[kFCount] = to;
    row[kCostPerKm] = Money::parse(perKm);
    // minutes may be std::monostate, an empty cell that the total skips.
    row[kMinutes] = minutes;
    return row;
}

std::vector<std::string> headingsOf(const SheetLayout& layout) {
    std::vector<std::string> headings;
    for (const SheetColumn& column : layout.columns)
        headings.push_back(column.heading);
    return headings;
}

// The title is merged across every column and the page is landscape. In the footer, &amp;N and
// &amp;P, escaped for XML, are the page count and the page number.
void expectPageSetUp(const WrittenSheet& written, const std::string& mergeRange) {
    EXPECT_THAT(written.sheet, HasSubstr("<mergeCell ref=\"" + mergeRange + "\"/>"));
    EXPECT_THAT(written.sheet, HasSubstr("orientation=\"landscape\""));
    EXPECT_THAT(written.sheet,
                HasSubstr("<oddFooter>&amp;CKorvane车辆管理软件共&amp;N页，第&amp;P页</oddFooter>"));
    // A1 holds the title, in 宋体 16, bold, centred and without borders; B2 stands for the heading
    // row.
    Look title = written.look("A1");
    EXPECT_EQ(title.fontName, "宋体");
    EXPECT_EQ(title.fontSize, 16);
    EXPECT_TRUE(title.bold && title.centred);
    EXPECT_FALSE(title.bordered);
    Look heading = written.look("B2");
    EXPECT_TRUE(heading.bold && heading.centred);
}

// ---- writer -----------------------------------------------------------------

TEST(SpreadsheetWriter, CarQueryOfEmptyListHasTitleAndBorderedHeadingsOnly) {
    TempDir dir;
    auto file = dir.path() / "cars.xlsx";
    SheetLayout layout = carQueryLayout();
    SheetWriter writer;
    writer.open(file, layout);
    writer.finish();

    // The title is the first filled row, so readSheet takes it as the headings, and the real
    // headings come back as the only row.
    SheetData data = readSheet(file);
    EXPECT_EQ(data.headings.at(0), kOrgTitle);
    ASSERT_EQ(data.rows.size(), 1u);
    EXPECT_EQ(data.rows[0], headingsOf(layout));

    WrittenSheet written(file);
    // Twenty-one columns make the merge A1:U1.
    expectPageSetUp(written, "A1:U1");
    EXPECT_THAT(written.sheet, HasSubstr("<col min=\"1\" max=\"1\" width=\"4.7109375\" customWidth=\"1\"/>"));
    // Checks columns A to U of the heading row, row 2.
    written.expectBorderedRange(20, 2, 2);
    // An empty list writes no data rows, and the car layout has no total row.
    EXPECT_EQ(written.sheet.find("<row r=\"3\""), std::string::npos);
}

TEST(SpreadsheetWriter, CarQueryRowsKeepTextsAsTextAndWriteNumbers) {
    TempDir dir;
    auto file = dir.path() / "cars.xlsx";
    SheetWriter writer;
    writer.open(file, carQueryLayout());
    writer.addRow(car("0001", "2024-03-15", "123456.78", "首辆"));
    // The literal is split so that no hex escape takes the next letter as a digit: "\x01b" would
    // be the single char 0x1B. It holds a control byte, a lone 0xFF, and U+FFFE and U+FFFF in
    // UTF-8.
    writer.addRow(car("京A0002", "2023-12-31", "98000",
                      "a\x01"
                      "b\xFF"
                      "c\xEF\xBF\xBE"
                      "d\xEF\xBF\xBF"));
    writer.addRow(car("京A0003", "2025-01-02", "0.1", ""));
    // rowCount counts the rows added, not the title or the headings.
    EXPECT_EQ(writer.rowCount(), 3);
    writer.finish();

    SheetData data = readSheet(file);
    // The heading row plus the three cars.
    ASSERT_EQ(data.rows.size(), 4u);
    EXPECT_THAT(data.rows[1], ElementsAre("1", "0001", "红旗", "H5", "黑", "00123", "LFV0001", "2024-03-15",
                                          "2024-03-15", "2024-03-15", "2024-03-15", "2024-03-15", "123456.78",
                                          "", "0.8", "0001", "350.5", "轿车", "一车队", "张三", "首辆"));
    EXPECT_EQ(data.rows[2][0], "2");
    // No control character, broken UTF-8 or U+FFFE/U+FFFF in the XML.
    EXPECT_EQ(data.rows[2][20], "a\uFFFDb\uFFFDcd");
    EXPECT_EQ(data.rows[3][0], "3");
    // 0.1 comes back as "0.1", without binary noise.
    EXPECT_EQ(data.rows[3][12], "0.1");

    WrittenSheet written(file);
    // Plate (text) and date (text kept): string cells; the kept one with the Text format.
    EXPECT_THAT(written.cell("B3"), HasSubstr("t=\"inlineStr\""));
    // Row 3 is the first car, and "0001" stays a string with its leading zeros.
    EXPECT_THAT(written.cell("B3"), HasSubstr("<t>0001</t>"));
    EXPECT_THAT(written.cell("H3"), HasSubstr("<t>2024-03-15</t>"));
    EXPECT_EQ(written.look("H3").numberFormat, "@");
    EXPECT_EQ(written.look("B3").numberFormat, "");
    // Money: a number with two decimals shown.
    EXPECT_THAT(written.cell("M3"), HasSubstr("<v>123456.78</v>"));
    // With no t attribute, the cell is a number.
    EXPECT_THAT(written.cell("M3"), ::testing::Not(HasSubstr("t=\"")));
    EXPECT_EQ(written.look("M3").numberFormat, "0.00");
    EXPECT_THAT(written.cell("A3"), HasSubstr("<v>1</v>"));
    EXPECT_TRUE(written.look("A3").centred);
    EXPECT_FALSE(written.look("B3").centred);
    // Rows 2 to 5 are the heading row and the three cars.
    written.expectBorderedRange(20, 2, 5);
    EXPECT_EQ(written.sheet.find("<row r=\"6\""), std::string::npos);
}

TEST(SpreadsheetWriter, DocumentExportComputesColumnsAndExactTotals) {
    TempDir dir;
    auto file = dir.path() / "trips.xlsx";
    SheetWriter writer;
    writer.open(file, vehicleUseLayout());
    // 150 − 100 = 50 km at 0.8 costs 40, and 10 + 5 + 0 + 40 = 55.
    writer.addRow(trip("1405010004", "10", "5", "0", 100, 150, "0.8", std::int64_t(90)));
    // 0 km costs nothing, so the total is the 0.1 toll; the minutes cell is empty.
    writer.addRow(trip("1405010003", "0.1", "0", "0", 200, 200, "0.8", std::monostate{}));
    // 7 km at 0.125 costs 0.875, for a total of 0.2 + 0.07 + 1.01 + 0.875 = 2.155.
    writer.addRow(trip("1405010002", "0.2", "0.07", "1.01", 0, 7, "0.125", std::int64_t(30)));
    writer.finish();

    SheetData data = readSheet(file);
    // The headings, the three trips and the 合计 row.
    ASSERT_EQ(data.rows.size(), 5u);
    const auto& first = data.rows[1];
    EXPECT_EQ(first[1], "1405010004");
    EXPECT_EQ(first[kDistance], "50");
    EXPECT_EQ(first[kCost], "40");
    EXPECT_EQ(first[kTotal], "55");
    EXPECT_EQ(data.rows[3][kCostPerKm], "0.125");
    EXPECT_EQ(data.rows[3][kCost], "0.875");
    EXPECT_EQ(data.rows[3][11], "0.07"); // the file holds 0.07000000000000001, the same double
    const auto& totals = data.rows[4];
    EXPECT_EQ(totals[0], "合计");
    // The tolls sum exactly: 10 + 0.1 + 0.2 = 10.3.
    EXPECT_EQ(totals[10], "10.3");
    EXPECT_EQ(totals[11], "5.07");
    EXPECT_EQ(totals[12], "1.01");
    EXPECT_EQ(totals[kDistance], "57");
    EXPECT_EQ(totals[kCost], "40.875");
    // 55 + 0.1 + 2.155 = 57.255.
    EXPECT_EQ(totals[kTotal], "57.255");
    EXPECT_EQ(totals[kMinutes], "120"); // the empty value counts for nothing
    EXPECT_EQ(totals[kFCount], "");     // not a total column
    EXPECT_EQ(totals[1], "");

    WrittenSheet written(file);
    expectPageSetUp(written, "A1:AC1");
    // The document number stays a text cell although it is all digits.
    EXPECT_THAT(written.cell("B3"), HasSubstr("t=\"inlineStr\"")); // the number stays text
    // A6 is the first cell of the 合计 row, centred like the running numbers.
    EXPECT_TRUE(written.look("A6").centred);
    // Totals of money columns keep the money format.
    EXPECT_EQ(written.look("K6").numberFormat, "0.00");
    EXPECT_EQ(written.look("X3").numberFormat, ""); // a rate shows all its decimals
    // Checks columns A to AC in rows 2 to 6: headings, three trips and totals.
    written.expectBorderedRange(28, 2, 6);
    EXPECT_EQ(written.sheet.find("<row r=\"7\""), std::string::npos);
}

TEST(SpreadsheetWriter, DocumentExportOfEmptyListHasTotalRowWithEmptySums) {
    TempDir dir;
    auto file = dir.path() / "trips.xlsx";
    SheetWriter writer;
    writer.open(file, vehicleUseLayout());
    // setTotal puts a sum supplied by the caller into a summed column.
    writer.setTotal(kMinutes, std::int64_t(0));                           // a sum handed over by the caller
    // Column 1 is not summed, so setTotal refuses it.
    EXPECT_THROW(writer.setTotal(1, std::string("1")), SpreadsheetError); // not a total column
    // The same writer is opened again on the same file, and the sum is handed over again before
    // finish.
    writer.open(file, vehicleUseLayout());
    writer.setTotal(kMinutes, std::int64_t(0));
    writer.finish();

    SheetData data = readSheet(file);
    ASSERT_EQ(data.rows.size(), 2u);
    // All 29 cells are empty except 合计 and the 0 handed over; summed columns with no rows stay
    // empty rather than 0.
    std::vector<std::string> totalRow(29);
    totalRow[0] = "合计";
    totalRow[kMinutes] = "0";
    EXPECT_EQ(data.rows[1], totalRow);
    WrittenSheet written(file);
    // K3 is the 路桥费 total in the 合计 row, which comes directly after the headings.
    EXPECT_EQ(written.cell("K3").find("<v>"), std::string::npos); // empty, as SUM over no rows
    // Rows 2 and 3 hold the headings and 合计.
    written.expectBorderedRange(28, 2, 3);
}

TEST(SpreadsheetWriter, TotalsAreExactOverManyRows) {
    TempDir dir;
    auto file = dir.path() / "many.xlsx";
    SheetLayout layout;
    layout.title = "t";
    layout.columns = {runningNumberColumn(true), moneyColumn("金额", 0, true),
                      integerColumn("分钟", 0, true)};
    layout.totalRow = true;
    SheetWriter writer;
    writer.open(file, layout);
    // Over a thousand rows, 1000 × 0.1 must total exactly 100. 1000 × 9,007,199,254,740 =
    // 9,007,199,254,740,000 sits just under 2^53 and must come back with all its digits.
    for (int i = 0; i < 1000; ++i)
        writer.addRow({std::monostate{}, Money::parse("0.1"), std::int64_t(9007199254740)});
    writer.finish();
    // Added as doubles, a thousand 0.1 make 99.9999999999986.
    EXPECT_THAT(readSheet(file).rows.back(), ElementsAre("合计", "100", "9007199254740000"));
}

// Sets LC_NUMERIC to a locale with a decimal comma for its lifetime: an
// installed one, else de_DE generated with localedef into a temporary folder.
class CommaDecimalLocale {
public:
    CommaDecimalLocale() {
        // The first installed locale whose printf writes "1,5" is used; a locale that loads but
        // prints a point is passed over.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr && hasDecimalComma())
                return;
        }
        // These are static, so the folder and the localedef run happen once per process, and the
        // folder outlives every instance.
        static TempDir generated;
        // std::system returns 0 when localedef succeeds.
        static const bool made = std::system(("localedef -i de_DE -f UTF-8 '" + generated.path().string() +
                                              "/de_DE.UTF-8' >/dev/null 2>&1")
                                                 .c_str()) == 0;
        // Without the generated locale, LC_NUMERIC stays as the attempts above left it, and the
        // test skips.
        if (!made)
            return;
        ::setenv("LOCPATH", generated.path().c_str(), 1);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        ::unsetenv("LOCPATH");
    }
    // LC_NUMERIC goes back to "C", the locale every program starts in.
    ~CommaDecimalLocale() { std::setlocale(LC_NUMERIC, "C"); }

    // printf formats by LC_NUMERIC, so 1.5 prints as "1,5" only under a comma-decimal locale.
    static bool hasDecimalComma() {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return std::string(text) == "1,5";
    }
};

TEST(SpreadsheetWriter, WritesDecimalPointsUnderCommaDecimalLocale) {
    CommaDecimalLocale locale;
    // The constructor may have found no such locale.
    if (!CommaDecimalLocale::hasDecimalComma())
        GTEST_SKIP() << "no comma-decimal locale installed and localedef could not make one";

    TempDir dir;
    auto file = dir.path() / "money.xlsx";
    SheetLayout layout;
    layout.title = "金额";
    layout.columns = {runningNumberColumn(false), moneyColumn("金额", 12.5, true)};
    layout.totalRow = true;
    SheetWriter writer;
    writer.open(file, layout);
    writer.addRow({std::monostate{}, Money::parse("1234.56")});
    writer.addRow({std::monostate{}, Money::parse("0.5")});
    writer.finish();
    // The writer switched only for its own calls.
    EXPECT_TRUE(CommaDecimalLocale::hasDecimalComma());

    WrittenSheet written(file);
    EXPECT_THAT(written.cell("B3"), HasSubstr("<v>1234.56</v>"));
    // Row 5 is the total, 1234.56 + 0.5 = 1235.06, written with a point.
    EXPECT_THAT(written.cell("B5"), HasSubstr("<v>1235.06</v>"));
    // The width of column B is fractional too and must also be written with a point.
    std::string width = firstMatch(written.sheet, "<col min=\"2\" max=\"2\" width=\"([^\"]*)\"");
    EXPECT_THAT(width, ::testing::StartsWith("13."));
    // The same holds for the fractional attribute left="0.7".
    EXPECT_THAT(written.sheet, HasSubstr("left=\"0.7\""));
}

TEST(SpreadsheetWriter, RefusesValuesThatDoNotFitTheColumnAndLeavesNoFile) {
    struct Case {
        ColumnKind kind;
        CellValue value;
    };
    // The cases are letters in an integer column, a fraction in an integer column, and Chinese
    // text in a money column.
    const Case cases[] = {
        {ColumnKind::Integer, std::string("12a")},
        {ColumnKind::Integer, Money::parse("1.5")},
        {ColumnKind::Money, std::string("十元")},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so the file check sees only this case's output.
        TempDir dir;
        auto file = dir.path() / "bad.xlsx";
        SheetLayout layout;
        layout.title = "t";
        SheetColumn column;
        column.heading = "数量";
        column.kind = c.kind;
        layout.columns = {runningNumberColumn(true), column};
        SheetWriter writer;
        writer.open(file, layout);
        // The text "7" is accepted in both kinds of column.
        writer.addRow({std::monostate{}, std::string("7")});
        try {
            writer.addRow({std::monostate{}, c.value});
            ADD_FAILURE() << "no error for kind " << static_cast<int>(c.kind);
        } catch (const SpreadsheetError& e) {
            // The title is row 1, the headings row 2 and the first data row 3, so the second data
            // row is row 4. Its column B is named by its heading.
            EXPECT_THAT(e.what(), HasSubstr("第4行B列（数量）"));
            EXPECT_THAT(e.what(), HasSubstr(file.string()));
        }
        // After a refused row, finish throws too and leaves no file behind.
        EXPECT_THROW(writer.finish(), SpreadsheetError);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(SpreadsheetWriter, RefusesBadLayoutsAndMissingFolderAtOpen) {
    TempDir dir;
    SheetLayout summedNumber;
    summedNumber.title = "t";
    summedNumber.columns = {runningNumberColumn(true)};
    // A running-number column cannot be summed.
    summedNumber.columns[0].summed = true;
    SheetLayout noColumns;
    SheetLayout good;
    good.title = "标题";
    good.columns = {textColumn("名称")};

    SheetWriter writer;
    EXPECT_THROW(writer.open(dir.path() / "a.xlsx", summedNumber), SpreadsheetError);
    EXPECT_THROW(writer.open(dir.path() / "a.xlsx", noColumns), SpreadsheetError);
    try {
        // Unlike exportFilePath, open does not create a missing folder.
        writer.open(dir.path() / "missing" / "a.xlsx", good);
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const SpreadsheetError& e) {
        EXPECT_THAT(e.what(), HasSubstr("不存在"));
    }
    // A one-column sheet has no merge but still its title.
    writer.open(dir.path() / "one.xlsx", good);
    writer.addRow({std::string("x")});
    writer.finish();
    SheetData one = readSheet(dir.path() / "one.xlsx");
    EXPECT_THAT(one.headings, ElementsAre("标题"));
    // The headings come back as the first row, since the title became the headings.
    EXPECT_EQ(one.rows, (Rows{{"名称"}, {"x"}}));
}

TEST(SpreadsheetWriter, ExportFileNamesStayInTheFolder) {
    TempDir dir;
    std::tm moment{};
    moment.tm_year = 2024 - 1900;
    moment.tm_mon = 2;
    moment.tm_mday = 15;
    moment.tm_hour = 8;
    moment.tm_min = 30;
    moment.tm_sec = 5;
    // mktime reads the fields as local time and decides daylight saving itself, so the expected
    // names hold the same local digits in any zone.
    moment.tm_isdst = -1;
    std::time_t when = std::mktime(&moment);
    auto folder = dir.path() / "Exports" / "sub";

    const std::pair<const char*, const char*> cases[] = {
        {"用车表", "用车表_20240315_083005.xlsx"},
        {"../../etc/passwd", "_.._etc_passwd_20240315_083005.xlsx"},
        {"..", "导出_20240315_083005.xlsx"},
        {"a\\b:c*?", "a_b_c___20240315_083005.xlsx"},
        {"", "导出_20240315_083005.xlsx"},
    };
    for (const auto& [title, expected] : cases) {
        std::filesystem::path path = exportFilePath(folder, title, when);
        EXPECT_EQ(path, folder / expected) << title;
    }
    // exportFilePath creates the missing folder, two levels deep.
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    writeBytes(folder / "用车表_20240315_083005.xlsx", "x");
    // An existing file of the same name makes exportFilePath add "_2" before the extension.
    EXPECT_EQ(exportFilePath(folder, "用车表", when), folder / "用车表_20240315_083005_2.xlsx");
}

// ---- reader -----------------------------------------------------------------

TEST(SpreadsheetReader, ReadsXlsxOfAnotherWriter) {
    auto file = kFixtures / "cars_openpyxl.xlsx";
    // Sheet names come back in workbook order.
    EXPECT_THAT(sheetNames(file), ElementsAre("Sheet1", "车队"));

    // Without a sheet name, the first sheet is read.
    SheetData cars = readSheet(file);
    EXPECT_THAT(cars.headings, ElementsAre("车牌号", "品牌", "购买日期", "购车总款", "公里成本", "加油卡号",
                                           "出发时间", "备注"));
    // Dates come back as ISO text, times as HH:MM:SS and date-times with both. Money loses its
    // trailing zeros, and the card number "0001" keeps its leading zeros.
    Rows expected = {
        {"京A0001", "红旗", "2024-03-15", "123456.78", "0.8", "0001", "08:30:00", "首辆"},
        {"京A0002", "", "2023-12-31", "98000", "1.25", "0002", "17:05:00", ""},
        {"京A0003", "比亚迪", "2022-01-02 09:45:00", "150000.5", "0.55", "", "00:00:00", "含时间"},
    };
    EXPECT_EQ(cars.rows, expected);
    // Naming Sheet1 reads the same data.
    EXPECT_EQ(readSheet(file, "Sheet1").rows, expected);

    SheetData fleets = readSheet(file, "车队");
    EXPECT_THAT(fleets.headings, ElementsAre("车队名称", "备注"));
    // A text that looks like a number format stays as written.
    EXPECT_EQ(fleets.rows, (Rows{{"一车队", "yyyy\"年\"m\"月\"d\"日\""}, {"2024-05-01", ""}}));
}

TEST(SpreadsheetReader, ReadsXlsxPartsFoundThroughRelationships) {
    auto file = kFixtures / "handmade.xlsx";
    EXPECT_THAT(sheetNames(file), ElementsAre("说明", "数据"));
    EXPECT_THAT(readSheet(file).headings, ElementsAre("见“数据”表"));

    SheetData data = readSheet(file, "数据");
    // Empty heading cells stay as empty strings, which keeps every column in place.
    EXPECT_THAT(data.headings, ElementsAre("", "姓名", "部门名称", "", "日期", "金额", "其它"));
    // Blank rows below the headings are kept. The trailing space and the unescaped "&" survive,
    // and TRUE and #N/A come back as shown.
    Rows expected = {
        {"", "", "", "", "", "", ""},
        {"", "", "", "", "", "", ""},
        {"", "张三 ", "办公室 & 车队", "13900000000", "2024-03-16", "1234.5", "TRUE"},
        {"", "", "", "0.07", "1904-01-01", "2469", "#N/A"},
    };
    EXPECT_EQ(data.rows, expected);
}

TEST(SpreadsheetReader, ReadsXls) {
    auto file = kFixtures / "persons_xlwt.xls";
    EXPECT_THAT(sheetNames(file), ElementsAre("Sheet1", "车队"));
    SheetData persons = readSheet(file, "Sheet1");
    EXPECT_THAT(persons.headings,
                ElementsAre("部门名称", "姓名", "职务", "联系方式", "身份证号", "住址", "备注"));
    // Leading zeros and the 18-character ID stay as text, 42 shows no ".0", and 3.25 no trailing
    // zero.
    Rows expected = {
        {"办公室", "张三", "主任", "013800138000", "110101199003071234", "北京市东城区", "到期 2024-06-30"},
        {"车队", "李四", "", "13900000000", "", "天津", "42"},
        {"财务科", "王五", "会计", "010-12345678", "12010419851230567X", "", "3.25"},
        {"入职日期", "2021-09-01", "", "", "", "", ""},
    };
    EXPECT_EQ(persons.rows, expected);
    EXPECT_EQ(readSheet(file, "SHEET1").rows, expected); // names match as in .xlsx files
    SheetData fleets = readSheet(file, "车队");
    EXPECT_EQ(fleets.rows, (Rows{{"一车队"}}));
}

TEST(SpreadsheetReader, ReadsCsvInUtf8AndGbk) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> headings;
        Rows rows;
    };
    // Short and blank lines are padded to the width of the headings, and a quoted empty field is
    // an empty value. A lone "\r" ends a line too.
    const Case cases[] = {
        {"utf8 with BOM, CRLF",
         "\xEF\xBB\xBF姓名,职务\r\n张三,司机\r\n",
         {"姓名", "职务"},
         {{"张三", "司机"}}},
        {"quotes, commas and line breaks inside",
         "姓名,备注\n张三,\"北京,朝阳\"\n李四,\"第一行\n第二行\"\n王五,\"说\"\"好\"\"\"\n",
         {"姓名", "备注"},
         {{"张三", "北京,朝阳"}, {"李四", "第一行\n第二行"}, {"王五", "说\"好\""}}},
        {"GBK",
         utf8ToGbk("姓名,部门\n张三,办公室\n李四,车队"),
         {"姓名", "部门"},
         {{"张三", "办公室"}, {"李四", "车队"}}},
        {"blank line, short row, no final line break, old Mac line ends",
         "a,b,c\n\n1\r\"\",x",
         {"a", "b", "c"},
         {{"", "", ""}, {"1", "", ""}, {"", "x", ""}}},
        // The separator is the one the heading line uses most, outside quotes.
        {"semicolons, commas inside values", "姓名;备注\n张三;1,5\n\"李;四\";x\n",
         {"姓名", "备注"},
         {{"张三", "1,5"}, {"李;四", "x"}}},
        {"tabs, GBK", utf8ToGbk("姓名\t部门\t备注\n张三\t办公室\ta,b;c\n"),
         {"姓名", "部门", "备注"},
         {{"张三", "办公室", "a,b;c"}}},
        {"a separator only inside quotes in the heading line", "\"a;b\",c\n1,2\n",
         {"a;b", "c"},
         {{"1", "2"}}},
    };
    // Each case runs in its own folder; a CSV has one sheet, reachable as "Sheet1".
    for (const Case& c : cases) {
        TempDir dir;
        auto file = dir.path() / "data.csv";
        writeBytes(file, c.bytes);
        SheetData data = readSheet(file, "Sheet1");
        EXPECT_EQ(data.headings, c.headings) << c.name;
        EXPECT_EQ(data.rows, c.rows) << c.name;
        EXPECT_EQ(data.headingRow, 1u) << c.name;
    }
}

TEST(SpreadsheetReader, TellsTheRowOfTheHeadings) {
    // Rows above the first filled one do not count as data, but the row
    // numbers the clerk sees do.
    EXPECT_EQ(readSheet(kFixtures / "handmade.xlsx", "数据").headingRow, 2u);
    // An .xls is read in a child process: the row comes back with the cells.
    const SheetData xls = readSheet(kFixtures / "heading_row2.xls");
    // For this fixture the heading row is 2, brought back from the child process with the cells.
    EXPECT_EQ(xls.headingRow, 2u);
    EXPECT_EQ(xls.rows, (Rows{{"张三", "办公室"}}));
    TempDir dir;
    writeBytes(dir.path() / "late.csv", "\n\n,姓名\n,张三\n");
    SheetData csv = readSheet(dir.path() / "late.csv");
    EXPECT_EQ(csv.headingRow, 3u);
    EXPECT_EQ(csv.rows, (Rows{{"", "张三"}}));
}

TEST(SpreadsheetReader, RefusesDamagedEmptyAndForeignFilesNamingThem) {
    std::string xlsx = readBytes(kFixtures / "cars_openpyxl.xlsx");
    std::string xls = readBytes(kFixtures / "persons_xlwt.xls");
    struct Case {
        const char* fileName;
        std::string bytes;
        const char* says;
    };
    // The cases are an empty file, text named .xlsx, a zip cut in half, a zip missing its last 10
    // bytes, a zip without the workbook, a cut .xls, an .xls of only its first 512 bytes, a
    // fixture named for crashing FreeXL, NUL bytes in a CSV, and a quote left open. Each cause
    // must appear in the message beside the file's path.
    const Case cases[] = {
        {"empty.xlsx", "", "文件是空的"},
        {"notes.xlsx", "这不是表格\n", "不是 Excel 工作簿"},
        {"half.xlsx", xlsx.substr(0, xlsx.size() / 2), "已损坏"},
        {"no-end.xlsx", xlsx.substr(0, xlsx.size() - 10), "已损坏"},
        {"other.xlsx", {}, "不是 Excel 工作簿（缺少 xl/workbook.xml）"}, // a zip of something else
        {"half.xls", xls.substr(0, xls.size() / 2), "已损坏"},
        {"header.xls", xls.substr(0, 512), "已损坏"},
        {"crashes-freexl.xls", readBytes(kFixtures / "persons_garbled.xls"), "已损坏"},
        {"binary.csv", std::string("a,b\n\0\1", 6), "不是文本格式"},
        {"open-quote.csv", "a,b\n1,\"2\n3,4\n", "第 2 行的引号没有结束"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto file = dir.path() / c.fileName;
        // This case's zip is made with libzip and holds only hello.txt.
        if (std::string(c.fileName) == "other.xlsx") {
            int error = 0;
            zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
            ASSERT_NE(archive, nullptr);
            zip_source_t* source = zip_source_buffer(archive, "hello", 5, 0);
            zip_file_add(archive, "hello.txt", source, 0);
            ASSERT_EQ(zip_close(archive), 0);
        } else {
            writeBytes(file, c.bytes);
        }
        try {
            readSheet(file);
            ADD_FAILURE() << c.fileName << " was read";
        } catch (const SpreadsheetError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file.string())) << c.fileName;
            EXPECT_THAT(e.what(), HasSubstr(c.says)) << c.fileName;
        }
    }
    TempDir dir;
    // A missing file, and a sheet name that neither workbook has, are refused too.
    EXPECT_THROW(readSheet(dir.path() / "missing.xlsx"), SpreadsheetError);
    EXPECT_THROW(readSheet(kFixtures / "cars_openpyxl.xlsx", "Sheet9"), SpreadsheetError);
    EXPECT_THROW(readSheet(kFixtures / "persons_xlwt.xls", "Sheet9"), SpreadsheetError);
}

// Truncated and garbled copies of the fixtures: each is read or refused with
// SpreadsheetError; nothing else escapes and nothing crashes.
TEST(SpreadsheetReader, SurvivesTruncatedAndGarbledFiles) {
    TempDir dir;
    // The fixed seed gives the same damaged files on every run.
    std::mt19937 random(20240315);
    for (const char* fixture : {"cars_openpyxl.xlsx", "handmade.xlsx", "persons_xlwt.xls"}) {
        std::string original = readBytes(kFixtures / fixture);
        auto file = dir.path() / fixture;
        int refused = 0;
        for (int round = 0; round < 150; ++round) {
            std::string bytes = original;
            // Rounds 0–49 cut the file to between 1 and size − 1 bytes, rounds 50–99 set one
            // random byte, and rounds 100–149 set twenty. A byte may be given its own value again.
            if (round < 50) {
                bytes.resize(std::uniform_int_distribution<std::size_t>(1, bytes.size() - 1)(random));
            } else {
                int flips = round < 100 ? 1 : 20;
                for (int i = 0; i < flips; ++i) {
                    auto at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
                    bytes[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
                }
            }
            writeBytes(file, bytes);
            try {
                readSheet(file);
            } catch (const SpreadsheetError& e) {
                ++refused;
                // The message must name the damaged copy, whose file name is the fixture's.
                EXPECT_THAT(e.what(), HasSubstr(fixture));
            } catch (const std::exception& e) {
                // Any exception other than SpreadsheetError fails the test.
                ADD_FAILURE() << fixture << " round " << round << ": " << e.what();
            }
        }
        // At least one refusal per fixture shows that the damage reached the reader.
        EXPECT_GT(refused, 0) << fixture;
    }
}

TEST(SpreadsheetWriter, AFileThatCannotBeWrittenOrClosedTellsTheSystemsCauseInChinese) {
    TempDir dir;
    SheetLayout good;
    good.title = "标题";
    good.columns = {textColumn("名称")};
    struct Case {
        const char* what;
        std::function<std::filesystem::path()> target; // made ready after open
        std::function<void(const std::filesystem::path&)> spoil;
        int errnum;
        const char* cause;
    } cases[] = {
        // A file on a full disk: /dev/full takes the bytes and refuses them.
        {"disk full",
         [&] {
             // Writes to /dev/full fail with ENOSPC, so a link to it acts as a file on a full
             // disk.
             auto link = dir.path() / "full.xlsx";
             std::filesystem::create_symlink("/dev/full", link);
             return link;
         },
         [](const std::filesystem::path&) {}, ENOSPC, "磁盘已满"},
        // The folder goes away between open and finish.
        {"folder gone",
         [&] {
             // The folder exists for open and is removed before finish.
             std::filesystem::create_directories(dir.path() / "gone");
             return dir.path() / "gone" / "a.xlsx";
         },
         [](const std::filesystem::path& file) { std::filesystem::remove_all(file.parent_path()); }, ENOENT,
         "文件夹不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = c.target();
        SheetWriter writer;
        writer.open(file, good);
        for (int i = 0; i < 100; ++i)
            writer.addRow({std::string("某某单位某某部门")});
        // The damage comes after the rows are added and before finish, whose writing must then
        // fail.
        c.spoil(file);
        try {
            writer.finish();
            ADD_FAILURE() << "finished on a file that cannot be written";
        } catch (const SpreadsheetFileError& e) {
            // errnum keeps the system's error number, while the message gives its cause in
            // Chinese.
            EXPECT_EQ(e.errnum(), c.errnum);
            EXPECT_THAT(e.what(), HasSubstr(c.cause));
            // "rror" matches both "Error" and "error", so an English system message would show up
            // here.
            EXPECT_THAT(e.what(), ::testing::Not(HasSubstr("rror"))); // never the library's own text
        }
    }
    // The writer's failure through the link must leave the device itself in place.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

} // namespace
} // namespace korvane
