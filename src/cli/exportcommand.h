// korvane-admin export: a list window's export without the window.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/db/database.h"
#include "core/exports/listexports.h"

namespace korvane {

struct ExportCommand {
    std::string windowClass;
    ListRequest request;
    std::optional<std::string> by; // a statistics window's 统计的项; none: its default
    std::optional<std::filesystem::path> xlsx; // none: --tsv, the text to standard output
};

// Reads "WINDOW [--from D] [--to D] [--filter 'CAPTION=VALUE' ...]
// [--by ITEM] (--xlsx FILE | --tsv)"; a refusal is written to the error stream and
// gives no command.
std::optional<ExportCommand> parseExportCommand(const std::vector<std::string>& args);

// Writes the export; returns false (with the reason on the error stream)
// when the window or a filter caption is unknown or a value does not fit.
bool runExportCommand(Database& db, const ExportCommand& command);

} // namespace korvane
