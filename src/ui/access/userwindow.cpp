/*
 * User management window built on RowEditor. It shows a grid of users (name, remark, and the
 * modify, delete and export rights), a detail group with name and remark edits, and the editor's
 * button bar. The other methods are the per-table pieces for the RowEditor base: reading rows_,
 * filling a grid row, showing and clearing the edits, and storing or deleting a user through
 * ctx_.db. While browsing, a context menu opens TfrmLevel for the current user and reloads the
 * list when its save is accepted.
 */
#include "ui/access/userwindow.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "core/book/appcontext.h"
#include "core/schema/schema.h"
#include "ui/access/levelwindow.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"

namespace korvane {

namespace {

// Grid column indexes; ColumnCount sizes the grid and the value array in fillRow, and ColModify
// onward are the centred rights columns.
enum Column { ColName, ColRemark, ColModify, ColDelete, ColExport, ColumnCount };

} // namespace

TfrmUser::TfrmUser(AppContext& ctx, Prompter& prompter, QWidget* parent) : RowEditor(ctx, prompter, parent) {
    setObjectName("TfrmUser");
    setWindowTitle(QStringLiteral("用户管理"));
    // Every user list may add, change and delete users: the menu item is
    // the right.
    needsRights_ = false;
    buildUi();
    reload();
    // Starts in Browse, so the edits are read-only and the permission action is enabled.
    setState(RecordEditor::State::Browse);
}

void TfrmUser::buildUi() {
    // The grid.
    grid_ = new QTableWidget(this);
    setUpRecordGrid(grid_, 24);
    grid_->setColumnCount(ColumnCount);
    grid_->setHorizontalHeaderLabels({QStringLiteral("用户名"), QStringLiteral("备注"), QStringLiteral("修改"),
                                      QStringLiteral("删除"), QStringLiteral("导出")});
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
    // The longest name is the width the schema gives to SUser.UName; the remark edit below does
    // the same for SUser.Remark.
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

    // The button bar: the navigator, then the commands; 退出 only while
    // browsing.
    setUpEditor(grid_, group,
                {.names = {"newButton", "modifyButton", "saveNewButton", "saveModifiedButton", "cancelButton",
                           "deleteButton", "exitButton"},
                 .exitOnlyWhileBrowsing = true},
                true);

    // Wiring.
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu opens only while browsing; a right click first selects the row under the
        // cursor, so the permission action acts on the clicked user. A click outside any row keeps
        // the current row.
        if (state() != State::Browse)
            return;
        QModelIndex index = grid_->indexAt(pos);
        if (index.isValid())
            grid_->setCurrentCell(index.row(), index.column());
        contextMenu_->popup(grid_->viewport()->mapToGlobal(pos));
    });
    connect(permissionAction_, &QAction::triggered, this, &TfrmUser::openPermissions);
    // While editing, the grid row follows the typed text.
    connect(nameEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Only the grid text changes; rows_ keeps the stored values until the row is saved. The
        // currentRow check avoids asking for the item of row -1.
        if (state() != State::Browse && grid_->currentRow() >= 0)
            grid_->item(grid_->currentRow(), ColName)->setText(text);
    });
    connect(remarkEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (state() != State::Browse && grid_->currentRow() >= 0)
            grid_->item(grid_->currentRow(), ColRemark)->setText(text);
    });
}

void TfrmUser::fillRow(int row, bool empty) {
    // With empty set, a default UserRow gives blank cells and rows_ is not read.
    const UserRow user = empty ? UserRow{} : rows_[static_cast<std::size_t>(row)];
    // Pointers in column order; m, d and e fill the modify, delete and export columns.
    const std::string* values[ColumnCount] = {&user.name, &user.remark, &user.m, &user.d, &user.e};
    for (int c = 0; c < ColumnCount; ++c) {
        auto* item = new QTableWidgetItem(qs(*values[c]));
        if (c >= ColModify)
            item->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(row, c, item);
    }
}

// Returns false, leaving the current cell unchanged, when no row in rows_ has that id.
bool TfrmUser::selectUser(std::int64_t id) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) {
            grid_->setCurrentCell(static_cast<int>(i), ColName);
            return true;
        }
    return false;
}

void TfrmUser::showCurrent() {
    // A negative row leaves both edits blank.
    const int row = currentStoredRow();
    if (row >= 0) {
        nameEdit_->setText(qs(rows_[static_cast<std::size_t>(row)].name));
        remarkEdit_->setText(qs(rows_[static_cast<std::size_t>(row)].remark));
    } else {
        clearFields();
    }
}

void TfrmUser::clearFields() {
    nameEdit_->clear();
    remarkEdit_->clear();
}

void TfrmUser::stateShown(RecordEditor::State state) {
    const bool browse = state == RecordEditor::State::Browse;
    nameEdit_->setReadOnly(browse);
    remarkEdit_->setReadOnly(browse);
    // The permission action is enabled only while browsing, matching the state checks in the
    // context menu and openPermissions.
    permissionAction_->setEnabled(browse);
}

QWidget* TfrmUser::fieldOf(const std::string& column) const {
    // Every column other than Remark maps to the name edit.
    return column == "Remark" ? remarkEdit_ : nameEdit_;
}

// A negative row adds the user and addUser writes the new id through &id; otherwise the id comes
// from rows_. Both paths pass the default password, as the note in the group says.
Refusal TfrmUser::store(int row, std::int64_t& id) {
    const std::string name = ss(nameEdit_->text()), remark = ss(remarkEdit_->text());
    if (row < 0)
        return addUser(ctx_.db, name, remark, ctx_.settings.defaultUserPassword, &id);
    id = rows_[static_cast<std::size_t>(row)].id;
    return modifyUser(ctx_.db, id, name, remark, ctx_.settings.defaultUserPassword);
}

Refusal TfrmUser::deleteRefusal(int row) {
    // Passes the logged-in user's id along with the row's id to userDeleteRefusal.
    return userDeleteRefusal(ctx_.db, rows_[static_cast<std::size_t>(row)].id, ctx_.session.userId);
}

Refusal TfrmUser::remove(std::int64_t id) { return deleteUser(ctx_.db, id, ctx_.session.userId); }

void TfrmUser::openPermissions() {
    if (state() != State::Browse)
        return;
    const int row = grid_->currentRow();
    // The grid row must also index rows_, not just exist in the grid.
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    // Copied because reload(user.id) replaces rows_ while the copy is still in use.
    const UserRow user = rows_[static_cast<std::size_t>(row)];
    guarded(this, prompter_, ctx_.log, [&] {
        // Built and run inside guarded, so an exception from the editor is reported; on accept the
        // list reloads and selects the same user.
        TfrmLevel editor(ctx_, prompter_, user.id, qs(user.name), this);
        if (editor.exec() == QDialog::Accepted)
            reload(user.id);
    });
}

// Replaces rows_ entirely with the current user list from the database.
void TfrmUser::readRows() { rows_ = listUsers(ctx_.db); }

QWidget* TfrmUser::firstField() const { return nameEdit_; }

} // namespace korvane
