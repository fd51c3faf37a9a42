/*
 * Describes the three document lists (expense documents in UFY, refuel documents in UJY, fuel-card
 * top-ups in UCZ): their filters, grid columns, totals and export columns. Each base kind is built
 * once into a function-local static, and its management, query and print variants are copies made
 * by offering with a different set of actions. The refuel and top-up kinds also carry a delete
 * guard and an onDelete step that reverses what saving the document did to the card balances; the
 * expense kind has neither.
 */
#include "core/costs/costkinds.h"

#include "core/costs/cardbalance.h"

namespace korvane {

namespace {

using V = ValueType;
using F = FilterKind;
using L = LookupList;

// Widens the ID to the long long that the query parameters are bound as.
long long asParam(std::int64_t v) { return static_cast<long long>(v); }

// Refuses deleting a document that is flagged already. The document's lock
// makes a second clerk deleting it at the same moment wait for the first
// one's commit, and then see the flag.
DocGuard notDeletedYet(std::string_view table, std::string_view what) {
    // Copies both views into strings, so the returned guard does not depend on the caller's text
    // living on.
    return [table = std::string(table), what = std::string(what)](Database& db, std::int64_t id) {
        // The lock is taken before the flag is read. If the read came first, two clerks could both
        // see the flag unset and both delete the document, reversing its balances twice.
        db.lockUntilCommit("document " + table + " " + std::to_string(id));
        auto v = db.scalar("SELECT theDel FROM " + table + " WHERE ID = ?", {asParam(id)});
        // Only a row still holding the theDel value that the inserts write is let through. A
        // missing row or a NULL flag is refused as well, with the refusal naming no column.
        return v && v->toText() == "否" ? Refusal{} : Refusal{what + " 已经 删除！", ""};
    };
}

DocKind buildFy() {
    DocKind k;
    k.source = documentTable("UFY");
    k.printKind = "FY";
    // Each filter is a caption, a filter kind, the column it filters on and, for look-ups, the
    // list that offers the values.
    k.filters = {
        {"费用日期", F::DateRange, "FYDate"},
        {"车  牌  号", F::Lookup, "CarNum", L::Car},
        {"驾  驶  员", F::Lookup, "DName", L::Driver},
        {"费用名称", F::Lookup, "FYName", L::Expense},
        {"付费方式", F::Lookup, "MType", L::PayType},
        {"备        注", F::Text, "Remark"},
        {"费用单号", F::Text, "theNum"},
        {"车队名称", F::Lookup, "FName", L::Fleet},
    };
    // Each column is the field, its caption and optionally a width and a value type used for
    // display.
    k.columns = {
        {"theNum", "费用单号"},
        {"FYDate", "费用日期"},
        {"FName", "车队名称", 100},
        {"CarNum", "车牌号"},
        {"DName", "驾驶员", 100},
        {"CarLC", "里程表数", 0, V::Int},
        {"FYName", "费用名称"},
        {"M_FY", "付费金额", 80, V::Money},
        {"MType", "付费方式"},
        {"Remark", "备注", 240},
    };
    // The summed columns, each paired with the caption its total is shown under.
    k.totals = {{"M_FY", "付费金额"}};
    k.countCaption = "费用记录：";
    k.exportTitle = "费用表";
    k.exportColumns = {{"theNum", true}, {"FYDate", true}, {"FName"},  {"CarNum"},
                       {"DName"},        {"CarLC"},        {"FYName"}, {"M_FY", false, true},
                       {"MType"},        {"Remark"}};
    return k;
}

DocKind buildJy() {
    DocKind k;
    k.source = documentTable("UJY");
    k.printKind = "JY";
    k.filters = {
        {"加油日期", F::DateRange, "JYDate"},
        {"车  牌  号", F::Lookup, "CarNum", L::Car},
        {"驾  驶  员", F::Lookup, "DName", L::Driver},
        {"油        品", F::Lookup, "JYType", L::Oil},
        {"付费方式", F::Lookup, "MType", L::PayType},
        {"备        注", F::Text, "Remark"},
        {"类        型", F::Choice, "theType", L::Department, DateStart::MonthBeforeLogin, {"加油卡", "现金"}},
        {"加油单号", F::Text, "theNum"},
        {"加  油  站", F::Lookup, "theJYZ", L::Station},
        {"加油卡号", F::Lookup, "YNum", L::FuelCard},
        {"车队名称", F::Lookup, "FName", L::Fleet},
    };
    k.columns = {
        {"theNum", "加油单号"},
        {"JYDate", "加油日期"},
        {"FName", "车队名称", 100},
        {"CarNum", "车牌号"},
        {"DName", "驾驶员", 100},
        {"CarLC", "里程表数", 60, V::Int},
        {"JYType", "油品"},
        {"M_Price", "单价", 50, V::Money},
        {"M_Count", "数量", 50, V::Money},
        {"M_JY", "金额", 60, V::Money},
        {"theType", "类型"},
        {"YNum", "加油卡号", 100},
        {"MType", "付费方式"},
        {"theJYZ", "加油站", 100},
        {"Remark", "备注", 120},
    };
    k.totals = {{"M_Count", "数量"}, {"M_JY", "金额"}};
    k.countCaption = "记录：";
    k.exportTitle = "加油表";
    k.exportColumns = {{"theNum", true}, {"JYDate", true},      {"FName"},  {"CarNum"},
                       {"DName"},        {"CarLC"},             {"JYType"}, {"M_Price"},
                       {"M_Count", false, true}, {"M_JY", false, true}, {"theType"}, {"YNum", true},
                       {"MType"},        {"theJYZ"},            {"Remark"}};
    // Only refuels and top-ups get this guard, because deleting them moves card balances and must
    // not happen twice.
    k.deleteGuard = notDeletedYet("UJY", "加油单");
    // A card refuel gives its amount back to its card and its car; cash
    // changes no balance.
    k.onDelete = [](Database& db, std::int64_t id) {
        // Only a row whose theType is the card kind changes a balance. A missing row returns with
        // nothing changed.
        Query q = db.query("SELECT theType, M_JY, CarNum, YNum FROM UJY WHERE ID = ?", {asParam(id)});
        if (!q.next() || q.getText(0) != "加油卡")
            return;
        const Money amount = q.getMoney(1);
        const std::string car = q.getText(2), card = q.getText(3);
        // saveRefuel called the same function with the negated amount, so passing the positive
        // amount here undoes that decrease. For example, a 300.00 card refuel gives 300.00 back to
        // both the card and the car.
        changeRefuelBalances(db, card, car, amount);
    };
    return k;
}

DocKind buildCz() {
    DocKind k;
    k.source = documentTable("UCZ");
    k.printKind = "CZ";
    k.filters = {
        {"储值日期", F::DateRange, "CZDate"},
        {"加油卡号", F::Lookup, "YNum", L::FuelCard},
        {"付费方式", F::Lookup, "MType", L::PayType},
        {"备        注", F::Text, "Remark"},
        {"储值单号", F::Text, "theNum"},
    };
    k.columns = {
        {"theNum", "储值单号"},
        {"CZDate", "储值日期"},
        {"YNum", "加油卡号"},
        {"M_CZ", "储值金额", 80, V::Money},
        {"MType", "付费方式"},
        {"Remark", "备注"},
    };
    k.totals = {{"M_CZ", "储值金额"}};
    k.countCaption = "记录：";
    k.exportTitle = "加油卡储值表";
    k.exportColumns = {{"theNum", true}, {"CZDate", true}, {"YNum", true}, {"M_CZ", false, true},
                       {"MType"},        {"Remark"}};
    k.deleteGuard = notDeletedYet("UCZ", "加油卡储值单");
    // The card and every car bound to it lose the amount again, even below 0
    // when it was spent.
    k.onDelete = [](Database& db, std::int64_t id) {
        // A missing row returns without changing anything.
        Query q = db.query("SELECT M_CZ, YNum FROM UCZ WHERE ID = ?", {asParam(id)});
        if (!q.next())
            return;
        const Money amount = q.getMoney(0);
        const std::string card = q.getText(1);
        // The negated amount takes back what the top-up added. For example, a 500.00 top-up whose
        // card has only 120.00 left ends at −380.00.
        changeTopUpBalances(db, card, -amount);
    };
    return k;
}

} // namespace

const DocKind& fyKind() {
    // Built on the first call, thread-safely as for any function-local static; later calls return
    // the same object.
    static const DocKind kind = buildFy();
    return kind;
}
const DocKind& fyManageKind() {
    // Only the expense list offers modification, because saveExpense can update a document by ID
    // while saveRefuel only inserts.
    static const DocKind kind = offering(fyKind(), {.modify = true, .remove = true, .doubleClickModifies = true});
    return kind;
}
const DocKind& fyQueryKind() {
    static const DocKind kind = offering(fyKind(), {.exportList = true});
    return kind;
}
const DocKind& fyPrintKind() {
    static const DocKind kind = offering(fyKind(), {.printListed = true, .printCurrent = "打印当前选中费用单 &P"});
    return kind;
}

const DocKind& jyKind() {
    static const DocKind kind = buildJy();
    return kind;
}
const DocKind& jyManageKind() {
    // Delete only: a wrong refuel is deleted, which runs onDelete, and then entered again.
    static const DocKind kind = offering(jyKind(), {.remove = true});
    return kind;
}
const DocKind& jyQueryKind() {
    static const DocKind kind = offering(jyKind(), {.exportList = true});
    return kind;
}
const DocKind& jyPrintKind() {
    static const DocKind kind = offering(jyKind(), {.printListed = true, .printCurrent = "打印当前选中加油单 &P"});
    return kind;
}

const DocKind& czKind() {
    static const DocKind kind = buildCz();
    return kind;
}
const DocKind& czManageKind() {
    // Delete only; deleting goes through the guard and the reversing onDelete.
    static const DocKind kind = offering(czKind(), {.remove = true});
    return kind;
}
const DocKind& czQueryKind() {
    static const DocKind kind = offering(czKind(), {.exportList = true});
    return kind;
}
const DocKind& czPrintKind() {
    static const DocKind kind =
        offering(czKind(), {.printListed = true, .printCurrent = "打印当前选中加油卡储值单 &P"});
    return kind;
}

} // namespace korvane
