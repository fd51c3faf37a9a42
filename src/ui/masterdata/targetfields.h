// Where a name picked in the address or matter finder goes on the entry form
// that opened the finder. The vehicle-use, operation and application entry
// forms fill a FinderTargets with their own widgets; the finder applies the
// rule of its target code (core/masterdata/finders.h) to them.
#pragma once

#include <QString>

#include "core/masterdata/finders.h"

class QLineEdit;
class QWidget;

namespace korvane {

struct FinderTargets {
    QLineEdit* departure = nullptr;   // "出  发  地："
    QLineEdit* destination = nullptr; // "目  的  地："
    QLineEdit* returnPlace = nullptr; // "返  回  地："
    QLineEdit* matter = nullptr;      // "具体事宜："
    QWidget* departureDate = nullptr;
    QWidget* returnDate = nullptr;
    QWidget* roadToll = nullptr; // "路  桥  费："
    QWidget* remark = nullptr;
};

// Writes the picked name into the field the code names (replacing its text,
// or appending with "，") and returns the widget that should get the focus
// next. Returns null, writing nothing, when the finder does not know the code
// or the form did not give the field.
QWidget* applyTargetCode(FinderKind finder, const QString& code, const QString& picked,
                         const FinderTargets& targets);

} // namespace korvane
