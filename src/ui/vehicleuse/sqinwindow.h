// The application entry form: a new application, or one to modify.
#pragma once

#include <QDialog>
#include <functional>

#include "core/printing/pagelayout.h"
#include "core/vehicleuse/sqentry.h"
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

class TfrmSQ_In : public DocumentForm {
    Q_OBJECT
public:
    TfrmSQ_In(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // The application to modify (its ID); 0 or never set: a new one.
    void setDocumentKey(std::int64_t id) { key_ = id; }
    std::int64_t documentKey() const { return key_; }

    void myNew();
    void myLoad();
    // "保存"
    void BitBtn1Click();

    QDateEdit* applicationDate;
    LookupBox* kind;
    LookupBox* fleet;
    LookupBox* car;
    LookupBox* driver;
    LookupBox* department;
    LookupBox* applicant;
    QLineEdit* matter;
    QLineEdit* remark;
    TripGroup* trip;
    QPushButton* saveButton;
    QPushButton* exitButton;

private:
    void fillOnOpen() override;
    ApplicationForm readForm() const;
    ColumnFields columnFields() const;

    std::int64_t key_ = 0;
    FleetAndDepartment lookups_{};
};

} // namespace korvane
