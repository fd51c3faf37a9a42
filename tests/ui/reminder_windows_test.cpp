// The reminder windows: the range they open with, the modify dialog and
// the batch from the context menu, and the start-up check of the main
// window.
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "ui/app/mainwindow.h"
#include "ui/reminders/reminderwindows.h"
#include "ui/support.h"

using namespace korvane;

// Every test here starts from four cars and one driver: the insurance dates fall before the login
// date, on it, at the far end of the range and one day before it, so each edge of the range is
// tried; the licence date lies inside the range.
class ReminderWindowTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        // Login 2024-03-15: due from then to 2024-06-15.
        ctx->db.executeScript("INSERT INTO SCar (theNum, XDate) VALUES ('京A1', '2024-02-29'), "
                              "('京A2', '2024-03-15'), ('京A3', '2024-06-15'), ('京A4', '2024-03-14');"
                              "INSERT INTO SDri (DName, theDQ) VALUES ('王师傅', '2024-04-01');");
    }
    // Looks up the context-menu action by its whole text, mnemonic ampersand included, and gives
    // nullptr when no action matches.
    static QAction* item(DocListWindow& w, const QString& text) {
        for (QAction* a : w.contextMenu()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // Reads column 0 of each row the grid's model reports, in the order shown, so the expectations
    // below check the sort as well as the contents.
    QStringList plates(DocListWindow& w) {
        QStringList out;
        for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
            out << w.grid()->model()->index(r, 0).data().toString();
        return out;
    }
};

// Only the two cars at the ends of the range are listed, the later due date first; export stays
// off until a query has filled the grid.
TEST_F(ReminderWindowTest, ListsTheRangeAndMovesDueDatesOn) {
    TfrmTX_BX w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("保险到期提醒"));
    EXPECT_TRUE(w.filterBox(0)->isChecked());
    EXPECT_FALSE(w.filterBox(0)->isEnabled()); // the range always applies
    EXPECT_EQ(w.filterBox(0)->text(), QStringLiteral("保险到期"));
    EXPECT_EQ(qobject_cast<QDateEdit*>(w.filterControl(0))->date(), QDate(2024, 3, 15));
    EXPECT_EQ(w.rangeTo(0)->date(), QDate(2024, 6, 15));
    EXPECT_FALSE(w.exportButton()->isEnabled());
    w.queryButton()->click();
    EXPECT_EQ(plates(w), (QStringList{"京A3", "京A2"}));
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("车辆数量：2"));
    EXPECT_TRUE(w.exportButton()->isEnabled());

    // The modify dialog proposes twelve months on and saves.
    w.selectDocument(ctx->db.scalar("SELECT ID FROM SCar WHERE theNum = '京A2'")->toInt());
    // The hook stands in for running the dialog: it checks the proposal, one year after the car's
    // current due date, clicks save and tells the window whether the dialog was accepted.
    w.showDialog = [&](TfrmTX_M& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("车辆保险到期日期修改"));
        EXPECT_EQ(dialog.name->text(), QStringLiteral("京A2"));
        EXPECT_EQ(dialog.due->date(), QDate(2025, 3, 15));
        dialog.saveButton->click();
        return dialog.result() == QDialog::Accepted;
    };
    item(w, QStringLiteral("修改保险日期 &M"))->trigger();
    EXPECT_EQ(prompter.last(), QStringLiteral("车辆保险到期日期修改 保存成功！"));
    // After the save the list is read again, and the car, now a year beyond the range, drops out.
    EXPECT_EQ(plates(w), QStringList{"京A3"});

    // The batch moves every listed car a year on, without a question.
    item(w, QStringLiteral("批量增加一年 &P"))->trigger();
    // The last listed car moves a year on and out of the range; the car one day before the range
    // was never listed, so its date stays as it was.
    EXPECT_TRUE(plates(w).isEmpty());
    EXPECT_EQ(ctx->db.scalar("SELECT XDate FROM SCar WHERE theNum = '京A3'")->toText(), "2025-06-15");
    EXPECT_EQ(ctx->db.scalar("SELECT XDate FROM SCar WHERE theNum = '京A4'")->toText(), "2024-03-14");
}

TEST_F(ReminderWindowTest, TheDriverWindowHasTwoBatches) {
    TfrmTX_JZ w(*ctx, prompter);
    w.queryButton()->click();
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("驾驶员数量：1"));
    ASSERT_NE(item(w, QStringLiteral("批量增加二年 &P")), nullptr);
    // The list is read again with the pickers as they stand.
    w.rangeTo(0)->setDate(QDate(2031, 1, 1));
    item(w, QStringLiteral("批量增加六年 &L"))->trigger();
    EXPECT_EQ(ctx->db.scalar("SELECT theDQ FROM SDri")->toText(), "2030-04-01");
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("驾驶员数量：1"));
}

TEST_F(ReminderWindowTest, TheStartUpCheckOpensWhatIsDueOnlyWhenAsked) {
    // One application row for the current user gives the query opened at start-up a row to show.
    ctx->db.execute("INSERT INTO USQ (theNum, theDel, theSH, theYC, UName) VALUES ('2403100001', '否', '是', '否', ?)",
                    {ctx->session.currentUser});
    auto titles = [](TfrmMain& main) {
        QStringList out;
        for (QMdiSubWindow* sub : main.mdiArea()->subWindowList(QMdiArea::CreationOrder))
            out << sub->widget()->windowTitle();
        return out;
    };
    {
        // Scoped so this main window is gone before the second is built on the same context; with
        // the setting off, myTX opens no subwindow.
        ctx->session.organisation.remindAtStart = false;
        TfrmMain main(*ctx, prompter);
        main.applyLogin();
        main.myTX();
        EXPECT_TRUE(titles(main).isEmpty());
    }
    ctx->session.organisation.remindAtStart = true;
    TfrmMain main(*ctx, prompter);
    main.applyLogin();
    // Shown, unlike the first one, because the checks below read the active subwindow of its MDI
    // area.
    main.show();
    main.myTX();
    EXPECT_EQ(titles(main), (QStringList{QStringLiteral("驾照到期提醒"), QStringLiteral("保险到期提醒"),
                                         QStringLiteral("申请单查询")}));
    // The last opened is in front, queried with both filters set.
    auto* query = qobject_cast<DocListWindow*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->windowTitle(), QStringLiteral("申请单查询"));
    EXPECT_TRUE(query->queried());
    EXPECT_EQ(query->grid()->model()->rowCount(), 1);
    // subWindowList defaults to creation order, so its front is the licence reminder opened first;
    // it was queried too.
    auto* reminder = qobject_cast<DocListWindow*>(main.mdiArea()->subWindowList().front()->widget());
    EXPECT_TRUE(reminder->queried());
}
