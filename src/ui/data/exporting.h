// Runs a spreadsheet export from a window: names the file in Exports/,
// shows progress for long lists, reports failures, and opens the finished
// file with the desktop's default application (or tells where it is).
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>

class QWidget;

namespace korvane {

class AppContext;
class Prompter;

// Writes the file; calls progress with the rows written (false = stop).
using ExportJob = std::function<void(const std::filesystem::path& file,
                                     const std::function<bool(std::int64_t)>& progress)>;

// Returns the written file, or an empty path when nothing was written.
std::filesystem::path runExport(AppContext& ctx, Prompter& prompter, QWidget* parent, const std::string& titleWord,
                                std::int64_t expectedRows, const ExportJob& job);

// How a finished export is opened; tests replace it (an empty opener puts
// the desktop's back). Returns false when no application could be started.
using ExportOpener = std::function<bool(const QString& file)>;
void setExportOpener(ExportOpener opener);

} // namespace korvane
