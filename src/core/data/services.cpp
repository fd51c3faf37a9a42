/*
 * Implements the shared statement helpers, document numbering and the proposals taken from a car's
 * latest live documents. NewNum checks the table against the schema, takes a per-table lock until
 * commit, counts the day's documents and searches upward from that count plus one for an unused
 * number. NewNumSeries reuses the same search, starting after the last number it gave. The reading
 * and driver proposals read the newest live row by ID.
 */
#include "core/data/services.h"

#include <stdexcept>
#include <utility>

#include "core/schema/schema.h"

namespace korvane {

namespace {

// A table name cannot travel as a bound value, so it is checked against the
// layout before it becomes part of a statement.
const TableDef& documentTable(std::string_view table) {
    // Only a table known to the schema and marked as a document table passes; callers then build
    // SQL from the schema's own name.
    const TableDef* t = findTable(table);
    if (!t || !t->isDocument)
        throw std::invalid_argument("不是单据表：" + std::string(table));
    return *t;
}

std::string latestReading(Database& db, std::string_view sql, std::string_view carNum) {
    auto v = db.scalar(sql, {carNum});
    // No row and a NULL reading both give "0".
    if (!v || v->isNull())
        return "0";
    return v->toText();
}

// The first number of the prefix from the running number seq on that no
// document of the table has, with its running number.
std::pair<std::string, std::int64_t> firstFreeNumber(Database& db, const std::string& table, const std::string& prefix,
                                                     std::int64_t seq) {
    const std::string exists = "SELECT 1 FROM " + table + " WHERE theNum = ?";
    for (;;) {
        std::string digits = std::to_string(seq);
        // Example: seq 7 gives "0007"; seq 12345 stays "12345", so past 9999 the running number
        // grows to five digits.
        if (digits.size() < 4)
            digits.insert(0, 4 - digits.size(), '0');
        std::string num = prefix + digits;
        // Each taken number costs one query; the loop ends at the first number with no row.
        if (!db.scalar(exists, {num}))
            return {num, seq};
        ++seq;
    }
}

} // namespace

// Rows are stepped through rather than counted in SQL, so any SELECT works.
std::int64_t myRetCount(Database& db, std::string_view sql, const Params& params) {
    Query q = db.query(sql, params);
    std::int64_t n = 0;
    while (q.next())
        ++n;
    return n;
}

void myESql(Database& db, std::string_view sql, const Params& params) { db.execute(sql, params); }

std::string NewNum(Database& db, std::string_view table, const Date& loginDate) {
    const TableDef& t = documentTable(table);
    const std::string name(t.name);
    const std::string date = formatDate(loginDate);
    const std::string prefix = formatYYMMDD(loginDate);
    // Two clerks saving at once draw their numbers one after the other.
    db.lockUntilCommit("NewNum " + name);
    // No theDel condition, so deleted documents count. Example: 11 documents dated that day give
    // seq 12 and the first candidate prefix plus "0012".
    std::int64_t seq = db.scalar("SELECT count(*) FROM " + name + " WHERE theDate = ?", {date})->toInt() + 1;
    return firstFreeNumber(db, name, prefix, seq).first;
}

std::string NewNumSeries::next() {
    if (last_ == 0) {
        const std::string first = NewNum(db_, table_, loginDate_);
        // The characters after the six-character yymmdd prefix are the running number: a number
        // ending in "0012" sets last_ to 12.
        last_ = std::stoll(first.substr(6));
        return first;
    }
    const TableDef& t = documentTable(table_);
    // Starts at last_ plus one without counting the day again; numbers already taken are skipped.
    auto [num, seq] = firstFreeNumber(db_, std::string(t.name), formatYYMMDD(loginDate_), last_ + 1);
    last_ = seq;
    return num;
}

std::string myRetCarLC(Database& db, std::string_view carNum) {
    return latestReading(
        db, "SELECT FCount FROM UDD WHERE (CarNum = ?) AND (theDel = '否') ORDER BY ID DESC LIMIT 1", carNum);
}

std::string myRetCarLCYY(Database& db, std::string_view carNum) {
    return latestReading(
        db, "SELECT FCount FROM UYY WHERE (CarNum = ?) AND (theDel = '否') ORDER BY ID DESC LIMIT 1", carNum);
}

std::string myRetCarD(Database& db, std::string_view table, std::string_view carNum) {
    const TableDef& t = documentTable(table);
    // Both columns are checked in the schema before the table name enters the statement.
    if (!t.column("CarNum") || !t.column("DName"))
        throw std::invalid_argument("单据表没有车牌号和驾驶员：" + std::string(table));
    auto v = db.scalar("SELECT DName FROM " + std::string(t.name) +
                           " WHERE (theDel = '否') AND (CarNum = ?) ORDER BY ID DESC LIMIT 1",
                       {carNum});
    // When the car has no live document in the table, the result is an empty string.
    return v ? v->toText() : std::string();
}

} // namespace korvane
