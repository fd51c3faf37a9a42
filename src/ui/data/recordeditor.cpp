/*
 * Drives a grid of stored rows and a details area through the states Browse, New and Modify, which
 * the editor bar holds. Each button handler first checks the state, so it acts only in the state
 * it belongs to. Reading, storing and deleting run inside guarded, so a thrown failure is reported
 * and logged. After a save or delete the rows are read again, and the saved row, or the row that
 * took a deleted one's place, becomes current.
 */
#include "ui/data/recordeditor.h"

#include <QTableWidget>

#include <algorithm>

#include "core/book/appcontext.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/fieldcheck.h"

namespace korvane {

RecordEditor::RecordEditor(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QWidget(parent), ctx_(ctx), prompter_(prompter) {}

void RecordEditor::setUpEditor(QTableWidget* grid, QWidget* details, const EditorBarOptions& options,
                               bool detailsAlwaysEnabled) {
    grid_ = grid;
    bar_ = new EditorBar(grid_, detailsAlwaysEnabled ? nullptr : details, publishedCommands(this), this, options);
    layOutEditor(this, grid_, details, bar_);
    connect(bar_, &EditorBar::browsedTo, this, [this] { showCurrent(); });
}

int RecordEditor::currentStoredRow() const {
    const int row = grid_->currentRow();
    // Gives -1 when no row is current and when the current row is at or past storedRows().
    return row >= 0 && row < storedRows() ? row : -1;
}

std::int64_t RecordEditor::currentId() const {
    const int row = currentStoredRow();
    // A record being entered has no id yet, so 0.
    return state() == State::New || row < 0 ? 0 : storedId(row);
}

void RecordEditor::reload(std::int64_t selectId, int fallbackRow) {
    // A failed read leaves the grid with no rows.
    if (!guarded(this, prompter_, ctx_.log, [&] { readRows(); }))
        clearRows();
    const int count = storedRows();
    // Example: fallbackRow 7 with 5 rows gives row 4, and a row whose id equals selectId then
    // takes its place.
    int current = count == 0 ? -1 : std::clamp(fallbackRow, 0, count - 1);
    for (int row = 0; selectId != 0 && row < count; ++row)
        if (storedId(row) == selectId)
            current = row;
    bar_->fillGrid(count, [this](int row) { fillRow(row, false); }, current);
    gridFilled();
    if (current >= 0)
        grid_->scrollToItem(grid_->item(current, 0));
    showCurrent();
}

void RecordEditor::setState(State state) {
    bar_->setState(state);
    stateShown(state);
}

void RecordEditor::ButNewClick() {
    if (state() != State::Browse)
        return;
    bar_->appendNewRow([this](int row) { fillRow(row, true); });
    clearFields();
    setState(State::New);
    firstField()->setFocus();
}

void RecordEditor::ButMedClick() {
    // With needsRights_ set, modifying also needs the session's modify right.
    if (state() != State::Browse || (needsRights_ && !ctx_.session.rightModify))
        return;
    const int row = currentStoredRow();
    // Rows for which isNamed is false are never modified, and enterModify may still refuse the
    // row.
    if (row < 0 || !isNamed(row) || !enterModify(row))
        return;
    setState(State::Modify);
    firstField()->setFocus();
    modifyEntered(row);
}

void RecordEditor::ButSaveClick() {
    if (state() == State::New)
        save(State::New);
}

void RecordEditor::ButSaveEditClick() {
    if (state() == State::Modify && currentStoredRow() >= 0)
        save(State::Modify);
}

void RecordEditor::save(State from) {
    if (refuseUnacceptedField(this, prompter_))
        return;
    // A new record has no stored row, so store is given -1 and sets id.
    const int row = from == State::New ? -1 : currentStoredRow();
    Refusal refusal;
    std::int64_t id = 0;
    // A failed save keeps the edit open.
    if (!guarded(this, prompter_, ctx_.log, [&] { refusal = store(row, id); }))
        return;
    if (refusal.refused()) {
        prompter_.message(this, qs(refusal.message));
        if (QWidget* field = fieldOf(refusal.field))
            field->setFocus();
        return;
    }
    // Browsing again before the rows are shown: the current row is then a
    // stored one.
    setState(State::Browse);
    // When changedRowStaysInPlace_ is set, refilling the one row keeps the grid as it is.
    // Otherwise reload reads every row and selects the saved id.
    if (row >= 0 && changedRowStaysInPlace_) {
        fillRow(row, false);
        showCurrent();
    } else {
        reload(id);
    }
    afterSave();
}

void RecordEditor::ButCanClick() {
    if (state() == State::New) {
        bar_->removeNewRow();
    } else if (state() == State::Modify) {
        // The row shows its stored values again.
        if (const int row = currentStoredRow(); row >= 0)
            fillRow(row, false);
    } else {
        return;
    }
    setState(State::Browse);
    showCurrent();
    grid_->setFocus();
}

void RecordEditor::ButDelClick() {
    if (state() != State::Browse || (needsRights_ && !ctx_.session.rightDelete))
        return;
    const int row = currentStoredRow();
    if (row < 0 || !isNamed(row))
        return;
    const std::int64_t id = storedId(row);
    // asked is set only once the user has confirmed, so a refusal or a "no" leaves the grid as it
    // was, and a failure inside guarded skips the reload.
    bool asked = false;
    const bool ran = guarded(this, prompter_, ctx_.log, [&] {
        if (const Refusal refusal = deleteRefusal(row); refusal.refused()) {
            prompter_.message(this, qs(refusal.message));
            return;
        }
        if (!confirmDelete(prompter_, this))
            return;
        asked = true;
        if (const Refusal refusal = remove(id); refusal.refused())
            prompter_.message(this, qs(refusal.message));
    });
    // The row that took the deleted one's place becomes current.
    if (ran && asked)
        reload(0, row);
}

void RecordEditor::ButExiClick() { closeWindow(this); }

} // namespace korvane
