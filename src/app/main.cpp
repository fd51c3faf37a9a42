// korvane: the desktop program.
#include <QApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <clocale>
#include <optional>
#include <string_view>

#include "core/book/appcontext.h"
#include "core/book/home.h"
#include "core/files/instancelock.h"
#include "core/book/settings.h"
#include "core/book/book.h"
#include "core/book/version.h"
#include "core/masterdata/carpictures.h"
#include "ui/access/loginwindow.h"
#include "ui/app/application.h"
#include "ui/base/guard.h"
#include "ui/app/mainwindow.h"
#include "ui/base/prompter.h"

using namespace korvane;

namespace {

std::optional<std::filesystem::path> homeArgument(const QStringList& args) {
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--home" && i + 1 < args.size())
            return std::filesystem::path(args[i + 1].toStdString());
        if (args[i].startsWith("--home="))
            return std::filesystem::path(args[i].mid(7).toStdString());
    }
    return std::nullopt;
}

} // namespace

// Resident memory of the process, in KiB.
long residentKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    long kib = 0;
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &kib) == 1)
            break;
    if (f)
        std::fclose(f);
    return kib;
}

int main(int argc, char** argv) {
    // --version needs no display: answered before Qt looks for one.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--version") {
            std::printf("korvane %s\n", programVersion());
            return 0;
        }
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    // Numbers in files (spreadsheets, PDFs) always use a decimal point,
    // whatever the desktop's locale.
    std::setlocale(LC_NUMERIC, "C");
    setUpApplication(app);

    HomeFolder home(resolveHome(processHomeInputs(homeArgument(QApplication::arguments()))));
    MessageBoxPrompter prompter;
    InstanceLock lock(home.dataDir());
    if (!lock.held()) {
        const QString text = QString::fromStdString(lock.refusal());
        if (lock.state() == InstanceLock::State::Busy)
            prompter.warning(nullptr, text, QStringLiteral("警告"));
        else
            prompter.error(nullptr, text);
        return lock.state() == InstanceLock::State::Busy ? 0 : 1;
    }

    std::unique_ptr<AppContext> ctx;
    // Until the book is open the failure log is the context's own file.
    FailureLog startLog(home.root() / "Logs" / "korvane.log");
    bool noBook = false;
    const bool opened = guarded(nullptr, prompter, startLog, [&] {
        try {
            Settings settings = Settings::load(home.settingsFile());
            Database db = openHomeBook(home, settings);
            ctx = std::make_unique<AppContext>(home, settings, std::move(db));
        } catch (const NoBookError&) {
            noBook = true;
            throw;
        }
    });
    if (!opened)
        return noBook ? 2 : 1;

    // Pictures stored under the names of an earlier version stay with their
    // car; a failure here only costs a picture, never the start.
    try {
        adoptLegacyPictureNames(ctx->db, home.imageDir());
    } catch (const std::exception& e) {
        ctx->log.write(e);
    }

    TfrmMain mainWindow(*ctx, prompter);
    TfrmLogin login(*ctx, prompter);
    // --probe-startup: report when the login dialog is on the screen, and end
    // (the start-up benchmark).
    if (QApplication::arguments().contains("--probe-startup")) {
        login.show();
        QTimer::singleShot(0, [&] {
            std::printf("login shown after %lld ms, resident %ld KiB\n",
                        static_cast<long long>(sinceStart.elapsed()), residentKiB());
            std::fflush(stdout);
            QApplication::exit(0);
        });
        return QApplication::exec();
    }
    // --probe-help: what the help item opens, without a login; the opened
    // address is printed (the package test checks that an installed program
    // finds its guide).
    if (QApplication::arguments().contains("--probe-help")) {
        const QUrl opened = mainWindow.openHelp();
        std::printf("help opened: %s\n", opened.toString().toUtf8().constData());
        std::fflush(stdout);
        return opened.isEmpty() ? 1 : 0;
    }
    if (login.exec() != QDialog::Accepted)
        return 0;
    mainWindow.applyLogin();
    QScreen* screen = QGuiApplication::primaryScreen();
    mainWindow.showForScreen(screen ? screen->size() : QSize(1280, 720));
    mainWindow.myTX();
    return QApplication::exec();
}
