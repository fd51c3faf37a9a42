// The windows of the registers of people: an editor (list, details box,
// button bar with a record navigator) driven by a register's description
// (core/masterdata/persons.h), and a query, the shared list window over the
// register's query description. The driver windows (driverwindows.h) are
// the same two over the driver register.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/masterdata/persons.h"
#include "ui/data/doclistwindow.h"
#include "ui/data/editorbar.h"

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

class RosterEditorWindow : public QWidget, public EditorBarAccess {
    Q_OBJECT
public:
    using State = EditorState;

    const RosterDef& descriptor() const { return def_; }
    State state() const { return state_; }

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

    // The stored row under the cursor; 0 when the list is empty or a new
    // row is being typed.
    std::int64_t currentId() const;

    // The list refresh: re-reads the register; the first row becomes current.
    void Ref();
    void ButNewClick();
    void ButMedClick();
    void ButSaveClick();
    void ButSaveEditClick();
    void ButCanClick();
    void ButDelClick();
    void ButExiClick();

protected:
    RosterEditorWindow(AppContext& ctx, Prompter& prompter, const RosterDef& def, QWidget* parent);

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

    void FormCreate();
    void buildUi();
    QWidget* buildDetails();
    void reload(std::int64_t selectId);
    void fillRow(int row, const RosterRow& values);
    void showCurrent();
    void setState(State state);
    void clearFields();
    void mirror(int gridColumn, const QString& text);
    const RosterRow* currentRow() const;
    const Field* fieldOf(std::string_view column) const;
    RosterValues typedValues() const;
    void refuse(const RosterOutcome& outcome);

    AppContext& ctx_;
    Prompter& prompter_;
    const RosterDef& def_;
    Roster roster_;
    State state_ = State::Browse;
    std::vector<RosterRow> rows_;
    bool loading_ = false; // fields are being filled from a row

    QTableWidget* grid_ = nullptr;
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
