// The statistics: grouping by the chosen item (months and years cut from
// the date), the sums of an operation run, the footer's totals, deleted
// documents, the card refuels of the refuel statistics and the export.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "admintool.h"
#include "core/data/docexport.h"
#include "core/spreadsheet/reader.h"
#include "core/statistics/statistics.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class StatisticsTest : public korvane::testing::BookTest {
protected:
    static const Statistic& stat(std::string_view windowClass) {
        const Statistic* s = findStatistic(windowClass);
        if (!s)
            throw std::logic_error("no statistic " + std::string(windowClass));
        return *s;
    }
    static std::vector<FilterValue> none(const DocKind& k) { return std::vector<FilterValue>(k.filters.size()); }

    // The grouped rows as texts, one vector per row (money as raw counts).
    std::vector<std::vector<std::string>> rows(const DocKind& k, const Filter& f) {
        Query q = db.query(querySql(k, f), f.params());
        std::vector<std::vector<std::string>> out;
        while (q.next()) {
            std::vector<std::string> row;
            for (int c = 0; c < q.columnCount(); ++c)
                row.push_back(q.isNull(c) ? "" : q.getValue(c).toText());
            out.push_back(row);
        }
        return out;
    }

    void refuel(const char* num, const char* date, const char* car, long long count, long long amount,
                const char* type, const char* method, const char* del = "否") {
        db.execute("INSERT INTO UJY (theDate, theNum, theDel, JYDate, CarNum, DName, JYType, M_Count, M_JY, "
                   "theType, MType) VALUES (?, ?, ?, ?, ?, '王师傅', '92#', ?, ?, ?, ?)",
                   {date, num, del, date, car, count, amount, type, method});
    }

    // An operation run: freight, fuel, tolls, the readings and the cost per
    // kilometre (ten-thousandths), every other cost 0.
    void run(const char* num, const char* date, long long freight, long long fuel, long long tolls, long long from,
             long long to, long long rate, const char* del = "否") {
        db.execute("INSERT INTO UYY (theDate, theNum, theDel, YYDate, YYType, CarNum, DName, GName, M_YF, M_RY, "
                   "M_GL, M_TC, M_QT, M_XC, M_ETC, M_WB, M_ZS, M_CY, BCount, FCount, M_CB, DMin) "
                   "VALUES (?, ?, ?, ?, '货运', '京A1', '王师傅', '甲公司', ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, ?, ?, ?, 45)",
                   {date, num, del, date, freight, fuel, tolls, from, to, rate});
    }
};

TEST_F(StatisticsTest, EveryItemOfEveryStatisticIsAWholeGroupedList) {
    for (const Statistic& s : statistics()) {
        ASSERT_FALSE(s.items.empty()) << s.windowClass;
        for (const StatisticItem& item : s.items) {
            const DocKind k = statisticKind(s, item.caption);
            EXPECT_THAT(descriptionFaults(k), IsEmpty()) << s.windowClass << " " << item.caption;
            EXPECT_EQ(k.grouping->keys, std::vector<std::string_view>{item.expr});
            // The chart draws one of the sums (after the key and the count).
            EXPECT_GE(resultColumnOf(k, s.chartTotal), 2) << s.windowClass;
            // Each statement runs on an empty book on both engines.
            const Filter f = buildFilter(k, none(k));
            EXPECT_THAT(rows(k, f), IsEmpty()) << s.windowClass << " " << item.caption;
        }
    }
}

TEST_F(StatisticsTest, AnUnknownItemKeepsTheDefault) {
    struct Case {
        std::string_view windowClass, typed, expected;
    } cases[] = {
        {"TfrmTJ_JY", "加油月份", "substr(JYDate, 1, 7)"},
        {"TfrmTJ_JY", "车牌", "CarNum"},
        {"TfrmTJ_JY", "", "CarNum"},
        {"TfrmTJ_YY", "营运月份 ", "GName"},
        {"TfrmTJ_DD", "月份", "PName"},
        {"TfrmTJ_FY", "xyz", "FYName"},
        {"TfrmTJ_WX", "修理厂", "theXLC"},
        {"TfrmTJ_YB", "?", "PName"},
    };
    for (const Case& c : cases) {
        const DocKind k = statisticKind(stat(c.windowClass), c.typed);
        EXPECT_EQ(k.grouping->keys.front(), c.expected) << c.windowClass << " '" << c.typed << "'";
    }
}

TEST_F(StatisticsTest, RefuelsByMonthGiveOneRowPerMonthAddingUpToTheFooter) {
    refuel("1", "2024-03-05", "京A1", 300000, 2100000, "现金", "现金");
    refuel("2", "2024-03-28", "京A2", 200000, 1500000, "现金", "现金");
    refuel("3", "2024-04-02", "京A1", 400000, 2900000, "加油卡", "");
    refuel("4", "2024-04-10", "京A1", 990000, 9900000, "现金", "现金", "是"); // deleted
    refuel("5", "2024-05-01", "京A1", 100000, 700000, "现金", "现金");     // outside the range
    const DocKind k = statisticKind(stat("TfrmTJ_JY"), "加油月份");
    auto values = none(k);
    values[0] = {true, "", "2024-03-01", "2024-04-30"};
    const Filter f = buildFilter(k, values);
    // Month, count, quantity, amount.
    EXPECT_THAT(rows(k, f), ElementsAre(ElementsAre("2024-03", "2", "500000", "3600000"),
                                        ElementsAre("2024-04", "1", "400000", "2900000")));
    const Totals t = listTotals(db, k, f);
    EXPECT_EQ(t.count, 3);
    EXPECT_THAT(t.sums, ElementsAre(900000, 6500000));
}

TEST_F(StatisticsTest, TheCardOptionFindsCardRefuelsWhicheverColumnCarriesTheCard) {
    refuel("1", "2024-03-05", "京A1", 100000, 700000, "加油卡", "");      // as the entry form saves it
    refuel("2", "2024-03-06", "京A2", 100000, 800000, "现金", "加油卡");  // the card as the method
    refuel("3", "2024-03-07", "京A3", 100000, 900000, "现金", "现金");
    refuel("4", "2024-03-08", "京A4", 100000, 950000, "加油卡", "", "是");
    const Statistic& s = stat("TfrmTJ_JY");
    const DocKind k = statisticKind(s, "车牌号");
    const int payment = filterRowOf(k, "MType");
    ASSERT_GE(payment, 0);
    EXPECT_EQ(k.filters[static_cast<std::size_t>(payment)].option, "加油卡");
    struct Case {
        FilterValue value;
        std::vector<std::string> cars;
    } cases[] = {
        {{true, "", {}, {}, true}, {"京A1", "京A2"}},          // the option, whatever the list says
        {{true, "现金", {}, {}, true}, {"京A1", "京A2"}},
        {{true, "现金"}, {"京A3"}},              // the list value alone
        {{true, "加油卡"}, {"京A2"}},
        {{false, "", {}, {}, true}, {"京A1", "京A2", "京A3"}}, // the row not ticked
    };
    for (const Case& c : cases) {
        auto values = none(k);
        values[static_cast<std::size_t>(payment)] = c.value;
        std::vector<std::string> cars;
        for (const auto& row : rows(k, buildFilter(k, values)))
            cars.push_back(row[0]);
        EXPECT_EQ(cars, c.cars) << c.value.text << " option " << c.value.option << " ticked " << c.value.ticked;
    }
}

TEST_F(StatisticsTest, AnOperationRunCountsItsDistanceCostIntoTotalAndProfit) {
    // 150 km at 0.80 = 120.00 of running cost; costs 30.00 + 20.00 + 120.00.
    run("1", "2024-03-01", 5000000, 300000, 200000, 1200, 1350, 8000);
    run("2", "2024-03-02", 9990000, 0, 0, 0, 9000, 10000, "是"); // deleted
    const DocKind k = statisticKind(stat("TfrmTJ_YY"), "客户名称");
    const Filter f = buildFilter(k, none(k));
    const auto r = rows(k, f);
    ASSERT_EQ(r.size(), 1u);
    // 客户名称, 营运次数, 运费 ... 其它费用 (10 sums), 里程数, 成本费, 合计, 利润, 用时分钟.
    ASSERT_EQ(r[0].size(), 17u);
    EXPECT_EQ(r[0][0], "甲公司");
    EXPECT_EQ(r[0][1], "1");
    EXPECT_EQ(r[0][12], "150");
    EXPECT_EQ(r[0][13], "1200000");
    long long costColumns = 0; // 燃油费 ... 其它费用
    for (int c = 3; c <= 11; ++c)
        costColumns += std::stoll(r[0][static_cast<std::size_t>(c)]);
    EXPECT_EQ(std::stoll(r[0][14]) - costColumns, 1200000); // 合计: the cost columns and 成本费
    EXPECT_EQ(r[0][14], "1700000");
    EXPECT_EQ(std::stoll(r[0][15]), std::stoll(r[0][2]) - std::stoll(r[0][14])); // 利润 = 运费 − 合计
    EXPECT_EQ(r[0][16], "45");
    const Totals t = listTotals(db, k, f);
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.sums[13], 3300000);
}

TEST_F(StatisticsTest, OperationRunsByYearGiveOneRowPerYearInOrder) {
    run("1", "2024-12-31", 100000, 0, 0, 0, 10, 0);
    run("2", "2023-01-01", 200000, 0, 0, 0, 10, 0);
    run("3", "2024-01-15", 300000, 0, 0, 0, 10, 0);
    run("4", "2022-06-01", 400000, 0, 0, 0, 10, 0, "是");
    const DocKind k = statisticKind(stat("TfrmTJ_YY"), "营运年份");
    std::vector<std::string> years;
    for (const auto& row : rows(k, buildFilter(k, none(k))))
        years.push_back(row[0] + ":" + row[1] + ":" + row[2]);
    EXPECT_THAT(years, ElementsAre("2023:1:200000", "2024:2:400000"));
}

TEST_F(StatisticsTest, ExportsTheGroupValueAsTextAndEveryTotal) {
    TempDir out;
    // No run at all: title, headings and a 合计 row of zeros in all sixteen
    // total columns, those the footer does not show included.
    const DocKind empty = statisticKind(stat("TfrmTJ_YY"), "营运月份");
    exportDocumentList(db, empty, buildFilter(empty, none(empty)), "测试单位", out.path() / "yy.xlsx");
    SheetData data = readSheet(out.path() / "yy.xlsx");
    EXPECT_EQ(data.headings.at(0), "测试单位营运统计表");
    ASSERT_EQ(data.rows.size(), 2u);
    EXPECT_THAT(data.rows[0],
                ElementsAre("序号", "营运月份", "营运次数", "运费", "燃油费", "路桥费", "停车费", "洗车费", "ETC费",
                            "维保费", "住宿费", "餐饮费", "其它费用", "里程数", "成本费", "合计", "利润", "用时分钟"));
    EXPECT_EQ(data.rows[1], (std::vector<std::string>{"合计", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                                      "0", "0", "0", "0", "0", "0"}));

    refuel("1", "2024-03-05", "0101", 300000, 2100000, "现金", "现金");
    refuel("2", "2024-04-05", "0101", 100000, 700000, "现金", "现金");
    const DocKind k = statisticKind(stat("TfrmTJ_JY"), "车牌号");
    exportDocumentList(db, k, buildFilter(k, none(k)), "测试单位", out.path() / "jy.xlsx");
    data = readSheet(out.path() / "jy.xlsx");
    EXPECT_EQ(data.headings.at(0), "测试单位加油统计表");
    ASSERT_EQ(data.rows.size(), 3u);
    EXPECT_THAT(data.rows[0], ElementsAre("序号", "车牌号", "加油次数", "加油数量", "加油金额"));
    EXPECT_THAT(data.rows[1], ElementsAre("1", "0101", "2", "40", "280")); // "0101" keeps its zero
    EXPECT_THAT(data.rows[2], ElementsAre("合计", "", "2", "40", "280"));
}

// korvane-admin exports a statistic by the item named with --by, over the
// date range given, as the window would.
TEST_F(StatisticsTest, TheAdminToolExportsAStatisticByTheItemNamed) {
    using korvane::testing::runAdmin;
    refuel("1", "2024-03-05", "京A1", 300000, 2100000, "现金", "现金");
    refuel("2", "2024-03-28", "京A2", 200000, 1500000, "现金", "现金");
    refuel("3", "2024-04-02", "京A1", 400000, 2900000, "加油卡", "");
    auto byMonth = runAdmin(home.root(), "export TfrmTJ_JY --by 加油月份 --from 2024-03-01 --to 2024-03-31 --tsv");
    EXPECT_EQ(byMonth.exit, 0) << byMonth.out;
    EXPECT_THAT(byMonth.out, ::testing::StartsWith("加油月份\t加油次数\t"));
    EXPECT_THAT(byMonth.out, ::testing::HasSubstr("\n2024-03\t2\t50.00\t360.00\n\n加油次数：2\t"));

    // The 加油卡 option by its caption finds the card refuel saved with the
    // card as its kind and no payment method.
    auto card = runAdmin(home.root(), "export TfrmTJ_JY --by 加油月份 --filter 付费方式=加油卡 --tsv");
    EXPECT_EQ(card.exit, 0) << card.out;
    EXPECT_THAT(card.out, ::testing::HasSubstr("\n2024-04\t1\t40.00\t290.00\n\n加油次数：1\t"));

    auto refused = runAdmin(home.root(), "export TfrmTJ_JY --by 加油星期 --tsv");
    EXPECT_EQ(refused.exit, 1);
    EXPECT_THAT(refused.out, ::testing::HasSubstr("没有统计的项“加油星期”（可用："));
    auto notAStatistic = runAdmin(home.root(), "export TfrmBB_JY --by 加油月份 --tsv");
    EXPECT_EQ(notAStatistic.exit, 1);
}
