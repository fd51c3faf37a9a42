// A spinner of minutes or hours that always shows two digits (9:00 is
// shown "09" and "00"), as times are written everywhere else.
#pragma once

#include <QSpinBox>

namespace korvane {

class TwoDigitSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    }
};

} // namespace korvane
