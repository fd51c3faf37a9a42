/*
 * Builds the vehicle-use list description over the UDD table once: its filters, list columns,
 * totals and export columns. It then derives the management, query and print variants by passing
 * that base through offering with different option sets. Each accessor keeps its result in a
 * function-local static, so the work runs on the first call only. The three variants call ddKind()
 * themselves, so the base is always built before any variant.
 */
#include "core/vehicleuse/ddkind.h"

#include "core/data/tripformulas.h"

namespace korvane {

namespace {

using V = ValueType;
using F = FilterKind;
using L = LookupList;

// Each filter row gives a caption, a filter kind and the column it filters; lookup rows also name
// the list they choose from. The departure and return date rows start at the month before the
// login date and at the login date.
DocKind build() {
    DocKind k;
    k.source = documentTable("UDD");
    k.printKind = "DD";
    k.filters = {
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
        {"出发日期", F::Date, "BDate", L::Department, DateStart::MonthBeforeLogin},
        {"返回日期", F::Date, "FDate", L::Department, DateStart::Login},
        {"车队名称", F::Lookup, "CDName", L::Fleet},
    };
    // Column entries give the column, its caption, then an optional width and value type. The
    // distance, running cost and total columns are named by the trip::k constants rather than
    // literal column names.
    k.columns = {
        {"theNum", "用车单号"},
        {"DDDate", "用车日期"},
        {"DDType", "用车类型"},
        {"CDName", "车队名称", 80},
        {"CarNum", "车牌号"},
        {"DName", "驾驶员", 80},
        {"PName", "部门名称", 80},
        {"PrName", "使用人", 80},
        {"DMemo", "具体事宜", 80},
        {"M_GL", "路桥费", 60, V::Money},
        {"M_TC", "停车费", 60, V::Money},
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
        {trip::kDistance, "里程数", 60, V::Int},
        {trip::kRunningCost, "成本费", 60, V::Money},
        {trip::kVehicleUseTotal, "合计", 80, V::Money},
        {"DMin", "用时分钟", 60, V::Int},
        {"Remark", "备注", 120},
    };
    // The totals cover the three fees, distance, running cost, overall total and minutes; only
    // distance and minutes are marked Int.
    k.totals = {
        {"M_GL", "路桥费"},
        {"M_TC", "停车费"},
        {"M_QT", "其它费用"},
        {trip::kDistance, "里程数", V::Int},
        {trip::kRunningCost, "成本费"},
        {trip::kVehicleUseTotal, "合计"},
        {"DMin", "用时分钟", V::Int},
    };
    k.countCaption = "用车记录：";
    k.exportTitle = "用车表";
    // The sheet has the same 28 columns as the list, in the same order. The first flag is set on
    // the number, dates and times. The second flag is set on exactly the seven columns the totals
    // row covers.
    k.exportColumns = {
        {"theNum", true},  {"DDDate", true}, {"DDType"},         {"CDName"},          {"CarNum"},
        {"DName"},         {"PName"},        {"PrName"},         {"DMemo"},           {"M_GL", false, true},
        {"M_TC", false, true}, {"M_QT", false, true}, {"DQT"},   {"BName"},           {"BDate", true},
        {"BT", true},      {"BCount"},       {"MName"},          {"FName"},           {"FDate", true},
        {"FT", true},      {"FCount"},       {"M_CB"},           {trip::kDistance, false, true},
        {trip::kRunningCost, false, true},   {trip::kVehicleUseTotal, false, true},
        {"DMin", false, true}, {"Remark"},
    };
    return k;
}

} // namespace

// A function-local static is initialised once, on the first call, and C++ makes that
// initialisation thread-safe; later calls return the same object.
const DocKind& ddKind() {
    static const DocKind kind = build();
    return kind;
}

const DocKind& ddManageKind() {
    // The management variant adds modify, remove, and modify on double click.
    static const DocKind kind = offering(ddKind(), {.modify = true, .remove = true, .doubleClickModifies = true});
    return kind;
}

const DocKind& ddQueryKind() {
    static const DocKind kind = offering(ddKind(), {.exportList = true});
    return kind;
}

const DocKind& ddPrintKind() {
    // printCurrent carries the caption of the button that prints the selected document.
    static const DocKind kind =
        offering(ddKind(), {.printListed = true, .printCurrent = "打印当前选中用车单 &P"});
    return kind;
}

} // namespace korvane
