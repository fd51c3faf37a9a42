// The permission editor of one user: which menu items he sees and his three
// rights (modify, delete, export). Opened from the user list.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

#include "core/access/users.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace korvane {

class AppContext;
class Prompter;

class TfrmLevel : public QDialog {
    Q_OBJECT
public:
    // load spreads the items over this many columns, with ceil(count / kColumns) rows.
    static constexpr int kColumns = 4;

    TfrmLevel(AppContext& ctx, Prompter& prompter, std::int64_t userId, const QString& userName,
              QWidget* parent = nullptr);

    // The check list in catalogue order.
    int itemCount() const { return static_cast<int>(items_.size()); }
    // Uses at(), so an index outside 0 to itemCount() - 1 throws std::out_of_range.
    QTableWidgetItem* item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    QTableWidget* checkList() const { return list_; }
    QGroupBox* group() const { return group_; }
    QCheckBox* modifyBox() const { return modifyBox_; }
    QCheckBox* deleteBox() const { return deleteBox_; }
    QCheckBox* exportBox() const { return exportBox_; }
    QCheckBox* allBox() const { return allBox_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* exitButton() const { return exitButton_; }

private:
    void load();
    void tickAll(bool on);
    void save();

    AppContext& ctx_;
    Prompter& prompter_;
    std::int64_t userId_;
    // The Permissions as loaded, and the base that save copies; empty when loading failed.
    Permissions permissions_;
    // Set by load; save does nothing while it is false.
    bool loaded_ = false;
    // The check cells in the same order as permissions_.items; the table owns them.
    std::vector<QTableWidgetItem*> items_;
    QGroupBox* group_;
    QTableWidget* list_;
    QCheckBox* modifyBox_;
    QCheckBox* deleteBox_;
    QCheckBox* exportBox_;
    QCheckBox* allBox_;
    QPushButton* saveButton_;
    QPushButton* exitButton_;
};

} // namespace korvane
