// The program's version, as the build sets it once (the project's VERSION):
// `korvane --version`, `korvane-admin --version`, the about box and the
// Debian package all show this one.
#pragma once

namespace korvane {

const char* programVersion();

} // namespace korvane
