#include "ui/access/loginwindow.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/access/users.h"
#include "core/book/appcontext.h"
#include "ui/access/passwordstyle.h"
#include "ui/base/artwork.h"
#include "ui/base/elidedtext.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"

namespace korvane {

TfrmLogin::TfrmLogin(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
    setObjectName("TfrmLogin");
    setWindowTitle(QStringLiteral("软件登录"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Across the top: a banner of our own; a click opens the vendor's page.
    banner_ = new QLabel(this);
    banner_->setObjectName("banner");
    banner_->setPixmap(loginBanner(QSize(460, 110)));
    banner_->setCursor(Qt::PointingHandCursor);
    banner_->setToolTip(qs(ctx_.settings.bannerUrl));
    banner_->installEventFilter(this);

    auto* group = new QGroupBox(QStringLiteral("软件登录"), this);
    name_ = new QComboBox(group);
    name_->setObjectName("ComboBox1");
    // A book that cannot be read leaves the list empty; the failure is shown.
    guarded(this, prompter_, ctx_.log, [&] {
        for (const auto& n : loginNames(ctx_.db))
            name_->addItem(qs(n));
    });
    password_ = new QLineEdit(group);
    password_->setObjectName("Edit1");
    makePasswordEdit(password_, static_cast<int>(kLoginPasswordMaxLength));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("用  户  名："), name_);
    form->addRow(QStringLiteral("密        码："), password_);

    // Which book this login opens: the clerk of an office with a file book
    // and a server book sees which one he is about to work in.
    book_ = new QLabel(this);
    book_->setObjectName("bookLabel");
    setElidedText(book_, qs(ctx_.bookDescription), 460 - 2 * 16);

    login_ = new QPushButton(QStringLiteral("登录"), this);
    login_->setObjectName("BitBtn1");
    login_->setDefault(true);
    exit_ = new QPushButton(QStringLiteral("退出"), this);
    exit_->setObjectName("BitBtn2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(login_);
    buttons->addWidget(exit_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(banner_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->addWidget(group);
    body->addWidget(book_);
    body->addLayout(buttons);
    layout->addLayout(body);
    setFixedSize(sizeHint().expandedTo(QSize(460, 280)));

    // The remembered name is preselected; with no remembered name, or one
    // that is gone, nothing is.
    const int remembered = name_->findText(qs(rememberedName(ctx_.home.defaultsFile())));
    name_->setCurrentIndex(remembered);
    connect(name_, QOverload<int>::of(&QComboBox::activated), this, [this] { password_->setFocus(); });
    connect(login_, &QPushButton::clicked, this, &TfrmLogin::tryLogin);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (name_->currentIndex() >= 0)
        password_->setFocus();
    else
        name_->setFocus();
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == banner_ && event->type() == QEvent::MouseButtonRelease) {
        QDesktopServices::openUrl(QUrl(qs(ctx_.settings.bannerUrl)));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::tryLogin() {
    const std::string name = name_->currentIndex() >= 0 ? ss(name_->currentText()) : std::string();
    LoginOutcome out;
    if (!guarded(this, prompter_, ctx_.log,
                 [&] { out = login(ctx_.db, name, ss(password_->text()), today(), ctx_.session); }))
        return;
    if (!out.ok) {
        prompter_.message(this, qs(out.message));
        (out.focus == LoginOutcome::Focus::Name ? static_cast<QWidget*>(name_) : password_)->setFocus();
        return;
    }
    try {
        rememberName(ctx_.home.defaultsFile(), name);
    } catch (const std::exception& e) {
        // Failing to remember the name costs the user one click next time:
        // logged, not shown.
        ctx_.log.write(e);
    } catch (...) {
        ctx_.log.write("internal", "unknown exception");
    }
    accept();
}

} // namespace korvane
