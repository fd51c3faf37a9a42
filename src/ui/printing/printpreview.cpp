/*
 * Shows a page layout in Qt's print preview dialog, repainting it on each paintRequested, and adds
 * an action that writes the same layout to a PDF file through a replaceable file chooser.
 * printWithPreview builds the layout under guarded and opens the modal window only when the build
 * succeeded. mayPrintDocuments refuses or asks before a long print.
 */
#include "ui/printing/printpreview.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QStyle>
#include <QToolBar>

#include "core/book/appcontext.h"
#include "core/printing/printforms.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "painter/pagepainter.h"

namespace korvane {

namespace {

QString askPdfFile(QWidget* parent, const QString& suggested) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出PDF"), suggested,
                                        QStringLiteral("PDF文件 (*.pdf)"));
}

} // namespace

PrintPreviewWindow::PrintPreviewWindow(AppContext& ctx, Prompter& prompter, PageLayout layout,
                                       QWidget* parent)
    : QPrintPreviewDialog(parent), ctx_(ctx), prompter_(prompter), layout_(std::move(layout)),
      chooseFile_(askPdfFile) {
    setWindowTitle(QStringLiteral("打印预览 - ") + qs(layout_.title));
    QPrinter* p = printer();
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageOrientation(QPageLayout::Portrait);
    // The layout places everything from the paper's corner, margins included.
    p->setFullPage(true);
    p->setDocName(qs(layout_.title));
    // Each request, for the preview or for real printing, paints the whole layout again onto the
    // printer the dialog passes.
    connect(this, &QPrintPreviewDialog::paintRequested, this, &PrintPreviewWindow::paintPages);

    exportPdf_ =
        new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("导出PDF"), this);
    exportPdf_->setToolTip(QStringLiteral("导出PDF"));
    connect(exportPdf_, &QAction::triggered, this, &PrintPreviewWindow::exportPdf);
    // The dialog's own toolbar gets the export button after a separator when one is found;
    // otherwise the action is only added to the window.
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(exportPdf_);
    } else {
        addAction(exportPdf_);
    }
}

PrintPreviewWindow::~PrintPreviewWindow() = default;

void PrintPreviewWindow::paintPages(QPrinter* printer) {
    QPainter painter(printer);
    paintLayout(painter, *printer, layout_);
}

QString PrintPreviewWindow::suggestedFile() const {
    QDir dir(QString::fromStdString(ctx_.home.exportDir().string()));
    QString name = qs(layout_.title);
    if (name.isEmpty())
        name = QStringLiteral("打印");
    // The suffix is the current time to the second, so a title T becomes T_ followed by fourteen
    // digits and .pdf, inside the export folder.
    name += QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMddhhmmss")) + QStringLiteral(".pdf");
    return dir.filePath(name);
}

void PrintPreviewWindow::exportPdf() {
    // The folder is created first, so the suggested path points into an existing directory.
    QDir().mkpath(QString::fromStdString(ctx_.home.exportDir().string()));
    QString file = chooseFile_(this, suggestedFile());
    if (file.isEmpty())
        return;
    // The check ignores case, so a name ending in ".PDF" is kept as typed, while "report" becomes
    // "report.pdf".
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    // A failure while writing shows one error through guarded and skips the success message.
    if (!guarded(this, prompter_, ctx_.log, [&] { writePdf(layout_, file); }))
        return;
    prompter_.information(this, QStringLiteral("已导出PDF文件：") + file, QStringLiteral("导出PDF"));
}

void showPrintPreview(AppContext& ctx, Prompter& prompter, const PageLayout& layout, QWidget* parent) {
    PrintPreviewWindow window(ctx, prompter, layout, parent);
    window.exec();
}

bool printWithPreview(AppContext& ctx, Prompter& prompter, QWidget* parent,
                      const std::function<PageLayout(Database&)>& build) {
    PageLayout layout;
    if (!guarded(parent, prompter, ctx.log, [&] { layout = build(ctx.db); }))
        return false;
    showPrintPreview(ctx, prompter, layout, parent);
    return true;
}

} // namespace korvane

namespace korvane {

bool mayPrintDocuments(Prompter& prompter, QWidget* parent, std::int64_t documents) {
    const PrintSizeCheck check = checkPrintSize(documents);
    if (!check.refusal.empty()) {
        prompter.warning(parent, qs(check.refusal), QStringLiteral("打印"));
        return false;
    }
    // With no question to ask, printing goes ahead. Otherwise the user's answer decides.
    return check.question.empty() || prompter.question(parent, qs(check.question), QStringLiteral("打印"));
}

} // namespace korvane
