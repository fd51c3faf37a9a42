// The user list (menu item 0000): add, rename, reset and delete users, and
// open the permission editor of one of them.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "core/access/users.h"
#include "ui/data/recordeditor.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace korvane {

class AppContext;
class Prompter;

class TfrmUser : public RowEditor<UserRow> {
    Q_OBJECT
public:
    TfrmUser(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QLineEdit* remarkEdit() const { return remarkEdit_; }
    QPushButton* saveNewButton() const { return bar_->saveButton(); }
    QPushButton* saveModifiedButton() const { return bar_->saveEditButton(); }
    QAction* permissionAction() const { return permissionAction_; }

    // Selects the row of the given user; false when it is not listed.
    bool selectUser(std::int64_t id);

    // The grid's context menu command "设置权限 &L": the permission editor of
    // the current row.
    void openPermissions();

protected:
    void readRows() override;
    bool isNamed(int row) const override { return !at(row).name.empty(); }
    void fillRow(int row, bool empty) override;
    void showCurrent() override;
    void clearFields() override;
    QWidget* firstField() const override;
    QWidget* fieldOf(const std::string& column) const override;
    Refusal store(int row, std::int64_t& id) override;
    Refusal remove(std::int64_t id) override;
    Refusal deleteRefusal(int row) override;
    void stateShown(RecordEditor::State state) override;

private:
    void buildUi();


    QLineEdit* nameEdit_;
    QLineEdit* remarkEdit_;
    QMenu* contextMenu_;
    QAction* permissionAction_;
};

} // namespace korvane
