// The driving report window: the car it refuses to go without, the ticks its
// fields set, "统计" filling the four sections and "Excel" after it.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/spreadsheet/reader.h"
#include "ui/data/exporting.h"
#include "ui/data/lookupbox.h"
#include "ui/reports/drivingreport.h"
#include "ui/support.h"

using namespace korvane;

// Exercises the driving report window TfrmBB_XC against a small book for car 京A1: two trips, one
// fee, two fuelings and one repair, so each of the four grids gets rows. Each test builds the
// window on the shared context and prompter, acts through its buttons and boxes, and reads the
// grids, footer labels and prompter. SetUp replaces the export opener so it records each file path
// instead of opening it, and TearDown clears it so later tests get the default back.
class DrivingReportWindowTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        setExportOpener([this](const QString& file) {
            opened << file;
            return true;
        });
        // The numbers make the sums checkable: D1 runs from 1000 to 1080 and D2 from 0 to 10, the
        // two fuelings are 350 apart in CarLC, and D2 is dated in January, before a March start
        // date.
        ctx->db.executeScript(
            "INSERT INTO SCar (theNum, M_CB) VALUES ('京A1', 15000);"
            "INSERT INTO UDD (theDate, theNum, theDel, DDDate, CarNum, DName, M_GL, M_TC, M_QT, BCount, FCount, M_CB, "
            "DMin) VALUES ('2024-03-01', 'D1', '否', '2024-03-01', '京A1', '张三', 300000, 0, 0, 1000, 1080, 15000, 30);"
            "INSERT INTO UDD (theDate, theNum, theDel, DDDate, CarNum, DName, M_GL, M_TC, M_QT, BCount, FCount, M_CB, "
            "DMin) VALUES ('2024-01-01', 'D2', '否', '2024-01-01', '京A1', '李四', 0, 0, 0, 0, 10, 10000, 5);"
            "INSERT INTO UFY (theDate, theNum, theDel, FYDate, CarNum, DName, FYName, M_FY, MType, CarLC) "
            "VALUES ('2024-03-02', 'F1', '否', '2024-03-02', '京A1', '张三', '停车', 125000, '现金', 1050);"
            "INSERT INTO UJY (theDate, theNum, theDel, JYDate, CarNum, DName, JYType, CarLC, M_JY, M_Count) "
            "VALUES ('2024-03-03', 'J1', '否', '2024-03-03', '京A1', '张三', '92#', 12000, 3000000, 400000);"
            "INSERT INTO UJY (theDate, theNum, theDel, JYDate, CarNum, DName, JYType, CarLC, M_JY, M_Count) "
            "VALUES ('2024-03-08', 'J2', '否', '2024-03-08', '京A1', '张三', '92#', 12350, 3000000, 400000);"
            "INSERT INTO UWX (theDate, theNum, theDel, WXDate, CarNum, DName, theXLC, MPJ, MGS, MHJ, CarLC) "
            "VALUES ('2024-03-04', 'W1', '否', '2024-03-04', '京A1', '张三', '一厂', 10000, 20000, 30000, 1100);");
        // The car list is loaded after the insert so the car box can find 京A1.
        ctx->lookups.load(LookupList::Car);
    }
    void TearDown() override { setExportOpener({}); }

    // As a pick in the drop-down list does.
    static void chooseCar(TfrmBB_XC& w, const QString& car) {
        // findText gives -1 for an absent car; the assert then ends the helper instead of emitting
        // activated(-1).
        const int index = w.carBox()->findText(car);
        ASSERT_GE(index, 0) << car.toStdString();
        // Emitting activated runs the same handler a user's pick would, and that handler is what
        // ticks the car box.
        emit w.carBox()->activated(index);
    }
    static std::vector<QString> footer(const TfrmBB_XC& w, int section) {
        std::vector<QString> texts;
        for (QLabel* l : w.footer(section))
            texts.push_back(l->text());
        return texts;
    }

    // One path per export that got as far as the opening step.
    QStringList opened;
};

TEST_F(DrivingReportWindowTest, WithoutACarNothingIsQueriedAndTheCarListTakesTheFocus) {
    TfrmBB_XC w(*ctx, prompter);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("行车报表"));
    EXPECT_FALSE(w.exportButton()->isEnabled());
    w.queryButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("车牌号 不能为空！请选择 车牌号！"));
    QWidget* focused = w.focusWidget();
    // An editable combo box can pass its focus to its line edit, so either widget counts.
    EXPECT_TRUE(focused == w.carBox() || focused == w.carBox()->lineEdit())
        << (focused ? focused->metaObject()->className() : "no focus");
    // No query ran, so the first grid stays empty.
    EXPECT_EQ(w.grid(0)->model()->rowCount(), 0);
    EXPECT_FALSE(w.exportButton()->isEnabled());
}

TEST_F(DrivingReportWindowTest, TheFirstDateAndTheCarTickTheirBoxesTheSecondDateDoesNot) {
    TfrmBB_XC w(*ctx, prompter);
    EXPECT_EQ(w.fromDate()->date(), QDate(2024, 2, 15)); // the login date less a month
    EXPECT_EQ(w.toDate()->date(), QDate(2024, 3, 15));
    EXPECT_FALSE(w.dateTick()->isChecked());
    EXPECT_FALSE(w.carTick()->isChecked());
    // Moving only the end date leaves the date tick off.
    w.toDate()->setDate(QDate(2024, 3, 31));
    EXPECT_FALSE(w.dateTick()->isChecked());
    w.fromDate()->setDate(QDate(2024, 3, 1));
    EXPECT_TRUE(w.dateTick()->isChecked());
    w.show();
    chooseCar(w, QStringLiteral("京A1"));
    EXPECT_EQ(w.carBox()->value(), QStringLiteral("京A1"));
    EXPECT_TRUE(w.carTick()->isChecked());
}

TEST_F(DrivingReportWindowTest, QueryFillsTheFourSectionsAndExportsForEveryUser) {
    // The export right is switched off, yet the export below is still expected to run.
    ctx->session.rightExport = false;
    TfrmBB_XC w(*ctx, prompter);
    w.show();
    chooseCar(w, QStringLiteral("京A1"));
    // The car filters even with its box unticked; the dates only when ticked.
    w.carTick()->setChecked(false);
    w.queryButton()->click();
    ASSERT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
    // The dates are unticked, so every row for 京A1 counts: both trips, the fee, both fuelings and
    // the repair, in grids 0 to 3.
    EXPECT_EQ(w.grid(0)->model()->rowCount(), 2);
    EXPECT_EQ(w.grid(1)->model()->rowCount(), 1);
    EXPECT_EQ(w.grid(2)->model()->rowCount(), 2);
    EXPECT_EQ(w.grid(3)->model()->rowCount(), 1);
    EXPECT_EQ(w.grid(0)->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("成本费"));
    EXPECT_EQ(footer(w, 0).front(), QStringLiteral("记录：2"));
    EXPECT_TRUE(w.footer(0).front()->isVisible());
    // Mileage sums FCount less BCount per trip: (1080 - 1000) + (10 - 0) = 90.
    EXPECT_EQ(footer(w, 0).at(4), QStringLiteral("里程数：90"));
    // The fuel mileage is the span of the CarLC readings: 12350 - 12000 = 350.
    EXPECT_EQ(footer(w, 2).back(), QStringLiteral("加油里程：350"));
    // The repair's MHJ of 30000 is expected as 3.00, so the footer shows it divided by 10000.
    EXPECT_EQ(footer(w, 3).back(), QStringLiteral("合计金额：3.00"));

    // Setting the start date ticks the date box, so this second query applies the date range.
    w.fromDate()->setDate(QDate(2024, 3, 1));
    w.queryButton()->click();
    EXPECT_EQ(w.grid(0)->model()->rowCount(), 1); // 李四's January trip is out
    EXPECT_EQ(footer(w, 0).front(), QStringLiteral("记录：1"));

    // A successful query enables the export button even without the export right.
    ASSERT_TRUE(w.exportButton()->isEnabled());
    w.exportButton()->click();
    ASSERT_EQ(opened.size(), 1) << prompter.last().toStdString();
    const SheetData sheet = readSheet(opened.front().toStdString());
    // The sheet heading is the organisation name followed by the report's name.
    EXPECT_EQ(sheet.headings.at(0), ctx->session.organisation.name + "行车表");
    EXPECT_EQ(sheet.rows.at(0).at(0), "序号");
    EXPECT_EQ(sheet.rows.at(4).at(3), "费用日期"); // row U + 5 = 6 with one usage row
}
