/*
 * Builds the fuel-subsidy entry dialog and the three subsidy list windows. The dialog loads the
 * department and pay-type lists and an empty person list, lays out six fields, and on opening
 * either clears itself for a new document (key 0) or loads the one whose ID was set. Choosing a
 * department reloads the persons and gives up the person chosen. Saving reads the fields into one
 * form and saves it as a new or modified document; the management window opens the dialog modally
 * on the row's ID.
 */
#include "ui/repairs/ybwindows.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
#include "core/printing/printforms.h"
#include "core/repairs/ybkind.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/entryfields.h"
#include "ui/data/entrykeys.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/lookupbox.h"
#include "ui/printing/printpreview.h"

namespace korvane {

TfrmYB_In::TfrmYB_In(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocumentForm(ctx, prompter, parent) {
    setObjectName("TfrmYB_In");
    setWindowTitle(QStringLiteral("燃油补贴单录入"));
    resize(560, 220);

    // Each list is loaded in its own guarded call, so one failing does not skip the other.
    for (LookupList l : {LookupList::Department, LookupList::PayType})
        guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(l); });
    // No department chosen yet: nobody to choose.
    guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(LookupList::Person, ""); });

    auto* group = new QGroupBox(QStringLiteral("燃油补贴单信息"), this);
    subsidyDate = entryDate(group, QStringLiteral("油补日期"));
    department = new LookupBox(ctx_.lookups, LookupList::Department, group);
    person = new LookupBox(ctx_.lookups, LookupList::Person, group);
    payMethod = new LookupBox(ctx_.lookups, LookupList::PayType, group);
    department->setFieldName(QStringLiteral("部门名称"));
    person->setFieldName(QStringLiteral("姓名"));
    payMethod->setFieldName(QStringLiteral("付费方式"));
    amount = entryNumber(group, true);
    remark = entryText(group, "UYB", "Remark");
    auto* g = new QGridLayout(group);
    putField(g, 0, 0, QStringLiteral("油补日期："), subsidyDate);
    putField(g, 0, 1, QStringLiteral("部门名称："), department);
    putField(g, 1, 0, QStringLiteral("姓        名："), person);
    putField(g, 1, 1, QStringLiteral("油补金额："), amount);
    putField(g, 2, 0, QStringLiteral("付费方式："), payMethod);
    putField(g, 2, 1, QStringLiteral("备        注："), remark);

    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName("BitBtn1");
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setObjectName("BitBtn2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Tab runs through the grid row by row, left field then right, and then to the two buttons;
    // each pair links one widget to the next.
    const QList<QWidget*> order = {subsidyDate, department, person,     amount,
                                   payMethod,   remark,     saveButton, exitButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(department, &LookupBox::chosen, this, [this](const QString& d) { departmentChosen(d); });
    connect(saveButton, &QPushButton::clicked, this, &TfrmYB_In::BitBtn1Click);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    // The date is set from the login date only here; myNew leaves it as it is, so new documents
    // entered one after another keep the last date typed.
    subsidyDate->setDate(toQDate(ctx_.session.loginDate));
    finishFields();
}

void TfrmYB_In::fillOnOpen() {
    // Key 0 means a new document; any other key is loaded, and a key that loads nothing falls back
    // to a new one.
    if (key_ == 0)
        myNew();
    else
        myLoad();
}

void TfrmYB_In::departmentChosen(const QString& name) {
    person->setValue(QString());
    guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(LookupList::Person, ss(name)); });
}

void TfrmYB_In::myNew() {
    key_ = 0;
    amount->clear();
    remark->clear();
    department->setValue(QString());
    // Clearing the department also reloads the persons for no department, as the constructor did.
    departmentChosen(QString());
    payMethod->setValue(QString());
    // The date stays.
    subsidyDate->setFocus();
}

void TfrmYB_In::myLoad() {
    std::optional<SubsidyForm> f;
    // f stays empty both when no row is found and when the guarded load fails; either way the form
    // starts a new document instead.
    guarded(this, prompter_, ctx_.log, [&] { f = loadSubsidy(ctx_.db, key_); });
    if (!f) {
        myNew();
        return;
    }
    subsidyDate->setDate(toQDate(f->date));
    department->setValue(qs(f->department));
    // The persons are reloaded for the department before the person is set, because
    // departmentChosen clears the person.
    departmentChosen(qs(f->department));
    person->setValue(qs(f->person));
    amount->setText(qs(f->amount));
    payMethod->setValue(qs(f->payMethod));
    remark->setText(qs(f->remark));
}

SubsidyForm TfrmYB_In::readForm() const {
    SubsidyForm f;
    f.date = fromQDate(subsidyDate->date());
    f.department = ss(department->value());
    f.person = ss(person->value());
    f.amount = ss(amount->text());
    f.payMethod = ss(payMethod->value());
    f.remark = ss(remark->text());
    return f;
}

ColumnFields TfrmYB_In::columnFields() const {
    return {{"DName", department}, {"PName", person}, {"M_YB", amount}, {"MType", payMethod}};
}

void TfrmYB_In::BitBtn1Click() {
    // A field whose text was not accepted stops the save before any field is read.
    if (refuseUnacceptedField(this, prompter_))
        return;
    // key_ != 0 chooses modify over new; the column map pairs the stored column names with the
    // widgets that hold them.
    saveDocument<SubsidyRow>(
        key_ != 0, [&] { return saveSubsidy(ctx_.db, ctx_.session, readForm(), key_); },
        QStringLiteral("燃油补贴单"), columnFields(), DocumentKind::YB);
}

TfrmYB_M::TfrmYB_M(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, ybManageKind(), QStringLiteral("燃油补贴单管理"), parent) {
    setObjectName("TfrmYB_M");
    // The row ID of the list is the document key here; the handler answers true only when the
    // dialog is accepted.
    modifyHandler = [this, &ctx, &prompter](std::int64_t id) {
        TfrmYB_In form(ctx, prompter, this);
        form.setDocumentKey(id);
        return form.exec() == QDialog::Accepted;
    };
}

TfrmYB_Q::TfrmYB_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, ybQueryKind(), QStringLiteral("燃油补助单查询"), parent) {
    setObjectName("TfrmYB_Q");
}

TfrmYB_P::TfrmYB_P(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, ybPrintKind(), QStringLiteral("燃油补贴单打印"), parent) {
    setObjectName("TfrmYB_P");
}

} // namespace korvane
