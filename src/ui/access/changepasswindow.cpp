/*
 * Dialog that changes the logged-in user's password, with three password edits, a default confirm
 * button and an exit button. Confirm runs changePassword on the three texts inside guarded; if
 * that call does not finish, the dialog stays open as it was. Otherwise the returned message is
 * always shown. Success accepts the dialog, and a refusal moves focus to the edit the outcome
 * names.
 */
#include "ui/access/changepasswindow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "core/access/users.h"
#include "core/book/appcontext.h"
#include "ui/access/passwordstyle.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"

namespace korvane {

namespace {

// Most characters each of the three edits accepts.
constexpr int kPasswordLength = 12;

} // namespace

TfrmChangePass::TfrmChangePass(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
    setObjectName("TfrmChangePass");
    setWindowTitle(QStringLiteral("修改密码"));
    setModal(true);

    auto* group = new QGroupBox(QStringLiteral("密码信息"), this);
    group->setObjectName("GroupBox1");
    auto* form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setContentsMargins(24, 18, 24, 18);
    form->setVerticalSpacing(12);
    auto makeEdit = [&](const char* name, const QString& caption) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(name);
        makePasswordEdit(edit, kPasswordLength);
        edit->setMinimumWidth(180);
        form->addRow(caption, edit);
        return edit;
    };
    oldEdit_ = makeEdit("oldPassEdit", QStringLiteral("原  密  码："));
    newEdit_ = makeEdit("newPassEdit", QStringLiteral("新  密  码："));
    confirmEdit_ = makeEdit("confirmPassEdit", QStringLiteral("确认密码："));

    confirmButton_ = new QPushButton(QStringLiteral("确认"), this);
    confirmButton_->setObjectName("confirmButton");
    // Enter in any edit presses confirm; the exit button is not auto-default, so it does not take
    // Enter when it has focus.
    confirmButton_->setDefault(true);
    exitButton_ = new QPushButton(QStringLiteral("退出"), this);
    exitButton_->setObjectName("exitButton");
    exitButton_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirmButton_);
    buttons->addSpacing(16);
    buttons->addWidget(exitButton_);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The natural size, widened to at least 320 pixels, then fixed.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    connect(confirmButton_, &QPushButton::clicked, this, &TfrmChangePass::confirm);
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::reject);
    oldEdit_->setFocus();
}

void TfrmChangePass::confirm() {
    PasswordOutcome out;
    // When guarded returns false the call did not complete; out is not used and the dialog stays
    // as it is.
    if (!guarded(this, prompter_, ctx_.log, [&] {
            out = changePassword(ctx_.db, ctx_.session, ss(oldEdit_->text()), ss(newEdit_->text()),
                                 ss(confirmEdit_->text()));
        }))
        return;
    // The message is shown on success as well as on a refusal.
    prompter_.message(this, qs(out.message));
    if (out.ok) {
        accept();
        return;
    }
    switch (out.focus) {
    case PasswordOutcome::Focus::Old: oldEdit_->setFocus(); break;
    case PasswordOutcome::Focus::New: newEdit_->setFocus(); break;
    case PasswordOutcome::Focus::Confirm: confirmEdit_->setFocus(); break;
    case PasswordOutcome::Focus::None: break;
    }
}

} // namespace korvane
