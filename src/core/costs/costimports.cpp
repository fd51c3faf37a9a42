/*
 * Defines the two cost sheet imports, expenses into UFY and refuels into UJY. Each definition is
 * built once, on first use, and returned by reference. A definition lists the sheet columns with
 * their target column and kind, plus a storeRows factory. The function that factory makes turns
 * each row's checked values back into text, fills the row struct through the heading table, and
 * hands it to the expense or refuel import rule. It also passes a document-number series that is
 * opened on the first row.
 */
#include "core/costs/costimports.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/costs/expenses.h"
#include "core/costs/refuels.h"
#include "core/text/money.h"

namespace korvane {

namespace {

using K = ImportValueKind;

// A checked value as the row rules read a cell: a date as 'yyyy-MM-dd', an
// amount exactly, a reading in decimal.
std::string cellText(const ImportColumn& column, const Value& value) {
    // Money cells arrive as raw integers; formatPlain gives the exact amount as text for the row
    // rules.
    if (column.kind == K::Money)
        return Money::fromRaw(value.toInt()).formatPlain();
    return value.toText();
}

// The member of a row struct each heading fills, from the checked values.
template <class Row, class Headings>
Row rowOf(const SheetImportDef& def, const Headings& headings, const std::vector<Value>& values) {
    Row row;
    // Each heading is matched to its column by text, so a heading that no column carries leaves
    // its member at the default. values is indexed like def.columns.
    for (const auto& h : headings)
        for (std::size_t c = 0; c < def.columns.size(); ++c)
            if (def.columns[c].heading == h.heading)
                row.*h.member = cellText(def.columns[c], values[c]);
    return row;
}

// The row rules read what the sheet check let through; a refusal here is a
// fault of the program, and the whole sheet is rolled back.
template <class Out>
Out checked(Saved<Out> saved) {
    if (saved.refused())
        throw std::logic_error("导入的行已检查，却被拒绝：" + saved.message);
    return std::move(saved.row);
}

SheetImportDef buildExpenses() {
    static const std::string line =
        importInstruction("费用日期、车队名称、车牌号、驾驶员、里程表数、费用名称、付费金额、付费方式、备注");
    SheetImportDef d;
    d.windowClass = "TfrmFY_D";
    d.title = "费用单导入";
    d.sheetName = kImportSheetName;
    d.instructions = {line};
    d.gridWidths = {80, 100, 100, 100, 80, 100, 80, 100, 100};
    d.table = "UFY";
    // Texts are stored as they stand: neither trimmed nor cut.
    d.columns = {{"费用日期", "FYDate", K::Date, 0, true}, {"车队名称", "FName"},
                 {"车牌号", "CarNum"},                    {"驾驶员", "DName"},
                 {"里程表数", "CarLC", K::Reading},       {"费用名称", "FYName"},
                 {"付费金额", "M_FY", K::Money},          {"付费方式", "MType"},
                 {"备注", "Remark"}};
    d.keyColumn = "CarNum";
    d.storeRows = [] {
        // Each call of storeRows makes a fresh function with its own empty series. Each import run
        // therefore opens a new NewNumSeries on its first row, using that row's database and the
        // session's login date.
        return StoreRow([numbers = std::optional<NewNumSeries>()](Database& db, const Session& session,
                                                                  const std::vector<Value>& values) mutable {
            if (!numbers)
                numbers.emplace(db, "UFY", session.loginDate);
            // expenseImport() refers to the definition being built here, but it is only called
            // when a row is stored, after construction has finished.
            const ImportedRow out = checked(importExpenseRow(
                db, session, rowOf<ExpenseImportRow>(expenseImport(), kExpenseHeadings, values), &*numbers));
            return RowStored{out.imported, out.addedTo};
        });
    };
    d.doneBefore = "成功导入费用数据 ";
    d.doneAfter = " 条！";
    return d;
}

SheetImportDef buildRefuels() {
    static const std::string line = importInstruction("加油日期、车队名称、车牌号、驾驶员、里程表数、油品、单价、数量、"
                                                      "金额、类型、加油卡号、付费方式、加油站、备注");
    SheetImportDef d;
    d.windowClass = "TfrmJY_D";
    d.title = "加油单导入";
    d.sheetName = kImportSheetName;
    d.instructions = {line};
    d.gridWidths = std::vector<int>(14, 80);
    d.table = "UJY";
    d.columns = {{"加油日期", "JYDate", K::Date, 0, true},
                 {"车队名称", "FName"},
                 {"车牌号", "CarNum"},
                 {"驾驶员", "DName"},
                 {"里程表数", "CarLC", K::Reading},
                 {"油品", "JYType"},
                 {"单价", "M_Price", K::Money},
                 {"数量", "M_Count", K::Money},
                 {"金额", "M_JY", K::Money},
                 {"类型", "theType"},
                 {"加油卡号", "YNum"},
                 {"付费方式", "MType"},
                 {"加油站", "theJYZ"},
                 {"备注", "Remark"}};
    d.keyColumn = "CarNum";
    d.storeRows = [] {
        return StoreRow([numbers = std::optional<NewNumSeries>()](Database& db, const Session& session,
                                                                  const std::vector<Value>& values) mutable {
            if (!numbers)
                numbers.emplace(db, "UJY", session.loginDate);
            const ImportedRow out = checked(importRefuelRow(
                db, session, rowOf<RefuelImportRow>(refuelImport(), kRefuelHeadings, values), &*numbers));
            return RowStored{out.imported, out.addedTo};
        });
    };
    d.doneBefore = "成功导入加油数据 ";
    d.doneAfter = " 条！";
    return d;
}

} // namespace

const SheetImportDef& expenseImport() {
    // A function-local static, which the language initialises once even when several threads make
    // the first call together.
    static const SheetImportDef def = buildExpenses();
    return def;
}

const SheetImportDef& refuelImport() {
    static const SheetImportDef def = buildRefuels();
    return def;
}

// Any other name, including an empty one, gives null.
const SheetImportDef* costImportByName(std::string_view name) {
    if (name == "expenses")
        return &expenseImport();
    if (name == "refuels")
        return &refuelImport();
    return nullptr;
}

} // namespace korvane
