// The document reports: grouping, order, the footer's document count and
// the export's 合计 row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "admintool.h"
#include "core/access/users.h"
#include "core/data/docexport.h"
#include "core/reports/reportkinds.h"
#include "core/spreadsheet/reader.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ReportTest : public korvane::testing::BookTest {
protected:
    ReportTest() {
        // Two trips of the same kind, car, driver, department and user, one
        // of another user with the larger total; one deleted.
        const char* rows[][6] = {
            {"1", "张三", "100000", "1000", "1080", "否"},
            {"2", "张三", "50000", "2000", "2010", "否"},
            {"3", "李四", "0", "0", "500", "否"},
            {"4", "李四", "990000", "0", "0", "是"},
        };
        for (const auto& r : rows)
            db.execute("INSERT INTO UDD (theDate, theNum, theDel, DDDate, DDType, CarNum, DName, PName, PrName, "
                       "M_GL, M_TC, M_QT, BCount, FCount, M_CB, DMin) "
                       "VALUES ('2024-03-01', ?, ?, '2024-03-01', '公出', '京A1', '王师傅', '办公室', ?, ?, 0, 0, ?, ?, "
                       "15000, 30)",
                       {r[0], r[5], r[1], std::stoll(r[2]), std::stoll(r[3]), std::stoll(r[4])});
    }
    static Filter all(const DocKind& k) { return buildFilter(k, std::vector<FilterValue>(k.filters.size())); }
};

TEST_F(ReportTest, TheTripReportGroupsCountsAndPutsTheLargestTotalFirst) {
    const DocKind& k = findReport("TfrmBB_DD")->list;
    const Filter f = all(k);
    Query q = db.query(querySql(k, f), f.params());
    std::vector<std::string> rows;
    while (q.next())
        rows.push_back(q.getText(4) + " " + q.getText(5) + " " + std::to_string(q.getInt(9)) + " " +
                       Money::fromRaw(q.getInt(11)).format());
    // 李四: 500 km at 1.50 = 750.00; 张三: 90 km = 135.00 plus 15.00 tolls.
    EXPECT_THAT(rows, ElementsAre("李四 1 500 750.00", "张三 2 90 150.00"));
    const Totals t = listTotals(db, k, f);
    EXPECT_EQ(t.count, 3); // documents, not rows
    for (const Report& r : reports())
        EXPECT_THAT(descriptionFaults(r.list), ::testing::IsEmpty()) << r.caption;
    // The grid's headings are the captions on both engines (a server would
    // fold the Latin letters of an unquoted alias: "etc费").
    EXPECT_THAT(openList(db, findReport("TfrmBB_YY")->list, f)->columns(), ::testing::Contains("ETC费"));
}

TEST_F(ReportTest, ExportsWriteTheGroupsAndTheirTotalsOrJustTheTotalRow) {
    TempDir out;
    const DocKind& k = findReport("TfrmBB_DD")->list;
    exportDocumentList(db, k, all(k), "测试单位", out.path() / "dd.xlsx");
    SheetData data = readSheet(out.path() / "dd.xlsx");
    EXPECT_EQ(data.headings.at(0), "测试单位用车报表");
    ASSERT_EQ(data.rows.size(), 4u);
    EXPECT_THAT(data.rows[0], ElementsAre("序号", "用车类型", "车牌号", "驾驶员", "部门名称", "使用人", "用车次数", "路桥费",
                                          "停车费", "其它费用", "里程数", "成本费", "合计", "用时分钟"));
    EXPECT_THAT(data.rows[3], ElementsAre("合计", "", "", "", "", "", "3", "15", "0", "0", "590", "885", "900", "90"));

    // An empty report: the title, the headings and the 合计 row in row 3.
    const DocKind& yy = findReport("TfrmBB_YY")->list;
    exportDocumentList(db, yy, all(yy), "测试单位", out.path() / "yy.xlsx");
    data = readSheet(out.path() / "yy.xlsx");
    ASSERT_EQ(data.rows.size(), 2u);
    EXPECT_EQ(data.rows[0].size(), 21u);
    EXPECT_EQ(data.rows[0][18], "成本合计");
    EXPECT_EQ(data.rows[1][0], "合计");
    EXPECT_EQ(data.rows[1][5], "0");
}

// The refuel report's export adds, per car, the first entered refuel's
// quantity, the distance between the first and the last entered refuel
// inside the filter and the consumption per 100 km; a car in several rows
// repeats them, and the 合计 row works the consumption out from the rows.
TEST_F(ReportTest, TheRefuelExportWorksOutEachCarsConsumption) {
    // In entry order (ID): 京A1 refuels at 1000 (40 l) and 1500 (50 l) by
    // two drivers, one deleted refuel between them and one in May outside
    // the filter; 京B2 once; 京C3 over one kilometre.
    const char* rows[][7] = {
        {"京A1", "王师傅", "2024-03-02", "1000", "400000", "3000000", "否"},
        {"京A1", "王师傅", "2024-03-03", "1200", "990000", "9990000", "是"},
        {"京B2", "赵师傅", "2024-03-04", "8000", "300000", "2000000", "否"},
        {"京C3", "钱师傅", "2024-03-05", "100", "100000", "100000", "否"},
        {"京A1", "李师傅", "2024-03-10", "1500", "500000", "3500000", "否"},
        {"京C3", "钱师傅", "2024-03-06", "101", "123456", "100000", "否"},
        {"京A1", "李师傅", "2024-05-01", "2500", "600000", "4000000", "否"},
    };
    int number = 0;
    for (const auto& r : rows)
        db.execute("INSERT INTO UJY (theDate, theNum, theDel, JYDate, CarNum, DName, JYType, theType, CarLC, M_Count, "
                   "M_JY) VALUES ('2024-03-01', ?, ?, ?, ?, ?, '92#', '现金', ?, ?, ?)",
                   {std::to_string(++number), r[6], r[2], r[0], r[1], std::stoll(r[3]), std::stoll(r[4]),
                    std::stoll(r[5])});
    const DocKind& k = findReport("TfrmBB_JY")->list;
    std::vector<FilterValue> values(k.filters.size());
    values[0] = {true, "", "2024-03-01", "2024-03-31"};
    TempDir out;
    exportDocumentList(db, k, buildFilter(k, values), "测试单位", out.path() / "jy.xlsx");
    const SheetData data = readSheet(out.path() / "jy.xlsx");
    ASSERT_EQ(data.rows.size(), 6u);
    EXPECT_THAT(data.rows[0], ElementsAre("序号", "车牌号", "驾驶员", "油品", "类型", "加油次数", "数量", "金额",
                                          "首次加油数", "行驶里程数", "百公里耗油"));
    // Largest amount first; (90 − 40) × 100 / 500 = 10.00 in both rows of
    // 京A1; a single refuel has no distance; 12.3456 l over 1 km.
    EXPECT_THAT(data.rows[1], ElementsAre("1", "京A1", "李师傅", "92#", "现金", "1", "50", "350", "40", "500", "10.00"));
    EXPECT_THAT(data.rows[2], ElementsAre("2", "京A1", "王师傅", "92#", "现金", "1", "40", "300", "40", "500", "10.00"));
    EXPECT_THAT(data.rows[3], ElementsAre("3", "京B2", "赵师傅", "92#", "现金", "1", "30", "200", "30", "0", "0"));
    EXPECT_THAT(data.rows[4],
                ElementsAre("4", "京C3", "钱师傅", "92#", "现金", "2", "22.3456", "20", "10", "1", "1,234.56"));
    // 数量 and 金额 are the report's totals; the consumption counts each
    // row's car: (90 + 90 + 30 + 22.3456 − 120) × 100 / 1001 = 11.2233…
    EXPECT_THAT(data.rows[5], ElementsAre("合计", "", "", "", "", "5", "142.3456", "870", "120", "1001", "11.22"));
}

// korvane-admin writes a report without its window: the same rows, footer
// and sheet, filter rows named by caption.
TEST_F(ReportTest, TheAdminToolExportsAReportAsTextOrSheet) {
    using korvane::testing::runAdmin;
    using korvane::testing::shellQuote;
    db.execute("UPDATE UDD SET DDDate = '2024-04-01' WHERE theNum = '2'");
    auto text = runAdmin(home.root(), "export TfrmBB_DD --tsv");
    EXPECT_EQ(text.exit, 0) << text.out;
    EXPECT_EQ(text.out, "用车类型\t车牌号\t驾驶员\t部门名称\t使用人\t用车次数\t路桥费\t停车费\t其它费用\t里程数\t成本费\t合计\t用时分钟\n"
                        "公出\t京A1\t王师傅\t办公室\t李四\t1\t0.00\t0.00\t0.00\t500\t750.00\t750.00\t30\n"
                        "公出\t京A1\t王师傅\t办公室\t张三\t2\t15.00\t0.00\t0.00\t90\t135.00\t150.00\t60\n"
                        "\n"
                        "用车次数：3\t路桥费：15.00\t停车费：0.00\t其它费用：0.00\t里程数：590\t成本费：885.00\t"
                        "合计：900.00\t用时分钟：90\n");

    // March only, and only 张三's trips: one trip left.
    auto march = runAdmin(home.root(), "export TfrmBB_DD --from 2024-03-01 --to=2024-03-31 --filter '使  用  人=张三' --tsv");
    EXPECT_EQ(march.exit, 0) << march.out;
    EXPECT_THAT(march.out, HasSubstr("张三\t1\t10.00"));
    EXPECT_THAT(march.out, HasSubstr("\n用车次数：1\t"));

    // The sheet is the window's: the same file as the export of that filter.
    TempDir out;
    const DocKind& k = findReport("TfrmBB_DD")->list;
    std::vector<FilterValue> values(k.filters.size());
    values[0] = {true, "", "2024-03-01", "2024-03-31"};
    exportDocumentList(db, k, buildFilter(k, values), loadOrganisation(db).name, out.path() / "window.xlsx");
    auto sheet = runAdmin(home.root(), "export TfrmBB_DD --from 2024-03-01 --to 2024-03-31 --xlsx " +
                                           shellQuote((out.path() / "admin.xlsx").string()));
    EXPECT_EQ(sheet.exit, 0) << sheet.out;
    const SheetData window = readSheet(out.path() / "window.xlsx");
    const SheetData admin = readSheet(out.path() / "admin.xlsx");
    EXPECT_EQ(admin.headings, window.headings);
    EXPECT_EQ(admin.rows, window.rows);
    EXPECT_EQ(admin.rows.size(), 4u);

    const struct {
        const char* args;
        const char* says;
    } refusals[] = {
        {"export TfrmBB_XX --tsv", "没有可导出的窗口：TfrmBB_XX"},
        {"export TfrmBB_DD --filter '车号=京A1' --tsv", "没有查询条件“车号”"},
        {"export TfrmBB_DD --from 2024-13-01 --tsv", "日期无效：2024-13-01"},
        {"export TfrmBB_DD", "--xlsx 文件 或 --tsv"},
        {"export TfrmDD_M --tsv", "没有可导出的窗口"},
    };
    for (const auto& r : refusals) {
        auto run = runAdmin(home.root(), r.args);
        EXPECT_NE(run.exit, 0) << r.args;
        EXPECT_THAT(run.out, HasSubstr(r.says)) << r.args;
    }
}

// The filter rows of each report in the order their pieces are appended,
// and its footer's labels (the count, then the totals the footer shows).
TEST(ReportDescriptions, FilterRowsAndFooterLabelsStandInTheirOrder) {
    const struct {
        const char* window;
        const char* filters;
        const char* footer;
    } cases[] = {
        {"TfrmBB_DD",
         "用车日期|用车类型|车  牌  号|驾  驶  员|部门名称|使  用  人|用车单号|具体事宜|出  发  地|目  的  地|返  回  地|"
         "出发日期|返回日期|备        注",
         "用车次数：|路桥费：|停车费：|其它费用：|里程数：|成本费：|合计：|用时分钟："},
        {"TfrmBB_FY", "费用日期|车  牌  号|驾  驶  员|费用名称|付费方式", "费用次数：|付费金额："},
        {"TfrmBB_WX", "维修日期|车  牌  号|驾  驶  员|付费方式|备        注|维修单号|修  理  厂",
         "维修次数：|配件费：|工时费：|合计金额："},
        {"TfrmBB_JY", "加油日期|车  牌  号|驾  驶  员|油        品|类        型", "加油次数：|数量：|金额："},
        {"TfrmBB_YY",
         "营运日期|营运类型|车  牌  号|驾  驶  员|客户名称|货物名称|营运单号|收款方式|出  发  地|目  的  地|返  回  地|"
         "备        注",
         "营运次数：|运费：|燃油费：|路桥费：|停车费：|其它费用：|里程数：|成本费：|合计：|利润：|用时分钟："},
        {"TfrmBB_YB", "油补日期|部门名称|姓        名|付费方式|备        注", "油补次数：|油补金额："},
    };
    for (const auto& c : cases) {
        const DocKind& k = findReport(c.window)->list;
        std::string filters;
        for (const FilterRow& f : k.filters)
            filters += (filters.empty() ? "" : "|") + std::string(f.caption);
        EXPECT_EQ(filters, c.filters) << c.window;
        // The labels without their figures.
        std::string footer;
        for (std::string text : footerTexts(k, Totals{0, std::vector<std::optional<std::int64_t>>(k.totals.size())})) {
            text.erase(text.find("：") + std::string("：").size());
            footer += (footer.empty() ? "" : "|") + text;
        }
        EXPECT_EQ(footer, c.footer) << c.window;
    }
    // The refuel report's 类型 is an editable drop-down of its two kinds,
    // empty when the window opens.
    const FilterRow& type = findReport("TfrmBB_JY")->list.filters.back();
    EXPECT_EQ(type.kind, FilterKind::Choice);
    EXPECT_THAT(type.choices, ElementsAre("加油卡", "现金"));
    EXPECT_EQ(type.startValue, "");
}
