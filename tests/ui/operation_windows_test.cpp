// The operation windows: the entry form with its own reading chain and ten
// amounts, and the management list with its footer.
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "ui/data/lookupbox.h"
#include "ui/masterdata/finddialogs.h"
#include "ui/vehicleuse/yyinwindow.h"
#include "ui/vehicleuse/yywindows.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::whenModalOpens;

// Drives the run-entry form TfrmYY_In and the run-management window TfrmYY_M against a book seeded
// with one run type, one customer, one pay method, two fleets, two cars, two drivers, one UDD trip
// and one UYY run, the trip and the run both on car 京A1. Picking type, fleet and car in the entry
// form proposes readings and a driver taken from the UYY run rather than the UDD trip. Saving
// stores the amounts, previews once and, on a yes, clears the form. The finders report fixed
// target codes. The management window totals the one run in its footer and opens that run in the
// entry form for modification.
class OperationWindowTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        ctx->db.executeScript(
            "INSERT INTO SYType (theName) VALUES ('客运');"
            "INSERT INTO SGuests (theName) VALUES ('甲公司');"
            "INSERT INTO SType (DName) VALUES ('现金');"
            "INSERT INTO SFleet (FName) VALUES ('一队'), ('二队');"
            "INSERT INTO SCar (theNum, FName, M_CB) VALUES ('京A1', '一队', 5000), ('京B2', '二队', 0);"
            "INSERT INTO SDri (DName) VALUES ('王师傅'), ('李师傅');"
            "INSERT INTO UDD (theDate, theNum, theDel, CarNum, FCount, DName) "
            "VALUES ('2024-03-01', '2403010001', '否', '京A1', 6000, '王师傅');"
            "INSERT INTO UYY (theDate, theNum, theDel, CarNum, FCount, DName, CDName) "
            "VALUES ('2024-03-01', '2403010001', '否', '京A1', 5000, '李师傅', '一队');");
    }
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run the
    // box's pick handling as a user choice would; a text the box lacks gives index -1 and clears
    // it.
    static void pick(LookupBox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }
};

TEST_F(OperationWindowTest, NewRunTakesItsOwnChainSavesTheAmountsAndStartsAfresh) {
    TfrmYY_In form(*ctx, prompter);
    int previews = 0;
    // The preview is replaced so no window opens during the test, and each call is counted.
    form.previewer = [&](const PageLayout&) { ++previews; };
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("营运单录入"));
    pick(form.type, QStringLiteral("客运"));
    pick(form.fleet, QStringLiteral("一队"));
    pick(form.car, QStringLiteral("京A1"));
    EXPECT_EQ(form.trip->startReading->text(), "5000"); // not the trip's 6000
    // The proposed return reading is one more than the start reading: 5000 gives 5001.
    EXPECT_EQ(form.trip->returnReading->text(), "5001");
    // The driver proposal is the run's 李师傅, not the trip's 王师傅.
    EXPECT_EQ(form.driver->value(), QStringLiteral("李师傅"));
    pick(form.customer, QStringLiteral("甲公司"));
    form.goods->setText(QStringLiteral("乘客"));
    pick(form.payMethod, QStringLiteral("现金"));
    form.fare->setText("500");
    form.fuel->setText("120");
    form.tolls->setText("30");
    form.parking->setText("10");
    form.etc->setText("20");
    form.meals->setText("15");
    form.other->setText("5");
    form.trip->fromPlace->setText(QStringLiteral("本单位"));
    form.trip->destination->setText(QStringLiteral("天津"));
    form.trip->startReading->setText("1000");
    form.trip->returnReading->setText("1100");
    // Letters never reach an amount.
    QTest::keyClicks(form.wash, "a1b");
    EXPECT_EQ(form.wash->text(), "1");
    form.wash->clear();

    // The single true answers the question whether to go on with another new entry.
    prompter.answers = {true};
    form.saveButton->click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("营运单 新增 保存成功！"),
                                             QStringLiteral("确认继续 新增营运单吗？")}));
    EXPECT_EQ(previews, 1);
    // A fare typed as 500 is stored as 5000000, a factor of 10000; the car's M_CB of 5000 and the
    // chosen fleet are stored with it, and the cleared wash field is stored as 0.
    EXPECT_EQ(ctx->db.scalar("SELECT M_YF || '/' || M_XC || '/' || M_CB || '/' || CDName FROM UYY WHERE theNum = ?",
                             {form.newNumber()})
                  ->toText(),
              "5000000/0/5000/一队");
    // Yes: every field is empty again, the five further costs too.
    for (QLineEdit* e : {form.goods, form.fare, form.fuel, form.wash, form.etc, form.upkeep, form.lodging, form.meals,
                         form.other, form.trip->fromPlace, form.trip->startReading, form.trip->returnReading})
        EXPECT_TRUE(e->text().isEmpty()) << e->text().toStdString();
    // Every lookup box is emptied too, type and fleet included, so the next entry starts with no
    // choices.
    for (LookupBox* b : {form.type, form.fleet, form.car, form.driver, form.customer, form.payMethod})
        EXPECT_TRUE(b->value().isEmpty());

    // A refusal focuses its field.
    pick(form.type, QStringLiteral("客运"));
    // With only the type picked, the save is refused at the fleet, which then holds the focus.
    form.saveButton->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("车队名称 不能为空！请选择 车队名称！"));
    EXPECT_EQ(form.focusWidget(), form.fleet);
}

TEST_F(OperationWindowTest, FindersUseTheOperationCodes) {
    TfrmYY_In form(*ctx, prompter);
    form.show();
    QString code;
    for (auto [field, expected] : {std::pair{form.trip->fromPlace, "5"}, std::pair{form.trip->backPlace, "7"},
                                   std::pair{form.trip->destination, "8"}}) {
        // whenModalOpens must be set before the key press because the finder opens modally;
        // closing it inside the handler lets the press return, and the code is read through the
        // captured reference.
        whenModalOpens([&](QWidget* modal) {
            code = dynamic_cast<NameFinderDialog*>(modal)->targetCode();
            modal->close();
        });
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(code, QString::fromUtf8(expected));
    }
    whenModalOpens([&](QWidget* modal) {
        code = dynamic_cast<NameFinderDialog*>(modal)->targetCode();
        modal->close();
    });
    // The extra-destinations button opens the same finder with its own code.
    form.trip->moreDestinations->click();
    EXPECT_EQ(code, "6");
}

TEST_F(OperationWindowTest, ManagementModifiesKeepingTheFleetAndShowsTheFooter) {
    // Fills every column of the single UYY row so that the footer and the modify form have values
    // to show: start reading 4000, return reading FCount 5000.
    ctx->db.execute("UPDATE UYY SET YYDate = '2024-03-10', YYType = '客运', GName = '甲公司', HName = '货', "
                    "MType = '现金', BName = '甲', MName = '乙', FName = '甲', BDate = '2024-03-10', "
                    "FDate = '2024-03-10', BTime = 9, FTime = 10, BCount = 4000, M_CB = 5000, M_YF = 5000000, "
                    "M_RY = 0, M_GL = 0, M_TC = 0, M_QT = 0, M_XC = 0, M_ETC = 0, M_WB = 0, M_ZS = 0, M_CY = 0, "
                    "DMin = 60");
    TfrmYY_M w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("营运单管理"));
    w.queryButton()->click();
    ASSERT_EQ(w.grid()->model()->rowCount(), 1);
    // The footer is read as the count label followed by each total label, skipping entries that
    // are null.
    QStringList footer{w.countLabel()->text()};
    for (QLabel* l : w.totalLabels())
        if (l)
            footer << l->text();
    // The mileage total of 1000 is the return reading 5000 less the start reading 4000; the fare
    // of 500.00 comes from M_YF 5000000.
    EXPECT_EQ(footer, (QStringList{QStringLiteral("营运记录：1"), QStringLiteral("运费：500.00"),
                                   QStringLiteral("燃油费：0.00"), QStringLiteral("路桥费：0.00"),
                                   QStringLiteral("停车费：0.00"), QStringLiteral("其它费用：0.00"),
                                   QStringLiteral("里程数：1000"), QStringLiteral("成本费：500.00"),
                                   QStringLiteral("合计：500.00"), QStringLiteral("利润：0.00"),
                                   QStringLiteral("用时分钟：60")}));
    // The handler is set before modifyCurrent, which opens the entry form modally; an ASSERT
    // failing inside it leaves only the handler.
    whenModalOpens([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmYY_In*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->fleet->value(), QStringLiteral("一队"));
        EXPECT_EQ(form->car->value(), QStringLiteral("京A1"));
        EXPECT_EQ(form->trip->startReading->text(), "4000");
        EXPECT_EQ(form->trip->returnReading->text(), "5000");
        // On a modification the stored driver stays; no driver is proposed from the car.
        EXPECT_EQ(form->driver->value(), QStringLiteral("李师傅")); // no proposal on a modification
        EXPECT_EQ(form->fare->text(), "500.00");
        form->remark->setText(QStringLiteral("改"));
        form->saveButton->click();
    });
    w.modifyCurrent();
    EXPECT_EQ(prompter.last(), QStringLiteral("营运单 修改 保存成功！"));
    // After the save the row keeps fleet 一队 and reading 5000 and gains the remark.
    EXPECT_EQ(ctx->db.scalar("SELECT CDName || Remark || FCount FROM UYY")->toText(), "一队改5000");
}
