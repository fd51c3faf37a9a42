/*
 * Implements the record editors' button bar. Navigator buttons and commands are created in fixed
 * index order, so captions, object names and commands pair by index. The commands come from the
 * caller's EditorCommands. The navigator only calls moveTo, and any change of the grid's current
 * cell refreshes the navigator and, while browsing, emits browsedTo. setState is the single place
 * that enables widgets for Browse, New and Modify. The fill and append helpers change the grid
 * under a signal blocker, so refilling never reports a browse.
 */
#include "ui/data/editorbar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/base/prompter.h"

namespace korvane {

namespace {

// The navigator's pictures: a triangle pointing left or right, with a bar
// for the first and the last row.
QIcon navigatorIcon(bool forward, bool bar) {
    // Draws on a 16×16 transparent pixmap: the triangle spans x 5 to 11 and y 3 to 13, and the bar
    // sits just past the tip, at x 11.5 going forward or x 2.5 going back.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x50, 0x80));
    QPainterPath tri;
    if (forward) {
        tri.moveTo(5, 3);
        tri.lineTo(11, 8);
        tri.lineTo(5, 13);
    } else {
        tri.moveTo(11, 3);
        tri.lineTo(5, 8);
        tri.lineTo(11, 13);
    }
    tri.closeSubpath();
    p.drawPath(tri);
    if (bar)
        p.drawRect(forward ? QRectF(11.5, 3, 2, 10) : QRectF(2.5, 3, 2, 10));
    p.end();
    return QIcon(pm);
}

} // namespace

EditorBar::EditorBar(QTableWidget* grid, QWidget* details, const EditorCommands& commands, QWidget* parent,
                     const EditorBarOptions& options)
    : QWidget(parent), grid_(grid), details_(details), options_(options) {
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);

    // The navigator: first, prior, next, last.
    const char* navNames[4] = {"firstButton", "priorButton", "nextButton", "lastButton"};
    const QString navTips[4] = {QStringLiteral("第一条"), QStringLiteral("上一条"), QStringLiteral("下一条"),
                                QStringLiteral("最后一条")};
    // Per button: first points back with a bar, prior points back, next points forward, last
    // points forward with a bar.
    const bool forward[4] = {false, false, true, true};
    const bool withBar[4] = {true, false, false, true};
    const QStyle::StandardPixmap styleIcons[4] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                                  QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    auto* navigator = new QHBoxLayout;
    navigator->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(navNames[i]);
        b->setToolTip(navTips[i]);
        b->setIcon(options_.styleIcons ? style()->standardIcon(styleIcons[i])
                                       : navigatorIcon(forward[i], withBar[i]));
        b->setFixedSize(30, 28);
        navigator->addWidget(b);
        navigator_[static_cast<std::size_t>(i)] = b;
    }
    bar->addLayout(navigator);
    bar->addSpacing(16);

    // The commands. Two save buttons stand in one place; the state shows the
    // one that fits.
    const QString captions[7] = {QStringLiteral("新增（&N）"), QStringLiteral("修改（&E）"),
                                 QStringLiteral("保存（&S）"), QStringLiteral("保存（&S）"),
                                 QStringLiteral("取消（&C）"), QStringLiteral("删除（&D）"),
                                 QStringLiteral("退出（&X）")};
    // Pointers to the EditorCommands members in bar order, so index i joins a caption, an object
    // name and a command. The two identical save captions belong to save and saveEdit, of which
    // setState shows one.
    const std::function<void()> EditorCommands::*actions[7] = {
        &EditorCommands::add,    &EditorCommands::modify, &EditorCommands::save, &EditorCommands::saveEdit,
        &EditorCommands::cancel, &EditorCommands::remove, &EditorCommands::exit};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* b = new QPushButton(captions[i], this);
        b->setObjectName(options_.names[i]);
        b->setAutoDefault(false);
        b->setMinimumWidth(86);
        bar->addWidget(b);
        // An empty command leaves its button unconnected. The lambda holds its own copy of the
        // function, so commands need not outlive the bar.
        if (const std::function<void()>& action = commands.*actions[i])
            connect(b, &QPushButton::clicked, this, [action] { action(); });
        buttons_[i] = b;
    }
    bar->addStretch();

    connect(navigator_[0], &QToolButton::clicked, this, [this] { moveTo(0); });
    // Prior and next just step the current row. moveTo drops a step out of range, e.g. prior from
    // row 0 asks for row -1 and nothing happens.
    connect(navigator_[1], &QToolButton::clicked, this, [this] { moveTo(grid_->currentRow() - 1); });
    connect(navigator_[2], &QToolButton::clicked, this, [this] { moveTo(grid_->currentRow() + 1); });
    connect(navigator_[3], &QToolButton::clicked, this, [this] { moveTo(grid_->rowCount() - 1); });
    // Emitting only in Browse means row changes made while a record is typed are never shown as a
    // browse.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        updateNavigator();
        if (state_ == EditorState::Browse)
            emit browsedTo(row);
    });
}

// Example: Modify hides 保存 and shows an enabled 保存 for edits. New shows 保存 enabled. Browse shows
// 保存 but disabled. The grid is disabled outside Browse, so the current row cannot change while a
// record is typed.
void EditorBar::setState(EditorState state) {
    state_ = state;
    const bool browse = state == EditorState::Browse;
    if (details_)
        details_->setEnabled(!browse);
    newButton()->setEnabled(browse);
    modifyButton()->setEnabled(browse);
    deleteButton()->setEnabled(browse);
    saveButton()->setVisible(state != EditorState::Modify);
    saveEditButton()->setVisible(state == EditorState::Modify);
    saveButton()->setEnabled(state == EditorState::New);
    saveEditButton()->setEnabled(state == EditorState::Modify);
    cancelButton()->setEnabled(!browse);
    exitButton()->setEnabled(browse || !options_.exitOnlyWhileBrowsing);
    grid_->setEnabled(browse);
    updateNavigator();
}

// With 3 rows and row 2 current, first and prior are enabled, next and last are not. With no
// current row (-1), all four are disabled.
void EditorBar::updateNavigator() {
    const bool browse = state_ == EditorState::Browse;
    const int row = grid_->currentRow();
    const int last = grid_->rowCount() - 1;
    navigator_[0]->setEnabled(browse && row > 0);
    navigator_[1]->setEnabled(browse && row > 0);
    navigator_[2]->setEnabled(browse && row >= 0 && row < last);
    navigator_[3]->setEnabled(browse && row >= 0 && row < last);
}

void EditorBar::moveTo(int row) {
    if (state_ != EditorState::Browse || row < 0 || row >= grid_->rowCount())
        return;
    // Keeps the current column, or column 0 when there is none.
    grid_->setCurrentCell(row, std::max(grid_->currentColumn(), 0));
}

// The blocker stops currentCellChanged, so neither browsedTo nor the navigator update fires during
// the refill; the navigator is therefore updated once the blocker's scope ends. A current of -1
// leaves no current cell.
void EditorBar::fillGrid(int count, const std::function<void(int row)>& fill, int current) {
    {
        QSignalBlocker block(grid_);
        grid_->clearContents();
        grid_->setRowCount(count);
        for (int row = 0; row < count; ++row)
            fill(row);
        grid_->setCurrentCell(current, current < 0 ? -1 : 0);
    }
    updateNavigator();
}

void EditorBar::appendNewRow(const std::function<void(int row)>& fill) {
    // The new row always goes at the end, which removeNewRow relies on when it removes the last
    // row.
    rowBeforeNew_ = grid_->currentRow();
    const int row = grid_->rowCount();
    QSignalBlocker block(grid_);
    grid_->insertRow(row);
    fill(row);
    grid_->setCurrentCell(row, 0);
}

void EditorBar::removeNewRow() {
    QSignalBlocker block(grid_);
    grid_->removeRow(grid_->rowCount() - 1);
    // The remembered row is restored only if it still exists; otherwise the current cell is left
    // as the removal left it.
    if (rowBeforeNew_ >= 0 && rowBeforeNew_ < grid_->rowCount())
        grid_->setCurrentCell(rowBeforeNew_, 0);
}

void layOutEditor(QWidget* editor, QWidget* grid, QWidget* details, EditorBar* bar) {
    auto* layout = new QVBoxLayout(editor);
    // Stretch factor 1 gives the grid the spare height; the details box and bar keep their own
    // heights.
    layout->addWidget(grid, 1);
    layout->addWidget(details);
    layout->addWidget(bar);
}

void setUpRecordGrid(QTableView* grid, int rowHeight) {
    grid->setObjectName("DBGrid1");
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
}

bool confirmDelete(Prompter& prompter, QWidget* parent) {
    return prompter.question(parent, QStringLiteral("确认要删除吗？该删除将不可恢复！"),
                             QStringLiteral("删除"));
}

void closeWindow(QWidget* w) {
    // Closing the sub-window takes the MDI frame away with the editor instead of leaving an empty
    // frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

} // namespace korvane
