/*
 * Builds and runs the modal entry dialog for one operation document, new or stored. The
 * constructor loads the lookup lists, lays out the run fields above a TripGroup with readings,
 * chains the Tab order, and wires the fleet and car boxes, the car proposal and the two buttons.
 * fillOnOpen picks myNew or myLoad by key_, which the caller sets beforehand. readForm turns the
 * widgets back into an OperationForm for saveOperation. amounts() is the one place that orders the
 * ten money fields, and the loops in myNew, myLoad, readForm and columnFields all follow it.
 */
#include "ui/vehicleuse/yyinwindow.h"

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

TfrmYY_In::TfrmYY_In(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocumentForm(ctx, prompter, parent) {
    setObjectName("TfrmYY_In");
    setWindowTitle(QStringLiteral("营运单录入"));
    resize(870, 450);

    // A list that cannot be read stays empty; the form still opens.
    for (LookupList l : {LookupList::Car, LookupList::Driver, LookupList::OpType, LookupList::Guest,
                         LookupList::PayType, LookupList::Fleet})
        guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(l); });

    // Every run field below is created with this group as parent, and the grid built after them is
    // set on it.
    auto* run = new QGroupBox(QStringLiteral("营运信息"), this);
    date = entryDate(run, QStringLiteral("营运日期"));
    // Every lookup box is made with the same context and the run group as parent; only the list
    // and its name change.
    auto box = [&](LookupList list, const QString& name) { return namedLookup(ctx_, list, name, run); };
    type = box(LookupList::OpType, QStringLiteral("营运类型"));
    fleet = box(LookupList::Fleet, QStringLiteral("车队名称"));
    car = box(LookupList::Car, QStringLiteral("车牌号"));
    driver = box(LookupList::Driver, QStringLiteral("驾驶员"));
    customer = box(LookupList::Guest, QStringLiteral("客户名称"));
    goods = entryText(run, "UYY", "HName");
    fare = entryNumber(run, true);
    payMethod = box(LookupList::PayType, QStringLiteral("收费方式"));
    fuel = entryNumber(run, true);
    tolls = entryNumber(run, true);
    parking = entryNumber(run, true);
    wash = entryNumber(run, true);
    etc = entryNumber(run, true);
    upkeep = entryNumber(run, true);
    lodging = entryNumber(run, true);
    meals = entryNumber(run, true);
    other = entryNumber(run, true);
    explanation = entryText(run, "UYY", "DQT");
    remark = entryText(run, "UYY", "Remark");
    auto* g = new QGridLayout(run);
    putField(g, 0, 0, QStringLiteral("营运日期："), date);
    putField(g, 0, 1, QStringLiteral("营运类型："), type);
    putField(g, 0, 2, QStringLiteral("车队名称："), fleet);
    putField(g, 0, 3, QStringLiteral("车  牌  号："), car);
    putField(g, 1, 0, QStringLiteral("驾  驶  员："), driver);
    putField(g, 1, 1, QStringLiteral("客户名称："), customer);
    putField(g, 1, 2, QStringLiteral("货物名称："), goods);
    putField(g, 1, 3, QStringLiteral("运        费："), fare);
    putField(g, 2, 0, QStringLiteral("收费方式："), payMethod);
    putField(g, 2, 1, QStringLiteral("燃  油  费："), fuel);
    putField(g, 2, 2, QStringLiteral(" 路  桥  费："), tolls);
    putField(g, 2, 3, QStringLiteral("停  车  费："), parking);
    putField(g, 3, 0, QStringLiteral("洗  车  费："), wash);
    putField(g, 3, 1, QStringLiteral("E T C   费："), etc);
    putField(g, 3, 2, QStringLiteral("维  保  费："), upkeep);
    putField(g, 3, 3, QStringLiteral("住  宿  费："), lodging);
    putField(g, 4, 0, QStringLiteral("餐  饮  费："), meals);
    putField(g, 4, 1, QStringLiteral("其它费用："), other);
    putField(g, 4, 2, QStringLiteral("费用说明："), explanation, 2);
    putField(g, 5, 0, QStringLiteral("备        注："), remark, 4);

    // No matter field: the finders serve the places only.
    trip = new TripGroup(ctx_, prompter_, EntryForm::Operation, "UYY", true, this);

    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName("BitBtn1");
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setObjectName("BitBtn2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(run);
    layout->addWidget(trip);
    layout->addLayout(buttons);
    // The Tab chain runs through the twenty run fields in grid reading order, then the trip
    // group's own order, then the buttons. The loop links each widget to the next, so a list of n
    // widgets takes n - 1 setTabOrder calls.
    QList<QWidget*> order = {date,  type,    fleet, car, driver, customer, goods, fare,  payMethod,   fuel,
                             tolls, parking, wash,  etc, upkeep, lodging,  meals, other, explanation, remark};
    order << trip->keyOrder() << saveButton << exitButton;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A fleet narrows the car list; there is no department here.
    lookups_ = {fleet, car, nullptr, nullptr};
    // connectTo wires the fleet and car pair given above; the two null slots leave it no
    // department fields.
    lookups_.connectTo(this, ctx_, prompter_);
    // Picking a car may fill the start reading and the driver; see carChosen.
    connect(car, &LookupBox::chosen, this, &TfrmYY_In::carChosen);
    connect(saveButton, &QPushButton::clicked, this, &TfrmYY_In::BitBtn1Click);
    // Exit rejects the dialog, so exec does not return Accepted and the management window's modify
    // handler reports false.
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    // myNew and myLoad both set this date again when the form is filled.
    date->setDate(toQDate(ctx_.session.loginDate));
    finishFields();
}

// Each pair is a table column and its field, in the order fare, fuel, tolls, parking, wash, ETC,
// upkeep, lodging, meals, other. The stored and typed pointer arrays in myLoad and readForm list
// OperationForm's members in the same order and are matched to this list by index.
std::vector<std::pair<const char*, QLineEdit*>> TfrmYY_In::amounts() const {
    return {{"M_YF", fare}, {"M_RY", fuel},   {"M_GL", tolls},   {"M_TC", parking}, {"M_XC", wash},
            {"M_ETC", etc}, {"M_WB", upkeep}, {"M_ZS", lodging}, {"M_CY", meals},   {"M_QT", other}};
}

// key_ comes from setDocumentKey before the dialog opens: 0 gives a blank form, and any other
// value loads that document.
void TfrmYY_In::fillOnOpen() {
    if (key_ == 0)
        myNew();
    else
        myLoad();
}

// Also runs when a load fails. Resetting key_ to 0 there means a later save adds a new document
// instead of writing over the one that could not be read.
void TfrmYY_In::myNew() {
    key_ = 0;
    // Setting an empty value clears each lookup box.
    for (LookupBox* b : {type, fleet, car, driver, customer, payMethod})
        b->setValue(QString());
    // The car list keeps its fleet's cars; the fleet field itself is empty.
    for (QLineEdit* e : {goods, explanation, remark})
        e->clear();
    for (const auto& [column, field] : amounts())
        field->clear();
    // One login date feeds the run date, and trip->clear sets both trip dates to it.
    const QDate login = toQDate(ctx_.session.loginDate);
    date->setDate(login);
    trip->clear(login);
    // Focus returns to the first field of the Tab chain.
    date->setFocus();
}

void TfrmYY_In::myLoad() {
    // Stays empty when loadOperation fails inside guarded.
    std::optional<OperationForm> f;
    // A document that cannot be read leaves an empty form.
    guarded(this, prompter_, ctx_.log, [&] { f = loadOperation(ctx_.db, key_); });
    // An empty optional falls back to myNew, which also sets key_ to 0.
    if (!f) {
        myNew();
        return;
    }
    showStoredDate(date, toQDate(f->date));
    type->setValue(qs(f->type));
    // Fleet and car are shown through lookups_, the object that links the two boxes, rather than
    // by setValue. The two empty arguments stand in the department slots.
    lookups_.show(this, ctx_, prompter_, f->fleet, f->car, {}, {});
    driver->setValue(qs(f->driver));
    customer->setValue(qs(f->customer));
    goods->setText(qs(f->goods));
    payMethod->setValue(qs(f->payMethod));
    // Index i pairs a stored value with the i-th field of amounts(). For example, i = 2 gives the
    // tolls field its stored value, under column M_GL.
    const std::string* stored[] = {&f->fare, &f->fuel,   &f->tolls,   &f->parking, &f->wash,
                                   &f->etc,  &f->upkeep, &f->lodging, &f->meals,   &f->other};
    const auto fields = amounts();
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i].second->setText(qs(*stored[i]));
    explanation->setText(qs(f->explanation));
    remark->setText(qs(f->remark));
    trip->fromPlace->setText(qs(f->fromPlace));
    showStoredDate(trip->fromDate, toQDate(f->fromDate));
    trip->fromHour->setValue(f->fromHour);
    trip->fromMinute->setValue(f->fromMinute);
    trip->startReading->setText(qs(f->startReading));
    trip->destination->setText(qs(f->destination));
    // After the fields whose copy rules touch them.
    trip->backPlace->setText(qs(f->backPlace));
    showStoredDate(trip->backDate, toQDate(f->backDate));
    trip->backHour->setValue(f->backHour);
    trip->backMinute->setValue(f->backMinute);
    trip->returnReading->setText(qs(f->returnReading));
}

// Reads the widgets as they stand, with amounts kept as typed text. It is called only inside the
// save lambda, so it sees the form at the moment of saving.
OperationForm TfrmYY_In::readForm() const {
    OperationForm f;
    f.date = fromQDate(date->date());
    f.type = ss(type->value());
    f.fleet = ss(fleet->value());
    f.car = ss(car->value());
    f.driver = ss(driver->value());
    f.customer = ss(customer->value());
    f.goods = ss(goods->text());
    f.payMethod = ss(payMethod->value());
    // Same order as amounts(): i = 0 writes the fare field's text to f.fare.
    std::string* typed[] = {&f.fare, &f.fuel,   &f.tolls,   &f.parking, &f.wash,
                            &f.etc,  &f.upkeep, &f.lodging, &f.meals,   &f.other};
    const auto fields = amounts();
    for (std::size_t i = 0; i < fields.size(); ++i)
        *typed[i] = ss(fields[i].second->text());
    f.explanation = ss(explanation->text());
    f.remark = ss(remark->text());
    f.fromPlace = ss(trip->fromPlace->text());
    f.fromDate = fromQDate(trip->fromDate->date());
    f.fromHour = trip->fromHour->value();
    f.fromMinute = trip->fromMinute->value();
    f.startReading = ss(trip->startReading->text());
    f.destination = ss(trip->destination->text());
    f.backPlace = ss(trip->backPlace->text());
    f.backDate = fromQDate(trip->backDate->date());
    f.backHour = trip->backHour->value();
    f.backMinute = trip->backMinute->value();
    f.returnReading = ss(trip->returnReading->text());
    return f;
}

// Runs when a car is picked. A proposal overwrites the start reading and the driver already in the
// form. If proposeForOperationCar throws, guarded stops before either field is changed.
void TfrmYY_In::carChosen(const QString& chosen) {
    // Proposals are for new documents only.
    if (key_ != 0 || chosen.isEmpty())
        return;
    guarded(this, prompter_, ctx_.log, [&] {
        const CarProposal p = proposeForOperationCar(ctx_.db, ss(chosen));
        trip->startReading->setText(qs(p.startReading));
        driver->setValue(qs(p.driver));
    });
}

// Pairs table columns with the widgets that edit them, fifteen named here and the ten amounts
// appended. The list goes to saveDocument with each save.
ColumnFields TfrmYY_In::columnFields() const {
    ColumnFields fields = {
        {"YYType", type},
        {"CDName", fleet},
        {"CarNum", car},
        {"DName", driver},
        {"GName", customer},
        {"HName", goods},
        {"MType", payMethod},
        {"BName", trip->fromPlace},
        {"BCount", trip->startReading},
        {"MName", trip->destination},
        {"FName", trip->backPlace},
        {"BDate", trip->fromDate},
        {"BTime", trip->fromHour},
        {"FCount", trip->returnReading},
        {"FTime", trip->backHour},
    };
    for (const auto& [column, field] : amounts())
        fields.emplace_back(column, field);
    return fields;
}

// If refuseUnacceptedField refuses a field, nothing is saved.
void TfrmYY_In::BitBtn1Click() {
    if (refuseUnacceptedField(this, prompter_))
        return;
    // key_ != 0 tells saveDocument whether this modifies or adds. readForm runs inside the lambda,
    // so the form is read only when saveDocument calls it.
    saveDocument<OperationRow>(
        key_ != 0, [&] { return saveOperation(ctx_.db, ctx_.session, readForm(), key_); },
        QStringLiteral("营运单"), columnFields(), DocumentKind::YY);
}

} // namespace korvane
