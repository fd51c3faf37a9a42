// The windows of the registers of people: an editor (list, details box,
// button bar with a record navigator) and a query (check-box filters, list,
// count, spreadsheet export), each driven by a register's description
// (core/masterdata/persons.h). The person windows are the two configured
// with the person register; the driver windows (driverwindows.h) are the
// same two with the driver register.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/db/filter.h"
#include "core/masterdata/persons.h"
#include "ui/data/editorbar.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;

namespace korvane {

class AppContext;
class LookupBox;
class Prompter;
class ResultModel;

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

class RosterQueryWindow : public QWidget {
    Q_OBJECT
public:
    const RosterDef& descriptor() const { return def_; }

    // The check box and the field (a QLineEdit, or the department's
    // LookupBox) of each filter, in the register's order.
    QCheckBox* filterBox(int i) const { return boxes_[static_cast<std::size_t>(i)]; }
    QWidget* filterControl(int i) const { return controls_[static_cast<std::size_t>(i)]; }
    QPushButton* queryButton() const { return queryButton_; }
    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* exitButton() const { return exitButton_; }
    QTableView* grid() const { return grid_; }
    ResultModel* model() const { return model_; }
    QLabel* countLabel() const { return count_; }
    const Filter& filter() const { return filter_; }

    // "查询": lists the rows of the ticked filters, counts them and allows
    // the export.
    void runQuery();
    // "Excel": the listed rows into a spreadsheet; nothing without the
    // export right.
    void exportList();

protected:
    RosterQueryWindow(AppContext& ctx, Prompter& prompter, const RosterDef& def, QWidget* parent);

private:
    RosterTicks ticks() const;

    AppContext& ctx_;
    Prompter& prompter_;
    const RosterDef& def_;
    Roster roster_;
    std::vector<QCheckBox*> boxes_;
    std::vector<QWidget*> controls_;
    QPushButton* queryButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QTableView* grid_ = nullptr;
    ResultModel* model_ = nullptr;
    QLabel* count_ = nullptr;
    Filter filter_;
    std::int64_t listed_ = 0;
    bool queried_ = false;
};

// "人员管理": the persons by department.
class TfrmPerson : public RosterEditorWindow {
    Q_OBJECT
public:
    TfrmPerson(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

// "人员查询".
class TfrmP_Q : public RosterQueryWindow {
    Q_OBJECT
public:
    TfrmP_Q(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);
};

} // namespace korvane
