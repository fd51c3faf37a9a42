/*
 * Turns text from cost forms and sheets into checked readings, amounts and dates, and adds new
 * names to look-up tables while holding a per-table lock.
 */
#include "core/costs/costfields.h"

#include <cstdio>
#include <limits>

#include "core/text/pinyin.h"

namespace korvane {

std::optional<long long> costReading(std::string_view text) {
    if (text.empty())
        return 0;
    // Ten digits already cover every 32-bit value, and the cap keeps the long long accumulation
    // from overflowing. "2147483648" has ten digits and is refused by the limit below.
    if (text.size() > 10)
        return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return v;
}

ReadAmount readAmount(std::string_view text, std::string_view caption, std::string_view column) {
    try {
        // parseOrZero turns empty into 0; its parse error becomes a Refusal rather than an
        // exception.
        return {Money::parseOrZero(text), {}};
    } catch (const MoneyParseError&) {
        return {{}, {std::string(caption) + " 不是有效的金额：" + std::string(text), std::string(column)}};
    }
}

std::optional<Date> sheetDate(std::string_view text) {
    if (auto d = parseEntryDate(text))
        return d;
    // yyyy/M/d with one or two digits for month and day.
    int y = 0, m = 0, d = 0;
    char tail = 0;
    const std::string s(text);
    // A character after the day makes four conversions, so "2024/1/5x" is refused.
    if (std::sscanf(s.c_str(), "%4d/%2d/%2d%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    const auto slash = s.find('/');
    // A year shorter than four characters, as in "24/1/5", moves the slash and is refused.
    if (slash != 4)
        return std::nullopt;
    Date date{y, m, d};
    if (!isValid(date) || date < kFirstEntryDate || date > kLastEntryDate)
        return std::nullopt;
    return date;
}

bool addLookupNameIfNew(Database& db, std::string_view table, const std::string& name) {
    if (name.empty())
        return false; // an empty cell names nothing to add
    const std::string t(table);
    // Two clerks importing the same new name add it once.
    db.lockUntilCommit("names " + t);
    if (db.scalar("SELECT ID FROM " + t + " WHERE DName = ? LIMIT 1", {name}))
        return false;
    db.execute("INSERT INTO " + t + " (DName, thePY, Remark) VALUES (?, ?, '')",
               {name, ChineseToPinyin(name, kPinyinMarkUnknown, 255)});
    return true;
}

std::string amountText(Money m) {
    const std::string two = m.format();
    // The two-decimal form is used only when it parses back to the same amount; otherwise
    // formatPlain keeps the extra decimals.
    return Money::parse(two) == m ? two : m.formatPlain();
}

} // namespace korvane
