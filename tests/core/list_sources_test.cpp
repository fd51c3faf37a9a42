// The sources a list description can name besides a document table: a
// fixed join without a row id (repair lines of live repairs), a master table
// without a live rule, a master table with a fixed condition and a due-date
// order (a reminder); and the vehicle-use statements, which stay as they are.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/docexport.h"
#include "core/data/doclist.h"
#include "core/spreadsheet/reader.h"
#include "core/vehicleuse/ddkind.h"
#include "support.h"

using namespace korvane;
using korvane::testing::BookTest;
using ::testing::ElementsAre;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The spare-part lines of the live repairs: UWX_List lines belong to the
// header of the same number, and only live headers count.
const DocKind& repairLines() {
    static const DocKind kind = [] {
        DocKind k;
        k.source = {"UWX_List JOIN UWX ON UWX.theNum = UWX_List.theNum", "UWX.theDel = '否'", ""};
        k.order = "UWX_List.theNum, UWX_List.theBH";
        k.filters = {{"配件名称", FilterKind::Text, "UWX_List.theName"}};
        k.columns = {{"UWX_List.theNum", "维修单号"},
                     {"UWX.CarNum", "车牌号"},
                     {"UWX_List.theName", "配件名称"},
                     {"UWX_List.theCount", "数量", 0, ValueType::Int},
                     {"UWX_List.theSum", "金额", 0, ValueType::Money}};
        k.totals = {{"UWX_List.theCount", "数量", ValueType::Int}, {"UWX_List.theSum", "金额"}};
        k.countCaption = "配件记录：";
        k.exportTitle = "维修配件";
        k.exportColumns = {{"UWX_List.theNum", true}, {"UWX_List.theName"}, {"UWX_List.theSum", false, true}};
        return k;
    }();
    return kind;
}

// Every car, no live rule of its own.
const DocKind& allCars() {
    static const DocKind kind = [] {
        DocKind k;
        k.source = {"SCar", "", "ID"};
        k.order = "theNum";
        k.filters = {{"车队名称", FilterKind::Text, "FName"}};
        k.columns = {{"theNum", "车牌号"}, {"FName", "车队名称"}};
        return k;
    }();
    return kind;
}

// The drivers whose licence expiry is known, the first due first.
const DocKind& licenceReminder() {
    static const DocKind kind = [] {
        DocKind k;
        k.source = {"SDri", "ID > 0", "ID"};
        k.conditions = {"theDQ <> ''"};
        k.order = "theDQ, ID";
        k.columns = {{"DName", "驾驶员"}, {"theDQ", "驾照到期"}};
        return k;
    }();
    return kind;
}

std::vector<FilterValue> ticked(const std::string& text) { return {{true, text}}; }

class ListSourceTest : public BookTest {
protected:
    ListSourceTest() {
        db.executeScript(
            "INSERT INTO UWX (theDate, theNum, theDel, CarNum) VALUES "
            "('2024-03-01', 'W1', '否', '京A1'), ('2024-03-02', 'W2', '是', '京A2'), ('2024-03-03', 'W3', '否', "
            "'京A3');"
            "INSERT INTO UWX_List (theNum, theName, theCount, theSum, theBH) VALUES "
            "('W1', '机油', 2, 1000000, 1), ('W1', '滤芯', 1, 250000, 2), ('W2', '机油', 9, 9000000, 1), "
            "('W3', '轮胎', 4, 4000000, 1);"
            "INSERT INTO SCar (theNum, FName) VALUES ('京A2', '二队'), ('京A1', '一队'), ('京B1', '一队');"
            "INSERT INTO SDri (DName, theDQ) VALUES ('张三', '2025-06-30'), ('李四', ''), ('王五', '2024-12-31')");
    }
    // Every row of the list statement, as text.
    Rows rows(const DocKind& kind, const Filter& f) {
        Rows out;
        ListCursor cursor(db, listSql(kind, f), f.params());
        for (const auto& row : cursor.fetch(100)) {
            std::vector<std::string> texts;
            for (const Value& v : row)
                texts.push_back(v.toText());
            out.push_back(texts);
        }
        return out;
    }
};

TEST_F(ListSourceTest, AJoinWithoutIdListsCountsTotalsAndExportsTheLinesOfLiveHeadersOnly) {
    ASSERT_EQ(descriptionFaults(repairLines()), std::vector<std::string>{});
    const Filter all = buildFilter(repairLines(), {});
    // No id column: the five columns alone; W2's header is deleted.
    EXPECT_EQ(rows(repairLines(), all), (Rows{{"W1", "京A1", "机油", "2", "1000000"},
                                              {"W1", "京A1", "滤芯", "1", "250000"},
                                              {"W3", "京A3", "轮胎", "4", "4000000"}}));
    EXPECT_EQ(listCount(db, repairLines(), all), 3);
    const Totals totals = listTotals(db, repairLines(), all);
    EXPECT_EQ(totals.count, 3);
    EXPECT_THAT(totals.sums, ElementsAre(7, 5250000));

    const Filter oil = buildFilter(repairLines(), ticked("机油"));
    EXPECT_EQ(rows(repairLines(), oil), (Rows{{"W1", "京A1", "机油", "2", "1000000"}}));
    EXPECT_EQ(listTotals(db, repairLines(), oil).count, 1);

    const auto file = dir.path() / "lines.xlsx";
    exportDocumentList(db, repairLines(), all, "测试单位", file);
    const SheetData sheet = readSheet(file);
    EXPECT_EQ(sheet.headings.at(0), "测试单位维修配件");
    EXPECT_EQ(sheet.rows, (Rows{{"序号", "维修单号", "配件名称", "金额"},
                                {"1", "W1", "机油", "100"},
                                {"2", "W1", "滤芯", "25"},
                                {"3", "W3", "轮胎", "400"},
                                {"合计", "", "", "525"}}));

    // What needs the current row's id cannot be described, nor deleted.
    DocKind acting = repairLines();
    acting.actions = {{"approve", "审核"}};
    acting.detail = DetailPane{"UWX_List", "ID = ?", "ID", {{"theName", "配件名称"}}};
    EXPECT_THAT(descriptionFaults(acting),
                ElementsAre("detail pane without a row id", "action without a row id: approve"));
    EXPECT_THROW(softDelete(db, repairLines(), 1), std::invalid_argument);
}

TEST_F(ListSourceTest, AMasterTableListsEveryRowAndFilters) {
    const Filter all = buildFilter(allCars(), {});
    // Without a live rule and a filter there is no WHERE at all.
    EXPECT_EQ(listSql(allCars(), all), "SELECT theNum AS 车牌号, FName AS 车队名称, ID FROM SCar ORDER BY theNum");
    const Rows listed = rows(allCars(), all);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0][0], "京A1");
    EXPECT_EQ(listed[0].size(), 3u); // the id last

    const Filter first = buildFilter(allCars(), ticked("一队"));
    EXPECT_EQ(listSql(allCars(), first),
              "SELECT theNum AS 车牌号, FName AS 车队名称, ID FROM SCar WHERE (FName LIKE ? ESCAPE '\\') ORDER BY "
              "theNum");
    Rows plates;
    for (const auto& row : rows(allCars(), first))
        plates.push_back({row[0]});
    EXPECT_EQ(plates, (Rows{{"京A1"}, {"京B1"}}));
    EXPECT_EQ(listCount(db, allCars(), first), 2);
    // A master table's row is never flagged as deleted.
    EXPECT_THROW(softDelete(db, allCars(), std::stoll(listed[0][2])), std::invalid_argument);
}

TEST_F(ListSourceTest, AReminderListsTheDueRowsOfItsConditionByDueDate) {
    Rows due;
    for (const auto& row : rows(licenceReminder(), buildFilter(licenceReminder(), {})))
        due.push_back({row[0], row[1]});
    EXPECT_EQ(due, (Rows{{"王五", "2024-12-31"}, {"张三", "2025-06-30"}}));
}

TEST_F(ListSourceTest, VehicleUseStatementsKeepTheirDocumentTableForm) {
    std::vector<FilterValue> values(ddKind().filters.size());
    values[0] = {true, {}, "2024-03-01", "2024-03-31"};
    const Filter f = buildFilter(ddKind(), values);
    const std::string list = listSql(ddKind(), f);
    EXPECT_THAT(list, ::testing::StartsWith("SELECT theNum AS 用车单号, DDDate AS 用车日期, "));
    EXPECT_THAT(list, ::testing::EndsWith(", Remark AS 备注, ID FROM UDD WHERE (theDel = '否') AND (DDDate >= ? "
                                          "AND DDDate <= ?) ORDER BY theNum DESC"));
    EXPECT_THAT(totalsSql(ddKind(), f),
                ::testing::EndsWith(" FROM UDD WHERE (theDel = '否') AND (DDDate >= ? AND DDDate <= ?)"));
}

} // namespace
