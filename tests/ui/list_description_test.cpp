// What a list description can say, on a small description of the tests' own:
// fixed conditions, hidden columns, the drop-down, radio and name-or-initials
// filters, filters ticked at open or set from outside, a total only the
// export shows, the grouped form.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "core/spreadsheet/reader.h"
#include "support.h"
#include "ui/data/doclistwindow.h"
#include "ui/data/exporting.h"
#include "ui/data/resultmodel.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

// Indexes of the three filters, in the order testKind() lists them, as filterBox, filterControl
// and setFilterValue take them.
enum Row { Kind = 0, Approved, Driver };

// Builds the description once, in a function-local static, and hands out a const reference; tests
// that change it copy it into a local DocKind first.
const DocKind& testKind() {
    static const DocKind kind = [] {
        DocKind k;
        k.source = documentTable("UDD");
        k.printKind = "DD";
        // A fixed condition applies on every query whatever the filters say, so trip 4 on car 京X0
        // is never listed.
        k.conditions = {"CarNum <> '京X0'"};
        k.order = "theNum";
        // Kind is a drop-down starting on 公出 but unticked. Approved is a radio pair whose trailing
        // true ticks it at open, on 否. Driver matches DName or the initials kept in Remark.
        k.filters = {
            {"用车类型", FilterKind::Choice, "DDType", LookupList::Department, DateStart::Login, {"公出", "私用"}, {},
             "公出"},
            {"审核", FilterKind::Radio, "DQT", LookupList::Department, DateStart::Login, {"否", "是"},
             {"未审核", "已审核"}, "否", {}, true},
            {"驾驶员", FilterKind::NameOrInitials, "DName", LookupList::Department, DateStart::Login, {}, {}, {},
             "Remark"},
        };
        // The trailing true on 停车费 hides its column in the grid while it is still selected, so the
        // export and totals can use it.
        k.columns = {{"theNum", "单号"}, {"DName", "驾驶员"}, {"M_GL", "路桥费", 60, ValueType::Money},
                     {"M_TC", "停车费", 60, ValueType::Money, true}};
        // The false on 停车费 keeps its total out of the footer; totalLabels() then holds a null for
        // it.
        k.totals = {{"M_GL", "路桥费"}, {"M_TC", "停车费", ValueType::Money, false}};
        k.countCaption = "记录：";
        k.exportTitle = "测试表";
        // The third field marks the two money columns as summed into the export's 合计 row; the
        // window adds a 序号 column in front, so the sheet's columns are 序号, 单号, 路桥费, 停车费.
        k.exportColumns = {{"theNum", true}, {"M_GL", false, true}, {"M_TC", false, true}};
        return k;
    }();
    return kind;
}

} // namespace

class ListDescriptionTest : public WindowTest {
protected:
    void SetUp() override {
        // A description with faults would make every later expectation meaningless, so it is
        // checked before any row goes in.
        ASSERT_EQ(descriptionFaults(testKind()), std::vector<std::string>{});
        struct Trip {
            const char *num, *car, *type, *approved, *driver, *initials;
            long long gl, tc;
        } trips[] = {
            {"1", "京A1", "公出", "否", "张三", "ZS", 10000, 20000},
            {"2", "京A1", "公出", "是", "李四", "LS", 30000, 40000},
            {"3", "京A1", "私用", "否", "张三", "ZS", 50000, 60000},
            {"4", "京X0", "公出", "否", "张三", "ZS", 70000, 80000}, // never listed
        };
        // Money is stored in units of ten-thousandths: 10000 shows as 1.00 and exports as 1.
        for (const auto& t : trips)
            ctx->db.execute("INSERT INTO UDD (theDate, theNum, theDel, CarNum, DDType, DQT, DName, Remark, M_GL, M_TC) "
                            "VALUES ('2024-03-01', ?, '否', ?, ?, ?, ?, ?, ?, ?)",
                            {t.num, t.car, t.type, t.approved, t.driver, t.initials, t.gl, t.tc});
        // Replaces the export opener with one that records the path, so an export writes its file
        // without opening anything and the test can read it back.
        setExportOpener([this](const QString& file) {
            opened << file;
            return true;
        });
    }
    // The opener is shared beyond this fixture, so it is emptied again after each test.
    void TearDown() override { setExportOpener({}); }

    QStringList numbers(DocListWindow& w) {
        QStringList out;
        // The model fetches rows lazily; without fetchAll, rowCount would count only what has been
        // read so far.
        w.model()->fetchAll();
        for (int r = 0; r < w.model()->rowCount(); ++r)
            out << w.model()->data(w.model()->index(r, 0), Qt::DisplayRole).toString();
        return out;
    }
    QStringList opened;
};

TEST_F(ListDescriptionTest, FiltersOfEveryKindNarrowTheListWithTheFixedCondition) {
    DocListWindow w(*ctx, prompter, offering(testKind(), {.exportList = true}), QStringLiteral("测试"));
    // Ticked at open: the radio pair, on its start value.
    EXPECT_TRUE(w.filterBox(Approved)->isChecked());
    EXPECT_FALSE(w.filterBox(Kind)->isChecked());
    EXPECT_EQ(qobject_cast<QComboBox*>(w.filterControl(Kind))->currentText(), QStringLiteral("公出"));
    // With Approved on 否 and the fixed condition, trips 1 and 3 are left; trip 2 is approved and
    // trip 4 is excluded.
    w.runQuery();
    EXPECT_EQ(numbers(w), (QStringList{"1", "3"}));

    // A click on the other button ticks and queries at once.
    auto radios = w.filterControl(Approved)->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_EQ(radios[1]->text(), QStringLiteral("已审核"));
    // No runQuery follows: the click alone must tick the pair and query, leaving only the approved
    // trip 2.
    radios[1]->click();
    EXPECT_EQ(numbers(w), (QStringList{"2"}));

    // The drop-down's value, and a name or its initials in any case.
    struct Case {
        int row;
        QString value;
        QStringList listed;
    } cases[] = {{Approved, "否", {"1", "3"}}, {Kind, "私用", {"3"}}, {Driver, "zs", {"3"}}, {Driver, "张", {"3"}}};
    // The filters add up from case to case: after Kind is set to 私用, only trip 3 is left, and the
    // two Driver cases show that both the initials and the name narrow nothing further.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        w.setFilterValue(c.row, c.value);
        w.runQuery();
        EXPECT_EQ(numbers(w), c.listed);
    }
    // LS is 李四, whose only trip is approved and 公出, so with 否 and 私用 still set nothing is listed,
    // and an empty result raises no prompt.
    w.setFilterValue(Driver, QStringLiteral("LS"));
    w.runQuery();
    EXPECT_EQ(numbers(w), QStringList{});
    EXPECT_EQ(prompter.texts(), QStringList{});
}

TEST_F(ListDescriptionTest, HiddenColumnAndExportOnlyTotal) {
    DocListWindow w(*ctx, prompter, offering(testKind(), {.exportList = true}), QStringLiteral("测试"));
    // The footer and labels below reflect the listed trips 1 and 3 only.
    w.runQuery();
    auto* grid = w.findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isColumnHidden(2));
    EXPECT_TRUE(grid->isColumnHidden(3)); // 停车费: selected, not shown
    // The footer shows 路桥费 only; the export's 合计 row has both.
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("记录：2"));
    ASSERT_EQ(w.totalLabels().size(), 2u);
    // 10000 plus 50000 from trips 1 and 3 gives 60000, shown as 6.00.
    EXPECT_EQ(w.totalLabels()[0]->text(), QStringLiteral("路桥费：6.00"));
    EXPECT_EQ(w.totalLabels()[1], nullptr);
    ctx->session.rightExport = true;
    // With the export offered, the action button runs the export; the session right is granted
    // first because the export depends on it.
    w.actionButton()->click();
    ASSERT_EQ(opened.size(), 1);
    SheetData sheet = readSheet(opened[0].toStdString());
    ASSERT_FALSE(sheet.rows.empty());
    EXPECT_EQ(sheet.rows.back()[0], "合计");
    // The 合计 row carries 6 for 路桥费 and, although the footer hides it, 8 for 停车费 (20000 plus
    // 60000).
    EXPECT_EQ(sheet.rows.back()[2], "6");
    EXPECT_EQ(sheet.rows.back()[3], "8");
}

TEST_F(ListDescriptionTest, AGuardedDeleteIsRefusedBeforeTheQuestion) {
    DocKind kind = testKind();
    // The guard reads the approval straight from the table and returns a non-empty Refusal only
    // for an approved row.
    kind.deleteGuard = [](Database& db, std::int64_t id) {
        auto approved = db.scalar("SELECT DQT FROM UDD WHERE ID = ?", {static_cast<long long>(id)});
        return approved && approved->toText() == "是" ? Refusal{"用车单 已经 审核，不能删除！"} : Refusal{};
    };
    ctx->session.rightDelete = true;
    DocListWindow w(*ctx, prompter, offering(kind, {.modify = true, .remove = true}), QStringLiteral("测试"));
    w.setFilterValue(Approved, QStringLiteral("是"));
    w.runQuery();
    ASSERT_EQ(numbers(w), QStringList{"2"});
    // The refusal text is the only prompt: the window checks the guard before asking whether to
    // delete.
    w.deleteCurrent();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("用车单 已经 审核，不能删除！")});
    // Deleting only marks theDel, so an unchanged 否 shows nothing was deleted.
    EXPECT_EQ(ctx->db.scalar("SELECT theDel FROM UDD WHERE theNum = '2'")->toText(), "否");
}

TEST_F(ListDescriptionTest, AnActionOfTheDescriptionRunsItsHandlerOnTheCurrentDocument) {
    DocKind kind = testKind();
    // The two trues and Right::Modify make the action need a current row and the modify right; the
    // later steps check that both gate it.
    kind.actions = {{"approve", "审核", true, true, ListAction::Right::Modify}};
    DocListWindow w(*ctx, prompter, offering(kind, {.exportList = true}), QStringLiteral("测试"));
    std::vector<std::int64_t> handled;
    w.onAction("approve", [&](std::int64_t id) {
        handled.push_back(id);
        ctx->db.execute("UPDATE UDD SET DQT = '是' WHERE ID = ?", {static_cast<long long>(id)});
        return true;
    });
    QPushButton* approve = w.actionButtonFor("approve");
    ASSERT_NE(approve, nullptr);
    EXPECT_EQ(approve->text(), QStringLiteral("审核"));
    // An action needing a query stays disabled until the list has rows to act on.
    EXPECT_FALSE(approve->isEnabled()); // until the first query
    w.runQuery();
    EXPECT_TRUE(approve->isEnabled());
    ASSERT_EQ(numbers(w), (QStringList{"1", "3"}));

    ctx->session.rightModify = false;
    // With the right withdrawn the click reaches no handler, even though the button is enabled.
    approve->click();
    EXPECT_TRUE(handled.empty()); // the right gates it

    ctx->session.rightModify = true;
    const std::int64_t first = w.currentId();
    approve->click();
    EXPECT_EQ(handled, std::vector<std::int64_t>{first});
    // The handler returned true, so the window queried again; trip 1, now approved, drops out
    // under the 否 filter.
    EXPECT_EQ(numbers(w), QStringList{"3"}); // read again: "1" is approved now
}

TEST_F(ListDescriptionTest, TheDetailPaneFollowsTheCurrentRow) {
    DocKind kind = testKind();
    // The detail condition takes the current row's ID as its parameter: every trip from that
    // number upwards, the fixed condition not applying, so trip 4 shows.
    kind.detail = DetailPane{"UDD", "theNum >= (SELECT theNum FROM UDD WHERE ID = ?)", "theNum",
                             {{"theNum", "单号"}, {"M_GL", "路桥费", 60, ValueType::Money}}};
    DocListWindow w(*ctx, prompter, offering(kind, {.exportList = true}), QStringLiteral("测试"));
    auto detail = [&] {
        QStringList out;
        for (int r = 0; r < w.detailModel()->rowCount(); ++r)
            out << w.detailModel()->data(w.detailModel()->index(r, 0), Qt::DisplayRole).toString();
        return out;
    };
    // Until a query makes a current row, there is no detail model at all.
    EXPECT_EQ(w.detailModel(), nullptr);
    w.runQuery();
    ASSERT_EQ(numbers(w), (QStringList{"1", "3"}));
    EXPECT_EQ(detail(), (QStringList{"1", "2", "3", "4"}));
    auto* grid = w.findChild<QTableView*>();
    grid->setCurrentIndex(w.model()->index(1, 0));
    // Moving to trip 3 requeries the detail; its first row's 路桥费, 50000, shows as 5.00.
    EXPECT_EQ(detail(), (QStringList{"3", "4"}));
    EXPECT_EQ(w.detailModel()->data(w.detailModel()->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("5.00"));
}

TEST_F(ListDescriptionTest, AGroupedListShowsAndExportsOneRowPerKeyLargestTotalFirst) {
    // 李四 has the larger tolls, though 张三 comes first by name.
    ctx->db.execute("INSERT INTO UDD (theDate, theNum, theDel, CarNum, DDType, DQT, DName, M_GL, M_TC) "
                    "VALUES ('2024-03-01', '5', '否', '京A1', '公出', '否', '李四', 100000, 0)");
    // Trip 5 gives 李四 130000 in tolls against 60000 for 张三, so the largest-total order puts 李四
    // first.
    DocKind kind = testKind();
    // Rows group by DName, the count column is headed 单数, and groups are ordered by the M_GL
    // total, largest first.
    kind.grouping = Grouping{{"DName"}, "单数", "M_GL"};
    kind.exportColumns = {{"DName"}, {kGroupCount}, {"M_GL", false, true}};
    ASSERT_EQ(descriptionFaults(kind), std::vector<std::string>{});
    DocListWindow w(*ctx, prompter, offering(kind, {.exportList = true}), QStringLiteral("测试"));
    // Unticking Approved lets trips 1, 2, 3 and 5 in, so each driver has two trips.
    w.filterBox(Approved)->setChecked(false);
    w.runQuery();

    ResultModel& m = *w.model();
    m.fetchAll();
    QStringList shown;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells << m.data(m.index(r, c), Qt::DisplayRole).toString();
        shown << cells.join(' ');
    }
    // Each grouped row holds the key, the count and both money sums: 李四 has 130000 and 40000, 张三
    // 60000 and 80000.
    EXPECT_EQ(shown, (QStringList{"李四 2 13.00 4.00", "张三 2 6.00 8.00"}));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("单数"));
    EXPECT_EQ(w.currentId(), 0); // a grouped row is no document
    // The footer counts the grouped rows and sums their totals.
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("记录：2"));
    // The footer sums the grouped rows: 130000 plus 60000 gives 19.00.
    EXPECT_EQ(w.totalLabels()[0]->text(), QStringLiteral("路桥费：19.00"));

    ctx->session.rightExport = true;
    w.actionButton()->click();
    ASSERT_EQ(opened.size(), 1);
    SheetData sheet = readSheet(opened[0].toStdString());
    // The export takes only its own three columns plus 序号; the 合计 row sums only the column marked
    // for it.
    EXPECT_EQ(sheet.rows, (std::vector<std::vector<std::string>>{{"序号", "驾驶员", "单数", "路桥费"},
                                                                 {"1", "李四", "2", "13"},
                                                                 {"2", "张三", "2", "6"},
                                                                 {"合计", "", "", "19"}}));
    EXPECT_EQ(prompter.texts(), QStringList{});
}

TEST_F(ListDescriptionTest, TheDescriptionSaysWhichButtonsAndMenuItemsTheWindowOffers) {
    struct Case {
        const char* what;
        ListOffers offers;
        bool exports, prints;
        QStringList menu;
    } cases[] = {
        {"nothing", {}, false, false, {}},
        {"management", {.modify = true, .remove = true, .doubleClickModifies = true}, false, false,
         {"修改 &M", "删除 &D"}},
        {"query", {.exportList = true}, true, false, {}},
        {"print", {.printListed = true, .printCurrent = "打印当前单 &P"}, false, true, {"打印当前单 &P"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own window from the shared description and differs only in the
        // offers passed in.
        DocListWindow w(*ctx, prompter, offering(testKind(), c.offers), QStringLiteral("测试"));
        EXPECT_EQ(w.exportButton() != nullptr, c.exports);
        EXPECT_EQ(w.printButton() != nullptr, c.prints);
        QStringList menu;
        for (QAction* a : w.contextMenu()->actions())
            menu << a->text();
        EXPECT_EQ(menu, c.menu);
    }

    // A double click modifies only where the description says so.
    std::vector<std::int64_t> modified;
    // modifyHandler returns false, so the list is not requeried; the count shows whether the
    // double click reached it.
    for (bool opens : {false, true}) {
        DocListWindow w(*ctx, prompter, offering(testKind(), {.modify = true, .doubleClickModifies = opens}),
                        QStringLiteral("测试"));
        ctx->session.rightModify = true;
        w.modifyHandler = [&](std::int64_t id) {
            modified.push_back(id);
            return false;
        };
        w.runQuery();
        // The signal is emitted directly on the grid, so nothing but the window's own handling of
        // a double click decides.
        emit w.grid()->doubleClicked(w.model()->index(0, 0));
        EXPECT_EQ(modified.size(), opens ? 1u : 0u);
    }
}

TEST_F(ListDescriptionTest, AnActionWithoutAHandlerStaysDisabledAndOneNeedsNoQueryIfSoDescribed) {
    // The description is a temporary: the window keeps its own copy.
    DocListWindow w(*ctx, prompter, [] {
        DocKind kind = testKind();
        // The first two actions take the defaults, so they need a query; the trailing false on 新增
        // lets it run before any query. 作废 gets no handler.
        kind.actions = {
            {"approve", "审核"}, {"orphan", "作废"}, {"new", "新增", true, true, ListAction::Right::None, false}};
        return kind;
    }(), QStringLiteral("测试"));
    int added = 0;
    w.onAction("approve", [](std::int64_t) { return false; });
    w.onAction("new", [&](std::int64_t) {
        ++added;
        return false;
    });
    auto itemEnabled = [&](const QString& text) {
        for (QAction* a : w.contextMenu()->actions())
            if (a->text() == text)
                return a->isEnabled();
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return false;
    };
    EXPECT_FALSE(w.actionButtonFor("approve")->isEnabled());
    // 新增 needs no query, so it is enabled at open, in the button and in the context menu alike.
    EXPECT_TRUE(w.actionButtonFor("new")->isEnabled()); // before any query
    EXPECT_TRUE(itemEnabled(QStringLiteral("新增")));
    w.actionButtonFor("new")->click();
    EXPECT_EQ(added, 1);

    w.runQuery();
    EXPECT_TRUE(w.actionButtonFor("approve")->isEnabled());
    EXPECT_TRUE(itemEnabled(QStringLiteral("审核")));
    // Even after a query, an action no handler was registered for stays disabled in both places.
    EXPECT_FALSE(w.actionButtonFor("orphan")->isEnabled());
    EXPECT_FALSE(itemEnabled(QStringLiteral("作废")));
}
