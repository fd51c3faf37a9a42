// The vehicle-use entry form: a new trip, a trip to modify, or a trip made
// from an approved application.
#pragma once

#include <QDialog>
#include <functional>

#include "core/printing/pagelayout.h"
#include "core/vehicleuse/ddentry.h"
#include "ui/data/documentform.h"
#include "ui/vehicleuse/tripfields.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace korvane {

class AppContext;
class EntryKeys;
class LookupBox;
class Prompter;

class TfrmDD_In : public DocumentForm {
    Q_OBJECT
public:
    TfrmDD_In(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // The document to modify (its ID); 0 or never set: a new document.
    void setDocumentKey(std::int64_t id) { key_ = id; }
    // A new document made from an application: the fields are filled from it
    // and stay as they are when the form is shown.
    void setFromApplication(const std::string& applicationNumber, const TripForm& prefill);

    void myNew();
    void myLoad();
    // "保存"
    void BitBtn1Click();

    // The controls, for tests.
    QDateEdit* useDate;
    LookupBox* kind;
    LookupBox* fleet;
    LookupBox* car;
    LookupBox* driver;
    LookupBox* department;
    LookupBox* user;
    QLineEdit* matter;
    QLineEdit* tolls;
    QLineEdit* parking;
    QLineEdit* other;
    QLineEdit* explanation;
    QLineEdit* remark;
    QLineEdit* fromPlace;
    QDateEdit* fromDate;
    QSpinBox* fromHour;
    QSpinBox* fromMinute;
    QLineEdit* startReading;
    QLineEdit* destination;
    QPushButton* moreDestinations;
    QLineEdit* backPlace;
    QDateEdit* backDate;
    QSpinBox* backHour;
    QSpinBox* backMinute;
    QLineEdit* returnReading;
    QPushButton* saveButton;
    QPushButton* exitButton;

    std::int64_t documentKey() const { return key_; }

private:
    void fillOnOpen() override;
    TripForm readForm() const;
    void fill(const TripForm& form);
    void carChosen(const QString& car);
    QWidget* widgetFor(TripField field) const;

    std::int64_t key_ = 0;
    bool fromApplication_ = false;
    TripGroup* trip_ = nullptr;
    FleetAndDepartment lookups_{};
    std::string sourceApplication_;
};

} // namespace korvane
