/*
 * Builds the main window from the shared menu tree. Each menu item or toolbar button closes the
 * window, opens a web page or the help, or creates a window through the factory found for the
 * item's class. The action and top-menu maps filled while building are what applyLogin later uses
 * to hide what the login may not see, and what openItem uses so that toolbar buttons obey the same
 * rights. Child windows open maximised in the MDI area, whose viewport is watched so the
 * background is redrawn at each size. Steps that can fail run inside guarded, whose false result
 * is treated as failure.
 */
#include "ui/app/mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "core/access/menu.h"
#include "core/book/appcontext.h"
#include "core/book/home.h"
#include "core/sms/reachability.h"
#include "ui/base/artwork.h"
#include "ui/base/elidedtext.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/app/windows.h"
#include "ui/data/sheetloading.h"
#include "core/reminders/reminders.h"
#include "ui/data/doclistwindow.h"

namespace korvane {

namespace {

const QString kExitQuestion = QStringLiteral("确认要退出 Korvane车辆管理软件 吗？ ^_^ ");

} // namespace

TfrmMain::TfrmMain(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), prompter_(prompter), mdi_(new QMdiArea(this)),
      programDir_(executableDir()) {
    setObjectName("TfrmMain");
    setWindowTitle(kAppTitle);
    setWindowIcon(toolbarIcon("car"));
    resize(1280, 720);
    setCentralWidget(mdi_);
    // Watching the viewport's resize events is what lets eventFilter redraw the background at the
    // new size.
    mdi_->viewport()->installEventFilter(this);
    buildMenu();
    buildToolbar();
    buildStatusBar();
    followOtherClerks();
}

void TfrmMain::buildMenu() {
    const auto& tree = menuTree();
    for (int t = 0; t < static_cast<int>(tree.size()); ++t) {
        const TopMenu& top = tree[static_cast<std::size_t>(t)];
        QMenu* menu = menuBar()->addMenu(qs(std::string(top.caption)));
        // tops_ is keyed by the position t in menuTree, which is how applyLogin and topMenu reach
        // each top menu.
        tops_[t] = menu->menuAction();
        menu->menuAction()->setVisible(top.startVisible);
        for (int i = 0; i < static_cast<int>(top.items.size()); ++i) {
            const MenuItem& item = top.items[static_cast<std::size_t>(i)];
            QAction* a = item.isSeparator() ? menu->addSeparator() : menu->addAction(qs(std::string(item.caption)));
            a->setVisible(item.startVisible);
            // Only catalogued top menus put their items in actions_, keyed by menu number.
            // Separators are stored too, before the continue below, so applyLogin can hide them
            // with their items.
            if (top.inCatalogue)
                actions_[qs(menuNumber(t, i))] = a;
            if (item.isSeparator())
                continue;
            switch (item.mode) {
            case OpenMode::CloseMain:
                connect(a, &QAction::triggered, this, &QWidget::close);
                break;
            case OpenMode::HelpUrl:
                connect(a, &QAction::triggered, this, [this] { openHelp(); });
                break;
            case OpenMode::SiteUrl:
                connect(a, &QAction::triggered, this, [this] { openUrl(ctx_.settings.siteUrl); });
                break;
            default:
                // Items whose window is not built yet stay disabled.
                a->setEnabled(findWindowFactory(item.windowClass) != nullptr);
                // t and i are captured by value; openWindow looks the item up again in menuTree
                // when the action fires.
                connect(a, &QAction::triggered, this, [this, t, i] { openWindow(t, i); });
                break;
            }
        }
    }
}

void TfrmMain::buildToolbar() {
    QToolBar* bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    bar->setIconSize(QSize(32, 32));
    for (const auto& b : toolbarButtons()) {
        auto* button = new QToolButton(bar);
        const QString caption = qs(std::string(b.caption));
        button->setText(caption);
        button->setIcon(toolbarIcon(qs(std::string(b.icon))));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFixedSize(60, 60);
        bar->addWidget(button);
        buttons_[caption] = button;
        // An empty menu number means the help button, and number 0009 closes the window directly;
        // neither goes through openItem, so neither depends on the login's rights.
        if (b.mnum.empty()) {
            connect(button, &QToolButton::clicked, this, [this] { openHelp(); });
        } else if (b.mnum == "0009") {
            connect(button, &QToolButton::clicked, this, &QWidget::close);
        } else {
            const QString mnum = qs(std::string(b.mnum));
            // A button obeys the rights of its menu item.
            connect(button, &QToolButton::clicked, this, [this, mnum] { openItem(mnum); });
        }
    }
}

void TfrmMain::buildStatusBar() {
    struct Panel {
        QString text;
        int width;
        bool right;
    } panels[] = {{kAppTitle, 150, false},
                  {QStringLiteral("当前登录用户："), 120, true},
                  {QString(), 120, false},
                  {QStringLiteral("当前系统日期："), 120, true},
                  {QString(), 120, false}};
    // Panels 1 and 3 are right-aligned captions; panels 2 and 4 stay empty until applyLogin writes
    // the user and the login date into them.
    for (const auto& p : panels) {
        auto* label = new QLabel(p.text, this);
        label->setMinimumWidth(p.width);
        label->setAlignment((p.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        statusBar()->addWidget(label);
        panels_ << label;
    }
    book_ = new QLabel(this);
    book_->setObjectName("bookLabel");
    setElidedText(book_, qs(ctx_.bookDescription), 420);
    statusBar()->addPermanentWidget(book_);
}

void TfrmMain::followOtherClerks() {
    // On a server book, a driver or car another clerk adds reaches every
    // open drop-down here within seconds. A failure is shown once; the
    // looking then stops until the next start.
    if (ctx_.db.kind() != Database::Kind::PostgreSql)
        return;
    auto* timer = new QTimer(this);
    timer->setObjectName("followOtherClerks");
    timer->setInterval(kFollowIntervalMs);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        // A false result from guarded stops the timer for good, because nothing calls start on it
        // again.
        if (!guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.followOtherClerks(); }))
            timer->stop();
    });
    timer->start();
}

// QList::value gives null for an index outside 0..4 instead of failing.
QLabel* TfrmMain::statusPanel(int index) const { return panels_.value(index); }

void TfrmMain::applyLogin() {
    const MenuVisibility vis = ctx_.session.visibility();
    const auto& tree = menuTree();
    for (int t = 0; t < static_cast<int>(tree.size()); ++t) {
        if (!tree[static_cast<std::size_t>(t)].inCatalogue)
            continue;
        // Every catalogued top and item has an entry in tops_ and actions_, because buildMenu
        // stored them from the same menuTree.
        tops_[t]->setVisible(vis.topVisible(t));
        for (int i = 0; i < static_cast<int>(tree[static_cast<std::size_t>(t)].items.size()); ++i)
            actions_[qs(menuNumber(t, i))]->setVisible(vis.itemVisible(t, i));
    }
    // Indexes 2 and 4 are the empty panels of buildStatusBar.
    panels_[2]->setText(qs(ctx_.session.currentUser));
    panels_[4]->setText(qs(ctx_.session.loginDateText()));
    loadBackground();
}

void TfrmMain::showForScreen(const QSize& screen) {
    // Example: a 1920×1080 screen gets the 1280×720 window at (320, 180). A 1366×768 screen fails
    // the width test and gets a maximised window.
    if (screen.width() > 1366 && screen.height() >= 630) {
        resize(1280, 720);
        move((screen.width() - 1280) / 2, (screen.height() - 720) / 2);
        show();
    } else {
        showMaximized();
    }
}

void TfrmMain::loadBackground() {
    const QString file = QString::fromStdString(ctx_.home.backgroundFile().string());
    QPixmap custom;
    // custom.load runs only when the file exists. A missing or unreadable file leaves
    // customBackground_ false, so the drawn picture is used.
    customBackground_ = QFileInfo::exists(file) && custom.load(file);
    background_ = customBackground_ ? custom : QPixmap();
    updateBackground();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mdi_->viewport() && event->type() == QEvent::Resize)
        updateBackground();
    // The event is always passed on, so the viewport still handles its own resize.
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::updateBackground() {
    // The picture fills the area, stretched; the built-in one is drawn anew
    // for each size.
    const QSize size = mdi_->viewport()->size();
    // A zero-sized viewport draws nothing; the resize that later gives it a size calls this again
    // through eventFilter.
    if (size.isEmpty())
        return;
    // A custom picture is scaled from the stored original each time, not from an earlier scaled
    // copy.
    QPixmap picture = customBackground_ ? background_.scaled(size) : defaultBackground(size);
    mdi_->setBackground(QBrush(picture));
}

void TfrmMain::openItem(const QString& mnum) {
    int top = 0, item = 0;
    // An unknown number, an item the login cannot see, or a disabled action (one with no window
    // factory) all do nothing, without a message.
    if (!findMenuItem(mnum.toStdString(), top, item))
        return;
    if (!ctx_.session.visibility().visible(mnum.toStdString()))
        return;
    QAction* a = actions_.value(mnum);
    if (a && a->isEnabled())
        a->trigger();
}

void TfrmMain::openWindow(int top, int item) {
    const MenuItem& mi = menuTree()[static_cast<std::size_t>(top)].items[static_cast<std::size_t>(item)];
    const WindowFactory* factory = findWindowFactory(mi.windowClass);
    if (!factory)
        return;
    guarded(this, prompter_, ctx_.log, [&] {
        // Child items become MDI subwindows. Any other mode creates the window with the main
        // window as parent; if it is a QDialog, it opens window-modal and is deleted on close.
        if (mi.mode == OpenMode::Child) {
            openChild(mi.windowClass);
        } else {
            QWidget* w = (*factory)(ctx_, prompter_, this);
            if (auto* dialog = qobject_cast<QDialog*>(w)) {
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
            }
        }
    });
}

QWidget* TfrmMain::openChild(std::string_view windowClass) {
    const WindowFactory* factory = findWindowFactory(windowClass);
    if (!factory)
        return nullptr;
    // Created without a parent, because addSubWindow puts it inside the subwindow. Both the widget
    // and the subwindow delete themselves on close, so closing a child frees it.
    QWidget* w = (*factory)(ctx_, prompter_, nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = mdi_->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    sub->showMaximized();
    return w;
}

// korvane::myTX gives the classes of the windows with something due. Each one is opened and
// queried under its own guard, so one failing window does not stop the others.
void TfrmMain::myTX() {
    if (!ctx_.session.organisation.remindAtStart)
        return;
    std::vector<std::string_view> due;
    if (!guarded(this, prompter_, ctx_.log, [&] { due = korvane::myTX(ctx_.db, ctx_.session); }))
        return;
    for (std::string_view cls : due) {
        guarded(this, prompter_, ctx_.log, [&] {
            // qobject_cast gives null when the class has no factory or its window is not a
            // DocListWindow; such a class is skipped.
            auto* list = qobject_cast<DocListWindow*>(openChild(cls));
            if (!list)
                return;
            // The user's own approved applications that no trip used yet.
            if (cls == "TfrmSQ_Q") {
                list->setFilterValue(filterRowOf(list->kind(), "theSH"), QStringLiteral("是"));
                list->setFilterValue(filterRowOf(list->kind(), "theYC"), QStringLiteral("否"));
            }
            list->runQuery();
        });
    }
}

void TfrmMain::openUrl(const std::string& url) { QDesktopServices::openUrl(QUrl(qs(url))); }

QUrl TfrmMain::openHelp() {
    QUrl opened;
    guarded(this, prompter_, ctx_.log, [&] {
        const std::string address = ctx_.settings.helpUrl;
        // An address made only of spaces and tabs counts as unset and goes straight to the guide.
        if (address.find_first_not_of(" \t") != std::string::npos) {
            // An office without a network (or without that page) gets the
            // guide instead of a browser's error page; the window keeps
            // painting while the address is tried.
            // A manual on a share (file://) is the desktop's to open.
            const QUrl url(qs(address));
            // answers stays true for any scheme other than http or https, so such an address is
            // handed to the desktop without a check.
            bool answers = true;
            if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                runOffWindowThread([&] { answers = webAddressAnswers(address, kHelpCheckSeconds); });
            // When the address does not answer or the desktop cannot open it, control falls
            // through to the guide.
            if (answers && QDesktopServices::openUrl(url)) {
                opened = url;
                return;
            }
        }
        const auto guide = findGuide(programDir_);
        if (!guide) {
            prompter_.error(this, QStringLiteral("找不到使用说明：软件的安装不完整，请重新安装。"));
            return;
        }
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(guide->string()));
        if (QDesktopServices::openUrl(url))
            opened = url;
        else
            prompter_.error(this, QStringLiteral("无法打开使用说明：") + QString::fromStdString(guide->string()));
    });
    // An empty QUrl means nothing was opened, including when guarded caught a failure.
    return opened;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Only a yes from the prompter accepts the close; any other answer keeps the window open.
    if (prompter_.question(this, kExitQuestion, QStringLiteral("确认退出")))
        event->accept();
    else
        event->ignore();
}

} // namespace korvane
