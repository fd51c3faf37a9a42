// The check every form makes before it saves: no look-up box and no date
// field may hold a text it does not accept, since the form would otherwise
// save something else than the clerk sees.
#pragma once

#include <QString>

class QWidget;

namespace korvane {

class Prompter;

// The message of a field that is not accepted; empty for any other widget
// and for an accepted field.
QString unacceptedFieldMessage(const QWidget* field);

// The first visible field below form that is not accepted is named in a
// message and gets the focus; true when there was one (the save stops).
bool refuseUnacceptedField(QWidget* form, Prompter& prompter);

} // namespace korvane
