// The vehicle-use document list: filters, columns, totals and export shared
// by the management, query and print windows.
#pragma once

#include "core/data/doclist.h"

namespace korvane {

const DocKind& ddKind();
// The list as its management (modify, delete, double click), query (export)
// and print (listed or current) windows show it.
const DocKind& ddManageKind();
const DocKind& ddQueryKind();
const DocKind& ddPrintKind();

} // namespace korvane
