// The vehicle-use document list: filters, columns, totals and export shared
// by the management, query and print windows.
#pragma once

#include "core/data/doclist.h"

namespace korvane {

const DocKind& ddKind();

} // namespace korvane
