/*
 * Builds the vehicle-use trip entry dialog from a group of use fields, a TripGroup that holds
 * places, times and readings, and save and exit buttons. When the dialog opens, fillOnOpen either
 * clears the form or loads the document in key_, unless setFromApplication has already filled it
 * from an application. Saving reads every control into a TripForm through readForm and hands it to
 * saveTrip with key_ and the source application number. If saveTrip throws a TripError, the form
 * focuses the control that widgetFor names. Throughout, key_ 0 means a new document and any other
 * value means a modification.
 */
#include "ui/vehicleuse/ddinwindow.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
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

TfrmDD_In::TfrmDD_In(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocumentForm(ctx, prompter, parent) {
    setObjectName("TfrmDD_In");
    setWindowTitle(QStringLiteral("用车单录入"));
    resize(870, 390);

    // The lists of the form.
    // A list that cannot be read stays empty; the form still opens.
    for (LookupList l : {LookupList::Car, LookupList::Driver, LookupList::Department, LookupList::UseType,
                         LookupList::Fleet})
        guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(l); });

    auto* use = new QGroupBox(QStringLiteral("用车信息 具体事宜处 按回车或鼠标双击可以选择..."), this);
    useDate = entryDate(use, QStringLiteral("用车日期"));
    kind = namedLookup(ctx_, LookupList::UseType, QStringLiteral("用车类型"), use);
    fleet = namedLookup(ctx_, LookupList::Fleet, QStringLiteral("车队名称"), use);
    car = namedLookup(ctx_, LookupList::Car, QStringLiteral("车牌号"), use);
    driver = namedLookup(ctx_, LookupList::Driver, QStringLiteral("驾驶员"), use);
    department = namedLookup(ctx_, LookupList::Department, QStringLiteral("部门名称"), use);
    user = namedLookup(ctx_, LookupList::Person, QStringLiteral("使用人"), use);
    matter = entryText(use, "UDD", "DMemo", kFinderHint);
    tolls = entryNumber(use, true);
    parking = entryNumber(use, true);
    other = entryNumber(use, true);
    explanation = entryText(use, "UDD", "DQT");
    remark = entryText(use, "UDD", "Remark");
    auto* g1 = new QGridLayout(use);
    putField(g1, 0, 0, QStringLiteral("用车日期："), useDate);
    putField(g1, 0, 1, QStringLiteral("用车类型："), kind);
    putField(g1, 0, 2, QStringLiteral("车队名称："), fleet);
    putField(g1, 0, 3, QStringLiteral("车  牌  号："), car);
    putField(g1, 1, 0, QStringLiteral("驾  驶  员："), driver);
    putField(g1, 1, 1, QStringLiteral("部门名称："), department);
    putField(g1, 1, 2, QStringLiteral("使  用  人："), user);
    // In the order the keyboard goes: the matter finder hands on to 路桥费.
    putField(g1, 2, 0, QStringLiteral("具体事宜："), matter, 2);
    putField(g1, 2, 2, QStringLiteral(" 路  桥  费："), tolls);
    putField(g1, 2, 3, QStringLiteral("停  车  费："), parking);
    putField(g1, 3, 0, QStringLiteral("其它费用："), other);
    putField(g1, 3, 1, QStringLiteral("费用说明："), explanation);
    putField(g1, 3, 2, QStringLiteral("备        注："), remark, 2);

    // true gives the group its start and return reading fields, so startReading and returnReading
    // are built for this form.
    trip_ = new TripGroup(ctx_, prompter_, EntryForm::VehicleUse, "UDD", true, this);
    // These are handed to the trip group's finders as their matter, road-toll and remark targets,
    // so tolls is what a finder can write a road toll into.
    trip_->setFormTargets(matter, tolls, remark);
    // The trip controls are copied into this form's own pointers so fill, readForm and widgetFor
    // treat them like the use fields; trip_ still owns them.
    fromPlace = trip_->fromPlace;
    fromDate = trip_->fromDate;
    fromHour = trip_->fromHour;
    fromMinute = trip_->fromMinute;
    startReading = trip_->startReading;
    destination = trip_->destination;
    moreDestinations = trip_->moreDestinations;
    backPlace = trip_->backPlace;
    backDate = trip_->backDate;
    backHour = trip_->backHour;
    backMinute = trip_->backMinute;
    returnReading = trip_->returnReading;

    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName("BitBtn1");
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setObjectName("BitBtn2");
    // With autoDefault off, Enter pressed in a field does not press 保存 or 退出.
    saveButton->setAutoDefault(false);
    exitButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(use);
    layout->addWidget(trip_);
    layout->addLayout(buttons);
    // Tab and Enter go through the fields as they stand, line by line.
    QList<QWidget*> order = {useDate, kind,  fleet,   car,   driver,      department, user,
                             matter,  tolls, parking, other, explanation, remark};
    // The trip group's own order follows remark, then come the buttons; each adjacent pair is
    // linked once, so a list of N widgets gives N - 1 setTabOrder calls.
    order << trip_->keyOrder() << saveButton << exitButton;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // These four boxes are the ones fill later shows through lookups_.show rather than through
    // setValue one by one.
    lookups_ = {fleet, car, department, user};
    lookups_.connectTo(this, ctx_, prompter_);
    // Only the car box is watched here; carChosen does nothing on a document being modified.
    connect(car, &LookupBox::chosen, this, &TfrmDD_In::carChosen);
    connect(saveButton, &QPushButton::clicked, this, &TfrmDD_In::BitBtn1Click);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    // Starts the use date at the session's login date; myNew sets it again each time it clears the
    // form.
    useDate->setDate(toQDate(ctx_.session.loginDate));
    finishFields();
}

// key_ is forced to 0, so the save adds a new trip and car proposals still apply. The application
// number travels to saveTrip with that save. fromApplication_ keeps fillOnOpen from wiping what
// fill sets here.
void TfrmDD_In::setFromApplication(const std::string& applicationNumber, const TripForm& prefill) {
    key_ = 0;
    fromApplication_ = true;
    sourceApplication_ = applicationNumber;
    fill(prefill);
}

void TfrmDD_In::fillOnOpen() {
    if (!fromApplication_) {
        if (key_ == 0)
            myNew();
        else
            myLoad();
    }
}

// Also runs after a new save when the clerk chooses to continue, so it resets key_ to 0 before the
// next save. Every use field is blanked, both dates go to the login date, and trip_->clear sets
// the default times.
void TfrmDD_In::myNew() {
    key_ = 0;
    for (LookupBox* b : {kind, fleet, car, driver, department, user})
        b->setValue(QString());
    for (QLineEdit* e : {matter, tolls, parking, other, explanation, remark})
        e->clear();
    const QDate login = toQDate(ctx_.session.loginDate);
    useDate->setDate(login);
    trip_->clear(login);
    useDate->setFocus();
}

void TfrmDD_In::myLoad() {
    std::optional<TripForm> form;
    // A document that cannot be read leaves an empty form.
    guarded(this, prompter_, ctx_.log, [&] { form = loadTrip(ctx_.db, key_); });
    // form stays empty when guarded catches a failed read or when loadTrip gives none. Both cases
    // fall back to myNew, which also resets key_ to 0, so a later save adds a new trip rather than
    // modifying one.
    if (!form) {
        myNew();
        return;
    }
    fill(*form);
}

// Order matters: fromPlace is set before backPlace, and startReading before returnReading. The
// trip group copies the departure place into the return place, and sets the return reading to
// start + 1 on each change, so the stored values must overwrite those copies. For example, a
// stored start of 1200 first makes the return 1201, then the stored return replaces it.
void TfrmDD_In::fill(const TripForm& f) {
    showStoredDate(useDate, toQDate(f.useDate));
    kind->setValue(qs(f.kind));
    lookups_.show(this, ctx_, prompter_, f.fleet, f.car, f.department, f.user);
    driver->setValue(qs(f.driver));
    matter->setText(qs(f.matter));
    tolls->setText(qs(f.tolls));
    parking->setText(qs(f.parking));
    other->setText(qs(f.other));
    explanation->setText(qs(f.explanation));
    remark->setText(qs(f.remark));
    fromPlace->setText(qs(f.fromPlace));
    showStoredDate(fromDate, toQDate(f.fromDate));
    // A stored hour outside 0 to 23, or a minute outside 0 to 59, is clamped by the spin box.
    fromHour->setValue(f.fromHour);
    startReading->setText(qs(f.startReading));
    destination->setText(qs(f.destination));
    backPlace->setText(qs(f.backPlace));
    showStoredDate(backDate, toQDate(f.backDate));
    backHour->setValue(f.backHour);
    returnReading->setText(qs(f.returnReading));
    fromMinute->setValue(f.fromMinute);
    backMinute->setValue(f.backMinute);
}

// The reverse of fill, control by control; the moreDestinations button holds no value and is not
// read.
TripForm TfrmDD_In::readForm() const {
    TripForm f;
    f.useDate = fromQDate(useDate->date());
    f.kind = ss(kind->value());
    f.fleet = ss(fleet->value());
    f.car = ss(car->value());
    f.driver = ss(driver->value());
    f.department = ss(department->value());
    f.user = ss(user->value());
    f.matter = ss(matter->text());
    f.tolls = ss(tolls->text());
    f.parking = ss(parking->text());
    f.other = ss(other->text());
    f.explanation = ss(explanation->text());
    f.remark = ss(remark->text());
    f.fromPlace = ss(fromPlace->text());
    f.fromDate = fromQDate(fromDate->date());
    f.fromHour = fromHour->value();
    f.fromMinute = fromMinute->value();
    f.startReading = ss(startReading->text());
    f.destination = ss(destination->text());
    f.backPlace = ss(backPlace->text());
    f.backDate = fromQDate(backDate->date());
    f.backHour = backHour->value();
    f.backMinute = backMinute->value();
    f.returnReading = ss(returnReading->text());
    return f;
}

void TfrmDD_In::carChosen(const QString& chosen) {
    // Proposals are for new documents only.
    if (key_ != 0 || chosen.isEmpty())
        return;
    // Setting startReading also moves returnReading to the proposed reading + 1 through the trip
    // group's link, so a proposed 5000 shows a return of 5001. If proposeForCar fails, neither
    // field changes.
    guarded(this, prompter_, ctx_.log, [&] {
        CarProposal p = proposeForCar(ctx_.db, ss(chosen));
        startReading->setText(qs(p.startReading));
        driver->setValue(qs(p.driver));
    });
}

// Turns the field named by a TripError into the control to focus; None gives nullptr, and then
// nothing is focused.
QWidget* TfrmDD_In::widgetFor(TripField field) const {
    switch (field) {
    case TripField::Kind:
        return kind;
    case TripField::Fleet:
        return fleet;
    case TripField::Car:
        return car;
    case TripField::Driver:
        return driver;
    case TripField::Department:
        return department;
    case TripField::User:
        return user;
    case TripField::Matter:
        return matter;
    case TripField::FromPlace:
        return fromPlace;
    case TripField::StartReading:
        return startReading;
    case TripField::Destination:
        return destination;
    case TripField::BackPlace:
        return backPlace;
    case TripField::ReturnReading:
        return returnReading;
    case TripField::FromDate:
        return fromDate;
    case TripField::FromHour:
        return fromHour;
    case TripField::BackHour:
        return backHour;
    case TripField::Tolls:
        return tolls;
    case TripField::Parking:
        return parking;
    case TripField::Other:
        return other;
    case TripField::None:
        break;
    }
    return nullptr;
}

void TfrmDD_In::BitBtn1Click() {
    // A refusal reported by refuseUnacceptedField ends the save before the form is read or stored.
    if (refuseUnacceptedField(this, prompter_))
        return;
    TripSaved saved;
    bool refused = false;
    // TripError is caught inside the guarded call so it counts as a refusal of the form. Any other
    // exception reaches guarded, and its false result ends the save here.
    const bool stored = guarded(this, prompter_, ctx_.log, [&] {
        try {
            saved = saveTrip(ctx_.db, ctx_.session, readForm(), key_, sourceApplication_);
        } catch (const TripError& e) {
            // A refusal of the form, not a failure: said and the field focused.
            refused = true;
            prompter_.message(this, QString::fromStdString(e.what()));
            if (QWidget* w = widgetFor(e.focus()))
                w->setFocus();
        }
    });
    if (!stored || refused)
        return;
    // Set before both branches, so it stays true even if the clerk later leaves with 退出.
    savedSome_ = true;
    // key_ is still the document being modified, so a modification closes the dialog at once,
    // without a preview.
    if (key_ != 0) {
        prompter_.message(this, QStringLiteral("用车单 修改 保存成功！"));
        accept();
        return;
    }
    // The number from saveTrip selects the single row that PrintDD previews, through the theNum
    // filter.
    newNumber_ = saved.number;
    prompter_.message(this, QStringLiteral("用车单 新增 保存成功！"));
    guarded(this, prompter_, ctx_.log,
            [&] { previewer(PrintDD(ctx_.db, Filter().equals("theNum", newNumber_))); });
    // Answering yes clears the same dialog for another new trip; answering no closes it as
    // accepted.
    if (prompter_.question(this, QStringLiteral("确认继续 新增用车单吗？"), QStringLiteral("信息提示"))) {
        // A further document entered here is an ordinary new one.
        sourceApplication_.clear();
        fromApplication_ = false;
        myNew();
        keys_->markClean();
    } else {
        accept();
    }
}

} // namespace korvane
