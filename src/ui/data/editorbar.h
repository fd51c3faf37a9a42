// The button bar of the record editors (the reference tables, persons and
// drivers, cars, users): a record navigator over the editor's grid, then
// 新增 修改 保存 取消 删除 退出. The bar enables itself, the grid and the details
// box for the state the editor is in, moves over the grid's rows and keeps
// the grid row of a record being typed.
#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QPushButton;
class QTableView;
class QTableWidget;
class QToolButton;

namespace korvane {

class Prompter;

// Browsing the rows, typing a new row, or changing the current one.
enum class EditorState { Browse, New, Modify };

// What the command buttons do, in their order on the bar.
struct EditorCommands {
    std::function<void()> add, modify, save, saveEdit, cancel, remove, exit;
};

// The commands of an editor that publishes them as ButNewClick ... ButExiClick.
template <class Editor> EditorCommands publishedCommands(Editor* e) {
    return {[e] { e->ButNewClick(); },      [e] { e->ButMedClick(); }, [e] { e->ButSaveClick(); },
            [e] { e->ButSaveEditClick(); }, [e] { e->ButCanClick(); }, [e] { e->ButDelClick(); },
            [e] { e->ButExiClick(); }};
}

struct EditorBarOptions {
    // Object names of the command buttons, in the bar's order.
    std::array<const char*, 7> names = {"ButNew", "ButMed", "ButSave", "ButSaveEdit",
                                        "ButCan", "ButDel", "ButExi"};
    // The style's media pictures on the navigator instead of the drawn
    // triangles.
    bool styleIcons = false;
    // "退出（&X）" works only while browsing.
    bool exitOnlyWhileBrowsing = false;
};

class EditorBar : public QWidget {
    Q_OBJECT
public:
    // The grid the navigator moves over; the details box (may be null) is
    // enabled only while a row is typed or changed.
    EditorBar(QTableWidget* grid, QWidget* details, const EditorCommands& commands, QWidget* parent,
              const EditorBarOptions& options = {});

    EditorState state() const { return state_; }
    // Browse: the grid, the navigator, 新增, 修改 and 删除 work; New and Modify:
    // the details box, the fitting 保存 and 取消 work.
    void setState(EditorState state);
    // Enables the navigator for the grid's current row.
    void updateNavigator();
    // Makes a row current, while browsing and within the grid.
    void moveTo(int row);

    // Refills the grid without telling anyone: rows 0..count-1 by fill, then
    // the given row (-1: none) becomes current.
    void fillGrid(int count, const std::function<void(int row)>& fill, int current);
    // Appends the row of a new record, filled by fill, and makes it current;
    // the row current before is remembered.
    void appendNewRow(const std::function<void(int row)>& fill);
    // Removes the new record's row; the remembered row becomes current again.
    void removeNewRow();

    QToolButton* navigatorButton(int i) const { return navigator_[i]; }
    QPushButton* newButton() const { return buttons_[0]; }
    QPushButton* modifyButton() const { return buttons_[1]; }
    QPushButton* saveButton() const { return buttons_[2]; }
    QPushButton* saveEditButton() const { return buttons_[3]; }
    QPushButton* cancelButton() const { return buttons_[4]; }
    QPushButton* deleteButton() const { return buttons_[5]; }
    QPushButton* exitButton() const { return buttons_[6]; }

signals:
    // The grid's current row changed while browsing: the editor shows it.
    void browsedTo(int row);

private:
    QTableWidget* grid_;
    QWidget* details_;
    EditorBarOptions options_;
    EditorState state_ = EditorState::Browse;
    int rowBeforeNew_ = -1;
    std::array<QToolButton*, 4> navigator_ = {};
    std::array<QPushButton*, 7> buttons_ = {};
};

// The bar's buttons as an editor publishes them.
class EditorBarAccess {
public:
    QToolButton* navigatorButton(int i) const { return bar_->navigatorButton(i); }
    QPushButton* newButton() const { return bar_->newButton(); }
    QPushButton* modifyButton() const { return bar_->modifyButton(); }
    QPushButton* saveButton() const { return bar_->saveButton(); }
    QPushButton* saveEditButton() const { return bar_->saveEditButton(); }
    QPushButton* cancelButton() const { return bar_->cancelButton(); }
    QPushButton* deleteButton() const { return bar_->deleteButton(); }
    QPushButton* exitButton() const { return bar_->exitButton(); }

protected:
    EditorBar* bar_ = nullptr;
};

// The editor's frame: the grid (taking the spare height) above the details
// box above the bar.
void layOutEditor(QWidget* editor, QWidget* grid, QWidget* details, EditorBar* bar);

// The look of the record grids ("DBGrid1"): whole rows, one at a time, never
// edited in place, alternating colours, rows of the given height.
void setUpRecordGrid(QTableView* grid, int rowHeight);

// "确认要删除吗？该删除将不可恢复！" with the caption "删除"; true on Yes.
bool confirmDelete(Prompter& prompter, QWidget* parent);

// Closes the MDI sub-window that holds w, or w itself when it stands alone.
void closeWindow(QWidget* w);

} // namespace korvane
