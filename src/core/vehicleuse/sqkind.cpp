/*
 * Builds the application list descriptions over the USQ table from one base, with or without the
 * fleet filter and column. The management kind adds modify and delete, each guarded by the
 * approval check. The approval kind adds an approval radio filter and two actions. The use kind
 * limits rows to approved, unused applications. The query and print kinds, built without the
 * fleet, add approval and use choice filters and the export columns. Every kind is built once and
 * kept in a function-local static.
 */
#include "core/vehicleuse/sqkind.h"

#include "core/vehicleuse/sqentry.h"

namespace korvane {

namespace {

using V = ValueType;
using F = FilterKind;
using L = LookupList;

// The filter rows every application list has, in their order; the
// management, approval and use windows end with the fleet.
std::vector<FilterRow> commonFilters() {
    // A new vector is returned on every call, so each kind can append to or insert into its own
    // copy.
    return {
        {"申请日期", F::DateRange, "SQDate"},
        {"用车类型", F::Lookup, "SQType", L::UseType},
        {"车  牌  号", F::Lookup, "CarNum", L::Car},
        {"驾  驶  员", F::Lookup, "DName", L::Driver},
        {"部门名称", F::Lookup, "PName", L::Department},
        {"申  请  人", F::Lookup, "PrName", L::Person},
        {"申请单号", F::Text, "theNum"},
        {"具体事宜", F::Text, "DMemo"},
        {"出  发  地", F::Text, "BName"},
        {"目  的  地", F::Text, "MName"},
        {"返  回  地", F::Text, "FName"},
        {"备        注", F::Text, "Remark"},
    };
}

// base appends this last when withFleet is set; sqApproveKind relies on that position to insert
// before it.
const FilterRow kFleetFilter{"车队名称", F::Lookup, "CDName", L::Fleet};

// The list columns; the query and print windows show no fleet.
std::vector<ListColumn> columns(bool withFleet) {
    std::vector<ListColumn> c = {
        {"theNum", "申请单号"},
        {"SQDate", "申请日期"},
        {"SQType", "用车类型"},
        {"CDName", "车队名称", 80},
        {"CarNum", "车牌号"},
        {"DName", "驾驶员", 80},
        {"PName", "部门名称", 80},
        {"PrName", "申请人", 80},
        {"DMemo", "具体事宜", 80},
        {"theSH", "审核"},
        {"theSHR", "审核人"},
        {"SHDate", "审核日期"},
        {"theYC", "用车"},
        {"YCDate", "用车日期"},
        {"BName", "出发地", 80},
        {"BDate", "出发日期"},
        {"BT", "出发时间"},
        {"MName", "目的地", 160},
        {"FName", "返回地", 80},
        {"FDate", "返回日期"},
        {"FT", "返回时间"},
        {"DMin", "用时分钟", 60, V::Int},
        {"Remark", "备注", 160},
    };
    // Index 3 is the CDName column above. Moving columns in that list means changing this index,
    // or another column will be dropped.
    if (!withFleet)
        c.erase(c.begin() + 3);
    return c;
}

DocKind base(bool withFleet) {
    DocKind k;
    k.source = documentTable("USQ");
    k.printKind = "SQ";
    k.filters = commonFilters();
    if (withFleet)
        k.filters.push_back(kFleetFilter);
    k.columns = columns(withFleet);
    k.countCaption = "申请记录：";
    return k;
}

// The guard captures only the message pointer; all three messages are inline constexpr literals
// with static storage.
DocGuard approvedRefuses(const char* message) {
    return [message](Database& db, std::int64_t id) { return refuseIfApproved(db, id, message); };
}

} // namespace

const DocKind& sqManageKind() {
    static const DocKind kind = [] {
        DocKind k = base(true);
        // The offers are set directly here, not through offering, so the two guards can be
        // attached to the same object.
        k.offers = {.modify = true, .remove = true};
        k.modifyGuard = approvedRefuses(kApprovedNoModify);
        k.deleteGuard = approvedRefuses(kApprovedNoDelete);
        return k;
    }();
    return kind;
}

const DocKind& sqApproveKind() {
    static const DocKind kind = [] {
        DocKind k = base(true);
        // Either button ticks the row and queries at once: the first query
        // lists the applications still waiting for approval.
        k.filters.insert(k.filters.end() - 1, FilterRow{"审        核", F::Radio, "theSH", L::Department,
                                                        DateStart::MonthBeforeLogin, {"是", "否"}, {}, "否",
                                                        {}, true});
        k.actions = {
            {kApproveAction, "审核 &S", true, true, ListAction::Right::None, true, "审核"},
            {kCancelApprovalAction, "取消审核 &Q", false, true},
        };
        return k;
    }();
    return kind;
}

const DocKind& sqUseKind() {
    static const DocKind kind = [] {
        DocKind k = base(true);
        // Two fixed conditions limit the list to applications that are approved and not yet used.
        k.conditions = {"theSH = '是'", "theYC = '否'"};
        // The raw hour and minute columns, left out of every other application list, are added as
        // Int columns captioned by their own names, with the last flag set.
        for (std::string_view hidden : {"BTime", "FTime", "BMin", "FMin"})
            k.columns.push_back({hidden, hidden, 0, V::Int, true});
        k.actions = {{kUseAction, "用车 &U", true, true, ListAction::Right::None, true, "用车"}};
        return k;
    }();
    return kind;
}

namespace {

// The query and print kinds both start from this. Both choice filters open on "是", and both kinds
// lack the fleet filter and column.
DocKind queryBase() {
    DocKind k = base(false);
    k.filters.push_back({"审        核", F::Choice, "theSH", L::Department, DateStart::MonthBeforeLogin,
                         {"是", "否"}, {}, "是"});
    k.filters.push_back({"用        车", F::Choice, "theYC", L::Department, DateStart::MonthBeforeLogin,
                         {"是", "否"}, {}, "是"});
    k.exportTitle = "申请表";
    // The list's 用车 and 用车日期 stay out of the sheet; no 合计 row.
    k.exportColumns = {
        {"theNum", true}, {"SQDate", true}, {"SQType"},       {"CarNum"},     {"DName"},
        {"PName"},        {"PrName"},       {"DMemo"},        {"theSH"},      {"theSHR"},
        {"SHDate", true}, {"BName"},        {"BDate", true},  {"BT", true},   {"MName"},
        {"FName"},        {"FDate", true},  {"FT", true},     {"DMin"},       {"Remark"},
    };
    return k;
}

} // namespace

const DocKind& sqQueryKind() {
    // queryBase runs separately for the query and print kinds, so each gets its own copy of the
    // filters and columns.
    static const DocKind kind = offering(queryBase(), {.exportList = true});
    return kind;
}

const DocKind& sqPrintKind() {
    static const DocKind kind = offering(queryBase(), {.printListed = true, .printCurrent = "打印当前选中申请单 &P"});
    return kind;
}

} // namespace korvane
