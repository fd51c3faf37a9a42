// The driving report of one car: the four sections, their totals, the
// refuelled distance, and the one-sheet export with its block positions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "admintool.h"
#include "core/reports/driving.h"
#include "core/spreadsheet/reader.h"
#include "sheetcheck.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The car every report here runs for, and the helpers' default.
constexpr const char* kCar = "京A1";

// Positions in DrivingReport::sections, in the order run() receives them.
enum Sec { Usage, Expenses, Refuels, Repairs };

} // namespace

// Each helper inserts one document into one section's table, theDel 否 unless given; amounts are
// ten-thousandths, so 300000 is 30.00.
class DrivingReportTest : public korvane::testing::BookTest {
protected:
    // Behind num(): documents get N1, N2 and so on in insertion order, so an error message can be
    // matched by number.
    int next = 0;
    std::string num() { return "N" + std::to_string(++next); }

    // theDate is fixed at 2024-01-01 and the trip date goes into DDDate; from and to are the
    // readings BCount and FCount, rate goes into M_CB and minutes into DMin.
    void trip(const char* date, const char* driver, long long tolls, long long from, long long to, long long rate,
              long long minutes, const char* del = "否", const char* car = kCar) {
        db.execute("INSERT INTO UDD (theDate, theNum, theDel, DDDate, CarNum, DName, M_GL, M_TC, M_QT, BCount, FCount, "
                   "M_CB, DMin) VALUES ('2024-01-01', ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?)",
                   {num(), del, date, car, driver, tolls, from, to, rate, minutes});
    }
    // The expense date goes into FYDate, with reading 5000.
    void expense(const char* date, long long amount, const char* del = "否", const char* car = kCar) {
        db.execute("INSERT INTO UFY (theDate, theNum, theDel, FYDate, CarNum, DName, FYName, M_FY, MType, CarLC) "
                   "VALUES ('2024-01-01', ?, ?, ?, ?, '张三', '停车', ?, '现金', 5000)",
                   {num(), del, date, car, amount});
    }
    // The reading is a Value so a test can store text; each refuel is 40.00 in quantity and 300.00
    // by default in amount.
    void refuel(const char* date, const Value& reading, long long amount = 3000000, const char* del = "否",
                const char* car = kCar) {
        db.execute("INSERT INTO UJY (theDate, theNum, theDel, JYDate, CarNum, DName, JYType, CarLC, M_JY, M_Count, "
                   "theType, MType) VALUES ('2024-01-01', ?, ?, ?, ?, '张三', '92#', ?, ?, 400000, '现金', '现金')",
                   {num(), del, date, car, reading, amount});
    }
    // Each repair is parts 100.00, labour 50.00, total 150.00.
    void repair(const char* date, const char* del = "否", const char* car = kCar) {
        db.execute("INSERT INTO UWX (theDate, theNum, theDel, WXDate, CarNum, DName, theXLC, MPJ, MGS, MHJ, MType, "
                   "CarLC) VALUES ('2024-01-01', ?, ?, ?, ?, '张三', '一厂', 1000000, 500000, 1500000, '转账', 7000)",
                   {num(), del, date, car});
    }

    // Runs for kCar between the optional dates and expects no refusal and all four sections.
    DrivingReport run(std::optional<Date> from = {}, std::optional<Date> to = {}) {
        DrivingReport r = drivingReport(db, {from, to, kCar});
        EXPECT_FALSE(r.refusal.refused()) << r.refusal.message;
        EXPECT_EQ(r.sections.size(), 4u);
        return r;
    }
};

// A blank car is refused before any section is built, naming CarNum as the field to focus.
TEST_F(DrivingReportTest, NoCarIsRefusedWithTheCarFieldToFocus) {
    trip("2024-03-01", "张三", 0, 0, 10, 0, 0);
    const DrivingReport r = drivingReport(db, {Date{2024, 1, 1}, Date{2024, 12, 31}, ""});
    EXPECT_EQ(r.refusal, (Refusal{"车牌号 不能为空！请选择 车牌号！", "CarNum"}));
    EXPECT_TRUE(r.sections.empty());
}

// 张三: 80 + 10 = 90 km, costs 120.00 + 20.00 = 140.00, plus 30.00 tolls gives 170.00 over 30 + 15 =
// 45 minutes; 记录 counts driver rows, 2, while 用车次数 counts trips, 3.
TEST_F(DrivingReportTest, UsageIsOneRowPerDriverWithEachTripCostedAtItsOwnRate) {
    trip("2024-03-01", "张三", 300000, 1000, 1080, 15000, 30); // 80 km at 1.50 = 120.00, tolls 30.00
    trip("2024-03-02", "张三", 0, 2000, 2010, 20000, 15);      // 10 km at 2.00 = 20.00
    trip("2024-03-03", "李四", 0, 0, 100, 10000, 60);          // 100 km at 1.00
    trip("2024-03-04", "李四", 990000, 0, 900, 10000, 60, "是"); // deleted
    trip("2024-03-05", "李四", 990000, 0, 900, 10000, 60, "否", "沪B2"); // another car

    const ReportSection usage = run().sections[Usage];
    EXPECT_EQ(usage.caption, "用车统计");
    EXPECT_THAT(usage.headings, ElementsAre("车牌号", "驾驶员", "路桥费", "停车费", "其它费用", "里程数", "成本费",
                                            "合计", "用车次数", "用时分钟"));
    EXPECT_THAT(usage.widths, ElementsAre(0, 80, 80, 80, 80, 0, 80, 80, 80, 80));
    ASSERT_EQ(usage.rows.size(), 2u);
    // Keyed by driver, so the check does not rely on row order.
    std::map<std::string, std::vector<std::string>> byDriver;
    for (const auto& row : usage.rows)
        byDriver[row[1]] = row;
    EXPECT_THAT(byDriver["张三"],
                ElementsAre("京A1", "张三", "30.00", "0.00", "0.00", "90", "140.00", "170.00", "2", "45"));
    EXPECT_THAT(byDriver["李四"],
                ElementsAre("京A1", "李四", "0.00", "0.00", "0.00", "100", "100.00", "100.00", "1", "60"));
    EXPECT_THAT(usage.footer, ElementsAre("记录：2", "路桥费：30.00", "停车费：0.00", "其它费用：0.00", "里程数：190",
                                          "成本费：240.00", "合计：270.00", "用车次数：3", "用时分钟：105"));
}

TEST_F(DrivingReportTest, TheSingleTripOfTheExampleGivesItsDistanceAndCost) {
    trip("2024-03-01", "张三", 0, 1000, 1080, 15000, 0);
    const ReportSection usage = run().sections[Usage];
    ASSERT_EQ(usage.rows.size(), 1u);
    EXPECT_EQ(usage.rows[0][5], "80");
    EXPECT_EQ(usage.rows[0][6], "120.00");
}

// Each date gets one document per section; since all share theDate, only each section's own date
// column can tell them apart.
TEST_F(DrivingReportTest, EachSectionFiltersOnItsOwnDateColumnOnlyWhenDatesAreGiven) {
    for (const char* d : {"2023-12-31", "2024-01-01", "2024-06-30", "2024-07-01"}) {
        trip(d, "张三", 0, 0, 1, 0, 0);
        expense(d, 10000);
        refuel(d, 12000);
        repair(d);
    }
    struct Case {
        std::optional<Date> from, to;
        std::size_t rows; // per listed section; the usage section has one driver
    } cases[] = {
        {{}, {}, 4},
        {Date{2024, 1, 1}, Date{2024, 6, 30}, 2}, // both ends inclusive
        {Date{2024, 7, 1}, Date{2024, 7, 1}, 1},
        {Date{2025, 1, 1}, Date{2025, 12, 31}, 0},
    };
    for (const Case& c : cases) {
        const DrivingReport r = run(c.from, c.to);
        SCOPED_TRACE(c.from ? formatDate(*c.from) : std::string("no dates"));
        // Footer index 7 is 用车次数; with one driver it equals the rows of the other sections.
        EXPECT_EQ(r.sections[Usage].footer.at(7), "用车次数：" + std::to_string(c.rows));
        for (Sec s : {Expenses, Refuels, Repairs})
            EXPECT_EQ(r.sections[s].rows.size(), c.rows) << r.sections[s].caption;
    }
}

TEST_F(DrivingReportTest, ListedSectionsShowTheirRowsInTheirOrderWithTotals) {
    // Inserted out of date order; the expense rows come back sorted by date, 2024-03-01 first.
    expense("2024-03-02", 250000);
    expense("2024-03-01", 125000);
    // The refuels are inserted out of reading order.
    refuel("2024-03-09", 12800);
    refuel("2024-03-01", 12000);
    refuel("2024-03-05", 12350);
    repair("2024-03-03");
    const DrivingReport r = run();

    const ReportSection& fy = r.sections[Expenses];
    EXPECT_THAT(fy.headings, ElementsAre("车牌号", "驾驶员", "费用日期", "费用名称", "付费金额", "付费方式", "里程表数"));
    EXPECT_THAT(fy.widths, ElementsAre(0, 70, 0, 0, 60, 70, 0));
    ASSERT_EQ(fy.rows.size(), 2u);
    EXPECT_THAT(fy.rows[0], ElementsAre("京A1", "张三", "2024-03-01", "停车", "12.50", "现金", "5000"));
    EXPECT_THAT(fy.footer, ElementsAre("记录：2", "付费金额：37.50"));

    const ReportSection& jy = r.sections[Refuels];
    EXPECT_THAT(jy.widths, ElementsAre(0, 70, 0, 70, 60, 60, 0, 0, 0));
    ASSERT_EQ(jy.rows.size(), 3u);
    EXPECT_EQ(jy.rows[0][2], "2024-03-01"); // by reading, not by date
    EXPECT_EQ(jy.rows[1][2], "2024-03-05");
    EXPECT_THAT(jy.rows[2], ElementsAre("京A1", "张三", "2024-03-09", "92#", "40.00", "300.00", "现金", "现金", "12800"));
    // Three refuels give 3 × 40.00 = 120.00, 3 × 300.00 = 900.00 and 12800 − 12000 = 800 km.
    EXPECT_THAT(jy.footer, ElementsAre("记录：3", "加油数量：120.00", "加油金额：900.00", "加油里程：800"));

    const ReportSection& wx = r.sections[Repairs];
    EXPECT_THAT(wx.widths, ElementsAre(0, 70, 0, 70, 60, 60, 70, 0, 0));
    EXPECT_THAT(wx.footer, ElementsAre("记录：1", "配件费：100.00", "工时费：50.00", "合计金额：150.00"));
}

// With fewer than two readings the distance is 0; below 999999 the cases give the highest reading
// minus the lowest, whatever the insertion order.
TEST_F(DrivingReportTest, RefuelledDistanceWalksTheReadingsFrom999999Down) {
    struct Case {
        std::vector<long long> readings;
        const char* distance;
    } cases[] = {
        {{}, "0"},
        {{12000}, "0"},
        {{12000, 12350, 12800}, "800"},
        {{12800, 12000}, "800"},
        // Readings of 999999 and more never go below the search start, so the
        // distance counts from 999999: 1000500 - 999999.
        {{1000000, 1000500}, "501"},
        {{999999, 999999}, "0"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty refuel table.
        db.execute("DELETE FROM UJY");
        for (long long reading : c.readings)
            refuel("2024-03-01", reading);
        const DrivingReport r = run();
        // The report field and the refuel footer's last entry must agree.
        EXPECT_EQ(r.refuelDistance, c.distance) << ::testing::PrintToString(c.readings);
        EXPECT_EQ(r.sections[Refuels].footer.back(), std::string("加油里程：") + c.distance);
    }
}

// A text reading is harmless while it is the only one; a second refuel makes the walk compare
// them, and the error names document N1 and its reading.
TEST_F(DrivingReportTest, AReadingThatIsNoNumberStopsTheReportNamingItsDocument) {
    KORVANE_FILE_BOOK_ONLY(); // the server's reading column holds numbers only
    refuel("2024-03-01", "abc");
    EXPECT_EQ(run().refuelDistance, "0"); // one refuel: no walk, no failure
    refuel("2024-03-02", 12000);
    try {
        drivingReport(db, {{}, {}, kCar});
        FAIL() << "a reading that is no number was walked";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("加油单 N1 的里程表数“abc”不是数字"));
    }
}

// Deleted documents and another car's documents count for nothing, so every footer value reads 0.
TEST_F(DrivingReportTest, DeletedAndOtherCarsDocumentsLeaveEveryTotalAtZeroAndTheExportFourBareBlocks) {
    trip("2024-03-01", "张三", 100, 0, 10, 100, 10, "是");
    expense("2024-03-01", 100, "是");
    refuel("2024-03-01", 100, 100, "是");
    refuel("2024-03-02", 900, 100, "是");
    repair("2024-03-01", "是");
    trip("2024-03-01", "张三", 100, 0, 10, 100, 10, "否", "沪B2");
    expense("2024-03-01", 100, "否", "沪B2");
    refuel("2024-03-01", 100, 100, "否", "沪B2");
    repair("2024-03-01", "否", "沪B2");

    const DrivingReport r = run();
    for (const ReportSection& s : r.sections) {
        EXPECT_TRUE(s.rows.empty()) << s.caption;
        EXPECT_EQ(s.footer.front(), "记录：0");
        for (std::size_t i = 1; i < s.footer.size(); ++i)
            EXPECT_EQ(s.footer[i].substr(s.footer[i].find("：")), "：0") << s.footer[i];
    }

    TempDir out;
    const auto file = out.path() / "xc.xlsx";
    // Even an empty report exports four blocks of headings and 合计 rows.
    exportDrivingReport(r, "测试单位", file);
    const SheetData data = readSheet(file);
    // The title is the unit name followed by 行车表.
    EXPECT_EQ(data.headings.at(0), "测试单位行车表");
    // Rows 2-3, 5-6, 8-9, 11-12: headings and 合计, an empty row between.
    ASSERT_EQ(data.rows.size(), 11u);
    EXPECT_THAT(data.rows[0], ElementsAre("序号", "车牌号", "驾驶员", "路桥费", "停车费", "其它费用", "里程数", "成本费",
                                          "合计", "用车次数", "用时分钟"));
    // The 合计 row shows values only under the block's summed columns.
    EXPECT_THAT(data.rows[1], ElementsAre("合计", "", "", "0", "0", "0", "0", "0", "0", "0", "0"));
    EXPECT_THAT(data.rows[2], ::testing::Each(""));
    EXPECT_EQ(data.rows[3][3], "费用日期");
    EXPECT_THAT(data.rows[4], ElementsAre("合计", "", "", "", "", "0", "", "", "", "", ""));
    EXPECT_EQ(data.rows[6][9], "里程表数");
    EXPECT_THAT(data.rows[7], ElementsAre("合计", "", "", "", "", "0", "0", "", "", "0", ""));
    EXPECT_EQ(data.rows[9][4], "修理厂");
    EXPECT_THAT(data.rows[10], ElementsAre("合计", "", "", "", "", "0", "0", "0", "", "", ""));
}

// Each block takes heading, one row per document, 合计 and a blank row; from sheet row 2 the
// headings fall on rows 2, U+5, U+E+8 and U+E+R+11, for the first case 2, 6, 10 and 15.
TEST_F(DrivingReportTest, ExportPutsEachBlockAfterTheRowsAboveIt) {
    struct Case {
        int usage, expenses, refuels, repairs;
    } cases[] = {{1, 1, 2, 1}, {2, 3, 1, 2}, {3, 0, 4, 0}};
    const char* drivers[] = {"甲", "乙", "丙"};
    // Tables are emptied per case so the counts match the case exactly.
    for (const Case& c : cases) {
        for (const char* table : {"UDD", "UFY", "UJY", "UWX"})
            db.execute(std::string("DELETE FROM ") + table);
        for (int i = 0; i < c.usage; ++i)
            trip("2024-03-01", drivers[i], 10000, 1000, 1080, 15000, 30);
        for (int i = 0; i < c.expenses; ++i)
            expense("2024-03-02", 10000);
        for (int i = 0; i < c.refuels; ++i)
            refuel("2024-03-03", 12000 + 100 * i);
        for (int i = 0; i < c.repairs; ++i)
            repair("2024-03-04");
        SCOPED_TRACE(::testing::Message() << c.usage << "/" << c.expenses << "/" << c.refuels << "/" << c.repairs);

        TempDir out;
        const auto file = out.path() / "xc.xlsx";
        exportDrivingReport(run(), "测试单位", file);
        const SheetData data = readSheet(file);
        // Maps a sheet row number to data.rows, which starts at row 2 under the title.
        auto row = [&](int n) { return data.rows.at(static_cast<std::size_t>(n - 2)); };
        const int U = c.usage, E = c.expenses, R = c.refuels;
        const int headings[] = {2, U + 5, U + E + 8, U + E + R + 11};
        const int counts[] = {c.usage, c.expenses, c.refuels, c.repairs};
        const char* lastHeading[] = {"用时分钟", "里程表数", "里程表数", "里程表数"};
        // Columns per block counting 序号: K for usage, H for expenses, J for refuels and repairs.
        const int width[] = {11, 8, 10, 10};
        // The last block has no blank row after it, so the sheet ends with the repairs' 合计 row.
        ASSERT_EQ(data.rows.size(), static_cast<std::size_t>(headings[3] + c.repairs));
        // Border styles are read from the sheet and style parts of the exported file itself.
        const std::string sheet = korvane::testing::zipEntry(file, "xl/worksheets/sheet1.xml");
        const std::string styles = korvane::testing::zipEntry(file, "xl/styles.xml");
        for (int b = 0; b < 4; ++b) {
            const int h = headings[b];
            EXPECT_EQ(row(h)[0], "序号") << "block " << b;
            EXPECT_EQ(row(h)[static_cast<std::size_t>(width[b] - 1)], lastHeading[b]) << "block " << b;
            for (int i = 1; i <= counts[b]; ++i)
                EXPECT_EQ(row(h + i)[0], std::to_string(i)) << "block " << b; // numbered from 1
            EXPECT_EQ(row(h + counts[b] + 1)[0], "合计") << "block " << b;
            if (b < 3)
                EXPECT_THAT(row(h + counts[b] + 2), ::testing::Each("")) << "block " << b;
            // Borders from the headings to the 合计 row over the block's columns.
            const std::string last(1, static_cast<char>('A' + width[b] - 1));
            for (const std::string& ref : {"A" + std::to_string(h), last + std::to_string(h + counts[b] + 1)})
                EXPECT_TRUE(korvane::testing::thinBorders(sheet, styles, ref)) << ref;
        }
        // The usage totals; the refuel 合计 row's J holds the refuelled distance.
        EXPECT_EQ(row(U + 3)[9], std::to_string(U));
        // Row U + 3 is the usage 合计 row: G sums 80 km per trip.
        EXPECT_EQ(row(U + 3)[6], std::to_string(80 * U));
        // Readings 12000, 12100 and so on give 100 × (R − 1), or 0 for a single refuel.
        EXPECT_EQ(row(headings[2] + R + 1)[9], std::to_string(100 * (R - 1) * (R > 1)));
        // Dates stay text.
        if (E > 0)
            EXPECT_THAT(korvane::testing::matches(sheet, "(<c r=\"D" + std::to_string(U + 6) + "\"[^>]*>)").at(0),
                        HasSubstr("t=\"inlineStr\""));
        // The title is merged over the usage block's eleven columns.
        EXPECT_THAT(sheet, HasSubstr("<mergeCell ref=\"A1:K1\"/>"));
        EXPECT_THAT(sheet, HasSubstr("orientation=\"landscape\""));
    }
}

// korvane-admin writes the driving report of a car without the window:
// the sections as text, or the window's sheet.
TEST_F(DrivingReportTest, TheAdminToolExportsTheReportOfTheCarNamed) {
    using korvane::testing::runAdmin;
    using korvane::testing::shellQuote;
    // Only the March trip lies inside the date range of the first call; the sheet call has no
    // dates.
    trip("2024-03-01", "张三", 0, 1000, 1080, 15000, 30);
    trip("2024-05-01", "张三", 0, 1080, 1100, 15000, 30);
    refuel("2024-03-02", Value(12000LL));
    // The car filter is given with spaces here and without them below; both are accepted.
    auto text = runAdmin(home.root(), "export TfrmBB_XC --filter '车  牌  号=京A1' --filter '行车日期=2024-03-01..2024-03-31' --tsv");
    EXPECT_EQ(text.exit, 0) << text.out;
    EXPECT_THAT(text.out, HasSubstr("用车统计\n车牌号\t驾驶员\t路桥费"));
    EXPECT_THAT(text.out, HasSubstr("京A1\t张三\t0.00\t0.00\t0.00\t80\t120.00\t120.00\t1\t30\n"
                                    "记录：1\t路桥费：0.00"));
    EXPECT_THAT(text.out, HasSubstr("加油记录\n"));

    TempDir out;
    const auto file = out.path() / "xc.xlsx";
    auto sheet = runAdmin(home.root(), "export TfrmBB_XC --filter 车牌号=京A1 --xlsx " + shellQuote(file.string()));
    EXPECT_EQ(sheet.exit, 0) << sheet.out;
    const SheetData data = readSheet(file);
    ASSERT_GE(data.rows.size(), 2u);
    EXPECT_EQ(data.rows[1][1], "京A1");
    EXPECT_EQ(data.rows[1][6], "100"); // both trips without dates

    // No car filter, or a filter the report does not know, exits with 1 and one of the two
    // messages.
    for (const char* args : {"export TfrmBB_XC --tsv", "export TfrmBB_XC --filter '司机=张三' --tsv"}) {
        auto refused = runAdmin(home.root(), args);
        EXPECT_EQ(refused.exit, 1) << args;
        EXPECT_THAT(refused.out, ::testing::AnyOf(HasSubstr("车牌号 不能为空"), HasSubstr("没有查询条件“司机”")));
    }
}
