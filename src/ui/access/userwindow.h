// The user list (menu item 0000): add, rename, reset and delete users, and
// open the permission editor of one of them.
#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

#include "core/access/users.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace korvane {

class AppContext;
class Prompter;

class TfrmUser : public QWidget {
    Q_OBJECT
public:
    // Browsing the list, typing a new user, or changing the current one.
    enum class State { Browse, Insert, Edit };

    TfrmUser(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    State state() const { return state_; }
    QTableWidget* grid() const { return grid_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QLineEdit* remarkEdit() const { return remarkEdit_; }
    QPushButton* newButton() const { return newButton_; }
    QPushButton* modifyButton() const { return modifyButton_; }
    QPushButton* saveNewButton() const { return saveNewButton_; }
    QPushButton* saveModifiedButton() const { return saveModifiedButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* exitButton() const { return exitButton_; }
    QToolButton* navigatorButton(int i) const { return navigator_[i]; }
    QAction* permissionAction() const { return permissionAction_; }

    // The user of the current row; 0 on the row being added or when the list
    // is empty.
    std::int64_t currentId() const;
    // Selects the row of the given user; false when it is not listed.
    bool selectUser(std::int64_t id);

    // The grid's context menu command "设置权限 &L": the permission editor of
    // the current row.
    void openPermissions();

private:
    void buildUi();
    void reload(std::int64_t selectId, int fallbackRow = 0);
    void fillRow(int row, const UserRow& user);
    void showCurrent();
    void setState(State state);
    void updateNavigator();
    void moveTo(int row);
    bool showFailure(const std::exception& e);

    void addNew();
    void modify();
    void saveNew();
    void saveModified();
    void cancel();
    void remove();
    void exitWindow();

    AppContext& ctx_;
    Prompter& prompter_;
    State state_ = State::Browse;
    std::vector<UserRow> rows_;
    int rowBeforeInsert_ = -1;

    QTableWidget* grid_;
    QLineEdit* nameEdit_;
    QLineEdit* remarkEdit_;
    QToolButton* navigator_[4];
    QPushButton* newButton_;
    QPushButton* modifyButton_;
    QPushButton* saveNewButton_;
    QPushButton* saveModifiedButton_;
    QPushButton* cancelButton_;
    QPushButton* deleteButton_;
    QPushButton* exitButton_;
    QMenu* contextMenu_;
    QAction* permissionAction_;
};

} // namespace korvane
