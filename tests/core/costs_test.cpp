// Expense, refuel and top-up documents: the forms' checks and saves, the
// fuel-card balances (exact, changed in one transaction with the document,
// given back on deletion), the rules of one imported sheet row, and the
// lists with their filters, totals and exports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "core/costs/cardbalance.h"
#include "core/costs/costkinds.h"
#include "core/costs/expenses.h"
#include "core/costs/refuels.h"
#include "core/costs/topups.h"
#include "core/data/docexport.h"
#include "core/data/doclist.h"
#include "core/spreadsheet/reader.h"
#include "sheetcheck.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;

namespace {

// A valid expense form. Each check case changes only what its case needs from this starting point.
ExpenseForm toll() {
    ExpenseForm f;
    f.date = Date{2014, 5, 1};
    f.fleet = "一队";
    f.car = "京A1";
    f.driver = "王师傅";
    f.reading = "12000";
    f.expense = "过路费";
    f.amount = "35.5";
    f.payMethod = "现金";
    f.remark = "京津";
    return f;
}

// 6.5 × 30.77 = 200.005, so the default 200 fits the price and quantity to the fen. The quantity
// is stored as 307700.
RefuelForm cardRefuel(const std::string& amount = "200") {
    RefuelForm f;
    f.date = Date{2014, 5, 1};
    f.fleet = "一队";
    f.car = "京A1";
    f.driver = "王师傅";
    f.reading = "12000";
    f.grade = "92#";
    f.price = "6.5";
    f.quantity = "30.77";
    f.amount = amount;
    f.kind = "加油卡";
    f.card = "卡1";
    f.station = "东站";
    return f;
}

// A cash refuel has no card, so it needs a payment method instead.
RefuelForm cashRefuel() {
    RefuelForm f = cardRefuel();
    f.kind = "现金";
    f.card.clear();
    f.payMethod = "现金";
    return f;
}

TopUpForm topUp(const std::string& card, const std::string& amount) {
    TopUpForm f;
    f.date = Date{2014, 5, 1};
    f.card = card;
    f.amount = amount;
    return f;
}

// Gives one default FilterValue for each of the kind's filters. Tests switch a single filter on by
// setting it to {true, value}.
std::vector<FilterValue> noFilter(const DocKind& kind) { return std::vector<FilterValue>(kind.filters.size()); }

} // namespace

class CostsTest : public korvane::testing::BookTest {
protected:
    // Balances are stored in ten-thousandths, so 10000000 is 1000.00. 卡1 and both of its cars
    // start at 1000.00, and 京B1 pays cash.
    CostsTest() {
        session.userId = 1;
        session.currentUser = "系统管理员";
        session.loginDate = Date{2014, 5, 1};
        // 卡1 carries 1000.00 on itself and on its two cars; 卡2 has no car.
        db.executeScript("INSERT INTO SCNum (theNum, theYE) VALUES ('卡1', 10000000), ('卡2', 3000000);"
                         "INSERT INTO SCar (theNum, YNum, YYE) VALUES ('京A1', '卡1', 10000000), "
                         "('京A2', '卡1', 10000000), ('京B1', '', 0);");
    }
    // Reads the raw stored integer and wraps it in Money, so comparisons are exact with no
    // floating point.
    Money card(const char* num) { return Money::fromRaw(db.scalar("SELECT theYE FROM SCNum WHERE theNum = ?", {num})->toInt()); }
    Money car(const char* num) { return Money::fromRaw(db.scalar("SELECT YYE FROM SCar WHERE theNum = ?", {num})->toInt()); }
    std::int64_t count(const char* sql) { return db.scalar(sql)->toInt(); }
    std::int64_t idOf(const char* table, const std::string& number) {
        return db.scalar(std::string("SELECT ID FROM ") + table + " WHERE theNum = ?", {number})->toInt();
    }
    static Money m(const char* text) { return Money::parse(text); }

    Session session;
};

// ---- expenses ----------------------------------------------------------

TEST_F(CostsTest, ExpenseChecksInTheirOrder) {
    // Several cases blank a later field as well as the one tested, for example fleet and car. The
    // refusal naming the earlier field proves the order in which the checks run.
    struct Case {
        const char* name;
        std::function<void(ExpenseForm&)> change;
        Refusal refusal;
    } cases[] = {
        {"fleet first", [](ExpenseForm& f) { f.fleet = f.car = ""; }, {"车队名称 不能为空！请选择 车队名称！", "FName"}},
        {"car", [](ExpenseForm& f) { f.car = f.payMethod = ""; }, {"车牌号 不能为空！请选择 车牌号！", "CarNum"}},
        {"driver", [](ExpenseForm& f) { f.driver = ""; }, {"驾驶员 不能为空！请选择 驾驶员！", "DName"}},
        {"reading", [](ExpenseForm& f) { f.reading = ""; }, {"里程表数 不能为空！请录入 里程表数！", "CarLC"}},
        {"expense", [](ExpenseForm& f) { f.expense = f.amount = ""; }, {"费用名称 不能为空！请选择 费用名称！", "FYName"}},
        {"amount", [](ExpenseForm& f) { f.amount = ""; }, {"费用金额 不能为空！请录入 费用金额！", "M_FY"}},
        {"method", [](ExpenseForm& f) { f.payMethod = ""; }, {"付费方式 不能为空！请选择 付费方式！", "MType"}},
        {"reading with a point", [](ExpenseForm& f) { f.reading = "12.5"; }, {"里程表数 不是有效的整数：12.5", "CarLC"}},
        {"two points", [](ExpenseForm& f) { f.amount = "1.2.3"; }, {"费用金额 不是有效的金额：1.2.3", "M_FY"}},
        {"a lone point", [](ExpenseForm& f) { f.amount = "."; }, {"费用金额 不是有效的金额：.", "M_FY"}},
    };
    for (const auto& c : cases) {
        ExpenseForm f = toll();
        c.change(f);
        // The cast compares only the Refusal part of the save result, meaning the message and the
        // field to focus.
        EXPECT_EQ(static_cast<const Refusal&>(saveExpense(db, session, f, 0)), c.refusal) << c.name;
    }
    // No refused save may leave a row behind.
    EXPECT_EQ(count("SELECT count(*) FROM UFY"), 0);
}

TEST_F(CostsTest, ExpenseNumbersCountDeletedRowsAndModificationKeepsNumberDateAndUser) {
    // The day holds 0001 to 0003, one of them deleted, so the next number is 0004. Deleted rows
    // still take their number. The 04-30 number is of another day and does not count.
    db.executeScript("INSERT INTO UFY (theDate, theNum, theDel, CarNum) VALUES "
                     "('2014-05-01', '1405010001', '否', '京A1'), ('2014-05-01', '1405010002', '是', '京A1'), "
                     "('2014-05-01', '1405010003', '否', '京A1'), ('2014-04-30', '1404300009', '否', '京A1')");
    auto saved = saveExpense(db, session, toll(), 0);
    ASSERT_TRUE(saved.stored()) << saved.message;
    EXPECT_EQ(saved.row.number, "1405010004");
    EXPECT_EQ(db.scalar("SELECT M_FY || '/' || CarLC || '/' || UName || '/' || theDel || '/' || FName FROM UFY "
                        "WHERE ID = ?",
                        {static_cast<long long>(saved.row.id)})
                  ->toText(),
              "355000/12000/系统管理员/否/一队");

    auto loaded = loadExpense(db, saved.row.id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->amount, "35.50");
    EXPECT_EQ(loaded->reading, "12000");
    loaded->car = "京B1";
    loaded->amount = "0.01";
    Session later = session;
    later.loginDate = Date{2014, 6, 1};
    later.currentUser = "张三";
    // The save runs under a later day and another user, yet the number, theDate and UName stay as
    // first saved. Only the changed fields, the car and 0.01 → 100, are written.
    auto again = saveExpense(db, later, *loaded, saved.row.id);
    ASSERT_TRUE(again.stored()) << again.message;
    EXPECT_EQ(db.scalar("SELECT theNum || '/' || theDate || '/' || UName || '/' || CarNum || '/' || M_FY FROM UFY "
                        "WHERE ID = ?",
                        {static_cast<long long>(saved.row.id)})
                  ->toText(),
              "1405010004/2014-05-01/系统管理员/京B1/100");
    // An id with no row gives an empty result.
    EXPECT_FALSE(loadExpense(db, 999999));
}

TEST_F(CostsTest, ExpenseProposalsComeFromTheCarsLatestLiveExpense) {
    // No live expense: reading "0", no driver (a trip's reading is not used).
    db.executeScript("INSERT INTO UDD (theDate, theNum, theDel, CarNum, FCount, DName) "
                     "VALUES ('2014-05-01', '1405010001', '否', '京A1', 6000, '李师傅')");
    ExpenseProposal none = proposeForExpenseCar(db, "京A1");
    EXPECT_EQ(none.reading, "0");
    EXPECT_EQ(none.driver, "");

    ExpenseForm f = toll();
    saveExpense(db, session, f, 0);
    f.reading = "12500";
    f.driver = "赵师傅";
    auto latest = saveExpense(db, session, f, 0);
    ExpenseProposal p = proposeForExpenseCar(db, "京A1");
    EXPECT_EQ(p.reading, "12500");
    EXPECT_EQ(p.driver, "赵师傅");
    // Deleting the latest one goes back to the one before.
    ASSERT_FALSE(softDelete(db, fyManageKind(), latest.row.id).refused());
    p = proposeForExpenseCar(db, "京A1");
    EXPECT_EQ(p.reading, "12000");
    EXPECT_EQ(p.driver, "王师傅");
}

TEST_F(CostsTest, ExpenseListTotalsAndTheElevenColumnExport) {
    const DocKind& kind = fyQueryKind();
    // Even with no rows there is one sum slot, and it is empty rather than zero.
    Totals empty = listTotals(db, kind, buildFilter(kind, noFilter(kind)));
    EXPECT_EQ(empty.count, 0);
    ASSERT_EQ(empty.sums.size(), 1u);
    EXPECT_FALSE(empty.sums[0]);

    ExpenseForm f = toll();
    // 0.01 + 1234567.89 + 35.5 = 1234603.40. The 1000 saved after these is deleted, so it is left
    // out of the count and the sum.
    for (const char* amount : {"0.01", "1234567.89", "35.5"}) {
        f.amount = amount;
        saveExpense(db, session, f, 0);
    }
    f.amount = "1000";
    auto deleted = saveExpense(db, session, f, 0);
    softDelete(db, fyManageKind(), deleted.row.id);
    Totals t = listTotals(db, kind, buildFilter(kind, noFilter(kind)));
    EXPECT_EQ(t.count, 3);
    EXPECT_EQ(Money::fromRaw(*t.sums[0]), m("1234603.40"));

    TempDir out;
    const auto file = out.path() / "fy.xlsx";
    exportDocumentList(db, kind, buildFilter(kind, noFilter(kind)), "测试单位", file);
    const SheetData data = readSheet(file);
    EXPECT_EQ(data.headings.at(0), "测试单位费用表");
    // 5 rows: the heading row, three live documents and the 合计 row. Column 8 of the total row
    // carries the amount, written without a trailing zero.
    ASSERT_EQ(data.rows.size(), 5u);
    EXPECT_EQ(data.rows[0], (std::vector<std::string>{"序号", "费用单号", "费用日期", "车队名称", "车牌号", "驾驶员",
                                                      "里程表数", "费用名称", "付费金额", "付费方式", "备注"}));
    EXPECT_EQ(data.rows[4][0], "合计");
    EXPECT_EQ(data.rows[4][8], "1234603.4");
    const std::string sheet = korvane::testing::zipEntry(file, "xl/worksheets/sheet1.xml");
    const std::string styles = korvane::testing::zipEntry(file, "xl/styles.xml");
    // A2 and K6 are opposite corners of the bordered table: eleven columns (A to K) over sheet
    // rows 2 to 6.
    for (const char* ref : {"A2", "K2", "A6", "K6"})
        EXPECT_TRUE(korvane::testing::thinBorders(sheet, styles, ref)) << ref;
    EXPECT_THAT(descriptionFaults(fyManageKind()), ::testing::IsEmpty());
    EXPECT_THAT(descriptionFaults(fyPrintKind()), ::testing::IsEmpty());
}

TEST_F(CostsTest, ImportedExpenseRowsSkipUnknownCarsAddNewNamesOnceAndNumberAfterTheDay) {
    db.executeScript("INSERT INTO SFY (DName, thePY, Remark) VALUES ('过路费', 'GLF', '');"
                     "INSERT INTO UFY (theDate, theNum, theDel, CarNum) VALUES ('2014-05-01', '1405010001', '是', '京A1')");
    // The reading and amount are empty, and both go in as 0. The date uses slashes. The first
    // import adds 停车费 to SFY and 微信 to SType.
    ExpenseImportRow row{"2014/5/3", "一队", "京A1", "王师傅", "", "停车费", "", "微信", "备"};
    ExpenseImportRow unknownCar = row;
    unknownCar.car = "京Z9";
    ExpenseImportRow known = row;
    known.expense = "过路费";
    known.date = "20140504";
    known.amount = "12.30";
    std::vector<std::string> numbers;
    // The rows are imported inside one transaction, as the sheet import does.
    runTransaction(db, [&] {
        for (const ExpenseImportRow& r : {row, unknownCar, row, known}) {
            auto out = importExpenseRow(db, session, r);
            ASSERT_FALSE(out.refused()) << out.message;
            if (out.row.imported)
                numbers.push_back(out.row.number);
        }
    });
    // Three numbers, because the unknown car is skipped, not refused. They start at 0002 because
    // the deleted 0001 still holds its number, and the second copy of the same row gets its own
    // number.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1405010002", "1405010003", "1405010004"}));
    EXPECT_EQ(count("SELECT count(*) FROM SFY WHERE DName = '停车费' AND thePY = 'TCF'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM SFY"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM SType WHERE DName = '微信' AND thePY = 'WX'"), 1);
    // 20140504 is read as 2014-05-04, 12.30 as 123000, and the empty reading as 0. theDate is the
    // login day.
    EXPECT_EQ(db.scalar("SELECT FYDate || '/' || M_FY || '/' || CarLC || '/' || theDate || '/' || theDel FROM UFY "
                        "WHERE theNum = '1405010004'")
                  ->toText(),
              "2014-05-04/123000/0/2014-05-01/否");

    struct Bad {
        std::function<void(ExpenseImportRow&)> change;
        Refusal refusal;
    } bad[] = {
        {[](ExpenseImportRow& r) { r.date = "2014-13-01"; }, {"费用日期 不是有效的日期：2014-13-01", "FYDate"}},
        {[](ExpenseImportRow& r) { r.amount = "12元"; }, {"费用金额 不是有效的金额：12元", "M_FY"}},
        {[](ExpenseImportRow& r) { r.reading = "-5"; }, {"里程表数 不是有效的整数：-5", "CarLC"}},
    };
    for (const Bad& b : bad) {
        ExpenseImportRow r = row;
        b.change(r);
        EXPECT_EQ(static_cast<const Refusal&>(importExpenseRow(db, session, r)), b.refusal);
    }
    // The fixture's deleted row plus three imported rows. The refused rows stored nothing.
    EXPECT_EQ(count("SELECT count(*) FROM UFY"), 4);
}

// ---- refuels -----------------------------------------------------------

TEST_F(CostsTest, RefuelChecksInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(RefuelForm&)> change;
        Refusal refusal;
    } cases[] = {
        {"fleet", [](RefuelForm& f) { f.fleet = ""; }, {"车队名称 不能为空！请选择 车队名称！", "FName"}},
        {"reading", [](RefuelForm& f) { f.reading = f.grade = ""; }, {"里程表数 不能为空！请录入 里程表数！", "CarLC"}},
        {"grade", [](RefuelForm& f) { f.grade = ""; }, {"油品 不能为空！请选择 油品！", "JYType"}},
        {"quantity before price", [](RefuelForm& f) { f.quantity = f.price = ""; }, {"数量 不能为空！请录入 数量！", "M_Count"}},
        {"price", [](RefuelForm& f) { f.price = ""; }, {"单价 不能为空！请录入 单价！", "M_Price"}},
        {"amount", [](RefuelForm& f) { f.amount = ""; f.card = ""; }, {"金额 不能为空！请录入 金额！", "M_JY"}},
        {"card payment without a card", [](RefuelForm& f) { f.card = ""; }, {"加油卡号 不能为空！请选择 加油卡号！", "YNum"}},
        {"card payment beyond the balance", [](RefuelForm& f) { f.amount = "1000.01"; }, {kCardBalanceShort, "YNum"}},
        {"a card without a balance", [](RefuelForm& f) { f.card = "卡9"; }, {kCardBalanceShort, "YNum"}},
        {"cash without a method", [](RefuelForm& f) { f = cashRefuel(); f.payMethod = ""; },
         {"付费方式 不能为空！请选择 付费方式！", "MType"}},
        {"amount with two points", [](RefuelForm& f) { f.amount = "1.2.3"; }, {"金额 不是有效的金额：1.2.3", "M_JY"}},
        {"reading with a point", [](RefuelForm& f) { f.reading = "1.5"; }, {"里程表数 不是有效的整数：1.5", "CarLC"}},
    };
    for (const auto& c : cases) {
        RefuelForm f = cardRefuel();
        c.change(f);
        EXPECT_EQ(static_cast<const Refusal&>(saveRefuel(db, session, f)), c.refusal) << c.name;
    }
    // Refused saves leave no document and no balance change.
    EXPECT_EQ(count("SELECT count(*) FROM UJY"), 0);
    EXPECT_EQ(card("卡1"), m("1000"));
    EXPECT_EQ(car("京A1"), m("1000"));
}

TEST_F(CostsTest, ACardRefuelOfTheWholeBalanceEmptiesTheCardAndLowersOnlyItsCar) {
    auto saved = saveRefuel(db, session, cardRefuel("1000.00"));
    ASSERT_TRUE(saved.stored()) << saved.message;
    EXPECT_EQ(card("卡1"), Money());
    EXPECT_EQ(car("京A1"), Money());
    EXPECT_EQ(car("京A2"), m("1000")); // bound to the same card, not refuelled
    // A card refuel stores no payment method. 30.77 and 6.5 are stored in ten-thousandths as
    // 307700 and 65000.
    EXPECT_EQ(db.scalar("SELECT theType || '/' || YNum || '/' || MType || '/' || M_Count || '/' || M_Price FROM UJY")
                  ->toText(),
              "加油卡/卡1//307700/65000");
    // The card is empty now: another cent is refused.
    EXPECT_EQ(saveRefuel(db, session, cardRefuel("0.01")).message, kCardBalanceShort);

    // Neither kind chosen: no balance rule applies, nothing is lowered.
    RefuelForm neither = cardRefuel("5");
    // With no kind chosen, neither the card rule nor the cash rule applies, and the save stores
    // without lowering anything.
    neither.kind.clear();
    EXPECT_TRUE(saveRefuel(db, session, neither).stored());
    EXPECT_EQ(card("卡1"), Money());
}

TEST_F(CostsTest, DeletingACardRefuelGivesTheAmountBackOnceAndCashChangesNothing) {
    auto cardDoc = saveRefuel(db, session, cardRefuel("200"));
    auto cashDoc = saveRefuel(db, session, cashRefuel());
    ASSERT_TRUE(cardDoc.stored() && cashDoc.stored());
    EXPECT_EQ(card("卡1"), m("800"));
    EXPECT_EQ(car("京A1"), m("800"));

    const DocKind& kind = jyManageKind();
    // Deleting the cash refuel leaves 卡1 at 800. Only the card refuel's deletion gives the 200
    // back, to the card and to 京A1 only.
    EXPECT_FALSE(softDelete(db, kind, cashDoc.row.id).refused());
    EXPECT_EQ(card("卡1"), m("800"));
    EXPECT_FALSE(softDelete(db, kind, cardDoc.row.id).refused());
    EXPECT_EQ(card("卡1"), m("1000"));
    EXPECT_EQ(car("京A1"), m("1000"));
    EXPECT_EQ(car("京A2"), m("1000"));
    // A second deletion (another clerk's window still lists it) is refused,
    // before the question and inside the deletion.
    EXPECT_EQ(deleteRefusal(db, kind, cardDoc.row.id), (Refusal{"加油单 已经 删除！", ""}));
    EXPECT_EQ(softDelete(db, kind, cardDoc.row.id), (Refusal{"加油单 已经 删除！", ""}));
    EXPECT_EQ(card("卡1"), m("1000"));
}

TEST_F(CostsTest, AFailingStatementLeavesBalancesAndDocumentsAsTheyWere) {
    // Each case makes one statement of a change fail after (or before) the
    // balance updates: nothing of the change stays.
    auto liveRefuel = [&] { return saveRefuel(db, session, cardRefuel("200")).row.id; };
    auto liveTopUp = [&] { return saveTopUp(db, session, topUp("卡1", "500")).row.id; };
    struct Case {
        const char* name;
        const char* table;
        const char* operation;
        std::function<void()> prepare;
        std::function<void()> change;
    };
    std::int64_t id = 0;
    // Each case names the table and operation that will fail. The delete cases fail on the SCNum
    // update, and the save and import cases fail on the document insert.
    const Case cases[] = {
        {"refuel save", "UJY", "INSERT", [] {}, [&] { saveRefuel(db, session, cardRefuel("200")); }},
        {"refuel delete", "SCNum", "UPDATE", [&] { id = liveRefuel(); },
         [&] { softDelete(db, jyManageKind(), id); }},
        {"top-up save", "UCZ", "INSERT", [] {}, [&] { saveTopUp(db, session, topUp("卡1", "500")); }},
        {"top-up delete", "SCNum", "UPDATE", [&] { id = liveTopUp(); },
         [&] { softDelete(db, czManageKind(), id); }},
        {"import", "UJY", "INSERT", [] {},
         [&] {
             runTransaction(db, [&] {
                 RefuelImportRow r{"2014-05-02", "一队", "京A1", "王", "1", "92#", "6.5", "10", "65", "加油卡", "卡1",
                                   "", "东站", ""};
                 importRefuelRow(db, session, r);
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // The snapshots are taken after prepare, so the live document it made is part of the state
        // that must come back.
        const Money cardBefore = card("卡1"), carBefore = car("京A1"), otherBefore = car("京A2");
        const std::int64_t liveBefore = count("SELECT count(*) FROM UJY WHERE theDel = '否'") +
                                        count("SELECT count(*) FROM UCZ WHERE theDel = '否'");
        db.injectFailure(c.table, c.operation, "写入失败");
        EXPECT_THROW(c.change(), DbError);
        db.removeFailure(c.table, c.operation);
        // After the exception no transaction may be left open, or the next case would run inside
        // it.
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(card("卡1"), cardBefore);
        EXPECT_EQ(car("京A1"), carBefore);
        EXPECT_EQ(car("京A2"), otherBefore);
        EXPECT_EQ(count("SELECT count(*) FROM UJY WHERE theDel = '否'") +
                      count("SELECT count(*) FROM UCZ WHERE theDel = '否'"),
                  liveBefore);
    }
}

TEST_F(CostsTest, ChoosingACarProposesItsCardOrCashAndItsLatestRefuel) {
    // A car with a card and no refuel yet proposes that card and its balance, but nothing from a
    // latest refuel.
    RefuelProposal bound = proposeForRefuelCar(db, "京A1");
    EXPECT_EQ(bound.card, "卡1");
    EXPECT_EQ(bound.balance, m("1000"));
    EXPECT_FALSE(bound.fromLatest);

    RefuelForm f = cashRefuel();
    f.car = "京B1";
    f.price = "7.25";
    f.reading = "8000";
    saveRefuel(db, session, f);
    f.reading = "8100";
    f.station = "西站";
    auto latest = saveRefuel(db, session, f);
    RefuelProposal cash = proposeForRefuelCar(db, "京B1");
    EXPECT_EQ(cash.card, "");
    // A cash car has no card, so its proposal carries no balance at all, not a zero balance.
    EXPECT_FALSE(cash.balance);
    ASSERT_TRUE(cash.fromLatest);
    EXPECT_EQ(cash.reading, "8100");
    EXPECT_EQ(cash.price, "7.25");
    EXPECT_EQ(cash.station, "西站");
    EXPECT_EQ(cash.grade, "92#");
    EXPECT_EQ(cash.driver, "王师傅");
    softDelete(db, jyManageKind(), latest.row.id);
    // After deleting the latest refuel, the proposal falls back to the one before it, with reading
    // 8000.
    EXPECT_EQ(proposeForRefuelCar(db, "京B1").reading, "8000");
}

// refuelAmount multiplies price by quantity, and refuelQuantity divides amount by price; both
// round to the fen. For example, 20 ÷ 6.5 = 3.0769… becomes 3.08.
TEST(RefuelArithmetic, AmountAndQuantityAreExactToTheFen) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<std::string> amount;   // a = price, b = quantity
        std::optional<std::string> quantity; // a = amount, b = price
    } cases[] = {
        {"6.5", "2", "13.00", "3.25"},
        {"20", "6.5", "130.00", "3.08"},
        {"0.005", "1", "0.01", "0.01"},   // half a fen rounds away from zero
        {"0.1", "3", "0.30", "0.03"},     // 0.1 × 3 is no 0.30000000000000004 here
        {"", "2", "0.00", "0.00"},        // empty counts as 0; a price of 0 gives 0.00
        {"7.35", "0", "0.00", "0.00"},
        {"9999999999", "9999999999", std::nullopt, "1.00"}, // beyond Money: left alone
        {"1.2.3", "2", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refuelAmount(c.a, c.b), c.amount) << c.a << " × " << c.b;
        EXPECT_EQ(refuelQuantity(c.a, c.b), c.quantity) << c.a << " ÷ " << c.b;
    }
}

// The fixture's UJY 0001 of the login day pushes the imported numbers to 0002 and later.
TEST_F(CostsTest, AnImportedCardRowLowersTheRowsCardAndCarNotTheCarsBoundCard) {
    db.executeScript("INSERT INTO UJY (theDate, theNum, theDel, CarNum) VALUES ('2014-05-01', '1405010001', '否', '京A1')");
    RefuelImportRow row{"2014-05-02", "一队", "京A1", "王师傅", "9000", "92#", "6.5", "40", "260", "加油卡", "卡2",
                        "", "东站", ""};
    RefuelImportRow cash = row;
    cash.kind = "现金";
    // A cash row keeps the card it names in YNum but changes no balance.
    cash.card = "卡1"; // stored as it stands, changes no balance
    RefuelImportRow unknown = row;
    unknown.car = "京Z9";
    RefuelImportRow beyond = row;
    beyond.amount = "5000"; // no balance check: 卡2 goes below zero
    std::vector<std::string> numbers;
    runTransaction(db, [&] {
        for (const RefuelImportRow& r : {row, cash, unknown, beyond}) {
            auto out = importRefuelRow(db, session, r);
            ASSERT_FALSE(out.refused()) << out.message;
            if (out.row.imported)
                numbers.push_back(out.row.number);
        }
    });
    // Three numbers, because 京Z9 has no car and is skipped, not refused.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1405010002", "1405010003", "1405010004"}));
    // The row's card 卡2 pays both card rows: 300 − 260 − 5000 = −4960. 京A1 pays the same rows:
    // 1000 − 5260 = −4260. Its bound card 卡1 is untouched.
    EXPECT_EQ(card("卡2"), m("-4960")); // 300 - 260 - 5000
    EXPECT_EQ(card("卡1"), m("1000"));
    EXPECT_EQ(car("京A1"), m("-4260"));
    EXPECT_EQ(car("京A2"), m("1000"));
    EXPECT_EQ(db.scalar("SELECT theType || '/' || YNum FROM UJY WHERE theNum = '1405010003'")->toText(), "现金/卡1");
    EXPECT_EQ(count("SELECT count(*) FROM SOil"), 0); // no look-up table grows
    // The other fields stay at their defaults. The month-first date is refused before anything
    // else is looked at.
    EXPECT_EQ(importRefuelRow(db, session, {"5/2/2014"}).message, "加油日期 不是有效的日期：5/2/2014");
}

TEST_F(CostsTest, RefuelListFiltersByTypeAndExportsSixteenColumns) {
    saveRefuel(db, session, cardRefuel("100"));
    saveRefuel(db, session, cashRefuel());
    RefuelForm second = cardRefuel("50.5");
    second.quantity = "7.77";
    saveRefuel(db, session, second);

    const DocKind& kind = jyQueryKind();
    std::vector<FilterValue> values = noFilter(kind);
    std::size_t typeRow = 0;
    // The filter is found by its caption, spaces included, rather than by position.
    while (kind.filters[typeRow].caption != "类        型")
        ++typeRow;
    values[typeRow] = {true, "加油卡"};
    const Filter cards = buildFilter(kind, values);
    Totals t = listTotals(db, kind, cards);
    EXPECT_EQ(t.count, 2);
    // Only the two card refuels count: quantities 30.77 + 7.77 = 38.54 and amounts 100 + 50.5 =
    // 150.5.
    EXPECT_EQ(Money::fromRaw(*t.sums[0]), m("38.54")); // 数量
    EXPECT_EQ(Money::fromRaw(*t.sums[1]), m("150.5")); // 金额
    Query q = db.query(listSql(kind, cards), cards.params());
    while (q.next())
        EXPECT_EQ(q.getText(resultColumnOf(kind, "theType")), "加油卡");

    TempDir out;
    const auto file = out.path() / "jy.xlsx";
    exportDocumentList(db, kind, buildFilter(kind, noFilter(kind)), "测试单位", file);
    const SheetData data = readSheet(file);
    EXPECT_EQ(data.headings.at(0), "测试单位加油表");
    ASSERT_EQ(data.rows.size(), 5u);
    EXPECT_EQ(data.rows[0], (std::vector<std::string>{"序号", "加油单号", "加油日期", "车队名称", "车牌号", "驾驶员",
                                                      "里程表数", "油品", "单价", "数量", "金额", "类型", "加油卡号",
                                                      "付费方式", "加油站", "备注"}));
    EXPECT_EQ(data.rows[4][0], "合计");
    // In the unfiltered export, all three quantities sum to 30.77 × 2 + 7.77 = 69.31 and the
    // amounts to 100 + 200 + 50.5 = 350.5. The price column gets no total.
    EXPECT_EQ(data.rows[4][9], "69.31");
    EXPECT_EQ(data.rows[4][10], "350.5");
    EXPECT_EQ(data.rows[4][8], "");
    EXPECT_THAT(descriptionFaults(jyManageKind()), ::testing::IsEmpty());
    EXPECT_THAT(descriptionFaults(jyPrintKind()), ::testing::IsEmpty());
}

// ---- top-ups -----------------------------------------------------------

TEST_F(CostsTest, ATopUpRaisesTheCardAndEveryBoundCarAndItsDeletionLowersThemAgain) {
    const struct {
        TopUpForm form;
        Refusal refusal;
    } refused[] = {
        {topUp("", "500"), {"加油卡号 不能为空！请选择 加油卡号！", "YNum"}},
        {topUp("卡1", ""), {"储值金额 不能为空！请录入 金额！", "M_CZ"}},
        {topUp("卡1", "5..0"), {"储值金额 不是有效的金额：5..0", "M_CZ"}},
    };
    for (const auto& r : refused)
        EXPECT_EQ(static_cast<const Refusal&>(saveTopUp(db, session, r.form)), r.refusal);

    // A top-up needs no payment method. 500 raises 卡1 and every car bound to it, here 京A1 and 京A2,
    // but not the cash car.
    auto saved = saveTopUp(db, session, topUp("卡1", "500")); // no payment method
    ASSERT_TRUE(saved.stored()) << saved.message;
    EXPECT_EQ(saved.row.number, "1405010001");
    EXPECT_EQ(card("卡1"), m("1500"));
    EXPECT_EQ(car("京A1"), m("1500"));
    EXPECT_EQ(car("京A2"), m("1500"));
    EXPECT_EQ(car("京B1"), Money());
    // A lone "-" is read as 0. The top-up is stored with M_CZ 0, so 卡2 stays at 300, and the row
    // has no car, driver or method.
    EXPECT_TRUE(saveTopUp(db, session, topUp("卡2", "-")).stored()); // a lone "-" is 0
    EXPECT_EQ(card("卡2"), m("300"));
    EXPECT_EQ(db.scalar("SELECT CarNum || DName || MType || '/' || M_CZ FROM UCZ WHERE theNum = '1405010002'")->toText(),
              "/0");

    // Spent meanwhile: the deletion takes the card below zero.
    ASSERT_TRUE(saveRefuel(db, session, cardRefuel("1500")).stored());
    EXPECT_FALSE(softDelete(db, czManageKind(), saved.row.id).refused());
    EXPECT_EQ(card("卡1"), m("-500"));
    EXPECT_EQ(car("京A1"), m("-500"));
    EXPECT_EQ(car("京A2"), m("1000"));
    EXPECT_EQ(softDelete(db, czManageKind(), saved.row.id).message, "加油卡储值单 已经 删除！");
    EXPECT_EQ(card("卡1"), m("-500"));
}

TEST_F(CostsTest, TopUpListFiltersByCardAndExportsSevenColumns) {
    for (const char* amount : {"100", "200.25"})
        saveTopUp(db, session, topUp("卡1", amount));
    saveTopUp(db, session, topUp("卡2", "999"));
    const DocKind& kind = czQueryKind();
    std::vector<FilterValue> values = noFilter(kind);
    // Filter 1 is YNum, as asserted on the next line, so only 卡1's two top-ups count: 100 + 200.25
    // = 300.25.
    values[1] = {true, "卡1"};
    ASSERT_EQ(kind.filters[1].column, "YNum");
    Totals t = listTotals(db, kind, buildFilter(kind, values));
    EXPECT_EQ(t.count, 2);
    EXPECT_EQ(Money::fromRaw(*t.sums[0]), m("300.25"));

    TempDir out;
    const auto file = out.path() / "cz.xlsx";
    exportDocumentList(db, kind, buildFilter(kind, values), "测试单位", file);
    const SheetData data = readSheet(file);
    EXPECT_EQ(data.headings.at(0), "测试单位加油卡储值表");
    // 4 rows: the heading row, the two filtered documents and the total.
    ASSERT_EQ(data.rows.size(), 4u);
    EXPECT_EQ(data.rows[0], (std::vector<std::string>{"序号", "储值单号", "储值日期", "加油卡号", "储值金额", "付费方式",
                                                      "备注"}));
    EXPECT_EQ(data.rows[3][4], "300.25");
    EXPECT_THAT(descriptionFaults(czManageKind()), ::testing::IsEmpty());
    EXPECT_THAT(descriptionFaults(czPrintKind()), ::testing::IsEmpty());
}

// ---- balances over many documents --------------------------------------

// A random run of top-ups, card refuels and deletions on 5 cards and 10
// cars: every balance equals what the live documents give, to the fen, and
// a refuel is refused exactly when its card holds less than its amount.
TEST_F(CostsTest, BalancesFollowTheLiveDocumentsThroughARandomRun) {
    // Starts from no cars and no cards, so every balance begins at 0 and must equal the model
    // exactly.
    db.executeScript("DELETE FROM SCar; DELETE FROM SCNum");
    const std::vector<std::string> cards{"C1", "C2", "C3", "C4", "C5"};
    std::vector<std::string> cars;
    std::map<std::string, std::string> bound; // car -> card; C5 has no car, two cars have no card
    for (int i = 0; i < 10; ++i) {
        cars.push_back("京Q" + std::to_string(i));
        // Cars 0 to 7 take C1 to C4 by i % 4, and cars 8 and 9 get none. C5 is bound to no car, so
        // a C5 top-up raises no car.
        bound[cars.back()] = i < 8 ? cards[static_cast<std::size_t>(i % 4)] : "";
        db.execute("INSERT INTO SCar (theNum, YNum, YYE) VALUES (?, ?, 0)", {cars.back(), bound[cars.back()]});
    }
    for (const auto& c : cards)
        db.execute("INSERT INTO SCNum (theNum, theYE) VALUES (?, 0)", {c});

    struct Doc {
        bool topUp;
        std::string card, car;
        Money amount;
        std::int64_t id;
    };
    std::vector<Doc> live;
    std::map<std::string, Money> cardModel, carModel;
    // A fixed seed makes every run take the same steps, so a failing step number can be
    // reproduced.
    std::mt19937 rng(20141);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    // Amounts with fen, some with ten-thousandths the forms never type.
    auto amount = [&] {
        const long long fen = std::uniform_int_distribution<long long>(1, 60000)(rng);
        // Raw amounts are in ten-thousandths: fen × 100, plus 1 in about one of four cases.
        return Money::fromRaw(fen * 100 + (pick(4) == 0 ? 1 : 0));
    };
    int refusals = 0;
    for (int step = 0; step < 1000; ++step) {
        // 0 to 3 tops up a card, 4 to 7 refuels by card, and 8 to 9 deletes a live document if
        // there is one.
        const std::size_t what = pick(10);
        if (what < 4) {
            const std::string& c = cards[pick(cards.size())];
            const Money a = amount();
            auto saved = saveTopUp(db, session, topUp(c, a.formatPlain()));
            ASSERT_TRUE(saved.stored()) << saved.message;
            live.push_back({true, c, "", a, saved.row.id});
            cardModel[c] += a;
            for (const auto& [carNum, boundCard] : bound)
                if (boundCard == c)
                    carModel[carNum] += a;
        } else if (what < 8) {
            const std::string& carNum = cars[pick(cars.size())];
            // Mostly the car's own card, sometimes another one.
            const std::string c = !bound[carNum].empty() && pick(4) != 0 ? bound[carNum] : cards[pick(cards.size())];
            const Money a = amount();
            RefuelForm f = cardRefuel(a.formatPlain());
            f.car = carNum;
            f.card = c;
            auto saved = saveRefuel(db, session, f);
            // The save is tried first and checked against the model afterwards. A card absent from
            // cardModel counts as 0 through operator[], so the expected refusal follows the
            // model's balance.
            if (cardModel[c] < a) {
                ASSERT_EQ(saved.message, kCardBalanceShort) << "step " << step;
                ++refusals;
                continue;
            }
            ASSERT_TRUE(saved.stored()) << saved.message << " step " << step;
            live.push_back({false, c, carNum, a, saved.row.id});
            cardModel[c] -= a;
            carModel[carNum] -= a;
        } else if (!live.empty()) {
            const std::size_t i = pick(live.size());
            const Doc d = live[i];
            // The deleted document is removed from live, so it is never deleted twice.
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            ASSERT_FALSE(softDelete(db, d.topUp ? czManageKind() : jyManageKind(), d.id).refused());
            if (d.topUp) {
                cardModel[d.card] -= d.amount;
                for (const auto& [carNum, boundCard] : bound)
                    if (boundCard == d.card)
                        carModel[carNum] -= d.amount;
            } else {
                cardModel[d.card] += d.amount;
                carModel[d.car] += d.amount;
            }
        }
    }
    // These bounds make sure the run exercised both refusals and a large set of live documents.
    EXPECT_GT(refusals, 0);
    EXPECT_GT(live.size(), 100u);
    for (const auto& c : cards) {
        // Every card started at 0, so its stored balance must equal its live top-ups minus its
        // live card refuels, to the ten-thousandth.
        const Money sums = Money::fromRaw(
            db.scalar("SELECT (SELECT COALESCE(SUM(M_CZ), 0) FROM UCZ WHERE theDel = '否' AND YNum = ?) - "
                      "(SELECT COALESCE(SUM(M_JY), 0) FROM UJY WHERE theDel = '否' AND theType = '加油卡' AND YNum = ?)",
                      {c, c})
                ->toInt());
        EXPECT_EQ(card(c.c_str()), sums) << c;
        EXPECT_EQ(card(c.c_str()), cardModel[c]) << c;
    }
    for (const auto& carNum : cars)
        EXPECT_EQ(car(carNum.c_str()), carModel[carNum]) << carNum;
}

// Two clerks spend one card at the same moment, each on a connection of its
// own: every refuel is stored or refused by the balance check, the card
// ends at exactly what the stored ones leave, never below zero.
TEST_F(CostsTest, TwoClerksRefuellingFromOneCardNeverOverdrawIt) {
    // Each thread opens its own connection through the settings file, so the file must exist
    // first.
    if (!std::filesystem::exists(home.settingsFile()))
        settings.save(home.settingsFile());
    // 500.00 covers exactly 25 refuels of 20.00. Of the 2 × 20 = 40 tries, 15 must be refused.
    db.executeScript("UPDATE SCNum SET theYE = 5000000 WHERE theNum = '卡1'"); // 500.00
    constexpr int kRefuels = 20;                                               // of 20.00 each, per clerk
    std::atomic<int> stored{0}, refused{0};
    std::vector<std::string> failures;
    std::mutex failuresLock;
    auto clerk = [&] {
        try {
            Database mine = openBook(home, settings, false);
            for (int i = 0; i < kRefuels; ++i) {
                // Both threads share session and read cardRefuel's fixed car and card, so they
                // compete for the same card balance.
                auto saved = saveRefuel(mine, session, cardRefuel("20"));
                if (saved.stored())
                    ++stored;
                else if (saved.message == kCardBalanceShort)
                    ++refused;
            }
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> hold(failuresLock);
            failures.push_back(e.what());
        }
    };
    std::thread a(clerk), b(clerk);
    a.join();
    b.join();
    EXPECT_THAT(failures, ::testing::IsEmpty());
    EXPECT_EQ(stored.load(), 25);
    EXPECT_EQ(refused.load(), 2 * kRefuels - 25);
    EXPECT_EQ(card("卡1"), Money());
    // Only 京A1 refuels: 1000 − 25 × 20 = 500, while the card ends exactly at 0.
    EXPECT_EQ(car("京A1"), m("500"));
    // 25 distinct numbers, one per stored refuel. The two connections never share a number.
    EXPECT_EQ(count("SELECT count(DISTINCT theNum) FROM UJY"), 25);
}
