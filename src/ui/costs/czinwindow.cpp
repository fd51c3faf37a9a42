/*
 * Runs the fuel-card top-up entry form. It loads the card and payment-type lists, shows a chosen
 * card's balance, and on save hands a TopUpForm to saveTopUp. After a successful save it previews
 * the printed top-up, then asks whether to enter another. fillOnOpen fills nothing, so each open
 * starts from the fields the constructor set.
 */
#include "ui/costs/czinwindow.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
#include "core/costs/cardbalance.h"
#include "core/printing/printforms.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/costs/costforms.h"
#include "ui/data/entryfields.h"
#include "ui/data/entrykeys.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/lookupbox.h"
#include "ui/printing/printpreview.h"

namespace korvane {

TfrmCZ_In::TfrmCZ_In(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocumentForm(ctx, prompter, parent) {
    setObjectName("TfrmCZ_In");
    setWindowTitle(QStringLiteral("加油卡储值录入"));
    resize(420, 260);

    // Each list loads under its own guard, so a failing list is reported and the next one still
    // loads.
    for (LookupList l : {LookupList::FuelCard, LookupList::PayType})
        guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(l); });

    auto* group = new QGroupBox(QStringLiteral("加油卡储值"), this);
    date = entryDate(group, QStringLiteral("储值日期"));
    card = namedLookup(ctx_, LookupList::FuelCard, QStringLiteral("加油卡号"), group);
    balance = new QLineEdit(group);
    balance->setReadOnly(true); // every key is swallowed
    // With click focus only, Tab never stops on the balance field, and it is also left out of the
    // tab chain below.
    balance->setFocusPolicy(Qt::ClickFocus);
    amount = entryNumber(group, true);
    payMethod = namedLookup(ctx_, LookupList::PayType, QStringLiteral("付费方式"), group);
    remark = entryText(group, "UCZ", "Remark");
    auto* g = new QGridLayout(group);
    putField(g, 0, 0, QStringLiteral("储值日期："), date);
    putField(g, 1, 0, QStringLiteral("加油卡号："), card);
    putField(g, 2, 0, QStringLiteral("油卡余额："), balance);
    putField(g, 3, 0, QStringLiteral("储值金额："), amount);
    putField(g, 4, 0, QStringLiteral("付费方式："), payMethod);
    putField(g, 5, 0, QStringLiteral("备        注："), remark);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
    layout->addLayout(saveAndExitRow(this, saveButton, exitButton));
    chainTabOrder({date, card, amount, payMethod, remark, saveButton, exitButton});

    connect(card, &LookupBox::chosen, this, &TfrmCZ_In::cardChosen);
    connect(saveButton, &QPushButton::clicked, this, &TfrmCZ_In::BitBtn1Click);

    // The date starts at the session's login date. clearForNext keeps whatever date is shown at
    // that point.
    date->setDate(toQDate(ctx_.session.loginDate));
    finishFields();
}

void TfrmCZ_In::fillOnOpen() {}

// An empty choice, or a card whose balance comes back as nullopt, leaves the balance field empty.
// Either way focus moves to the amount.
void TfrmCZ_In::cardChosen(const QString& chosen) {
    guarded(this, prompter_, ctx_.log, [&] {
        const auto b = chosen.isEmpty() ? std::nullopt : cardBalance(ctx_.db, ss(chosen));
        balance->setText(b ? qs(amountText(*b)) : QString());
        amount->setFocus();
    });
}

void TfrmCZ_In::clearForNext() {
    card->setValue(QString());
    payMethod->setValue(QString());
    for (QLineEdit* e : {balance, amount, remark})
        e->clear();
    date->setFocus();
}

void TfrmCZ_In::BitBtn1Click() {
    // A field that was not accepted stops the save before anything is read.
    if (refuseUnacceptedField(this, prompter_))
        return;
    TopUpForm f;
    f.date = fromQDate(date->date());
    f.card = ss(card->value());
    f.amount = ss(amount->text());
    f.payMethod = ss(payMethod->value());
    f.remark = ss(remark->text());
    Saved<CostRow> saved;
    // A failure thrown by saveTopUp has already been logged and shown by guarded, and the form
    // keeps what was typed.
    if (!guarded(this, prompter_, ctx_.log, [&] { saved = saveTopUp(ctx_.db, ctx_.session, f); }))
        return;
    // A refusal carries a message and the column at fault. focusColumn sends YNum to the card box
    // and M_CZ to the amount box.
    if (saved.refused()) {
        prompter_.message(this, qs(saved.message));
        focusColumn({{"YNum", card}, {"M_CZ", amount}}, saved.field);
        return;
    }
    // Records that this form has saved at least one top-up, and keeps the new number for the print
    // filter.
    savedSome_ = true;
    newNumber_ = saved.row.number;
    prompter_.message(this, QStringLiteral("加油卡储值录入 保存成功！"));
    // The preview is filtered on theNum equal to the number just saved. A print failure is
    // reported, but the top-up stays saved.
    guarded(this, prompter_, ctx_.log,
            [&] { previewer(PrintCZ(ctx_.db, Filter().equals("theNum", newNumber_))); });
    // Yes empties the fields for another top-up and keeps the dialog open; No accepts it.
    if (prompter_.question(this, QStringLiteral("确认继续 新增加油卡储值吗？"), QStringLiteral("信息提示"))) {
        clearForNext();
        keys_->markClean();
    } else {
        accept();
    }
}

} // namespace korvane
