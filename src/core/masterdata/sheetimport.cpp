/*
 * Holds the person, driver and car import definitions as data, and runs any SheetImportDef against
 * a sheet that has already been read. importSheet matches the definition's headings to sheet
 * columns by name and drops trailing blank rows and a final total row. It then reads every row
 * into typed Values and collects every problem, so only a sheet with no problems reaches the
 * transaction. Inside the transaction, either the definition's storeRows rule handles each row, or
 * each row is key-tested against a KeySet of its table, inserted, and followed by inserts of the
 * additions it names. Progress is reported over twice the row count, and a cancel throws out of
 * both phases.
 */
#include "core/masterdata/sheetimport.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

#include "core/data/lookups.h"
#include "core/db/database.h"
#include "core/db/statements.h"
#include "core/masterdata/persons.h"
#include "core/text/gbk.h"
#include "core/text/money.h"
#include "core/text/pinyin.h"
#include "core/text/textchecks.h"

namespace korvane {

namespace {

using K = ImportValueKind;
using From = AddedValue::From;

constexpr std::string_view kSheetName = kImportSheetName;

// Builders for AddedValue entries; only copied() sets a source column, which the Column case reads
// back through valueIndex in importSheet.
AddedValue empty(std::string_view column) { return {column, From::Empty, {}}; }
AddedValue initials(std::string_view column) { return {column, From::Pinyin, {}}; }
AddedValue loginDay(std::string_view column) { return {column, From::LoginDate, {}}; }
AddedValue copied(std::string_view column, std::string_view source) { return {column, From::Column, source}; }

std::string instruction(std::string_view order) { return importInstruction(order); }

// The instruction line is a function-local static because d.instructions holds string_views, which
// must outlive the returned definition. Headings are later matched by name, so the column order
// here need not follow the sheet's order.
SheetImportDef buildPersons() {
    static const std::string line = instruction("部门名称、姓名、职务、联系方式、身份证号、住址、备注");
    SheetImportDef d;
    d.windowClass = "TfrmP_D";
    d.title = "人员导入";
    d.sheetName = kSheetName;
    d.instructions = {line};
    d.gridWidths = std::vector<int>(7, 100);
    d.table = "SPerson";
    d.columns = {{"部门名称", "DName", K::Text, 20}, {"姓名", "PName", K::Text, 20},
                 {"职务", "theJob", K::Text, 20},    {"联系方式", "thePhone", K::Text, 50},
                 {"身份证号", "theIDCard", K::Text, 18}, {"住址", "theAddress", K::Text, 50},
                 {"备注", "Remark", K::Text, 50}};
    d.keyColumn = "PName";
    d.pinyinColumn = "thePY";
    // A person naming a department the book lacks brings along an SDepartment row, with the name's
    // pinyin in thePY and an empty Remark.
    d.additions = {{"DName", "SDepartment", "DName", {initials("thePY"), empty("Remark")}}};
    d.doneBefore = "成功导入人员数据 ";
    d.doneAfter = " 条！";
    return d;
}

SheetImportDef buildDrivers() {
    static const std::string line = instruction("姓名、职务、联系方式、身份证号、住址、驾照到期、备注");
    SheetImportDef d;
    d.windowClass = "TfrmDri_D";
    d.title = "驾驶员导入";
    d.sheetName = kSheetName;
    d.instructions = {line};
    // Only this register has no additions, so a driver row is stored alone.
    d.gridWidths = {100, 80, 100, 100, 120, 80, 100};
    d.table = "SDri";
    d.columns = {{"姓名", "DName", K::Text, 20},        {"职务", "theJob", K::Text, 20},
                 {"联系方式", "thePhone", K::Text, 50}, {"身份证号", "theIDCard", K::Text, 18},
                 {"住址", "theAddress", K::Text, 50},  {"备注", "Remark", K::Text, 50},
                 {"驾照到期", "theDQ", K::Date}};
    d.keyColumn = "DName";
    d.pinyinColumn = "thePY";
    d.doneBefore = "成功导入司机数据 ";
    d.doneAfter = " 条！";
    return d;
}

SheetImportDef buildCars() {
    static const std::string first = instruction("车牌号、品牌、型号、颜色、发动机号、车架号、");
    SheetImportDef d;
    d.windowClass = "TfrmCar_D";
    d.title = "车辆导入";
    d.sheetName = kSheetName;
    // The second line is a literal, so the view into it stays valid without a static.
    d.instructions = {first, "年检到期、保险到期、保养到期、营运到期、购买日期、购车总款、月租金、公里成本、"
                             "加油卡号、油卡余额、类型、车队名称、驾驶员、备注"};
    d.gridWidths = std::vector<int>(20, 70);
    d.table = "SCar";
    // The order here is the stored order and the order of the values in each ReadRow; it differs
    // from the instruction text, which does not matter because headings are found by name.
    d.columns = {{"车牌号", "theNum", K::Text, 10},   {"品牌", "thePP", K::Text, 20},
                 {"型号", "theXH", K::Text, 20},      {"颜色", "theYS", K::Text, 10},
                 {"购买日期", "GDate", K::Date},      {"年检到期", "BDate", K::Date},
                 {"购车总款", "M_JG", K::Money},      {"类型", "theType", K::Text, 10},
                 {"月租金", "M_ZJ", K::Money},        {"公里成本", "M_CB", K::Money},
                 {"备注", "Remark", K::Text, 100},    {"保险到期", "XDate", K::Date},
                 {"加油卡号", "YNum", K::Text, 20},   {"油卡余额", "YYE", K::Money},
                 {"保养到期", "YDate", K::Date},      {"营运到期", "YYDate", K::Date},
                 {"车队名称", "FName", K::Text, 20},  {"驾驶员", "DName", K::Text, 20},
                 {"发动机号", "FDJH", K::Text, 10},   {"车架号", "CJH", K::Text, 20}};
    d.keyColumn = "theNum";
    // Only the car import trims texts before they are cut and stored; the other two keep
    // surrounding blanks in text columns.
    d.trim = true;
    d.additions = {
        {"YNum", "SCNum", "theNum", {copied("theYE", "YYE"), empty("Remark")}},
        {"FName", "SFleet", "FName", {empty("Remark"), initials("thePY")}},
        {"DName",
         "SDri",
         "DName",
         {empty("theJob"),
          empty("thePhone"),
          empty("theIDCard"),
          empty("theAddress"),
          empty("Remark"),
          initials("thePY"),
          loginDay("theDQ")}},
    };
    d.doneBefore = "成功导入车辆数据 ";
    d.doneAfter = " 条！";
    return d;
}

// Returns a view into the same text, without copying. For example, "  ab \r" gives "ab". A text
// made only of blanks, or an empty text, gives an empty view.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The key as the duplicate test compares it: the case of Latin letters
// aside, as hasSameKey() does.
std::string keyOf(std::string_view text) {
    // Only ASCII a to z change. Bytes of multibyte Chinese characters lie outside that range, so
    // they pass through unchanged.
    std::string key(text);
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return key;
}

std::string pinyinOf(std::string_view name) { return ChineseToPinyin(name, kPinyinMarkUnknown, 255); }

// Accepts 1 to 5 ASCII digits only, so the result is at most 99999 and no sign or blank gets
// through. Anything else gives nothing.
std::optional<int> digits(std::string_view text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int n = 0;
    for (char c : text)
        n = n * 10 + (c - '0');
    return n;
}

// Both ends are inclusive. readSheetDate applies this check to every way a date can be read.
bool inEntryRange(const Date& d) { return d >= kFirstEntryDate && d <= kLastEntryDate; }

// The rest of a date-and-time text after the date: " hh:mm", " hh:mm:ss",
// "Thh:mm:ss.fff".
bool isTimeRest(std::string_view rest) {
    // For example, " 08:30" and "T12:00:00.000" pass. " am" fails for lack of a colon, and "08:30"
    // fails because its first character is not a separator.
    if (rest.size() < 2 || (rest[0] != ' ' && rest[0] != 'T'))
        return false;
    rest = rest.substr(1);
    return rest.find(':') != std::string_view::npos && rest.find_first_not_of("0123456789:.") == std::string_view::npos;
}

// The 1900 day numbers of spreadsheet programs: day 1 is 1900-01-01; day 60
// is the 29 February 1900 they count though it never was. Only numbers of
// five digits (1927-05-18 on) are taken as days: a short number in a date
// column ("2025", "12") is a slip of the clerk's, not a date.
std::optional<Date> fromDayNumber(std::string_view text) {
    // A fraction, the time of day in a day number, must be digits only and is then dropped.
    // "45000.75" counts as day 45000, while "45000." and "45000.x" give nothing.
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    if (point != std::string_view::npos) {
        std::string_view fraction = text.substr(point + 1);
        if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
    }
    const auto n = digits(whole);
    // With digits() capping at five digits, only day numbers from 10000 to 99999 get past here.
    // Numbers beyond the entry range are refused later by readSheetDate.
    if (!n || *n < 10000)
        return std::nullopt;
    // Counting from the day before the real day 0 makes the fictitious 29 February line up for
    // every number at or above 10000.
    return addDays(Date{1899, 12, 30}, *n);
}

// A row as checked: the values in the order of the register's columns.
struct ReadRow {
    // One entry per definition column, in definition order. A column with a problem still gets an
    // empty Value, so indexes stay aligned.
    std::vector<Value> values;
    std::string key;
    // Filled only when the definition has a pinyin column; it becomes the last insert parameter.
    std::string pinyin;
};

// Thrown by the progress check to leave both loops and the transaction callback at once; it is
// caught in importSheet and turned into result.cancelled.
struct Cancelled {};

// The keys a table holds, loaded once per import and kept up to date with
// what it adds.
class KeySet {
public:
    // Reads the whole key column once. Null keys are ignored, and every key is stored through
    // keyOf, so lookups ignore Latin case.
    KeySet(Database& db, std::string_view table, std::string_view column) {
        Query q = db.query("SELECT " + std::string(column) + " FROM " + std::string(table));
        while (q.next())
            if (!q.isNull(0))
                keys_.insert(keyOf(q.getText(0)));
    }
    bool contains(std::string_view key) const { return keys_.count(keyOf(key)) > 0; }
    void add(std::string_view key) { keys_.insert(keyOf(key)); }

private:
    std::unordered_set<std::string> keys_;
};

// The key column comes first, then each added value's column. The Params built in importSheet
// follow the same order, with the name first and then the values in turn.
std::string addedInsert(const ImportAddition& a) {
    std::vector<std::string_view> columns{a.keyColumn};
    for (const AddedValue& v : a.values)
        columns.push_back(v.column);
    return insertSql(a.table, columns);
}

} // namespace

// A linear search by target column; returns null when no column of this definition writes to it.
const ImportColumn* SheetImportDef::column(std::string_view name) const {
    for (const ImportColumn& c : columns)
        if (c.column == name)
            return &c;
    return nullptr;
}

std::string importInstruction(std::string_view headingOrder) {
    return "打开的EXCEL文件的底部一定是Sheet1，表格头部顺序为" + std::string(headingOrder);
}

const SheetImportDef& personImport() {
    static const SheetImportDef def = buildPersons();
    return def;
}

const SheetImportDef& driverImport() {
    static const SheetImportDef def = buildDrivers();
    return def;
}

const SheetImportDef& carImport() {
    static const SheetImportDef def = buildCars();
    return def;
}

// Any other word gives null.
const SheetImportDef* sheetImportByName(std::string_view name) {
    if (name == "persons")
        return &personImport();
    if (name == "drivers")
        return &driverImport();
    if (name == "cars")
        return &carImport();
    return nullptr;
}

std::string problemText(const ImportProblem& p) {
    std::string text = "第 " + std::to_string(p.row) + " 行";
    // The short form applies only to a missing heading that carries no value. Every other problem
    // shows heading, value and reason.
    if (p.value.empty() && p.reason == kMissingHeading)
        return text + "：缺少表头“" + p.heading + "”";
    return text + "“" + p.heading + "”：“" + p.value + "”" + p.reason;
}

std::string problemsText(const std::vector<ImportProblem>& problems) {
    // The count comes first, then one line per problem in the order the problems were found:
    // headings first, then row by row.
    std::string text = "表格中有 " + std::to_string(problems.size()) +
                       " 处错误，没有导入任何数据。请改正后重新导入：";
    for (const ImportProblem& p : problems)
        text += "\n" + problemText(p);
    return text;
}

std::string importDoneText(const SheetImportDef& def, int stored) {
    return std::string(def.doneBefore) + std::to_string(stored) + std::string(def.doneAfter);
}

std::optional<Date> readSheetDate(std::string_view text) {
    // Only the first 年, 月 and 日 are replaced, so "2024年3月5日" becomes "2024-3-5" before parsing.
    text = trimmed(text);
    std::string plain(text);
    // 2024年3月5日
    for (auto [word, by] : {std::pair<std::string_view, std::string_view>{"年", "-"}, {"月", "-"}, {"日", ""}}) {
        const std::size_t at = plain.find(word);
        if (at != std::string::npos)
            plain.replace(at, word.size(), by);
    }
    std::string_view t = plain;
    // Handles a time right after a ten-character date, such as "2024-03-05 08:30:00". For
    // "2024/3/5 8:30" the text from position 10 is ":30", which fails, so the first blank at
    // position 8 is used instead and leaves "2024/3/5".
    if (t.size() > 10 && isTimeRest(t.substr(10)))
        t = t.substr(0, 10);
    else if (const std::size_t blank = t.find(' '); blank != std::string_view::npos && isTimeRest(t.substr(blank)))
        t = t.substr(0, blank); // 2024/3/5 8:30
    // The readers are tried in turn, and the first that gives a date wins; a day number is tried
    // last.
    std::optional<Date> d = readStoredDate(t);
    if (!d)
        d = parseEntryDate(t); // yyyyMMdd too
    if (!d)
        d = fromDayNumber(t);
    if (d && !inEntryRange(*d))
        return std::nullopt;
    return d;
}

SheetImportResult importSheet(Database& db, LookupLists* lists, const SheetImportDef& def, const SheetData& sheet,
                              const Date& loginDate, const ImportProgress& progress) {
    // The session carries only the login date; any other field keeps its default.
    Session session;
    session.loginDate = loginDate;
    return importSheet(db, lists, def, sheet, session, progress);
}

SheetImportResult importSheet(Database& db, LookupLists* lists, const SheetImportDef& def, const SheetData& sheet,
                              const Session& session, const ImportProgress& progress) {
    const Date& loginDate = session.loginDate;
    SheetImportResult result;
    // One counter per addition, in the order of def.additions, even when the sheet is refused.
    result.added.assign(def.additions.size(), 0);

    // Every heading first: without one, no row is read.
    std::vector<std::size_t> source(def.columns.size());
    for (std::size_t c = 0; c < def.columns.size(); ++c) {
        // Sheet headings are trimmed before comparison, and the first matching sheet column wins.
        // Every missing heading is reported on the heading row before any data row is looked at.
        const auto& headings = sheet.headings;
        auto found = std::find_if(headings.begin(), headings.end(),
                                  [&](const std::string& h) { return trimmed(h) == def.columns[c].heading; });
        if (found == headings.end())
            result.problems.push_back({sheet.headingRow, std::string(def.columns[c].heading), {}, kMissingHeading});
        else
            source[c] = static_cast<std::size_t>(found - headings.begin());
    }
    if (!result.problems.empty())
        return result;

    // If several columns wrote to the key column, the last one would count. If none did, column 0
    // would stand in as the key.
    std::size_t keyIndex = 0;
    for (std::size_t c = 0; c < def.columns.size(); ++c)
        if (def.columns[c].column == def.keyColumn)
            keyIndex = c;
    auto cell = [&](const std::vector<std::string>& row, std::size_t c) -> std::string_view {
        // A row shorter than the heading row reads as empty in its missing cells, rather than
        // going out of range.
        return source[c] < row.size() ? std::string_view(row[source[c]]) : std::string_view();
    };

    // A total row under the data, which spreadsheets often end with, is no
    // record: 合计 in its key column, or in its first cell that holds
    // anything (the label column of an exported document list).
    std::size_t end = sheet.rows.size();
    // Only trailing blank rows are dropped here. Blank rows in the middle stay, and they end up
    // skipped for their blank key.
    while (end > 0 && std::all_of(sheet.rows[end - 1].begin(), sheet.rows[end - 1].end(),
                                  [](const std::string& v) { return isBlank(v); }))
        --end;
    if (end > 0) {
        const std::vector<std::string>& last = sheet.rows[end - 1];
        auto first = std::find_if(last.begin(), last.end(), [](const std::string& v) { return !isBlank(v); });
        // Only the last non-blank row is tested, either its key cell or its first non-blank cell;
        // a 合计 row further up is read like any other row.
        if (trimmed(cell(last, keyIndex)) == "合计" || (first != last.end() && trimmed(*first) == "合计"))
            --end;
    }

    // Reading counts the first half of the progress and storing the second. For example, 1000 rows
    // report 0 to 2000, and the store phase starts at 1000.
    const std::size_t total = 2 * end;
    auto tell = [&](std::size_t done) {
        if (progress && !progress(done, total))
            throw Cancelled{};
    };
    constexpr std::size_t kTellEvery = 512;

    // The tables whose shared lists a document register's rows added to.
    std::set<std::string_view> reloads;
    try {
        // Read and check every row before anything is stored.
        std::vector<ReadRow> rows;
        rows.reserve(end);
        // Computed once for blank dates, and reused for LoginDate values in the additions.
        const std::string loginText = formatDate(loginDate);
        for (std::size_t r = 0; r < end; ++r) {
            if (r % kTellEvery == 0)
                tell(r);
            const std::vector<std::string>& cells = sheet.rows[r];
            // The first data row sits right under the heading row, so with headings on row 1, r =
            // 0 is sheet row 2.
            const std::size_t sheetRow = sheet.headingRow + 1 + r;
            ReadRow row;
            row.values.reserve(def.columns.size());
            bool bad = false;
            for (std::size_t c = 0; c < def.columns.size(); ++c) {
                const ImportColumn& column = def.columns[c];
                const std::string_view raw = cell(cells, c);
                auto problem = [&](std::string reason) {
                    result.problems.push_back(
                        {sheetRow, std::string(column.heading), std::string(raw), std::move(reason)});
                    bad = true;
                    // The empty Value keeps row.values aligned with def.columns even for a
                    // rejected cell.
                    row.values.emplace_back();
                };
                switch (column.kind) {
                case K::Text: {
                    std::string_view text = def.trim ? trimmed(raw) : raw;
                    // The text is cut only when the column sets a GBK byte limit; otherwise it is
                    // stored as read.
                    row.values.emplace_back(column.gbkBytes > 0 ? cutToGbkBytes(text, column.gbkBytes)
                                                                : std::string(text));
                    break;
                }
                case K::Date: {
                    // A required date must be present; an optional one falls back to the login
                    // date.
                    if (isBlank(raw) && column.required) {
                        problem("不能为空");
                    } else if (isBlank(raw)) {
                        row.values.emplace_back(loginText);
                    } else if (auto d = readSheetDate(raw)) {
                        row.values.emplace_back(formatDate(*d));
                    } else {
                        problem("不是有效的日期（应为 yyyy-MM-dd，1900-01-01 至 2099-12-31）");
                    }
                    break;
                }
                case K::Reading: {
                    const std::string_view t = trimmed(raw);
                    long long v = 0;
                    // An empty cell passes as whole and is stored as 0. Up to ten digits fit in
                    // long long, so "2147483648" is read and then refused by the 32-bit bound
                    // below.
                    const bool whole = t.size() <= 10 && t.find_first_not_of("0123456789") == std::string_view::npos;
                    for (char ch : whole ? t : std::string_view())
                        v = v * 10 + (ch - '0');
                    if (whole && v <= 2147483647LL)
                        row.values.emplace_back(v);
                    else
                        problem("不是有效的整数");
                    break;
                }
                case K::Money: {
                    try {
                        // Any MoneyParseError becomes a row problem instead of leaving the import.
                        row.values.emplace_back(Money::parseOrZero(trimmed(raw)));
                    } catch (const MoneyParseError&) {
                        problem("不是有效的数字");
                    }
                    break;
                }
                }
            }
            // A key cell that had a problem holds an empty Value, so the row lands in the
            // blank-key case below.
            row.key = row.values[keyIndex].toText();
            // A row without its key is left out, whatever else it holds.
            if (isBlank(row.key)) {
                // Problems carry increasing sheet rows, so this removes only what this row just
                // added. A keyless row is never reported, even with bad dates.
                result.problems.erase(std::remove_if(result.problems.begin(), result.problems.end(),
                                                     [&](const ImportProblem& p) { return p.row == sheetRow; }),
                                      result.problems.end());
                ++result.skipped;
                continue;
            }
            if (bad)
                continue;
            if (!def.pinyinColumn.empty())
                row.pinyin = pinyinOf(row.key);
            rows.push_back(std::move(row));
        }
        // The refusal happens before any statement runs, so stored remains 0.
        if (!result.problems.empty())
            return result;

        std::vector<std::string_view> written;
        for (const ImportColumn& c : def.columns)
            written.push_back(c.column);
        // The pinyin column is always last, which matches the params built from row.values plus
        // row.pinyin.
        if (!def.pinyinColumn.empty())
            written.push_back(def.pinyinColumn);
        const std::string insertRow = insertSql(def.table, written);
        std::vector<std::string> insertAdded;
        for (const ImportAddition& a : def.additions)
            insertAdded.push_back(addedInsert(a));
        // Falls back to index 0 when no column writes to the named one.
        auto valueIndex = [&](std::string_view column) {
            for (std::size_t c = 0; c < def.columns.size(); ++c)
                if (def.columns[c].column == column)
                    return c;
            return std::size_t{0};
        };

        const std::size_t skippedBefore = result.skipped;
        // The callback may run more than once, once per attempt of the transaction. Each attempt
        // therefore restores the counters and the reload set from their state before storing, and
        // asks storeRows for a fresh rule.
        runTransaction(db, [&] {
            result.stored = 0;
            result.skipped = static_cast<int>(skippedBefore);
            std::fill(result.added.begin(), result.added.end(), 0);
            reloads.clear();
            if (def.storeRows) {
                const StoreRow store = def.storeRows();
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    if (r % kTellEvery == 0)
                        tell(end + r);
                    const RowStored outcome = store(db, session, rows[r].values);
                    // Each row counts either as stored or as skipped, as the rule decides. The
                    // rule also reports the look-up tables it added to, for the reload after
                    // commit.
                    ++(outcome.stored ? result.stored : result.skipped);
                    reloads.insert(outcome.addedTo.begin(), outcome.addedTo.end());
                }
                tell(total);
                return;
            }
            // The duplicate tests of every table this import adds to hold
            // until the commit, taken in one order (see hasSameKey).
            std::set<std::string> tables{std::string(def.table)};
            for (const ImportAddition& a : def.additions)
                tables.insert(std::string(a.table));
            for (const std::string& t : tables)
                db.lockUntilCommit("names " + t);

            // Each table's keys once, not a look-up per row.
            std::map<std::pair<std::string_view, std::string_view>, KeySet> keys;
            auto keysOf = [&](std::string_view table, std::string_view column) -> KeySet& {
                auto it = keys.find({table, column});
                if (it == keys.end())
                    it = keys.emplace(std::pair{table, column}, KeySet(db, table, column)).first;
                return it->second;
            };
            KeySet& stored = keysOf(def.table, def.keyColumn);

            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (r % kTellEvery == 0)
                    tell(end + r);
                const ReadRow& row = rows[r];
                // Matching ignores Latin case. Keys already in the table are skipped, and nothing
                // is ever updated.
                if (stored.contains(row.key)) {
                    ++result.skipped;
                    continue;
                }
                Params params = row.values;
                if (!def.pinyinColumn.empty())
                    params.emplace_back(row.pinyin);
                db.execute(insertRow, params);
                // Adding the key right away makes a later sheet row with the same key skip. For
                // example, "ab12" and then "AB12" stores only the first.
                stored.add(row.key);
                ++result.stored;

                for (std::size_t a = 0; a < def.additions.size(); ++a) {
                    const ImportAddition& addition = def.additions[a];
                    // A blank name brings nothing along. A name already present, or added by an
                    // earlier row of this import, is not added twice.
                    const std::string name = row.values[valueIndex(addition.sourceColumn)].toText();
                    if (isBlank(name))
                        continue;
                    KeySet& present = keysOf(addition.table, addition.keyColumn);
                    if (present.contains(name))
                        continue;
                    // The name comes first, then the values in the order of addition.values,
                    // matching the columns that addedInsert wrote.
                    Params added{name};
                    for (const AddedValue& v : addition.values) {
                        switch (v.from) {
                        case From::Empty:
                            added.emplace_back(std::string());
                            break;
                        case From::LoginDate:
                            added.emplace_back(loginText);
                            break;
                        case From::Pinyin:
                            added.emplace_back(pinyinOf(name));
                            break;
                        case From::Column:
                            added.push_back(row.values[valueIndex(v.source)]);
                            break;
                        }
                    }
                    db.execute(insertAdded[a], added);
                    present.add(name);
                    ++result.added[a];
                }
            }
            tell(total);
        });
    } catch (const Cancelled&) {
        result.cancelled = true;
        result.stored = 0;
        std::fill(result.added.begin(), result.added.end(), 0);
        return result;
    }

    if (lists) {
        // When storeRows is set, the rule's own addedTo list decides what is reloaded instead of
        // def.table.
        if (result.stored > 0 && !def.storeRows)
            lists->reloadTable(def.table);
        for (std::string_view table : reloads)
            lists->reloadTable(table);
        // Only the addition tables that actually received rows are reloaded.
        for (std::size_t a = 0; a < def.additions.size(); ++a)
            if (result.added[a] > 0)
                lists->reloadTable(def.additions[a].table);
    }
    return result;
}

} // namespace korvane
