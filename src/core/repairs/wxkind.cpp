/*
 * Defines, once each, the list definitions of repair documents and of their lines. build() gives
 * the UWX header list: filters, columns, totals of the three fee columns, export columns, and a
 * detail pane with the current document's UWX_List lines found through its number. wxManageKind,
 * wxQueryKind and wxPrintKind start from wxKind() and add what offering grants them; the print
 * kind also replaces its actions with one print button. buildLines() gives a separate list of the
 * lines joined to their live headers.
 */
#include "core/repairs/wxkind.h"

namespace korvane {

namespace {

using V = ValueType;
using F = FilterKind;
using L = LookupList;

DocKind build() {
    DocKind k;
    k.source = documentTable("UWX");
    // "WX" is the repair code that documentKindFromCode maps to DocumentKind::WX.
    k.printKind = "WX";
    k.filters = {
        {"维修日期", F::DateRange, "WXDate"},
        {"车  牌  号", F::Lookup, "CarNum", L::Car},
        {"驾  驶  员", F::Lookup, "DName", L::Driver},
        {"付费方式", F::Lookup, "MType", L::PayType},
        {"备        注", F::Text, "Remark"},
        {"维修单号", F::Text, "theNum"},
        {"修  理  厂", F::Lookup, "theXLC", L::RepairShop},
        {"车队名称", F::Lookup, "FName", L::Fleet},
    };
    k.columns = {
        {"theNum", "维修单号"},
        {"WXDate", "维修日期"},
        {"FName", "车队名称", 100},
        {"CarNum", "车牌号"},
        {"DName", "驾驶员", 100},
        {"CarLC", "里程表数", 0, V::Int},
        {"theXLC", "修理厂", 100},
        {"MPJ", "配件费", 80, V::Money},
        {"MGS", "工时费", 80, V::Money},
        {"MHJ", "合计金额", 80, V::Money},
        {"MType", "付费方式"},
        {"Remark", "备注", 160},
    };
    k.totals = {{"MPJ", "配件费"}, {"MGS", "工时费"}, {"MHJ", "合计金额"}};
    k.countCaption = "维修记录：";
    k.exportTitle = "维修表";
    // The helper marks an export column with its third field true; here it is used for the three
    // fee columns.
    auto sum = [](std::string_view c) { return ExportColumn{c, false, true}; };
    k.exportColumns = {{"theNum", true}, {"WXDate", true}, {"FName"}, {"CarNum"}, {"DName"},  {"CarLC"},
                       {"theXLC"},       sum("MPJ"),       sum("MGS"), sum("MHJ"), {"MType"}, {"Remark"}};
    // The lines of the current document, found by its number.
    k.detail = DetailPane{"UWX_List",
                          "theNum = (SELECT theNum FROM UWX WHERE ID = ?)",
                          "theBH, ID",
                          {{"theNum", "维修单号"},
                           {"theName", "配件名称"},
                           {"theUnit", "单位"},
                           {"thePrice", "单价", 60, V::Money},
                           {"theCount", "数量", 0, V::Int},
                           {"theSum", "金额", 80, V::Money},
                           {"Remark", "备注"}}};
    return k;
}

DocKind buildLines() {
    DocKind k;
    // Only lines whose header is live are listed. Every column is qualified with its table because
    // both tables have theNum and Remark.
    k.source = {"UWX_List INNER JOIN UWX ON UWX_List.theNum = UWX.theNum", "UWX.theDel = '否'", ""};
    // Newest document number first, then each document's lines in line order.
    k.order = "UWX_List.theNum DESC, UWX_List.theBH";
    // The part-name filter matches either the name or the initials stored in thePY, which
    // saveRepair derives from the cut name.
    k.filters = {
        {"维修日期", F::DateRange, "UWX.WXDate"},
        {"车  牌  号", F::Lookup, "UWX.CarNum", L::Car},
        {"驾  驶  员", F::Lookup, "UWX.DName", L::Driver},
        {.caption = "配件名称", .kind = F::NameOrInitials, .column = "UWX_List.theName",
         .column2 = "UWX_List.thePY"},
        {"维修单号", F::Text, "UWX_List.theNum"},
        {"备        注", F::Text, "UWX_List.Remark"},
        {"修  理  厂", F::Lookup, "UWX.theXLC", L::RepairShop},
        {"车队名称", F::Lookup, "UWX.FName", L::Fleet},
    };
    k.columns = {
        {"UWX_List.theNum", "维修单号"},
        {"UWX.WXDate", "维修日期"},
        {"UWX.FName", "车队名称", 100},
        {"UWX.CarNum", "车牌号"},
        {"UWX.DName", "驾驶员", 100},
        {"UWX.CarLC", "里程表数", 0, V::Int},
        {"UWX.theXLC", "修理厂", 100},
        {"UWX_List.theName", "配件名称", 160},
        {"UWX_List.theUnit", "单位"},
        {"UWX_List.thePrice", "单价", 60, V::Money},
        {"UWX_List.theCount", "数量", 0, V::Int},
        {"UWX_List.theSum", "金额", 80, V::Money},
        {"UWX_List.Remark", "备注", 120},
    };
    k.totals = {{"UWX_List.theCount", "数量", V::Int}, {"UWX_List.theSum", "金额"}};
    k.countCaption = "维修明细记录：";
    k.exportTitle = "维修明细表";
    k.exportColumns = {{"UWX_List.theNum", true},
                       {"UWX.WXDate", true},
                       {"UWX.FName"},
                       {"UWX.CarNum"},
                       {"UWX.DName"},
                       {"UWX.CarLC"},
                       {"UWX.theXLC"},
                       {"UWX_List.theName"},
                       {"UWX_List.theUnit"},
                       {"UWX_List.thePrice"},
                       {"UWX_List.theCount", false, true},
                       {"UWX_List.theSum", false, true},
                       {"UWX_List.Remark"}};
    k.offers = {.exportList = true};
    return k;
}

} // namespace

// Built on first use and shared; the other repair kinds copy it through offering.
const DocKind& wxKind() {
    static const DocKind kind = build();
    return kind;
}

const DocKind& wxManageKind() {
    static const DocKind kind = offering(wxKind(), {.modify = true, .remove = true});
    return kind;
}

const DocKind& wxQueryKind() {
    static const DocKind kind = offering(wxKind(), {.exportList = true});
    return kind;
}

const DocKind& wxPrintKind() {
    static const DocKind kind = [] {
        // The action list is replaced rather than extended, so this kind has exactly one action,
        // the print action, shown as a button and not in the menu.
        DocKind k = offering(wxKind(), {.printCurrent = "打印 &P"});
        k.actions = {{.id = kWxPrintAction, .caption = "打印", .button = true, .menu = false}};
        return k;
    }();
    return kind;
}

const DocKind& wxLinesKind() {
    static const DocKind kind = buildLines();
    return kind;
}

} // namespace korvane
