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

enum Column { ColName, ColRemark, ColModify, ColDelete, ColExport, ColumnCount };

// The bar's states for the list's own.
EditorState editorState(TfrmUser::State state) {
    switch (state) {
    case TfrmUser::State::Insert:
        return EditorState::New;
    case TfrmUser::State::Edit:
        return EditorState::Modify;
    case TfrmUser::State::Browse:
        break;
    }
    return EditorState::Browse;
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
    bar_ = new EditorBar(grid_, nullptr,
                         {[this] { addNew(); }, [this] { modify(); }, [this] { saveNew(); },
                          [this] { saveModified(); }, [this] { cancel(); }, [this] { remove(); },
                          [this] { closeWindow(this); }},
                         this,
                         {.names = {"newButton", "modifyButton", "saveNewButton", "saveModifiedButton",
                                    "cancelButton", "deleteButton", "exitButton"},
                          .exitOnlyWhileBrowsing = true});
    layOutEditor(this, grid_, group, bar_);

    // Wiring.
    connect(bar_, &EditorBar::browsedTo, this, [this] { showCurrent(); });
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
    if (!guarded(this, prompter_, ctx_.log, [&] { rows_ = listUsers(ctx_.db); }))
        rows_.clear();
    bar_->fillGrid(
        static_cast<int>(rows_.size()),
        [this](int row) { fillRow(row, rows_[static_cast<std::size_t>(row)]); }, -1);
    if (!(selectId && selectUser(selectId)) && !rows_.empty())
        grid_->setCurrentCell(std::clamp(fallbackRow, 0, grid_->rowCount() - 1), ColName);
    showCurrent();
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
    bar_->setState(editorState(state));
    permissionAction_->setEnabled(browse);
}

void TfrmUser::addNew() {
    if (state_ != State::Browse)
        return;
    bar_->appendNewRow([this](int row) { fillRow(row, UserRow{}); });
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
    store(
        [&] {
            return addUser(ctx_.db, ss(nameEdit_->text()), ss(remarkEdit_->text()),
                           ctx_.settings.defaultUserPassword, &id);
        },
        id);
}

void TfrmUser::saveModified() {
    if (state_ != State::Edit)
        return;
    const std::int64_t id = currentId();
    store(
        [&] {
            return modifyUser(ctx_.db, id, ss(nameEdit_->text()), ss(remarkEdit_->text()),
                              ctx_.settings.defaultUserPassword);
        },
        id);
}

void TfrmUser::store(const std::function<std::string()>& save, const std::int64_t& id) {
    std::string refusal;
    // A failed save keeps the edit open.
    if (!guarded(this, prompter_, ctx_.log, [&] { refusal = save(); }))
        return;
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
        bar_->removeNewRow();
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
    bool leave = false;
    guarded(this, prompter_, ctx_.log, [&] {
        if (std::string refusal = userDeleteRefusal(ctx_.db, id, ctx_.session.userId); !refusal.empty()) {
            prompter_.message(this, qs(refusal));
            leave = true;
            return;
        }
        if (!confirmDelete(prompter_, this)) {
            leave = true;
            return;
        }
        std::string refusal = deleteUser(ctx_.db, id, ctx_.session.userId);
        if (!refusal.empty())
            prompter_.message(this, qs(refusal));
    });
    if (!leave)
        reload(0, row);
}

void TfrmUser::openPermissions() {
    if (state_ != State::Browse)
        return;
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    const UserRow user = rows_[static_cast<std::size_t>(row)];
    guarded(this, prompter_, ctx_.log, [&] {
        TfrmLevel editor(ctx_, prompter_, user.id, qs(user.name), this);
        if (editor.exec() == QDialog::Accepted)
            reload(user.id);
    });
}

} // namespace korvane
