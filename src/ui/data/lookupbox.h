// The drop-down used everywhere for names: it shows one shared look-up list,
// follows every reload of that list, and lets the user type a name or its
// pinyin initials to narrow it (张三 is found by typing ZS).
//
// The box never loses a value by itself: a stored value that the list no
// longer holds (a deleted driver, a type brought by an import) is shown and
// kept until the user picks another, and a typed text that matches nothing
// stays visible, marked as not accepted, until the user corrects it. A form
// refuses to save while one of its boxes is not accepted
// (refuseUnacceptedField), so what is saved is always what the box shows.
#pragma once

#include <QComboBox>

#include "core/data/lookups.h"

class QStandardItemModel;

namespace korvane {

class LookupBox : public QComboBox {
    Q_OBJECT
public:
    LookupBox(LookupLists& lists, LookupList list, QWidget* parent = nullptr);
    ~LookupBox() override;

    // What the box holds: a text of the list, the stored value it was given,
    // or empty. While the box is not accepted it is the shown text.
    QString value() const;
    // Shows the text: chosen in the list when the list holds it, otherwise
    // kept as it is (a stored value from elsewhere).
    void setValue(const QString& text);
    // False while the box shows a typed text that is neither a text of the
    // list nor the stored value it was given.
    bool accepted() const;

    // The name a refusal gives the box ("驾驶员").
    void setFieldName(const QString& name) { fieldName_ = name; }
    const QString& fieldName() const { return fieldName_; }

    LookupList list() const { return list_; }
    // Shows another shared list from now on (the cars of one fleet ...).
    void setList(LookupList list);

    void showPopup() override;

signals:
    // The user chose a text (by picking or by typing it out), or emptied the box.
    void chosen(const QString& text);
    // The list is about to drop down (a window may reload it first).
    void aboutToShowPopup();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refill();
    void choose(const QString& text);
    void settleTypedText();
    bool inList(const QString& text) const;
    void showAcceptance();

    LookupLists& lists_;
    LookupList list_;
    int subscription_ = 0;
    QStandardItemModel* model_;
    QString chosen_;
    // A stored value the list does not hold, kept as the box's value.
    QString kept_;
    QString fieldName_;
};

} // namespace korvane
