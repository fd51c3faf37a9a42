// The document reports: grouping, order, the footer's document count and
// the export's 合计 row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/data/docexport.h"
#include "core/reports/reportkinds.h"
#include "core/spreadsheet/reader.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::ElementsAre;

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
