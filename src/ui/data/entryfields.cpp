#include "ui/data/entryfields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "core/schema/schema.h"
#include "ui/data/dateedit.h"

namespace korvane {

QDateEdit* entryDate(QWidget* parent, const QString& name) {
    auto* e = new DateEdit(parent);
    e->setFieldName(name);
    return e;
}

QLineEdit* entryText(QWidget* parent, std::string_view table, std::string_view column, const QString& hint) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(columnWidth(table, column));
    if (!hint.isEmpty())
        e->setToolTip(hint);
    return e;
}

QLineEdit* entryNumber(QWidget* parent, bool decimals) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(10);
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(decimals ? QStringLiteral("[0-9.]*") : QStringLiteral("[0-9]*")), e));
    return e;
}

void putField(QGridLayout* grid, int row, int cell, const QString& caption, QWidget* field, int span) {
    grid->addWidget(new QLabel(caption), row, cell * 2, Qt::AlignRight);
    grid->addWidget(field, row, cell * 2 + 1, 1, span * 2 - 1);
}

} // namespace korvane
