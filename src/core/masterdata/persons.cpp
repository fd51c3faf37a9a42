/*
 * Describes the staff register once and runs its editor and query from that description.
 * buildPersons fills a RosterDef, and personRoster keeps it in a static. rosterQueryKind turns any
 * RosterDef into a DocKind with filters, columns and export. A Roster reads rows through
 * editorSelect and readRow, checks them with check, and binds every column plus computed initials
 * in writtenColumns order. It writes in a transaction and reloads the shared lists after each
 * stored change; readStoredDate accepts the picker's date and looser forms.
 */
#include "core/masterdata/persons.h"
#include "core/db/textrules.h"
#include "core/db/statements.h"

#include "core/text/textchecks.h"

#include <charconv>
#include <initializer_list>

#include "core/data/lookups.h"
#include "core/text/pinyin.h"

namespace korvane {

namespace {

RosterDef buildPersons() {
    RosterDef d;
    d.table = "SPerson";
    d.editorClass = "TfrmPerson";
    d.editorCaption = "人员管理";
    d.detailsCaption = "人员信息";
    // column, caption, field, length, list width, details line, sheet width, kept as text
    d.columns = {{"DName", "部门名称", RosterField::Department, 20, 0, 0, 10, false},
                 {"PName", "姓名", RosterField::Text, 20, 0, 0, 10, false},
                 {"theJob", "职务", RosterField::Text, 20, 0, 0, 10, false},
                 {"thePhone", "联系方式", RosterField::Text, 50, 160, 1, 20, true},
                 {"theIDCard", "身份证号", RosterField::Text, 18, 0, 1, 20, true},
                 {"theAddress", "住址", RosterField::Text, 50, 160, 1, 20, false},
                 {"Remark", "备注", RosterField::Text, 50, 160, 2, 20, false}};
    // The name column is the pinyin source and the focus field for a duplicate.
    d.nameColumn = "PName";
    // The department is looked at before the name.
    d.required = {{"DName", "部门名称 不能为空！请选择 部门名称！"},
                  {"PName", "姓名 不能为空！请重新录入！"}};
    // The same name may stand in two departments, not twice in one.
    d.duplicateKey = {"DName", "PName"};
    d.duplicateMessage = "人员姓名 添加重复！";
    // The editor list sorts by department, then name, then ID; the query sorts only by department
    // and ID.
    d.editorOrder = orderByName("DName") + ", " + orderByName("PName") + ", ID";
    d.queryOrder = orderByName("DName") + ", ID";
    d.countCaption = "人员数量：";
    d.sheetTitle = "人员信息";
    d.numberCentred = false;
    return d;
}

std::string valueOf(const RosterValues& values, std::string_view column) {
    auto it = values.find(column);
    return it == values.end() ? std::string() : it->second;
}

// thePY is selected after the register's columns, at position columns.size() + 1, which readRow
// relies on.
std::string editorSelect(const RosterDef& def) {
    std::string sql = "SELECT ID";
    for (const auto& c : def.columns)
        sql += ", " + std::string(c.name);
    sql += ", thePY FROM " + std::string(def.table);
    return sql;
}

RosterRow readRow(const RosterDef& def, Query& q) {
    RosterRow row;
    row.id = q.getInt(0);
    const int n = static_cast<int>(def.columns.size());
    for (int i = 1; i <= n; ++i)
        row.values.push_back(q.isNull(i) ? std::string() : q.getText(i));
    row.pinyin = q.isNull(n + 1) ? std::string() : q.getText(n + 1);
    return row;
}

// A whole number of one to `digits` digits.
std::optional<int> number(std::string_view text, std::size_t digits) {
    // number("2024", 4) gives 2024; "12345" is too long, and "3a" fails because from_chars must
    // consume every character.
    if (text.empty() || text.size() > digits)
        return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

const RosterColumn* RosterDef::column(std::string_view n) const {
    const int i = columnIndex(n);
    return i < 0 ? nullptr : &columns[static_cast<std::size_t>(i)];
}

int RosterDef::columnIndex(std::string_view n) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == n)
            return static_cast<int>(i);
    return -1;
}

const RosterDef& personRoster() {
    static const RosterDef def = buildPersons();
    return def;
}

// filters is taken by value: the caller's filters come first, and the common text filters are
// appended after them.
DocKind rosterQueryKind(const RosterDef& def, std::vector<FilterRow> filters) {
    // Every register is queried by its name (or the initials) and the same
    // texts, after its own conditions.
    for (FilterRow row : std::initializer_list<FilterRow>{{"姓        名", FilterKind::NameOrInitials, def.nameColumn},
                                                           {"职        务", FilterKind::Text, "theJob"},
                                                           {"联系方式", FilterKind::Text, "thePhone"},
                                                           {"身份证号", FilterKind::Text, "theIDCard"},
                                                           {"地        址", FilterKind::Text, "theAddress"},
                                                           {"备        注", FilterKind::Text, "Remark"}})
        filters.push_back(row);
    DocKind k;
    k.offers.exportList = true;
    k.source = {def.table, "ID > 0", "ID"};
    for (const RosterColumn& c : def.columns) {
        k.columns.push_back({c.name, c.caption, c.listWidth});
        k.exportColumns.push_back({c.name, c.sheetKept, false, {}, c.sheetWidth});
    }
    for (FilterRow& f : filters) {
        // A name is found by its pinyin initials too; a text condition
        // takes what the register's field takes.
        if (f.kind == FilterKind::NameOrInitials)
            f.column2 = "thePY";
        // A text filter is limited to its register column's length, so 身份证号 takes 18 characters; a
        // Lookup filter keeps its own limit.
        if (const RosterColumn* c = def.column(f.column); c && f.kind != FilterKind::Lookup)
            f.maxLength = c->length;
    }
    k.filters = std::move(filters);
    // The check boxes stand on two lines.
    k.filtersPerLine = static_cast<int>(k.filters.size() + 1) / 2;
    k.order = def.queryOrder;
    k.countCaption = def.countCaption;
    k.exportTitle = def.sheetTitle;
    k.exportNumberCentred = def.numberCentred;
    return k;
}

const DocKind& personQueryKind() {
    // Built once; the department pick list is the first filter.
    static const DocKind kind =
        rosterQueryKind(personRoster(), {{"部门名称", FilterKind::Lookup, "DName", LookupList::Department}});
    return kind;
}

// Strict parseDate comes first. Otherwise the text is split on the first '-' or '/', and the
// second separator must be the same character. "2024/3/5" gives year 2024, month 3, day 5 if
// isValid accepts it; "2024-3/5" has no second '-' and gives nothing.
std::optional<Date> readStoredDate(std::string_view text) {
    if (auto d = parseDate(text))
        return d;
    const std::size_t first = text.find_first_of("-/");
    if (first == std::string_view::npos)
        return std::nullopt;
    const char sep = text[first];
    const std::size_t second = text.find(sep, first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const auto year = number(text.substr(0, first), 4);
    const auto month = number(text.substr(first + 1, second - first - 1), 2);
    const auto day = number(text.substr(second + 1), 2);
    // The year must be exactly four characters, since number alone would also take fewer.
    if (!year || !month || !day || text.substr(0, first).size() != 4)
        return std::nullopt;
    Date d{*year, *month, *day};
    // Rejects parts that form no calendar day, such as month 13.
    if (!isValid(d))
        return std::nullopt;
    return d;
}

std::string storedDateError(const RosterColumn& column, std::string_view text) {
    return std::string(column.caption) + " “" + std::string(text) + "” 不是有效的日期，请重新选择 " +
           std::string(column.caption) + "！";
}

Roster::Roster(Database& db, LookupLists& lists, const RosterDef& def) : db_(db), lists_(lists), def_(def) {}

std::vector<RosterRow> Roster::list() const {
    std::vector<RosterRow> rows;
    Query q = db_.query(editorSelect(def_) + " ORDER BY " + std::string(def_.editorOrder));
    while (q.next())
        rows.push_back(readRow(def_, q));
    return rows;
}

// An id with no row yields empty values for each column and empty initials rather than an error.
RosterRow Roster::row(std::int64_t id) const {
    Query q = db_.query(editorSelect(def_) + " WHERE ID = ?", {static_cast<long long>(id)});
    if (!q.next())
        return RosterRow{id, std::vector<std::string>(def_.columns.size()), {}};
    return readRow(def_, q);
}

// Stops at the first refusal: required columns in their listed order, then each column's date or
// length rule, then, on add only, the duplicate key. Date columns use strict parseDate, not the
// looser readStoredDate.
RosterOutcome Roster::check(const RosterValues& values, bool isNew) const {
    for (const RosterCheck& c : def_.required)
        if (isBlank(valueOf(values, c.column)))
            return {std::string(c.message), std::string(c.column), {}};
    for (const RosterColumn& c : def_.columns) {
        const std::string text = valueOf(values, c.name);
        if (c.field == RosterField::Date) {
            // Written by the picker; anything else would spoil the reminders.
            if (!parseDate(text))
                return {std::string(c.caption) + " 日期格式不正确：" + text, std::string(c.name), {}};
        } else if (c.length > 0 && characterCount(text) > c.length) {
            // Length 0 means no limit; a 19-character 身份证号 is refused against its 18.
            return {std::string(c.caption) + " 最多 " + std::to_string(c.length) + " 个字，请重新录入！",
                    std::string(c.name),
                    {}};
        }
    }
    if (isNew && !def_.duplicateKey.empty()) {
        std::vector<std::string> key;
        for (std::string_view column : def_.duplicateKey)
            key.push_back(valueOf(values, column));
        // With the key DName plus PName, one name may stand in two departments, while the same
        // pair twice is refused, with the focus on PName.
        if (hasSameKey(db_, def_.table, def_.duplicateKey, key))
            return {std::string(def_.duplicateMessage), std::string(def_.nameColumn), {}};
    }
    return {};
}

// Every column is bound as text, empty included, then the initials of the name, in the order of
// writtenColumns.
Params Roster::bindValues(const RosterValues& values) const {
    Params params;
    for (const RosterColumn& c : def_.columns)
        params.emplace_back(valueOf(values, c.name));
    params.emplace_back(ChineseToPinyin(valueOf(values, def_.nameColumn), kPinyinMarkUnknown, 255));
    return params;
}

// The columns a save writes: every column of the register, then thePY.
static std::vector<std::string_view> writtenColumns(const RosterDef& def) {
    std::vector<std::string_view> cols;
    for (const RosterColumn& c : def.columns)
        cols.push_back(c.name);
    cols.push_back("thePY");
    return cols;
}

RosterOutcome Roster::add(const RosterValues& values) {
    // The duplicate check and the new row stand together (see hasSameKey).
    RosterOutcome outcome = runTransaction(db_, [&] {
        RosterOutcome checked = check(values, true);
        // Inserts only when check refused nothing, then reads the new row back by its id.
        if (checked.stored())
            checked.row = row(db_.insert(insertSql(def_.table, writtenColumns(def_)), bindValues(values)));
        return checked;
    });
    if (outcome.stored())
        lists_.reloadTable(def_.table);
    return outcome;
}

RosterOutcome Roster::modify(std::int64_t id, const RosterValues& values) {
    RosterOutcome outcome = runTransaction(db_, [&] {
        RosterOutcome checked = check(values, false);
        if (!checked.stored())
            return checked;
        Params params = bindValues(values);
        // The id is bound after every written value.
        params.emplace_back(static_cast<long long>(id));
        db_.execute(updateByIdSql(def_.table, writtenColumns(def_)), params);
        checked.row = row(id);
        return checked;
    });
    // The lists reload after the committed transaction, and only for a stored change.
    if (outcome.stored())
        lists_.reloadTable(def_.table);
    return outcome;
}

void Roster::remove(std::int64_t id) {
    // Deletes with no guard check, then reloads the lists.
    db_.execute("DELETE FROM " + std::string(def_.table) + " WHERE ID = ?", {static_cast<long long>(id)});
    lists_.reloadTable(def_.table);
}

} // namespace korvane
