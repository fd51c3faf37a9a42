/*
 * Builds a filter's SQL by appending each condition as " AND (...)" and queueing its values in the
 * same order. Because of that order, the placeholders in sql() and the values in params() line up
 * one to one; statements that bind their own values first use paramsAfter.
 */
#include "core/db/filter.h"

#include "core/db/textrules.h"

namespace korvane {

Filter& Filter::add(std::string_view condition, Params values) {
    sql_ += " AND (";
    sql_ += condition;
    sql_ += ")";
    for (auto& v : values)
        params_.push_back(std::move(v));
    return *this;
}

Filter& Filter::equals(std::string_view column, std::string value) {
    return add(std::string(column) + " = ?", {std::move(value)});
}

Filter& Filter::contains(std::string_view column, std::string_view value) {
    return add(std::string(column) + " LIKE ? ESCAPE '\\'", {likeContains(value)});
}

Filter& Filter::between(std::string_view column, std::string from, std::string to) {
    std::string c(column);
    // The column appears twice, so from binds to the first ? and to binds to the second.
    return add(c + " >= ? AND " + c + " <= ?", {std::move(from), std::move(to)});
}

Filter& Filter::nameOrInitials(std::string_view nameColumn, std::string_view value) {
    return nameOrInitials(nameColumn, "thePY", value);
}

Filter& Filter::nameOrInitials(std::string_view nameColumn, std::string_view initialsColumn,
                               std::string_view value) {
    const std::string pattern = likeContains(value);
    // The one pattern is bound twice, once for each of the two pieces joined by OR, in that order.
    return add(likeAnyCase(nameColumn) + " OR " + likeAnyCase(initialsColumn), {pattern, pattern});
}

// Example: first [a] with this filter's [b, c] gives [a, b, c].
Params Filter::paramsAfter(Params first) const {
    first.insert(first.end(), params_.begin(), params_.end());
    return first;
}

// Example: 5%_a becomes %5\%\_a%, which matches that exact text anywhere in the column.
std::string likeContains(std::string_view value) {
    std::string out = "%";
    for (char c : value) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '%';
    return out;
}

} // namespace korvane
