// The helpers every entry form builds its fields with: dates, texts as
// long as their columns, number fields, a caption and its field in a grid,
// and the look-up boxes in which a fleet narrows the cars and a department
// gives the persons.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/lookups.h"
#include "core/printing/pagelayout.h"
#include "core/text/dates.h"
#include "core/text/refusal.h"

class QDialog;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace korvane {

class AppContext;
class FailureLog;
class LookupBox;
class Prompter;

inline QDate toQDate(const Date& d) {
    return QDate(d.year, d.month, d.day);
}
inline Date fromQDate(const QDate& d) {
    return Date{d.year(), d.month(), d.day()};
}

inline const QString kFinderHint = QStringLiteral("按回车或鼠标双击可以选择..");

// A date field named for its refusals.
QDateEdit* entryDate(QWidget* parent, const QString& name);
// A text field as long as the table's column allows, with a hint.
QLineEdit* entryText(QWidget* parent, std::string_view table, std::string_view column,
                     const QString& hint = {});
// Money fields take digits and '.', readings digits only; other keys are
// swallowed. What the keys allow is checked again when the form is saved.
QLineEdit* entryNumber(QWidget* parent, bool decimals);
// "caption" right-aligned in the cell's first grid column, the field in the
// next ones (a span of cells takes their columns).
void putField(QGridLayout* grid, int row, int cell, const QString& caption, QWidget* field, int span = 1);

// A look-up box of the shared list, named for its refusals ("车牌号").
LookupBox* namedLookup(AppContext& ctx, LookupList list, const QString& name, QWidget* parent);

// The look-up boxes of a form in which choosing a fleet narrows the car
// list to its cars (no fleet: every car) and choosing a department gives
// the person list its persons (a form without a department leaves those two
// null).
struct FleetAndDepartment {
    LookupBox* fleet;
    LookupBox* car;
    LookupBox* department;
    LookupBox* person;

    void connectTo(QWidget* form, AppContext& ctx, Prompter& prompter) const;
    // Shows stored values, the car and person lists narrowed as choosing
    // them would.
    void show(QWidget* form, AppContext& ctx, Prompter& prompter, const std::string& fleetName,
              const std::string& carNum, const std::string& departmentName,
              const std::string& personName) const;
};

// The field of each column a save may refuse, for focusing it.
using ColumnFields = std::vector<std::pair<const char*, QWidget*>>;

// Focuses the field of the column a refusal names; an unknown column:
// nothing.
void focusColumn(const ColumnFields& fields, const std::string& column);

// What follows a save of a document entry form ("费用单" ...). A refusal is
// said and the field of its column focused; false. A stored modification
// says "<word> 修改 保存成功！" and closes the form. A stored new document
// says "<word> 新增 保存成功！", shows its printed form and asks
// "确认继续 新增<word>吗？": yes starts a fresh document, no closes.
struct SaveFollowUp {
    QString word;
    ColumnFields fields;
    std::function<PageLayout()> printed;              // the new document's form
    std::function<void(const PageLayout&)> previewer; // shows it
    std::function<void()> fresh;                      // a fresh document in the same form
};
bool afterDocumentSave(QDialog* form, Prompter& prompter, FailureLog& log, const Refusal& refusal,
                       bool modification, const SaveFollowUp& next);

} // namespace korvane
