/*
 * Hands out the KORVANE_VERSION text the build defines.
 */
#include "core/book/version.h"

namespace korvane {

const char* programVersion() { return KORVANE_VERSION; }

} // namespace korvane
