// Small helpers every entry form builds its fields with: dates, texts as
// long as their column, number fields that swallow other keys, and the
// caption-and-field cells of a form's grid.
#pragma once

#include <QDate>
#include <QString>
#include <string_view>

#include "core/text/dates.h"

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace korvane {

inline QDate toQDate(const Date& d) { return QDate(d.year, d.month, d.day); }
inline Date fromQDate(const QDate& d) { return Date{d.year(), d.month(), d.day()}; }

inline const QString kFinderHint = QStringLiteral("按回车或鼠标双击可以选择..");

// A date field named for its refusals.
QDateEdit* entryDate(QWidget* parent, const QString& name);
// A text field as long as the table's column allows, with a hint.
QLineEdit* entryText(QWidget* parent, std::string_view table, std::string_view column, const QString& hint = {});
// Money fields take digits and '.', readings digits only; other keys are
// swallowed. What the keys allow is checked again when the form is saved.
QLineEdit* entryNumber(QWidget* parent, bool decimals);
// "caption" right-aligned in the cell's first grid column, the field in the
// next ones (a span of cells takes their columns).
void putField(QGridLayout* grid, int row, int cell, const QString& caption, QWidget* field, int span = 1);

} // namespace korvane
