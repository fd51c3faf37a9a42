// The windows of the registers of people: an editor (list, details box,
// button bar with a record navigator) driven by a register's description
// (core/masterdata/persons.h), and a query, the shared list window over the
// register's query description. The driver windows (driverwindows.h) are
// the same two over the driver register.
#pragma once

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/masterdata/persons.h"
#include "ui/data/doclistwindow.h"
#include "ui/data/recordeditor.h"

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;

namespace korvane {

class AppContext;
class LookupBox;
class Prompter;

class RosterEditorWindow : public RowEditor<RosterRow> {
    Q_OBJECT
public:
    const RosterDef& descriptor() const { return def_; }

    QTableWidget* grid() const { return grid_; }
    QGroupBox* detailsBox() const { return details_; }
    // The field of a column, by its kind; null when the column has another
    // kind. A date column has a plain field (browsing) and a picker (editing).
    QLineEdit* lineEdit(std::string_view column) const;
    LookupBox* lookupBox(std::string_view column) const;
    QDateEdit* datePicker(std::string_view column) const;
    QPlainTextEdit* memoEdit(std::string_view column) const;
    // The widget of the column that takes the focus in the current state.
    QWidget* editor(std::string_view column) const;

    // The list refresh: re-reads the register; the first row becomes current.
    void Ref();

protected:
    RosterEditorWindow(AppContext& ctx, Prompter& prompter, const RosterDef& def, QWidget* parent);

    void readRows() override { rows_ = roster_.list(); }
    bool isNamed(int row) const override;
    void fillRow(int row, bool empty) override;
    void showCurrent() override;
    void clearFields() override;
    QWidget* firstField() const override { return editor(def_.columns.front().name); }
    QWidget* fieldOf(const std::string& column) const override { return editor(column); }
    Refusal store(int row, std::int64_t& id) override;
    Refusal remove(std::int64_t id) override;
    bool enterModify(int row) override;
    void modifyEntered(int row) override;
    void stateShown(State state) override;
    void gridFilled() override;

private:
    // The edit widgets of one column; only those of its kind are set.
    struct Field {
        const RosterColumn* column = nullptr;
        int gridColumn = 0;
        QLineEdit* line = nullptr; // a text, or the plain field of a date
        LookupBox* box = nullptr;
        QDateEdit* picker = nullptr;
        QStackedWidget* stack = nullptr; // the plain field or the picker of a date
        QPlainTextEdit* memo = nullptr;
    };

    void buildUi();
    QWidget* buildDetails();
    void mirror(int gridColumn, const QString& text);
    const Field* fieldFor(std::string_view column) const;
    RosterValues typedValues() const;

    const RosterDef& def_;
    Roster roster_;
    bool loading_ = false; // fields are being filled from a row
    QStringList dateErrors_; // stored dates of the row being changed that are no dates

    QGroupBox* details_ = nullptr;
    std::vector<Field> fields_; // aligned with def_.columns
};

// "人员管理": the persons by department.
class TfrmPerson : public RosterEditorWindow {
    Q_OBJECT
public:
    TfrmPerson(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// "人员查询": the shared list window over the person query.
class TfrmP_Q : public DocListWindow {
    Q_OBJECT
public:
    TfrmP_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace korvane
