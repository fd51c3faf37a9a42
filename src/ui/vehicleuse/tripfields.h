// What the trip-like entry forms (vehicle use, application, operation)
// share: the trip group "行程信息" with its places, dates, times and
// optionally readings, its copy rules and its finders. The helpers every
// entry form uses are in ui/data/entryfields.h.
#pragma once

#include <QDate>
#include <QGroupBox>
#include <QList>

#include "core/masterdata/finders.h"
#include "core/text/dates.h"
#include "ui/data/entryfields.h"

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace korvane {

class AppContext;
class LookupBox;
class Prompter;

class TripGroup : public QGroupBox {
    Q_OBJECT
public:
    // The group of the form that the finders' target codes name; the
    // columns' widths limit the place fields. With readings the group has
    // the start and return readings, the return reading following the start
    // reading + 1.
    TripGroup(AppContext& ctx, Prompter& prompter, EntryForm form, std::string_view table, bool readings,
              QWidget* parent);

    // The form's fields outside the group that the finders know: the
    // matter field (Enter or a double click opens the matter finder) and
    // the fields a pick moves the focus to.
    void setFormTargets(QLineEdit* matter, QWidget* roadToll, QWidget* remark);
    // Places empty, the dates the login date, 9:00 to 10:00, readings empty.
    void clear(const QDate& login);
    // The group's fields in the order Tab and Enter go.
    QList<QWidget*> keyOrder() const;
    // The finder of the field (its text the search text); null: "选择更多目的地".
    void openFinder(QLineEdit* field);

    QLineEdit* fromPlace;
    QDateEdit* fromDate;
    QSpinBox* fromHour;
    QSpinBox* fromMinute;
    QLineEdit* startReading = nullptr;
    QLineEdit* destination;
    QPushButton* moreDestinations;
    QLineEdit* backPlace;
    QDateEdit* backDate;
    QSpinBox* backHour;
    QSpinBox* backMinute;
    QLineEdit* returnReading = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& ctx_;
    Prompter& prompter_;
    EntryForm form_;
    QLineEdit* matter_ = nullptr;
    QWidget* roadToll_ = nullptr;
    QWidget* remark_ = nullptr;
};

} // namespace korvane
