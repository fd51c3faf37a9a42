// The driver register (SDri): TfrmDri, and the query TfrmDri_Q. It is kept as the
// person register is (persons.h); it differs by its columns, the licence
// expiry among them, and by its name being unique on its own.
#pragma once

#include "core/masterdata/persons.h"

namespace korvane {

const RosterDef& driverRoster();
// "驾驶员查询" (TfrmDri_Q): by name or initials and the texts, in name order.
const DocKind& driverQueryKind();

} // namespace korvane
