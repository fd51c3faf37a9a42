#include "core/db/statements.h"

namespace korvane {

std::string insertSql(std::string_view table, const std::vector<std::string_view>& columns) {
    std::string names, marks;
    for (std::string_view c : columns) {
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
        if (i)
            sql += ", ";
        sql += std::string(columns[i]) + " = ?";
    }
    return sql + " WHERE ID = ?";
}

} // namespace korvane
