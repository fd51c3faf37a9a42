/*
 * Refuel entry form for new refuels only. Choosing a car proposes the payment kind, card, reading,
 * price, driver, grade and station. Choosing a card shows its balance. The card and cash radio
 * buttons keep the payment one or the other, each clearing the other's fields. Typed price,
 * quantity and amount keep each other in step through refuelAmount and refuelQuantity. Saving
 * passes readForm's RefuelForm to saveRefuel through saveDocument, always as a new document.
 */
#include "ui/costs/jyinwindow.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
#include "core/costs/cardbalance.h"
#include "core/costs/costfields.h"
#include "core/printing/printforms.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/costs/costforms.h"
#include "ui/data/dateedit.h"
#include "ui/data/entryfields.h"
#include "ui/data/entrykeys.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/lookupbox.h"
#include "ui/printing/printpreview.h"

namespace korvane {

TfrmJY_In::TfrmJY_In(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocumentForm(ctx, prompter, parent) {
    setObjectName("TfrmJY_In");
    setWindowTitle(QStringLiteral("加油单录入"));
    resize(600, 340);

    // A list that cannot be read stays empty; the form still opens.
    for (LookupList l : {LookupList::Fleet, LookupList::Car, LookupList::Driver, LookupList::Oil,
                         LookupList::PayType, LookupList::Station, LookupList::FuelCard})
        guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(l); });

    auto* group = new QGroupBox(QStringLiteral("加油信息"), this);
    date = entryDate(group, QStringLiteral("加油日期"));
    fleet = namedLookup(ctx_, LookupList::Fleet, QStringLiteral("车队名称"), group);
    car = namedLookup(ctx_, LookupList::Car, QStringLiteral("车牌号"), group);
    driver = namedLookup(ctx_, LookupList::Driver, QStringLiteral("驾驶员"), group);
    // A whole reading with no decimal point (false), while price, quantity and amount allow one.
    reading = entryNumber(group, false);
    grade = namedLookup(ctx_, LookupList::Oil, QStringLiteral("油品"), group);
    price = entryNumber(group, true);
    quantity = entryNumber(group, true);
    amount = entryNumber(group, true);
    cardPayment = new QRadioButton(QStringLiteral("加油卡"), group);
    card = namedLookup(ctx_, LookupList::FuelCard, QStringLiteral("加油卡号"), group);
    balance = new QLineEdit(group);
    balance->setReadOnly(true); // every key is swallowed
    balance->setFocusPolicy(Qt::ClickFocus);
    cashPayment = new QRadioButton(QStringLiteral("现    金"), group);
    payMethod = namedLookup(ctx_, LookupList::PayType, QStringLiteral("付费方式"), group);
    station = namedLookup(ctx_, LookupList::Station, QStringLiteral("加油站"), group);
    remark = entryText(group, "UJY", "Remark");
    // A QButtonGroup is exclusive by default, so checking one payment button unchecks the other.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(cardPayment);
    kinds->addButton(cashPayment);

    auto* g = new QGridLayout(group);
    putField(g, 0, 0, QStringLiteral("加油日期："), date);
    putField(g, 0, 1, QStringLiteral("车队名称："), fleet);
    putField(g, 1, 0, QStringLiteral("车  牌  号："), car);
    putField(g, 1, 1, QStringLiteral("驾  驶  员："), driver);
    putField(g, 2, 0, QStringLiteral("里程表数："), reading);
    putField(g, 2, 1, QStringLiteral("油        品："), grade);
    putField(g, 3, 0, QStringLiteral("单        价："), price);
    putField(g, 3, 1, QStringLiteral("数        量："), quantity);
    putField(g, 4, 0, QStringLiteral("金        额："), amount);
    putField(g, 4, 1, QStringLiteral("加  油  站："), station);
    // Each radio button stands in the first column of its row. Its card box or payment box is
    // placed beside it directly rather than through putField.
    g->addWidget(cardPayment, 5, 0, Qt::AlignRight);
    g->addWidget(card, 5, 1);
    putField(g, 5, 1, QStringLiteral("油卡余额："), balance);
    g->addWidget(cashPayment, 6, 0, Qt::AlignRight);
    g->addWidget(payMethod, 6, 1);
    putField(g, 7, 0, QStringLiteral("备        注："), remark, 2);
    // The two columns of fields share the width alike.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
    layout->addLayout(saveAndExitRow(this, saveButton, exitButton));
    // Tab visits the card button and then the card box, then the cash button and then the payment
    // box. The balance field is left out.
    chainTabOrder({date, fleet, car, driver, reading, grade, price, quantity, amount, cardPayment, card,
                   cashPayment, payMethod, station, remark, saveButton, exitButton});

    narrowCarsByFleet(this, ctx_, prompter_, fleet, car);
    connect(car, &LookupBox::chosen, this, &TfrmJY_In::carChosen);
    connect(card, &LookupBox::chosen, this, &TfrmJY_In::cardChosen);
    // A payment is by card or in cash, never both.
    connect(cardPayment, &QRadioButton::toggled, this, [this](bool on) {
        // Only the newly checked button acts. The unchecked one does nothing, because the other
        // button's handler does the clearing.
        if (on)
            payMethod->setValue(QString());
    });
    // Checking cash empties the card and its balance, so a cash refuel carries no card.
    connect(cashPayment, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        card->setValue(QString());
        balance->clear();
    });
    // Picking a payment method checks cash, whose handler then clears the card. An empty choice
    // leaves the buttons as they are.
    connect(payMethod, &LookupBox::chosen, this, [this](const QString& method) {
        if (!method.isEmpty())
            cashPayment->setChecked(true);
    });
    // The amount follows what the clerk types (never what the form fills
    // in): price × quantity, and the quantity amount ÷ price.
    auto typedAmount = [this] {
        // textEdited fires only on typing, not on setText, so filling the amount here does not
        // recompute the quantity, and the two handlers cannot loop. When refuelAmount gives no
        // value, the amount is left as it was.
        if (auto a = refuelAmount(ss(price->text()), ss(quantity->text())))
            amount->setText(qs(*a));
    };
    // Typing either the price or the quantity recomputes the amount from both.
    connect(price, &QLineEdit::textEdited, this, typedAmount);
    connect(quantity, &QLineEdit::textEdited, this, typedAmount);
    // Typing the amount recomputes the quantity from the amount and the price. When refuelQuantity
    // gives no value, the quantity is left as it was.
    connect(amount, &QLineEdit::textEdited, this, [this] {
        if (auto q = refuelQuantity(ss(amount->text()), ss(price->text())))
            quantity->setText(qs(*q));
    });
    connect(saveButton, &QPushButton::clicked, this, &TfrmJY_In::BitBtn1Click);

    date->setDate(toQDate(ctx_.session.loginDate));
    finishFields();
}

// There is no document key, so every open starts from a blank form.
void TfrmJY_In::fillOnOpen() {
    myNew();
}

// The fleet, the date and the payment buttons are left as they are; only the listed fields are
// emptied.
void TfrmJY_In::myNew() {
    for (QLineEdit* e : {reading, amount, remark, quantity, price, balance})
        e->clear();
    for (LookupBox* b : {car, driver, payMethod, grade, station, card})
        b->setValue(QString());
    date->setFocus();
}

RefuelForm TfrmJY_In::readForm() const {
    RefuelForm f;
    f.date = fromQDate(date->date());
    f.fleet = ss(fleet->value());
    f.car = ss(car->value());
    f.driver = ss(driver->value());
    f.reading = ss(reading->text());
    f.grade = ss(grade->value());
    f.price = ss(price->text());
    f.quantity = ss(quantity->text());
    f.amount = ss(amount->text());
    // With neither button checked, kind keeps RefuelForm's default value.
    if (cardPayment->isChecked())
        f.kind = std::string(kCardPayment);
    else if (cashPayment->isChecked())
        f.kind = std::string(kCashPayment);
    // The card and the payment method are read whichever button is on; the toggle handlers keep
    // the other one empty.
    f.card = ss(card->value());
    f.payMethod = ss(payMethod->value());
    f.station = ss(station->value());
    f.remark = ss(remark->text());
    return f;
}

// An empty choice leaves every field as it is.
void TfrmJY_In::carChosen(const QString& chosen) {
    if (chosen.isEmpty())
        return;
    guarded(this, prompter_, ctx_.log, [&] {
        const RefuelProposal p = proposeForRefuelCar(ctx_.db, ss(chosen));
        // A proposed card checks the card button, which clears the payment method, and shows the
        // card's balance. The balance stays empty when it is unknown.
        if (!p.card.empty()) {
            cardPayment->setChecked(true);
            card->setValue(qs(p.card));
            balance->setText(p.balance ? qs(amountText(*p.balance)) : QString());
        } else {
            // setChecked on a button that is already checked emits no toggled signal, so the card
            // and balance are also cleared explicitly here.
            cashPayment->setChecked(true);
            card->setValue(QString());
            balance->clear();
        }
        // The reading, price, driver, grade and station are overwritten from the proposal
        // whichever payment was proposed.
        reading->setText(qs(p.reading));
        price->setText(qs(p.price));
        driver->setValue(qs(p.driver));
        grade->setValue(qs(p.grade));
        station->setValue(qs(p.station));
        // Focus moves to the amount only when fromLatest is set; otherwise it stays where it was.
        if (p.fromLatest)
            amount->setFocus();
    });
}

void TfrmJY_In::cardChosen(const QString& chosen) {
    if (chosen.isEmpty())
        return;
    guarded(this, prompter_, ctx_.log, [&] {
        const auto b = cardBalance(ctx_.db, ss(chosen));
        balance->setText(b ? qs(amountText(*b)) : QString());
        // Checking the card button clears the payment method through its toggle handler, unless
        // the button was already checked.
        cardPayment->setChecked(true);
    });
}

// A field that was not accepted stops the save first. In the column pairs, M_Count maps to the
// quantity box, M_Price to the price, M_JY to the amount, YNum to the card and JYType to the
// grade. A refusal naming one of these columns puts focus on that box.
void TfrmJY_In::BitBtn1Click() {
    if (refuseUnacceptedField(this, prompter_))
        return;
    // A refuel is never modified: every save is a new document.
    saveDocument<CostRow>(
        false, [&] { return saveRefuel(ctx_.db, ctx_.session, readForm()); }, QStringLiteral("加油单"),
        {{"FName", fleet},
         {"CarNum", car},
         {"DName", driver},
         {"CarLC", reading},
         {"JYType", grade},
         {"M_Count", quantity},
         {"M_Price", price},
         {"M_JY", amount},
         {"YNum", card},
         {"MType", payMethod}},
        DocumentKind::JY);
}

} // namespace korvane
