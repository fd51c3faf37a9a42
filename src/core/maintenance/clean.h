// Emptying groups of tables: the documents of one kind, or one register of
// master data. Rows are removed, not marked deleted, so the numbering of a
// day whose documents were emptied starts again at 0001.
#pragma once

#include <string_view>
#include <vector>

#include "core/db/database.h"

namespace korvane {

// One box of the cleaning dialog: its caption, the warning shown before the
// confirmation, and the tables it empties, in order.
struct CleanGroup {
    std::string_view caption;
    std::string_view warning;
    std::vector<std::string_view> tables;
    bool masterData = false; // the "基础数据" group; else "业务数据"
};

// The boxes in the order they are shown and handled.
const std::vector<CleanGroup>& cleanGroups();

// Empties every table of the group in one transaction: all of them or none.
void emptyGroup(Database& db, const CleanGroup& group);

} // namespace korvane
