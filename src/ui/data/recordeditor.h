// The one record editor every master-data window and the user list derive
// from: a grid of stored rows, a details box and the EditorBar, with the
// browse / new / modify state machine. The base decides what each button
// may do in each state, keeps the bar, the grid and the details box in step,
// focuses the field a refusal names and keeps the saved row current; an
// editor adds only its fields and the calls of its service.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/refusal.h"
#include "ui/data/editorbar.h"

class QTableWidget;

namespace korvane {

class AppContext;
class Prompter;

class RecordEditor : public QWidget, public EditorBarAccess {
    Q_OBJECT
public:
    using State = EditorState;

    // The state is the bar's: it enables the buttons, the grid and the
    // details box for it.
    State state() const { return bar_ ? bar_->state() : State::Browse; }
    // The stored row under the cursor; 0 when the list is empty or a new
    // row is being typed.
    std::int64_t currentId() const;

    // The published operations of every editor.
    void ButNewClick();
    void ButMedClick();
    void ButSaveClick();
    void ButSaveEditClick();
    void ButCanClick();
    void ButDelClick();
    void ButExiClick();

protected:
    RecordEditor(AppContext& ctx, Prompter& prompter, QWidget* parent);

    // Puts the grid, the details box and the bar into the window and joins
    // the bar to the state machine; called once the editor built its grid
    // and its details box.
    // The details box is enabled only while a row is typed or changed,
    // unless detailsAlwaysEnabled (its fields are then read-only while
    // browsing, which the editor sees to).
    void setUpEditor(QTableWidget* grid, QWidget* details, const EditorBarOptions& options = {},
                     bool detailsAlwaysEnabled = false);
    // Reads the rows again: the row of selectId is current, else the row at
    // fallbackRow (clamped to the list), none on an empty list.
    void reload(std::int64_t selectId = 0, int fallbackRow = 0);
    // The grid row under the cursor when it holds a stored row, else -1.
    int currentStoredRow() const;
    void setState(State state);

    // ---- what an editor gives

    // Reads its rows from the book (a failure throws; the list is then empty).
    virtual void readRows() = 0;
    virtual void clearRows() = 0;
    virtual int storedRows() const = 0;
    virtual std::int64_t storedId(int row) const = 0;
    // Whether a stored row may be modified or deleted (it has a name).
    virtual bool isNamed(int row) const = 0;
    // Fills grid row `row` from the stored row of that index, or empty.
    virtual void fillRow(int row, bool empty) = 0;
    // Shows the current row (none while a new row is typed) in the fields.
    virtual void showCurrent() = 0;
    // Empties the fields for a new row.
    virtual void clearFields() = 0;
    // The field that takes the focus when a row is typed or changed.
    virtual QWidget* firstField() const = 0;
    // The field of a column, for a refusal naming it (null: none).
    virtual QWidget* fieldOf(const std::string& column) const = 0;
    // Stores the typed row: a new one (row -1) or the stored row `row`.
    // Returns the refusal, nothing stored then; else sets id to the stored
    // row's id.
    virtual Refusal store(int row, std::int64_t& id) = 0;
    // Deletes the stored row, or says why not.
    virtual Refusal remove(std::int64_t id) = 0;

    // ---- what an editor may add

    // Asked before the deletion question; a refusal is shown and nothing
    // else happens.
    virtual Refusal deleteRefusal(int /*row*/) { return {}; }
    // Before the modify state: fills the editing controls of the row; false
    // keeps the browse state.
    virtual bool enterModify(int /*row*/) { return true; }
    // After the modify state was entered and the first field focused.
    virtual void modifyEntered(int /*row*/) {}
    // The state changed: the editor shows the controls of the state.
    virtual void stateShown(State /*state*/) {}
    // After the grid was filled by reload().
    virtual void gridFilled() {}
    // After a stored save, the list shown again.
    virtual void afterSave() {}

    AppContext& ctx_;
    Prompter& prompter_;
    QTableWidget* grid_ = nullptr;
    // A changed row is stored in place (the list is not read again), so
    // that it stays where it stood.
    bool changedRowStaysInPlace_ = false;
    // Modify and delete need the user's rights.
    bool needsRights_ = true;

private:
    void save(State from);
};

// A record editor over stored rows of one type, each with its id.
template <class Row> class RowEditor : public RecordEditor {
protected:
    using RecordEditor::RecordEditor;

    void clearRows() override { rows_.clear(); }
    int storedRows() const override { return static_cast<int>(rows_.size()); }
    std::int64_t storedId(int row) const override { return at(row).id; }
    const Row& at(int row) const { return rows_[static_cast<std::size_t>(row)]; }

    // Passes on a save's refusal; once stored, the id of the stored row,
    // and a changed row takes the values as stored.
    Refusal keep(int row, const Saved<Row>& saved, std::int64_t& id) {
        if (saved.stored()) {
            id = saved.row.id;
            if (row >= 0)
                rows_[static_cast<std::size_t>(row)] = saved.row;
        }
        return saved;
    }

    std::vector<Row> rows_;
};

} // namespace korvane
