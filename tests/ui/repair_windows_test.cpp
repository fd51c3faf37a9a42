// The repair windows: the entry grid typed with the keyboard (part search,
// sums after every key, Enter navigation, refusals naming the line), the
// management window with its line pane and the modification, the line
// query; the fuel-subsidy entry and its list.
#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "ui/app/windows.h"
#include "ui/data/entrykeys.h"
#include "ui/data/lookupbox.h"
#include "ui/data/resultmodel.h"
#include "ui/masterdata/finddialogs.h"
#include "ui/printing/printpreview.h"
#include "ui/repairs/wxinwindow.h"
#include "ui/repairs/wxwindows.h"
#include "ui/repairs/ybwindows.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::whenModalOpens;

namespace {

// setCurrentIndex alone never emits activated, which Qt keeps for user choices, so the signal is
// sent by hand to run what the form does on a pick; a text the box lacks gives index -1.
void pick(LookupBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
    emit box->activated(box->currentIndex());
}

QString cell(const TfrmWX_In& form, int row, int column) { return form.grid->item(row, column)->text(); }

// Opens the cell's editor as a key would, types the text over what it held,
// and presses Enter when asked.
void typeInCell(TfrmWX_In& form, int row, int column, const QString& text, bool enter) {
    form.grid->setFocus();
    form.grid->setCurrentCell(row, column);
    form.grid->editItem(form.grid->item(row, column));
    // The open editor is reached as the cell's index widget; the assertion stops the helper when
    // the form opened none.
    auto* editor = qobject_cast<QLineEdit*>(form.grid->indexWidget(form.grid->model()->index(row, column)));
    ASSERT_NE(editor, nullptr);
    // Selecting all lets the typed text replace the old text; with empty text nothing is typed and
    // the old text stays selected, ready for a Backspace.
    editor->selectAll();
    // Latin-1 and UTF-8 bytes agree only for ASCII text, which keyClicks can type key by key; any
    // other text goes through the input-method path.
    if (text.toLatin1() == text.toUtf8()) {
        QTest::keyClicks(editor, text);
    } else {
        // Chinese arrives from the input method.
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(editor, &typed);
    }
    // Return goes to the editor itself, so the cell commits and the grid's Enter navigation runs
    // as for a user.
    if (enter)
        QTest::keyClick(editor, Qt::Key_Return);
}

// The count label comes first, then every total label the window has; null entries are skipped, so
// the list holds only the labels that exist.
QStringList footer(const DocListWindow& w) {
    QStringList out{w.countLabel()->text()};
    for (QLabel* l : w.totalLabels())
        if (l)
            out << l->text();
    return out;
}

} // namespace

// Two parts share the initials LT and one has JY, so typing LT finds two parts and JY one; prices
// are stored ten thousand times the shown amount, 125000 showing as 12.5. The repair document here
// is marked '是' in theDel, and the list windows below leave such documents out.
class RepairWindowTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        ctx->db.executeScript(
            "INSERT INTO SType (DName) VALUES ('现金');"
            "INSERT INTO SFleet (FName) VALUES ('一队');"
            "INSERT INTO SCar (theNum, FName) VALUES ('京A1', '一队'), ('京B2', '一队');"
            "INSERT INTO SDri (DName) VALUES ('王师傅'), ('李师傅');"
            "INSERT INTO SXLC (theName) VALUES ('城东修理厂');"
            "INSERT INTO SPJ (theName, theUnit, thePrice, Remark, thePY) VALUES "
            "('轮胎', '条', 125000, '', 'LT'), ('拉条', '根', 30000, '', 'LT'), ('机油', '桶', 800000, '', 'JY');"
            "INSERT INTO UWX (theDate, theNum, theDel, CarNum, DName, CarLC, theXLC) "
            "VALUES ('2024-03-01', '2403010001', '是', '京A1', '李师傅', 8000, '城东修理厂')");
    }
};

TEST_F(RepairWindowTest, PartSearchFillsLinesAndTheSumsFollowEveryKey) {
    TfrmWX_In form(*ctx, prompter);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("维修单录入"));
    EXPECT_EQ(cell(form, 0, TfrmWX_In::RowNumber), " 1");
    EXPECT_EQ(cell(form, 98, TfrmWX_In::RowNumber), " 99");
    EXPECT_TRUE(form.grid->isColumnHidden(TfrmWX_In::PartId));

    // Two parts have the initials LT: the finder offers both.
    int offered = 0;
    // The finder opens modally while the name cell is typed; the handler counts the parts it
    // offers, selects the tyre row and loads it into the line.
    whenModalOpens([&](QWidget* modal) {
        auto* finder = qobject_cast<TfrmFindPJ*>(modal);
        ASSERT_NE(finder, nullptr);
        offered = finder->grid()->rowCount();
        for (int r = 0; r < offered; ++r)
            if (finder->grid()->item(r, 0)->text() == QStringLiteral("轮胎"))
                finder->grid()->setCurrentCell(r, 0);
        finder->myLoad();
    });
    // Lower-case lt still matches the stored LT initials, so both LT parts are offered.
    typeInCell(form, 0, TfrmWX_In::Name, "lt", true);
    EXPECT_EQ(offered, 2);
    // The part id comes from the database, so the expected line borrows it and the next check only
    // asks that it was set.
    EXPECT_EQ(form.lineAt(0), (RepairLine{"轮胎", "条", "12.5", "1", "12.5", "", form.lineAt(0).partId}));
    EXPECT_NE(form.lineAt(0).partId, 0);
    EXPECT_EQ(form.grid->currentColumn(), TfrmWX_In::Count);
    // The part in the document is not offered again: one match fills at once.
    typeInCell(form, 1, TfrmWX_In::Name, "LT", true);
    EXPECT_EQ(cell(form, 1, TfrmWX_In::Name), QStringLiteral("拉条"));
    EXPECT_EQ(form.partsFee->text(), "15.5");

    // 1 → 3 on the 12.5 line: 37.5, and the fees rise by 25 while typing.
    typeInCell(form, 0, TfrmWX_In::Count, "3", false);
    EXPECT_EQ(cell(form, 0, TfrmWX_In::Amount), "37.5");
    EXPECT_EQ(form.partsFee->text(), "40.5");
    EXPECT_EQ(form.total->text(), "40.5");
    // Enter on a part's line: 数量 → 金额 → the next line's 配件名称.
    QTest::keyClick(form.grid->indexWidget(form.grid->currentIndex()), Qt::Key_Return);
    EXPECT_EQ(form.grid->currentColumn(), TfrmWX_In::Amount);
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_EQ(form.grid->currentRow(), 1);
    EXPECT_EQ(form.grid->currentColumn(), TfrmWX_In::Name);
    // Typing labour updates the total at once: 40.5 + 10 = 50.5.
    QTest::keyClicks(form.labour, "10");
    EXPECT_EQ(form.total->text(), "50.5");
    // Letters never reach a price.
    typeInCell(form, 1, TfrmWX_In::Price, "a2b", true);
    EXPECT_EQ(cell(form, 1, TfrmWX_In::Price), "2");
    // Emptying a name empties its line.
    typeInCell(form, 1, TfrmWX_In::Name, "", false);
    // The Backspace removes the selected old name; the whole line is cleared, and its 3 leaves the
    // parts fee, which falls back to the first line's 37.5.
    QTest::keyClick(form.grid->indexWidget(form.grid->currentIndex()), Qt::Key_Backspace);
    EXPECT_EQ(form.lineAt(1), RepairLine{});
    EXPECT_EQ(form.partsFee->text(), "37.5");
    // No message box came up at any step; on failure the last one is printed.
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
}

TEST_F(RepairWindowTest, EscapeAsksBeforeAChangedLineIsLost) {
    ctx->db.executeScript(
        "INSERT INTO UWX (theDate, theNum, theDel, WXDate, CarNum) VALUES ('2024-03-10', 'W1', '否', '2024-03-10', "
        "'京A1');"
        "INSERT INTO UWX_List (theNum, theName, thePrice, theCount, theSum, theBH) VALUES ('W1', '轮胎', 0, 1, 0, 1)");
    // One stored document with one line is loaded by its number, so the form starts with nothing
    // changed.
    TfrmWX_In form(*ctx, prompter);
    form.setDocumentNumber("W1");
    form.show();
    // Only a line's remark changes: no fee moves.
    typeInCell(form, 0, TfrmWX_In::Remark, "x", false);
    // The first Escape leaves the cell, keeping its text; the second is the form's.
    QTest::keyClick(form.grid->indexWidget(form.grid->currentIndex()), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor is gone
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(cell(form, 0, TfrmWX_In::Remark), "x");
    // Declining the discard question keeps the form open with the changed line.
    prompter.answers = {false};
    QTest::keyClick(form.grid, Qt::Key_Escape);
    EXPECT_EQ(prompter.texts(), QStringList{kDiscardEntryQuestion});
    EXPECT_TRUE(form.isVisible());
}

// The list footer sums both documents with two decimals: parts 37.5 + 80 = 117.50, labour 0 + 10 =
// 10.00, total 127.50, while the entry form shows 37.5 without trailing zeros.
TEST_F(RepairWindowTest, ManagementShowsTheLinePaneAndModifiesByNumber) {
    ctx->db.executeScript(
        "INSERT INTO UWX (theDate, theNum, theDel, WXDate, FName, CarNum, DName, CarLC, MPJ, MGS, MHJ, CPJ, MType) "
        "VALUES ('2024-03-10', '2403100001', '否', '2024-03-10', '一队', '京A1', '王师傅', 9000, 375000, 0, 375000, "
        "3, '现金'), ('2024-03-11', '2403110001', '否', '2024-03-11', '一队', '京B2', '李师傅', 100, 800000, 100000, "
        "900000, 1, '现金');"
        "INSERT INTO UWX_List (theNum, theName, theUnit, thePrice, theCount, theSum, theBH, thePID, thePY) VALUES "
        "('2403100001', '轮胎', '条', 125000, 2, 250000, 1, 1, 'LT'), "
        "('2403100001', '拉条', '根', 125000, 1, 125000, 2, 2, 'LT'), "
        "('2403110001', '机油', '桶', 800000, 1, 800000, 1, 3, 'JY')");
    TfrmWX_M w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("维修单管理"));
    w.queryButton()->click();
    ASSERT_EQ(w.grid()->model()->rowCount(), 2);
    EXPECT_EQ(footer(w), (QStringList{QStringLiteral("维修记录：2"), QStringLiteral("配件费：117.50"),
                                      QStringLiteral("工时费：10.00"), QStringLiteral("合计金额：127.50")}));
    // The newest first, its one line in the pane; a click on the other row
    // shows that document's two lines.
    ASSERT_NE(w.detailModel(), nullptr);
    EXPECT_EQ(w.detailModel()->rowCount(), 1);
    const QModelIndex second = w.grid()->model()->index(1, 0);
    w.grid()->setCurrentIndex(second);
    // setCurrentIndex emits no clicked signal, so it is emitted by hand for the line pane to
    // follow the row.
    emit w.grid()->clicked(second);
    ASSERT_EQ(w.detailModel()->rowCount(), 2);
    EXPECT_EQ(w.detailModel()->index(1, 1).data().toString(), QStringLiteral("拉条"));

    // Modifying opens the entry form modally on the selected older document; the handler clears
    // its first line, recomputes 37.5 − 25 = 12.5 and saves.
    whenModalOpens([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmWX_In*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->documentNumber(), "2403100001");
        EXPECT_EQ(form->odometer->text(), "9000");
        EXPECT_EQ(form->partsFee->text(), "37.5");
        EXPECT_EQ(form->lineAt(1).name, "拉条");
        // The first line emptied: 拉条 becomes line 1.
        form->putLine(0, RepairLine{});
        form->mySumMoney();
        EXPECT_EQ(form->total->text(), "12.5");
        form->saveButton->click();
    });
    w.modifyCurrent();
    EXPECT_EQ(prompter.last(), QStringLiteral("维修单 修改 保存成功！"));
    EXPECT_EQ(ctx->db.scalar("SELECT theName || theBH FROM UWX_List WHERE theNum = '2403100001'")->toText(),
              QStringLiteral("拉条1").toStdString());
    EXPECT_EQ(ctx->db.scalar("SELECT MPJ FROM UWX WHERE theNum = '2403100001'")->toInt(), 125000);
}

// The part filter lt matches the LT initials case-insensitively; the document marked '是' in theDel
// and the JY line are left out, leaving one line of count 2 at 25.00.
TEST_F(RepairWindowTest, LineQueryListsLinesOfLiveDocumentsWithItsFooter) {
    ctx->db.executeScript(
        "INSERT INTO UWX (theDate, theNum, theDel, WXDate, CarNum) VALUES "
        "('2024-03-10', 'W1', '否', '2024-03-10', '京A1'), ('2024-03-10', 'W2', '是', '2024-03-10', '京A1');"
        "INSERT INTO UWX_List (theNum, theName, thePrice, theCount, theSum, theBH, thePY) VALUES "
        "('W1', '轮胎', 125000, 2, 250000, 1, 'LT'), ('W1', '机油', 800000, 1, 800000, 2, 'JY'), "
        "('W2', '轮胎', 125000, 4, 500000, 1, 'LT')");
    TfrmWX_MX w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("维修单明细查询"));
    auto* part = qobject_cast<QLineEdit*>(w.filterControl(3));
    ASSERT_NE(part, nullptr);
    part->setText("lt");
    w.filterBox(3)->setChecked(true);
    w.queryButton()->click();
    EXPECT_EQ(w.grid()->model()->rowCount(), 1);
    EXPECT_EQ(footer(w), (QStringList{QStringLiteral("维修明细记录：1"), QStringLiteral("数量：2"),
                                      QStringLiteral("金额：25.00")}));
    EXPECT_NE(w.exportButton(), nullptr);
}

// The person box is empty until a department is picked, and it is filled again on each department
// pick.
TEST_F(RepairWindowTest, SubsidyDepartmentGivesItsPersonsAndSavesWithTheContinueQuestion) {
    ctx->db.executeScript("INSERT INTO SDepartment (DName) VALUES ('后勤部'), ('财务部');"
                          "INSERT INTO SPerson (DName, PName) VALUES ('后勤部', '张三'), ('财务部', '王五')");
    TfrmYB_In form(*ctx, prompter);
    int previews = 0;
    form.previewer = [&](const PageLayout&) { ++previews; };
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("燃油补贴单录入"));
    EXPECT_EQ(form.person->count(), 0);
    pick(form.department, QStringLiteral("后勤部"));
    pick(form.person, QStringLiteral("张三"));
    // Another department: the choice is gone, only its persons are offered.
    pick(form.department, QStringLiteral("财务部"));
    EXPECT_TRUE(form.person->value().isEmpty());
    EXPECT_EQ(form.person->findText(QStringLiteral("张三")), -1);
    form.saveButton->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("姓名 不能为空！请选择 姓名！"));
    EXPECT_EQ(form.focusWidget(), form.person);
    pick(form.person, QStringLiteral("王五"));
    // A typed minus is refused by the field; setting it directly skips the typing, and the save
    // stores it as 0, as the M_YB check shows.
    QTest::keyClicks(form.amount, "-");
    EXPECT_TRUE(form.amount->text().isEmpty()); // only digits and '.'
    form.amount->setText("-");
    pick(form.payMethod, QStringLiteral("现金"));
    // Yes to the continue question clears the form for a new entry, as the empty department shows;
    // the previewer hook ran once for the saved document.
    prompter.answers = {true};
    form.saveButton->click();
    EXPECT_EQ(prompter.texts().mid(prompter.texts().size() - 2),
              (QStringList{QStringLiteral("燃油补贴单 新增 保存成功！"), QStringLiteral("确认继续 新增燃油补贴单吗？")}));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(ctx->db.scalar("SELECT PName || M_YB FROM UYB")->toText(), "王五0");
    EXPECT_TRUE(form.department->value().isEmpty());

    TfrmYB_M list(*ctx, prompter);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("燃油补贴单管理"));
    list.queryButton()->click();
    // The list footer shows the one saved subsidy at 0.00.
    EXPECT_EQ(footer(list), (QStringList{QStringLiteral("记录：1"), QStringLiteral("油补金额：0.00")}));
}

TEST_F(RepairWindowTest, PrintWindowPrintsTheCurrentDocumentOnly) {
    ctx->db.executeScript(
        "INSERT INTO UWX (theDate, theNum, theDel, WXDate, CarNum) VALUES "
        "('2024-03-10', '2403100001', '否', '2024-03-10', '京A1'), ('2024-03-11', '2403110001', '否', '2024-03-11', "
        "'京B2');"
        "INSERT INTO UWX_List (theNum, theName, theCount, theSum, theBH) VALUES "
        "('2403100001', '轮胎', 1, 0, 1), ('2403110001', '机油', 1, 0, 1)");
    TfrmWX_P w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("维修单打印"));
    QPushButton* print = w.actionButtonFor("print");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QStringLiteral("打印"));
    // The button stays off until a query has listed documents.
    EXPECT_FALSE(print->isEnabled());
    w.queryButton()->click();
    ASSERT_EQ(w.grid()->model()->rowCount(), 2);
    // Row 1 is the older document, the list putting the newest first; only its number and its line
    // may reach the preview.
    w.grid()->setCurrentIndex(w.grid()->model()->index(1, 0));
    std::vector<std::string> printed;
    // Every text of every block on every page is collected before the preview is closed.
    whenModalOpens([&](QWidget* modal) {
        auto* preview = qobject_cast<PrintPreviewWindow*>(modal);
        ASSERT_NE(preview, nullptr);
        for (const LayoutPage& page : preview->layout().pages)
            for (const LayoutBlock& block : page.blocks)
                for (const std::string& t : block.texts())
                    printed.push_back(t);
        modal->close();
    });
    print->click();
    const auto has = [&](const std::string& text) {
        return std::any_of(printed.begin(), printed.end(),
                           [&](const std::string& t) { return t.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("2403100001"));
    EXPECT_TRUE(has("轮胎"));
    EXPECT_FALSE(has("2403110001"));
    EXPECT_FALSE(has("机油"));
}

// Each window class named here must be found by its class name.
TEST(RepairMenu, EveryRepairAndSubsidyItemHasItsWindow) {
    // The menu and the tool buttons "维修单" and "油补单" open these.
    for (const char* window : {"TfrmWX_In", "TfrmWX_M", "TfrmWX_Q", "TfrmWX_MX", "TfrmWX_P", "TfrmYB_In", "TfrmYB_M",
                               "TfrmYB_Q", "TfrmYB_P"})
        EXPECT_NE(findWindowFactory(window), nullptr) << window;
}
