// The editor of one small reference table (payment methods ... departments):
// a grid of the table's rows, a details box with the edit fields of the
// current row and a button bar with a record navigator. Everything that
// differs between the fifteen members comes from their descriptor.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/masterdata/lookuptables.h"
#include "ui/data/editorbar.h"

class QGroupBox;
class QLineEdit;
class QTableWidget;

namespace korvane {

class AppContext;
class Prompter;

class LookupEditorWindow : public QWidget, public EditorBarAccess {
    Q_OBJECT
public:
    using State = EditorState;

    const LookupEditorDef& descriptor() const { return def_; }
    State state() const { return state_; }

    QTableWidget* grid() const { return grid_; }
    QGroupBox* detailsBox() const { return details_; }
    // The edit field of a column; null for a column that is not edited.
    QLineEdit* field(std::string_view column) const;
    QLineEdit* nameField() const { return fields_.front(); }

    // The stored row under the cursor; 0 when the list is empty or a new
    // row is being typed.
    std::int64_t currentId() const;

    // The published operations of every member.
    void ButNewClick();
    void ButMedClick();
    void ButSaveClick();
    void ButSaveEditClick();
    void ButCanClick();
    void ButDelClick();
    void ButExiClick();

protected:
    LookupEditorWindow(AppContext& ctx, Prompter& prompter, std::string_view windowClass, QWidget* parent);
    // The list refresh (published as Ref or myRef): re-reads the table and
    // makes the first row current.
    void refreshList();

private:
    void FormCreate();
    void buildUi();
    QWidget* buildDetails();
    void fillRow(int row, const LookupRow& values);
    void showCurrent();
    void setState(State state);
    LookupValues typedValues() const;
    void refuse(const LookupOutcome& outcome);

    AppContext& ctx_;
    Prompter& prompter_;
    const LookupEditorDef& def_;
    LookupTable table_;
    State state_ = State::Browse;
    std::vector<LookupRow> rows_;

    QTableWidget* grid_ = nullptr;
    QGroupBox* details_ = nullptr;
    std::vector<QLineEdit*> fields_; // aligned with def_.editColumns()
    std::vector<int> fieldColumns_;  // grid column of each field
};

} // namespace korvane
