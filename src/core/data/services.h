// The shared services every window uses: counting and executing statements,
// numbering new documents, and the proposals an entry form takes from a car's
// latest documents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/db/database.h"
#include "core/text/dates.h"

namespace korvane {

// Number of rows the SELECT yields.
std::int64_t myRetCount(Database& db, std::string_view sql, const Params& params = {});

// Executes one INSERT, UPDATE, DELETE or DDL statement.
void myESql(Database& db, std::string_view sql, const Params& params = {});

// Next document number of a document table for the login date: "yymmdd" and
// a running number of at least four digits, counting deleted documents too.
// Should the number be taken already (rows removed physically let numbers
// recur), the next free one is given. Throws std::invalid_argument for a
// table that is not a document table. Called inside the saving transaction:
// on a server book it holds the table's numbering lock until the commit, so
// that clerks saving at once draw numbers one after the other.
std::string NewNum(Database& db, std::string_view table, const Date& loginDate);

// The numbers of many documents of one table stored in one transaction (a
// sheet import): the first is NewNum's, each next one follows the last one
// given (past a number already taken), so the day's documents are counted
// once, not once per document. Lives inside that transaction only.
class NewNumSeries {
public:
    NewNumSeries(Database& db, std::string_view table, const Date& loginDate)
        : db_(db), table_(table), loginDate_(loginDate) {}
    std::string next();

private:
    Database& db_;
    std::string table_;
    Date loginDate_;
    std::int64_t last_ = 0; // the running number last given; 0: none yet
};

// Return reading of the car's latest live vehicle-use document, else "0".
std::string myRetCarLC(Database& db, std::string_view carNum);

// Return reading of the car's latest live operation document, else "0".
std::string myRetCarLCYY(Database& db, std::string_view carNum);

// Driver of the car's latest live document in the table named, else "".
// Throws std::invalid_argument for a table without cars and drivers.
std::string myRetCarD(Database& db, std::string_view table, std::string_view carNum);

} // namespace korvane
