#include "core/vehicleuse/ddkind.h"

#include "core/data/tripformulas.h"

namespace korvane {

namespace {

using V = ValueType;
using F = FilterKind;
using L = LookupList;

DocKind build() {
    DocKind k;
    k.table = "UDD";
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
    k.exportColumns = {
        {"用车单号", "用车单号", true},   {"用车日期", "用车日期", true}, {"用车类型", "用车类型"},
        {"车队名称", "车队名称"},         {"车牌号", "车牌号"},           {"驾驶员", "驾驶员"},
        {"部门名称", "部门名称"},         {"使用人", "使用人"},           {"具体事宜", "具体事宜"},
        {"路桥费", "路桥费", false, true}, {"停车费", "停车费", false, true},
        {"其它费用", "其它费用", false, true}, {"费用说明", "费用说明"}, {"出发地", "出发地"},
        {"出发日期", "出发日期", true},   {"出发时间", "出发时间", true}, {"出发里程数", "出发里程数"},
        {"目的地", "目的地"},             {"返回地", "返回地"},           {"返回日期", "返回日期", true},
        {"返回时间", "返回时间", true},   {"返回里程数", "返回里程数"},   {"公里成本", "公里成本"},
        {"里程数", "里程数", false, true}, {"成本费", "成本费", false, true}, {"合计", "合计", false, true},
        {"用时分钟", "用时分钟", false, true}, {"备注", "备注"},
    };
    return k;
}

} // namespace

const DocKind& ddKind() {
    static const DocKind kind = build();
    return kind;
}

} // namespace korvane
