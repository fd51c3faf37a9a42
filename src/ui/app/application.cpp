/*
 * Sets the program's name and version and makes the Chinese locale the default. It then tries each
 * catalogue of Qt's own texts in that locale, installs those that load and collects the names of
 * those that do not.
 */
#include "ui/app/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/book/version.h"
#include "ui/base/prompter.h"

namespace korvane {

QStringList setUpApplication(QApplication& app) {
    QApplication::setApplicationName(kAppTitle);
    QApplication::setApplicationVersion(QString::fromUtf8(programVersion()));

    // Month and day names of the calendar, whatever the desktop's locale.
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QLocale::setDefault(chinese);

    QStringList missing;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& catalogue : kQtCatalogues) {
        auto* translator = new QTranslator(&app);
        // A translator that loads stays, owned by the application; one that fails is freed at
        // once.
        if (translator->load(chinese, catalogue, QStringLiteral("_"), folder)) {
            QApplication::installTranslator(translator);
        } else {
            missing << catalogue;
            delete translator;
        }
    }
    return missing;
}

} // namespace korvane
