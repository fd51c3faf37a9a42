/*
 * Builds the entry forms' fields and runs what follows a save. The field makers set names, lengths
 * and validators, and putField places label–field pairs on a two-column-per-cell grid.
 * FleetAndDepartment links the fleet to the car list and the department to the person list, either
 * by signal (connectTo) or by setting stored values (show). afterDocumentSave reports a refusal or
 * a success and decides whether the form closes or starts again. Lookup loads go through guarded,
 * so a failed load is reported and the form stays open.
 */
#include "ui/data/entryfields.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "core/book/appcontext.h"
#include "core/schema/schema.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/dateedit.h"
#include "ui/data/lookupbox.h"

namespace korvane {

QDateEdit* entryDate(QWidget* parent, const QString& name) {
    auto* e = new DateEdit(parent);
    e->setFieldName(name);
    return e;
}

QLineEdit* entryText(QWidget* parent, std::string_view table, std::string_view column, const QString& hint) {
    auto* e = new QLineEdit(parent);
    // The length limit comes from the column's width in the schema.
    e->setMaxLength(columnWidth(table, column));
    if (!hint.isEmpty())
        e->setToolTip(hint);
    return e;
}

QLineEdit* entryNumber(QWidget* parent, bool decimals) {
    auto* e = new QLineEdit(parent);
    // At most 10 characters; the validator admits only digits, or digits and dots when decimals is
    // set.
    e->setMaxLength(10);
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(decimals ? QStringLiteral("[0-9.]*") : QStringLiteral("[0-9]*")), e));
    return e;
}

LookupBox* namedLookup(AppContext& ctx, LookupList list, const QString& name, QWidget* parent) {
    auto* b = new LookupBox(ctx.lookups, list, parent);
    b->setFieldName(name);
    return b;
}

// Each cell uses two grid columns: the label at column 2·cell and the field from 2·cell+1 over
// 2·span−1 columns. For example, cell 1 with span 2 puts the label in column 2 and the field in
// columns 3 to 5.
void putField(QGridLayout* grid, int row, int cell, const QString& caption, QWidget* field, int span) {
    grid->addWidget(new QLabel(caption), row, cell * 2, Qt::AlignRight);
    grid->addWidget(field, row, cell * 2 + 1, 1, span * 2 - 1);
}

void FleetAndDepartment::connectTo(QWidget* form, AppContext& ctx, Prompter& prompter) const {
    // The box pointers are copied so the lambdas do not capture this; ctx and prompter are
    // captured by reference and must outlive form.
    LookupBox* carBox = car;
    LookupBox* departmentBox = department;
    QObject::connect(fleet, &LookupBox::chosen, form, [form, &ctx, &prompter, carBox](const QString& f) {
        // An empty fleet returns the car box to the full car list. Otherwise the box switches to
        // the fleet's cars only when loading them succeeded.
        if (f.isEmpty()) {
            carBox->setList(LookupList::Car);
            return;
        }
        if (guarded(form, prompter, ctx.log, [&] { ctx.lookups.load(LookupList::FleetCar, ss(f)); }))
            carBox->setList(LookupList::FleetCar);
    });
    // Without both department and person boxes, only fleet and car are linked.
    if (!department || !person)
        return;
    QObject::connect(department, &LookupBox::chosen, form, [form, &ctx, &prompter](const QString& d) {
        guarded(form, prompter, ctx.log, [&] { ctx.lookups.load(LookupList::Person, ss(d)); });
    });
    // Opening the person list shows the persons of the department shown.
    QObject::connect(person, &LookupBox::aboutToShowPopup, form, [form, &ctx, &prompter, departmentBox] {
        guarded(form, prompter, ctx.log,
                [&] { ctx.lookups.load(LookupList::Person, ss(departmentBox->value())); });
    });
}

void FleetAndDepartment::show(QWidget* form, AppContext& ctx, Prompter& prompter,
                              const std::string& fleetName, const std::string& carNum,
                              const std::string& departmentName, const std::string& personName) const {
    fleet->setValue(qs(fleetName));
    // The fleet's cars are loaded before the car value is set, so the value stands in that list.
    // Likewise the department's persons are loaded before the person value is set.
    if (!fleetName.empty() &&
        guarded(form, prompter, ctx.log, [&] { ctx.lookups.load(LookupList::FleetCar, fleetName); }))
        car->setList(LookupList::FleetCar);
    car->setValue(qs(carNum));
    if (!department || !person)
        return;
    department->setValue(qs(departmentName));
    guarded(form, prompter, ctx.log, [&] { ctx.lookups.load(LookupList::Person, departmentName); });
    person->setValue(qs(personName));
}

void focusColumn(const ColumnFields& fields, const std::string& column) {
    // The first entry with that name and a widget gets the focus; no match leaves the focus where
    // it is.
    for (const auto& [name, widget] : fields)
        if (column == name && widget) {
            widget->setFocus();
            return;
        }
}

bool afterDocumentSave(QDialog* form, Prompter& prompter, FailureLog& log, const Refusal& refusal,
                       bool modification, const SaveFollowUp& next) {
    // A refusal keeps the form open with the offending field focused and returns false.
    if (refusal.refused()) {
        prompter.message(form, qs(refusal.message));
        focusColumn(next.fields, refusal.field);
        return false;
    }
    if (modification) {
        prompter.message(form, next.word + QStringLiteral(" 修改 保存成功！"));
        form->accept();
        return true;
    }
    prompter.message(form, next.word + QStringLiteral(" 新增 保存成功！"));
    // The preview runs guarded, so a failing preview still reaches the question. Yes refills the
    // form for another new document, and no accepts; both count as saved.
    guarded(form, prompter, log, [&] { next.previewer(next.printed()); });
    if (prompter.question(form, QStringLiteral("确认继续 新增") + next.word + QStringLiteral("吗？"),
                          QStringLiteral("信息提示")))
        next.fresh();
    else
        form->accept();
    return true;
}

} // namespace korvane
