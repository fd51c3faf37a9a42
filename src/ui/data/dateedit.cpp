#include "ui/data/dateedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include "core/text/dates.h"

namespace korvane {

namespace {

QDate toQDate(const Date& d) { return QDate(d.year, d.month, d.day); }

std::optional<Date> entryDate(const QString& text) { return parseEntryDate(text.toStdString()); }

// What may still become a date while it is typed.
bool couldBecomeDate(const QString& text) {
    static const QRegularExpression partial(QStringLiteral("^([0-9]{0,8}|[0-9]{4}-[0-9]{0,2}(-[0-9]{0,2})?)$"));
    return partial.match(text).hasMatch();
}

} // namespace

DateEdit::DateEdit(QWidget* parent) : DateEdit(QDate(), parent) {}

DateEdit::DateEdit(const QDate& date, QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setDateRange(toQDate(kFirstEntryDate), toQDate(kLastEntryDate));
    if (date.isValid())
        setDate(date);
    // Moving the cursor must not select a part of the date and rewrite the
    // text from the last valid date: the text is edited as plain text.
    disconnect(lineEdit(), &QLineEdit::cursorPositionChanged, this, nullptr);
    // The mark of a refused text goes as soon as the text changes; leaving
    // the field or Enter marks it again if it is still no date.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { lineEdit()->setPalette(palette()); });
    connect(this, &QDateEdit::dateChanged, this, [this] { showAcceptance(); });
}

bool DateEdit::accepted() const { return entryDate(text()).has_value(); }

QValidator::State DateEdit::validate(QString& input, int&) const {
    if (entryDate(input))
        return QValidator::Acceptable;
    return couldBecomeDate(input) ? QValidator::Intermediate : QValidator::Invalid;
}

void DateEdit::fixup(QString&) const {
    // A text that is no date is never turned into another date.
}

QDateTime DateEdit::dateTimeFromText(const QString& text) const {
    const auto d = entryDate(text);
    return d ? QDateTime(toQDate(*d), QTime(0, 0)) : QDateTime();
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a text that is no date keeps it (marked) and lets the
        // form go on; the save refuses it.
        if (!accepted()) {
            showAcceptance();
            event->ignore();
            return;
        }
        QDateEdit::keyPressEvent(event);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_F4:
    case Qt::Key_Select:
        // Stepping a part of the date and opening the calendar.
        if (accepted())
            QDateEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        lineEdit()->selectAll();
        return;
    }
    // A digit typed into a whole date without a selection writes over the
    // digit at the cursor, passing the dashes, so that a date is typed over
    // from wherever the cursor stands; '-' on a dash steps over it.
    QLineEdit* edit = lineEdit();
    const QString typed = event->text();
    const int at = edit->cursorPosition();
    if (typed.size() == 1 && !edit->hasSelectedText() && text().size() == 10 && at < 10) {
        const QChar c = typed.front();
        if (c == QLatin1Char('-') && text().at(at) == QLatin1Char('-')) {
            edit->setCursorPosition(at + 1);
            return;
        }
        if (c.isDigit()) {
            const int over = text().at(at) == QLatin1Char('-') ? at + 1 : at;
            edit->setSelection(over, 1);
        }
    }
    // Everything else edits the text as it is.
    QAbstractSpinBox::keyPressEvent(event);
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    // Typing replaces the whole date, as in any text field.
    if (event->reason() != Qt::PopupFocusReason)
        lineEdit()->selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    const QString typed = text();
    const bool keep = !accepted();
    QDateEdit::focusOutEvent(event);
    if (keep && text() != typed) {
        QSignalBlocker block(lineEdit());
        lineEdit()->setText(typed);
    }
    showAcceptance();
}

bool DateEdit::focusNextPrevChild(bool next) {
    // Tab leaves the field; it does not walk through year, month and day.
    return QAbstractSpinBox::focusNextPrevChild(next);
}

void DateEdit::showAcceptance() {
    QPalette p = palette();
    if (!accepted())
        p.setColor(QPalette::Text, Qt::red);
    lineEdit()->setPalette(p);
    setToolTip(accepted() ? QString() : QStringLiteral("不是有效的日期（1900-01-01 至 2099-12-31）"));
}

void showStoredDate(QDateEdit* field, const QDate& date) {
    auto* edit = qobject_cast<DateEdit*>(field);
    if (!edit || !date.isValid() || (date >= field->minimumDate() && date <= field->maximumDate())) {
        field->setDate(date);
        return;
    }
    edit->lineEdit()->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    edit->showAcceptance();
}

} // namespace korvane
