// Statements of a row built from a list of the program's own column names;
// the values travel as bound parameters in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class Database;

// "INSERT INTO table (a, b) VALUES (?, ?)"
std::string insertSql(std::string_view table, const std::vector<std::string_view>& columns);

// "UPDATE table SET a = ?, b = ? WHERE ID = ?" (the ID bound last)
std::string updateByIdSql(std::string_view table, const std::vector<std::string_view>& columns);

// Whether a row of the table other than the one with ID exceptId has the
// same key: every key column equal to its value, the case of Latin letters
// aside ("京a12345" is the plate 京A12345, "bob" the user Bob). This is the
// duplicate test of every register and reference table. Inside the saving
// transaction it holds the table's lock until the commit, so that two
// clerks adding the same name at once take turns and the second is refused.
bool hasSameKey(Database& db, std::string_view table, const std::vector<std::string_view>& keyColumns,
                const std::vector<std::string>& values, std::int64_t exceptId = 0);

} // namespace korvane
