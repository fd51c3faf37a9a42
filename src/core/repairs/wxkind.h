// The repair lists: the documents (management, query, print) with the pane
// of the current document's spare-part lines, and the line query, which
// lists the lines of live documents joined with their headers.
#pragma once

#include "core/data/doclist.h"

namespace korvane {

const DocKind& wxKind();
// Modify and delete (no double click).
const DocKind& wxManageKind();
// The export of 13 columns.
const DocKind& wxQueryKind();
// Prints the current document only: the button (action kWxPrintAction) and
// the context item.
const DocKind& wxPrintKind();
inline constexpr std::string_view kWxPrintAction = "print";

// The line query: lines of live documents, with the export of 14 columns.
const DocKind& wxLinesKind();

} // namespace korvane
