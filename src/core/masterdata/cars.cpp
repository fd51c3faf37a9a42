/*
 * Keeps the car register SCar: one fixed table of twenty columns drives the list SQL, the reading
 * of rows, the checks, the insert, the update and the car query description. Every select lists
 * those columns in table order with ID last, so CarRow::values and readRow rely on the same
 * positions. add checks and inserts inside one transaction. modify checks first, then in one
 * transaction renames the plate in the document tables and updates the row. Each successful save
 * and each remove reloads the SCar lookup list.
 */
#include "core/masterdata/cars.h"
#include "core/db/statements.h"
#include "core/db/textrules.h"

#include "core/text/textchecks.h"

#include <stdexcept>

#include "core/data/doclist.h"
#include "core/data/services.h"
#include "core/text/dates.h"
#include "core/text/money.h"

namespace korvane {

namespace {

using K = CarValueKind;

// The order here is the order of the select list, of CarRow::values and of the grid. ID follows at
// position twenty, so inserting a column shifts every index that readRow reads.
std::vector<CarColumn> buildColumns() {
    return {
        {"theNum", "车牌号", 0, 10, K::Text},
        {"thePP", "品牌", 80, 20, K::Text},
        {"theXH", "型号", 80, 20, K::Text},
        {"theYS", "颜色", 50, 10, K::Text},
        {"FDJH", "发动机号", 70, 10, K::Text},
        {"CJH", "车架号", 120, 20, K::Text},
        {"BDate", "年检到期", 0, 10, K::Date},
        {"XDate", "保险到期", 0, 10, K::Date},
        {"YDate", "保养到期", 0, 10, K::Date},
        {"YYDate", "营运到期", 0, 10, K::Date},
        {"GDate", "购买日期", 0, 10, K::Date},
        {"M_JG", "购车总款", 60, 10, K::Money},
        {"M_ZJ", "月租金", 60, 10, K::Money},
        {"M_CB", "公里成本", 60, 10, K::Rate},
        {"YNum", "加油卡号", 100, 20, K::Pick, LookupList::FuelCard},
        {"YYE", "油卡余额", 60, 10, K::Money},
        {"theType", "类型", 50, 10, K::Pick, LookupList::CarType},
        {"FName", "车队名称", 80, 20, K::Pick, LookupList::Fleet},
        {"DName", "驾驶员", 80, 20, K::Pick, LookupList::Driver},
        {"Remark", "备注", 100, 100, K::Text},
    };
}

// The balance is carried on the car, never typed in its window.
constexpr std::string_view kBalance = "YYE";

// A column missing from the map reads as empty text, so callers need not fill every key.
std::string valueOf(const CarValues& values, std::string_view column) {
    auto it = values.find(column);
    return it == values.end() ? std::string() : it->second;
}

// "theNum AS 车牌号, ..., Remark AS 备注, ID FROM SCar"
std::string selectList() {
    std::string sql = "SELECT ";
    for (const CarColumn& c : carColumns())
        sql += std::string(c.name) + " AS " + std::string(c.caption) + ", ";
    return sql + "ID FROM SCar";
}

CarRow readRow(Query& q) {
    CarRow row;
    const auto& cols = carColumns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const int col = static_cast<int>(i);
        // Null becomes an empty string and amounts take their plain format, so values keeps
        // exactly one entry per column of carColumns().
        if (q.isNull(col))
            row.values.emplace_back();
        else if (isMoneyKind(cols[i].kind))
            row.values.push_back(q.getMoney(col).formatPlain());
        else
            row.values.push_back(q.getText(col));
    }
    // ID sits right after the twenty columns, at index cols.size().
    row.id = q.getInt(static_cast<int>(cols.size()));
    return row;
}

// The value written for a column: amounts parsed (empty ones are 0), texts
// as typed.
Value boundValue(const CarColumn& c, const CarValues& values) {
    // An empty amount becomes 0. Text that does not parse throws MoneyParseError here, which check
    // already turns into a refusal before add or modify bind anything.
    const std::string text = valueOf(values, c.name);
    if (isMoneyKind(c.kind))
        return Money::parseOrZero(text);
    return text;
}

} // namespace

const std::vector<CarColumn>& carColumns() {
    // Built once on the first call, so references into it stay valid for the rest of the program.
    static const std::vector<CarColumn> all = buildColumns();
    return all;
}

// A linear search by name. It returns the first match, or -1 when the name is not a column.
int carColumnIndex(std::string_view name) {
    const auto& cols = carColumns();
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Unlike carColumnIndex, an unknown name throws std::invalid_argument, carrying the name, instead
// of returning a marker.
const CarColumn& carColumn(std::string_view name) {
    const int i = carColumnIndex(name);
    if (i < 0)
        throw std::invalid_argument("SCar 没有该列：" + std::string(name));
    return carColumns()[static_cast<std::size_t>(i)];
}

// A cost per kilometre is kept as money, so it takes the same parsing and binding and skips the
// length check.
bool isMoneyKind(CarValueKind kind) {
    return kind == K::Money || kind == K::Rate;
}

ValueType carValueType(const CarColumn& column) {
    switch (column.kind) {
    case K::Money:
        return ValueType::Money;
    case K::Rate:
        return ValueType::Rate;
    default:
        return ValueType::Text;
    }
}

const std::vector<std::string_view>& carRenameTables() {
    // modify's rename updates the tables in this order, one statement each.
    static const std::vector<std::string_view> tables{"UCZ", "UDD", "UFY", "UJY"};
    return tables;
}

const std::string& CarRow::value(std::string_view column) const {
    // An unknown column gives -1, which converts to a huge size_t, so at() throws
    // std::out_of_range.
    return values.at(static_cast<std::size_t>(carColumnIndex(column)));
}

std::string carGridText(const CarColumn& column, const std::string& value) {
    // Plain texts, and empty amounts, pass through unchanged. A stored amount that does not parse
    // is shown as stored instead of failing the grid.
    if (!isMoneyKind(column.kind) || value.empty())
        return value;
    try {
        if (column.kind == K::Rate)
            return rateText(Money::parse(value));
        return Money::parse(value).format();
    } catch (const MoneyParseError&) {
        return value;
    }
}

CarRegister::CarRegister(Database& db, LookupLists& lists) : db_(db), lists_(lists) {}

std::vector<CarRow> CarRegister::list() const {
    std::vector<CarRow> rows;
    // Rows are ordered by whatever orderByName builds for the plate column.
    Query q = db_.query(selectList() + " ORDER BY " + orderByName("theNum"));
    while (q.next())
        rows.push_back(readRow(q));
    return rows;
}

std::optional<CarRow> CarRegister::find(std::int64_t id) const {
    Query q = db_.query(selectList() + " WHERE ID = ?", {static_cast<long long>(id)});
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

namespace {

CarOutcome refusal(std::string message, std::string field) {
    CarOutcome out;
    out.message = std::move(message);
    out.field = std::move(field);
    return out;
}

} // namespace

// The first failure wins, in this order: blank plate, duplicate plate (new cars only), then each
// column in list order. A date column that is empty or valid still meets the length check, with
// its limit of 10. Amounts never meet it, because of the else-if chain. Lengths count characters,
// so a 20-character Chinese brand passes thePP.
CarOutcome CarRegister::check(const CarValues& values, bool isNew) const {
    const std::string plate = valueOf(values, "theNum");
    if (isBlank(plate))
        return refusal(kCarPlateRequired, "theNum");
    if (isNew && hasSameKey(db_, "SCar", {"theNum"}, {plate}))
        return refusal(kCarPlateDuplicate, "theNum");
    for (const CarColumn& c : carColumns()) {
        // The balance is never typed, so whatever the map holds for it is neither checked nor
        // written.
        if (c.name == kBalance)
            continue;
        const std::string text = valueOf(values, c.name);
        const std::string caption(c.caption);
        if (isMoneyKind(c.kind)) {
            try {
                Money::parseOrZero(text);
            } catch (const MoneyParseError& e) {
                return refusal(caption + " " + e.what(), std::string(c.name));
            }
        } else if (c.kind == K::Date && !text.empty() && !parseDate(text)) {
            return refusal(caption + " 不是有效的日期：" + text, std::string(c.name));
        } else if (characterCount(text) > c.editLength) {
            return refusal(caption + " 最多 " + std::to_string(c.editLength) + " 个字，请重新录入！",
                    std::string(c.name));
        }
    }
    return {};
}

CarOutcome CarRegister::add(const CarValues& values) {
    // The duplicate check and the new row stand together: a clerk adding
    // the same plate at the same moment waits for this one and is refused.
    CarOutcome outcome = runTransaction(db_, [&] {
        CarOutcome checked = check(values, true);
        if (!checked.stored())
            return checked;
        std::vector<std::string_view> columns;
        Params params;
        for (const CarColumn& c : carColumns()) {
            columns.push_back(c.name);
            // A new car's balance is always bound as a zero Money, whatever text was passed.
            params.push_back(c.name == kBalance ? Value(Money()) : boundValue(c, values));
        }
        checked.id = db_.insert(insertSql("SCar", columns), params);
        return checked;
    });
    // The list is reloaded only after a stored add, outside the transaction.
    if (outcome.stored())
        lists_.reloadTable("SCar");
    return outcome;
}

CarOutcome CarRegister::modify(std::int64_t id, const CarValues& values) {
    // The plate is checked outside the transaction and without the duplicate test, so modify can
    // save a plate that another car already uses.
    CarOutcome outcome = check(values, false);
    if (!outcome.stored())
        return outcome;
    std::string sql = "UPDATE SCar SET ";
    Params params;
    for (const CarColumn& c : carColumns()) {
        if (c.name == kBalance)
            continue;
        sql += std::string(c.name) + " = ?, ";
        params.push_back(boundValue(c, values));
    }
    // The balance keeps its stored value; COALESCE turns a null one into 0. ID is bound last to
    // match the final placeholder.
    sql += "YYE = COALESCE(YYE, 0) WHERE ID = ?";
    params.emplace_back(static_cast<long long>(id));
    const std::string newPlate = valueOf(values, "theNum");
    {
        // The documents follow the plate only together with the car row.
        Transaction t(db_);
        // The stored plate is read inside the transaction. A row deleted meanwhile throws DbError
        // before anything is committed.
        auto stored = db_.scalar("SELECT theNum FROM SCar WHERE ID = ?", {static_cast<long long>(id)});
        if (!stored)
            throw DbError("该车辆记录已不存在，无法保存");
        const std::string oldPlate = stored->toText();
        // An empty stored plate, or an unchanged one, leaves the documents alone and the rename
        // fields empty.
        if (!oldPlate.empty() && oldPlate != newPlate) {
            renameCarInDocuments(db_, oldPlate, newPlate);
            outcome.renamedFrom = oldPlate;
            outcome.renamedTo = newPlate;
        }
        myESql(db_, sql, params);
        // The document renames and the car row are committed together here.
        t.commit();
    }
    outcome.id = id;
    lists_.reloadTable("SCar");
    return outcome;
}

void CarRegister::remove(std::int64_t id) {
    // Only the car row is deleted; document rows that carry its plate keep it.
    db_.execute("DELETE FROM SCar WHERE ID = ?", {static_cast<long long>(id)});
    lists_.reloadTable("SCar");
}

// Every row of each table whose CarNum equals the old plate takes the new one. No row is checked
// for the new plate already being there.
void renameCarInDocuments(Database& db, std::string_view oldPlate, std::string_view newPlate) {
    for (std::string_view table : carRenameTables())
        myESql(db, "UPDATE " + std::string(table) + " SET CarNum = ? WHERE CarNum = ?", {newPlate, oldPlate});
}

// ---- the car query

namespace {

DocKind buildCarQuery() {
    DocKind k;
    k.offers.exportList = true;
    k.source = {"SCar", "ID > 0", "ID"};
    k.filters = {
        {"车  牌  号", FilterKind::Text, "theNum"},
        {"品        牌", FilterKind::Text, "thePP"},
        {"型        号", FilterKind::Text, "theXH"},
        {"颜        色", FilterKind::Text, "theYS"},
        {"类        型", FilterKind::Lookup, "theType", LookupList::CarType},
        {"加油卡号", FilterKind::Lookup, "YNum", LookupList::FuelCard},
        {"备        注", FilterKind::Text, "Remark"},
        {"车队名称", FilterKind::Lookup, "FName", LookupList::Fleet},
        {"驾  驶  员", FilterKind::Lookup, "DName", LookupList::Driver},
    };
    // A condition takes what the car's own field takes.
    for (FilterRow& f : k.filters)
        if (f.kind == FilterKind::Text)
            f.maxLength = carColumn(f.column).editLength;
    k.filtersPerLine = 3;
    k.filterWidth = 150;
    // Each car column yields one grid column and one export column, in the same order.
    for (const CarColumn& c : carColumns()) {
        k.columns.push_back({c.name, c.caption, c.gridWidth, carValueType(c)});
        // Numbers made of digits that a spreadsheet would turn into figures
        // ("00123") and the dates stay text.
        const bool kept = c.kind == K::Date || c.name == "FDJH" || c.name == "CJH" || c.name == "YNum";
        // For example, FDJH "00123" stays text in the export and keeps its leading zeros.
        k.exportColumns.push_back({c.name, kept});
    }
    static const std::string order = orderByName("theNum");
    k.order = order;
    k.countCaption = kCarCountCaption;
    k.exportTitle = kCarExportTitle;
    return k;
}

} // namespace

const DocKind& carQueryKind() {
    // The description is built once, on the first call.
    static const DocKind kind = buildCarQuery();
    return kind;
}

} // namespace korvane
