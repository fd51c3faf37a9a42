/*
 * Runs the finder dialogs, each a read-only grid with single-row selection that picks the current
 * row on double-click or Enter. The address and matter finders read their rows from the book each
 * time they are shown, filtered by searchText_, and hand the pick to applyTargetCode before
 * closing. The part finder shows only the parts given to setParts and turns the picked part into a
 * line with lineForPart. Escape does nothing in the name finders.
 */
#include "ui/masterdata/finddialogs.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

#include "core/book/appcontext.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"

namespace korvane {

namespace {

// Unselected rows with an odd record number (the first, third, ...) are
// pale green, the others have the tip background.
const QColor kOddRecordColour(191, 255, 223);

// Also gives parent a margin layout with the grid as its only widget, so it is called once per
// dialog; the last column stretches unless the caller turns that off.
QTableWidget* makeGrid(QWidget* parent, const QStringList& headers) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName("DBGrid1");
    grid->setColumnCount(static_cast<int>(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(grid);
    return grid;
}

bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ---- address and matter finders

NameFinderDialog::NameFinderDialog(AppContext& ctx, Prompter& prompter, FinderKind kind, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter), kind_(kind) {
    const bool address = kind == FinderKind::Address;
    setObjectName(address ? "TfrmFindAdd" : "TfrmFindJT");
    setWindowTitle(address ? QStringLiteral("查找 地址") : QStringLiteral("具体事宜 查找"));
    resize(address ? 480 : 600, 300);
    grid_ = makeGrid(
        this, {address ? QStringLiteral("地址名称") : QStringLiteral("具体事宜"), QStringLiteral("备注")});
    if (address) {
        grid_->setColumnWidth(0, 220);
    } else {
        grid_->horizontalHeader()->setStretchLastSection(false);
        grid_->setColumnWidth(0, 300);
        grid_->setColumnWidth(1, 240);
    }
    // Enter on the grid is caught by eventFilter and picks the current row.
    grid_->installEventFilter(this);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { myLoad(); });
}

// The rows are read again at every show, so each opening reflects the current searchText_ and
// book.
void NameFinderDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void NameFinderDialog::FormShow() {
    std::vector<FoundName> rows;
    // If the read fails, rows stays empty and the grid is emptied below.
    guarded(this, prompter_, ctx_.log, [&] {
        rows = kind_ == FinderKind::Address ? findAddresses(ctx_.db, ss(searchText_))
                                            : findMatters(ctx_.db, ss(searchText_));
    });
    const QColor evenColour = palette().color(QPalette::ToolTipBase);
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        // Row index 0 is the first record, so even indexes take the green.
        const QColor background = row % 2 == 0 ? kOddRecordColour : evenColour;
        const QString texts[2] = {qs(rows[i].name), qs(rows[i].remark)};
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setBackground(background);
            grid_->setItem(row, c, item);
        }
    }
    // The first row is made current so Enter picks it at once.
    if (!rows.empty())
        grid_->setCurrentCell(0, 0);
    grid_->setFocus();
}

void NameFinderDialog::myLoad() {
    const int row = grid_->currentRow();
    const QTableWidgetItem* item = row >= 0 ? grid_->item(row, 0) : nullptr;
    // With no current row the pick is empty, and it is still passed on and the dialog still
    // accepts.
    picked_ = item ? item->text() : QString();
    QWidget* next = applyTargetCode(kind_, targetCode_, picked_, targets_);
    accept();
    // The widget applyTargetCode returns gets focus only after the dialog has closed.
    if (next)
        next->setFocus();
}

bool NameFinderDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && isEnter(event)) {
        myLoad();
        // Consumed, so the grid does not also act on the Enter key.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void NameFinderDialog::keyPressEvent(QKeyEvent* event) {
    // These two close only by the window's close box; Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

TfrmFindAdd::TfrmFindAdd(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : NameFinderDialog(ctx, prompter, FinderKind::Address, parent) {}

TfrmFindJT::TfrmFindJT(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : NameFinderDialog(ctx, prompter, FinderKind::Matter, parent) {}

// ---- part finder

TfrmFindPJ::TfrmFindPJ(AppContext&, Prompter&, QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmFindPJ");
    setWindowTitle(QStringLiteral("查找配件"));
    resize(560, 300);
    grid_ = makeGrid(this, {QStringLiteral("配件名称"), QStringLiteral("单位"), QStringLiteral("单价"),
                            QStringLiteral("备注"), QStringLiteral("ID")});
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->installEventFilter(this);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { myLoad(); });
}

// Must be called before the dialog is shown; the grid is filled from parts_ at show.
void TfrmFindPJ::setParts(std::vector<PartRow> parts) {
    parts_ = std::move(parts);
}

void TfrmFindPJ::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmFindPJ::FormShow() {
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(parts_.size()));
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const PartRow& p = parts_[i];
        // The price column shows the formatted amount, and the id goes in the hidden fifth column.
        const QString texts[5] = {qs(p.name), qs(p.unit), qs(p.price.format()), qs(p.remark),
                                  QString::number(p.id)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(static_cast<int>(i), c, item);
        }
    }
    grid_->setColumnWidth(2, 80);
    grid_->setColumnWidth(3, 200);
    grid_->setColumnHidden(4, true);
    if (!parts_.empty())
        grid_->setCurrentCell(0, 0);
    grid_->setFocus();
}

void TfrmFindPJ::myLoad() {
    const int row = grid_->currentRow();
    // An empty list or no current row closes the dialog as rejected, with no pick.
    if (row < 0 || row >= static_cast<int>(parts_.size())) {
        // Nothing to pick in an empty list.
        reject();
        return;
    }
    // The pick is built from the stored part at the current row, not from the grid texts.
    picked_ = lineForPart(parts_[static_cast<std::size_t>(row)]);
    accept();
}

bool TfrmFindPJ::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && isEnter(event)) {
        myLoad();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace korvane
