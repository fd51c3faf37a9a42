// The expense, refuel and top-up windows: proposals of a chosen car or
// card, the payment kinds, the amount arithmetic as the clerk types, the
// balances after saving and deleting, and the continue question.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "ui/costs/costwindows.h"
#include "ui/costs/czinwindow.h"
#include "ui/costs/fyinwindow.h"
#include "ui/costs/jyinwindow.h"
#include "ui/data/lookupbox.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::whenModalOpens;

class CostWindowTest : public korvane::testing::WindowTest {
protected:
    // The shared master data: payment kinds 现金 and 微信, card 卡1 at 1000.00 bound to both cars of
    // 一队, card 卡2 at 50.00 bound to no car, and 京B1 of 二队 with no card.
    void SetUp() override {
        ctx->db.executeScript(
            "INSERT INTO SType (DName) VALUES ('现金'), ('微信');"
            "INSERT INTO SFY (DName) VALUES ('过路费');"
            "INSERT INTO SOil (theName) VALUES ('92#');"
            "INSERT INTO SJYZ (theName) VALUES ('东站');"
            "INSERT INTO SFleet (FName) VALUES ('一队'), ('二队');"
            "INSERT INTO SCNum (theNum, theYE) VALUES ('卡1', 10000000), ('卡2', 500000);"
            "INSERT INTO SCar (theNum, FName, YNum, YYE) VALUES ('京A1', '一队', '卡1', 10000000), "
            "('京A2', '一队', '卡1', 10000000), ('京B1', '二队', '', 0);"
            "INSERT INTO SDri (DName) VALUES ('王师傅'), ('李师傅');");
    }
    // setCurrentIndex alone doesn't emit activated, which Qt sends only on user interaction, so it
    // is emitted by hand to run the window's reaction to a clerk's choice.
    static void pick(LookupBox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }
    // Joins 卡1's theYE and the YYE of 京A1 and 京A2 into one card/car/car string, so a single
    // comparison checks all three.
    std::string balances() {
        return ctx->db.scalar("SELECT (SELECT theYE FROM SCNum WHERE theNum = '卡1') || '/' || "
                              "(SELECT YYE FROM SCar WHERE theNum = '京A1') || '/' || "
                              "(SELECT YYE FROM SCar WHERE theNum = '京A2')")
            ->toText();
    }
};

TEST_F(CostWindowTest, ExpenseTakesTheCarsLatestReadingAndKeepsDateAndFleetForTheNext) {
    // Two earlier expenses for 京A1 are added; the one marked 是 is deleted, and it carries the
    // higher reading 9000 and another driver.
    ctx->db.executeScript("INSERT INTO UFY (theDate, theNum, theDel, CarNum, CarLC, DName) VALUES "
                          "('2024-03-01', '2403010001', '否', '京A1', 8000, '李师傅'), "
                          "('2024-03-01', '2403010002', '是', '京A1', 9000, '王师傅')");
    TfrmFY_In form(*ctx, prompter);
    int previews = 0;
    // The previewer counts print previews instead of showing them.
    form.previewer = [&](const PageLayout&) { ++previews; };
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("费用单录入"));
    form.date->setDate(QDate(2024, 3, 5));
    pick(form.fleet, QStringLiteral("一队"));
    // Picking the fleet limits the car list to that fleet's cars, 京A1 and 京A2.
    EXPECT_EQ(form.car->count(), 2); // the fleet's cars
    pick(form.car, QStringLiteral("京A1"));
    EXPECT_EQ(form.reading->text(), "8000"); // the deleted 9000 is no proposal
    // The driver proposal comes from the same kept record as the reading.
    EXPECT_EQ(form.driver->value(), QStringLiteral("李师傅"));
    pick(form.expense, QStringLiteral("过路费"));
    // The letter is dropped as it is typed, which leaves 35.5.
    QTest::keyClicks(form.amount, "3a5.5");
    EXPECT_EQ(form.amount->text(), "35.5");

    form.saveButton->click();
    // A save without a payment method is refused with the field named, and focus moves to that
    // field.
    EXPECT_EQ(prompter.last(), QStringLiteral("付费方式 不能为空！请选择 付费方式！"));
    EXPECT_EQ(form.focusWidget(), form.payMethod);
    pick(form.payMethod, QStringLiteral("现金"));
    // The queued true answers the continue question that follows the save.
    prompter.answers = {true};
    form.saveButton->click();
    // mid(1) skips the earlier refusal, leaving the save message and then the continue question.
    EXPECT_EQ(prompter.texts().mid(1), (QStringList{QStringLiteral("费用单 新增 保存成功！"),
                                                    QStringLiteral("确认继续 新增费用单吗？")}));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(form.newNumber(), "2403150001"); // numbered on the login date of the test context
    // M_FY is stored as 355000, which is 35.5 in ten-thousandths; the proposed reading 8000 is
    // saved unchanged.
    EXPECT_EQ(ctx->db.scalar("SELECT FYDate || '/' || M_FY || '/' || CarLC || '/' || FName FROM UFY WHERE theNum = ?",
                             {form.newNumber()})
                  ->toText(),
              "2024-03-05/355000/8000/一队");
    // The next expense keeps date and fleet; the rest is empty.
    EXPECT_EQ(form.date->date(), QDate(2024, 3, 5));
    EXPECT_EQ(form.fleet->value(), QStringLiteral("一队"));
    for (LookupBox* b : {form.car, form.driver, form.expense, form.payMethod})
        EXPECT_TRUE(b->value().isEmpty());
    for (QLineEdit* e : {form.reading, form.amount, form.remark})
        EXPECT_TRUE(e->text().isEmpty());
}

TEST_F(CostWindowTest, ExpenseManagementModifiesWithoutProposalsAndShowsTheFooter) {
    ctx->db.executeScript("INSERT INTO UFY (theDate, theNum, theDel, FYDate, FName, CarNum, CarLC, DName, FYName, M_FY, "
                          "MType, Remark) VALUES ('2024-03-01', '2403010001', '否', '2024-03-01', '一队', '京A1', 8000, "
                          "'李师傅', '过路费', 125000, '现金', ''), "
                          "('2024-03-01', '2403010002', '否', '2024-03-01', '二队', '京B1', 100, '王师傅', '过路费', "
                          "10000, '现金', '')");
    TfrmFY_M w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("费用单管理"));
    w.queryButton()->click();
    ASSERT_EQ(w.grid()->model()->rowCount(), 2);
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("费用记录：2"));
    ASSERT_EQ(w.totalLabels().size(), 1u);
    // The footer sums both rows: 125000 + 10000 = 135000, shown with two decimals as 13.50.
    EXPECT_EQ(w.totalLabels()[0]->text(), QStringLiteral("付费金额：13.50"));

    // This gives 京B1 a newer reading, 99999, and a driver, 赵师傅, so any proposal made on
    // modification would show up below.
    ctx->db.executeScript("INSERT INTO UFY (theDate, theNum, theDel, CarNum, CarLC, DName) VALUES "
                          "('2024-03-02', '2403020001', '否', '京B1', 99999, '赵师傅')");
    w.selectDocument(ctx->db.scalar("SELECT ID FROM UFY WHERE theNum = '2403010001'")->toInt());
    // The checks are registered before modifyCurrent opens the modal form, and they run against
    // that form.
    whenModalOpens([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmFY_In*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->fleet->value(), QStringLiteral("一队"));
        // The stored 125000 comes back into the form as 12.50.
        EXPECT_EQ(form->amount->text(), "12.50");
        // Another car on a modification proposes nothing.
        pick(form->fleet, QStringLiteral("二队"));
        pick(form->car, QStringLiteral("京B1"));
        // The reading and driver keep the document's own values instead of 京B1's 99999 and 赵师傅.
        EXPECT_EQ(form->reading->text(), "8000");
        EXPECT_EQ(form->driver->value(), QStringLiteral("李师傅"));
        form->saveButton->click();
    });
    w.modifyCurrent();
    EXPECT_EQ(prompter.last(), QStringLiteral("费用单 修改 保存成功！"));
    // Car and fleet change, and the reading stays 8000.
    EXPECT_EQ(ctx->db.scalar("SELECT CarNum || FName || CarLC FROM UFY WHERE theNum = '2403010001'")->toText(),
              "京B1二队8000");
}

TEST_F(CostWindowTest, RefuelPaymentKindsArithmeticAndTheCardBalance) {
    TfrmJY_In form(*ctx, prompter);
    form.previewer = [](const PageLayout&) {};
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("加油单录入"));
    // A new refuel starts with neither payment kind selected.
    EXPECT_FALSE(form.cardPayment->isChecked());
    EXPECT_FALSE(form.cashPayment->isChecked());

    // A car without a card: cash; choosing a card turns it into a card payment.
    pick(form.payMethod, QStringLiteral("微信"));
    // Choosing a payment method marks the payment as cash.
    EXPECT_TRUE(form.cashPayment->isChecked());
    pick(form.car, QStringLiteral("京B1"));
    EXPECT_TRUE(form.cashPayment->isChecked());
    // 卡2 shows its 500000 as 50.00 and clears the method, since a card payment carries none.
    pick(form.card, QStringLiteral("卡2"));
    EXPECT_TRUE(form.cardPayment->isChecked());
    EXPECT_EQ(form.balance->text(), "50.00");
    EXPECT_TRUE(form.payMethod->value().isEmpty());

    // A car with a bound card: the card, its balance, no method.
    pick(form.payMethod, QStringLiteral("现金"));
    // Choosing a method again clears the card and its balance.
    EXPECT_TRUE(form.card->value().isEmpty());
    EXPECT_TRUE(form.balance->text().isEmpty());
    // 京A1 brings in its bound card 卡1 together with its 1000.00.
    pick(form.car, QStringLiteral("京A1"));
    EXPECT_TRUE(form.cardPayment->isChecked());
    EXPECT_EQ(form.card->value(), QStringLiteral("卡1"));
    EXPECT_EQ(form.balance->text(), "1000.00");
    EXPECT_TRUE(form.payMethod->value().isEmpty());

    // The amount follows the typing, exactly.
    QTest::keyClicks(form.price, "6.5");
    QTest::keyClicks(form.quantity, "2");
    // The amount is price times quantity: 6.5 × 2 = 13.00.
    EXPECT_EQ(form.amount->text(), "13.00");
    form.amount->clear();
    QTest::keyClicks(form.amount, "20");
    // Typing the amount divides back to the quantity: 20 / 6.5 = 3.0769…, shown as 3.08.
    EXPECT_EQ(form.quantity->text(), "3.08");
    // What the program fills in does not start the arithmetic.
    form.price->setText("7");
    // setText is not typing, so the amount keeps 20 although the price is now 7.
    EXPECT_EQ(form.amount->text(), "20");

    pick(form.fleet, QStringLiteral("一队"));
    pick(form.driver, QStringLiteral("王师傅"));
    // The reading keeps digits only, so 12a3 becomes 123.
    QTest::keyClicks(form.reading, "12a3");
    EXPECT_EQ(form.reading->text(), "123");
    pick(form.grade, QStringLiteral("92#"));
    // 1000.01 is one cent over the card's 1000.00, so the save is refused and focus goes to the
    // card.
    form.amount->setText("1000.01");
    form.saveButton->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("油卡余额 不足！请先充值或选择现金！"));
    EXPECT_EQ(form.focusWidget(), form.card);

    form.amount->setText("1000");
    // The queued false declines the continue question.
    prompter.answers = {false};
    form.saveButton->click();
    EXPECT_EQ(prompter.texts().mid(1), (QStringList{QStringLiteral("加油单 新增 保存成功！"),
                                                    QStringLiteral("确认继续 新增加油单吗？")}));
    // 1000.00 is taken off 卡1 and off 京A1 only; 京A2, bound to the same card, keeps its 10000000.
    EXPECT_EQ(balances(), "0/0/10000000");
    // Price 7 and quantity 3.08 are stored as 70000 and 30800, and the card payment stores an
    // empty MType.
    EXPECT_EQ(ctx->db.scalar("SELECT theType || '/' || YNum || '/' || MType || '/' || M_Price || '/' || M_Count FROM UJY")
                  ->toText(),
              "加油卡/卡1//70000/30800");
}

TEST_F(CostWindowTest, RefuelManagementDeletesOnlyAndGivesTheCardAmountBack) {
    // One card refuel of 200.00 on 京A1 has already been taken off 卡1 and 京A1, leaving both at
    // 8000000; the second row is a cash refuel of 京B1.
    ctx->db.executeScript("INSERT INTO UJY (theDate, theNum, theDel, JYDate, CarNum, M_JY, M_Count, theType, YNum, MType) "
                          "VALUES ('2024-03-15', '2403150001', '否', '2024-03-15', '京A1', 2000000, 300000, '加油卡', "
                          "'卡1', ''), ('2024-03-15', '2403150002', '否', '2024-03-15', '京B1', 500000, 70000, '现金', "
                          "'', '现金');"
                          "UPDATE SCNum SET theYE = 8000000 WHERE theNum = '卡1';"
                          "UPDATE SCar SET YYE = 8000000 WHERE theNum = '京A1'");
    TfrmJY_M w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("加油单管理"));
    QStringList items;
    for (QAction* a : w.contextMenu()->actions())
        items << a->text();
    // The context menu offers deletion and nothing else.
    EXPECT_EQ(items, QStringList{QStringLiteral("删除 &D")});

    // The 类型 filter lists the card refuels only.
    int typeRow = 6;
    // Row 6 of the filter panel is the 类型 filter; editing its text must tick its checkbox so that
    // the query applies it.
    auto* type = qobject_cast<QComboBox*>(w.filterControl(typeRow));
    ASSERT_NE(type, nullptr);
    type->setEditText(QStringLiteral("加油卡"));
    EXPECT_TRUE(w.filterBox(typeRow)->isChecked());
    w.queryButton()->click();
    ASSERT_EQ(w.grid()->model()->rowCount(), 1);
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("记录：1"));
    // The card row's 300000 and 2000000 show as 30.00 and 200.00.
    EXPECT_EQ(w.totalLabels()[0]->text(), QStringLiteral("数量：30.00"));
    EXPECT_EQ(w.totalLabels()[1]->text(), QStringLiteral("金额：200.00"));

    prompter.answers = {true};
    w.deleteCurrent();
    // Deleting asks first, and the queued true confirms.
    EXPECT_EQ(prompter.shown.back().text, QStringLiteral("确认要删除吗？该删除将不可恢复！"));
    EXPECT_EQ(w.grid()->model()->rowCount(), 0);
    // The 200.00 goes back to 卡1 and 京A1: 8000000 + 2000000 = 10000000.
    EXPECT_EQ(balances(), "10000000/10000000/10000000");
}

TEST_F(CostWindowTest, TopUpRaisesTheCardAndItsCarsAndClearsForTheNext) {
    TfrmCZ_In form(*ctx, prompter);
    int previews = 0;
    form.previewer = [&](const PageLayout&) { ++previews; };
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("加油卡储值录入"));
    form.date->setDate(QDate(2024, 3, 9));
    // A save with no card chosen is refused.
    form.saveButton->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("加油卡号 不能为空！请选择 加油卡号！"));
    pick(form.card, QStringLiteral("卡1"));
    EXPECT_EQ(form.balance->text(), "1000.00");
    // Picking the card shows its balance and moves focus on to the amount.
    EXPECT_EQ(form.focusWidget(), form.amount);
    form.saveButton->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("储值金额 不能为空！请录入 金额！"));
    QTest::keyClicks(form.amount, "500");
    form.remark->setText(QStringLiteral("三月"));
    prompter.answers = {true};
    form.saveButton->click();
    // mid(2) skips the two earlier refusals.
    EXPECT_EQ(prompter.texts().mid(2), (QStringList{QStringLiteral("加油卡储值录入 保存成功！"),
                                                    QStringLiteral("确认继续 新增加油卡储值吗？")}));
    EXPECT_EQ(previews, 1);
    // 500.00 is 5000000, added to 卡1 and to both of its cars, 京A2 included, whereas a refuel
    // changes only its own car.
    EXPECT_EQ(balances(), "15000000/15000000/15000000");
    // The date is kept, while card, balance, amount and remark are emptied for the next top-up.
    EXPECT_EQ(form.date->date(), QDate(2024, 3, 9));
    EXPECT_TRUE(form.card->value().isEmpty());
    for (QLineEdit* e : {form.balance, form.amount, form.remark})
        EXPECT_TRUE(e->text().isEmpty());

    TfrmCZ_M w(*ctx, prompter);
    w.queryButton()->click();
    ASSERT_EQ(w.grid()->model()->rowCount(), 1);
    EXPECT_EQ(w.totalLabels()[0]->text(), QStringLiteral("储值金额：500.00"));
    prompter.answers = {true};
    // Deleting the top-up takes the 5000000 back off the card and both of its cars.
    w.deleteCurrent();
    EXPECT_EQ(balances(), "10000000/10000000/10000000");
}
