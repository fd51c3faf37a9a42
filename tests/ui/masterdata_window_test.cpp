// The fifteen lookup-table editors and the three finders, driven with keys
// and clicks against a real book. The editors are one design, so each case
// runs over every member.
#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "core/access/menu.h"
#include "core/data/lookups.h"
#include "core/masterdata/finders.h"
#include "core/masterdata/lookuptables.h"
#include "ui/app/mainwindow.h"
#include "ui/app/windows.h"
#include "ui/data/lookupbox.h"
#include "ui/masterdata/finddialogs.h"
#include "ui/masterdata/lookupeditors.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::WindowTest;

namespace {

std::string str(const QString& s) {
    return s.toStdString();
}

std::vector<std::string> strs(const QStringList& list) {
    std::vector<std::string> out;
    for (const auto& s : list)
        out.push_back(s.toStdString());
    return out;
}

// Types like a user: Latin keys as key clicks, Chinese characters as the
// text an input method delivers.
void typeInto(QWidget* w, const QString& text) {
    // Characters below 0x80 go through keyClick, which maps them to their keys. Any other
    // character is sent with Key_unknown and only its text, the way committed input-method text
    // arrives.
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Ctrl+A selects everything and Backspace removes it, so the edit is empty before the new text is
// typed, whatever it held.
void retype(QLineEdit* edit, const QString& text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeInto(edit, text);
}

// A mouse press and release at the button, the way a user's click arrives.
void click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// Missing cells read as empty strings, so the list has one entry per grid row.
QStringList column(QTableWidget* grid, int col) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, col) ? grid->item(r, col)->text() : QString());
    return out;
}

// What a user could fill into a field to pass every check.
QString sampleValue(const LookupEditorDef& def, std::string_view column, const QString& name) {
    if (def.isMoney(column))
        return "12.5";
    if (column == "theUnit")
        return QStringLiteral("个");
    return name;
}

// The enabling of every control in a state.
void expectState(LookupEditorWindow& w, LookupEditorWindow::State state) {
    using S = LookupEditorWindow::State;
    // Browse and the editing states are opposites. In Browse the grid and the new, modify and
    // delete buttons work, while the details box and cancel do not. In New and Modify it is the
    // reverse. Exit works in every state.
    const bool browse = state == S::Browse;
    EXPECT_EQ(w.state(), state);
    EXPECT_EQ(w.detailsBox()->isEnabled(), !browse);
    EXPECT_EQ(w.newButton()->isEnabled(), browse);
    EXPECT_EQ(w.modifyButton()->isEnabled(), browse);
    EXPECT_EQ(w.deleteButton()->isEnabled(), browse);
    EXPECT_EQ(w.cancelButton()->isEnabled(), !browse);
    EXPECT_EQ(w.exitButton()->isEnabled(), true);
    EXPECT_EQ(w.grid()->isEnabled(), browse);
    // One save button shows, in the same place; it works only while editing.
    EXPECT_EQ(w.saveButton()->isVisibleTo(&w), state != S::Modify);
    EXPECT_EQ(w.saveEditButton()->isVisibleTo(&w), state == S::Modify);
    // Modify shows saveEditButton and the other states show saveButton. Both carry the same
    // caption.
    QPushButton* save = state == S::Modify ? w.saveEditButton() : w.saveButton();
    EXPECT_EQ(save->isEnabled(), !browse);
    EXPECT_EQ(str(save->text()), "保存（&S）");
    if (!browse) {
        // While a row is being edited, all four navigator buttons are disabled, so the current row
        // cannot move away from the unsaved one.
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(w.navigatorButton(i)->isEnabled()) << i;
    }
}

class MasterdataWindowTest : public WindowTest {
protected:
    // Opens a member the way the main menu does, through its registered factory.
    std::unique_ptr<LookupEditorWindow> open(std::string_view windowClass) {
        // Going through the registry checks the factory as well as the window. A missing factory
        // fails the test and returns null, which callers stop on with ASSERT_TRUE.
        const WindowFactory* factory = findWindowFactory(windowClass);
        EXPECT_NE(factory, nullptr) << windowClass;
        if (!factory)
            return nullptr;
        auto w = std::unique_ptr<LookupEditorWindow>(
            qobject_cast<LookupEditorWindow*>((*factory)(*ctx, prompter, nullptr)));
        EXPECT_NE(w, nullptr);
        if (w) {
            // A fixed size gives the layouts stable geometry for the position and width checks.
            w->resize(1000, 600);
            w->show();
        }
        return w;
    }
    LookupTable table(std::string_view windowClass) {
        // Works on the same db and shared lookups as the windows, so rows added here are the ones
        // a window opened afterwards lists.
        return LookupTable(ctx->db, ctx->lookups, *findLookupEditor(windowClass));
    }
    std::int64_t count(const std::string& sql, const Params& params = {}) {
        // Reads the first cell of a query as an integer. Counts and stored money amounts are both
        // compared through it.
        return ctx->db.scalar(sql, params)->toInt();
    }
};

// ---- every member

struct WindowCase {
    const char* windowClass;
    const char* caption;
    // Expected title of the details group box.
    const char* details;
    std::vector<std::string> headers; // the shown columns
};

// Makes gtest print only the window class when it shows a parameter.
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.windowClass;
}

class MasterdataEditorTest : public MasterdataWindowTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    const LookupEditorDef& def() const { return *findLookupEditor(GetParam().windowClass); }
    // Tables keep whatever the fixture left in them unless a test empties them with this call.
    void emptyTable() { ctx->db.execute("DELETE FROM " + std::string(def().table)); }
    // Every required field filled, the name as given.
    LookupValues values(const std::string& name) {
        // Remark is always set. The cancel check in the modify test expects this text back after
        // an edit is dropped.
        LookupValues v{{"Remark", "备注"}};
        // Each required column gets the value sampleValue gives for it, so a row built here passes
        // every check on the fields.
        for (auto col : def().required)
            v[std::string(col)] = str(sampleValue(def(), col, QString::fromStdString(name)));
        return v;
    }
};

TEST_P(MasterdataEditorTest, EmptyTableThenNewRowThroughTheChecks) {
    const WindowCase& c = GetParam();
    const LookupEditorDef& d = def();
    emptyTable();
    auto w = open(c.windowClass);
    ASSERT_TRUE(w);
    // The meta-object name includes the namespace, so the factory must build the named class
    // itself.
    EXPECT_EQ(str(w->metaObject()->className()), "korvane::" + std::string(c.windowClass));
    EXPECT_EQ(str(w->windowTitle()), c.caption);
    EXPECT_EQ(str(w->detailsBox()->title()), c.details);
    std::vector<std::string> shown;
    for (int col = 0; col < w->grid()->columnCount(); ++col)
        if (!w->grid()->isColumnHidden(col))
            shown.push_back(str(w->grid()->horizontalHeaderItem(col)->text()));
    EXPECT_EQ(shown, c.headers);
    EXPECT_EQ(w->grid()->columnCount(), static_cast<int>(d.columns.size())); // thePY kept, hidden
    // Fields take at most what their column holds.
    for (const LookupColumn* col : d.editColumns())
        if (!d.isMoney(col->name)) {
            EXPECT_EQ(w->field(col->name)->maxLength(), columnWidth(d.table, col->name)) << col->name;
        }
    expectState(*w, LookupEditorWindow::State::Browse);
    EXPECT_EQ(
        strs({w->newButton()->text(), w->modifyButton()->text(), w->cancelButton()->text(),
              w->deleteButton()->text(), w->exitButton()->text()}),
        (std::vector<std::string>{"新增（&N）", "修改（&E）", "取消（&C）", "删除（&D）", "退出（&X）"}));

    // Nothing to change or delete: the buttons do nothing and say nothing.
    click(w->modifyButton());
    click(w->deleteButton());
    expectState(*w, LookupEditorWindow::State::Browse);
    EXPECT_TRUE(prompter.shown.empty());

    // New appends a blank grid row right away and moves focus to the name field, but nothing is
    // written to the table yet.
    click(w->newButton());
    expectState(*w, LookupEditorWindow::State::New);
    EXPECT_EQ(w->grid()->rowCount(), 1);
    EXPECT_EQ(w->focusWidget(), w->nameField());

    // Each empty required field in turn: its message, its focus, still new.
    for (auto col : d.required) {
        SCOPED_TRACE(std::string(col));
        prompter.shown.clear();
        click(w->saveButton());
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(str(prompter.shown[0].kind), "message");
        EXPECT_EQ(str(prompter.last()), d.requiredMessage(col));
        EXPECT_EQ(w->focusWidget(), w->field(col));
        expectState(*w, LookupEditorWindow::State::New);
        typeInto(w->field(col), sampleValue(d, col, QStringLiteral("北京站")));
    }
    // None of the refused saves reached the table.
    EXPECT_EQ(count("SELECT count(*) FROM " + std::string(d.table)), 0);
    // What is typed shows in the row being added.
    EXPECT_EQ(str(w->grid()->item(0, 0)->text()), "北京站");
    typeInto(w->field("Remark"), QStringLiteral("第一"));

    prompter.shown.clear();
    click(w->saveButton());
    EXPECT_TRUE(prompter.shown.empty()) << str(prompter.last());
    expectState(*w, LookupEditorWindow::State::Browse);
    EXPECT_EQ(str(w->nameField()->text()), "北京站");
    EXPECT_EQ(count("SELECT count(*) FROM " + std::string(d.table) + " WHERE Remark = '第一'"), 1);
    // With writesPinyin the table also stores the initials of the name, which for the name used
    // here are BJZ.
    if (d.writesPinyin) {
        EXPECT_EQ(count("SELECT count(*) FROM " + std::string(d.table) + " WHERE thePY = 'BJZ'"), 1);
    }

    // The same key again: the duplicate message, and the new row stays.
    click(w->newButton());
    for (auto col : d.required)
        typeInto(w->field(col), sampleValue(d, col, QStringLiteral("北京站")));
    click(w->saveButton());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(str(prompter.last()), d.duplicateMessage);
    EXPECT_EQ(w->focusWidget(), w->nameField());
    expectState(*w, LookupEditorWindow::State::New);
    // The refused row is still pending, so the grid holds the saved row plus this one.
    EXPECT_EQ(w->grid()->rowCount(), 2);

    // Another name saves from the same new row.
    retype(w->nameField(), QStringLiteral("上海"));
    click(w->saveButton());
    // The only message is still the earlier duplicate message; this save added none.
    EXPECT_EQ(prompter.shown.size(), 1u) << str(prompter.last());
    expectState(*w, LookupEditorWindow::State::Browse);
    EXPECT_EQ(count("SELECT count(*) FROM " + std::string(d.table)), 2);

    // Cancelling a new row drops it.
    click(w->newButton());
    typeInto(w->nameField(), QStringLiteral("广州"));
    click(w->cancelButton());
    expectState(*w, LookupEditorWindow::State::Browse);
    // The cancelled row is gone, and the two saved names stay in grid order.
    EXPECT_EQ(strs(column(w->grid(), 0)), (std::vector<std::string>{"北京站", "上海"}));
}

TEST_P(MasterdataEditorTest, ModifyCancelRenameAndDelete) {
    const LookupEditorDef& d = def();
    emptyTable();
    LookupTable t = table(d.windowClass);
    // Both rows are added through the table and not through the window, so the window's first load
    // lists 北京站 at row 0 and 上海 at row 1.
    ASSERT_TRUE(t.add(values("北京站")).stored());
    ASSERT_TRUE(t.add(values("上海")).stored());
    auto w = open(d.windowClass);
    ASSERT_TRUE(w);

    // The navigator with its hints moves the current row; the fields follow.
    const char* tips[] = {"第一条", "上一条", "下一条", "最后一条"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(str(w->navigatorButton(i)->toolTip()), tips[i]);
    // On the first row First is disabled. Last moves to row 1, which disables Next and enables
    // Prior.
    EXPECT_FALSE(w->navigatorButton(0)->isEnabled());
    click(w->navigatorButton(3));
    EXPECT_EQ(str(w->nameField()->text()), "上海");
    EXPECT_FALSE(w->navigatorButton(2)->isEnabled());
    EXPECT_TRUE(w->navigatorButton(1)->isEnabled());

    // Taken in Browse, where the plain save button is the visible one.
    const QRect saveInBrowse = w->saveButton()->geometry();
    click(w->modifyButton());
    expectState(*w, LookupEditorWindow::State::Modify);
    EXPECT_EQ(w->focusWidget(), w->nameField());
    // The modify save stands where the new-row save stood.
    QApplication::processEvents();
    EXPECT_EQ(w->saveEditButton()->geometry(), saveInBrowse);
    retype(w->nameField(), QStringLiteral("临时"));
    retype(w->field("Remark"), QStringLiteral("改"));
    // Edits show in the grid row at once, before any save.
    EXPECT_EQ(str(w->grid()->item(1, 0)->text()), "临时");
    // Cancel gives back the stored values, in the fields and in the row.
    click(w->cancelButton());
    expectState(*w, LookupEditorWindow::State::Browse);
    EXPECT_EQ(str(w->nameField()->text()), "上海");
    EXPECT_EQ(str(w->field("Remark")->text()), "备注");
    EXPECT_EQ(str(w->grid()->item(1, 0)->text()), "上海");

    // Renaming to the name of another row is accepted; the row stays in place.
    click(w->modifyButton());
    retype(w->nameField(), QStringLiteral("北京站"));
    click(w->saveEditButton());
    EXPECT_TRUE(prompter.shown.empty()) << str(prompter.last());
    expectState(*w, LookupEditorWindow::State::Browse);
    // The current row stays where it was after the save.
    EXPECT_EQ(w->grid()->currentRow(), 1);
    EXPECT_EQ(strs(column(w->grid(), 0)), (std::vector<std::string>{"北京站", "北京站"}));
    const std::string nameCol(d.nameColumn().name);
    // The table now holds two rows with the same name, because renaming skips the duplicate check
    // that blocked the new row earlier.
    EXPECT_EQ(count("SELECT count(*) FROM " + std::string(d.table) + " WHERE " + nameCol + " = '北京站'"), 2);

    // Delete asks first; No keeps the row, Yes removes it.
    const std::int64_t id = w->currentId();
    // false answers the first click's question and keeps the row. true answers the second click's
    // question and removes it.
    prompter.answers = {false, true};
    click(w->deleteButton());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(str(prompter.shown[0].kind), "question");
    EXPECT_EQ(str(prompter.shown[0].text), "确认要删除吗？该删除将不可恢复！");
    EXPECT_EQ(str(prompter.shown[0].caption), "删除");
    EXPECT_EQ(w->grid()->rowCount(), 2);
    click(w->deleteButton());
    EXPECT_EQ(w->grid()->rowCount(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM " + std::string(d.table) + " WHERE ID = ?", {id}), 0);
    // After the last row is deleted, the current row moves to row 0, the one that is left.
    EXPECT_EQ(w->grid()->currentRow(), 0);
}

TEST_P(MasterdataEditorTest, FieldsStandAsTheMemberWants) {
    const LookupEditorDef& d = def();
    auto w = open(d.windowClass);
    ASSERT_TRUE(w);
    // Lets the layout give the fields their widths before they are read.
    QApplication::processEvents();
    // The matter is a phrase: its name field is twice as wide.
    EXPECT_EQ(w->nameField()->width(), d.windowClass == "TfrmSJT" ? 321 : 153);
    QLineEdit* remark = w->field("Remark");
    ASSERT_NE(remark, nullptr);
    const auto cols = d.editColumns();
    // The first edit column is the name field; the loop compares each later one except the last
    // with it, requiring the same top and a place right of the field before. The last column sits
    // below and reaches at least the right edge of the field before it.
    if (d.layout == LookupLayout::SideBySide) {
        // Name, unit, price (or card and balance) side by side, the remark below.
        for (std::size_t i = 1; i + 1 < cols.size(); ++i) {
            QLineEdit* f = w->field(cols[i]->name);
            EXPECT_EQ(f->y(), w->nameField()->y()) << cols[i]->name;
            EXPECT_GT(f->x(), w->field(cols[i - 1]->name)->x() + w->field(cols[i - 1]->name)->width());
        }
        EXPECT_GT(remark->y(), w->nameField()->y());
        EXPECT_GE(remark->x() + remark->width(), w->field(cols[cols.size() - 2]->name)->x() +
                                                     w->field(cols[cols.size() - 2]->name)->width());
    } else {
        // Other layouts have only a name and a remark, stacked with their left edges aligned.
        EXPECT_EQ(cols.size(), 2u);
        EXPECT_GT(remark->y(), w->nameField()->y());
        EXPECT_EQ(remark->x(), w->nameField()->x());
    }
}

// Fifteen members. Each entry gives the expected caption, details box title and visible headers,
// in grid order.
const WindowCase kWindows[] = {
    {"TfrmSType", "付费方式设置", "付费方式信息", {"付费方式", "备注"}},
    {"TfrmSAdd", "地址管理", "地址信息", {"地址名称", "备注"}},
    {"TfrmSDType", "用车类型", "用车类型信息", {"用车类型", "备注"}},
    {"TfrmSJT", "具体事宜", "具体事宜信息", {"具体事宜", "备注"}},
    {"TfrmSFY", "费用设置", "费用信息", {"费用名称", "备注"}},
    {"TfrmSOil", "油品设置", "油品信息", {"油品", "备注"}},
    {"TfrmSCType", "车辆类型", "车辆类型信息", {"车辆类型", "备注"}},
    {"TfrmSPJ", "配件管理", "配件信息", {"配件名称", "单位", "单价", "备注"}},
    {"TfrmSXLC", "修理厂设置", "修理厂信息", {"修理厂", "备注"}},
    {"TfrmSJYZ", "加油站设置", "加油站信息", {"加油站", "备注"}},
    {"TfrmSCNum", "加油卡设置", "加油卡信息", {"加油卡号", "油卡余额", "备注"}},
    {"TfrmSYType", "营运类型", "营运类型信息", {"营运类型", "备注"}},
    {"TfrmSGuests", "客户设置", "客户信息", {"客户名称", "备注"}},
    {"TfrmSFleet", "车队设置", "车队信息", {"车队名称", "备注"}},
    {"TfrmDepartment", "部门设置", "部门信息", {"部门名称", "备注"}},
};

// The window class becomes the test name's suffix, so a failure names the member.
INSTANTIATE_TEST_SUITE_P(Masterdata, MasterdataEditorTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.windowClass);
                         });

// ---- particulars

template <typename... W> struct Members {};
using AllMembers =
    Members<TfrmSType, TfrmSAdd, TfrmSDType, TfrmSJT, TfrmSFY, TfrmSOil, TfrmSCType, TfrmSPJ, TfrmSXLC,
            TfrmSJYZ, TfrmSCNum, TfrmSYType, TfrmSGuests, TfrmSFleet, TfrmDepartment>;

TEST_F(MasterdataWindowTest, EachMemberPublishesItsRefreshWhichRereadsTheTable) {
    // A lambda templated on the window type, because the refresh method's name differs between
    // members and is picked at compile time.
    auto check = [&]<typename W>() {
        W w(*ctx, prompter);
        const LookupEditorDef& d = w.descriptor();
        SCOPED_TRACE(std::string(d.windowClass));
        auto refresh = [&] {
            // The requires expression picks Ref when the class has it and myRef otherwise, and the
            // descriptor's refresh field must name the same method.
            if constexpr (requires { w.Ref(); }) {
                EXPECT_EQ(d.refresh, RefreshMethod::Ref);
                w.Ref();
            } else {
                EXPECT_EQ(d.refresh, RefreshMethod::myRef);
                w.myRef();
            }
        };
        // Rows are inserted directly by SQL, so the window's grid must not change until it
        // refreshes.
        const int before = w.grid()->rowCount();
        for (const char* name : {"甲", "后加"})
            ctx->db.execute("INSERT INTO " + std::string(d.table) + " (" + std::string(d.nameColumn().name) +
                                ") VALUES (?)",
                            {name});
        EXPECT_EQ(w.grid()->rowCount(), before);
        refresh();
        ASSERT_EQ(w.grid()->rowCount(), before + 2);
        // The second inserted name is last, at index before + 1.
        EXPECT_EQ(str(w.grid()->item(before + 1, 0)->text()), "后加");
        // The refreshed list starts at its first row.
        click(w.navigatorButton(3));
        EXPECT_EQ(w.grid()->currentRow(), before + 1);
        refresh();
        EXPECT_EQ(w.grid()->currentRow(), 0);
        EXPECT_EQ(str(w.nameField()->text()), str(w.grid()->item(0, 0)->text()));
    };
    // A fold over the comma operator runs check once for each type in AllMembers, in order.
    [&]<typename... W>(Members<W...>) { (check.template operator()<W>(), ...); }(AllMembers{});
}

TEST_F(MasterdataWindowTest, WithoutRightsModifyAndDeleteDoNothing) {
    // One row, so modify and delete have something to act on.
    ASSERT_TRUE(table("TfrmSOil").add({{"theName", "92号"}}).stored());
    struct Case {
        bool modify, remove;
        // Picks the button this case clicks. Captureless lambdas convert to this function pointer.
        QPushButton* (*button)(const LookupEditorWindow&);
    } cases[] = {{false, true, [](const LookupEditorWindow& w) { return w.modifyButton(); }},
                 {true, false, [](const LookupEditorWindow& w) { return w.deleteButton(); }}};
    for (const auto& c : cases) {
        // Each case removes exactly one right, and the clicked button is the one that lacks its
        // right. The window opens after the rights are set.
        ctx->session.rightModify = c.modify;
        ctx->session.rightDelete = c.remove;
        auto w = open("TfrmSOil");
        click(c.button(*w));
        // Nothing changes: the window stays in Browse, no message appears and the row is still
        // stored.
        expectState(*w, LookupEditorWindow::State::Browse);
        EXPECT_TRUE(prompter.shown.empty()) << str(prompter.last());
        EXPECT_EQ(count("SELECT count(*) FROM SOil WHERE theName = '92号'"), 1);
    }
}

TEST_F(MasterdataWindowTest, FleetsAndDepartmentsInUseAreRefused) {
    struct Case {
        const char* windowClass;
        const char* user;
        const char* message;
    } cases[] = {
        {"TfrmSFleet", "INSERT INTO SCar (theNum, FName) VALUES ('京A0001', ?)",
         "该 车队 下有 车辆 记录，不能删除！"},
        {"TfrmDepartment", "INSERT INTO SPerson (PName, DName) VALUES ('张三', ?)",
         "该 部门 下有 人员 记录，不能删除！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowClass);
        const LookupEditorDef& d = *findLookupEditor(c.windowClass);
        ASSERT_TRUE(table(c.windowClass).add({{std::string(d.nameColumn().name), "一队"}}).stored());
        // Adds a car or a person whose fleet or department column names the row just added, so the
        // row is in use.
        ctx->db.execute(c.user, {"一队"});
        auto w = open(c.windowClass);
        prompter.shown.clear();
        click(w->deleteButton()); // no question is asked
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(str(prompter.shown[0].kind), "message");
        EXPECT_EQ(str(prompter.last()), c.message);
        // The refusal leaves the row in the grid and in the table.
        EXPECT_EQ(w->grid()->rowCount(), 1);
        EXPECT_EQ(count("SELECT count(*) FROM " + std::string(d.table)), 1);
    }
}

TEST_F(MasterdataWindowTest, CardBalanceReachesTheCarsOrNothingChanges) {
    // Two cars carry card 9001 with a zero balance, which the card's save must overwrite.
    for (const char* car : {"京A0001", "京A0002"})
        ctx->db.execute("INSERT INTO SCar (theNum, YNum, YYE) VALUES (?, '9001', 0)", {car});
    ASSERT_TRUE(table("TfrmSCNum").add({{"theNum", "9001"}, {"theYE", "500"}}).stored());
    auto w = open("TfrmSCNum");
    // The balance is shown with two decimals in both the grid and the field.
    EXPECT_EQ(str(w->grid()->item(0, 1)->text()), "500.00");
    EXPECT_EQ(str(w->field("theYE")->text()), "500.00");

    click(w->modifyButton());
    retype(w->field("theYE"), "88.8");
    click(w->saveEditButton());
    EXPECT_TRUE(prompter.shown.empty()) << str(prompter.last());
    EXPECT_EQ(str(w->grid()->item(0, 1)->text()), "88.80");
    EXPECT_EQ(str(w->field("theYE")->text()), "88.80");
    // 88.8 is stored as 888000, the amount times 10000, and both cars receive it.
    EXPECT_EQ(count("SELECT count(*) FROM SCar WHERE YYE = 888000"), 2);

    // A failing car update: the error is shown, the row stays in the edit
    // buffer, and neither the card nor the cars change.
    ctx->db.injectFailure("SCar", "UPDATE", "车辆表已锁定");
    click(w->modifyButton());
    retype(w->field("theYE"), "1");
    click(w->saveEditButton());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(str(prompter.shown[0].kind), "error");
    EXPECT_NE(str(prompter.last()).find("车辆表已锁定"), std::string::npos) << str(prompter.last());
    expectState(*w, LookupEditorWindow::State::Modify);
    EXPECT_EQ(str(w->field("theYE")->text()), "1");
    // The card still holds 888000, so its own update did not stand once the car update failed.
    EXPECT_EQ(count("SELECT theYE FROM SCNum"), 888000);
    EXPECT_EQ(count("SELECT count(*) FROM SCar WHERE YYE = 888000"), 2);
    click(w->cancelButton());
    // Cancel brings back the last stored balance, formatted as before.
    EXPECT_EQ(str(w->field("theYE")->text()), "88.80");
}

TEST_F(MasterdataWindowTest, PriceThatIsNoNumberIsNamed) {
    auto w = open("TfrmSPJ");
    click(w->newButton());
    typeInto(w->field("theName"), QStringLiteral("机油"));
    typeInto(w->field("theUnit"), QStringLiteral("桶"));
    // The letter O in place of a zero makes the amount unparseable. The message quotes the text
    // exactly as typed.
    typeInto(w->field("thePrice"), "3O.5");
    click(w->saveButton());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(str(prompter.shown[0].kind), "message");
    EXPECT_EQ(str(prompter.last()), "单价 金额格式不正确：3O.5");
    EXPECT_EQ(w->focusWidget(), w->field("thePrice"));
    expectState(*w, LookupEditorWindow::State::New);
    // Nothing was stored, and focus went to the price field.
    EXPECT_EQ(count("SELECT count(*) FROM SPJ"), 0);
}

TEST_F(MasterdataWindowTest, OpenDropDownsFollowEverySaveAndDelete) {
    // Two open drop-downs bound to the shared fleet list, as entry forms have them.
    ctx->lookups.load(LookupList::Fleet);
    LookupBox first(ctx->lookups, LookupList::Fleet);
    LookupBox second(ctx->lookups, LookupList::Fleet);
    auto items = [](const LookupBox& box) {
        std::vector<std::string> out;
        for (int i = 0; i < box.count(); ++i)
            out.push_back(str(box.itemText(i)));
        return out;
    };
    EXPECT_TRUE(items(first).empty());

    auto w = open("TfrmSFleet");
    click(w->newButton());
    typeInto(w->nameField(), QStringLiteral("一车队"));
    click(w->saveButton());
    // A save in the editor updates the shared list, and each box bound to it follows without being
    // reloaded.
    EXPECT_EQ(items(first), std::vector<std::string>{"一车队"});
    EXPECT_EQ(items(second), std::vector<std::string>{"一车队"});
    click(w->modifyButton());
    retype(w->nameField(), QStringLiteral("二车队"));
    click(w->saveEditButton());
    EXPECT_EQ(items(first), std::vector<std::string>{"二车队"});
    // Delete asks first, so one yes is queued.
    prompter.answers = {true};
    click(w->deleteButton());
    EXPECT_TRUE(items(first).empty());
    EXPECT_TRUE(items(second).empty());
}

TEST_F(MasterdataWindowTest, MenuItemsOpenMaximisedEditors) {
    TfrmMain main(*ctx, prompter);
    main.applyLogin();
    main.resize(1280, 720);
    main.show();
    int top = 0;
    // Locates the settings top menu by its caption, because menuNumber needs its index.
    for (const auto& t : menuTree()) {
        if (t.caption == "基础设置【&B】")
            break;
        ++top;
    }
    const auto& items = menuTree()[static_cast<std::size_t>(top)].items;
    int opened = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const LookupEditorDef* d = findLookupEditor(items[i].windowClass);
        // Items that are not lookup editors are skipped, so the count below covers only the
        // editors.
        if (!d)
            continue;
        SCOPED_TRACE(std::string(d->windowClass));
        const QString mnum = QString::fromStdString(menuNumber(top, static_cast<int>(i)));
        ASSERT_NE(main.action(mnum), nullptr);
        EXPECT_TRUE(main.action(mnum)->isEnabled());
        main.openItem(mnum);
        QMdiSubWindow* sub = main.mdiArea()->subWindowList().last();
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_EQ(str(sub->widget()->windowTitle()), d->caption);
        ++opened;
        // "退出（&X）" closes and destroys the window.
        QPointer<QMdiSubWindow> gone(sub);
        click(static_cast<LookupEditorWindow*>(sub->widget())->exitButton());
        // Deletion is deferred, so sending the posted DeferredDelete events runs it now and the
        // QPointer can be checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull());
    }
    EXPECT_EQ(opened, 15);
}

// ---- finders

class FinderTest : public WindowTest {
protected:
    FinderTest() {
        // Three addresses and two matters, added in this order, are the rows the finders list.
        LookupTable addresses(ctx->db, ctx->lookups, *findLookupEditor("TfrmSAdd"));
        for (const char* name : {"北京站", "北郊", "南京"})
            EXPECT_TRUE(addresses.add({{"DName", name}, {"Remark", "注"}}).stored());
        LookupTable matters(ctx->db, ctx->lookups, *findLookupEditor("TfrmSJT"));
        for (const char* name : {"接送客人", "开会"})
            EXPECT_TRUE(matters.add({{"DName", name}}).stored());
        // The calling entry form's fields.
        auto* layout = new QVBoxLayout(&form);
        for (QLineEdit** e :
             {&targets.departure, &targets.destination, &targets.returnPlace, &targets.matter}) {
            *e = new QLineEdit(&form);
            layout->addWidget(*e);
        }
        for (QWidget** e :
             {&targets.departureDate, &targets.returnDate, &targets.roadToll, &targets.remark}) {
            auto* edit = new QLineEdit(&form);
            layout->addWidget(edit);
            *e = edit;
        }
        // Shown so the form's edits can take focus when a finder hands it over.
        form.show();
    }
    static std::vector<std::string> names(QTableWidget* grid) { return strs(column(grid, 0)); }

    QWidget form;
    FinderTargets targets;
};

TEST_F(FinderTest, AddressFinderSearchesNameOrInitials) {
    TfrmFindAdd f(*ctx, prompter);
    EXPECT_EQ(str(f.windowTitle()), "查找 地址");
    EXPECT_EQ(f.size(), QSize(480, 300));
    EXPECT_EQ(str(f.grid()->horizontalHeaderItem(0)->text()), "地址名称");
    EXPECT_EQ(str(f.grid()->horizontalHeaderItem(1)->text()), "备注");
    // BJ matches names by their initials, so 北京站 and 北郊 match and 南京 does not.
    f.setSearchText("BJ");
    f.setTargetCode("1");
    f.show();
    EXPECT_EQ(names(f.grid()), (std::vector<std::string>{"北京站", "北郊"}));
    EXPECT_EQ(f.focusWidget(), f.grid());
    EXPECT_EQ(f.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Odd records pale green, even ones the tip colour.
    EXPECT_EQ(f.grid()->item(0, 0)->background().color(), QColor(191, 255, 223));
    EXPECT_EQ(f.grid()->item(1, 1)->background().color(), f.palette().color(QPalette::ToolTipBase));
    // Escape does not close it.
    QTest::keyClick(f.grid(), Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    f.close();

    TfrmFindAdd all(*ctx, prompter);
    all.setSearchText("");
    all.show();
    // An empty search lists every address, with 本单位 first even though this fixture did not add it.
    EXPECT_EQ(names(all.grid()), (std::vector<std::string>{"本单位", "北京站", "北郊", "南京"}));
    all.close();
}

TEST_F(FinderTest, EnterWritesThePickIntoTheTargetField) {
    using Field = QLineEdit* FinderTargets::*;
    using Focus = QWidget* FinderTargets::*;
    // Codes 2 and 6 append to the destination after a full-width comma when it already holds text,
    // and code 4 replaces it. Code 9 replaces the departure and code 7 the return place, each
    // moving focus to its date. On an empty list, code 3 writes the empty text, while code 10
    // leaves the field as it was.
    struct Case {
        const char* code;
        const char* search;
        Field field;
        const char* before;
        const char* after;
        Focus focus;
    } cases[] = {
        {"2", "NJ", &FinderTargets::destination, "", "南京", nullptr},
        {"2", "NJ", &FinderTargets::destination, "北京站", "北京站，南京", nullptr},
        {"6", "NJ", &FinderTargets::destination, "北郊", "北郊，南京", nullptr},
        {"4", "NJ", &FinderTargets::destination, "北京站", "南京", nullptr},
        {"9", "BJ", &FinderTargets::departure, "上海", "北京站", &FinderTargets::departureDate},
        {"7", "BJ", &FinderTargets::returnPlace, "", "北京站", &FinderTargets::returnDate},
        // An empty list: a replacing code writes the empty text.
        {"3", "不存在", &FinderTargets::returnPlace, "旧址", "", &FinderTargets::returnDate},
        {"10", "不存在", &FinderTargets::destination, "北郊", "北郊", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code + std::string(" ") + c.before);
        (targets.*c.field)->setText(QString::fromUtf8(c.before));
        TfrmFindAdd f(*ctx, prompter, &form);
        f.setSearchText(QString::fromUtf8(c.search));
        f.setTargetCode(c.code);
        f.setTargets(targets);
        f.show();
        // Return picks the current row, which is the first match, and accepts the dialog.
        QTest::keyClick(f.grid(), Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(str((targets.*c.field)->text()), c.after);
        // Appending and destination codes move on to the return place.
        QWidget* expected = c.focus ? targets.*c.focus : targets.returnPlace;
        EXPECT_EQ(form.focusWidget(), expected);
    }
}

TEST_F(FinderTest, MatterFinderPicksByDoubleClick) {
    struct Case {
        const char* code;
        QWidget* FinderTargets::*focus;
    } cases[] = {{"DD", &FinderTargets::roadToll}, {"SQ", &FinderTargets::remark}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        targets.matter->setText("旧");
        TfrmFindJT f(*ctx, prompter, &form);
        EXPECT_EQ(str(f.windowTitle()), "具体事宜 查找");
        EXPECT_EQ(f.size(), QSize(600, 300));
        f.setTargetCode(c.code);
        f.setTargets(targets);
        f.show();
        EXPECT_EQ(str(f.grid()->horizontalHeaderItem(0)->text()), "具体事宜");
        EXPECT_EQ(f.grid()->columnWidth(0), 300);
        EXPECT_EQ(f.grid()->columnWidth(1), 240);
        ASSERT_EQ(f.grid()->rowCount(), 2);
        // Row 1 holds 开会, the second matter added, and its cell centre is where the clicks land.
        const QRect cell = f.grid()->visualRect(f.grid()->model()->index(1, 0));
        // The single click makes row 1 current, and the double click then picks it and closes the
        // finder.
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(str(targets.matter->text()), "开会");
        EXPECT_EQ(form.focusWidget(), targets.*c.focus);
    }
}

TEST_F(FinderTest, PartFinderHandsBackTheLineOrClosesOnEscape) {
    LookupTable parts(ctx->db, ctx->lookups, *findLookupEditor("TfrmSPJ"));
    ASSERT_TRUE(parts.add({{"theName", "机油"}, {"theUnit", "桶"}, {"thePrice", "35.5"}}).stored());
    LookupOutcome tyre = parts.add({{"theName", "轮胎"}, {"theUnit", "条"}, {"thePrice", "600"}});
    ASSERT_TRUE(tyre.stored());

    TfrmFindPJ f(*ctx, prompter);
    EXPECT_EQ(str(f.windowTitle()), "查找配件");
    EXPECT_EQ(f.size(), QSize(560, 300));
    // An empty filter makes findParts return every part, which the finder lists in the order they
    // were added.
    f.setParts(findParts(ctx->db, ""));
    f.show();
    EXPECT_EQ(names(f.grid()), (std::vector<std::string>{"机油", "轮胎"}));
    EXPECT_EQ(str(f.grid()->item(1, 2)->text()), "600.00");
    EXPECT_EQ(f.grid()->columnWidth(2), 80);
    EXPECT_EQ(f.grid()->columnWidth(3), 200);
    EXPECT_TRUE(f.grid()->isColumnHidden(4));
    EXPECT_EQ(f.focusWidget(), f.grid());
    // Down moves from the first part to 轮胎, and Return picks it.
    QTest::keyClick(f.grid(), Qt::Key_Down);
    QTest::keyClick(f.grid(), Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    ASSERT_TRUE(f.picked().has_value());
    // The picked line has quantity 1, an amount equal to the unit price of 600, and the part's row
    // id.
    EXPECT_EQ(*f.picked(),
              (PartLine{"轮胎", "条", Money::fromUnits(600), 1, Money::fromUnits(600), tyre.row.id}));

    TfrmFindPJ escaped(*ctx, prompter);
    escaped.setParts(findParts(ctx->db, ""));
    escaped.show();
    // Unlike the address finder, this finder closes on Escape, rejects and picks nothing.
    QTest::keyClick(escaped.grid(), Qt::Key_Escape);
    EXPECT_FALSE(escaped.isVisible());
    EXPECT_EQ(escaped.result(), QDialog::Rejected);
    EXPECT_FALSE(escaped.picked().has_value());
}

// ---- every window renders (pictures kept in KORVANE_SCREENSHOT_DIR)

TEST_F(MasterdataWindowTest, AllEditorsAndFindersRender) {
    // Empty when the variable is unset. The pictures are then still taken and checked, but not
    // saved.
    const QString dir = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    auto keep = [&](QWidget& w, const std::string& expectedTitle, const QString& file) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w)) << file.toStdString();
        EXPECT_EQ(str(w.windowTitle()), expectedTitle);
        QPixmap shot = w.grab();
        // A grab wider than 200 pixels shows that the window really rendered.
        EXPECT_GT(shot.width(), 200) << file.toStdString();
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            EXPECT_TRUE(shot.save(dir + "/" + file + ".png")) << file.toStdString();
        }
    };
    // Some rows in every table, so the pictures show a list.
    for (const auto& d : lookupEditors()) {
        LookupTable t(ctx->db, ctx->lookups, d);
        for (const char* name : {"北京站", "上海虹桥", "广州南"}) {
            LookupValues v{{"Remark", "示例"}};
            for (auto col : d.required)
                v[std::string(col)] = str(sampleValue(d, col, QString::fromUtf8(name)));
            ASSERT_TRUE(t.add(v).stored());
        }
    }
    TfrmMain main(*ctx, prompter);
    main.applyLogin();
    main.resize(1100, 640);
    main.show();
    for (const auto& d : lookupEditors()) {
        // Each editor comes from its factory and goes into the main window's MDI area. The widget
        // and its sub-window both delete on close, so closing the sub-window frees them.
        auto* w = (*findWindowFactory(d.windowClass))(*ctx, prompter, nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = main.mdiArea()->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->showMaximized();
        QApplication::processEvents();
        EXPECT_EQ(str(w->windowTitle()), d.caption);
        // A maximised child names itself in the main window's title.
        keep(main, str(kAppTitle) + " - [" + std::string(d.caption) + "]",
             QString::fromStdString(std::string(d.windowClass)));
        // For side-by-side editors, a second picture is kept with a new row being typed; cancel
        // then drops that row before the window closes.
        if (d.layout == LookupLayout::SideBySide) {
            // The same window while a new row is typed.
            auto* editor = static_cast<LookupEditorWindow*>(w);
            click(editor->newButton());
            typeInto(editor->nameField(), QStringLiteral("新"));
            keep(main, str(kAppTitle) + " - [" + std::string(d.caption) + "]",
                 QString::fromStdString(std::string(d.windowClass) + "-new"));
            click(editor->cancelButton());
        }
        sub->close();
        // Lets the close and its deferred deletion run before the next editor is added.
        QApplication::processEvents();
    }

    // The finders get main as their parent and are each shown, captured and closed in turn.
    TfrmFindAdd add(*ctx, prompter, &main);
    add.setSearchText("");
    add.show();
    keep(add, "查找 地址", "TfrmFindAdd");
    add.close();
    TfrmFindJT jt(*ctx, prompter, &main);
    jt.show();
    keep(jt, "具体事宜 查找", "TfrmFindJT");
    jt.close();
    TfrmFindPJ pj(*ctx, prompter, &main);
    pj.setParts(findParts(ctx->db, ""));
    pj.show();
    keep(pj, "查找配件", "TfrmFindPJ");
    pj.close();
    // None of the windows showed a message while being built or captured.
    EXPECT_TRUE(prompter.shown.empty()) << str(prompter.last());
}

} // namespace
