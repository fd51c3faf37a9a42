// Window tests run without a display (the offscreen platform), set up as the
// program sets itself up: Qt's own texts in Chinese. The window-system tests
// run the same binary under Xvfb with a window manager.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "ui/app/application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList missing = korvane::setUpApplication(app);
    if (!missing.isEmpty())
        qWarning("Qt's Chinese translations not found: %s", qPrintable(missing.join(' ')));
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
