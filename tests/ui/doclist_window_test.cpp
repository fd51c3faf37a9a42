/*
 * Exercises DocListWindow over UDD trips. Nothing is listed until a query runs; ticked filter rows
 * narrow the list; filter controls narrow dependent lookups; delete, modify and print act on the
 * current row or on the listed set. The fixture inserts trips through add, reads a list column by
 * its expression through column after fetching every row, and ticks a filter row through tick.
 * Session rights and the prompter's scripted answers decide whether delete and modify go ahead.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/data/tripformulas.h"
#include "core/vehicleuse/ddkind.h"
#include "ui/data/doclistwindow.h"
#include "ui/data/lookupbox.h"
#include "ui/data/resultmodel.h"
#include "ui/printing/printpreview.h"
#include "ui/support.h"

using namespace korvane;

namespace {

// Filter rows of the vehicle-use list, by position.
enum Row { UseDate = 0, UseType, Car, Driver, Dept, Person, Number, Matter, From, Dest, Back, Remark, BDate, FDate, Fleet };

// One trip to insert. b and f go to BCount and FCount, and cb, gl and tc are money text for M_CB,
// M_GL and M_TC. del 否 keeps the trip live. remark, dept and fleet are bound, in that order, to
// Remark, PName and CDName.
struct Trip {
    const char* num;
    const char* date;
    const char* car;
    long long b, f;
    const char* cb;
    const char* gl;
    const char* tc;
    const char* del = "否";
    const char* remark = "";
    const char* dept = "";
    const char* fleet = "";
};

} // namespace

class DocListTest : public korvane::testing::WindowTest {
protected:
    void add(const Trip& t) {
        // Every trip gets M_QT 0 and DMin 30, and its date as both theDate and DDDate.
        ctx->db.execute("INSERT INTO UDD (theDate, theNum, theDel, DDDate, CarNum, BCount, FCount, M_CB, M_GL, M_TC, "
                        "M_QT, DMin, Remark, PName, CDName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 30, ?, ?, ?)",
                        {t.date, t.num, t.del, t.date, t.car, t.b, t.f, Money::parse(t.cb), Money::parse(t.gl),
                         Money::parse(t.tc), t.remark, t.dept, t.fleet});
    }
    std::unique_ptr<DocListWindow> window(const DocKind& kind) {
        return std::make_unique<DocListWindow>(*ctx, prompter, kind, QStringLiteral("用车单管理"));
    }
    // The shown values of the list column with that expression.
    static QStringList column(DocListWindow& w, std::string_view expr) {
        QStringList out;
        // The model reads rows as the grid needs them, so all are fetched first; otherwise later
        // rows would be missing.
        w.model()->fetchAll();
        // resultColumnOf maps the expression to its column in the kind's list.
        int col = resultColumnOf(ddKind(), expr);
        for (int r = 0; r < w.model()->rowCount(); ++r)
            out << w.model()->data(w.model()->index(r, col), Qt::DisplayRole).toString();
        return out;
    }
    // Ticks the row, then sets its control by type; a row with neither kind of control is only
    // ticked.
    static void tick(DocListWindow& w, int row, const QString& text) {
        w.filterBox(row)->setChecked(true);
        if (auto* e = qobject_cast<QLineEdit*>(w.filterControl(row)))
            e->setText(text);
        else if (auto* b = qobject_cast<LookupBox*>(w.filterControl(row)))
            b->setValue(text);
    }
};

TEST_F(DocListTest, NothingBeforeTheFirstQueryThenEveryLiveDocumentNewestFirst) {
    add({"1404010001", "2014-04-01", "京A1", 100, 150, "0.8", "10", "5"});
    add({"1405010004", "2014-05-01", "京A2", 0, 0, "0", "0", "0"});
    // Marked deleted with 是, so it is never listed.
    add({"1405020001", "2014-05-02", "京A1", 0, 0, "0", "0", "0", "是"});
    auto w = window(ddQueryKind());
    // No model exists before the first query, and the action button stays off until one runs.
    EXPECT_EQ(w->model(), nullptr);
    EXPECT_FALSE(w->actionButton()->isEnabled());
    w->queryButton()->click();
    EXPECT_TRUE(w->actionButton()->isEnabled());
    EXPECT_EQ(column(*w, "theNum"), (QStringList{"1405010004", "1404010001"}));
    // Distance, running cost and total come from the stored columns.
    EXPECT_EQ(column(*w, trip::kDistance), (QStringList{"0", "50"}));
    // For 1404010001, distance is 150 − 100 = 50, running cost is 50 at 0.8 = 40.00, and the total
    // is 40.00 + 10 + 5 = 55.00. The other trip is all zeros.
    EXPECT_EQ(column(*w, trip::kRunningCost), (QStringList{"0.00", "40.00"}));
    EXPECT_EQ(column(*w, trip::kVehicleUseTotal), (QStringList{"0.00", "55.00"}));
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("用车记录：2"));
    // The sixth total label is the grand total over the listed rows.
    EXPECT_EQ(w->totalLabels()[5]->text(), QStringLiteral("合计：55.00"));
    // The column just past the kind's listed ones is hidden; the print test finds the current trip
    // through its hidden id.
    EXPECT_TRUE(w->grid()->isColumnHidden(static_cast<int>(ddKind().columns.size())));
    EXPECT_EQ(w->grid()->columnWidth(17), 160); // 目的地
}

TEST_F(DocListTest, FiltersOfTickedRowsOnly) {
    add({"1404010001", "2014-04-01", "京A1", 0, 0, "0", "0", "0", "否", "50%"});
    add({"1405010004", "2014-05-01", "京A2", 0, 0, "0", "0", "0", "否", "O'Brien"});
    add({"1405020001", "2014-05-02", "京A1", 0, 0, "0", "0", "0", "否", "5000"});
    // Cars in SCar, so the car lookup holds the ticked value; a car not in the list would refuse
    // the query.
    ctx->db.executeScript("INSERT INTO SCar (theNum) VALUES ('京A1'), ('京A2')");
    // Each case gets a fresh window, so filters never carry over. The remarks 50%, O'Brien and
    // 5000 test literal matching: 0% is found only in 50%, where a wildcard would also match 5000.
    struct Case {
        const char* name;
        std::function<void(DocListWindow&)> set;
        QStringList found;
    } cases[] = {
        {"range includes both ends",
         [](DocListWindow& w) {
             // Both ends are inclusive: 2014-04-01 to 2014-05-01 finds the trips on those two days
             // but not the one on 05-02.
             w.filterBox(UseDate)->setChecked(true);
             qobject_cast<QDateEdit*>(w.filterControl(UseDate))->setDate(QDate(2014, 4, 1));
             w.rangeTo(UseDate)->setDate(QDate(2014, 5, 1));
         },
         {"1405010004", "1404010001"}},
        {"number contains", [](DocListWindow& w) { tick(w, Number, "0501"); }, {"1405010004"}},
        {"percent is literal", [](DocListWindow& w) { tick(w, Remark, "0%"); }, {"1404010001"}},
        {"quote is literal", [](DocListWindow& w) { tick(w, Remark, "'"); }, {"1405010004"}},
        {"car", [](DocListWindow& w) { tick(w, Car, "京A1"); }, {"1405020001", "1404010001"}},
        {"unticked rows do not count",
         [](DocListWindow& w) {
             // Unticking after setting the value drops the filter, though the control keeps the
             // text.
             tick(w, Car, "京A1");
             w.filterBox(Car)->setChecked(false);
         },
         {"1405020001", "1405010004", "1404010001"}},
        {"nothing found", [](DocListWindow& w) { tick(w, Number, "9999"); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = window(ddManageKind());
        c.set(*w);
        w->queryButton()->click();
        EXPECT_EQ(column(*w, "theNum"), c.found);
        if (c.found.isEmpty()) {
            EXPECT_EQ(w->countLabel()->text(), QStringLiteral("用车记录：0"));
            // Sums over no rows are zeros of their kind: money with two decimals.
            QStringList totals;
            for (QLabel* l : w->totalLabels())
                totals << l->text();
            EXPECT_EQ(totals, (QStringList{QStringLiteral("路桥费：0.00"), QStringLiteral("停车费：0.00"),
                                           QStringLiteral("其它费用：0.00"), QStringLiteral("里程数：0"),
                                           QStringLiteral("成本费：0.00"), QStringLiteral("合计：0.00"),
                                           QStringLiteral("用时分钟：0")}));
        }
    }
    // No case raised any message.
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
}

TEST_F(DocListTest, ControlsTickTheirBoxAndNarrowDependentLists) {
    ctx->db.executeScript("INSERT INTO SDepartment (DName) VALUES ('办公室'), ('车队');"
                          "INSERT INTO SPerson (DName, PName) VALUES ('办公室', '张三'), ('车队', '李四');"
                          "INSERT INTO SFleet (FName) VALUES ('一队');"
                          "INSERT INTO SCar (theNum, FName) VALUES ('京A1', '一队'), ('京A2', '二队');");
    auto w = window(ddManageKind());
    // Setting a control ticks its own row and no other.
    qobject_cast<QDateEdit*>(w->filterControl(BDate))->setDate(QDate(2020, 1, 1));
    EXPECT_TRUE(w->filterBox(BDate)->isChecked());
    EXPECT_FALSE(w->filterBox(FDate)->isChecked());
    // The single dates start a month before the login date and at it.
    EXPECT_EQ(qobject_cast<QDateEdit*>(w->filterControl(FDate))->date(), QDate(2024, 3, 15));
    EXPECT_EQ(qobject_cast<QDateEdit*>(w->filterControl(UseDate))->date(), QDate(2024, 2, 15));

    auto* dept = qobject_cast<LookupBox*>(w->filterControl(Dept));
    // Picking 车队 ticks the department row and narrows the person list to that department.
    dept->setCurrentIndex(dept->findText(QStringLiteral("车队")));
    emit dept->activated(dept->currentIndex());
    EXPECT_TRUE(w->filterBox(Dept)->isChecked());
    auto* person = qobject_cast<LookupBox*>(w->filterControl(Person));
    ASSERT_EQ(person->count(), 1);
    EXPECT_EQ(person->itemText(0), QStringLiteral("李四"));

    auto* fleet = qobject_cast<LookupBox*>(w->filterControl(Fleet));
    // Index 0 is 一队, and only 京A1 belongs to it.
    fleet->setCurrentIndex(0);
    emit fleet->activated(0);
    auto* car = qobject_cast<LookupBox*>(w->filterControl(Car));
    ASSERT_EQ(car->count(), 1);
    EXPECT_EQ(car->itemText(0), QStringLiteral("京A1"));
    EXPECT_TRUE(w->filterBox(Fleet)->isChecked());
    // Emptying the fleet box lists every car again.
    fleet->lineEdit()->clear();
    QTest::keyClick(fleet->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(car->count(), 2);

    // A car no list holds is no filter: the query is refused, naming it.
    car->lineEdit()->setText("xsb");
    QTest::keyClick(car->lineEdit(), Qt::Key_Return);
    w->queryButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("车牌号 “xsb” 不在列表中！请重新选择 车牌号！"));
    // A refused query leaves the window unqueried.
    EXPECT_FALSE(w->queried());
}

TEST_F(DocListTest, DeleteNeedsRowsTheRightAndAYes) {
    add({"1404010001", "2014-04-01", "京A1", 0, 0, "0", "0", "0"});
    auto w = window(ddManageKind());
    // With no query there is no current row, so nothing happens.
    w->deleteCurrent(); // no query yet: nothing
    w->queryButton()->click();
    ctx->session.rightDelete = false;
    // Without the right, nothing is asked.
    w->deleteCurrent();
    EXPECT_TRUE(prompter.shown.empty());
    ctx->session.rightDelete = true;
    // The first question is declined and changes nothing. The second is confirmed and marks the
    // trip 是, which also drops it from the list and the count.
    prompter.answers = {false, true};
    w->deleteCurrent();
    EXPECT_EQ(ctx->db.scalar("SELECT theDel FROM UDD")->toText(), "否");
    w->deleteCurrent();
    EXPECT_EQ(prompter.shown.back().text, QStringLiteral("确认要删除吗？该删除将不可恢复！"));
    EXPECT_EQ(prompter.shown.back().caption, QStringLiteral("删除"));
    EXPECT_EQ(ctx->db.scalar("SELECT theDel FROM UDD")->toText(), "是");
    EXPECT_EQ(w->model()->rowCount(), 0);
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("用车记录：0"));
}

TEST_F(DocListTest, ModifyNeedsTheRightAndRefreshesAfterASave) {
    add({"1404010001", "2014-04-01", "京A1", 0, 0, "0", "0", "0"});
    auto w = window(ddManageKind());
    std::vector<std::int64_t> asked;
    // Stands in for the modify dialog: it records the id, changes the car and returns true, as a
    // save would.
    w->modifyHandler = [&](std::int64_t id) {
        asked.push_back(id);
        ctx->db.execute("UPDATE UDD SET CarNum = '京B9' WHERE ID = ?", {static_cast<long long>(id)});
        return true;
    };
    // Before a query, and later without the right, the handler is not called.
    w->modifyCurrent();
    EXPECT_TRUE(asked.empty());
    w->queryButton()->click();
    ctx->session.rightModify = false;
    w->modifyCurrent();
    EXPECT_TRUE(asked.empty());
    ctx->session.rightModify = true;
    w->modifyCurrent();
    ASSERT_EQ(asked.size(), 1u);
    // After the save the list is read again and shows the new car.
    EXPECT_EQ(column(*w, "CarNum"), QStringList{QStringLiteral("京B9")});

    // After the save the modified document stays the current row, not the
    // first one.
    add({"1404020001", "2014-04-02", "京A2", 0, 0, "0", "0", "0"});
    add({"1404030001", "2014-04-03", "京A3", 0, 0, "0", "0", "0"});
    w->queryButton()->click();
    // With the newest first, row 2 is the oldest trip, 1404010001.
    w->grid()->selectRow(2);
    const std::int64_t modified = w->currentId();
    w->modifyCurrent();
    EXPECT_EQ(asked.back(), modified);
    EXPECT_EQ(w->currentId(), modified);
    EXPECT_EQ(w->currentValue("theNum"), "1404010001");
}

TEST_F(DocListTest, PrintSelectionIsTheListedDocumentsOrTheCurrentOne) {
    add({"1404010001", "2014-04-01", "京A1", 0, 0, "0", "0", "0"});
    add({"1404010002", "2014-04-01", "京A2", 0, 0, "0", "0", "0"});
    add({"1404010003", "2014-04-01", "京A1", 0, 0, "0", "0", "0"});
    ctx->db.executeScript("INSERT INTO SCar (theNum) VALUES ('京A1'), ('京A2')");
    auto w = window(ddPrintKind());
    tick(*w, Car, "京A1");
    w->queryButton()->click();
    // The query's own filter prints one block per listed trip: the two of 京A1, on one page.
    PageLayout listed = w->printLayout(w->filter());
    ASSERT_EQ(listed.pages.size(), 1u);
    EXPECT_EQ(listed.pages[0].blocks.size(), 2u);
    // A filter on the current number prints that trip alone.
    PageLayout one = w->printLayout(Filter().equals("theNum", ss(w->currentValue("theNum"))));
    ASSERT_EQ(one.pages.size(), 1u);
    EXPECT_EQ(one.pages[0].blocks.size(), 1u);
}

TEST_F(DocListTest, PrintCurrentFindsTheDocumentOfTheCurrentRowByItsHiddenId) {
    // The number column is not even listed: the hidden id is what counts.
    DocKind kind = ddPrintKind();
    // Drops the number column, clears exportColumns and orders by number, so row 1 is 1404010002
    // and only the hidden id can identify it.
    kind.columns.erase(kind.columns.begin());
    kind.exportColumns.clear();
    kind.order = "theNum";
    add({"1404010001", "2014-04-01", "京A1", 0, 0, "0", "0", "0"});
    add({"1404010002", "2014-04-01", "京A2", 0, 0, "0", "0", "0"});
    add({"1404010003", "2014-04-01", "京A1", 0, 0, "0", "0", "0"});
    auto w = window(kind);
    w->queryButton()->click();
    w->grid()->selectRow(1);
    const std::int64_t current = w->currentId();
    ASSERT_EQ(current, ctx->db.scalar("SELECT ID FROM UDD WHERE theNum = '1404010002'")->toInt());

    std::vector<std::string> printed;
    // The preview is modal, so the zero-delay timer runs inside it. It collects the printed texts
    // containing 140401, which all three numbers start with, then closes the preview.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<PrintPreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        for (const auto& page : preview->layout().pages)
            for (const auto& block : page.blocks)
                for (const std::string& text : block.texts())
                    if (text.find("140401") != std::string::npos)
                        printed.push_back(text);
        preview->reject();
    });
    QList<QAction*> items = w->contextMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("打印当前选中用车单 &P"));
    items[0]->trigger();
    // Only the current trip is printed, and nothing is prompted.
    EXPECT_EQ(printed, std::vector<std::string>{"用车单号：1404010002"});
    EXPECT_EQ(prompter.texts(), QStringList{});
}

TEST_F(DocListTest, LargeListsAreReadAsTheyScroll) {
    {
        // One transaction covers the thousand inserts.
        Transaction tx(ctx->db);
        for (int i = 0; i < 1000; ++i) {
            char num[16];
            // Numbers run from 1404010000 to 1404010999, each trip going 0 to 10 on the reading.
            std::snprintf(num, sizeof num, "140401%04d", i);
            add({num, "2014-04-01", "京A1", 0, 10, "1", "0", "0"});
        }
        tx.commit();
    }
    auto w = window(ddManageKind());
    w->queryButton()->click();
    // The first query reads only part of the rows, yet the count and the distance total cover all
    // 1000: 1000 × 10 = 10000.
    EXPECT_LT(w->model()->rowCount(), 1000);
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("用车记录：1000"));
    EXPECT_EQ(w->totalLabels()[3]->text(), QStringLiteral("里程数：10000"));
    w->model()->fetchAll();
    // Fetching all brings the model to every row.
    EXPECT_EQ(w->model()->rowCount(), 1000);
}
