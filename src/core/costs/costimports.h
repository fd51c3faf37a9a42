// The sheet imports of expense documents (TfrmFY_D) and refuel documents
// (TfrmJY_D): the shared import of the registers (checked first, all or
// nothing, one transaction) with the rows stored by the documents' own
// import rules, importExpenseRow and importRefuelRow.
#pragma once

#include <string_view>

#include "core/masterdata/sheetimport.h"

namespace korvane {

const SheetImportDef& expenseImport();
const SheetImportDef& refuelImport();
// By the word korvane-admin takes: "expenses", "refuels".
const SheetImportDef* costImportByName(std::string_view name);

} // namespace korvane
