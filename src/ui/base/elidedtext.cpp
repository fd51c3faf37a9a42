/*
 * Shortens a label's text to a width by cutting its middle, and sets the whole text as tool tip
 * only when something was cut.
 */
#include "ui/base/elidedtext.h"

#include <QFontMetrics>
#include <QLabel>

namespace korvane {

void setElidedText(QLabel* label, const QString& text, int width) {
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, width);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

} // namespace korvane
