// Operation documents: checks, amounts, readings of their own, the derived
// columns and the export.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/data/docexport.h"
#include "core/data/doclist.h"
#include "core/data/tripformulas.h"
#include "core/spreadsheet/reader.h"
#include "core/vehicleuse/ddentry.h"
#include "core/vehicleuse/yyentry.h"
#include "core/vehicleuse/yykind.h"
#include "sheetcheck.h"
#include "support.h"
#include "tripform.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::ElementsAre;

namespace {

// The worked run: fare 500 and its costs, 1000 to 1100 km.
OperationForm workedRun() {
    // The costs entered are 120 + 30 + 10 + 0 + 20 + 15 + 5 = 200, and the empty upkeep and
    // lodging count as zero. The run covers 1100 − 1000 = 100 km.
    OperationForm f;
    f.date = f.fromDate = f.backDate = Date{2014, 5, 1};
    f.type = "客运";
    f.fleet = "一队";
    f.car = "京A1";
    f.driver = "王师傅";
    f.customer = "甲公司";
    f.goods = "乘客";
    f.payMethod = "现金";
    // The fare of 500 against 200 of entered costs and 50 of running cost gives the expected
    // profit of 250.
    f.fare = "500";
    f.fuel = "120";
    f.tolls = "30";
    f.parking = "10";
    f.wash = "0";
    f.etc = "20";
    f.upkeep = "";
    f.lodging = "";
    f.meals = "15";
    f.other = "5";
    f.fromPlace = f.backPlace = "本单位";
    f.destination = "天津";
    f.startReading = "1000";
    f.returnReading = "1100";
    return f;
}

} // namespace

class OperationTest : public korvane::testing::BookTest {
protected:
    OperationTest() {
        session.userId = 1;
        session.currentUser = "系统管理员";
        session.loginDate = Date{2014, 5, 1};
        // At 0.5 per km, the worked run's 100 km add a running cost of 50.
        db.executeScript("INSERT INTO SCar (theNum, M_CB) VALUES ('京A1', 5000)"); // 0.5 per km
    }
    // An id of 0 stores a new operation and returns the id of the row it stored. EXPECT rather
    // than ASSERT lets the calling test carry on after a refusal.
    std::int64_t save(const OperationForm& f = workedRun()) {
        auto saved = saveOperation(db, session, f, 0);
        EXPECT_FALSE(saved.refused()) << saved.message;
        return saved.row.id;
    }
    Session session;
};

// Each case changes the worked run so that one check fires. Cases that empty two fields show which
// of the two checks runs first, for example the type before the car, or the date order before the
// missing return reading.
TEST_F(OperationTest, ChecksInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(OperationForm&)> change;
        Refusal refusal;
    } cases[] = {
        {"type first", [](OperationForm& f) { f.type = f.car = ""; }, {"营运类型 不能为空！请选择 营运类型！", "YYType"}},
        {"customer", [](OperationForm& f) { f.customer = ""; }, {"客户名称 不能为空！请选择 客户名称！", "GName"}},
        {"goods", [](OperationForm& f) { f.goods = ""; }, {"货物名称 不能为空！请录入 货物名称！", "HName"}},
        {"payment", [](OperationForm& f) { f.payMethod = ""; }, {"收费方式 不能为空！请选择 收费方式！", "MType"}},
        {"start reading before destination", [](OperationForm& f) { f.startReading = f.destination = ""; },
         {"出发里程数 不能为空！请录入 出发里程数！", "BCount"}},
        {"return place", [](OperationForm& f) { f.backPlace = ""; }, {"返回地 不能为空！请录入 返回地！", "FName"}},
        {"dates before the return reading",
         [](OperationForm& f) { f.backDate = Date{2014, 4, 30}; f.returnReading = ""; },
         {"出发日期 不能大于 返回日期！请重新选择 出发日期和返回日期！", "BDate"}},
        {"hours before the return reading", [](OperationForm& f) { f.fromHour = 11; f.returnReading = ""; },
         {"出发时间 不能大于 返回时间！请重新选择 出发时间和返回时间！", "BTime"}},
        {"return reading before the same moment", [](OperationForm& f) { f.backHour = 9; f.returnReading = ""; },
         {"返回里程数 不能为空！请录入 返回里程数！", "FCount"}},
        {"same moment", [](OperationForm& f) { f.backHour = 9; },
         {"返回时间 不能小于等于 出发时间！请重新选择 出发日期和返回日期！", "FTime"}},
        {"readings backwards", [](OperationForm& f) { f.returnReading = "999"; },
         {"出发里程数 不能大于 返回里程数！请重新录入 出发里程数和返回里程数！", "BCount"}},
        {"reading beyond 32 bits", [](OperationForm& f) { f.returnReading = "4294967296"; },
         {"返回里程数 不是有效的整数：4294967296", "FCount"}},
        {"two decimal points", [](OperationForm& f) { f.meals = "1.2.3"; }, {"餐饮费 不是有效的金额：1.2.3", "M_CY"}},
        {"a lone point", [](OperationForm& f) { f.fare = "."; }, {"运费 不是有效的金额：.", "M_YF"}},
    };
    for (const auto& c : cases) {
        OperationForm f = workedRun();
        c.change(f);
        // The cast compares only the refusal part of the result: its message and the field it
        // names.
        EXPECT_EQ(static_cast<const Refusal&>(saveOperation(db, session, f, 0)), c.refusal) << c.name;
    }
    // No refused save may leave a row behind.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM UYY")->toInt(), 0);
}

TEST_F(OperationTest, TheWorkedRunListsItsDerivedColumnsAndEmptyAmountsAreZero) {
    save();
    OperationForm empty = workedRun();
    for (std::string* m : {&empty.fare, &empty.fuel, &empty.tolls, &empty.parking, &empty.wash, &empty.etc,
                           &empty.upkeep, &empty.lodging, &empty.meals, &empty.other})
        m->clear();
    // Equal readings give a distance of 0 and are accepted; only a start reading above the return
    // reading is refused.
    empty.startReading = "1100";
    empty.returnReading = "1100";
    const std::int64_t zero = save(empty);
    // All ten amount columns sum to 0, and the next check finds none of them NULL, so empty
    // amounts are stored as zero.
    EXPECT_EQ(db.scalar("SELECT M_YF + M_RY + M_GL + M_TC + M_QT + M_XC + M_ETC + M_WB + M_ZS + M_CY FROM UYY "
                        "WHERE ID = ?",
                        {static_cast<long long>(zero)})
                  ->toInt(),
              0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM UYY WHERE M_YF IS NULL OR M_CY IS NULL")->toInt(), 0);

    const DocKind& kind = yyKind();
    const Filter none = buildFilter(kind, std::vector<FilterValue>(kind.filters.size()));
    Query q = db.query(listSql(kind, none), none.params());
    ASSERT_TRUE(q.next()); // newest first: the empty run
    ASSERT_TRUE(q.next());
    // resultColumnOf maps a derived expression to its column in the list query's result.
    auto value = [&](const char* expr) { return q.getValue(resultColumnOf(kind, expr)); };
    EXPECT_EQ(value(trip::kDistance).toInt(), 100);
    EXPECT_EQ(Money::fromRaw(value(trip::kRunningCost).toInt()), Money::parse("50"));
    // The operation costs are the 200 entered plus the 50 running cost.
    EXPECT_EQ(Money::fromRaw(value(trip::kOperationCosts).toInt()), Money::parse("250"));
    EXPECT_EQ(Money::fromRaw(value(trip::kOperationProfit).toInt()), Money::parse("250"));

    // The totals cover both runs. The empty run adds 0 everywhere, so profit stays 250, ETC 20 and
    // distance 100.
    const Totals t = listTotals(db, kind, none);
    EXPECT_EQ(t.count, 2);
    auto total = [&](const char* caption) {
        for (std::size_t i = 0; i < kind.totals.size(); ++i)
            if (kind.totals[i].caption == caption)
                return *t.sums[i];
        // -1 comes back for an unknown caption, so a misspelled caption shows up as a mismatch.
        return std::int64_t{-1};
    };
    EXPECT_EQ(Money::fromRaw(total("利润")), Money::parse("250"));
    EXPECT_EQ(Money::fromRaw(total("ETC费")), Money::parse("20"));
    EXPECT_EQ(total("里程数"), 100);
}

// A trip for the same car ends at 6000 while the operation ends at 5000. The operation proposal
// must take its start reading and driver from the operation, and the trip proposal from the trip.
// An unknown car starts at "0".
TEST_F(OperationTest, ReadingsFollowTheOperationChainAndModificationKeepsTheFleet) {
    TripForm trip = korvane::testing::validTrip();
    trip.startReading = "5500";
    trip.returnReading = "6000";
    saveTrip(db, session, trip, 0);
    OperationForm f = workedRun();
    f.startReading = "4900";
    f.returnReading = "5000";
    f.driver = "李师傅";
    const std::int64_t id = save(f);
    const CarProposal p = proposeForOperationCar(db, "京A1");
    EXPECT_EQ(p.startReading, "5000");
    EXPECT_EQ(p.driver, "李师傅");
    EXPECT_EQ(proposeForCar(db, "京A1").startReading, "6000");
    EXPECT_EQ(proposeForOperationCar(db, "京B9").startReading, "0");

    auto loaded = loadOperation(db, id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->fleet, "一队");
    // Loaded amounts come back with two decimals, and empty ones as "0.00".
    EXPECT_EQ(loaded->fare, "500.00");
    EXPECT_EQ(loaded->upkeep, "0.00");
    loaded->remark = "改";
    auto again = saveOperation(db, session, *loaded, id);
    ASSERT_FALSE(again.refused()) << again.message;
    // The fleet survives the modification, and the fare is stored raw: 500 × 10000 = 5000000 ends
    // the concatenated text.
    EXPECT_EQ(db.scalar("SELECT CDName || Remark || theNum || M_YF FROM UYY WHERE ID = ?",
                        {static_cast<long long>(id)})
                  ->toText(),
              "一队改14050100015000000");
}

// The fares are 0.01, 1234567.89 and 500, so the fare total is 1235067.90. Three runs at 250 of
// costs each give 750, leaving a profit of 1234317.9.
TEST_F(OperationTest, ExportOfThreeRunsHasItsTotalRowExactToTheFen) {
    OperationForm f = workedRun();
    f.fare = "0.01";
    save(f);
    f.fare = "1234567.89";
    save(f);
    save();
    TempDir out;
    const auto file = out.path() / "yy.xlsx";
    const DocKind& kind = yyQueryKind();
    exportDocumentList(db, kind, buildFilter(kind, std::vector<FilterValue>(kind.filters.size())), "测试单位", file);
    const SheetData data = readSheet(file);
    EXPECT_EQ(data.headings.at(0), "测试单位营运表");
    // The five rows are the column headings, three runs and the total row.
    ASSERT_EQ(data.rows.size(), 5u);
    ASSERT_EQ(data.rows[0].size(), 37u);
    EXPECT_EQ(data.rows[0][33], "成本合计");
    EXPECT_EQ(data.rows[0][36], "备注");
    const auto& totals = data.rows[4];
    EXPECT_EQ(totals[0], "合计");
    EXPECT_EQ(totals[9], "1235067.9");  // 运费: 0.01 + 1234567.89 + 500
    EXPECT_EQ(totals[14], "0");         // 洗车费
    EXPECT_EQ(totals[15], "60");        // ETC费
    EXPECT_EQ(totals[31], "300");       // 里程数
    EXPECT_EQ(totals[33], "750");       // 成本合计
    EXPECT_EQ(totals[34], "1234317.9"); // 利润
    // Rows are newest first, so the last saved run, with a fare of 500, comes first and the 0.01
    // run last.
    EXPECT_EQ(data.rows[1][9], "500");
    EXPECT_EQ(data.rows[3][9], "0.01");
    const std::string sheet = korvane::testing::zipEntry(file, "xl/worksheets/sheet1.xml");
    const std::string styles = korvane::testing::zipEntry(file, "xl/styles.xml");
    // Column AK is the 37th. The references mark the corners of the heading row and the total row,
    // one sheet row lower than their data index.
    for (const char* ref : {"A2", "AK2", "A6", "AK6"})
        EXPECT_TRUE(korvane::testing::thinBorders(sheet, styles, ref)) << ref;
    EXPECT_THAT(descriptionFaults(kind), ::testing::IsEmpty());
}
