// The spreadsheet export of a document list: the listed documents under the
// organisation's title, with a 合计 row of the footer's sums.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/data/doclist.h"

namespace korvane {

// Writes the documents of the filter to the file; progress is told the rows
// written so far (it may return false to stop, which throws
// SpreadsheetError). Throws SpreadsheetError or DbError; no file is left
// behind then.
void exportDocumentList(Database& db, const DocKind& kind, const Filter& filter, const std::string& orgName,
                        const std::filesystem::path& file,
                        const std::function<bool(std::int64_t)>& progress = {});

} // namespace korvane
