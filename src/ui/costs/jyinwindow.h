// The refuel document entry form: new documents only, paid by fuel card
// (its balance shown) or in cash with a payment method.
#pragma once

#include <QDialog>
#include <functional>

#include "core/costs/refuels.h"
#include "core/printing/pagelayout.h"
#include "ui/data/documentform.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvane {

class AppContext;
class EntryKeys;
class LookupBox;
class Prompter;

class TfrmJY_In : public DocumentForm {
    Q_OBJECT
public:
    TfrmJY_In(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);


    // Empties the form for the next refuel; the date, the fleet and the
    // payment kind stay.
    void myNew();
    // "保存"
    void BitBtn1Click();

    QDateEdit* date;
    LookupBox* fleet;
    LookupBox* car;
    LookupBox* driver;
    QLineEdit* reading;
    LookupBox* grade;
    QLineEdit* price;
    QLineEdit* quantity;
    QLineEdit* amount;
    QRadioButton* cardPayment;
    LookupBox* card;
    QLineEdit* balance;
    QRadioButton* cashPayment;
    LookupBox* payMethod;
    LookupBox* station;
    QLineEdit* remark;
    QPushButton* saveButton;
    QPushButton* exitButton;

private:
    void fillOnOpen() override;
    RefuelForm readForm() const;
    void carChosen(const QString& car);
    void cardChosen(const QString& card);

};

} // namespace korvane
