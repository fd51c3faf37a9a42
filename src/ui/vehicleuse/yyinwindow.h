// The operation document entry form: a new run, or one to modify.
#pragma once

#include <QDialog>
#include <functional>

#include "core/printing/pagelayout.h"
#include "core/vehicleuse/yyentry.h"
#include "ui/data/documentform.h"
#include "ui/vehicleuse/tripfields.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class AppContext;
class EntryKeys;
class LookupBox;
class Prompter;

class TfrmYY_In : public DocumentForm {
    Q_OBJECT
public:
    TfrmYY_In(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // The document to modify (its ID); 0 or never set: a new one.
    void setDocumentKey(std::int64_t id) { key_ = id; }
    std::int64_t documentKey() const { return key_; }

    void myNew();
    void myLoad();
    // "保存"
    void BitBtn1Click();

    QDateEdit* date;
    LookupBox* type;
    LookupBox* fleet;
    LookupBox* car;
    LookupBox* driver;
    LookupBox* customer;
    QLineEdit* goods;
    QLineEdit* fare;
    LookupBox* payMethod;
    QLineEdit* fuel;
    QLineEdit* tolls;
    QLineEdit* parking;
    QLineEdit* wash;
    QLineEdit* etc;
    QLineEdit* upkeep;
    QLineEdit* lodging;
    QLineEdit* meals;
    QLineEdit* other;
    QLineEdit* explanation;
    QLineEdit* remark;
    TripGroup* trip;
    QPushButton* saveButton;
    QPushButton* exitButton;

private:
    void fillOnOpen() override;
    OperationForm readForm() const;
    ColumnFields columnFields() const;
    void carChosen(const QString& car);
    // The ten amount fields with their columns, in the form's order.
    std::vector<std::pair<const char*, QLineEdit*>> amounts() const;

    std::int64_t key_ = 0;
    FleetAndDepartment lookups_{};
};

} // namespace korvane
