// The user list (menu item 0000): add, rename, reset and delete users, and
// open the permission editor of one of them.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/access/users.h"
#include "ui/data/editorbar.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace korvane {

class AppContext;
class Prompter;

class TfrmUser : public QWidget, public EditorBarAccess {
    Q_OBJECT
public:
    // Browsing the list, typing a new user, or changing the current one.
    enum class State { Browse, Insert, Edit };

    TfrmUser(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    State state() const { return state_; }
    QTableWidget* grid() const { return grid_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QLineEdit* remarkEdit() const { return remarkEdit_; }
    QPushButton* saveNewButton() const { return bar_->saveButton(); }
    QPushButton* saveModifiedButton() const { return bar_->saveEditButton(); }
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

    void addNew();
    void modify();
    void saveNew();
    void saveModified();
    // Runs a save (adding or changing); a refusal is told and the edit
    // stays, else the list is read again with the user of id (read once the
    // save has run) current.
    void store(const std::function<std::string()>& save, const std::int64_t& id);
    void cancel();
    void remove();

    AppContext& ctx_;
    Prompter& prompter_;
    State state_ = State::Browse;
    std::vector<UserRow> rows_;

    QTableWidget* grid_;
    QLineEdit* nameEdit_;
    QLineEdit* remarkEdit_;
    QMenu* contextMenu_;
    QAction* permissionAction_;
};

} // namespace korvane
