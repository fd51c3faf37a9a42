/*
 * Defines the statistics windows as data and turns one of them into a document kind for grouped
 * display and export. build assembles every definition, statistics keeps them in a function-local
 * static, and findStatistic looks one up by window class. statisticKind combines a definition with
 * the grouping item chosen for it into a DocKind whose rows are grouped by that item, counted and
 * summed. The references and pointers handed out stay valid for the rest of the program.
 */
#include "core/statistics/statistics.h"

#include "core/data/tripformulas.h"

namespace korvane {

namespace {

using V = ValueType;
using F = FilterKind;
using L = LookupList;

// A refuel paid by card is stored with the payment kind (theType) 加油卡
// and no payment method; an older or imported one may carry the card in
// the method instead. The option finds both.
constexpr std::string_view kCardRefuels = "theType = '加油卡' OR MType = '加油卡'";

// The month and year grouping items cut the date text with SQL substr, which counts from 1:
// substr('2024-03-15', 1, 7) gives "2024-03" and substr(..., 1, 4) gives "2024".
std::vector<Statistic> build() {
    std::vector<Statistic> all;
    // The caption after the grouping items, 部门名称 here, is one of their captions; statisticItem
    // falls back to that item. Distance, running cost and the total are expressions from
    // tripformulas.h rather than plain columns.
    all.push_back({"TfrmTJ_DD", "用车统计", "UDD",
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
                       {"备        注", F::Text, "Remark"},
                       {"车队名称", F::Lookup, "CDName", L::Fleet},
                   },
                   {{"用车单号", "theNum"},
                    {"用车日期", "DDDate"},
                    {"用车月份", "substr(DDDate, 1, 7)", true},
                    {"用车年份", "substr(DDDate, 1, 4)", true},
                    {"用车类型", "DDType"},
                    {"车队名称", "CDName"},
                    {"车牌号", "CarNum"},
                    {"驾驶员", "DName"},
                    {"部门名称", "PName"},
                    {"使用人", "PrName"},
                    {"具体事宜", "DMemo"},
                    {"出发地", "BName"},
                    {"目的地", "MName"},
                    {"返回地", "FName"}},
                   "部门名称", "用车次数", "用车次数：", 80,
                   {{"M_GL", "路桥费", V::Money, true, 80},
                    {"M_TC", "停车费", V::Money, true, 80},
                    {"M_QT", "其它费用", V::Money, true, 80},
                    {trip::kDistance, "里程数", V::Int, true, 80},
                    {trip::kRunningCost, "成本费", V::Money, true, 80},
                    {trip::kVehicleUseTotal, "合计", V::Money, true, 80},
                    {"DMin", "用时分钟", V::Int, true, 80}},
                   "用车统计表", trip::kVehicleUseTotal});
    // M_FY is both the only summed column and the last argument.
    all.push_back({"TfrmTJ_FY", "费用统计", "UFY",
                   {
                       {"费用日期", F::DateRange, "FYDate"},
                       {"车  牌  号", F::Lookup, "CarNum", L::Car},
                       {"驾  驶  员", F::Lookup, "DName", L::Driver},
                       {"费用名称", F::Lookup, "FYName", L::Expense},
                       {"付费方式", F::Lookup, "MType", L::PayType},
                       {"备        注", F::Text, "Remark"},
                       {"费用单号", F::Text, "theNum"},
                   },
                   {{"费用单号", "theNum"},
                    {"费用日期", "FYDate"},
                    {"费用月份", "substr(FYDate, 1, 7)", true},
                    {"费用年份", "substr(FYDate, 1, 4)", true},
                    {"车队名称", "FName"},
                    {"车牌号", "CarNum"},
                    {"驾驶员", "DName"},
                    {"费用名称", "FYName"},
                    {"付费方式", "MType"}},
                   "费用名称", "费用次数", "费用次数：", 80, {{"M_FY", "付费金额", V::Money, true, 80}}, "费用统计表", "M_FY"});
    all.push_back({"TfrmTJ_WX", "维修统计", "UWX",
                   {
                       {"维修日期", F::DateRange, "WXDate"},
                       {"车  牌  号", F::Lookup, "CarNum", L::Car},
                       {"驾  驶  员", F::Lookup, "DName", L::Driver},
                       {"付费方式", F::Lookup, "MType", L::PayType},
                       {"备        注", F::Text, "Remark"},
                       {"维修单号", F::Text, "theNum"},
                       {"修  理  厂", F::Lookup, "theXLC", L::RepairShop},
                   },
                   {{"维修单号", "theNum"},
                    {"维修日期", "WXDate"},
                    {"维修月份", "substr(WXDate, 1, 7)", true},
                    {"维修年份", "substr(WXDate, 1, 4)", true},
                    {"车队名称", "FName"},
                    {"车牌号", "CarNum"},
                    {"驾驶员", "DName"},
                    {"修理厂", "theXLC"},
                    {"付费方式", "MType"}},
                   "车牌号", "维修次数", "维修次数：", 80,
                   {{"MPJ", "配件费", V::Money, true, 80},
                    {"MGS", "工时费", V::Money, true, 80},
                    {"MHJ", "合计金额", V::Money, true, 80}},
                   "维修统计表", "MHJ"});
    // Built as a named row so that option and optionCondition, which the braced rows do not set,
    // can be filled in before it joins the filter list.
    FilterRow payment{"付费方式", F::Lookup, "MType", L::PayType};
    payment.option = "加油卡";
    payment.optionCondition = kCardRefuels;
    all.push_back({"TfrmTJ_JY", "加油统计", "UJY",
                   {
                       {"加油日期", F::DateRange, "JYDate"},
                       {"车  牌  号", F::Lookup, "CarNum", L::Car},
                       {"驾  驶  员", F::Lookup, "DName", L::Driver},
                       {"加油类型", F::Lookup, "JYType", L::Oil},
                       payment,
                       {"备        注", F::Text, "Remark"},
                       {"加油单号", F::Text, "theNum"},
                   },
                   {{"加油单号", "theNum"},
                    {"加油日期", "JYDate"},
                    {"加油月份", "substr(JYDate, 1, 7)", true},
                    {"加油年份", "substr(JYDate, 1, 4)", true},
                    {"车队名称", "FName"},
                    {"车牌号", "CarNum"},
                    {"驾驶员", "DName"},
                    {"加油类型", "JYType"},
                    {"付费方式", "MType"}},
                   "车牌号", "加油次数", "加油次数：", 80,
                   {{"M_Count", "加油数量", V::Money, true, 80}, {"M_JY", "加油金额", V::Money, true, 80}},
                   "加油统计表", "M_JY"});
    // The operation statistic takes its summed columns from trip::operationTotals instead of
    // listing them.
    all.push_back({"TfrmTJ_YY", "营运统计", "UYY",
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
                   {{"营运单号", "theNum"},
                    {"营运日期", "YYDate"},
                    {"营运月份", "substr(YYDate, 1, 7)", true},
                    {"营运年份", "substr(YYDate, 1, 4)", true},
                    {"营运类型", "YYType"},
                    {"车队名称", "CDName"},
                    {"车牌号", "CarNum"},
                    {"驾驶员", "DName"},
                    {"客户名称", "GName"},
                    {"货物名称", "HName"},
                    {"收费方式", "MType"},
                    {"出发地", "BName"},
                    {"目的地", "MName"},
                    {"返回地", "FName"}},
                   "客户名称", "营运次数", "营运次数：", 60,
                   trip::operationTotals(80),
                   "营运统计表", trip::kOperationProfit});
    // In this table DName holds the department and PName the person, as the lookup lists of their
    // filters show.
    all.push_back({"TfrmTJ_YB", "燃油补助统计", "UYB",
                   {
                       {"油补日期", F::DateRange, "YBDate"},
                       {"部门名称", F::Lookup, "DName", L::Department},
                       {"姓        名", F::Lookup, "PName", L::Person},
                       {"付费方式", F::Lookup, "MType", L::PayType},
                       {"备        注", F::Text, "Remark"},
                       {"油补单号", F::Text, "theNum"},
                   },
                   {{"油补单号", "theNum"},
                    {"油补日期", "YBDate"},
                    {"油补月份", "substr(YBDate, 1, 7)", true},
                    {"油补年份", "substr(YBDate, 1, 4)", true},
                    {"部门名称", "DName"},
                    {"姓名", "PName"},
                    {"付费方式", "MType"}},
                   "姓名", "油补次数", "油补次数：", 80, {{"M_YB", "油补金额", V::Money, true, 80}}, "燃油补贴统计表", "M_YB"});
    return all;
}

} // namespace

const std::vector<Statistic>& statistics() {
    // Built on the first call; C++ initializes the static once even when first callers race. The
    // vector is const afterwards, so the addresses handed out stay valid.
    static const std::vector<Statistic> all = build();
    return all;
}

// A linear search over the definitions; nullptr when no window class matches.
const Statistic* findStatistic(std::string_view windowClass) {
    for (const Statistic& s : statistics())
        if (s.windowClass == windowClass)
            return &s;
    return nullptr;
}

// s.items must not be empty, because front() seeds the fallback. An exact caption wins at once;
// otherwise the item captioned s.defaultItem is used, else the first item. Example: an unknown
// caption in the vehicle-use statistic returns its 部门名称 item.
const StatisticItem& statisticItem(const Statistic& s, std::string_view itemCaption) {
    const StatisticItem* fallback = &s.items.front();
    for (const StatisticItem& item : s.items) {
        if (item.caption == itemCaption)
            return item;
        if (item.caption == s.defaultItem)
            fallback = &item;
    }
    return *fallback;
}

DocKind statisticKind(const Statistic& s, std::string_view itemCaption) {
    const StatisticItem& item = statisticItem(s, itemCaption);
    // The query's filters are copied from the definition.
    DocKind k;
    k.source = documentTable(s.table);
    k.queryCaption = "统计";
    k.filters = s.filters;
    // The chosen item's expression is the first column, the group column, at width 120.
    k.columns.push_back({item.expr, item.caption, 120});
    // The summed columns, which the grouped rows show as their totals.
    for (const TotalColumn& t : s.totals)
        k.columns.push_back({t.expr, t.caption, t.width, t.type, true});
    // Rows are grouped by the one item expression and ordered by it, and sums with no value show
    // as zero.
    Grouping g;
    g.keys = {item.expr};
    g.countCaption = s.countCaption;
    g.countWidth = s.countWidth;
    g.orderByKeys = true;
    g.countsDocuments = true;
    g.emptyTotalsAsZero = true;
    k.grouping = g;
    k.totals = s.totals;
    k.countCaption = s.footerCount;
    k.exportTitle = s.exportTitle;
    // The group value stays text in the sheet (a month "2024-03" is no
    // number), then the number of documents and every sum with its total.
    k.exportColumns.push_back({item.expr, true});
    k.exportColumns.push_back({kGroupCount, false, true});
    for (const TotalColumn& t : s.totals)
        k.exportColumns.push_back({t.expr, false, true});
    // Exporting the list is the only offer set; the other fields keep their defaults.
    k.offers = {.exportList = true};
    return k;
}

} // namespace korvane
