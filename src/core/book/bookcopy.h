// Moving an office to the server edition: a new book in an empty server
// database, or the whole file book copied into one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/db/database.h"

namespace korvane {

// The server database already holds a book (its schema version is above 0):
// nothing is created or copied over it.
class BookExistsError : public DbError {
public:
    using DbError::DbError;
};

// Gives an empty server database the book's tables and initial content, in
// one transaction. Throws BookExistsError when it already holds a book (also
// when another administrator created one a moment earlier).
void createServerBook(Database& server);

// One table copied: its name and the rows it holds on both sides.
struct CopiedTable {
    std::string table;
    std::int64_t rows = 0;
};

// Copies every row of every table of a file book (opened for reading, at the
// schema version of this program) into an empty server database, ids kept,
// in one transaction on the server: the tables are created, the rows copied
// in batches, each table's id sequence moved past the highest id the file
// book ever gave (so no id is given twice), and then, per table, the row
// count and the sums of the money columns compared between the two books.
// Any failure or difference rolls the whole copy back and leaves the server
// database as empty as it was. progress is called after each table.
// Throws BookExistsError when the server database already holds a book,
// DbError for a source that is no file book or has another schema version
// and for every failure of either engine.
void copyBookToServer(Database& source, Database& target,
                      const std::function<void(const CopiedTable&)>& progress = {});

} // namespace korvane
