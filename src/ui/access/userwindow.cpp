#include "ui/access/userwindow.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "core/data/appcontext.h"
#include "core/db/schema.h"
#include "ui/access/levelwindow.h"
#include "ui/app/prompter.h"

namespace korvane {

namespace {

enum Column { ColName, ColRemark, ColModify, ColDelete, ColExport, ColumnCount };

const QString kDeleteQuestion = QStringLiteral("确认要删除吗？该删除将不可恢复！");
const QString kDeleteCaption = QStringLiteral("删除");

// The navigator's pictures: a triangle pointing left or right, with a bar
// for the first and the last row.
QIcon navigatorIcon(bool forward, bool bar) {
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
    QIcon icon(pm);
    return icon;
}

} // namespace

TfrmUser::TfrmUser(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QWidget(parent), ctx_(ctx), prompter_(prompter) {
    setObjectName("TfrmUser");
    setWindowTitle(QStringLiteral("用户管理"));
    buildUi();
    reload(0);
    setState(State::Browse);
}

void TfrmUser::buildUi() {
    // The grid.
    grid_ = new QTableWidget(this);
    grid_->setObjectName("DBGrid1");
    grid_->setColumnCount(ColumnCount);
    grid_->setHorizontalHeaderLabels({QStringLiteral("用户名"), QStringLiteral("备注"), QStringLiteral("修改"),
                                      QStringLiteral("删除"), QStringLiteral("导出")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setAlternatingRowColors(true);
    grid_->verticalHeader()->setDefaultSectionSize(24);
    grid_->verticalHeader()->setFixedWidth(18);
    grid_->setColumnWidth(ColName, 140);
    grid_->setColumnWidth(ColRemark, 360);
    for (int c : {ColModify, ColDelete, ColExport})
        grid_->setColumnWidth(c, 70);
    // The remark takes the room a maximised window leaves.
    grid_->horizontalHeader()->setSectionResizeMode(ColRemark, QHeaderView::Stretch);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);

    contextMenu_ = new QMenu(this);
    permissionAction_ = contextMenu_->addAction(QStringLiteral("设置权限 &L"));
    permissionAction_->setObjectName("permissionAction");

    // The details of the current row.
    auto* group = new QGroupBox(QStringLiteral("用户信息"), this);
    group->setObjectName("GroupBox1");
    nameEdit_ = new QLineEdit(group);
    nameEdit_->setObjectName("UNameEdit");
    nameEdit_->setMaxLength(columnWidth("SUser", "UName"));
    nameEdit_->setFixedWidth(200);
    remarkEdit_ = new QLineEdit(group);
    remarkEdit_->setObjectName("RemarkEdit");
    remarkEdit_->setMaxLength(columnWidth("SUser", "Remark"));
    remarkEdit_->setMinimumWidth(420);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("用  户  名："), nameEdit_);
    form->addRow(QStringLiteral("备        注："), remarkEdit_);

    auto* passwordNote =
        new QLabel(QStringLiteral("新增或修改后用户密码为") + qs(ctx_.settings.defaultUserPassword), group);
    passwordNote->setObjectName("passwordNote");
    auto* rightsNote = new QLabel(QStringLiteral("保存后，请在用户列表处鼠标右键设置权限"), group);
    rightsNote->setObjectName("rightsNote");
    for (QLabel* note : {passwordNote, rightsNote}) {
        QPalette pal = note->palette();
        pal.setColor(QPalette::WindowText, QColor(0xb0, 0x20, 0x20));
        note->setPalette(pal);
    }
    auto* notes = new QVBoxLayout;
    notes->addStretch();
    notes->addWidget(passwordNote);
    notes->addSpacing(10);
    notes->addWidget(rightsNote);
    notes->addStretch();

    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(16, 12, 16, 12);
    groupLayout->addLayout(form);
    groupLayout->addSpacing(40);
    groupLayout->addLayout(notes);
    groupLayout->addStretch();

    // The button bar: the navigator, then the commands.
    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    const char* navNames[4] = {"firstButton", "priorButton", "nextButton", "lastButton"};
    const QString navTips[4] = {QStringLiteral("第一条"), QStringLiteral("上一条"), QStringLiteral("下一条"),
                                QStringLiteral("最后一条")};
    const bool forward[4] = {false, false, true, true};
    const bool withBar[4] = {true, false, false, true};
    auto* navigator = new QHBoxLayout;
    navigator->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(navNames[i]);
        b->setToolTip(navTips[i]);
        b->setIcon(navigatorIcon(forward[i], withBar[i]));
        b->setAutoRaise(false);
        b->setFixedSize(30, 28);
        navigator->addWidget(b);
        navigator_[i] = b;
    }
    bar->addLayout(navigator);
    bar->addSpacing(16);

    auto makeButton = [this, bar](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setMinimumWidth(86);
        bar->addWidget(b);
        return b;
    };
    newButton_ = makeButton("newButton", QStringLiteral("新增（&N）"));
    modifyButton_ = makeButton("modifyButton", QStringLiteral("修改（&E）"));
    // Two save buttons on the same place; only the one that fits is shown.
    saveNewButton_ = makeButton("saveNewButton", QStringLiteral("保存（&S）"));
    saveModifiedButton_ = makeButton("saveModifiedButton", QStringLiteral("保存（&S）"));
    cancelButton_ = makeButton("cancelButton", QStringLiteral("取消（&C）"));
    deleteButton_ = makeButton("deleteButton", QStringLiteral("删除（&D）"));
    exitButton_ = makeButton("exitButton", QStringLiteral("退出（&X）"));
    bar->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(group);
    layout->addLayout(bar);

    // Wiring.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        if (state_ == State::Browse)
            showCurrent();
        updateNavigator();
    });
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (state_ != State::Browse)
            return;
        QModelIndex index = grid_->indexAt(pos);
        if (index.isValid())
            grid_->setCurrentCell(index.row(), index.column());
        contextMenu_->popup(grid_->viewport()->mapToGlobal(pos));
    });
    connect(permissionAction_, &QAction::triggered, this, &TfrmUser::openPermissions);
    // While editing, the grid row follows the typed text.
    connect(nameEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (state_ != State::Browse && grid_->currentRow() >= 0)
            grid_->item(grid_->currentRow(), ColName)->setText(text);
    });
    connect(remarkEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (state_ != State::Browse && grid_->currentRow() >= 0)
            grid_->item(grid_->currentRow(), ColRemark)->setText(text);
    });
    connect(navigator_[0], &QToolButton::clicked, this, [this] { moveTo(0); });
    connect(navigator_[1], &QToolButton::clicked, this, [this] { moveTo(grid_->currentRow() - 1); });
    connect(navigator_[2], &QToolButton::clicked, this, [this] { moveTo(grid_->currentRow() + 1); });
    connect(navigator_[3], &QToolButton::clicked, this, [this] { moveTo(grid_->rowCount() - 1); });
    connect(newButton_, &QPushButton::clicked, this, &TfrmUser::addNew);
    connect(modifyButton_, &QPushButton::clicked, this, &TfrmUser::modify);
    connect(saveNewButton_, &QPushButton::clicked, this, &TfrmUser::saveNew);
    connect(saveModifiedButton_, &QPushButton::clicked, this, &TfrmUser::saveModified);
    connect(cancelButton_, &QPushButton::clicked, this, &TfrmUser::cancel);
    connect(deleteButton_, &QPushButton::clicked, this, &TfrmUser::remove);
    connect(exitButton_, &QPushButton::clicked, this, &TfrmUser::exitWindow);
}

bool TfrmUser::showFailure(const std::exception& e) {
    prompter_.error(this, qs(e.what()));
    return false;
}

void TfrmUser::fillRow(int row, const UserRow& user) {
    const std::string* values[ColumnCount] = {&user.name, &user.remark, &user.m, &user.d, &user.e};
    for (int c = 0; c < ColumnCount; ++c) {
        auto* item = new QTableWidgetItem(qs(*values[c]));
        if (c >= ColModify)
            item->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(row, c, item);
    }
}

void TfrmUser::reload(std::int64_t selectId, int fallbackRow) {
    try {
        rows_ = listUsers(ctx_.db);
    } catch (const std::exception& e) {
        showFailure(e);
        rows_.clear();
    }
    {
        QSignalBlocker block(grid_);
        grid_->clearContents();
        grid_->setRowCount(static_cast<int>(rows_.size()));
        for (std::size_t i = 0; i < rows_.size(); ++i)
            fillRow(static_cast<int>(i), rows_[i]);
        grid_->setCurrentCell(-1, -1);
    }
    if (!(selectId && selectUser(selectId)) && !rows_.empty())
        grid_->setCurrentCell(std::clamp(fallbackRow, 0, grid_->rowCount() - 1), ColName);
    showCurrent();
    updateNavigator();
}

bool TfrmUser::selectUser(std::int64_t id) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) {
            grid_->setCurrentCell(static_cast<int>(i), ColName);
            return true;
        }
    return false;
}

std::int64_t TfrmUser::currentId() const {
    int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return 0;
    return rows_[static_cast<std::size_t>(row)].id;
}

void TfrmUser::showCurrent() {
    int row = grid_->currentRow();
    if (row >= 0 && row < static_cast<int>(rows_.size())) {
        nameEdit_->setText(qs(rows_[static_cast<std::size_t>(row)].name));
        remarkEdit_->setText(qs(rows_[static_cast<std::size_t>(row)].remark));
    } else {
        nameEdit_->clear();
        remarkEdit_->clear();
    }
}

void TfrmUser::setState(State state) {
    state_ = state;
    const bool browse = state == State::Browse;
    nameEdit_->setReadOnly(browse);
    remarkEdit_->setReadOnly(browse);
    newButton_->setEnabled(browse);
    modifyButton_->setEnabled(browse);
    deleteButton_->setEnabled(browse);
    exitButton_->setEnabled(browse);
    saveNewButton_->setVisible(state != State::Edit);
    saveModifiedButton_->setVisible(state == State::Edit);
    saveNewButton_->setEnabled(!browse);
    saveModifiedButton_->setEnabled(!browse);
    cancelButton_->setEnabled(!browse);
    grid_->setEnabled(browse);
    permissionAction_->setEnabled(browse);
    updateNavigator();
}

void TfrmUser::updateNavigator() {
    const bool browse = state_ == State::Browse;
    const int row = grid_->currentRow();
    const int last = grid_->rowCount() - 1;
    navigator_[0]->setEnabled(browse && row > 0);
    navigator_[1]->setEnabled(browse && row > 0);
    navigator_[2]->setEnabled(browse && row >= 0 && row < last);
    navigator_[3]->setEnabled(browse && row >= 0 && row < last);
}

void TfrmUser::moveTo(int row) {
    if (state_ != State::Browse || row < 0 || row >= grid_->rowCount())
        return;
    grid_->setCurrentCell(row, std::max(grid_->currentColumn(), 0));
}

void TfrmUser::addNew() {
    if (state_ != State::Browse)
        return;
    rowBeforeInsert_ = grid_->currentRow();
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    fillRow(row, UserRow{});
    grid_->setCurrentCell(row, ColName);
    setState(State::Insert);
    nameEdit_->clear();
    remarkEdit_->clear();
    nameEdit_->setFocus();
}

void TfrmUser::modify() {
    if (state_ != State::Browse)
        return;
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()) || rows_[static_cast<std::size_t>(row)].name.empty())
        return;
    setState(State::Edit);
    nameEdit_->setFocus();
}

void TfrmUser::saveNew() {
    if (state_ != State::Insert)
        return;
    std::int64_t id = 0;
    std::string refusal;
    try {
        refusal = addUser(ctx_.db, ss(nameEdit_->text()), ss(remarkEdit_->text()),
                          ctx_.settings.defaultUserPassword, &id);
    } catch (const std::exception& e) {
        showFailure(e);
        return;
    }
    if (!refusal.empty()) {
        prompter_.message(this, qs(refusal));
        nameEdit_->setFocus();
        return;
    }
    state_ = State::Browse;
    reload(id);
    setState(State::Browse);
}

void TfrmUser::saveModified() {
    if (state_ != State::Edit)
        return;
    const std::int64_t id = currentId();
    std::string refusal;
    try {
        refusal = modifyUser(ctx_.db, id, ss(nameEdit_->text()), ss(remarkEdit_->text()),
                             ctx_.settings.defaultUserPassword);
    } catch (const std::exception& e) {
        showFailure(e);
        return;
    }
    if (!refusal.empty()) {
        prompter_.message(this, qs(refusal));
        nameEdit_->setFocus();
        return;
    }
    state_ = State::Browse;
    reload(id);
    setState(State::Browse);
}

void TfrmUser::cancel() {
    const int row = grid_->currentRow();
    if (state_ == State::Insert) {
        state_ = State::Browse;
        grid_->removeRow(grid_->rowCount() - 1);
        if (rowBeforeInsert_ >= 0 && rowBeforeInsert_ < grid_->rowCount())
            grid_->setCurrentCell(rowBeforeInsert_, ColName);
    } else if (state_ == State::Edit) {
        state_ = State::Browse;
        if (row >= 0 && row < static_cast<int>(rows_.size()))
            fillRow(row, rows_[static_cast<std::size_t>(row)]);
    } else {
        return;
    }
    setState(State::Browse);
    showCurrent();
    grid_->setFocus();
}

void TfrmUser::remove() {
    if (state_ != State::Browse)
        return;
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()) || rows_[static_cast<std::size_t>(row)].name.empty())
        return;
    const std::int64_t id = rows_[static_cast<std::size_t>(row)].id;
    try {
        if (userCount(ctx_.db) <= 1) {
            prompter_.message(this, qs(kUserLastOne));
            return;
        }
        if (!prompter_.question(this, kDeleteQuestion, kDeleteCaption))
            return;
        std::string refusal = deleteUser(ctx_.db, id);
        if (!refusal.empty())
            prompter_.message(this, qs(refusal));
    } catch (const std::exception& e) {
        showFailure(e);
    }
    reload(0, row);
}

void TfrmUser::openPermissions() {
    if (state_ != State::Browse)
        return;
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    const UserRow user = rows_[static_cast<std::size_t>(row)];
    TfrmLevel editor(ctx_, prompter_, user.id, qs(user.name), this);
    if (editor.exec() == QDialog::Accepted)
        reload(user.id);
}

void TfrmUser::exitWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

} // namespace korvane
