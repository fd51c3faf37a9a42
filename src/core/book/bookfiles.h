// Small file steps of the book's safe changes (re-key, backup, restore): a
// file's companion names, removing a file with its journal, flushing a file
// to the disk, and the test seam that makes a named step fail.
#pragma once

#include <filesystem>
#include <string_view>

namespace korvane::bookfiles {

// file + suffix ("db.edb" + "-journal").
std::filesystem::path sibling(const std::filesystem::path& file, std::string_view suffix);
// Whether anything (also a dangling link) has that name.
bool present(const std::filesystem::path& p);
// Removes the file and its journal, errors aside.
void removeQuietly(const std::filesystem::path& p);
// Flushes the file's content to the disk; throws DbError naming the file.
void syncFile(const std::filesystem::path& file);
// The test seam: KORVANE_FAULTS names the steps that fail.
bool faultInjected(std::string_view step);

} // namespace korvane::bookfiles
