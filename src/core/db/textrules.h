// How the book compares names: Chinese names in pinyin order (the order of
// their GBK codes, as the office's lists have always shown them) and Latin
// letters without regard to case. Statements name these rules only through
// the helpers here, so that another engine maps them in this one place.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace korvane {

// The collation of names, registered on every connection.
inline constexpr std::string_view kNameCollation = "GBK";

// "column COLLATE GBK": a term of an ORDER BY on a name.
std::string orderByName(std::string_view column);

// "upper(column) = upper(?)": the column equals the bound text, whatever the
// case of its Latin letters.
std::string sameTextAnyCase(std::string_view column);

// "upper(column) LIKE upper(?) ESCAPE '\'": the column matches the bound
// pattern (see likeContains), whatever the case of its Latin letters.
std::string likeAnyCase(std::string_view column);

// The order of kNameCollation: negative, zero or positive as a comes before,
// equals or follows b. Texts are compared by their GBK bytes; two texts with
// the same GBK form (characters GBK cannot hold) fall back to their UTF-8
// bytes, so only equal texts compare equal.
int compareNames(std::string_view a, std::string_view b);

// Makes kNameCollation known to the connection.
void registerNameCollation(sqlite3* db);

} // namespace korvane
