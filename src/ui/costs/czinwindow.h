// The fuel-card top-up entry form: new top-ups only.
#pragma once

#include <QDialog>
#include <functional>

#include "core/costs/topups.h"
#include "core/printing/pagelayout.h"
#include "ui/data/documentform.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class AppContext;
class EntryKeys;
class LookupBox;
class Prompter;

class TfrmCZ_In : public DocumentForm {
    Q_OBJECT
public:
    TfrmCZ_In(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);


    // "保存"
    void BitBtn1Click();

    QDateEdit* date;
    LookupBox* card;
    QLineEdit* balance;
    QLineEdit* amount;
    LookupBox* payMethod;
    QLineEdit* remark;
    QPushButton* saveButton;
    QPushButton* exitButton;

private:
    void fillOnOpen() override;
    void cardChosen(const QString& card);
    // Card, balance, amount, remark and method emptied; the date stays.
    void clearForNext();

};

} // namespace korvane
