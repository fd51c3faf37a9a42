// A filter of a list: conditions appended in the order a window defines,
// each a piece of SQL text with ? placeholders and the values bound to them.
// Only literal SQL of the program goes into the text; what the user typed
// travels as values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/db/database.h"

namespace korvane {

class Filter {
public:
    // Appends " AND (<condition>)" with its values.
    Filter& add(std::string_view condition, Params values = {});
    // Common pieces: column = value, column LIKE %value% (the value's own %, _
    // and \ are matched literally), from <= column <= to.
    Filter& equals(std::string_view column, std::string value);
    Filter& contains(std::string_view column, std::string_view value);
    Filter& between(std::string_view column, std::string from, std::string to);
    // The name or its pinyin initials (thePY) contain the value, the case of
    // Latin letters aside: "zs" and "ZS" both find 张三.
    Filter& nameOrInitials(std::string_view nameColumn, std::string_view value);
    // The same over a given initials column.
    Filter& nameOrInitials(std::string_view nameColumn, std::string_view initialsColumn, std::string_view value);

    // " AND (...) AND (...)", empty when there is no condition.
    const std::string& sql() const { return sql_; }
    const Params& params() const { return params_; }
    bool empty() const { return sql_.empty(); }
    // The values of this filter after the given ones (for statements that
    // bind values of their own before the filter).
    Params paramsAfter(Params first) const;

private:
    std::string sql_;
    Params params_;
};

// Escapes a text for LIKE ... ESCAPE '\': %, _ and \ match themselves.
std::string likeContains(std::string_view value);

} // namespace korvane
