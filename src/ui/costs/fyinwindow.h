// The expense document entry form: a new expense, or one to modify.
#pragma once

#include <QDialog>
#include <functional>

#include "core/costs/expenses.h"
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

class TfrmFY_In : public DocumentForm {
    Q_OBJECT
public:
    TfrmFY_In(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // The document to modify (its ID); 0 or never set: a new one.
    void setDocumentKey(std::int64_t id) { key_ = id; }
    std::int64_t documentKey() const { return key_; }

    // Empties the form for the next expense; the date and the fleet stay.
    void myNew();
    void myLoad();
    // The reading the car's latest live expense shows, else "0".
    std::string myRetLC(const std::string& car);
    // "保存"
    void BitBtn1Click();

    QDateEdit* date;
    LookupBox* fleet;
    LookupBox* car;
    LookupBox* driver;
    QLineEdit* reading;
    LookupBox* expense;
    QLineEdit* amount;
    LookupBox* payMethod;
    QLineEdit* remark;
    QPushButton* saveButton;
    QPushButton* exitButton;

private:
    void fillOnOpen() override;
    ExpenseForm readForm() const;
    void carChosen(const QString& car);

    std::int64_t key_ = 0;
};

} // namespace korvane
