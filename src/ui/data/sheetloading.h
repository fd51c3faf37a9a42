// Reading a spreadsheet for an import without freezing the window: the
// read runs on a worker thread (an .xls file is read in a child process as
// well) while the window's event loop keeps painting and running timers.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/spreadsheet/reader.h"

namespace korvane {

// Runs work on a worker thread and returns when it has finished. Meanwhile
// the calling (window) thread's events are processed, except the user's
// input, which waits until the work is done, so the window repaints but no
// second action starts halfway through this one; the mouse shows a busy
// cursor. What work throws is thrown here.
void runOffWindowThread(const std::function<void()>& work);

// readSheet() on a worker thread, as above: the sheet, or its
// SpreadsheetError thrown here.
SheetData loadSheet(const std::filesystem::path& path, std::string_view sheetName = {});

} // namespace korvane
