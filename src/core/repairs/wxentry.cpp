/*
 * Carries a repair document from the typed entry form to the UWX header and its UWX_List lines,
 * and back. The grid's arithmetic all goes through lineAmount, which settleLine, sumRepair and
 * checkRepair share. saveRepair runs checkRepair first and writes nothing on a refusal. Otherwise,
 * in one transaction, it turns each filled line into a StoredLine, inserts or updates the header,
 * deletes the old lines and inserts the new ones, adding hand-typed parts to SPJ through mySavePJ.
 * loadRepair reads the same columns back into a RepairForm.
 */
#include "core/repairs/wxentry.h"

#include <charconv>
#include <stdexcept>

#include "core/data/services.h"
#include "core/db/filter.h"
#include "core/db/textrules.h"
#include "core/text/gbk.h"
#include "core/text/pinyin.h"
#include "core/text/textchecks.h"

namespace korvane {

namespace {

// A typed number, or nothing when the text is no number.
std::optional<Money> number(const std::string& text) {
    // Any text that Money::parse rejects with MoneyParseError counts as no number.
    try {
        return Money::parse(text);
    } catch (const MoneyParseError&) {
        return std::nullopt;
    }
}

// Money's zero stands in for any text that is no number, as lineAmount and sumRepair require.
Money numberOrZero(const std::string& text) { return number(text).value_or(Money{}); }

// Names a line in refusals by its name and unit.
std::string lineName(const RepairLine& l) { return l.name + " " + l.unit; }

// A line as it is stored: texts cut to their GBK bytes, numbers parsed.
struct StoredLine {
    std::string name, unit, remark, initials;
    Money price;
    long long count = 0;
    Money amount;
    std::int64_t partId = 0;
};

// Runs only on lines that checkRepair passed, so the price parses or is empty and the quantity is
// whole. The initials are taken from the cut name, not the typed one.
StoredLine storedLine(const RepairLine& l) {
    StoredLine s;
    s.name = cutToGbkBytes(l.name, kPartNameBytes);
    s.unit = cutToGbkBytes(l.unit, kPartUnitBytes);
    s.remark = cutToGbkBytes(l.remark, kPartRemarkBytes);
    s.initials = ChineseToPinyin(s.name, kPinyinMarkUnknown, 30);
    s.price = numberOrZero(l.price);
    // raw() counts ten-thousandths, so a quantity of 3 has raw 30000 and gives 3. A fraction
    // cannot reach this line because checkRepair refuses it.
    s.count = numberOrZero(l.count).raw() / Money::kScale; // whole: checked before
    // With a whole count, price × count equals what lineAmount gives for the same texts.
    s.amount = s.price * s.count;
    s.partId = l.partId;
    return s;
}

} // namespace

Money lineAmount(const std::string& price, const std::string& count) {
    // The raw values are multiplied in 128 bits so the product cannot overflow before it is scaled
    // back. For example, 12.5 × 3 is 125000 × 30000 = 3750000000, which scales to 375000, that is
    // 37.5.
    const __int128 product = static_cast<__int128>(numberOrZero(price).raw()) * numberOrZero(count).raw();
    // Back to ten-thousandths, half away from zero.
    const __int128 half = Money::kScale / 2;
    // Adding or subtracting half before the truncating division rounds half away from zero. For
    // example, 0.0001 × 0.5 gives a raw product of 5000, plus 5000 is 10000, divided by 10000 is
    // 1, that is 0.0001; the negative case gives -1.
    const __int128 scaled = (product >= 0 ? product + half : product - half) / Money::kScale;
    // Only the result after scaling is range-checked; this throw is what checkRepair catches
    // through sumRepair.
    if (scaled > INT64_MAX || scaled < INT64_MIN)
        throw std::overflow_error("金额超出范围：" + price + " × " + count);
    return Money::fromRaw(static_cast<std::int64_t>(scaled));
}

RepairLine settleLine(RepairLine line) {
    // A nameless line becomes a default RepairLine, which drops its part id as well.
    if (line.name.empty())
        return {};
    // Empty cells become "0" before the amount is computed, so every cell of a named line shows a
    // number.
    if (line.price.empty())
        line.price = "0";
    if (line.count.empty())
        line.count = "0";
    line.amount = lineAmount(line.price, line.count).formatPlain();
    return line;
}

// Amounts are recomputed from price and count rather than read from line.amount, so a stale amount
// cell never enters the sums. Lines without a name are skipped wherever they stand.
RepairSums sumRepair(const std::vector<RepairLine>& lines, const std::string& labour) {
    RepairSums s;
    for (const RepairLine& l : lines) {
        if (!l.filled())
            continue;
        s.partsFee += lineAmount(l.price, l.count);
        // Quantities add as Money, so a fractional count still sums while the user is typing;
        // saveRepair instead sums the whole stored counts.
        s.partsCount += numberOrZero(l.count);
    }
    s.total = s.partsFee + numberOrZero(labour);
    return s;
}

std::string lineField(std::size_t index) { return std::string(kLinesField) + ":" + std::to_string(index); }

std::optional<std::size_t> lineOfField(const std::string& field) {
    const std::string prefix = std::string(kLinesField) + ":";
    if (field.rfind(prefix, 0) != 0)
        return std::nullopt;
    std::size_t index = 0;
    const char* first = field.data() + prefix.size();
    const char* last = field.data() + field.size();
    auto [end, ec] = std::from_chars(first, last, index);
    // Refuses an empty index, trailing text or a number that overflows size_t, so "UWX_List:" and
    // "UWX_List:3x" both give nothing.
    if (ec != std::errc() || end != last || first == last)
        return std::nullopt;
    return index;
}

// The order of the checks is the order in which refusals reach the user, and each refusal names
// the field to focus.
Refusal checkRepair(const RepairForm& f) {
    if (f.fleet.empty())
        return {emptyChoice("车队名称"), "FName"};
    if (f.car.empty())
        return {emptyChoice("车牌号"), "CarNum"};
    if (f.driver.empty())
        return {emptyChoice("驾驶员"), "DName"};
    if (f.odometer.empty())
        return {emptyTyped("里程表数"), "CarLC"};
    bool anyLine = false;
    for (const RepairLine& l : f.lines)
        anyLine = anyLine || l.filled();
    if (!anyLine)
        return {"配件信息 不能为空！", std::string(kLinesField)};
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
        const RepairLine& l = f.lines[i];
        // A quantity that is no number counts as 0 here and is refused as not above zero.
        if (l.filled() && numberOrZero(l.count) <= Money{})
            return {lineName(l) + " 数量不能小于或等于0！", lineField(i)};
    }
    if (f.payMethod.empty())
        return {emptyChoice("付费方式"), "MType"};
    // What the grid and the fields let through but cannot be stored.
    long long odometer = 0;
    // The odometer must be a non-negative integer that fits long long, with nothing after it.
    // "12a" and "-5" are refused, so the later std::stoll in saveRepair always parses.
    auto [end, ec] = std::from_chars(f.odometer.data(), f.odometer.data() + f.odometer.size(), odometer);
    if (ec != std::errc() || end != f.odometer.data() + f.odometer.size() || odometer < 0)
        return {"里程表数 不是有效的整数：" + f.odometer, "CarLC"};
    if (!f.labour.empty() && !number(f.labour))
        return {"工时费 不是有效的金额：" + f.labour, "MGS"};
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
        const RepairLine& l = f.lines[i];
        if (!l.filled())
            continue;
        if (!l.price.empty() && !number(l.price))
            return {lineName(l) + " 单价不是有效的金额：" + l.price, lineField(i)};
        // The stored quantity is a whole number: a fraction is refused,
        // never cut silently.
        if (numberOrZero(l.count).raw() % Money::kScale != 0)
            return {lineName(l) + " 数量必须是整数！（第" + std::to_string(i + 1) + "行：" + l.count + "）",
                    lineField(i)};
    }
    // The sums are computed only to catch an overflow_error; their values are discarded.
    try {
        sumRepair(f.lines, f.labour);
    } catch (const std::overflow_error&) {
        return {"金额超出范围！请检查 单价和数量！", std::string(kLinesField)};
    }
    return {};
}

std::int64_t mySavePJ(Database& db, const std::string& name, const std::string& unit, Money price,
                      const std::string& remark) {
    if (auto id = db.scalar("SELECT ID FROM SPJ WHERE theName = ? AND theUnit = ? ORDER BY ID LIMIT 1", {name, unit}))
        return id->toInt();
    return db.insert("INSERT INTO SPJ (theName, theUnit, thePrice, Remark, thePY) VALUES (?, ?, ?, ?, ?)",
                     {name, unit, price, remark, ChineseToPinyin(name, kPinyinMarkUnknown, 30)});
}

Saved<RepairRow> saveRepair(Database& db, const Session& session, const RepairForm& f, const std::string& number) {
    Saved<RepairRow> saved;
    // A refusal is copied into the Saved result's Refusal base and returned before any transaction
    // starts.
    if (Refusal r = checkRepair(f); r.refused()) {
        static_cast<Refusal&>(saved) = r;
        return saved;
    }
    return runTransaction(db, [&] {
        std::vector<StoredLine> lines;
        Money partsFee;
        long long partsCount = 0;
        // The header's parts fee and count are summed from the stored lines, so they match the
        // written amounts and whole counts exactly.
        for (const RepairLine& l : f.lines) {
            if (!l.filled())
                continue;
            lines.push_back(storedLine(l));
            partsFee += lines.back().amount;
            partsCount += lines.back().count;
        }
        // Labour has passed checkRepair, so it is either empty, giving zero, or text that parses.
        const Money labour = Money::parseOrZero(f.labour);
        const long long odometer = std::stoll(f.odometer);
        Saved<RepairRow> out;
        // The header's values in the order of its columns.
        Params header{formatDate(f.date), f.car, f.driver, odometer, partsFee, labour, partsFee + labour,
                      f.payMethod, f.remark, partsCount, f.shop, f.fleet};
        // An empty number means a new document, numbered by NewNum for the login date. Its
        // theDate, UName and theDel ('否') are set only on insert, and the twelve header values sit
        // between theNum and UName in the column list.
        if (number.empty()) {
            out.row.number = NewNum(db, "UWX", session.loginDate);
            Params values{session.loginDateText(), out.row.number};
            values.insert(values.end(), header.begin(), header.end());
            values.insert(values.end(), {session.currentUser, "否"});
            out.row.id = db.insert("INSERT INTO UWX (theDate, theNum, WXDate, CarNum, DName, CarLC, MPJ, MGS, MHJ, "
                                   "MType, Remark, CPJ, theXLC, FName, UName, theDel) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                   values);
        } else {
            out.row.number = number;
            // The number is appended after the twelve SET values as the WHERE parameter. The
            // stored theDate, UName and theDel are left as they are.
            header.push_back(number);
            db.execute("UPDATE UWX SET WXDate = ?, CarNum = ?, DName = ?, CarLC = ?, MPJ = ?, MGS = ?, MHJ = ?, "
                       "MType = ?, Remark = ?, CPJ = ?, theXLC = ?, FName = ? WHERE theNum = ?",
                       header);
            // Every row with this number is updated, and the id reported is the lowest; it is 0
            // when no row has the number.
            auto id = db.scalar("SELECT ID FROM UWX WHERE theNum = ? ORDER BY ID LIMIT 1", {number});
            out.row.id = id ? id->toInt() : 0;
        }
        // Old lines are deleted first so the lines written next replace them; for a new number
        // nothing is deleted.
        db.execute("DELETE FROM UWX_List WHERE theNum = ?", {out.row.number});
        long long lineNumber = 0;
        for (StoredLine& l : lines) {
            // A hand-typed line (part id 0) is matched to or added to the catalogue, and the
            // resulting id is stored in thePID.
            if (l.partId == 0)
                l.partId = mySavePJ(db, l.name, l.unit, l.price, l.remark);
            db.execute("INSERT INTO UWX_List (theNum, theName, theUnit, thePrice, theCount, theSum, Remark, theBH, "
                       "thePID, thePY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {out.row.number, l.name, l.unit, l.price, l.count, l.amount, l.remark, ++lineNumber,
                        static_cast<long long>(l.partId), l.initials});
        }
        return out;
    });
}

// Only a live header (theDel '否') is loaded, while the lines are read by number alone.
std::optional<RepairForm> loadRepair(Database& db, const std::string& number) {
    Query h = db.query("SELECT WXDate, FName, CarNum, DName, CarLC, theXLC, MGS, MType, Remark FROM UWX "
                       "WHERE theDel = '否' AND theNum = ? ORDER BY ID LIMIT 1",
                       {number});
    if (!h.next())
        return std::nullopt;
    RepairForm f;
    f.date = parseDate(h.getText(0)).value_or(Date{});
    f.fleet = h.getText(1);
    f.car = h.getText(2);
    f.driver = h.getText(3);
    // A null odometer becomes "0". Money values come back in formatPlain form, the form settleLine
    // shows in the grid.
    f.odometer = h.isNull(4) ? "0" : std::to_string(h.getInt(4));
    f.shop = h.getText(5);
    f.labour = h.getMoney(6).formatPlain();
    f.payMethod = h.getText(7);
    f.remark = h.getText(8);
    Query q = db.query("SELECT theName, theUnit, thePrice, theCount, theSum, Remark, thePID FROM UWX_List "
                       "WHERE theNum = ? ORDER BY theBH, ID",
                       {number});
    while (q.next())
        f.lines.push_back({q.getText(0), q.getText(1), q.getMoney(2).formatPlain(), std::to_string(q.getInt(3)),
                           q.getMoney(4).formatPlain(), q.getText(5), q.isNull(6) ? 0 : q.getInt(6)});
    return f;
}

std::vector<PartRow> myFindPJ(Database& db, const std::string& text, const std::vector<std::int64_t>& exclude) {
    Filter f;
    // An empty text adds no name condition, so the whole catalogue is listed except the excluded
    // ids.
    if (!text.empty())
        f.nameOrInitials("theName", text);
    if (!exclude.empty()) {
        // Builds one placeholder per excluded id; three ids give "ID NOT IN (?, ?, ?)". With no
        // ids, no condition is added at all.
        std::string marks;
        Params ids;
        for (std::int64_t id : exclude) {
            marks += marks.empty() ? "?" : ", ?";
            ids.emplace_back(static_cast<long long>(id));
        }
        f.add("ID NOT IN (" + marks + ")", ids);
    }
    std::vector<PartRow> out;
    Query q = db.query("SELECT ID, theName, theUnit, thePrice, Remark FROM SPJ WHERE 1 = 1" + f.sql() +
                           " ORDER BY " + orderByName("theName") + ", theUnit, thePrice",
                       f.params());
    while (q.next())
        out.push_back({q.getInt(0), q.getText(1), q.getText(2), q.getMoney(3), q.getText(4)});
    return out;
}

std::optional<RepairProposal> proposeForRepairCar(Database& db, const std::string& car) {
    // The latest repair is the one with the highest ID, chosen with no theDel condition. A null
    // odometer gives an empty text.
    Query q = db.query("SELECT DName, CarLC, theXLC FROM UWX WHERE CarNum = ? ORDER BY ID DESC LIMIT 1", {car});
    if (!q.next())
        return std::nullopt;
    return RepairProposal{q.getText(0), q.isNull(1) ? "" : std::to_string(q.getInt(1)), q.getText(2)};
}

} // namespace korvane
