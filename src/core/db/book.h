// The book: the encrypted database file of a home folder, created with its
// initial content, opened and migrated, and re-keyed.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/db/database.h"

namespace korvane {

class HomeFolder;
struct Settings;

// Creates a new book with its full layout and initial content at a path that
// must not exist yet. The file appears under its name only when complete.
void createBook(const std::filesystem::path& file, std::string_view key);

// Opens the home folder's book, creating it first when it is missing and
// createIfMissing is set, and brings its layout up to date. A damaged file or
// a wrong key throws WrongKeyError; nothing is created over an existing file.
Database openBook(const HomeFolder& home, const Settings& settings, bool createIfMissing);

// Changes the key of the home folder's book and the key in its settings.
// The book is copied under the new key, checked, and put in place of the old
// one only then; the old file survives any failure.
void rekeyBook(const HomeFolder& home, Settings& settings, std::string_view newKey);

} // namespace korvane
