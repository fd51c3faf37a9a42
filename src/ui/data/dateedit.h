// The date field of every window: "yyyy-MM-dd" with a calendar pop-up, for
// the real dates from 1900 to 2099. What the clerk types is the date, or is
// refused: the text is edited as plain text (no section of the date is ever
// corrected behind the clerk's back), "yyyyMMdd" is taken as well, and a text
// that is no such date stays visible, marked as not accepted, until it is
// corrected; a form refuses to save while one of its date fields is not
// accepted (refuseUnacceptedField).
#pragma once

#include <QDateEdit>

namespace korvane {

class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    DateEdit(const QDate& date, QWidget* parent = nullptr);

    // False while the field shows a text that is no date it takes.
    bool accepted() const;

    // The name a refusal gives the field ("出发日期").
    void setFieldName(const QString& name) { fieldName_ = name; }
    const QString& fieldName() const { return fieldName_; }

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend void showStoredDate(QDateEdit* field, const QDate& date);
    void showAcceptance();

    QString fieldName_;
};

// Shows a stored date in a date field. A date the field does not take (a
// year before 1900 or after 2099, from an import) is shown as it is and
// marked, so that a save refuses it instead of saving a date moved into the
// range behind the clerk's back.
void showStoredDate(QDateEdit* field, const QDate& date);

} // namespace korvane
