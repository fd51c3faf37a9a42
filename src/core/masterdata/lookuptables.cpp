/*
 * Builds, once, the fixed set of small reference-table editors and runs their saves against the
 * book. buildEditors makes each member with pinyinMember or plainMember, then overrides the
 * columns, keys, layout or guards of the few members that differ. lookupEditors keeps the result
 * in a function-local static, so a LookupTable can hold a reference to its definition. A
 * LookupTable reads rows through selectList and readRow, validates with check, and binds values in
 * the same column order as writtenColumns. It writes inside a transaction and reloads the shared
 * look-up lists after every stored change.
 */
#include "core/masterdata/lookuptables.h"
#include "core/db/statements.h"

#include "core/text/textchecks.h"

#include "core/data/lookups.h"
#include "core/data/services.h"
#include "core/schema/schema.h"
#include "core/text/money.h"
#include "core/text/pinyin.h"

namespace korvane {

namespace {

constexpr int kNameWidth = 153;
constexpr int kWideNameWidth = 321;
constexpr int kRemarkWidth = 321;

// Grid width 0 keeps the grid's own width; the column is shown and edited.
LookupColumn name(std::string_view column, std::string_view caption, int editWidth = kNameWidth) {
    return {column, caption, 0, false, editWidth};
}
// In a stacked details box the remark has a width of its own; beside other
// fields it spans the row (editWidth 0).
LookupColumn remark(int editWidth = kRemarkWidth) {
    return {"Remark", "备注", 0, false, editWidth};
}
// Hidden, so editColumns skips it; its value is never typed, only computed from the name in
// bindValues when writesPinyin is set.
LookupColumn pinyin() {
    return {"thePY", "", 0, true, 0};
}

// A member named by DName (or FName) with a remark and pinyin initials.
LookupEditorDef pinyinMember(std::string_view cls, std::string_view item, std::string_view caption,
                             std::string_view details, std::string_view table, std::string_view nameColumn,
                             std::string_view nameCaption, std::string_view duplicate,
                             int nameWidth = kNameWidth) {
    LookupEditorDef d;
    d.windowClass = cls;
    d.menuItem = item;
    d.caption = caption;
    d.detailsCaption = details;
    d.table = table;
    // The name column must come first: nameColumn() takes columns.front() as the pinyin source and
    // as the focus field of a duplicate refusal.
    d.columns = {name(nameColumn, nameCaption, nameWidth), remark(), pinyin()};
    d.required = {nameColumn};
    d.duplicateKey = {nameColumn};
    d.duplicateMessage = duplicate;
    d.writesPinyin = true;
    d.refresh = RefreshMethod::Ref;
    return d;
}

// A member named by theName with a remark, without pinyin initials.
LookupEditorDef plainMember(std::string_view cls, std::string_view item, std::string_view caption,
                            std::string_view details, std::string_view table, std::string_view nameCaption,
                            std::string_view duplicate) {
    LookupEditorDef d;
    d.windowClass = cls;
    d.menuItem = item;
    d.caption = caption;
    d.detailsCaption = details;
    d.table = table;
    d.columns = {name("theName", nameCaption), remark()};
    d.required = {"theName"};
    d.duplicateKey = {"theName"};
    d.duplicateMessage = duplicate;
    d.writesPinyin = false;
    // Members built here refresh by myRef and store no thePY; if pinyin() is added to the columns
    // without setting writesPinyin, thePY is listed but never written.
    d.refresh = RefreshMethod::myRef;
    return d;
}

// The push_back order is the main-menu order that lookupEditors promises; the braced blocks take a
// helper's result and replace only the fields in which that member differs.
std::vector<LookupEditorDef> buildEditors() {
    std::vector<LookupEditorDef> all;
    all.push_back(pinyinMember("TfrmSType", "付费方式 &M", "付费方式设置", "付费方式信息", "SType", "DName",
                               "付费方式", "付费方式 添加重复！"));
    all.push_back(pinyinMember("TfrmSAdd", "地址管理 &N", "地址管理", "地址信息", "SAdd", "DName", "地址名称",
                               "地址名称 添加重复！"));
    all.push_back(pinyinMember("TfrmSDType", "用车类型 &O", "用车类型", "用车类型信息", "SDType", "DName",
                               "用车类型", "用车类型 添加重复！"));
    // The matter is a whole phrase: its name field is twice as wide.
    all.push_back(pinyinMember("TfrmSJT", "具体事宜 &P", "具体事宜", "具体事宜信息", "SJT", "DName",
                               "具体事宜", "具体事宜 添加重复！", kWideNameWidth));
    all.push_back(pinyinMember("TfrmSFY", "费用设置 &Q", "费用设置", "费用信息", "SFY", "DName", "费用名称",
                               "费用名称 添加重复！"));
    all.push_back(
        plainMember("TfrmSOil", "油品设置 &R", "油品设置", "油品信息", "SOil", "油品", "油品 添加重复！"));
    all.push_back(plainMember("TfrmSCType", "车辆类型 &S", "车辆类型", "车辆类型信息", "SCType", "车辆类型",
                              "车辆类型 添加重复！"));
    {
        LookupEditorDef d = plainMember("TfrmSPJ", "配件管理 &T", "配件管理", "配件信息", "SPJ", "配件名称",
                                        "配件信息 添加重复！");
        // Unit and price stand side by side, and remark(0) lets the remark span its row. Price is
        // read and bound as money because the schema types it so, not because of anything in this
        // list.
        d.columns = {name("theName", "配件名称"),
                     {"theUnit", "单位", 0, false, 60},
                     {"thePrice", "单价", 80, false, 100},
                     remark(0),
                     pinyin()};
        d.required = {"theName", "theUnit", "thePrice"};
        // Only the pair is unique: one part name may be stored under two different units.
        d.duplicateKey = {"theName", "theUnit"};
        // plainMember turned pinyin off; it is turned back on here so thePY is written, while
        // refresh stays myRef.
        d.writesPinyin = true;
        d.layout = LookupLayout::SideBySide;
        all.push_back(d);
    }
    all.push_back(plainMember("TfrmSXLC", "修理厂设置 &U", "修理厂设置", "修理厂信息", "SXLC", "修理厂",
                              "修理厂 添加重复！"));
    all.push_back(plainMember("TfrmSJYZ", "加油站设置 &V", "加油站设置", "加油站信息", "SJYZ", "加油站",
                              "加油站 添加重复！"));
    {
        LookupEditorDef d = plainMember("TfrmSCNum", "加油卡设置 &W", "加油卡设置", "加油卡信息", "SCNum",
                                        "加油卡号", "加油卡号 添加重复！");
        // No pinyin column, and writesPinyin stays false, so a card row carries no thePY.
        d.columns = {name("theNum", "加油卡号"), {"theYE", "油卡余额", 80, false, 100}, remark(0)};
        d.required = {"theNum", "theYE"};
        d.duplicateKey = {"theNum"};
        d.layout = LookupLayout::SideBySide;
        // Only this member sets carBalance; modify then copies theYE into SCar.YYE of each car
        // whose YNum equals theNum.
        d.carBalance = CarBalanceLink{"theNum", "theYE"};
        all.push_back(d);
    }
    all.push_back(plainMember("TfrmSYType", "营运类型 &X", "营运类型", "营运类型信息", "SYType", "营运类型",
                              "营运类型 添加重复！"));
    all.push_back(plainMember("TfrmSGuests", "客户设置 &Y", "客户设置", "客户信息", "SGuests", "客户名称",
                              "客户名称 添加重复！"));
    {
        LookupEditorDef d = pinyinMember("TfrmSFleet", "车队设置 &C", "车队设置", "车队信息", "SFleet",
                                         "FName", "车队名称", "车队名称 添加重复！");
        // A fleet cannot be deleted while any SCar row has the same FName; deleteRefusal runs that
        // test.
        d.deleteGuard = LookupGuard{"SCar", "FName", "该 车队 下有 车辆 记录，不能删除！"};
        all.push_back(d);
    }
    {
        LookupEditorDef d = pinyinMember("TfrmDepartment", "部门设置 &B", "部门设置", "部门信息",
                                         "SDepartment", "DName", "部门名称", "部门名称 添加重复！");
        d.deleteGuard = LookupGuard{"SPerson", "DName", "该 部门 下有 人员 记录，不能删除！"};
        all.push_back(d);
    }
    return all;
}

// A column absent from the map reads as empty text, so the required and blank checks treat it as
// not typed.
std::string valueOf(const LookupValues& values, std::string_view column) {
    auto it = values.find(column);
    return it == values.end() ? std::string() : it->second;
}

// ID comes first, then every column, hidden thePY included; readRow relies on this order, reading
// column i of def.columns at query position i + 1.
std::string selectList(const LookupEditorDef& def) {
    std::string sql = "SELECT ID";
    for (const auto& c : def.columns) {
        sql += ", ";
        sql += c.name;
    }
    sql += " FROM ";
    sql += def.table;
    return sql;
}

// The stored amount exactly, with at least two decimals ("100.00",
// "1234.5678"): what the field shows is what a save writes back, so a
// remark-only edit never rounds a price or a card balance.
std::string exactAmount(Money amount) {
    // Traced: "100" has no dot and becomes "100.00"; "12.5" has one decimal and gets one '0',
    // giving "12.50"; "1234.5678" is left as it is.
    std::string text = amount.formatPlain();
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos)
        return text + ".00";
    if (text.size() - dot - 1 < 2)
        text += '0';
    return text;
}

// For SPJ, positions 1 to 5 are theName, theUnit, thePrice, Remark and thePY. Position 3 goes
// through getMoney and exactAmount, the others are read as text, and a NULL becomes empty text, so
// values has one entry per column.
LookupRow readRow(const LookupEditorDef& def, Query& q) {
    LookupRow row;
    row.id = q.getInt(0);
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        const int col = static_cast<int>(i) + 1;
        if (q.isNull(col))
            row.values.emplace_back();
        else if (def.isMoney(def.columns[i].name))
            row.values.push_back(exactAmount(q.getMoney(col)));
        else
            row.values.push_back(q.getText(col));
    }
    return row;
}

// The columns a save writes: the edited ones, then thePY where it is kept.
std::vector<std::string_view> writtenColumns(const LookupEditorDef& def) {
    std::vector<std::string_view> cols;
    for (const LookupColumn* c : def.editColumns())
        cols.push_back(c->name);
    // bindValues appends the initials at the same place, so the two lists stay aligned placeholder
    // for placeholder.
    if (def.writesPinyin)
        cols.push_back("thePY");
    return cols;
}

} // namespace

// Linear search; nullptr when the name is none of the columns. The pointer refers into columns and
// lives as long as the definition.
const LookupColumn* LookupEditorDef::column(std::string_view n) const {
    for (const auto& c : columns)
        if (c.name == n)
            return &c;
    return nullptr;
}

std::vector<const LookupColumn*> LookupEditorDef::editColumns() const {
    std::vector<const LookupColumn*> out;
    for (const auto& c : columns)
        if (!c.hidden)
            out.push_back(&c);
    return out;
}

// Asks the schema, not the editor definition: an unknown table or column yields false, and the
// value is then handled as plain text.
bool LookupEditorDef::isMoney(std::string_view columnName) const {
    const TableDef* t = findTable(table);
    const ColumnDef* c = t ? t->column(columnName) : nullptr;
    return c && c->type == ColumnType::Money;
}

// Falls back to the raw column name when the column is not among columns.
std::string LookupEditorDef::requiredMessage(std::string_view columnName) const {
    const LookupColumn* c = column(columnName);
    return std::string(c ? c->caption : columnName) + " 不能为空！请重新录入！";
}

const std::vector<LookupEditorDef>& lookupEditors() {
    // Built on the first call and never changed afterwards, so the references and pointers handed
    // out by findLookupEditor and held by LookupTable stay valid.
    static const std::vector<LookupEditorDef> all = buildEditors();
    return all;
}

// The first member with a matching window class wins; an unknown class gives nullptr.
const LookupEditorDef* findLookupEditor(std::string_view windowClass) {
    for (const auto& d : lookupEditors())
        if (d.windowClass == windowClass)
            return &d;
    return nullptr;
}

// def is held by reference and must outlive the table; the definitions from lookupEditors do.
LookupTable::LookupTable(Database& db, LookupLists& lists, const LookupEditorDef& def)
    : db_(db), lists_(lists), def_(def) {}

std::vector<LookupRow> LookupTable::list() const {
    std::vector<LookupRow> rows;
    // In the order the rows were added: a server book gives rows without an
    // ORDER BY in no promised order (a changed row may come last).
    Query q = db_.query(selectList(def_) + " ORDER BY ID");
    while (q.next())
        rows.push_back(readRow(def_, q));
    return rows;
}

LookupRow LookupTable::rowOf(std::int64_t id) const {
    // An id with no row gives a row of empty values sized to the columns, not an error.
    Query q = db_.query(selectList(def_) + " WHERE ID = ?", {static_cast<long long>(id)});
    if (!q.next())
        return LookupRow{id, std::vector<std::string>(def_.columns.size())};
    return readRow(def_, q);
}

// Stops at the first refusal: required columns in order, then each edited column's money syntax or
// schema width, then, for a new row only, the duplicate key. The second member of a refusal names
// the field that gets the focus.
LookupOutcome LookupTable::check(const LookupValues& values, bool isNew) const {
    for (std::string_view col : def_.required)
        if (isBlank(valueOf(values, col)))
            return {def_.requiredMessage(col), std::string(col), {}};
    for (const LookupColumn* c : def_.editColumns()) {
        const std::string text = valueOf(values, c->name);
        // A blank money value passes here: a required one was already refused above, and
        // bindValues stores a blank one as NULL.
        if (def_.isMoney(c->name)) {
            if (isBlank(text))
                continue;
            try {
                Money::parse(text);
            } catch (const MoneyParseError& e) {
                return {std::string(c->caption) + " " + e.what(), std::string(c->name), {}};
            }
        } else if (int width = columnWidth(def_.table, c->name); width > 0 && characterCount(text) > width) {
            return {std::string(c->caption) + " 最多 " + std::to_string(width) + " 个字，请重新录入！",
                    std::string(c->name),
                    {}};
        }
    }
    if (isNew && !def_.duplicateKey.empty()) {
        std::vector<std::string> key;
        for (std::string_view column : def_.duplicateKey)
            key.push_back(valueOf(values, column));
        // On modify the key is not looked up at all.
        if (hasSameKey(db_, def_.table, def_.duplicateKey, key))
            return {std::string(def_.duplicateMessage), std::string(def_.nameColumn().name), {}};
    }
    return {};
}

// The parameters follow writtenColumns exactly: each edited column, with money text parsed to
// Money or NULL when blank, then the name's initials. The same money text was already parsed once
// in check.
Params LookupTable::bindValues(const LookupValues& values) const {
    Params params;
    for (const LookupColumn* c : def_.editColumns()) {
        std::string text = valueOf(values, c->name);
        if (!def_.isMoney(c->name))
            params.emplace_back(std::move(text));
        else if (isBlank(text))
            params.emplace_back(nullptr);
        else
            params.emplace_back(Money::parse(text));
    }
    if (def_.writesPinyin)
        params.emplace_back(
            ChineseToPinyin(valueOf(values, def_.nameColumn().name), kPinyinMarkUnknown, 255));
    return params;
}

LookupOutcome LookupTable::add(const LookupValues& values) {
    // The duplicate check and the new row stand together (see hasSameKey).
    LookupOutcome outcome = runTransaction(db_, [&] {
        LookupOutcome checked = check(values, true);
        // Inserts only when check refused nothing; the new id is read back with rowOf, so the
        // outcome holds the row as stored, with money formatted exactly.
        if (checked.stored())
            checked.row = rowOf(db_.insert(insertSql(def_.table, writtenColumns(def_)), bindValues(values)));
        return checked;
    });
    // The lists reload after the transaction, and only for a stored change, so a refused save
    // leaves them untouched.
    if (outcome.stored())
        lists_.reloadTable(def_.table);
    return outcome;
}

LookupOutcome LookupTable::modify(std::int64_t id, const LookupValues& values) {
    // The check, the row, and for a card the cars carrying it, change
    // together or not at all.
    LookupOutcome outcome = runTransaction(db_, [&] {
        LookupOutcome checked = check(values, false);
        if (!checked.stored())
            return checked;
        Params params = bindValues(values);
        // The id is bound after every written value.
        params.emplace_back(static_cast<long long>(id));
        db_.execute(updateByIdSql(def_.table, writtenColumns(def_)), params);
        if (def_.carBalance) {
            const std::string balance = valueOf(values, def_.carBalance->balanceColumn);
            // A blank balance sets YYE to NULL, and any other balance is parsed exactly; when no
            // car carries the card, the update changes nothing.
            myESql(db_, "UPDATE SCar SET YYE = ? WHERE YNum = ?",
                   {isBlank(balance) ? Value() : Value(Money::parse(balance)),
                    valueOf(values, def_.carBalance->numberColumn)});
        }
        checked.row = rowOf(id);
        return checked;
    });
    if (outcome.stored())
        lists_.reloadTable(def_.table);
    return outcome;
}

// The refusal is empty when the member has no guard or no row of the guard table holds nameValue;
// the table and column come from the static definition, and only the value is bound.
Refusal LookupTable::deleteRefusal(std::string_view nameValue) const {
    if (!def_.deleteGuard)
        return {};
    const std::string sql = "SELECT 1 FROM " + std::string(def_.deleteGuard->table) + " WHERE " +
                            std::string(def_.deleteGuard->column) + " = ? LIMIT 1";
    if (!db_.scalar(sql, {nameValue}))
        return {};
    return {std::string(def_.deleteGuard->message), {}};
}

// Deletes unconditionally: the guard lives only in deleteRefusal, which remove does not call.
void LookupTable::remove(std::int64_t id) {
    db_.execute("DELETE FROM " + std::string(def_.table) + " WHERE ID = ?", {static_cast<long long>(id)});
    lists_.reloadTable(def_.table);
}

} // namespace korvane
