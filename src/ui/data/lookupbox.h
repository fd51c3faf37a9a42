// The drop-down used everywhere for names: it shows one shared look-up list,
// follows every reload of that list, and lets the user type a name or its
// pinyin initials to narrow it (张三 is found by typing ZS). It only ever
// returns a text of the list, or the empty text.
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

    // The chosen text of the list, or empty when nothing is chosen.
    QString value() const;
    // Chooses the text if the list holds it; otherwise clears the choice.
    void setValue(const QString& text);
    LookupList list() const { return list_; }
    // Shows another shared list from now on (the cars of one fleet ...).
    void setList(LookupList list);

    void showPopup() override;

signals:
    // The user chose a text (by picking or by typing it out).
    void chosen(const QString& text);
    // The list is about to drop down (a window may reload it first).
    void aboutToShowPopup();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refill();
    void choose(const QString& text);
    void settleTypedText(bool leaving);

    LookupLists& lists_;
    LookupList list_;
    int subscription_ = 0;
    QStandardItemModel* model_;
    QString chosen_;
};

} // namespace korvane
