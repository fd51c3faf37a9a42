/*
 * Permission editor for one user. load() fetches the user's Permissions and shows each item as a
 * checkable cell in a table of four columns filled column by column. Below the table are the
 * modify, delete and export boxes and a select-all box. save() copies the check states onto a copy
 * of the loaded Permissions and writes it, then accepts the dialog. items_ and permissions_.items
 * share indexes, which is what lets save match each cell to its item. A failed load empties the
 * list and disables saving.
 */
#include "ui/access/levelwindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "core/book/appcontext.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"

namespace korvane {

TfrmLevel::TfrmLevel(AppContext& ctx, Prompter& prompter, std::int64_t userId, const QString& userName,
                     QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter), userId_(userId) {
    const QString caption = userName + QStringLiteral(" 的权限设置");
    setObjectName("TfrmLevel");
    setWindowTitle(caption);
    setModal(true);

    group_ = new QGroupBox(caption, this);
    group_->setObjectName("GroupBox1");

    // A check list in four columns, filled column by column like a
    // multi-column list box.
    list_ = new QTableWidget(group_);
    list_->setObjectName("CheckListBox1");
    // kColumns columns; the row count is set in load from the item count.
    list_->setColumnCount(kColumns);
    list_->horizontalHeader()->hide();
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->setShowGrid(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);

    auto* note = new QLabel(QStringLiteral("勾选表示该用户拥有权限"), group_);
    note->setObjectName("noteLabel");
    QPalette notePalette = note->palette();
    notePalette.setColor(QPalette::WindowText, QColor(0xb0, 0x20, 0x20));
    note->setPalette(notePalette);

    modifyBox_ = new QCheckBox(QStringLiteral("修改"), group_);
    modifyBox_->setObjectName("modifyBox");
    deleteBox_ = new QCheckBox(QStringLiteral("删除"), group_);
    deleteBox_->setObjectName("deleteBox");
    exportBox_ = new QCheckBox(QStringLiteral("导出"), group_);
    exportBox_->setObjectName("exportBox");
    allBox_ = new QCheckBox(QStringLiteral("全选"), group_);
    allBox_->setObjectName("allBox");

    auto* rights = new QHBoxLayout;
    rights->addWidget(note);
    rights->addSpacing(24);
    rights->addWidget(modifyBox_);
    rights->addWidget(deleteBox_);
    rights->addWidget(exportBox_);
    rights->addSpacing(24);
    rights->addWidget(allBox_);
    rights->addStretch();

    auto* groupLayout = new QVBoxLayout(group_);
    groupLayout->addWidget(list_, 1);
    groupLayout->addLayout(rights);

    saveButton_ = new QPushButton(QStringLiteral("保存"), this);
    saveButton_->setObjectName("saveButton");
    saveButton_->setAutoDefault(false);
    exitButton_ = new QPushButton(QStringLiteral("退出"), this);
    exitButton_->setObjectName("exitButton");
    exitButton_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    buttons->addSpacing(16);
    buttons->addWidget(exitButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group_, 1);
    layout->addLayout(buttons);

    connect(allBox_, &QCheckBox::toggled, this, &TfrmLevel::tickAll);
    connect(saveButton_, &QPushButton::clicked, this, &TfrmLevel::save);
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::reject);

    load();
    // Tall enough to show the whole catalogue without scrolling.
    list_->resizeRowsToContents();
    // Height of all rows plus the frame on both sides and 2 pixels, capped at 640 pixels; longer
    // catalogues scroll.
    list_->setMinimumHeight(std::min(list_->verticalHeader()->length() + 2 * list_->frameWidth() + 2, 640));
    // Width starts at 980 pixels, height at the natural size.
    resize(980, sizeHint().height());
}

void TfrmLevel::load() {
    // loaded_ is true only when loadPermissions returned normally.
    loaded_ = guarded(this, prompter_, ctx_.log, [&] { permissions_ = loadPermissions(ctx_.db, userId_); });
    // Saving what was not loaded would delete every right of the user.
    if (!loaded_)
        permissions_ = {};
    saveButton_->setEnabled(loaded_);
    const int count = static_cast<int>(permissions_.items.size());
    // Rows needed for kColumns columns, rounded up: 10 items give 3 rows; 0 items give 0 rows and
    // the loop below does not run, so there is no division by zero.
    const int rows = (count + kColumns - 1) / kColumns;
    list_->clearContents();
    list_->setRowCount(rows);
    items_.clear();
    for (int i = 0; i < count; ++i) {
        const PermissionItem& p = permissions_.items[static_cast<std::size_t>(i)];
        auto* item = new QTableWidgetItem(qs(p.label()));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(p.granted ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(qs(p.label()));
        // Column-major: with 10 items in 3 rows, item 4 lands at row 1, column 1, and item 9 at
        // row 0, column 3.
        list_->setItem(i % rows, i / rows, item);
        items_.push_back(item);
    }
    modifyBox_->setChecked(permissions_.modify);
    deleteBox_->setChecked(permissions_.remove);
    exportBox_->setChecked(permissions_.exportRight);
}

// Sets every item and the three right boxes to the select-all state; unticking it clears them all.
void TfrmLevel::tickAll(bool on) {
    const Qt::CheckState state = on ? Qt::Checked : Qt::Unchecked;
    for (auto* item : items_)
        item->setCheckState(state);
    modifyBox_->setChecked(on);
    deleteBox_->setChecked(on);
    exportBox_->setChecked(on);
}

void TfrmLevel::save() {
    if (!loaded_)
        return;
    // Starting from the loaded copy keeps every field the dialog does not show.
    Permissions p = permissions_;
    // items_[i] belongs to p.items[i] because load pushed the cells in catalogue order.
    for (std::size_t i = 0; i < items_.size(); ++i)
        p.items[i].granted = items_[i]->checkState() == Qt::Checked;
    p.modify = modifyBox_->isChecked();
    p.remove = deleteBox_->isChecked();
    p.exportRight = exportBox_->isChecked();
    if (!guarded(this, prompter_, ctx_.log, [&] { savePermissions(ctx_.db, userId_, p); }))
        return;
    // The title holds the user name, so this reads "<name> 的权限设置 保存成功！".
    prompter_.message(this, group_->title() + QStringLiteral(" 保存成功！"));
    accept();
}

} // namespace korvane
