/*
 * Expense entry form for a new or a stored expense. key_ selects which: 0 means new, any other
 * value is the document ID. fillOnOpen picks between myNew and myLoad by key_, so the key must be
 * set before that runs, as TfrmFY_M does right after constructing the form. Choosing a car for a
 * new expense proposes its reading and driver. Saving passes readForm's ExpenseForm to saveExpense
 * through saveDocument, with key_ deciding between new and modify.
 */
#include "ui/costs/fyinwindow.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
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

TfrmFY_In::TfrmFY_In(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocumentForm(ctx, prompter, parent) {
    setObjectName("TfrmFY_In");
    setWindowTitle(QStringLiteral("费用单录入"));
    resize(560, 260);

    // A list that cannot be read stays empty; the form still opens.
    for (LookupList l :
         {LookupList::Fleet, LookupList::Car, LookupList::Driver, LookupList::Expense, LookupList::PayType})
        guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(l); });

    auto* group = new QGroupBox(QStringLiteral("费用信息"), this);
    date = entryDate(group, QStringLiteral("付费日期"));
    fleet = namedLookup(ctx_, LookupList::Fleet, QStringLiteral("车队名称"), group);
    car = namedLookup(ctx_, LookupList::Car, QStringLiteral("车牌号"), group);
    driver = namedLookup(ctx_, LookupList::Driver, QStringLiteral("驾驶员"), group);
    reading = entryNumber(group, false); // a whole reading: no decimal point
    expense = namedLookup(ctx_, LookupList::Expense, QStringLiteral("费用名称"), group);
    // The amount allows a decimal point (true), unlike the reading.
    amount = entryNumber(group, true);
    payMethod = namedLookup(ctx_, LookupList::PayType, QStringLiteral("付费方式"), group);
    remark = entryText(group, "UFY", "Remark");
    auto* g = new QGridLayout(group);
    putField(g, 0, 0, QStringLiteral("付费日期："), date);
    putField(g, 0, 1, QStringLiteral("车队名称："), fleet);
    putField(g, 1, 0, QStringLiteral("车  牌  号："), car);
    putField(g, 1, 1, QStringLiteral("驾  驶  员："), driver);
    putField(g, 2, 0, QStringLiteral("里程表数："), reading);
    putField(g, 2, 1, QStringLiteral("费用名称："), expense);
    putField(g, 3, 0, QStringLiteral("付费金额："), amount);
    putField(g, 3, 1, QStringLiteral("付费方式："), payMethod);
    putField(g, 4, 0, QStringLiteral("备        注："), remark, 2);
    // The two columns of fields share the width alike.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
    layout->addLayout(saveAndExitRow(this, saveButton, exitButton));
    chainTabOrder(
        {date, fleet, car, driver, reading, expense, amount, payMethod, remark, saveButton, exitButton});

    // From here on, choosing a fleet narrows the car box to that fleet's cars.
    narrowCarsByFleet(this, ctx_, prompter_, fleet, car);
    connect(car, &LookupBox::chosen, this, &TfrmFY_In::carChosen);
    connect(saveButton, &QPushButton::clicked, this, &TfrmFY_In::BitBtn1Click);

    date->setDate(toQDate(ctx_.session.loginDate));
    finishFields();
}

// A key of 0 opens a blank form; any other key loads that document.
void TfrmFY_In::fillOnOpen() {
    if (key_ == 0)
        myNew();
    else
        myLoad();
}

// key_ is reset to 0 here, so after myNew the form saves a new document even if it was opened on a
// stored one.
void TfrmFY_In::myNew() {
    key_ = 0;
    for (QLineEdit* e : {reading, amount, remark})
        e->clear();
    for (LookupBox* b : {car, driver, expense, payMethod})
        b->setValue(QString());
    date->setFocus();
}

// A load that throws or finds nothing falls back to myNew, which also sets key_ to 0. A later save
// then makes a new document rather than overwriting the one asked for.
void TfrmFY_In::myLoad() {
    std::optional<ExpenseForm> f;
    // A document that cannot be read leaves an empty form.
    guarded(this, prompter_, ctx_.log, [&] { f = loadExpense(ctx_.db, key_); });
    if (!f) {
        myNew();
        return;
    }
    showStoredDate(date, toQDate(f->date));
    // The fleet and car are set together so that the car list matches the stored fleet.
    showFleetAndCar(this, ctx_, prompter_, fleet, car, f->fleet, f->car);
    driver->setValue(qs(f->driver));
    expense->setValue(qs(f->expense));
    amount->setText(qs(f->amount));
    payMethod->setValue(qs(f->payMethod));
    remark->setText(qs(f->remark));
    reading->setText(qs(f->reading));
}

// Wraps the free function of the same name, which needs the database. The qualified name keeps
// this member from calling itself.
std::string TfrmFY_In::myRetLC(const std::string& chosen) {
    return korvane::myRetLC(ctx_.db, chosen);
}

// Copies the shown text of every field unchanged; nothing is checked here.
ExpenseForm TfrmFY_In::readForm() const {
    ExpenseForm f;
    f.date = fromQDate(date->date());
    f.fleet = ss(fleet->value());
    f.car = ss(car->value());
    f.driver = ss(driver->value());
    f.reading = ss(reading->text());
    f.expense = ss(expense->value());
    f.amount = ss(amount->text());
    f.payMethod = ss(payMethod->value());
    f.remark = ss(remark->text());
    return f;
}

// An empty choice also leaves the fields as they are.
void TfrmFY_In::carChosen(const QString& chosen) {
    // Proposals are for new documents only.
    if (key_ != 0 || chosen.isEmpty())
        return;
    guarded(this, prompter_, ctx_.log, [&] {
        // The proposal overwrites the reading and driver, even ones the clerk has already typed.
        const ExpenseProposal p = proposeForExpenseCar(ctx_.db, ss(chosen));
        reading->setText(qs(p.reading));
        driver->setValue(qs(p.driver));
    });
}

void TfrmFY_In::BitBtn1Click() {
    // A field that was not accepted stops the save before the form is read.
    if (refuseUnacceptedField(this, prompter_))
        return;
    // The first argument tells saveDocument whether this is a modify (key_ nonzero). Each column
    // pair lets a refusal naming that column put focus on its box. The date and the remark have no
    // pair.
    saveDocument<CostRow>(
        key_ != 0, [&] { return saveExpense(ctx_.db, ctx_.session, readForm(), key_); },
        QStringLiteral("费用单"),
        {{"FName", fleet},
         {"CarNum", car},
         {"DName", driver},
         {"CarLC", reading},
         {"FYName", expense},
         {"M_FY", amount},
         {"MType", payMethod}},
        DocumentKind::FY);
}

} // namespace korvane
