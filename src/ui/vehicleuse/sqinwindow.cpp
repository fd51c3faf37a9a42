/*
 * Builds the application entry dialog. It mirrors the trip entry form but has an applicant instead
 * of a user, no fees, and a TripGroup without readings. fillOnOpen clears the form for key_ 0 or
 * loads the stored application. myLoad fills the controls, and readForm reads them back into an
 * ApplicationForm. Saving goes through saveDocument with saveApplication, the row type
 * ApplicationRow and the column-to-control pairs from columnFields.
 */
#include "ui/vehicleuse/sqinwindow.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
#include "core/printing/printforms.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/dateedit.h"
#include "ui/data/entrykeys.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/lookupbox.h"
#include "ui/printing/printpreview.h"

namespace korvane {

TfrmSQ_In::TfrmSQ_In(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocumentForm(ctx, prompter, parent) {
    setObjectName("TfrmSQ_In");
    setWindowTitle(QStringLiteral("申请单录入"));
    resize(820, 330);

    // A list that cannot be read stays empty; the form still opens.
    for (LookupList l : {LookupList::Car, LookupList::Driver, LookupList::Department, LookupList::UseType,
                         LookupList::Fleet})
        guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(l); });

    auto* request = new QGroupBox(QStringLiteral("申请信息 具体事宜处 按回车或鼠标双击可以选择..."), this);
    applicationDate = entryDate(request, QStringLiteral("申请日期"));
    kind = namedLookup(ctx_, LookupList::UseType, QStringLiteral("用车类型"), request);
    fleet = namedLookup(ctx_, LookupList::Fleet, QStringLiteral("车队名称"), request);
    car = namedLookup(ctx_, LookupList::Car, QStringLiteral("车牌号"), request);
    driver = namedLookup(ctx_, LookupList::Driver, QStringLiteral("驾驶员"), request);
    department = namedLookup(ctx_, LookupList::Department, QStringLiteral("部门名称"), request);
    applicant = namedLookup(ctx_, LookupList::Person, QStringLiteral("申请人"), request);
    matter = entryText(request, "USQ", "DMemo", kFinderHint);
    remark = entryText(request, "USQ", "Remark");
    auto* g = new QGridLayout(request);
    putField(g, 0, 0, QStringLiteral("申请日期："), applicationDate);
    putField(g, 0, 1, QStringLiteral("用车类型："), kind);
    putField(g, 0, 2, QStringLiteral("车队名称："), fleet);
    putField(g, 1, 0, QStringLiteral("车  牌  号："), car);
    putField(g, 1, 1, QStringLiteral("驾  驶  员："), driver);
    putField(g, 1, 2, QStringLiteral("部门名称："), department);
    putField(g, 2, 0, QStringLiteral("申  请  人："), applicant);
    // The matter finder hands on to 备注.
    putField(g, 2, 1, QStringLiteral("具体事宜："), matter, 2);
    putField(g, 3, 0, QStringLiteral("备        注："), remark, 3);

    // false means the group builds no reading fields, and neither myLoad nor readForm touches
    // them.
    trip = new TripGroup(ctx_, prompter_, EntryForm::Application, "USQ", false, this);
    // An application has no road-toll field, so the finders get nullptr as that target.
    trip->setFormTargets(matter, nullptr, remark);

    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName("BitBtn1");
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setObjectName("BitBtn2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(request);
    layout->addWidget(trip);
    layout->addLayout(buttons);
    // Tab order runs over the nine request fields, then the trip group's own order, then the two
    // buttons, linking each adjacent pair.
    QList<QWidget*> order = {applicationDate, kind,      fleet,  car,   driver,
                             department,      applicant, matter, remark};
    order << trip->keyOrder() << saveButton << exitButton;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A chosen car proposes nothing here: the reading and the driver are
    // the trip's business.
    lookups_ = {fleet, car, department, applicant};
    // These are the four boxes that myLoad later shows together through lookups_.show.
    lookups_.connectTo(this, ctx_, prompter_);
    connect(saveButton, &QPushButton::clicked, this, &TfrmSQ_In::BitBtn1Click);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    // Starts at the login date; myNew sets it again each time it clears the form.
    applicationDate->setDate(toQDate(ctx_.session.loginDate));
    finishFields();
}

// Unlike the trip form, there is no prefilled case: key 0 clears the form and any other key loads
// it.
void TfrmSQ_In::fillOnOpen() {
    if (key_ == 0)
        myNew();
    else
        myLoad();
}

// Resets key_ so the next save adds a new application. trip->clear blanks the places and sets both
// dates to the login date, with 9:00 for departure and 10:00 for return.
void TfrmSQ_In::myNew() {
    key_ = 0;
    for (LookupBox* b : {kind, fleet, car, driver, department, applicant})
        b->setValue(QString());
    // The car list keeps its fleet's cars; the fleet field itself is empty.
    matter->clear();
    remark->clear();
    const QDate login = toQDate(ctx_.session.loginDate);
    applicationDate->setDate(login);
    trip->clear(login);
    applicationDate->setFocus();
}

void TfrmSQ_In::myLoad() {
    std::optional<ApplicationForm> f;
    // An application that cannot be read leaves an empty form.
    guarded(this, prompter_, ctx_.log, [&] { f = loadApplication(ctx_.db, key_); });
    // Both a failed read and a missing application fall back to myNew, which also resets key_ to
    // 0, so a later save adds rather than modifies.
    if (!f) {
        myNew();
        return;
    }
    showStoredDate(applicationDate, toQDate(f->applicationDate));
    kind->setValue(qs(f->kind));
    lookups_.show(this, ctx_, prompter_, f->fleet, f->car, f->department, f->applicant);
    driver->setValue(qs(f->driver));
    matter->setText(qs(f->matter));
    remark->setText(qs(f->remark));
    trip->fromPlace->setText(qs(f->fromPlace));
    showStoredDate(trip->fromDate, toQDate(f->fromDate));
    // The spin boxes clamp hours to 0 to 23 and minutes to 0 to 59.
    trip->fromHour->setValue(f->fromHour);
    trip->destination->setText(qs(f->destination));
    // Overwrites the copy of the departure place.
    trip->backPlace->setText(qs(f->backPlace));
    showStoredDate(trip->backDate, toQDate(f->backDate));
    trip->backHour->setValue(f->backHour);
    trip->fromMinute->setValue(f->fromMinute);
    trip->backMinute->setValue(f->backMinute);
}

// The reverse of myLoad, reading this form's fields and the trip group's controls.
ApplicationForm TfrmSQ_In::readForm() const {
    ApplicationForm f;
    f.applicationDate = fromQDate(applicationDate->date());
    f.kind = ss(kind->value());
    f.fleet = ss(fleet->value());
    f.car = ss(car->value());
    f.driver = ss(driver->value());
    f.department = ss(department->value());
    f.applicant = ss(applicant->value());
    f.matter = ss(matter->text());
    f.remark = ss(remark->text());
    f.fromPlace = ss(trip->fromPlace->text());
    f.fromDate = fromQDate(trip->fromDate->date());
    f.fromHour = trip->fromHour->value();
    f.fromMinute = trip->fromMinute->value();
    f.destination = ss(trip->destination->text());
    f.backPlace = ss(trip->backPlace->text());
    f.backDate = fromQDate(trip->backDate->date());
    f.backHour = trip->backHour->value();
    f.backMinute = trip->backMinute->value();
    return f;
}

// Pairs each column name with the control that holds its value; the list goes to saveDocument
// together with ApplicationRow.
ColumnFields TfrmSQ_In::columnFields() const {
    return {
        {"SQType", kind},           {"CDName", fleet},          {"CarNum", car},
        {"DName", driver},          {"PName", department},      {"PrName", applicant},
        {"DMemo", matter},          {"BName", trip->fromPlace}, {"MName", trip->destination},
        {"FName", trip->backPlace}, {"BDate", trip->fromDate},  {"BTime", trip->fromHour},
        {"FTime", trip->backHour},
    };
}

// key_ != 0 tells saveDocument whether this save is a modification. The lambda reads the form only
// when saveDocument calls it, after the field check has passed.
void TfrmSQ_In::BitBtn1Click() {
    if (refuseUnacceptedField(this, prompter_))
        return;
    saveDocument<ApplicationRow>(
        key_ != 0, [&] { return saveApplication(ctx_.db, ctx_.session, readForm(), key_); },
        QStringLiteral("申请单"), columnFields(), DocumentKind::SQ);
}

} // namespace korvane
