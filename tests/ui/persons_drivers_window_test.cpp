// The person and driver windows driven with keys and clicks against a real
// book: the editor's states, checks and messages, the licence-date picker,
// the rights, the query filters, the count and the exports read back. The
// two registers share their windows, so the common cases run over both.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "core/access/menu.h"
#include "core/masterdata/drivers.h"
#include "core/spreadsheet/reader.h"
#include "ui/app/mainwindow.h"
#include "ui/app/windows.h"
#include "ui/data/exporting.h"
#include "ui/data/lookupbox.h"
#include "ui/data/resultmodel.h"
#include "ui/masterdata/driverwindows.h"
#include "ui/masterdata/personwindows.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::WindowTest;
using Rows = std::vector<std::vector<std::string>>;
using State = RosterEditorWindow::State;

namespace {

// gtest compares and prints std::string readably, so Qt text is converted before each comparison.
std::string str(const QString& s) {
    return s.toStdString();
}

// Types like a user: Latin keys as key clicks, Chinese characters as the
// text an input method delivers.
void typeInto(QWidget* w, const QString& text) {
    // ASCII characters go in as key clicks, so a validator or max length sees them as typed; other
    // characters are sent as a key event with Key_unknown carrying the character as its text,
    // which a text field inserts as it would input-method text.
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Ctrl+A selects everything and Backspace removes it, so the new text replaces the old through key
// input rather than setText.
void retype(QLineEdit* edit, const QString& text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeInto(edit, text);
}

// The click is sent as a real mouse press and release, so a disabled button does not react to it.
void click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// setCurrentIndex does not emit activated, so it is emitted here to run the box's choice handling;
// a text the box lacks gives index -1.
void pick(LookupBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
    emit box->activated(box->currentIndex());
}

// The focus is on the widget, or on the line edit of an editable box.
bool focusedOn(QWidget* window, QWidget* target) {
    // For a combo box that is not editable, lineEdit() is null and only a direct match of the
    // focus counts.
    QWidget* f = window->focusWidget();
    if (f == target)
        return true;
    auto* combo = qobject_cast<QComboBox*>(target);
    return combo && f == combo->lineEdit();
}

// Keeps a picture of the window when KORVANE_SCREENSHOT_DIR is set.
void keep(QWidget& w, const QString& name) {
    // Without the variable nothing is saved; otherwise the directory is created and pending events
    // are handled first so the grab shows the window laid out and painted.
    const QString dir = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png")) << str(name);
}

// Checks the editor's button rules for a state: in Browse, new, modify, delete and the grid are
// enabled while the details box and cancel are not, and in New or Modify the reverse; exit is
// always enabled.
void expectState(RosterEditorWindow& w, State state) {
    const bool browse = state == State::Browse;
    EXPECT_EQ(w.state(), state);
    EXPECT_EQ(w.detailsBox()->isEnabled(), !browse);
    EXPECT_EQ(w.newButton()->isEnabled(), browse);
    EXPECT_EQ(w.modifyButton()->isEnabled(), browse);
    EXPECT_EQ(w.deleteButton()->isEnabled(), browse);
    EXPECT_EQ(w.cancelButton()->isEnabled(), !browse);
    EXPECT_TRUE(w.exitButton()->isEnabled());
    EXPECT_EQ(w.grid()->isEnabled(), browse);
    // In Modify the save button is hidden and the save-edit button shown in its place; otherwise
    // the reverse, and the visible one is enabled only outside Browse.
    EXPECT_EQ(w.saveButton()->isVisibleTo(&w), state != State::Modify);
    EXPECT_EQ(w.saveEditButton()->isVisibleTo(&w), state == State::Modify);
    EXPECT_EQ((state == State::Modify ? w.saveEditButton() : w.saveButton())->isEnabled(), !browse);
    // Outside Browse the four navigator buttons are all disabled; in Browse they depend on the row
    // position, so they are not checked there.
    if (!browse) {
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(w.navigatorButton(i)->isEnabled()) << i;
    }
}

class RosterWindowTest : public WindowTest {
protected:
    // Seeds two departments with their initials, and replaces the export opener with one that
    // records each file path and reports success, so exports open nothing.
    void SetUp() override {
        ctx->db.executeScript(
            "INSERT INTO SDepartment (DName, thePY) VALUES ('办公室', 'BGS'), ('车队', 'CD');");
        setExportOpener([this](const QString& file) {
            opened << file;
            return true;
        });
    }
    // An empty function gives the export opener back its default behaviour after each test.
    void TearDown() override { setExportOpener({}); }

    // Opens a window the way the main menu does, through its registered factory.
    template <typename W> std::unique_ptr<W> open(std::string_view windowClass) {
        // Windows come from the same registered factory the menu uses; a missing factory or a
        // window of another type records a failure and gives null.
        const WindowFactory* factory = findWindowFactory(windowClass);
        EXPECT_NE(factory, nullptr) << windowClass;
        if (!factory)
            return nullptr;
        auto w = std::unique_ptr<W>(qobject_cast<W*>((*factory)(*ctx, prompter, nullptr)));
        EXPECT_NE(w, nullptr) << windowClass;
        if (w) {
            // The size gives the grid room for its column widths, and show makes visibility and
            // focus checks meaningful.
            w->resize(1100, 640);
            w->show();
        }
        return w;
    }
    // Reads the first column of the first row as an integer.
    std::int64_t count(const std::string& sql, const Params& params = {}) {
        return ctx->db.scalar(sql, params)->toInt();
    }
    std::string text(const std::string& sql, const Params& params = {}) {
        auto v = ctx->db.scalar(sql, params);
        // A query with no row gives a marker text, so the comparison fails with a readable value.
        return v ? v->toText() : std::string("<no row>");
    }

    // The export file paths handed to the opener, in order.
    QStringList opened;
};

// ---- the editors, both registers

struct EditorCase {
    const char* windowClass;
    const char* caption;
    const char* details;
    // The visible column headings in grid order.
    std::vector<std::string> headers;
    // Expected column widths in the order of headers; 0 leaves that column unchecked.
    std::vector<int> widths;
    // Each empty required field in turn: its message and the column that
    // gets the focus; then the value that fills it.
    struct Step {
        const char* message;
        const char* column;
        const char* value;
    };
    // The required fields in the order the save checks them.
    std::vector<Step> steps;
    const char* duplicateMessage;
};

// gtest shows each case by its window class instead of its bytes.
void PrintTo(const EditorCase& c, std::ostream* os) {
    *os << c.windowClass;
}

class RosterEditorTest : public RosterWindowTest, public ::testing::WithParamInterface<EditorCase> {
protected:
    // Fills a required column the way a user does.
    void fill(RosterEditorWindow& w, const char* column, const QString& value) {
        // A column edited through a lookup box is picked from the list; any other column is
        // retyped in its line edit.
        if (LookupBox* box = w.lookupBox(column))
            pick(box, value);
        else
            retype(w.lineEdit(column), value);
    }
};

TEST_P(RosterEditorTest, NewRowsPassTheChecksInOrder) {
    const EditorCase& c = GetParam();
    auto w = open<RosterEditorWindow>(c.windowClass);
    ASSERT_TRUE(w);
    EXPECT_EQ(str(w->windowTitle()), c.caption);
    EXPECT_EQ(str(w->detailsBox()->title()), c.details);
    std::vector<std::string> shown;
    std::vector<int> widths;
    // Collects the headings and widths of the visible columns only.
    for (int col = 0; col < w->grid()->columnCount(); ++col)
        if (!w->grid()->isColumnHidden(col)) {
            shown.push_back(str(w->grid()->horizontalHeaderItem(col)->text()));
            widths.push_back(w->grid()->columnWidth(col));
        }
    EXPECT_EQ(shown, c.headers);
    // thePY is kept in the list, hidden.
    ASSERT_EQ(w->grid()->columnCount(), static_cast<int>(c.headers.size()) + 1);
    EXPECT_EQ(str(w->grid()->horizontalHeaderItem(w->grid()->columnCount() - 1)->text()), "thePY");
    for (std::size_t i = 0; i < c.widths.size(); ++i)
        if (c.widths[i] > 0) {
            EXPECT_EQ(widths[i], c.widths[i]) << c.headers[i];
        }
    // Fields take at most what their column holds.
    for (auto [col, length] :
         {std::pair{"theJob", 20}, {"thePhone", 50}, {"theIDCard", 18}, {"theAddress", 50}})
        EXPECT_EQ(w->lineEdit(col)->maxLength(), length) << col;
    expectState(*w, State::Browse);

    // An empty register: modify and delete do nothing and say nothing.
    click(w->modifyButton());
    click(w->deleteButton());
    expectState(*w, State::Browse);
    EXPECT_TRUE(prompter.shown.empty());

    // New adds an empty row to the grid and puts the focus on the first required field.
    click(w->newButton());
    expectState(*w, State::New);
    EXPECT_EQ(w->grid()->rowCount(), 1);
    EXPECT_TRUE(focusedOn(w.get(), w->editor(c.steps.front().column)));
    // Each save with a required field left empty shows exactly one plain message, focuses that
    // field and stays in New; the field is then filled and the next save reaches the next check.
    for (const auto& step : c.steps) {
        SCOPED_TRACE(step.column);
        prompter.shown.clear();
        click(w->saveButton());
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(str(prompter.shown[0].kind), "message");
        EXPECT_EQ(str(prompter.last()), step.message);
        EXPECT_TRUE(focusedOn(w.get(), w->editor(step.column)));
        expectState(*w, State::New);
        fill(*w, step.column, QString::fromUtf8(step.value));
    }
    // None of the refused saves wrote a row.
    EXPECT_EQ(count("SELECT count(*) FROM " + std::string(w->descriptor().table)), 0);
    // The phone is not required; it is typed to check that edits show live in the row being added.
    typeInto(w->lineEdit("thePhone"), "0101234");
    // What is typed shows in the row being added.
    EXPECT_EQ(str(w->grid()->item(0, w->descriptor().columnIndex("thePhone"))->text()), "0101234");

    prompter.shown.clear();
    click(w->saveButton());
    EXPECT_TRUE(prompter.shown.empty()) << str(prompter.last());
    expectState(*w, State::Browse);
    const std::string table(w->descriptor().table);
    // The stored initials ZS come from the name 张三.
    EXPECT_EQ(count("SELECT count(*) FROM " + table + " WHERE thePhone = '0101234' AND thePY = 'ZS'"), 1);

    // The same key again: the duplicate message, and the new row stays.
    click(w->newButton());
    for (const auto& step : c.steps)
        fill(*w, step.column, QString::fromUtf8(step.value));
    click(w->saveButton());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(str(prompter.last()), c.duplicateMessage);
    expectState(*w, State::New);
    EXPECT_EQ(w->grid()->rowCount(), 2);

    // Cancelling drops the new row.
    click(w->cancelButton());
    expectState(*w, State::Browse);
    EXPECT_EQ(w->grid()->rowCount(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM " + table), 1);
}

TEST_P(RosterEditorTest, ModifyCancelSaveInPlaceAndDelete) {
    const EditorCase& c = GetParam();
    // The person and driver registers keep names in different tables and columns.
    const std::string table = c.windowClass == std::string("TfrmPerson") ? "SPerson" : "SDri";
    const std::string name = table == "SPerson" ? "PName" : "DName";
    ctx->db.executeScript(
        table == "SPerson" ? "INSERT INTO SPerson (DName, PName, theJob) VALUES ('办公室', '李四', '科员'), "
                             "('办公室', '张三', '科员')"
                           : "INSERT INTO SDri (DName, theJob, theDQ) VALUES ('李四', '科员', '2025-01-31'), "
                             "('张三', '科员', '2025-01-31')");
    auto w = open<RosterEditorWindow>(c.windowClass);
    ASSERT_TRUE(w);
    const int nameCol = w->descriptor().columnIndex(name);
    // The book orders names in pinyin order: 李四 (li) before 张三 (zhang).
    EXPECT_EQ(str(w->lineEdit(name)->text()), "李四");
    EXPECT_FALSE(w->navigatorButton(0)->isEnabled());
    click(w->navigatorButton(3));
    EXPECT_EQ(str(w->lineEdit(name)->text()), "张三");
    EXPECT_FALSE(w->navigatorButton(3)->isEnabled());

    // The save-edit button shown in Modify must take the place of the save button; processEvents
    // lets the layout settle before the geometries are compared.
    const QRect saveInBrowse = w->saveButton()->geometry();
    click(w->modifyButton());
    expectState(*w, State::Modify);
    EXPECT_TRUE(focusedOn(w.get(), w->editor(c.steps.front().column)));
    QApplication::processEvents();
    EXPECT_EQ(w->saveEditButton()->geometry(), saveInBrowse);
    retype(w->lineEdit(name), QStringLiteral("临时"));
    // Typing in the editor shows in the current grid row at once.
    EXPECT_EQ(str(w->grid()->item(1, nameCol)->text()), "临时");
    // Cancel gives both the editor and the grid row back the stored name.
    click(w->cancelButton());
    expectState(*w, State::Browse);
    EXPECT_EQ(str(w->lineEdit(name)->text()), "张三");
    EXPECT_EQ(str(w->grid()->item(1, nameCol)->text()), "张三");

    // Renaming to another row's name is accepted; the row stays in place.
    click(w->modifyButton());
    retype(w->lineEdit(name), QStringLiteral("李四"));
    retype(w->lineEdit("theJob"), QStringLiteral("科长"));
    click(w->saveEditButton());
    EXPECT_TRUE(prompter.shown.empty()) << str(prompter.last());
    expectState(*w, State::Browse);
    EXPECT_EQ(w->grid()->currentRow(), 1);
    EXPECT_EQ(str(w->grid()->item(1, nameCol)->text()), "李四");
    EXPECT_EQ(count("SELECT count(*) FROM " + table + " WHERE " + name + " = '李四'"), 2);
    // The initials follow the new name.
    EXPECT_EQ(text("SELECT thePY FROM " + table + " WHERE ID = ?", {w->currentId()}), "LS");
    EXPECT_EQ(count("SELECT count(*) FROM " + table + " WHERE theJob = '科长'"), 1);

    // Delete asks first; No keeps the row, Yes removes it.
    const std::int64_t id = w->currentId();
    // The first delete gets No and the second Yes.
    prompter.answers = {false, true};
    click(w->deleteButton());
    // The delete asks one question with its caption, and No leaves both rows.
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(str(prompter.shown[0].kind), "question");
    EXPECT_EQ(str(prompter.shown[0].text), "确认要删除吗？该删除将不可恢复！");
    EXPECT_EQ(str(prompter.shown[0].caption), "删除");
    EXPECT_EQ(w->grid()->rowCount(), 2);
    click(w->deleteButton());
    EXPECT_EQ(w->grid()->rowCount(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM " + table + " WHERE ID = ?", {id}), 0);
}

TEST_P(RosterEditorTest, WithoutRightsModifyAndDeleteDoNothing) {
    const EditorCase& c = GetParam();
    const bool persons = c.windowClass == std::string("TfrmPerson");
    ctx->db.executeScript(persons ? "INSERT INTO SPerson (DName, PName) VALUES ('办公室', '张三')"
                                  : "INSERT INTO SDri (DName, theDQ) VALUES ('张三', '2025-01-31')");
    // Each case withholds one right and clicks the button that needs it; the rights are set before
    // the window opens.
    struct Right {
        bool modify, remove;
        QPushButton* (*button)(const RosterEditorWindow&);
    } rights[] = {{false, true, [](const RosterEditorWindow& w) { return w.modifyButton(); }},
                  {true, false, [](const RosterEditorWindow& w) { return w.deleteButton(); }}};
    for (const auto& r : rights) {
        ctx->session.rightModify = r.modify;
        ctx->session.rightDelete = r.remove;
        // Had the delete asked, this yes would let it go through, and the row count would show it.
        prompter.answers = {true}; // would be taken by a delete that asks
        auto w = open<RosterEditorWindow>(c.windowClass);
        click(r.button(*w));
        expectState(*w, State::Browse);
        EXPECT_TRUE(prompter.shown.empty()) << str(prompter.last());
        EXPECT_EQ(count(persons ? "SELECT count(*) FROM SPerson" : "SELECT count(*) FROM SDri"), 1);
    }
}

// The person editor checks department and then name; the driver editor checks the name only.
const EditorCase kEditors[] = {
    {"TfrmPerson",
     "人员管理",
     "人员信息",
     {"部门名称", "姓名", "职务", "联系方式", "身份证号", "住址", "备注"},
     {0, 0, 0, 160, 0, 160, 160},
     {{"部门名称 不能为空！请选择 部门名称！", "DName", "办公室"},
      {"姓名 不能为空！请重新录入！", "PName", "张三"}},
     "人员姓名 添加重复！"},
    {"TfrmDri",
     "驾驶员管理",
     "驾驶员信息",
     {"姓名", "职务", "联系方式", "身份证号", "住址", "驾照到期", "备注"},
     {0, 100, 160, 0, 160, 0, 240},
     {{"姓名 不能为空！请重新录入！", "DName", "张三"}},
     "姓名 添加重复！"},
};

// Each instantiated test is named after its window class.
INSTANTIATE_TEST_SUITE_P(Rosters, RosterEditorTest, ::testing::ValuesIn(kEditors),
                         [](const ::testing::TestParamInfo<EditorCase>& info) {
                             return std::string(info.param.windowClass);
                         });

// ---- particulars

TEST_F(RosterWindowTest, ASecondDepartmentTakesTheSameName) {
    auto w = open<TfrmPerson>("TfrmPerson");
    LookupBox* dept = w->lookupBox("DName");
    ASSERT_NE(dept, nullptr);
    // The department box lists the two seeded departments.
    EXPECT_EQ(dept->count(), 2); // the departments of the book
    struct Case {
        const char* department;
        const char* message; // empty when saved
    } cases[] = {{"办公室", ""}, {"车队", ""}, {"办公室", "人员姓名 添加重复！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.department);
        prompter.shown.clear();
        // A refused save leaves the window in New, so New is clicked only from Browse.
        if (w->state() == State::Browse)
            click(w->newButton());
        pick(dept, QString::fromUtf8(c.department));
        retype(w->lineEdit("PName"), QStringLiteral("张三"));
        click(w->saveButton());
        EXPECT_EQ(str(prompter.last()), c.message);
        // An empty message means the save went through and the window went back to Browse.
        EXPECT_EQ(w->state(), *c.message ? State::New : State::Browse);
    }
    EXPECT_EQ(count("SELECT count(*) FROM SPerson WHERE PName = '张三'"), 2);
    // The same name is saved once in each department; the third attempt repeats the first
    // department and is refused.
    EXPECT_EQ(text("SELECT group_concat(DName, ',') FROM SPerson"), "办公室,车队");
    // The saved row is the current one.
    click(w->cancelButton());
    EXPECT_EQ(str(w->lookupBox("DName")->currentText()), "车队");
    // A department renamed since still shows and is kept by a modification
    // of something else; a typed name no list holds is refused.
    ctx->db.execute("UPDATE SPerson SET DName = '旧科室' WHERE DName = '车队'");
    w->Ref();
    click(w->navigatorButton(3));
    EXPECT_EQ(str(dept->currentText()), "旧科室");
    click(w->modifyButton());
    prompter.shown.clear();
    // Saving a modification that did not touch the department keeps the old name without a
    // message.
    click(w->saveEditButton());
    EXPECT_TRUE(prompter.shown.empty()) << str(prompter.last());
    EXPECT_EQ(w->state(), State::Browse);
    EXPECT_EQ(count("SELECT count(*) FROM SPerson WHERE DName = '旧科室'"), 1);
    click(w->modifyButton());
    // A name typed into the box that is not in its list is refused, and the window stays in
    // Modify.
    dept->lineEdit()->setText("xsb");
    click(w->saveEditButton());
    EXPECT_EQ(str(prompter.last()), "部门名称 “xsb” 不在列表中！请重新选择 部门名称！");
    EXPECT_EQ(w->state(), State::Modify);
    keep(*w, "person-editor");
}

TEST_F(RosterWindowTest, LicenceDatePickerFollowsTheStateAndSurvivesABadStoredDate) {
    // One driver has a date without leading zeros, the other a text that is no date.
    ctx->db.executeScript(
        "INSERT INTO SDri (DName, theDQ) VALUES ('李四', '2026-5-1'), ('张三', 'not-a-date')");
    auto w = open<TfrmDri>("TfrmDri");
    QLineEdit* plain = w->lineEdit("theDQ");
    QDateEdit* picker = w->datePicker("theDQ");
    ASSERT_TRUE(plain && picker);
    // In Browse the plain text field shows the stored text as is and the picker is hidden.
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(str(plain->text()), "2026-5-1");

    // A stored date as the office wrote it is taken by the picker.
    click(w->modifyButton());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(plain->isVisible());
    // The picker reads 2026-5-1 as 1 May 2026 without any message.
    EXPECT_EQ(picker->date(), QDate(2026, 5, 1));
    EXPECT_TRUE(prompter.shown.empty());
    click(w->cancelButton());

    // A stored text that is no date: the error, and the window goes on.
    click(w->navigatorButton(3));
    EXPECT_EQ(str(plain->text()), "not-a-date");
    click(w->modifyButton());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(str(prompter.shown[0].kind), "error");
    // A stored text that is no date gives a single error, yet the window enters Modify with the
    // picker on the login date.
    EXPECT_EQ(str(prompter.last()), "驾照到期 “not-a-date” 不是有效的日期，请重新选择 驾照到期！");
    expectState(*w, State::Modify);
    EXPECT_EQ(picker->date(), QDate(2024, 3, 15)); // the login date
    // Cancelling leaves the stored text alone; saving takes the picked date.
    click(w->cancelButton());
    EXPECT_EQ(text("SELECT theDQ FROM SDri WHERE DName = '张三'"), "not-a-date");
    click(w->modifyButton());
    picker->setDate(QDate(2027, 2, 28));
    click(w->saveEditButton());
    expectState(*w, State::Browse);
    // The picked date is stored padded, as 2027-02-28, and the plain field shows the same text.
    EXPECT_EQ(text("SELECT theDQ FROM SDri WHERE DName = '张三'"), "2027-02-28");
    EXPECT_EQ(str(plain->text()), "2027-02-28");

    // A new driver saved without touching the picker expires on the login date.
    click(w->newButton());
    EXPECT_TRUE(picker->isVisible());
    // A new row starts the picker on the login date, and the focus goes to the name.
    EXPECT_EQ(picker->date(), QDate(2024, 3, 15));
    EXPECT_TRUE(focusedOn(w.get(), w->lineEdit("DName")));
    typeInto(w->lineEdit("DName"), QStringLiteral("王五"));
    typeInto(w->memoEdit("Remark"), QStringLiteral("夜班"));
    keep(*w, "driver-editor-new");
    click(w->saveButton());
    EXPECT_EQ(text("SELECT theDQ || '/' || Remark FROM SDri WHERE DName = '王五'"), "2024-03-15/夜班");
    // Back in Browse the picker is hidden again.
    EXPECT_FALSE(picker->isVisible());
    keep(*w, "driver-editor");
}

TEST_F(RosterWindowTest, RemarkMemoTakesNoMoreThanItsColumn) {
    auto w = open<TfrmDri>("TfrmDri");
    click(w->newButton());
    QPlainTextEdit* memo = w->memoEdit("Remark");
    ASSERT_NE(memo, nullptr);
    // Sixty characters are typed; the memo keeps fifty.
    typeInto(memo, QString(60, QChar(u'备')));
    EXPECT_EQ(memo->toPlainText().size(), 50);
}

TEST_F(RosterWindowTest, AFailedSaveIsToldAndTheEditStays) {
    // The trigger makes every insert into SDri fail with its own message.
    ctx->db.executeScript(
        "CREATE TRIGGER no_driver BEFORE INSERT ON SDri BEGIN SELECT RAISE(ABORT, '驾驶员表已锁定'); END");
    auto w = open<TfrmDri>("TfrmDri");
    click(w->newButton());
    typeInto(w->lineEdit("DName"), QStringLiteral("王五"));
    click(w->saveButton());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(str(prompter.shown[0].kind), "error");
    // The database message reaches the error prompt.
    EXPECT_NE(str(prompter.last()).find("驾驶员表已锁定"), std::string::npos) << str(prompter.last());
    // The failed save keeps the window in New with the typed name, and no row is written.
    expectState(*w, State::New);
    EXPECT_EQ(str(w->lineEdit("DName")->text()), "王五");
    EXPECT_EQ(count("SELECT count(*) FROM SDri"), 0);
}

// ---- the queries

TEST_F(RosterWindowTest, DriverQueryFindsInitialsCountsAndExports) {
    ctx->db.executeScript(
        "INSERT INTO SDri (DName, thePY, thePhone, theIDCard, theDQ) VALUES "
        "('张三', 'ZS', '0101234', '000123', '2025-06-30'), ('李四', 'LS', '13900001111', '', '2025-01-01'),"
        "('王五', 'WW', '', '', '2026-02-02')");
    auto w = open<TfrmDri_Q>("TfrmDri_Q");
    ASSERT_TRUE(w);
    EXPECT_EQ(str(w->windowTitle()), "驾驶员查询");
    EXPECT_EQ(str(w->filterBox(0)->text()), "姓        名");
    // Export stays disabled until a query has run.
    EXPECT_FALSE(w->exportButton()->isEnabled());

    // Typing ticks the box; nothing clears it.
    auto* name = qobject_cast<QLineEdit*>(w->filterControl(0));
    ASSERT_NE(name, nullptr);
    // The name filter also matches initials: ZS finds 张三 only.
    typeInto(name, "ZS");
    EXPECT_TRUE(w->filterBox(0)->isChecked());
    click(w->queryButton());
    ASSERT_NE(w->model(), nullptr);
    ASSERT_EQ(w->model()->rowCount(), 1);
    EXPECT_EQ(w->model()->value(0, 0).toText(), "张三");
    EXPECT_EQ(str(w->countLabel()->text()), "驾驶员数量：1");
    EXPECT_TRUE(w->exportButton()->isEnabled());
    // The ID column is kept, hidden, at position 7.
    EXPECT_TRUE(w->grid()->isColumnHidden(7)); // ID
    EXPECT_EQ(w->grid()->columnWidth(6), 240); // 备注
    keep(*w, "driver-query");

    click(w->exportButton());
    ASSERT_EQ(opened.size(), 1) << str(prompter.last());
    EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith(QStringLiteral("驾驶员信息_")));
    SheetData sheet = readSheet(opened[0].toStdString());
    EXPECT_EQ(sheet.headings[0], ctx->session.organisation.name + "驾驶员信息");
    // The export has a numbering column first; empty values are written as empty cells.
    EXPECT_EQ(sheet.rows, (Rows{{"序号", "姓名", "职务", "联系方式", "身份证号", "住址", "驾照到期", "备注"},
                                {"1", "张三", "", "0101234", "000123", "", "2025-06-30", ""}}));

    // Contact 139 lists exactly the drivers whose contact holds it.
    name->clear();
    // The name box stays ticked after its text is cleared, so it is unticked by hand.
    w->filterBox(0)->setChecked(false);
    // The contact filter matches a part of the text: 139 is in 13900001111 only, not in 0101234.
    typeInto(qobject_cast<QLineEdit*>(w->filterControl(2)), "139");
    click(w->queryButton());
    EXPECT_EQ(str(w->countLabel()->text()), "驾驶员数量：1");
    EXPECT_EQ(w->model()->value(0, 0).toText(), "李四");
}

TEST_F(RosterWindowTest, PersonQueryByDepartmentAndEmptyExport) {
    ctx->db.executeScript("INSERT INTO SPerson (DName, PName, thePY, thePhone, theIDCard) VALUES "
                          "('办公室', '赵六', 'ZL', '0101234', '0001'), ('车队', '张三', 'ZS', '', ''),"
                          "('办公室', '李四', 'LS', '', '')");
    auto w = open<TfrmP_Q>("TfrmP_Q");
    ASSERT_TRUE(w);
    EXPECT_EQ(str(w->windowTitle()), "人员查询");
    std::vector<std::string> captions;
    for (int i = 0; i < 7; ++i)
        captions.push_back(str(w->filterBox(i)->text()));
    // The padded captions are compared exactly, spaces included.
    EXPECT_EQ(captions, (std::vector<std::string>{"部门名称", "姓        名", "职        务", "联系方式",
                                                  "身份证号", "地        址", "备        注"}));
    auto* dept = qobject_cast<LookupBox*>(w->filterControl(0));
    ASSERT_NE(dept, nullptr);
    pick(dept, QStringLiteral("办公室"));
    EXPECT_TRUE(w->filterBox(0)->isChecked());
    click(w->queryButton());
    EXPECT_EQ(str(w->countLabel()->text()), "人员数量：2");
    // A department's persons in the order they were added.
    EXPECT_EQ(w->model()->value(0, 1).toText(), "赵六");
    EXPECT_EQ(w->model()->value(1, 1).toText(), "李四");
    keep(*w, "person-query");

    click(w->exportButton());
    ASSERT_EQ(opened.size(), 1) << str(prompter.last());
    SheetData sheet = readSheet(opened[0].toStdString());
    EXPECT_EQ(sheet.headings[0], ctx->session.organisation.name + "人员信息");
    // One heading row and the two listed persons.
    ASSERT_EQ(sheet.rows.size(), 3u);
    EXPECT_EQ(sheet.rows[1],
              (std::vector<std::string>{"1", "办公室", "赵六", "", "0101234", "0001", "", ""}));

    // Nothing listed: the title and the headings only.
    typeInto(qobject_cast<QLineEdit*>(w->filterControl(1)), QStringLiteral("无此人"));
    click(w->queryButton());
    EXPECT_EQ(str(w->countLabel()->text()), "人员数量：0");
    click(w->exportButton());
    ASSERT_EQ(opened.size(), 2);
    sheet = readSheet(opened[1].toStdString());
    EXPECT_EQ(sheet.headings[0], ctx->session.organisation.name + "人员信息");
    // An empty list still exports its heading row, all eight columns down to the remark.
    ASSERT_EQ(sheet.rows.size(), 1u);
    EXPECT_EQ(sheet.rows[0][7], "备注");
}

TEST_F(RosterWindowTest, AnIdNumberIsShownWholeInTheListAndTheQuery) {
    const QString id = QStringLiteral("110101199003071234");
    ctx->db.execute("INSERT INTO SPerson (DName, PName, thePY, theIDCard) VALUES ('办公室', '赵六', 'ZL', ?)",
                    {ss(id)});
    auto editor = open<TfrmPerson>("TfrmPerson");
    auto query = open<TfrmP_Q>("TfrmP_Q");
    ASSERT_TRUE(editor && query);
    click(query->queryButton());
    QTableView* grids[] = {editor->grid(), query->grid()};
    for (QTableView* g : grids) {
        int col = -1;
        // The ID column is found by its heading, as the two grids place it differently.
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("身份证号"))
                col = c;
        ASSERT_GE(col, 0);
        // The eighteen digits are shown as the whole text, and the column is wider than the text's
        // width in the grid's font.
        EXPECT_EQ(g->model()->index(0, col).data().toString(), id);
        EXPECT_GT(g->columnWidth(col), QFontMetrics(g->font()).horizontalAdvance(id));
    }
}

TEST_F(RosterWindowTest, ExportDoesNothingWithoutTheRightOrBeforeAQuery) {
    for (const char* cls : {"TfrmP_Q", "TfrmDri_Q"}) {
        SCOPED_TRACE(cls);
        auto w = open<DocListWindow>(cls);
        ctx->session.rightExport = true;
        // With the right, exporting before any query writes nothing.
        w->exportList(); // no query yet
        click(w->queryButton());
        // After a query, with the right withdrawn, the export button writes and opens nothing and
        // shows no message.
        ctx->session.rightExport = false;
        click(w->exportButton());
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(prompter.shown.empty()) << str(prompter.last());
        // The export directory stays empty in both cases.
        EXPECT_TRUE(QDir(QString::fromStdString(ctx->home.exportDir().string())).isEmpty());
    }
}

TEST_F(RosterWindowTest, MenuItemsOpenMaximisedWindowsThatCloseOnExit) {
    TfrmMain main(*ctx, prompter);
    // applyLogin sets up the menu actions for the logged-in session.
    main.applyLogin();
    main.resize(1280, 720);
    main.show();
    struct Case {
        const char* windowClass;
        const char* caption;
    } cases[] = {{"TfrmPerson", "人员管理"},
                 {"TfrmP_Q", "人员查询"},
                 {"TfrmDri", "驾驶员管理"},
                 {"TfrmDri_Q", "驾驶员查询"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowClass);
        QString mnum;
        // Finds the item's menu number by scanning the menu tree for its window class.
        for (std::size_t top = 0; top < menuTree().size(); ++top)
            for (std::size_t i = 0; i < menuTree()[top].items.size(); ++i)
                if (menuTree()[top].items[i].windowClass == c.windowClass)
                    mnum = QString::fromStdString(menuNumber(static_cast<int>(top), static_cast<int>(i)));
        ASSERT_FALSE(mnum.isEmpty());
        ASSERT_NE(main.action(mnum), nullptr);
        EXPECT_TRUE(main.action(mnum)->isEnabled());
        main.openItem(mnum);
        // The window just opened is the last subwindow, shown maximised.
        QMdiSubWindow* sub = main.mdiArea()->subWindowList().last();
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_EQ(str(sub->widget()->windowTitle()), c.caption);
        QPointer<QMdiSubWindow> gone(sub);
        QPushButton* exit = nullptr;
        // Editors and query windows each have their own exit button.
        if (auto* e = qobject_cast<RosterEditorWindow*>(sub->widget()))
            exit = e->exitButton();
        else if (auto* q = qobject_cast<DocListWindow*>(sub->widget()))
            exit = q->exitButton();
        ASSERT_NE(exit, nullptr);
        click(exit);
        // The subwindow is deleted later; flushing the deferred deletes lets the QPointer show
        // that exit destroyed it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull());
    }
}

} // namespace
