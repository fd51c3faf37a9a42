// A label's text that must fit a width: a long path loses its middle (the
// folder above the book and the file name stay readable) and the whole text
// becomes the tool tip.
#pragma once

#include <QString>

class QLabel;

namespace korvane {

void setElidedText(QLabel* label, const QString& text, int width);

} // namespace korvane
