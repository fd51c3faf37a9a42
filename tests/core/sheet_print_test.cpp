// How an exported sheet prints: one page wide in landscape with the headings
// on every page, and columns wide enough for their longest text up to a cap.
// Checked in the parts of the written file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zip.h>

#include <map>
#include <regex>
#include <string>

#include "core/spreadsheet/sheetwriter.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::HasSubstr;

namespace {

// Width of every column that has one of its own, by its number (1 = A).
std::map<int, double> columnWidths(const std::string& sheet) {
    std::map<int, double> widths;
    const std::regex col("<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\"");
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), col); it != std::sregex_iterator(); ++it)
        for (int c = std::stoi((*it)[1].str()); c <= std::stoi((*it)[2].str()); ++c)
            widths[c] = std::stod((*it)[3].str());
    return widths;
}

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(SheetPrintTest, PrintsOnePageWideInLandscapeWithHeadingsOnEveryPage) {
    TempDir dir;
    const auto file = dir.path() / "cars.xlsx";
    SheetLayout layout;
    layout.title = "某单位车辆信息";
    for (int c = 0; c < 21; ++c)
        layout.columns.push_back(textColumn("列" + std::to_string(c + 1), 20));
    SheetWriter writer;
    writer.open(file, layout);
    writer.addRow(std::vector<CellValue>(21, std::string("京A12345")));
    writer.finish();

    const std::string sheet = korvane::testing::zipEntry(file, "xl/worksheets/sheet1.xml");
    EXPECT_THAT(sheet, HasSubstr("<pageSetUpPr fitToPage=\"1\"/>"));
    EXPECT_THAT(sheet, HasSubstr("orientation=\"landscape\""));
    EXPECT_THAT(sheet, HasSubstr("fitToHeight=\"0\""));
    EXPECT_THAT(sheet, ::testing::Not(HasSubstr("fitToWidth=\"0\"")));
    // The title is row 1, on the first page only; row 2 repeats.
    EXPECT_THAT(korvane::testing::zipEntry(file, "xl/workbook.xml"),
                HasSubstr("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Sheet1!$2:$2</definedName>"));
}

TEST(SheetPrintTest, ColumnsGrowToTheirLongestTextUpToACap) {
    TempDir dir;
    const auto file = dir.path() / "people.xlsx";
    SheetLayout layout;
    layout.title = repeated("很长的标题", 40); // the merged title never widens a column
    layout.columns = {runningNumberColumn(true),                   // A: 4, "序号" fits
                      textColumn("部门名称", 10),                  // B: a long department name
                      textKeptColumn("身份证号", 20),               // C: 18 digits fit in 20
                      textColumn("备注", 20),                       // D: a very long remark
                      moneyColumn("购车总款", 0, true),              // E: no width of its own
                      textColumn("职务"),                            // F: short texts only
                      textColumn(repeated("很长的列标题", 3), 10)};  // G: the heading is the longest
    layout.totalRow = true;
    SheetWriter writer;
    writer.open(file, layout);
    const std::string longDepartment = "市政府机关事务管理局车辆管理科"; // 15 characters
    writer.addRow({std::monostate{}, longDepartment, std::string("110101199003071234"),
                   repeated("很长的备注", 30), Money::parse("1234567.891"), std::string("科员"),
                   std::string("x")});
    writer.addRow({std::monostate{}, std::string("办公室"), std::string("1101"), std::string("短"),
                   Money::parse("8765432.1"), std::string("司机"), std::string("y")});
    writer.finish();

    // Widths as written: the sheet's width plus the padding the format adds
    // (under one unit).
    const std::map<int, double> widths = columnWidths(korvane::testing::zipEntry(file, "xl/worksheets/sheet1.xml"));
    struct Case {
        int column;
        double least, most; // what the written width lies between
        const char* why;
    } cases[] = {
        {1, 4, 5, "the given width, its text fits"},
        {2, 15 * 1.8, 15 * 1.8 + 1, "grown to the long department name"},
        {3, 20, 21, "the given width, 18 digits fit"},
        {4, 60, 61, "capped"},
        {5, 10, 11, "grown to its amounts, ten characters as shown (9999999.99)"},
        {7, 18 * 1.8, 18 * 1.8 + 1, "grown to its heading"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(widths.count(c.column)) << c.why;
        EXPECT_GE(widths.at(c.column), c.least) << c.why;
        EXPECT_LE(widths.at(c.column), c.most) << c.why;
    }
    // A column whose texts fit the default width gets none of its own.
    EXPECT_EQ(widths.count(6), 0u);
}
