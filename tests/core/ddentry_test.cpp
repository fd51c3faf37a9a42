/*
 * Tests entering a vehicle-use trip: the form checks and the order they run in, saving new and
 * modified trips with their number and computed fields, the linked application update, proposals
 * for a chosen car, and the trip list's query plans and description. Each test changes a form from
 * validTrip and calls checkTrip, saveTrip, loadTrip or proposeForCar on the fixture's database and
 * session. It then reads UDD, SCar or USQ directly to see what was written.
 */
#include <gtest/gtest.h>

#include "core/access/users.h"
#include "core/data/doclist.h"
#include "core/schema/schema.h"
#include "core/vehicleuse/ddentry.h"
#include "core/vehicleuse/ddkind.h"
#include "support.h"
#include "tripform.h"

using namespace korvane;

// The second car's plate holds a quote, so every save and query of it must escape it.
class TripEntryTest : public korvane::testing::BookTest {
protected:
    // The rates 8000 and 15000 are ten-thousandths, 0.80 and 1.50 per kilometre; saved trips copy
    // their car's rate into M_CB.
    TripEntryTest() {
        session.userId = 1;
        session.currentUser = "系统管理员";
        session.loginDate = Date{2014, 5, 1};
        db.executeScript("INSERT INTO SCar (theNum, M_CB) VALUES ('京A1', 8000), ('京A''2', 15000)");
    }
    // A form that passes every check: an official trip with every field.
    static TripForm valid() { return korvane::testing::validTrip(); }
    // Passed to saveTrip; a new trip stores its currentUser as UName.
    Session session;
};

// Each case changes the valid form just enough to fail one check; where two fields are blanked,
// the message names the one checked first, so the cases pin kind before car before the rest.
TEST_F(TripEntryTest, ChecksInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(TripForm&)> change;
        const char* message; // empty: accepted
        TripField focus;
    } cases[] = {
        {"all filled", [](TripForm&) {}, "", TripField::None},
        {"kind first", [](TripForm& f) { f.kind = ""; f.car = ""; }, "用车类型 不能为空！请选择 用车类型！", TripField::Kind},
        {"car", [](TripForm& f) { f.car = ""; f.driver = ""; }, "车牌号 不能为空！请选择 车牌号！", TripField::Car},
        {"official needs a destination", [](TripForm& f) { f.destination = ""; },
         "目的地 不能为空！请录入 目的地！", TripField::Destination},
        {"other kinds need no places",
         [](TripForm& f) {
             // A kind other than official leaves department, user, matter and all three places
             // optional.
             f.kind = "私用";
             f.department = f.user = f.matter = f.fromPlace = f.destination = f.backPlace = "";
         },
         "", TripField::None},
        {"start reading", [](TripForm& f) { f.startReading = ""; }, "出发里程数 不能为空！请录入 出发里程数！",
         TripField::StartReading},
        {"return before departure (official)", [](TripForm& f) { f.backDate = Date{2014, 4, 30}; },
         "出发日期 不能大于 返回日期！请重新选择 出发日期和返回日期！", TripField::FromDate},
        {"return hour before departure hour",
         [](TripForm& f) { f.fromHour = 11; f.backHour = 10; },
         "出发时间 不能大于 返回时间！请重新选择 出发时间和返回时间！", TripField::FromHour},
        {"same minute",
         [](TripForm& f) { f.fromHour = f.backHour = 10; },
         "返回时间 不能小于等于 出发时间！请重新选择 出发日期和返回日期！", TripField::BackHour},
        {"past midnight",
         [](TripForm& f) { f.fromHour = 23; f.backDate = Date{2014, 5, 2}; f.backHour = 1; f.backMinute = 10; },
         "", TripField::None},
        {"readings backwards", [](TripForm& f) { f.startReading = "100"; f.returnReading = "99"; },
         "出发里程数 不能大于 返回里程数！请重新录入 出发里程数和返回里程数！", TripField::StartReading},
        {"equal readings", [](TripForm& f) { f.returnReading = "100"; }, "", TripField::None},
        {"reading beyond 32 bits", [](TripForm& f) { f.returnReading = "4294967296"; },
         "返回里程数 不是有效的整数：4294967296", TripField::ReturnReading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TripForm f = valid();
        c.change(f);
        TripCheck check = checkTrip(f);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.focus, c.focus);
    }
}

// Numbers are the date as yymmdd plus a four-digit sequence: with 1405010001 to 0003 present and
// 0002 deleted, the next is 1405010004, so deleted documents still hold their numbers.
TEST_F(TripEntryTest, NewDocumentsAreNumberedAndComputed) {
    for (int i = 0; i < 3; ++i)
        db.execute("INSERT INTO UDD (theDate, theNum, theDel) VALUES ('2014-05-01', ?, ?)",
                   {"140501000" + std::to_string(i + 1), i == 1 ? "是" : "否"});
    TripForm f = valid();
    // 23:00 to 01:10 the next day is 2 h 10 min, stored as DMin 130 with BT 23:00, FT 01:10, BTime
    // 23 and FMin 10.
    f.fromHour = 23;
    f.backDate = Date{2014, 5, 2};
    f.backHour = 1;
    f.backMinute = 10;
    // Empty tolls are stored as M_GL 0, not refused.
    f.tolls = "";
    f.remark = "O'Brien 100%";
    TripSaved saved = saveTrip(db, session, f, 0);
    EXPECT_EQ(saved.number, "1405010004");
    // M_CB 8000 is 京A1's rate at save time; the quote and percent in Remark come back unchanged.
    Query q = db.query("SELECT theDate || '|' || theDel || '|' || UName || '|' || BT || '|' || FT || '|' || DMin || '|' "
                       "|| M_CB || '|' || M_GL || '|' || M_TC || '|' || Remark || '|' || BTime || '|' || FMin "
                       "FROM UDD WHERE ID = ?",
                       {static_cast<long long>(saved.id)});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.getText(0), "2014-05-01|否|系统管理员|23:00|01:10|130|8000|0|50000|O'Brien 100%|23|10");
}

TEST_F(TripEntryTest, ModifyingKeepsNumberAndEntryAndRereadsTheCostPerKilometre) {
    TripSaved saved = saveTrip(db, session, valid(), 0);
    // The car is then switched to 京A'2, and the stored M_CB 15000 shows the rate is read from SCar
    // again on every save.
    db.execute("UPDATE SCar SET M_CB = 9000 WHERE theNum = '京A1'");
    // Another user and date: the modified row must keep the first save's number, date and user,
    // and saveTrip returns no new number.
    Session later = session;
    later.loginDate = Date{2014, 6, 1};
    later.currentUser = "别人";
    TripForm f = *loadTrip(db, saved.id);
    EXPECT_EQ(f.destination, "北京，天津");
    // Amounts show two decimals, or every stored one.
    EXPECT_EQ(f.tolls, "10.00");
    EXPECT_EQ(f.other, "0.00");
    // 123456 ten-thousandths keep all four decimals: 12.3456.
    db.execute("UPDATE UDD SET M_TC = 123456");
    EXPECT_EQ(loadTrip(db, saved.id)->parking, "12.3456");
    f.car = "京A'2";
    TripSaved again = saveTrip(db, later, f, saved.id);
    EXPECT_EQ(again.number, "");
    EXPECT_EQ(db.scalar("SELECT theNum || theDate || UName || M_CB || CarNum FROM UDD")->toText(),
              "14050100012014-05-01系统管理员15000京A'2");
    // One row: the modification updated in place; an unknown id then loads nothing.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM UDD")->toInt(), 1);
    EXPECT_FALSE(loadTrip(db, 999));
}

// Both strings are refused before any write: the TripError names 路桥费 and focuses Tolls, and UDD
// stays empty.
TEST_F(TripEntryTest, BadNumbersAreRefusedByNameAndWriteNothing) {
    for (auto [tolls, field] : {std::pair{"1.2.3", "路桥费"}, std::pair{".", "路桥费"}}) {
        TripForm f = valid();
        f.tolls = tolls;
        try {
            saveTrip(db, session, f, 0);
            ADD_FAILURE() << tolls;
        } catch (const TripError& e) {
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
            EXPECT_EQ(e.focus(), TripField::Tolls);
        }
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM UDD")->toInt(), 0);
}

TEST_F(TripEntryTest, TheApplicationIsMarkedUsedWithTheDocumentOrNotAtAll) {
    // An application with theYC 否, not yet used.
    db.execute("INSERT INTO USQ (theNum, theDel, theSH, theYC) VALUES ('1404300001', '否', '是', '否')");
    TripForm f = valid();
    f.useDate = Date{2014, 5, 3};
    f.fromDate = f.backDate = Date{2014, 5, 3};
    // Saving with the application number sets its theYC to 是 and YCDate to the trip's useDate.
    saveTrip(db, session, f, 0, "1404300001");
    EXPECT_EQ(db.scalar("SELECT theYC || YCDate FROM USQ")->toText(), "是2014-05-03");

    // A failing application update leaves no document behind.
    db.execute("UPDATE USQ SET theYC = '否', YCDate = NULL");
    // The application update now throws; the trip insert must roll back with it, so UDD keeps only
    // the first save's row and USQ stays 否.
    db.injectFailure("USQ", "UPDATE", "refused");
    EXPECT_THROW(saveTrip(db, session, f, 0, "1404300001"), DbError);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM UDD")->toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT theYC FROM USQ")->toText(), "否");
}

// With no trip for the car the proposal is reading 0 and no driver; after a save it is that trip's
// return reading and driver.
TEST_F(TripEntryTest, ChoosingACarProposesItsLastReadingAndDriver) {
    EXPECT_EQ(proposeForCar(db, "京A1").startReading, "0");
    EXPECT_EQ(proposeForCar(db, "京A1").driver, "");
    TripForm f = valid();
    f.startReading = "12000";
    f.returnReading = "12345";
    saveTrip(db, session, f, 0);
    CarProposal p = proposeForCar(db, "京A1");
    EXPECT_EQ(p.startReading, "12345");
    EXPECT_EQ(p.driver, "王师傅");
}

// The trip list reads its rows in number order from an index and its footer
// from that index alone: a million trips open at once and total in a
// fraction of a second (measured in bench_core; here the plans are pinned).
TEST_F(TripEntryTest, TripListAndTotalsUseTheLiveRowIndex) {
    KORVANE_FILE_BOOK_ONLY(); // the file engine's query plans
    // Joins the last column of each EXPLAIN QUERY PLAN row, its detail text, so the checks can
    // search it.
    auto plan = [&](const std::string& sql) {
        Query q = db.query("EXPLAIN QUERY PLAN " + sql);
        std::string text;
        while (q.next())
            text += q.getText(q.columnCount() - 1) + "; ";
        return text;
    };
    const std::string list = plan(listSql(ddKind(), Filter()));
    const std::string totals = plan(totalsSql(ddKind(), Filter()));
    EXPECT_NE(list.find("INDEX ix_UDD_live"), std::string::npos) << list;
    // No TEMP B-TREE means the rows come in index order without a sort step.
    EXPECT_EQ(list.find("TEMP B-TREE"), std::string::npos) << list;
    EXPECT_NE(totals.find("COVERING INDEX ix_UDD_live"), std::string::npos) << totals;
}

// A book whose planner statistics were gathered keeps finding a car's latest
// trip through the car index after the live-row index was widened.
TEST_F(TripEntryTest, WideningTheLiveRowIndexKeepsThePlannerStatisticsWhole) {
    KORVANE_FILE_BOOK_ONLY(); // the file engine's planner statistics
    {
        Transaction tx(db);
        // Every thirtieth of the 300 trips, 10 in all, goes to 京A'2, so a filter on that car is
        // selective.
        for (int i = 0; i < 300; ++i)
            db.execute("INSERT INTO UDD (theDate, theNum, theDel, CarNum, BCount, FCount) "
                       "VALUES ('2014-05-01', ?, '否', ?, 0, ?)",
                       {"1405" + std::to_string(100000 + i), i % 30 ? "京A1" : "京A'2", i});
        tx.commit();
    }
    // A book of the previous layout, analysed.
    db.executeScript("DROP INDEX ix_UDD_live; CREATE INDEX ix_UDD_live ON UDD (theDel, theNum); ANALYZE");
    db.setUserVersion(1);
    migrate(db);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_stat1 WHERE idx = 'ix_UDD_live'")->toInt(), 1);
    Query q = db.query("EXPLAIN QUERY PLAN SELECT FCount FROM UDD WHERE (CarNum = ?) AND (theDel = '否') "
                       "ORDER BY ID DESC LIMIT 1",
                       {"京A'2"});
    std::string plan;
    while (q.next())
        plan += q.getText(q.columnCount() - 1) + "; ";
    EXPECT_NE(plan.find("ix_UDD_car"), std::string::npos) << plan;
}

// The parts of a list description refer to each other by expression; a
// reference that names nothing is found, never silently left out.
TEST(ListDescription, ReferencesBetweenPartsHold) {
    EXPECT_EQ(descriptionFaults(ddKind()), std::vector<std::string>{});
    DocKind broken = ddKind();
    broken.exportColumns.push_back({"NoSuchColumn"});
    broken.exportColumns.push_back({"DQT", false, true}); // a column without a total
    broken.totals.push_back({"M_Other", "其它"});
    // Faults are listed totals first, then exports.
    EXPECT_EQ(descriptionFaults(broken),
              (std::vector<std::string>{"total of no list column: M_Other", "export of no list column: NoSuchColumn",
                                        "export total without a total: DQT"}));
}
