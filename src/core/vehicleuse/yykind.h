// The operation document list: filters, columns with the derived distance,
// running cost, cost total and profit, totals and export, shared by the
// management, query and print windows.
#pragma once

#include "core/data/doclist.h"

namespace korvane {

const DocKind& yyKind();
// Modify and delete (no double click), export, print listed or current.
const DocKind& yyManageKind();
const DocKind& yyQueryKind();
const DocKind& yyPrintKind();

} // namespace korvane
