/*
 * Runs the organisation settings dialog: a unit group with the name and start-up reminder, and an
 * SMS group with account, password, notice switch and a balance link. load fills the fields from
 * the book once, at construction. save gathers the fields into an Organisation and passes it to
 * saveOrganisationSettings: a refusal shows its message and keeps the dialog open, while success
 * shows the saved message, accepts and calls quitProgram. The balance link queries the gateway
 * with the credentials as they are typed, without saving them.
 */
#include "ui/masterdata/deptwindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "core/access/users.h"
#include "core/book/appcontext.h"
#include "core/masterdata/organisation.h"
#include "core/sms/sms.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/sheetloading.h"

namespace korvane {

TfrmDept::TfrmDept(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
    setObjectName("TfrmDept");
    setWindowTitle(QStringLiteral("单位设置"));
    setModal(true);
    // Only a close box: no help button, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Leaves the event loop at once: quit() would first ask every window to
    // close, and the main window asks whether to end the program.
    quitProgram = [] {
        // Queued, so the exit runs only once control is back in the event loop, after save has
        // accepted the dialog and returned.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };

    auto* unitGroup = new QGroupBox(QStringLiteral("单位信息"), this);
    unitGroup->setObjectName("GroupBox1");
    auto* unitForm = new QFormLayout(unitGroup);
    unitForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameEdit_ = new QLineEdit(unitGroup);
    nameEdit_->setObjectName("Edit1");
    // Each field is capped at the length the stored setting takes.
    nameEdit_->setMaxLength(kOrganisationNameLength);
    nameEdit_->setMinimumWidth(260);
    unitForm->addRow(QStringLiteral("单位名称："), nameEdit_);
    remindBox_ = new QCheckBox(QStringLiteral("打开软件自动提醒"), unitGroup);
    remindBox_->setObjectName("CheckBox1");
    unitForm->addRow(QString(), remindBox_);

    auto* smsGroup = new QGroupBox(QStringLiteral("短信接口"), this);
    smsGroup->setObjectName("GroupBox2");
    auto* smsForm = new QFormLayout(smsGroup);
    smsForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    accountEdit_ = new QLineEdit(smsGroup);
    accountEdit_->setObjectName("Edit2");
    accountEdit_->setMaxLength(kSmsAccountLength);
    smsForm->addRow(QStringLiteral("用  户  名："), accountEdit_);
    passwordEdit_ = new QLineEdit(smsGroup);
    passwordEdit_->setObjectName("Edit3");
    passwordEdit_->setMaxLength(kSmsPasswordLength);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    smsForm->addRow(QStringLiteral("密        码："), passwordEdit_);
    smsBox_ = new QCheckBox(QStringLiteral("审核短信通知"), smsGroup);
    smsBox_->setObjectName("CheckBox2");
    // The href is only a target for linkActivated, which starts the balance query; its text is not
    // read.
    balanceLink_ = new QLabel(QStringLiteral("<a href=\"balance\">查询余额</a>"), smsGroup);
    balanceLink_->setObjectName("Label4");
    balanceLink_->setTextFormat(Qt::RichText);
    balanceLink_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    balanceLink_->setCursor(Qt::PointingHandCursor);
    auto* smsRow = new QHBoxLayout;
    smsRow->addWidget(smsBox_);
    smsRow->addStretch();
    smsRow->addWidget(balanceLink_);
    smsForm->addRow(QString(), smsRow);

    saveButton_ = new QPushButton(QStringLiteral("保存"), this);
    saveButton_->setObjectName("BitBtn1");
    // Not an auto-default button, so Return in a field does not press save.
    saveButton_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(unitGroup);
    layout->addWidget(smsGroup);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // Fixed at the layout's natural size, but never narrower than 360 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));

    connect(saveButton_, &QPushButton::clicked, this, &TfrmDept::save);
    connect(balanceLink_, &QLabel::linkActivated, this, &TfrmDept::queryBalance);
    load();
    nameEdit_->setFocus();
}

void TfrmDept::load() {
    Organisation org;
    // If reading the organisation fails, the fields keep their empty starting values.
    if (!guarded(this, prompter_, ctx_.log, [&] { org = loadOrganisation(ctx_.db); }))
        return;
    nameEdit_->setText(qs(org.name));
    remindBox_->setChecked(org.remindAtStart);
    accountEdit_->setText(qs(org.smsAccount));
    passwordEdit_->setText(qs(org.smsPassword));
    smsBox_->setChecked(org.smsEnabled);
}

void TfrmDept::save() {
    // The brace order must follow Organisation's members: name, reminder, account, password,
    // notice switch.
    const Organisation typed{ss(nameEdit_->text()), remindBox_->isChecked(), ss(accountEdit_->text()),
                             ss(passwordEdit_->text()), smsBox_->isChecked()};
    Refusal refusal;
    if (!guarded(this, prompter_, ctx_.log, [&] { refusal = saveOrganisationSettings(ctx_.db, typed); }))
        return;
    // A refused save keeps the dialog open with focus on the name for correction.
    if (refusal.refused()) {
        prompter_.message(this, qs(refusal.message));
        nameEdit_->setFocus();
        return;
    }
    prompter_.message(this, QString::fromUtf8(kOrganisationSaved));
    accept();
    // Skipped when quitProgram has been emptied.
    if (quitProgram)
        quitProgram();
}

void TfrmDept::queryBalance() {
    // The account as typed in the fields, not the one read at login: a clerk
    // checks new credentials here before saving them.
    const SmsGateway gateway = ctx_.settings.smsGateway();
    const SmsAccount account{ss(accountEdit_->text()), ss(passwordEdit_->text())};
    std::string balance;
    // Disabled for the length of the request, so a second click cannot start another query.
    balanceLink_->setEnabled(false);
    // The request runs off the window thread: the window keeps painting
    // while the gateway takes its time, up to the configured timeout.
    const bool done = guarded(this, prompter_, ctx_.log,
                              [&] { runOffWindowThread([&] { balance = mySMS_YE(gateway, account); }); });
    // Enabled again whether or not the query succeeded.
    balanceLink_->setEnabled(true);
    if (done)
        prompter_.message(this, qs(balance));
}

} // namespace korvane
