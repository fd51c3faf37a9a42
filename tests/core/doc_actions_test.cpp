// Guards before a modification or deletion, and a deletion's side effects
// in the deletion's own transaction, on a small description of the tests' own.
#include <gtest/gtest.h>

#include <functional>

#include "core/data/doclist.h"
#include "core/vehicleuse/ddkind.h"
#include "support.h"

using namespace korvane;
using korvane::testing::BookTest;

namespace {

// Approved documents (DQT = '是') may be neither modified nor deleted; a
// deletion gives the tolls back to the car's balance.
DocKind guardedKind() {
    // Copies ddKind and adds both guards and a deletion side effect.
    DocKind k = ddKind();
    // Refuses when the row's DQT is 是; a missing row or any other value gives an empty Refusal,
    // which allows the action.
    auto approved = [](Database& db, std::int64_t id) {
        auto v = db.scalar("SELECT DQT FROM UDD WHERE ID = ?", {static_cast<long long>(id)});
        return v && v->toText() == "是" ? Refusal{"用车单 已经 审核，不能删除！"} : Refusal{};
    };
    k.modifyGuard = approved;
    k.deleteGuard = approved;
    // Adds the document's M_GL back to its car's YYE; the id is bound twice, once per subquery.
    k.onDelete = [](Database& db, std::int64_t id) {
        db.execute("UPDATE SCar SET YYE = YYE + (SELECT M_GL FROM UDD WHERE ID = ?) "
                   "WHERE theNum = (SELECT CarNum FROM UDD WHERE ID = ?)",
                   {static_cast<long long>(id), static_cast<long long>(id)});
    };
    return k;
}

} // namespace

class DocActionsTest : public BookTest {
protected:
    // Car 京A1 starts at balance 0; document 1 is unapproved and document 2 approved, both live
    // with M_GL 50000.
    DocActionsTest() {
        db.executeScript("INSERT INTO SCar (theNum, YYE) VALUES ('京A1', 0)");
        for (auto [num, approved] : {std::pair{"1", "否"}, std::pair{"2", "是"}})
            db.execute("INSERT INTO UDD (theDate, theNum, theDel, CarNum, DQT, M_GL) "
                       "VALUES ('2024-03-01', ?, '否', '京A1', ?, 50000)",
                       {num, approved});
    }
    // Documents are found by number because their IDs come from the database.
    std::int64_t idOf(const char* num) { return db.scalar("SELECT ID FROM UDD WHERE theNum = ?", {num})->toInt(); }
    std::string del(const char* num) { return db.scalar("SELECT theDel FROM UDD WHERE theNum = ?", {num})->toText(); }
    // Only one car exists, so the balance needs no WHERE.
    std::int64_t balance() { return db.scalar("SELECT YYE FROM SCar")->toInt(); }
    DocKind kind = guardedKind();
};

TEST_F(DocActionsTest, GuardRefusesAndNothingChanges) {
    // The empty second member: the guard names no field to focus.
    const Refusal approved{"用车单 已经 审核，不能删除！", ""};
    EXPECT_EQ(modifyRefusal(db, kind, idOf("2")), approved);
    EXPECT_EQ(modifyRefusal(db, kind, idOf("1")), Refusal{});
    EXPECT_EQ(deleteRefusal(db, kind, idOf("2")), approved);
    // softDelete runs the delete guard first and returns its refusal without touching the row or
    // the balance.
    EXPECT_EQ(softDelete(db, kind, idOf("2")), approved);
    EXPECT_EQ(del("2"), "否");
    EXPECT_EQ(balance(), 0);
}

TEST_F(DocActionsTest, DeletionAndItsSideEffectStandOrFallTogether) {
    // An empty Refusal means the deletion happened: theDel became 是 and onDelete returned 50000 to
    // the balance.
    EXPECT_EQ(softDelete(db, kind, idOf("1")), Refusal{});
    EXPECT_EQ(del("1"), "是");
    EXPECT_EQ(balance(), 50000);

    // The side effect fails: the document stays live, the balance as it was.
    db.execute("UPDATE UDD SET theDel = '否' WHERE theNum = '1'");
    // With the balance update failing, softDelete must throw DbError and roll back its theDel
    // change, leaving no transaction open.
    db.injectFailure("SCar", "UPDATE", "余额写入失败");
    EXPECT_THROW(softDelete(db, kind, idOf("1")), DbError);
    EXPECT_EQ(del("1"), "否");
    EXPECT_EQ(balance(), 50000);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DocActionsTest, GroupedListCountsAndSumsPerKeyLargestFirst) {
    // Document 4 is deleted, so its 900000 stays out of every group; 京A1's two documents get
    // parking 10000 each.
    db.executeScript("INSERT INTO UDD (theDate, theNum, theDel, CarNum, M_GL, M_TC) VALUES "
                     "('2024-03-02', '3', '否', '京B2', 200000, 0), ('2024-03-02', '4', '是', '京B2', 900000, 0);"
                     "UPDATE UDD SET M_TC = 10000 WHERE CarNum = '京A1'");
    DocKind k = ddKind();
    // Groups by CarNum, calls the count column 单据数 and orders by the M_GL total, largest first:
    // 200000 before 100000.
    k.grouping = Grouping{{"CarNum"}, "单据数", "M_GL"};
    Query q = db.query(groupedSql(k, Filter()));
    ASSERT_EQ(q.columnName(0), "车牌号");
    ASSERT_EQ(q.columnName(1), "单据数");
    std::vector<std::string> rows;
    while (q.next())
        rows.push_back(q.getText(0) + " " + q.getText(1) + " " + q.getText(2) + " " + q.getText(3));
    // 京B2: one live document of 20.00; 京A1: two of 5.00 each, parking 1.00 each.
    EXPECT_EQ(rows, (std::vector<std::string>{"京B2 1 200000 0", "京A1 2 100000 20000"}));
    k.grouping->keys = {"NoSuchColumn"};
    // A key that is no list column throws while the query is built.
    EXPECT_THROW(groupedSql(k, Filter()), std::invalid_argument);
}

TEST_F(DocActionsTest, AGroupingNamesListColumnsATotalAndNothingThatActsOnARow) {
    DocKind k = ddKind();
    k.actions.clear();
    // An export of a grouped list may name keys, the count column and totals only; actions are
    // cleared because no grouped row stands for one document.
    k.exportColumns = {{"CarNum"}, {kGroupCount}, {"M_GL", false, true}};
    k.grouping = Grouping{{"CarNum"}, "单据数", "M_GL"};
    EXPECT_EQ(descriptionFaults(k), std::vector<std::string>{});

    // Each case breaks one rule on a copy of k; breaking the key also orphans the CarNum export,
    // so those cases expect two faults.
    struct Case {
        const char* what;
        std::function<void(DocKind&)> change;
        std::vector<std::string> faults;
    } cases[] = {
        {"key", [](DocKind& d) { d.grouping->keys = {"NoSuchColumn"}; },
         {"grouping by no list column: NoSuchColumn", "export of no grouped column: CarNum"}},
        {"no key", [](DocKind& d) { d.grouping->keys.clear(); },
         {"grouping without a key", "export of no grouped column: CarNum"}},
        {"order", [](DocKind& d) { d.grouping->orderByTotal = "CarNum"; }, {"grouping ordered by no total: CarNum"}},
        {"export", [](DocKind& d) { d.exportColumns.push_back({"Remark"}); }, {"export of no grouped column: Remark"}},
        {"action", [](DocKind& d) { d.actions = {{"approve", "审核"}}; }, {"action on grouped rows: approve"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocKind changed = k;
        c.change(changed);
        EXPECT_EQ(descriptionFaults(changed), c.faults);
    }
}
