#include "ui/data/exporting.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProgressDialog>
#include <QUrl>
#include <fstream>

#include "core/data/appcontext.h"
#include "core/spreadsheet/sheetwriter.h"
#include "ui/app/prompter.h"

namespace korvane {

namespace {

ExportOpener& opener() {
    static ExportOpener open = [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    return open;
}

// Lists shorter than this are written without a progress dialog.
constexpr std::int64_t kProgressFrom = 2000;

} // namespace

void setExportOpener(ExportOpener o) { opener() = std::move(o); }

std::filesystem::path runExport(AppContext& ctx, Prompter& prompter, QWidget* parent, const std::string& titleWord,
                                std::int64_t expectedRows, const ExportJob& job) {
    const QString cannotCreate = QStringLiteral("无法创建Xls文件，请确认是否安装EXCEL");
    std::filesystem::path file;
    try {
        file = exportFilePath(ctx.home.exportDir(), titleWord);
    } catch (const std::exception&) {
        prompter.error(parent, cannotCreate);
        return {};
    }
    // A file that cannot be made is told before any row is read.
    if (!std::ofstream(file, std::ios::binary)) {
        prompter.error(parent, cannotCreate);
        return {};
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::unique_ptr<QProgressDialog> dialog;
    if (expectedRows >= kProgressFrom) {
        dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在导出..."), QStringLiteral("取消"), 0,
                                                   static_cast<int>(expectedRows), parent);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(300);
    }
    auto progress = [&](std::int64_t rows) {
        if (!dialog)
            return true;
        dialog->setValue(static_cast<int>(std::min(rows, expectedRows)));
        QApplication::processEvents();
        return !dialog->wasCanceled();
    };
    try {
        job(file, progress);
    } catch (const std::exception& e) {
        // Nothing is left behind: the writer removes a file it could not finish.
        prompter.error(parent, QString::fromStdString(e.what()));
        return {};
    }
    dialog.reset();
    const QString path = QString::fromStdString(file.string());
    if (!opener()(path))
        prompter.information(parent, QStringLiteral("已导出到文件：") + path, QStringLiteral("导出"));
    return file;
}

} // namespace korvane
