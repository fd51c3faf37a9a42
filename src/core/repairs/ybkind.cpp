/*
 * Describes the fuel-subsidy list over UYB once, then derives the management, query and print
 * variants from it through offering. Each accessor builds its DocKind on the first call into a
 * function-local static and returns that same object afterwards.
 */
#include "core/repairs/ybkind.h"

namespace korvane {

namespace {

using F = FilterKind;
using L = LookupList;

DocKind build() {
    DocKind k;
    k.source = documentTable("UYB");
    k.printKind = "YB";
    k.filters = {
        {"油补日期", F::DateRange, "YBDate"},
        {"部门名称", F::Lookup, "DName", L::Department},
        {"姓        名", F::Lookup, "PName", L::Person},
        {"付费方式", F::Lookup, "MType", L::PayType},
        {"备        注", F::Text, "Remark"},
        {"油补单号", F::Text, "theNum"},
    };
    k.columns = {
        {"theNum", "油补单号"},
        {"YBDate", "油补日期"},
        {"DName", "部门名称"},
        {"PName", "姓名"},
        {"M_YB", "油补金额", 80, ValueType::Money},
        {"MType", "付费方式"},
        {"Remark", "备注"},
    };
    // The footer carries one total, the subsidy amount, under the 油补金额 caption.
    k.totals = {{"M_YB", "油补金额"}};
    k.countCaption = "记录：";
    k.exportTitle = "燃油补助表";
    // Document number and date are exported as kept text, and the amount is the only summed export
    // column, matching the true flags set in report() of the report kinds.
    k.exportColumns = {{"theNum", true}, {"YBDate", true}, {"DName"}, {"PName"},
                       {"M_YB", false, true}, {"MType"}, {"Remark"}};
    return k;
}

} // namespace

const DocKind& ybKind() {
    static const DocKind kind = build();
    return kind;
}

const DocKind& ybManageKind() {
    static const DocKind kind = offering(ybKind(), {.modify = true, .remove = true});
    return kind;
}

const DocKind& ybQueryKind() {
    static const DocKind kind = offering(ybKind(), {.exportList = true});
    return kind;
}

const DocKind& ybPrintKind() {
    static const DocKind kind = offering(ybKind(), {.printListed = true, .printCurrent = "打印当前选中燃油补贴单 &P"});
    return kind;
}

} // namespace korvane
