/*
 * Gives names one order and one case rule inside SQLite. compareNames orders two texts by their
 * GBK bytes and falls back to their UTF-8 bytes on a tie. collate adapts it to the callback that
 * registerNameCollation hands each connection. The other helpers only write SQL fragments: a
 * COLLATE clause for ORDER BY, or upper() on both sides for equality and LIKE.
 */
#include "core/db/textrules.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>

#include "core/db/database.h"
#include "core/text/gbk.h"

namespace korvane {

namespace {

// Bytes are compared unsigned, so any byte of 0x80 or more sorts after ASCII. On a common prefix
// the shorter text comes first, e.g. "AB" before "ABC".
int compareBytes(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// SQLite passes the texts with byte lengths and no terminator, so the views are built from those
// lengths.
int collate(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return compareNames(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
                        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

} // namespace

std::string orderByName(std::string_view column) {
    return std::string(column) + " COLLATE " + std::string(kNameCollation);
}

std::string sameTextAnyCase(std::string_view column) { return "upper(" + std::string(column) + ") = upper(?)"; }

std::string likeAnyCase(std::string_view column) {
    // With backslash as the escape, a pattern can match a literal % or _ written as \% or \_.
    return "upper(" + std::string(column) + ") LIKE upper(?) ESCAPE '\\'";
}

int compareNames(std::string_view a, std::string_view b) {
    // Plates and codes are mostly ASCII, where GBK and UTF-8 agree.
    if (isAscii(a) && isAscii(b))
        return compareBytes(a, b);
    // Only texts with a byte of 0x80 or more reach the conversion.
    int order = 0;
    try {
        order = compareBytes(utf8ToGbk(a), utf8ToGbk(b));
    } catch (const std::exception&) {
        // No GBK converter at all: the engine still gets a consistent order.
        order = 0;
    }
    // Equal GBK bytes, or a failed conversion, fall through to the UTF-8 bytes, so two different
    // texts never tie.
    return order != 0 ? order : compareBytes(a, b);
}

void registerNameCollation(sqlite3* db) {
    const std::string name(kNameCollation);
    // The collation is registered for UTF-8 text with no user data and no destructor; collate
    // ignores its first argument.
    const int rc = sqlite3_create_collation_v2(db, name.c_str(), SQLITE_UTF8, nullptr, &collate, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(sqlite3_errstr(rc), rc);
}

} // namespace korvane
