// The print preview of a page layout: print, page set-up, zoom, page
// navigation, and "导出PDF" to save the forms as a PDF file.
#pragma once

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <functional>

#include "core/printing/pagelayout.h"

class QAction;
class QWidget;

namespace korvane {

class AppContext;
class Database;
class Prompter;

class PrintPreviewWindow : public QPrintPreviewDialog {
    Q_OBJECT
public:
    // Asks for the PDF file to write; an empty answer cancels.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;

    PrintPreviewWindow(AppContext& ctx, Prompter& prompter, PageLayout layout, QWidget* parent = nullptr);
    ~PrintPreviewWindow() override;

    QAction* exportPdfAction() const { return exportPdf_; }
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    const PageLayout& layout() const { return layout_; }

private:
    void paintPages(QPrinter* printer);
    void exportPdf();
    QString suggestedFile() const;

    AppContext& ctx_;
    Prompter& prompter_;
    PageLayout layout_;
    QAction* exportPdf_ = nullptr;
    FileChooser chooseFile_;
};

// Shows the layout in a modal preview window.
void showPrintPreview(AppContext& ctx, Prompter& prompter, const PageLayout& layout, QWidget* parent);

// Builds the layout (one of the Print* methods of core) and shows it. A
// failure of the database reaches the user as one error message, and no
// preview opens. Returns whether the preview was shown.
bool printWithPreview(AppContext& ctx, Prompter& prompter, QWidget* parent,
                      const std::function<PageLayout(Database&)>& build);

// Whether a list of this many documents may be printed: refuses a list too
// long to lay out, and asks before a long one. Shows the messages.
bool mayPrintDocuments(Prompter& prompter, QWidget* parent, std::int64_t documents);

} // namespace korvane
