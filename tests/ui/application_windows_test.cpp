// The application windows: entry, management, approval with its notice,
// use, query.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "core/vehicleuse/sqentry.h"
#include "core/vehicleuse/sqkind.h"
#include "ui/data/lookupbox.h"
#include "ui/data/resultmodel.h"
#include "ui/masterdata/finddialogs.h"
#include "ui/vehicleuse/ddinwindow.h"
#include "ui/vehicleuse/sqinwindow.h"
#include "ui/vehicleuse/sqwindows.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::whenModalOpens;

// Fixture for the application windows. Every test starts from the lookup rows seeded in SetUp and
// builds its applications through application(), so document numbers follow the order of those
// calls.
class ApplicationWindowTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        // Each lookup list gets exactly one row, so the picks in fill() and the names in
        // application() always resolve. The UDD row for 京A1 with FCount 12345 is the car's last
        // trip, which the use test reads back as the start reading. The person's phone is where
        // the approval notice is sent.
        ctx->db.executeScript(
            "INSERT INTO SDType (DName) VALUES ('公出');"
            "INSERT INTO SFleet (FName) VALUES ('一队');"
            "INSERT INTO SCar (theNum, FName, M_CB) VALUES ('京A1', '一队', 8000);"
            "INSERT INTO SDri (DName) VALUES ('王师傅');"
            "INSERT INTO SDepartment (DName) VALUES ('办公室');"
            "INSERT INTO SPerson (DName, PName, thePhone) VALUES ('办公室', '张三', '13912345678');"
            "INSERT INTO SAdd (DName, thePY) VALUES ('天津', 'TJ');"
            "INSERT INTO UDD (theDate, theNum, theDel, CarNum, FCount, DName) "
            "VALUES ('2024-03-01', '2403010001', '否', '京A1', 12345, '王师傅');");
    }
    // setCurrentIndex alone does not emit activated, the signal for a user's choice, so it is
    // emitted by hand to make the box act as if picked with the mouse. A text not in the list
    // gives index -1.
    static void pick(LookupBox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }
    // Fills every field the entry form checks and leaves dates and hours at the form's defaults. A
    // save from here succeeds unless a test empties or breaks one field.
    void fill(TfrmSQ_In& form) {
        pick(form.kind, QStringLiteral("公出"));
        pick(form.fleet, QStringLiteral("一队"));
        pick(form.car, QStringLiteral("京A1"));
        pick(form.driver, QStringLiteral("王师傅"));
        pick(form.department, QStringLiteral("办公室"));
        pick(form.applicant, QStringLiteral("张三"));
        form.matter->setText(QStringLiteral("开会"));
        form.trip->fromPlace->setText(QStringLiteral("本单位"));
        form.trip->destination->setText(QStringLiteral("天津"));
    }
    // An application saved through the form, in the state given.
    std::int64_t application(const char* sh = "否", const char* yc = "否") {
        // Saving through saveApplication keeps the numbering the same as the entry form's: the
        // first call in a test yields 2403150001 and the next 2403150002, all dated 2024-03-15.
        ApplicationForm f;
        f.applicationDate = f.fromDate = f.backDate = Date{2024, 3, 15};
        f.kind = "公出";
        f.fleet = "一队";
        f.car = "京A1";
        f.driver = "王师傅";
        f.department = "办公室";
        f.applicant = "张三";
        f.matter = "开会";
        f.fromPlace = f.backPlace = "本单位";
        f.destination = "天津";
        auto saved = saveApplication(ctx->db, ctx->session, f, 0);
        // The approved (theSH) and used (theYC) flags are written straight into USQ, so a test can
        // start from any state without driving the approval or use windows.
        ctx->db.execute("UPDATE USQ SET theSH = ?, theYC = ? WHERE ID = ?",
                        {sh, yc, static_cast<long long>(saved.row.id)});
        return saved.row.id;
    }
    // Column 0 of each row holds the document number. Rows come back in grid order, which the
    // management tests expect to be newest first.
    QStringList numbers(DocListWindow& w) {
        QStringList out;
        for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
            out << w.grid()->model()->index(r, 0).data().toString();
        return out;
    }
    // Matches the full caption, including its & mnemonic. Returns null when no action matches, and
    // callers dereference the result at once, so a changed caption crashes the test instead of
    // failing an expectation.
    static QAction* menuItem(DocListWindow& w, const QString& text) {
        for (QAction* a : w.contextMenu()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

TEST_F(ApplicationWindowTest, EntryRefusesInOrderThenSavesPreviewsAndAsks) {
    TfrmSQ_In form(*ctx, prompter);
    int previews = 0;
    // Counts previews instead of showing one, so the save path runs without a preview window.
    form.previewer = [&](const PageLayout&) { ++previews; };
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("申请单录入"));
    // A fresh form runs from 9 to 10 o'clock on 2024-03-15. The application's trip panel has no
    // odometer field.
    EXPECT_EQ(form.trip->fromHour->value(), 9);
    EXPECT_EQ(form.trip->backHour->value(), 10);
    EXPECT_EQ(form.applicationDate->date(), QDate(2024, 3, 15));
    EXPECT_EQ(form.trip->startReading, nullptr);

    // The checks run in a fixed order. An empty destination is caught first and focus moves to it;
    // a return time that is not after departure is caught next.
    fill(form);
    form.trip->destination->clear();
    form.saveButton->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("目的地 不能为空！请录入 目的地！"));
    EXPECT_EQ(form.focusWidget(), form.trip->destination);
    form.trip->destination->setText(QStringLiteral("天津"));
    // On the same day, a back hour of 9 equals the from hour of 9, so the return is not later than
    // departure. The save is refused and focus goes to the back hour.
    form.trip->backHour->setValue(9);
    form.saveButton->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("返回时间 不能小于等于 出发时间！请重新选择 出发日期和返回日期！"));
    EXPECT_EQ(form.focusWidget(), form.trip->backHour);
    EXPECT_EQ(ctx->db.scalar("SELECT count(*) FROM USQ")->toInt(), 0);

    form.trip->backHour->setValue(11);
    // Clearing shown leaves only this save's prompts for texts(). The single true answers yes to
    // the follow-up question.
    prompter.shown.clear();
    prompter.answers = {true};
    form.saveButton->click();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("申请单 新增 保存成功！"),
                                             QStringLiteral("确认继续 新增申请单吗？")}));
    EXPECT_EQ(prompter.shown[1].caption, QStringLiteral("信息提示"));
    EXPECT_EQ(previews, 1);
    // The first application saved on 2024-03-15 gets sequence 0001 after the 240315 prefix.
    EXPECT_EQ(form.newNumber(), "2403150001");
    // "Yes": a fresh application in the same form.
    EXPECT_TRUE(form.kind->value().isEmpty());
    EXPECT_TRUE(form.trip->fromPlace->text().isEmpty());
    EXPECT_EQ(form.trip->backHour->value(), 10);
    // FT keeps the return time 11:00 and DMin the planned minutes: 9:00 to 11:00 on the same day
    // gives 120. theSH starts as 否.
    EXPECT_EQ(ctx->db.scalar("SELECT FT || '/' || DMin || '/' || theSH FROM USQ")->toText(), "11:00/120/否");
}

TEST_F(ApplicationWindowTest, FindersOfTheFormUseTheApplicationCodes) {
    TfrmSQ_In form(*ctx, prompter);
    form.show();
    QString code;
    for (auto [field, expected] : {std::pair{form.trip->fromPlace, "9"}, std::pair{form.trip->backPlace, "11"},
                                   std::pair{form.trip->destination, "12"}, std::pair{form.matter, "SQ"}}) {
        // The callback must be armed before the key press, because the finder runs modally and
        // blocks. It records the dialog's target code and closes the dialog so that keyClick
        // returns.
        whenModalOpens([&](QWidget* modal) {
            auto* finder = dynamic_cast<NameFinderDialog*>(modal);
            // A failed ASSERT here returns only from the callback and leaves code unchanged, so
            // the EXPECT after the key press fails too.
            ASSERT_NE(finder, nullptr);
            code = finder->targetCode();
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
    EXPECT_EQ(code, "10");
}

TEST_F(ApplicationWindowTest, ManagementRefusesApprovedAndModifiesEntered) {
    // Saved first, so it is 2403150001 and approved. The second, 2403150002, stays entered.
    const std::int64_t approved = application("是");
    application();
    TfrmSQ_M w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("申请单管理"));
    bool opened = false;
    // The stub records whether the window went on to open an application; a refused application
    // must never reach it.
    w.modifyHandler = [&](std::int64_t) { return opened = true; };
    w.queryButton()->click();
    EXPECT_EQ(numbers(w), (QStringList{"2403150002", "2403150001"}));
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("申请记录：2"));
    w.selectDocument(approved);
    w.modifyCurrent();
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompter.last(), QStringLiteral("申请单 已经 审核，不能修改！"));
    w.deleteCurrent();
    EXPECT_EQ(prompter.last(), QStringLiteral("申请单 已经 审核，不能删除！"));

    // The entered one opens in the entry form, filled, and saves as a
    // modification.
    w.modifyHandler = {};
    // A second window that keeps its default modify path, which opens the entry form modally.
    TfrmSQ_M real(*ctx, prompter);
    real.queryButton()->click();
    // Runs inside the modal entry form. Its fields arrive filled from the stored application, and
    // saving stores the changed remark as a modification.
    whenModalOpens([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmSQ_In*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->applicant->value(), QStringLiteral("张三"));
        EXPECT_EQ(form->trip->backPlace->text(), QStringLiteral("本单位"));
        form->remark->setText(QStringLiteral("改过"));
        form->saveButton->click();
    });
    real.modifyCurrent(); // the newest, entered
    EXPECT_EQ(prompter.last(), QStringLiteral("申请单 修改 保存成功！"));
    EXPECT_EQ(ctx->db.scalar("SELECT Remark FROM USQ WHERE theNum = '2403150002'")->toText(), "改过");
    // Confirms the deletion. The grid then reloads without the deleted entered application.
    prompter.answers = {true};
    real.deleteCurrent();
    EXPECT_EQ(prompter.shown.back().text, QStringLiteral("确认要删除吗？该删除将不可恢复！"));
    EXPECT_EQ(numbers(real), (QStringList{"2403150001"}));
}

TEST_F(ApplicationWindowTest, ApprovalListsTheWaitingApprovesNotifiesAndCancels) {
    // waiting is 2403150001 and only entered. The second application is already approved and must
    // stay out of the list while the filter asks for unapproved ones.
    const std::int64_t waiting = application();
    application("是");
    // With SMS switched on for the organisation, approving sends a notice through sendNotice.
    ctx->session.organisation.smsEnabled = true;
    TfrmSQ_S w(*ctx, prompter);
    std::vector<std::string> sent;
    // Records each notice and replies with a text other than the success answer, so the window
    // shows that reply to the user.
    w.sendNotice = [&](const SmsNotice& n) {
        sent.push_back(n.phone + "|" + n.message);
        return std::string("余额不足");
    };
    EXPECT_EQ(w.windowTitle(), QStringLiteral("申请单审核"));
    QPushButton* approve = w.actionButtonFor(kApproveAction);
    ASSERT_NE(approve, nullptr);
    EXPECT_EQ(approve->text(), QStringLiteral("审核"));
    // Stays disabled until a query fills the list.
    EXPECT_FALSE(approve->isEnabled());
    const int sh = 12; // "审        核", before the fleet
    // Row 12 is ticked at open, so the first query lists only applications waiting for approval.
    EXPECT_TRUE(w.filterBox(sh)->isChecked());
    w.queryButton()->click();
    EXPECT_EQ(numbers(w), QStringList{"2403150001"});
    EXPECT_TRUE(approve->isEnabled());

    prompter.answers = {true};
    approve->click();
    ASSERT_GE(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("确认要审核吗？"));
    EXPECT_EQ(prompter.shown[0].caption, QStringLiteral("审核"));
    EXPECT_EQ(prompter.last(), QStringLiteral("余额不足")); // the gateway's answer, as it came
    // The notice goes to the applicant's phone. The message joins department, applicant, document
    // number and the new state, and ends in a space.
    EXPECT_EQ(sent, std::vector<std::string>{"13912345678|办公室 张三 申请单号 2403150001 已审核 "});
    // The flag, the approver's name and the approval date are stored together.
    EXPECT_EQ(ctx->db.scalar("SELECT theSH || theSHR || SHDate FROM USQ WHERE ID = ?",
                             {static_cast<long long>(waiting)})
                  ->toText(),
              "是系统管理员2024-03-15");
    EXPECT_TRUE(numbers(w).isEmpty()); // it left the list of the waiting

    // "是" ticks and queries at once; approving again is refused.
    auto radios = w.filterControl(sh)->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_EQ(radios[0]->text(), QStringLiteral("是"));
    radios[0]->click();
    EXPECT_EQ(numbers(w), (QStringList{"2403150002", "2403150001"}));
    prompter.shown.clear();
    // An approved application is refused before any confirmation is asked.
    approve->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("申请单 已经 审核，不能审核！")});

    // A success says nothing.
    w.sendNotice = [&](const SmsNotice& n) {
        sent.push_back(n.phone);
        return std::string("100");
    };
    prompter.answers = {true};
    // Cancelling acts on the current row, the newest approved one (2403150002), so only 2403150001
    // remains under 是.
    menuItem(w, QStringLiteral("取消审核 &Q"))->trigger();
    EXPECT_EQ(prompter.shown.back().caption, QStringLiteral("取消审核"));
    EXPECT_EQ(numbers(w), QStringList{"2403150001"});
    prompter.shown.clear();
    // Under 否 only 2403150002 waits. Approving it shows just the confirmation, because the gateway
    // answered 100.
    radios[1]->click(); // the cancelled one waits again
    prompter.answers = {true};
    menuItem(w, QStringLiteral("审核 &S"))->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("确认要审核吗？")});
    // One notice per approval; the cancel added none.
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(ApplicationWindowTest, UseOpensTheTripFormFilledAndOnlyForClerksWhoEnterTrips) {
    // 2403150001 is approved and unused, 2403150002 is approved and used, and 2403150003 is only
    // entered. Only the first may be used.
    application("是");
    application("是", "是");
    application();
    TfrmSQ_U w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("申请单用车"));
    w.queryButton()->click();
    EXPECT_EQ(numbers(w), QStringList{"2403150001"});
    // The hour and minute columns are there for the form, not shown.
    for (int c = w.grid()->model()->columnCount() - 4; c < w.grid()->model()->columnCount(); ++c)
        EXPECT_TRUE(w.grid()->isColumnHidden(c)) << c;

    bool shown = false;
    // The window hands its trip dialog to showForm instead of running it. The stub checks the
    // prefilled values, saves, and reports whether the dialog was accepted.
    w.showForm = [&](QDialog& dialog) {
        auto& form = dynamic_cast<TfrmDD_In&>(dialog);
        form.previewer = [](const PageLayout&) {};
        form.show();
        shown = true;
        EXPECT_EQ(form.useDate->date(), QDate(2024, 3, 15));
        EXPECT_EQ(form.user->value(), QStringLiteral("张三"));
        EXPECT_EQ(form.car->value(), QStringLiteral("京A1"));
        // The start reading is the car's last FCount, 12345 from the seeded trip, and the proposed
        // return reading is one above it.
        EXPECT_EQ(form.startReading->text(), "12345");
        EXPECT_EQ(form.returnReading->text(), "12346");
        EXPECT_EQ(form.destination->text(), QStringLiteral("天津"));
        // The use date is set two days after the application, so the test can show that the stored
        // use date comes from the trip.
        form.useDate->setDate(QDate(2024, 3, 17));
        form.returnReading->setText("12400");
        // Answers no to the question asked after saving.
        prompter.answers = {false};
        form.saveButton->click();
        return dialog.result() == QDialog::Accepted;
    };
    QPushButton* use = w.actionButtonFor(kUseAction);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->text(), QStringLiteral("用车"));
    use->click();
    EXPECT_TRUE(shown);
    // The application is marked used, with the trip's date, 2024-03-17.
    EXPECT_EQ(ctx->db.scalar("SELECT theYC || YCDate FROM USQ WHERE theNum = '2403150001'")->toText(),
              "是2024-03-17");
    EXPECT_TRUE(numbers(w).isEmpty());

    // Without the right to enter trips nothing opens.
    application("是");
    w.queryButton()->click();
    // With every granted right removed, the use button opens nothing.
    ctx->session.granted.clear();
    shown = false;
    use->click();
    EXPECT_FALSE(shown);
}

TEST_F(ApplicationWindowTest, QueryDropDownsShowYesAndAreNotTickedAtOpen) {
    // Filter rows 12 and 13 are drop-downs that start on 是 but unticked, so they do not narrow the
    // first query. Export waits for a result.
    TfrmSQ_Q w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("申请单查询"));
    for (int row : {12, 13}) {
        EXPECT_FALSE(w.filterBox(row)->isChecked()) << row;
        auto* box = qobject_cast<QComboBox*>(w.filterControl(row));
        ASSERT_NE(box, nullptr) << row;
        EXPECT_EQ(box->currentText(), QStringLiteral("是"));
    }
    EXPECT_EQ(w.filterBox(12)->text(), QStringLiteral("审        核"));
    EXPECT_EQ(w.filterBox(13)->text(), QStringLiteral("用        车"));
    EXPECT_FALSE(w.exportButton()->isEnabled());
}
