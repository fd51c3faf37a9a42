/*
 * Defines six grouped reports over the use, expense, repair, refuel, operation and fuel-subsidy
 * tables. All six are built by report(), which turns key columns and summed columns into a grouped
 * list whose export also carries the document count. The refuel report also gets an export
 * appendix: per-car fuel columns read by a separate grouped query, with a 合计 row accumulated over
 * the exported rows. reports() builds the list on the first call, and findReport looks a report up
 * by its window class.
 */
#include "core/reports/reportkinds.h"

#include <map>
#include <memory>

#include "core/data/docexport.h"
#include "core/data/tripformulas.h"

namespace korvane {

namespace {

using V = ValueType;
using F = FilterKind;
using L = LookupList;

// What every report shares: the family's live documents, "统计", the
// number of documents as the first summed column, every column a total of
// the export, no column kept as text.
DocKind report(std::string_view table, std::string_view title, std::vector<FilterRow> filters,
               std::vector<ListColumn> keys, std::string_view countCaption, std::string_view footerCount,
               int countWidth,
               std::vector<TotalColumn> totals, std::string_view orderBy) {
    DocKind k;
    k.source = documentTable(table);
    k.queryCaption = "统计";
    k.filters = std::move(filters);
    // The keys are copied rather than moved because they are read twice more, for the grouping
    // keys and the export columns.
    k.columns = keys;
    Grouping g;
    for (const ListColumn& c : keys)
        g.keys.push_back(c.expr);
    // The summed columns, which the grouped rows show as their totals.
    for (const TotalColumn& t : totals)
        k.columns.push_back({t.expr, t.caption, t.width, t.type, true});
    g.countCaption = countCaption;
    // The grouped rows are ordered by one summed expression, for example MHJ for repairs or the
    // vehicle-use total for the use report.
    g.orderByTotal = orderBy;
    g.countWidth = countWidth;
    g.countsDocuments = true;
    k.grouping = g;
    // The totals are moved only after the loop above has copied them into the columns. The export
    // loop below reads k.totals, not the moved-from parameter.
    k.totals = std::move(totals);
    k.countCaption = footerCount;
    k.exportTitle = title;
    for (const ListColumn& c : keys)
        k.exportColumns.push_back({c.expr});
    // The export lists the keys first, then the document count, then each total, all summed and
    // none kept as text. Only the operation-cost total gets the caption override "成本合计"; every
    // other total passes an empty one.
    k.exportColumns.push_back({kGroupCount, false, true});
    for (const TotalColumn& t : k.totals)
        k.exportColumns.push_back({t.expr, false, true, t.expr == trip::kOperationCosts ? "成本合计" : ""});
    k.offers = {.exportList = true};
    return k;
}

// What the refuel report's export says of a car's fuel over the filter: the
// quantity of its first entered refuel, the distance between the readings
// of its first and last entered refuels, and its quantity in all.
struct CarFuel {
    Money firstQuantity;
    std::int64_t distance = 0;
    Money quantity;
};

// (quantity − first quantity) × 100 / distance in litres per 100 km, two
// decimals with thousands separators, "0" without a distance.
std::string consumptionText(Money quantity, Money firstQuantity, std::int64_t distance) {
    // Without a distance there is nothing to divide, so the result is the text "0".
    if (distance == 0)
        return "0";
    // In hundredths of a litre per 100 km that is (ten-thousandths of a
    // litre) / distance, rounded half away from zero.
    const std::int64_t twice = 2 * (quantity - firstQuantity).raw() / distance;
    // Doubling first gives half-away-from-zero rounding in integers. Worked example: a raw
    // difference of 1,200,000 over 800 km gives twice = 3000 and then 1500 hundredths. A twice of
    // 3001 rounds to 1501, and -3 rounds to -2.
    const std::int64_t hundredths = (twice + (twice < 0 ? -1 : 1)) / 2;
    return Money::fromRaw(hundredths * (Money::kScale / 100)).format(true);
}

// The three columns after the refuel report's own, per car: the earliest and
// latest refuel by entry (ID) of each car inside the report's filter, read
// with one grouped statement for every car of the export.
std::shared_ptr<const ExportAppendix> fuelConsumption() {
    // The consumption column is marked summed so the 合计 row has a cell for it; cells.total fills
    // only that cell.
    auto appendix = std::make_shared<ExportAppendix>();
    appendix->columns = {moneyColumn("首次加油数", 0, true), integerColumn("行驶里程数", 0, true),
                         textColumn("百公里耗油")};
    appendix->columns.back().summed = true;
    appendix->prepare = [](Database& db, const DocKind& kind, const Filter& filter) {
        auto cars = std::make_shared<std::map<std::string, CarFuel>>();
        // The report's own filter is appended after the theDel condition, with its parameters, so
        // the first and last refuel of each car are picked by lowest and highest ID among the
        // filtered rows, not by date. The two joins then read those rows' quantity and readings.
        Query q = db.query("SELECT g.CarNum, g.quantity, f.M_Count, f.CarLC, l.CarLC FROM "
                           "(SELECT CarNum, Sum(M_Count) AS quantity, min(ID) AS firstId, max(ID) AS lastId "
                           "FROM UJY WHERE (theDel = '否')" +
                               filter.sql() +
                               " GROUP BY CarNum) g "
                               "JOIN UJY f ON f.ID = g.firstId JOIN UJY l ON l.ID = g.lastId",
                           filter.params());
        while (q.next()) {
            CarFuel car;
            car.quantity = q.isNull(1) ? Money() : q.getMoney(1);
            car.firstQuantity = q.isNull(2) ? Money() : q.getMoney(2);
            // A missing reading counts as 0. For example, a first reading of 1200 and a last one
            // of 2000 give a distance of 800.
            car.distance = (q.isNull(4) ? 0 : q.getInt(4)) - (q.isNull(3) ? 0 : q.getInt(3));
            (*cars)[q.getText(0)] = car;
        }
        // The car's position in each exported result row, used to match rows to the map.
        const auto carColumn = static_cast<std::size_t>(resultColumnOf(kind, "CarNum"));
        // The 合计 row's consumption: the quantities of the rows less their
        // first quantities over the rows' distances, a car counted once per
        // row as its cells are.
        auto rows = std::make_shared<CarFuel>();
        // Both callbacks share the cars map and the rows accumulator through shared pointers, so
        // these stay alive after prepare returns. total reads sums that row has built up, so it is
        // meaningful only after every row has been passed to row.
        ExportAppendix::Cells cells;
        cells.row = [cars, rows, carColumn](const std::vector<Value>& row) {
            // A null car is looked up as an empty name. A car missing from the map gets zero cells
            // and the consumption text "0".
            const std::string car = row[carColumn].isNull() ? std::string() : row[carColumn].toText();
            auto it = cars->find(car);
            const CarFuel fuel = it == cars->end() ? CarFuel{} : it->second;
            rows->firstQuantity += fuel.firstQuantity;
            rows->distance += fuel.distance;
            rows->quantity += fuel.quantity;
            // Worked example: car A has quantity 100, first quantity 20 and distance 400; car B
            // has 50, 10 and 200. The rows show 20.00 and 20.00, and the 合计 row shows (150 − 30) ×
            // 100 / 600 = 20.00.
            return std::vector<CellValue>{fuel.firstQuantity, fuel.distance,
                                          consumptionText(fuel.quantity, fuel.firstQuantity, fuel.distance)};
        };
        cells.total = [rows] {
            return std::vector<CellValue>{std::monostate{}, std::monostate{},
                                          consumptionText(rows->quantity, rows->firstQuantity, rows->distance)};
        };
        return cells;
    };
    return appendix;
}

std::vector<Report> build() {
    const TotalColumn tolls{"M_GL", "路桥费", V::Money, true, 70};
    std::vector<Report> all;
    // The third field is true only for the operation report, the one whose export needs a right;
    // the loop at the end turns this into exportForEveryone.
    all.push_back({"TfrmBB_DD", "用车报表", false,
                   report("UDD", "用车报表",
                          {
                              {"用车日期", F::DateRange, "DDDate"},
                              {"用车类型", F::Lookup, "DDType", L::UseType},
                              {"车  牌  号", F::Lookup, "CarNum", L::Car},
                              {"驾  驶  员", F::Lookup, "DName", L::Driver},
                              {"部门名称", F::Lookup, "PName", L::Department},
                              {"使  用  人", F::Lookup, "PrName", L::Person},
                              {"用车单号", F::Text, "theNum"},
                              {"具体事宜", F::Text, "DMemo"},
                              {"出  发  地", F::Text, "BName"},
                              {"目  的  地", F::Text, "MName"},
                              {"返  回  地", F::Text, "FName"},
                              {"出发日期", F::Date, "BDate", L::Department, DateStart::MonthBeforeLogin},
                              {"返回日期", F::Date, "FDate", L::Department, DateStart::Login},
                              {"备        注", F::Text, "Remark"},
                          },
                          {{"DDType", "用车类型"},
                           {"CarNum", "车牌号"},
                           {"DName", "驾驶员", 80},
                           {"PName", "部门名称", 80},
                           {"PrName", "使用人", 80}},
                          "用车次数", "用车次数：", 70,
                          {tolls,
                           {"M_TC", "停车费", V::Money, true, 70},
                           {"M_QT", "其它费用", V::Money, true, 70},
                           {trip::kDistance, "里程数", V::Int, true, 80},
                           {trip::kRunningCost, "成本费", V::Money, true, 80},
                           {trip::kVehicleUseTotal, "合计", V::Money, true, 80},
                           {"DMin", "用时分钟", V::Int, true, 70}},
                          trip::kVehicleUseTotal)});
    all.push_back({"TfrmBB_FY", "费用报表", false,
                   report("UFY", "费用报表",
                          {
                              {"费用日期", F::DateRange, "FYDate"},
                              {"车  牌  号", F::Lookup, "CarNum", L::Car},
                              {"驾  驶  员", F::Lookup, "DName", L::Driver},
                              {"费用名称", F::Lookup, "FYName", L::Expense},
                              {"付费方式", F::Lookup, "MType", L::PayType},
                          },
                          {{"CarNum", "车牌号"}, {"DName", "驾驶员"}, {"FYName", "费用名称"}, {"MType", "付费方式"}},
                          "费用次数", "费用次数：", 80, {{"M_FY", "付费金额", V::Money, true, 80}}, "M_FY")});
    all.push_back({"TfrmBB_WX", "维修报表", false,
                   report("UWX", "维修报表",
                          {
                              {"维修日期", F::DateRange, "WXDate"},
                              {"车  牌  号", F::Lookup, "CarNum", L::Car},
                              {"驾  驶  员", F::Lookup, "DName", L::Driver},
                              {"付费方式", F::Lookup, "MType", L::PayType},
                              {"备        注", F::Text, "Remark"},
                              {"维修单号", F::Text, "theNum"},
                              {"修  理  厂", F::Lookup, "theXLC", L::RepairShop},
                          },
                          {{"CarNum", "车牌号"}, {"DName", "驾驶员", 100}, {"theXLC", "修理厂", 100},
                           {"MType", "付费方式", 100}},
                          "维修次数", "维修次数：", 80,
                          {{"MPJ", "配件费", V::Money, true, 80},
                           {"MGS", "工时费", V::Money, true, 80},
                           {"MHJ", "合计金额", V::Money, true, 80}},
                          "MHJ")});
    all.push_back({"TfrmBB_JY", "加油报表", false,
                   report("UJY", "加油报表",
                          {
                              {"加油日期", F::DateRange, "JYDate"},
                              {"车  牌  号", F::Lookup, "CarNum", L::Car},
                              {"驾  驶  员", F::Lookup, "DName", L::Driver},
                              {"油        品", F::Lookup, "JYType", L::Oil},
                              {"类        型", F::Choice, "theType", L::Department, DateStart::MonthBeforeLogin,
                               {"加油卡", "现金"}, {}, ""},
                          },
                          {{"CarNum", "车牌号"}, {"DName", "驾驶员"}, {"JYType", "油品"}, {"theType", "类型"}},
                          "加油次数", "加油次数：", 80,
                          {{"M_Count", "数量", V::Money, true, 80}, {"M_JY", "金额", V::Money, true, 80}}, "M_JY")});
    // The operation report takes its summed columns from trip::operationTotals and orders its
    // groups by operation profit. Its count column width is 0.
    all.push_back({"TfrmBB_YY", "营运报表", true,
                   report("UYY", "营运报表",
                          {
                              {"营运日期", F::DateRange, "YYDate"},
                              {"营运类型", F::Lookup, "YYType", L::OpType},
                              {"车  牌  号", F::Lookup, "CarNum", L::Car},
                              {"驾  驶  员", F::Lookup, "DName", L::Driver},
                              {"客户名称", F::Lookup, "GName", L::Guest},
                              {"货物名称", F::Text, "HName"},
                              {"营运单号", F::Text, "theNum"},
                              {"收款方式", F::Lookup, "MType", L::PayType},
                              {"出  发  地", F::Text, "BName"},
                              {"目  的  地", F::Text, "MName"},
                              {"返  回  地", F::Text, "FName"},
                              {"备        注", F::Text, "Remark"},
                          },
                          {{"YYType", "营运类型"}, {"CarNum", "车牌号"}, {"DName", "驾驶员", 80}, {"GName", "客户名称", 100}},
                          "营运次数", "营运次数：", 0,
                          trip::operationTotals(60),
                          trip::kOperationProfit)});
    all.push_back({"TfrmBB_YB", "燃油补贴报表", false,
                   report("UYB", "燃油补助报表",
                          {
                              {"油补日期", F::DateRange, "YBDate"},
                              {"部门名称", F::Lookup, "DName", L::Department},
                              {"姓        名", F::Lookup, "PName", L::Person},
                              {"付费方式", F::Lookup, "MType", L::PayType},
                              {"备        注", F::Text, "Remark"},
                          },
                          {{"DName", "部门名称"}, {"PName", "姓名"}, {"MType", "付费方式"}},
                          "油补次数", "油补次数：", 80, {{"M_YB", "油补金额", V::Money, true, 80}}, "M_YB")});
    for (Report& r : all)
        r.list.offers.exportForEveryone = !r.exportNeedsRight;
    // The appendix is attached by window class after all the lists are built, so only the refuel
    // report's export gains the three fuel columns.
    for (Report& r : all)
        if (r.windowClass == "TfrmBB_JY")
            r.list.exportAppendix = fuelConsumption();
    return all;
}

} // namespace

// The reports are built once. The returned reference, and every pointer that findReport returns
// into it, stay valid for the rest of the program.
const std::vector<Report>& reports() {
    static const std::vector<Report> all = build();
    return all;
}

// A linear search by window class that returns nullptr when no report matches.
const Report* findReport(std::string_view windowClass) {
    for (const Report& r : reports())
        if (r.windowClass == windowClass)
            return &r;
    return nullptr;
}

} // namespace korvane
