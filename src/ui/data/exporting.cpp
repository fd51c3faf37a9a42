#include "ui/data/exporting.h"

#include <cerrno>

#include <QApplication>
#include <QDesktopServices>
#include <QProgressDialog>
#include <QUrl>
#include <fstream>

#include "core/book/appcontext.h"
#include "core/text/fileerrors.h"
#include "core/spreadsheet/sheetwriter.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"

namespace korvane {

namespace {

bool openWithDesktop(const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }

ExportOpener& opener() {
    static ExportOpener open = openWithDesktop;
    return open;
}

// Lists shorter than this are written without a progress dialog.
constexpr std::int64_t kProgressFrom = 2000;

} // namespace

void setExportOpener(ExportOpener o) { opener() = o ? std::move(o) : ExportOpener(openWithDesktop); }

std::filesystem::path runExport(AppContext& ctx, Prompter& prompter, QWidget* parent, const std::string& titleWord,
                                std::int64_t expectedRows, const ExportJob& job) {
    // The office's message, with the cause the system gave.
    auto cannotCreate = [](int err) {
        return QStringLiteral("无法创建Xls文件，请确认是否安装EXCEL") + QStringLiteral("（") +
               qs(fileErrorCause(err)) + QStringLiteral("）");
    };
    std::filesystem::path file;
    try {
        file = exportFilePath(ctx.home.exportDir(), titleWord);
    } catch (const std::filesystem::filesystem_error& e) {
        ctx.log.write(e);
        prompter.error(parent, cannotCreate(e.code().value()));
        return {};
    } catch (const std::exception& e) {
        ctx.log.write(e);
        prompter.error(parent, cannotCreate(errno));
        return {};
    } catch (...) {
        ctx.log.write("internal", "unknown exception");
        prompter.error(parent, cannotCreate(errno));
        return {};
    }
    // A file that cannot be made is told before any row is read.
    errno = 0;
    if (!std::ofstream(file, std::ios::binary)) {
        prompter.error(parent, cannotCreate(errno));
        return {};
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::unique_ptr<QProgressDialog> dialog;
    if (expectedRows >= kProgressFrom) {
        dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在导出..."), QStringLiteral("取消"), 0,
                                                   static_cast<int>(expectedRows), parent);
        dialog->setWindowModality(Qt::WindowModal);
        // It shows the last row written until the file is finished.
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(300);
    }
    bool cancelled = false;
    auto progress = [&](std::int64_t rows) {
        if (!dialog)
            return true;
        dialog->setValue(static_cast<int>(std::min(rows, expectedRows)));
        QApplication::processEvents();
        cancelled = dialog->wasCanceled();
        return !cancelled;
    };
    std::exception_ptr failure;
    try {
        job(file, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing is left behind: the writer removes a file it could not
        // finish. A cancel the user asked for needs no message.
        std::filesystem::remove(file, ec);
        if (cancelled)
            return {};
        // A file that could not be written or closed (a full disk, a folder
        // gone) is told as one that could not be made, with the cause.
        try {
            std::rethrow_exception(failure);
        } catch (const SpreadsheetFileError& e) {
            ctx.log.write(e);
            prompter.error(parent, cannotCreate(e.errnum()));
        } catch (...) {
            guarded(parent, prompter, ctx.log, [&] { std::rethrow_exception(failure); });
        }
        return {};
    }
    dialog.reset();
    const QString path = QString::fromStdString(file.string());
    if (!opener()(path))
        prompter.information(parent, QStringLiteral("已导出到文件：") + path, QStringLiteral("导出"));
    return file;
}

} // namespace korvane
