/*
 * Looks up the rule for a finder's target code, writes the picked name into the line edit that
 * rule names, and returns the widget that should get the focus next. The two helpers map the
 * rule's field and focus enums onto the pointers of a FinderTargets.
 */
#include "ui/masterdata/targetfields.h"

#include <QLineEdit>

#include "ui/base/prompter.h"

namespace korvane {

namespace {

QLineEdit* fieldOf(TargetField field, const FinderTargets& t) {
    switch (field) {
    case TargetField::Departure:
        return t.departure;
    case TargetField::Destination:
        return t.destination;
    case TargetField::ReturnPlace:
        return t.returnPlace;
    case TargetField::Matter:
        return t.matter;
    }
    // Reached only for a value outside the enum. The caller then writes nothing.
    return nullptr;
}

QWidget* focusOf(TargetFocus focus, const FinderTargets& t) {
    switch (focus) {
    case TargetFocus::DepartureDate:
        return t.departureDate;
    case TargetFocus::ReturnPlace:
        return t.returnPlace;
    case TargetFocus::ReturnDate:
        return t.returnDate;
    case TargetFocus::RoadToll:
        return t.roadToll;
    case TargetFocus::Remark:
        return t.remark;
    }
    return nullptr;
}

} // namespace

QWidget* applyTargetCode(FinderKind finder, const QString& code, const QString& picked,
                         const FinderTargets& targets) {
    const TargetRule* rule = findTargetRule(finder, ss(code));
    if (!rule)
        return nullptr;
    QLineEdit* edit = fieldOf(rule->field, targets);
    if (!edit)
        return nullptr;
    // applyPick takes both the field's current text and the picked name, so the rule can keep or
    // replace what is already there.
    edit->setText(qs(applyPick(*rule, ss(edit->text()), ss(picked))));
    return focusOf(rule->focus, targets);
}

} // namespace korvane
