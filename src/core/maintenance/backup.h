// Backups of the book and putting one back.
//
// A backup of the file book is an encrypted copy under the book's key,
// exported while the program has no transaction open, checked,
// and given its name only when whole (a same-named older backup is replaced
// in one rename). A backup of the server book is a custom-format dump.
//
// A restore first proves that the chosen file is a book this program can
// open (the key opens it, its pages are whole, its layout is known), writes
// it under the current key beside the book, keeps the current book as
// Data/db.edb.before-restore and puts the new one in place with one rename.
// At every moment Data/db.edb is a whole book: the old one or the restored
// one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/book/home.h"
#include "core/book/settings.h"
#include "core/db/database.h"
#include "core/text/dates.h"

namespace korvane {

// The chosen file is not a book (or not one this key opens): nothing was
// changed.
class NotABackupError : public DbError {
public:
    using DbError::DbError;
};

// The key does not open the chosen file: it may be a book under another key
// (korvane.ini's key was changed after the backup), or no book at all.
class BackupKeyError : public NotABackupError {
public:
    using NotABackupError::NotABackupError;
};

// The path of the day's backup in a folder: folder + separator + login date
// + ".edb", with a doubled separator made single (a root folder already ends
// in one). An empty folder gives an empty path.
std::string backupPath(std::string_view folder, const Date& loginDate);

// Writes a backup of the open book to target, replacing a file of that name
// only once the new copy is whole. The file book needs its key; the server
// book is dumped with pg_dump. Throws DbError when the backup cannot be
// written or does not check; the book and an older backup stay as they were.
void backupBook(Database& db, const Settings& settings, const std::filesystem::path& target);

// Checks that file is a book that key opens: whole pages, a known layout
// with every table. Throws BackupKeyError when the key does not open it,
// NotABackupError for any other reason.
void checkBackupFile(const std::filesystem::path& file, std::string_view key);

// Where the book before the last restore is kept.
std::filesystem::path beforeRestoreFile(const HomeFolder& home);

// Puts the backup file (encrypted with backupKey) in place of the home's
// book under the key of the settings. The caller holds the home's instance
// lock and has no connection open on the book. A file that is no book is
// refused before anything changes; a failure after the book was replaced
// puts the previous book back (a home that had no book is left without
// one). When that fails too, the error says where the previous book is
// kept.
void restoreBook(const HomeFolder& home, const Settings& settings, const std::filesystem::path& backup,
                 std::string_view backupKey);

// The server edition: restores a pg_dump custom-format file into the server
// database of the settings, which must hold no book yet (BookExistsError
// otherwise), and checks that a whole book arrived.
void restoreServerBook(const Settings& settings, const std::filesystem::path& dump);

// The step names of the test seam KORVANE_CRASH_AT at which a backup or a
// restore stops itself with SIGKILL.
inline constexpr const char* kBackupCrashSteps[] = {"backup-exporting", "backup-written", "backup-renamed"};
inline constexpr const char* kRestoreCrashSteps[] = {"restore-staging", "restore-staged", "restore-kept",
                                                     "restore-switched"};

} // namespace korvane
