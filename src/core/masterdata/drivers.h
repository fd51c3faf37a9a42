// The driver register (SDri): TfrmDri and TfrmDri_Q. It is kept as the
// person register is (persons.h); it differs by its columns, the licence
// expiry among them, and by its name being unique on its own.
#pragma once

#include "core/masterdata/persons.h"

namespace korvane {

const RosterDef& driverRoster();

} // namespace korvane
