#include "core/reports/reportkinds.h"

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
    k.columns = keys;
    Grouping g;
    for (const ListColumn& c : keys)
        g.keys.push_back(c.expr);
    // The summed columns, which the grouped rows show as their totals.
    for (const TotalColumn& t : totals)
        k.columns.push_back({t.expr, t.caption, t.width, t.type, true});
    g.countCaption = countCaption;
    g.orderByTotal = orderBy;
    g.countWidth = countWidth;
    g.countsDocuments = true;
    k.grouping = g;
    k.totals = std::move(totals);
    k.countCaption = footerCount;
    k.exportTitle = title;
    for (const ListColumn& c : keys)
        k.exportColumns.push_back({c.expr});
    k.exportColumns.push_back({kGroupCount, false, true});
    for (const TotalColumn& t : k.totals)
        k.exportColumns.push_back({t.expr, false, true, t.expr == trip::kOperationCosts ? "成本合计" : ""});
    k.offers = {.exportList = true};
    return k;
}

std::vector<Report> build() {
    const TotalColumn tolls{"M_GL", "路桥费", V::Money, true, 70};
    std::vector<Report> all;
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
                          {{"M_YF", "运费", V::Money, true, 60},
                           {"M_RY", "燃油费", V::Money, true, 60},
                           {"M_GL", "路桥费", V::Money, true, 60},
                           {"M_TC", "停车费", V::Money, true, 60},
                           {"M_XC", "洗车费", V::Money, false, 60},
                           {"M_ETC", "ETC费", V::Money, false, 60},
                           {"M_WB", "维保费", V::Money, false, 60},
                           {"M_ZS", "住宿费", V::Money, false, 60},
                           {"M_CY", "餐饮费", V::Money, false, 60},
                           {"M_QT", "其它费用", V::Money, true, 60},
                           {trip::kDistance, "里程数", V::Int},
                           {trip::kRunningCost, "成本费", V::Money, true, 60},
                           {trip::kOperationCosts, "合计", V::Money, true, 60},
                           {trip::kOperationProfit, "利润", V::Money, true, 60},
                           {"DMin", "用时分钟", V::Int}},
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
    return all;
}

} // namespace

const std::vector<Report>& reports() {
    static const std::vector<Report> all = build();
    return all;
}

const Report* findReport(std::string_view windowClass) {
    for (const Report& r : reports())
        if (r.windowClass == windowClass)
            return &r;
    return nullptr;
}

} // namespace korvane
