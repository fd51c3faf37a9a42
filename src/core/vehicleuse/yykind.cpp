/*
 * Builds one description of the operation document list from the UYY table and derives three
 * variants from it. build() fills a DocKind with the following parts: the filters, the display
 * columns, the trip totals and the export layout. yyKind() keeps that result in a function-local
 * static, so it is built on the first call and then shared. The manage, query and print accessors
 * each copy that base through offering() with their own switches, so they always reach yyKind()
 * first.
 */
#include "core/vehicleuse/yykind.h"

#include "core/data/tripformulas.h"

namespace korvane {

namespace {

using V = ValueType;
using F = FilterKind;
using L = LookupList;

DocKind build() {
    DocKind k;
    k.source = documentTable("UYY");
    k.printKind = "YY";
    // Each filter pairs a caption with a filter kind and a field; Lookup filters also name the
    // list their choices come from.
    k.filters = {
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
        {"车队名称", F::Lookup, "CDName", L::Fleet},
    };
    // Entries are field, caption, then optionally a width and a value type; the four trip:: names
    // are the distance, running cost, cost total and profit computed by the trip formulas, not
    // stored fields.
    k.columns = {
        {"theNum", "营运单号"},
        {"YYDate", "营运日期"},
        {"YYType", "营运类型"},
        {"CDName", "车队名称", 80},
        {"CarNum", "车牌号"},
        {"DName", "驾驶员", 80},
        {"GName", "客户名称", 100},
        {"HName", "货物名称", 80},
        {"M_YF", "运费", 60, V::Money},
        {"MType", "收费方式"},
        {"M_RY", "燃油费", 60, V::Money},
        {"M_GL", "路桥费", 60, V::Money},
        {"M_TC", "停车费", 60, V::Money},
        {"M_XC", "洗车费", 60, V::Money},
        {"M_ETC", "ETC费", 60, V::Money},
        {"M_WB", "维保费", 60, V::Money},
        {"M_ZS", "住宿费", 60, V::Money},
        {"M_CY", "餐饮费", 60, V::Money},
        {"M_QT", "其它费用", 60, V::Money},
        {"DQT", "费用说明", 80},
        {"BName", "出发地", 80},
        {"BDate", "出发日期"},
        {"BT", "出发时间"},
        {"BCount", "出发里程数", 0, V::Int},
        {"MName", "目的地", 160},
        {"FName", "返回地", 80},
        {"FDate", "返回日期"},
        {"FT", "返回时间"},
        {"FCount", "返回里程数", 0, V::Int},
        {"M_CB", "公里成本", 60, V::Rate},
        {trip::kDistance, "里程数", 0, V::Int},
        {trip::kRunningCost, "成本费", 60, V::Money},
        {trip::kOperationCosts, "合计", 60, V::Money},
        {trip::kOperationProfit, "利润", 60, V::Money},
        {"DMin", "用时分钟", 0, V::Int},
        {"Remark", "备注", 160},
    };
    k.totals = trip::operationTotals();
    k.countCaption = "营运记录：";
    k.exportTitle = "营运表";
    // sum(c) builds an ExportColumn with its third flag set, as the money columns, distance,
    // running cost, profit and minutes get; the entries with true as second flag are the number,
    // the dates and the times.
    auto sum = [](std::string_view c) { return ExportColumn{c, false, true}; };
    // Export entries follow the display columns one to one, in the same order; the cost total
    // spells out its flags because it also carries its own caption.
    k.exportColumns = {
        {"theNum", true},     {"YYDate", true},     {"YYType"},          {"CDName"},
        {"CarNum"},           {"DName"},            {"GName"},           {"HName"},
        sum("M_YF"),          {"MType"},            sum("M_RY"),         sum("M_GL"),
        sum("M_TC"),          sum("M_XC"),          sum("M_ETC"),        sum("M_WB"),
        sum("M_ZS"),          sum("M_CY"),          sum("M_QT"),         {"DQT"},
        {"BName"},            {"BDate", true},      {"BT", true},        {"BCount"},
        {"MName"},            {"FName"},            {"FDate", true},     {"FT", true},
        {"FCount"},           {"M_CB"},             sum(trip::kDistance), sum(trip::kRunningCost),
        {trip::kOperationCosts, false, true, "成本合计"}, sum(trip::kOperationProfit), sum("DMin"),
        {"Remark"},
    };
    return k;
}

} // namespace

const DocKind& yyKind() {
    // Initialised once, on first call, and thread-safe since C++11; every caller gets the same
    // object.
    static const DocKind kind = build();
    return kind;
}

const DocKind& yyManageKind() {
    // A copy of the base kind with modify and remove switched on; yyKind() is built first if it is
    // not yet.
    static const DocKind kind = offering(yyKind(), {.modify = true, .remove = true});
    return kind;
}

const DocKind& yyQueryKind() {
    static const DocKind kind = offering(yyKind(), {.exportList = true});
    return kind;
}

const DocKind& yyPrintKind() {
    static const DocKind kind = offering(yyKind(), {.printListed = true, .printCurrent = "打印当前选中营运单 &P"});
    return kind;
}

} // namespace korvane
