/*
 * Builds the sheet import dialog and runs its two steps. Button1Click asks openFile for a path,
 * loads the descriptor's sheet through loadSheet into a shared SheetData, shows it read-only
 * through SheetTableModel, and enables "导入" only when rows were read. BitBtn1Click passes that
 * same sheet to importSheet. For sheets of kProgressFromRows rows or more, a progress dialog runs
 * during the import and its cancel button stops it. The result is either a count message that
 * accepts the dialog or a separate modal window listing the sheet's problems. Both button handlers
 * run inside guarded with the prompter and the context's log.
 */
#include "ui/masterdata/importwindows.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <filesystem>

#include "core/book/appcontext.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/sheetloading.h"

namespace korvane {

// The sheet as read, every cell as text; the rows are numbered as the
// spreadsheet program numbers them.
class SheetTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset brackets tell attached views to drop their cached row and column counts, so a view
    // never asks for rows of the old sheet's size.
    void setSheet(std::shared_ptr<const SheetData> sheet) {
        beginResetModel();
        sheet_ = std::move(sheet);
        endResetModel();
    }

    // A flat table: a valid parent has no children, and with no sheet loaded the grid is empty.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !sheet_ ? 0 : static_cast<int>(sheet_->rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !sheet_ ? 0 : static_cast<int>(sheet_->headings.size());
    }
    // A row shorter than the headings shows blank cells in its missing columns instead of indexing
    // past its end; only the display role is answered.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!sheet_ || role != Qt::DisplayRole)
            return {};
        const auto& row = sheet_->rows[static_cast<std::size_t>(index.row())];
        const auto column = static_cast<std::size_t>(index.column());
        return column < row.size() ? qs(row[column]) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (!sheet_ || role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return qs(sheet_->headings[static_cast<std::size_t>(section)]);
        // Vertical labels count on from the heading row: with headingRow 2, section 0 is labelled
        // 3 and section 4 is labelled 7.
        return QString::number(sheet_->headingRow + 1 + static_cast<std::size_t>(section));
    }

private:
    std::shared_ptr<const SheetData> sheet_;
};

namespace {

// Shared by the constructor and Button1Click, which rebuilds the group title from it each time a
// sheet is loaded.
const QString kDataCaption = QStringLiteral("EXCEL数据");

} // namespace

SheetImportWindow::SheetImportWindow(AppContext& ctx, Prompter& prompter, const SheetImportDef& def, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter), def_(def) {
    setObjectName(qs(std::string(def.windowClass)));
    setWindowTitle(qs(std::string(def.title)));
    resize(820, 560);

    auto* openGroup = new QGroupBox(QStringLiteral("打开EXCEL文件"), this);
    auto* openLayout = new QHBoxLayout(openGroup);
    auto* lines = new QVBoxLayout;
    for (std::string_view line : def.instructions) {
        auto* label = new QLabel(qs(std::string(line)), openGroup);
        label->setObjectName(QStringLiteral("instruction"));
        lines->addWidget(label);
    }
    openLayout->addLayout(lines, 1);
    open_ = new QPushButton(QStringLiteral("打开"), openGroup);
    open_->setObjectName(QStringLiteral("Button1"));
    openLayout->addWidget(open_);

    dataGroup_ = new QGroupBox(kDataCaption, this);
    auto* dataLayout = new QVBoxLayout(dataGroup_);
    grid_ = new QTableView(dataGroup_);
    model_ = new SheetTableModel(grid_);
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dataLayout->addWidget(grid_);

    import_ = new QPushButton(QStringLiteral("导入"), this);
    import_->setObjectName(QStringLiteral("BitBtn1"));
    import_->setEnabled(false);
    exit_ = new QPushButton(QStringLiteral("退出"), this);
    exit_->setObjectName(QStringLiteral("BitBtn2"));
    // With auto-default off, pressing Enter in the dialog does not press whichever of these
    // buttons has the focus.
    for (QPushButton* b : {open_, import_, exit_})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(import_);
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(openGroup);
    layout->addWidget(dataGroup_, 1);
    layout->addLayout(buttons);

    openFile = [this] {
        // .xls first: the office's old workbooks are the usual ones.
        return QFileDialog::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                            QStringLiteral("Excel文件(*.xls *.xlsx);;CSV(*.csv)"));
    };
    connect(open_, &QPushButton::clicked, this, [this] { guarded(this, prompter_, ctx_.log, [&] { Button1Click(); }); });
    connect(import_, &QPushButton::clicked, this,
            [this] { guarded(this, prompter_, ctx_.log, [&] { BitBtn1Click(); }); });
    // Exit rejects; only a successful import accepts, so the caller can tell the two apart.
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
}

SheetImportWindow::~SheetImportWindow() = default;

void SheetImportWindow::Button1Click() {
    // A null openFile is treated like a cancelled file dialog.
    const QString file = openFile ? openFile() : QString();
    if (file.isEmpty())
        return;
    // If loadSheet throws, sheet_ and the model are not reached and keep the previously loaded
    // sheet.
    auto sheet = std::make_shared<const SheetData>(
        loadSheet(std::filesystem::path(file.toStdString()), def_.sheetName));
    sheet_ = sheet;
    model_->setSheet(sheet_);
    // Widths are applied only to columns both the descriptor and the sheet have; surplus widths on
    // either side are ignored.
    for (std::size_t c = 0; c < def_.gridWidths.size() && c < sheet_->headings.size(); ++c)
        grid_->setColumnWidth(static_cast<int>(c), def_.gridWidths[c]);
    dataGroup_->setTitle(kDataCaption + QStringLiteral("  共有 ") + QString::number(sheet_->rows.size()) +
                         QStringLiteral(" 条数据"));
    // Loading an empty sheet disables import again, even if an earlier sheet had rows.
    import_->setEnabled(!sheet_->rows.empty());
}

void SheetImportWindow::BitBtn1Click() {
    // Repeats the button's enabled check for direct calls.
    if (!sheet_ || sheet_->rows.empty())
        return;
    std::unique_ptr<QProgressDialog> progress;
    // Range 0..1000 is per mille; turning off auto close and auto reset keeps the dialog up at
    // 1000 and keeps wasCanceled readable until it is destroyed here.
    if (sheet_->rows.size() >= kProgressFromRows) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在导入 ") +
                                                         QString::number(sheet_->rows.size()) +
                                                         QStringLiteral(" 条数据……"),
                                                     QStringLiteral("取消"), 0, 1000, this);
        progress->setWindowTitle(windowTitle());
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setValue(0);
    }
    // Clear nulls progress_ on every exit from this function, including exceptions from
    // importSheet.
    progress_ = progress.get();
    struct Clear {
        QProgressDialog*& p;
        ~Clear() { p = nullptr; }
    } clear{progress_};

    // Returning false asks importSheet to stop. Example: 2500 rows, done 1250 gives 500; total 0
    // gives 1000. Without a dialog it always continues.
    ImportProgress tell = [&](std::size_t done, std::size_t total) {
        if (!progress)
            return true;
        progress->setValue(total == 0 ? 1000 : static_cast<int>(done * 1000 / total));
        if (whileImporting)
            whileImporting();
        return !progress->wasCanceled();
    };
    const SheetImportResult result =
        importSheet(ctx_.db, &ctx_.lookups, def_, *sheet_, ctx_.session, tell);
    // Closes the progress dialog before any message box opens.
    progress.reset();

    // On cancel or problems the window stays open, so the clerk can correct the sheet, open it
    // again and retry.
    if (result.cancelled) {
        prompter_.message(this, QStringLiteral("导入已取消，没有导入任何数据。"));
    } else if (!result.problems.empty()) {
        showProblems(result.problems);
    } else {
        prompter_.message(this, qs(importDoneText(def_, result.stored)));
        accept();
    }
}

void SheetImportWindow::showProblems(const std::vector<ImportProblem>& problems) {
    // Only one problems window exists at a time; problemsList_ belonged to the old one and is
    // replaced below.
    delete problems_;
    problems_ = new QDialog(this);
    problems_->setObjectName(QStringLiteral("importProblems"));
    problems_->setWindowTitle(QStringLiteral("无法导入"));
    problems_->resize(640, 360);
    auto* layout = new QVBoxLayout(problems_);
    layout->addWidget(new QLabel(QStringLiteral("表格中有 ") + QString::number(problems.size()) +
                                     QStringLiteral(" 处错误，没有导入任何数据。请改正后重新导入："),
                                 problems_));
    problemsList_ = new QPlainTextEdit(problems_);
    problemsList_->setReadOnly(true);
    problemsList_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QStringList lines;
    for (const ImportProblem& p : problems)
        lines << qs(problemText(p));
    problemsList_->setPlainText(lines.join(QLatin1Char('\n')));
    layout->addWidget(problemsList_, 1);
    auto* copy = new QPushButton(QStringLiteral("复制"), problems_);
    auto* close = new QPushButton(QStringLiteral("关闭"), problems_);
    for (QPushButton* b : {copy, close})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The lambda captures the list itself rather than the member, and is connected with problems_
    // as context, so the connection ends with that window.
    QPlainTextEdit* list = problemsList_;
    connect(copy, &QPushButton::clicked, problems_,
            [list] { QApplication::clipboard()->setText(list->toPlainText()); });
    connect(close, &QPushButton::clicked, problems_, &QDialog::accept);
    // show() returns at once, so BitBtn1Click finishes while the window stays open.
    problems_->setModal(true);
    problems_->show();
}

} // namespace korvane
