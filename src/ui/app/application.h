// What the desktop program and its window tests set up on the application
// before the first window opens: the program's name and version, the Chinese
// locale and Qt's own Chinese texts.
#pragma once

#include <QStringList>

class QApplication;

namespace korvane {

// The catalogues of Qt's own texts the program loads: the buttons of message
// boxes (是/否/确定/取消), the file dialog, the calendar, the print preview and
// the image readers' errors all live in qtbase.
inline const QStringList kQtCatalogues{QStringLiteral("qtbase")};

// Names the program and installs the Chinese locale and Qt's Simplified
// Chinese translations. The application's display name is left unset: Qt
// would append it to every window title ("软件登录 — Korvane车辆管理软件"),
// and the titles are exactly the texts the windows give. Returns the
// catalogues that could not be loaded (empty when all were).
QStringList setUpApplication(QApplication& app);

} // namespace korvane
