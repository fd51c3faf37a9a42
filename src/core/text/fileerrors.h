// Why a file could not be written or read, in words a clerk understands.
#pragma once

#include <string>

namespace korvane {

// The cause of a system error number: disk full, no permission, a
// read-only disk, a missing folder; the system's own text otherwise.
std::string fileErrorCause(int errnum);

} // namespace korvane
