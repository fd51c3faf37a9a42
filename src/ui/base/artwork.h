// Pictures of our own making, drawn at run time: the built-in background of
// the main window, the login banner and the toolbar pictures.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace korvane {

QPixmap defaultBackground(const QSize& size);
QPixmap loginBanner(const QSize& size);
QIcon toolbarIcon(const QString& name);

} // namespace korvane
