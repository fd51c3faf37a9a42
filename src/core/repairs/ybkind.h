// The fuel-subsidy list, shared by the management, query and print windows.
#pragma once

#include "core/data/doclist.h"

namespace korvane {

const DocKind& ybKind();
// Modify and delete (no double click).
const DocKind& ybManageKind();
// The export of 8 columns.
const DocKind& ybQueryKind();
// Prints the listed documents or the current one.
const DocKind& ybPrintKind();

} // namespace korvane
