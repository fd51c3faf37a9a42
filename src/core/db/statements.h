// Statements of a row built from a list of the program's own column names;
// the values travel as bound parameters in the same order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// "INSERT INTO table (a, b) VALUES (?, ?)"
std::string insertSql(std::string_view table, const std::vector<std::string_view>& columns);

// "UPDATE table SET a = ?, b = ? WHERE ID = ?" (the ID bound last)
std::string updateByIdSql(std::string_view table, const std::vector<std::string_view>& columns);

} // namespace korvane
