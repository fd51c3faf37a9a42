// The layout of the book: every table and column, described once. The
// creation statements, the field lengths of the windows and the row counts of
// the admin tool all come from this description.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/db/database.h"

namespace korvane {


enum class ColumnType {
    Id,    // INTEGER PRIMARY KEY AUTOINCREMENT: an id is never reused
    Text,  // TEXT; width = the most characters the column holds
    Int,   // INTEGER
    Money, // INTEGER, ten-thousandths
    Bit,   // INTEGER 0/1
};

struct ColumnDef {
    std::string_view name;
    ColumnType type;
    int width = 0; // characters, for Text only
};

struct TableDef {
    std::string_view name;
    std::vector<ColumnDef> columns;
    bool isDocument = false; // one of the eight document tables

    const ColumnDef* column(std::string_view name) const;
};

// All tables of the book, in creation order.
const std::vector<TableDef>& schemaTables();
const TableDef* findTable(std::string_view name);

// The widest text the column holds (0 when the column is not text or unknown).
int columnWidth(std::string_view table, std::string_view column);

// The eight document tables (UDD, USQ, UFY, UJY, UCZ, UWX, UYY, UYB).
bool isDocumentTable(std::string_view table);

// The schema version a fully migrated book has.
int latestSchemaVersion();

// Brings the book from its current version up to the latest one; each step
// runs in one transaction, so a failing step leaves the book at the version
// before it.
void migrate(Database& db);

// The CREATE TABLE statement of one table.
std::string createTableSql(const TableDef& table, Database::Kind engine = Database::Kind::SqlCipher);

// Defaults of a new book that the office may change later.
inline constexpr const char* kDefaultOrgName = "本单位车辆管理办公室";
inline constexpr const char* kDefaultSmsAccount = "korvane";
inline constexpr const char* kDefaultSmsPassword = "271828";
inline constexpr const char* kAdminUserName = "系统管理员";

} // namespace korvane
