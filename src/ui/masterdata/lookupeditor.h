// The editor of one small reference table (payment methods ... departments):
// a grid of the table's rows, a details box with the edit fields of the
// current row and a button bar with a record navigator. Everything that
// differs between the fifteen members comes from their descriptor.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/masterdata/lookuptables.h"
#include "ui/data/recordeditor.h"

class QGroupBox;
class QLineEdit;
class QTableWidget;

namespace korvane {

class AppContext;
class Prompter;

class LookupEditorWindow : public RowEditor<LookupRow> {
    Q_OBJECT
public:
    const LookupEditorDef& descriptor() const { return def_; }

    QTableWidget* grid() const { return grid_; }
    QGroupBox* detailsBox() const { return details_; }
    // The edit field of a column; null for a column that is not edited.
    QLineEdit* field(std::string_view column) const;
    QLineEdit* nameField() const { return fields_.front(); }

protected:
    LookupEditorWindow(AppContext& ctx, Prompter& prompter, std::string_view windowClass, QWidget* parent);
    // The list refresh (published as Ref or myRef): re-reads the table and
    // makes the first row current.
    void refreshList();

    void readRows() override;
    bool isNamed(int row) const override { return !at(row).values[0].empty(); }
    void fillRow(int row, bool empty) override;
    void showCurrent() override;
    void clearFields() override;
    QWidget* firstField() const override;
    QWidget* fieldOf(const std::string& column) const override;
    Refusal store(int row, std::int64_t& id) override;
    Refusal remove(std::int64_t id) override;
    Refusal deleteRefusal(int row) override;

private:
    void buildUi();
    QWidget* buildDetails();
    LookupValues typedValues() const;

    const LookupEditorDef& def_;
    LookupTable table_;

    QGroupBox* details_ = nullptr;
    std::vector<QLineEdit*> fields_; // aligned with def_.editColumns()
    std::vector<int> fieldColumns_;  // grid column of each field
};

} // namespace korvane
