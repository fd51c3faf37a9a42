// The document reports: the live documents of one family grouped by fixed
// key columns, with the number of documents and the sums of each group,
// largest main sum first; the footer and the export's 合计 row hold the
// grand totals. Each report is a grouped list of the list engine.
#pragma once

#include <string_view>

#include "core/data/doclist.h"

namespace korvane {

struct Report {
    std::string_view windowClass; // TfrmBB_DD ...
    std::string_view caption;     // "用车报表"
    bool exportNeedsRight;        // only the operation report asks for the export right
    DocKind list;
};

// The six reports in the order of their menu items.
const std::vector<Report>& reports();
const Report* findReport(std::string_view windowClass);

} // namespace korvane
