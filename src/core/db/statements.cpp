/*
 * Builds the SQL text of single-row statements from column lists and runs the duplicate-key query,
 * keeping every value out of the text as a ? placeholder. insertSql and updateByIdSql only join
 * names, so the caller binds values in the listed column order, and for an update binds the ID
 * last. hasSameKey first takes the table's lock through the Database, then asks for at most one
 * row, other than exceptId, whose key columns all match.
 */
#include "core/db/statements.h"

#include "core/db/database.h"
#include "core/db/textrules.h"

namespace korvane {

std::string insertSql(std::string_view table, const std::vector<std::string_view>& columns) {
    std::string names, marks;
    for (std::string_view c : columns) {
        // An empty names string marks the first column, so separators go only between entries; an
        // empty list gives "() VALUES ()".
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += c;
        marks += "?";
    }
    return "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + marks + ")";
}

std::string updateByIdSql(std::string_view table, const std::vector<std::string_view>& columns) {
    std::string sql = "UPDATE " + std::string(table) + " SET ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // As in insertSql, a separator goes before every column but the first.
        if (i)
            sql += ", ";
        sql += std::string(columns[i]) + " = ?";
    }
    return sql + " WHERE ID = ?";
}

bool hasSameKey(Database& db, std::string_view table, const std::vector<std::string_view>& keyColumns,
                const std::vector<std::string>& values, std::int64_t exceptId) {
    // The lock is taken before the SELECT, so the lookup and the caller's later write fall inside
    // the same hold.
    db.lockUntilCommit("names " + std::string(table));
    std::string sql = "SELECT ID FROM " + std::string(table) + " WHERE ID <> ?";
    // exceptId is bound first because the ID <> ? mark is the first placeholder in the text.
    Params params{static_cast<long long>(exceptId)};
    for (std::size_t i = 0; i < keyColumns.size(); ++i) {
        sql += " AND " + sameTextAnyCase(keyColumns[i]);
        // A key column past the end of values is compared with empty text, so there is still one
        // bound value per ? mark.
        params.emplace_back(i < values.size() ? values[i] : std::string());
    }
    // Only whether a row exists matters, so one row is enough.
    sql += " LIMIT 1";
    return db.scalar(sql, params).has_value();
}

} // namespace korvane
