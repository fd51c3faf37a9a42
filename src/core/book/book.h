// The book: the encrypted database file of a home folder, created with its
// initial content, opened and migrated, and re-keyed.
//
// The name Data/db.edb always refers to a whole book. A new book is written
// under a temporary name and published only when complete; a re-key writes
// a checked copy under the new key and puts it in place with one rename.
// Before that switch the new key is written to a recovery file beside the
// book, so that a re-key cut short at any moment is finished (the book has
// the new key: korvane.ini gets it) or rolled back (it has the old one) by
// the next program or korvane-admin that opens the home.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/db/database.h"

namespace korvane {

class HomeFolder;
struct Settings;

// A home folder that was used before (it has its korvane.ini) has no book.
class NoBookError : public DbError {
public:
    using DbError::DbError;
};

// Another process (the desktop program, or another korvane-admin) holds the
// home folder's lock.
class BookBusyError : public DbError {
public:
    using DbError::DbError;
};

// Creates a new book with its full layout and initial content at a path that
// must not exist yet. The file appears under its name only when complete,
// readable by its owner only, also on file systems without hard links.
void createBook(const std::filesystem::path& file, std::string_view key);

// Opens the home folder's book, creating it first when it is missing and
// createIfMissing is set, and brings its layout up to date. A missing book
// throws NoBookError otherwise; a damaged file or a wrong key throws
// WrongKeyError; nothing is created over an existing file.
Database openBook(const HomeFolder& home, const Settings& settings, bool createIfMissing);
// The server book of the settings ([Database] Engine=postgresql): connects,
// and brings its tables up to date. A database without a book is refused
// (NoBookError) unless createIfMissing; it then gets the book's tables and
// initial content.
Database openServerBook(const Settings& settings, bool createIfMissing);

// How the desktop program (holding the home's instance lock) opens its book:
// finishes an interrupted re-key, then opens the book. Only a new home (no
// korvane.ini yet) gets a new book, and then its settings file; a home used
// before whose book is missing throws NoBookError naming the path.
Database openHomeBook(const HomeFolder& home, Settings& settings);

// Finishes or rolls back a re-key that was cut short, and removes the files
// it left. Call it only while holding the home's instance lock. Settings are
// updated (and saved) when the book already has the new key.
void recoverInterruptedRekey(const HomeFolder& home, Settings& settings);

// Changes the key of the home folder's book and the key in its settings.
// Takes the home's instance lock (BookBusyError while the program is open).
// The old file survives any failure; after success no copy under the old key
// is left.
void rekeyBook(const HomeFolder& home, Settings& settings, std::string_view newKey);

// The file that holds the new key while a re-key is under way.
std::filesystem::path rekeyRecoveryFile(const HomeFolder& home);

// The exit code of a process stopped at a named step by the test seam
// KORVANE_CRASH_AT=<step> (re-key steps: copying, copied, pending-written,
// old-kept, switched, settings-written, old-removed).
inline constexpr int kCrashExitCode = 86;

} // namespace korvane
