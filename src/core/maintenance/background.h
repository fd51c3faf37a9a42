// The main window's background picture: bj.jpg in the home folder. Without
// it the built-in picture is shown.
#pragma once

#include <filesystem>

#include "core/book/home.h"
#include "core/db/database.h"

namespace korvane {

// The file begins as every JPEG file does (the start-of-image marker
// followed by another marker).
bool isJpegFile(const std::filesystem::path& file);

// Copies the picture to bj.jpg, replacing the one there only once the copy
// is whole. Throws DbError (the file's words) when the file is not a JPEG
// picture or cannot be read or written.
void saveBackground(const HomeFolder& home, const std::filesystem::path& picture);

// Removes bj.jpg (nothing to do when there is none).
void clearBackground(const HomeFolder& home);

} // namespace korvane
