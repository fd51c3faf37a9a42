/*
 * Drives the login dialog, the main window and the instance lock through their widgets, then
 * checks the session, menu visibility, child windows, the close question, window placement and
 * where help opens. Each fixture test uses WindowTest's shared ctx, home and prompter. addUserWith
 * seeds a user and its menu grants, and windowFor logs that user in and calls applyLogin before
 * the assertions read actions and top menus. The prompter records each message shown and hands out
 * queued answers in order, so a test queues answers before the call that asks. UrlRecorder takes
 * the place of the desktop's URL handlers, so the help lookups can be observed without a browser.
 */
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <fstream>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/access/menu.h"
#include "core/access/users.h"
#include "core/files/instancelock.h"
#include "ui/access/loginwindow.h"
#include "ui/app/mainwindow.h"
#include "ui/app/windows.h"
#include "ui/support.h"
#include "core/http_test_server.h"

using namespace korvane;
using korvane::testing::WindowTest;

namespace {

// Adds a user with the default password and the given menu items.
std::int64_t addUserWith(AppContext& ctx, const std::string& name, const std::set<std::string>& granted) {
    // addUser reports success with an empty message, and id receives the new user's key through
    // the out pointer.
    std::int64_t id = 0;
    EXPECT_EQ(addUser(ctx.db, name, "", ctx.settings.defaultUserPassword, &id).message, "");
    // The grants start from the stored list, so each menu item is present. Each item is then
    // granted exactly when its mnum is in the set, and an empty set revokes every item.
    Permissions p = loadPermissions(ctx.db, id);
    for (auto& item : p.items)
        item.granted = granted.count(item.mnum) > 0;
    savePermissions(ctx.db, id, p);
    return id;
}

// Stands in for the desktop's browser: records the addresses it is given.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Holds the addresses in the order open received them. Tests clear it between cases and
    // compare it with a one-element list.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by its registered name "open" for each handled scheme, so
    // its name and QUrl signature have to stay as they are.
    void open(const QUrl& url) { opened << url; }
};

} // namespace

class LoginTest : public WindowTest {};

TEST_F(LoginTest, AdministratorLogsInWithAnEmptyPasswordAndIsRemembered) {
    // Starts from an empty session, so everything checked below was filled in by this login.
    ctx->session = Session{};
    TfrmLogin dialog(*ctx, prompter);
    dialog.show();
    // findText returns -1 for a name that is not in the list, which would leave nothing selected
    // and end in the empty-name refusal instead.
    dialog.nameBox()->setCurrentIndex(dialog.nameBox()->findText(QStringLiteral("系统管理员")));
    dialog.loginButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
    EXPECT_EQ(ctx->session.currentUser, "系统管理员");
    EXPECT_TRUE(ctx->session.rightModify && ctx->session.rightDelete && ctx->session.rightExport);
    // The administrator session holds 97 granted items and has all three rights.
    EXPECT_EQ(ctx->session.granted.size(), 97u);
    // A successful login writes the chosen name into the defaults file in the home folder. The
    // second dialog below reads that file to preselect the name.
    EXPECT_EQ(rememberedName(home.defaultsFile()), "系统管理员");

    // Next time the name is preselected and the password has the focus.
    TfrmLogin again(*ctx, prompter);
    again.show();
    // focusWidget is only meaningful for the active window, so the test activates the dialog and
    // waits before reading it.
    QApplication::setActiveWindow(&again);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
    EXPECT_EQ(again.nameBox()->currentText(), QStringLiteral("系统管理员"));
    EXPECT_EQ(QApplication::focusWidget(), again.passwordEdit());
}

TEST_F(LoginTest, RefusalsKeepTheDialogOpenWithFocusOnTheField) {
    // The name mixes a quote character with non-Latin letters, and the user has no menu items.
    // Neither of these may stop the login further down.
    addUserWith(*ctx, "O'Neil 张", {});
    struct Case {
        QString name; // empty: nothing selected
        QString password;
        QString message;
        // Whether the refusal must leave focus on the password edit instead of the name box.
        bool focusOnPassword;
    } cases[] = {
        {"", "", QStringLiteral("用户名 不能为空！请选择 用户名！"), false},
        {QStringLiteral("系统管理员"), "x", QStringLiteral("密码错误，请重新录入密码！"), true},
        {QStringLiteral("O'Neil 张"), "", QStringLiteral("密码错误，请重新录入密码！"), true},
    };
    // Each case builds a fresh dialog, so no refusal can carry focus or text into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TfrmLogin dialog(*ctx, prompter);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // An empty name finds no item, so index -1 leaves nothing selected.
        dialog.nameBox()->setCurrentIndex(dialog.nameBox()->findText(c.name));
        QTest::keyClicks(dialog.passwordEdit(), c.password);
        dialog.loginButton()->click();
        // Messages pile up across the cases, so last() checks only the refusal this case caused.
        EXPECT_EQ(prompter.last(), c.message);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.isVisible());
        // The cast gives both arms of the conditional a common type, because the edit and the
        // combo box are unrelated widget classes.
        EXPECT_EQ(QApplication::focusWidget(),
                  c.focusOnPassword ? static_cast<QWidget*>(dialog.passwordEdit()) : dialog.nameBox());
    }
    // The same user with the default password gets in.
    TfrmLogin dialog(*ctx, prompter);
    // The third case refused this user with an empty password. The default password now succeeds,
    // which shows the refusal came from the password and not the name. The dialog is never shown
    // here, and the login does not need it.
    dialog.nameBox()->setCurrentIndex(dialog.nameBox()->findText(QStringLiteral("O'Neil 张")));
    dialog.passwordEdit()->setText("271828");
    dialog.loginButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ctx->session.currentUser, "O'Neil 张");
}

TEST_F(LoginTest, PasswordEditHoldsTwelveCharacters) {
    TfrmLogin dialog(*ctx, prompter);
    // Sixteen characters are typed but only the first twelve stay, which proves the edit's length
    // limit.
    QTest::keyClicks(dialog.passwordEdit(), "1234567890abcdef");
    EXPECT_EQ(dialog.passwordEdit()->text(), "1234567890ab");
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(LoginTest, LoginAndStatusBarNameTheOpenBookWithoutCuttingItOff) {
    // The fixture's book is a file, so its description is the label prefix followed by the
    // database file path.
    ASSERT_EQ(ctx->bookDescription, "数据库：" + home.databaseFile().string());
    Settings server;
    server.engine = DatabaseEngine::PostgreSql;
    server.server = ServerAddress{"db.example.org", 5433, "车队", "clerk", "s3cret", ""};
    // A folder name over 300 characters long pushes the description past any width the label could
    // fit.
    const std::string longPath = "/srv/" + std::string(300, 'x') + "/korvane";
    struct Case {
        const char* name;
        std::string description;
        QString expected; // empty: shortened in the middle
    } cases[] = {
        {"the file book", ctx->bookDescription, qs(ctx->bookDescription)},
        {"a server book", describeBook(home, server), QStringLiteral("数据库服务器：db.example.org:5433/车队")},
        {"a file book deep down", describeBook(HomeFolder(longPath), Settings{}), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ctx->bookDescription = c.description;
        TfrmLogin dialog(*ctx, prompter);
        dialog.show();
        // Both windows are exposed before any reading, so the labels have their final widths when
        // they are compared with their size hints.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        TfrmMain main(*ctx, prompter);
        main.resize(1280, 720);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        // The dialog and the main window show the same book description, so one set of checks runs
        // on both labels.
        for (QLabel* label : {dialog.bookLabel(), main.bookLabel()}) {
            if (!c.expected.isEmpty()) {
                EXPECT_EQ(label->text(), c.expected);
                EXPECT_EQ(label->toolTip(), QString());
            } else {
                EXPECT_TRUE(label->text().startsWith(QStringLiteral("数据库：/srv/"))) << label->text().toStdString();
                // The database file of a home folder sits under Data/db.edb, and the shortening
                // must keep that tail visible.
                EXPECT_TRUE(label->text().endsWith(QStringLiteral("/Data/db.edb"))) << label->text().toStdString();
                EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
                EXPECT_EQ(label->toolTip(), qs(c.description));
            }
            EXPECT_TRUE(label->isVisible());
            // The label is never narrower than its own size hint, so nothing is clipped beyond the
            // ellipsis.
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
        // The dialog keeps its width, whatever the path.
        EXPECT_EQ(dialog.width(), 460);
    }
}

class MainWindowTest : public WindowTest {
protected:
    // Logs in as a new user with the given items and builds the window.
    std::unique_ptr<TfrmMain> windowFor(const std::set<std::string>& granted) {
        addUserWith(*ctx, "测试员", granted);
        // The fixed date comes back in the status bar. The default password works because
        // addUserWith created the user with it.
        EXPECT_TRUE(login(ctx->db, "测试员", "271828", Date{2024, 3, 15}, ctx->session).ok);
        auto w = std::make_unique<TfrmMain>(*ctx, prompter);
        // applyLogin reads ctx->session to show or hide menus and to fill the status bar. Without
        // this call, visibility would not follow the grants.
        w->applyLogin();
        return w;
    }
};

TEST_F(MainWindowTest, OnlyGrantedItemsAndTheirTopMenusShow) {
    // Granting only 0802 must show top menu 8 as well. Top menus 0 and 12 show without any grant,
    // and so does item 0009, while the siblings of 0802 stay hidden.
    auto w = windowFor({"0802"});
    struct Case {
        const char* mnum;
        bool visible;
    } items[] = {{"0802", true}, {"0800", false}, {"0801", false}, {"0803", false}};
    for (const auto& c : items)
        EXPECT_EQ(w->action(c.mnum)->isVisible(), c.visible) << c.mnum;
    // Checks all thirteen top menus, indexes 0 to 12.
    for (int top = 0; top <= 12; ++top)
        EXPECT_EQ(w->topMenu(top)->isVisible(), top == 0 || top == 8 || top == 12) << top;
    EXPECT_TRUE(w->action("0009")->isVisible());
    // Panel 2 shows the logged-in name and panel 4 shows the login date passed to login().
    EXPECT_EQ(w->statusPanel(2)->text(), QStringLiteral("测试员"));
    EXPECT_EQ(w->statusPanel(4)->text(), QStringLiteral("2024-03-15"));
}

TEST_F(MainWindowTest, StartVisibleItemsFollowTheirTopMenu) {
    // 0501 and 1007 show without grants of their own once their top menus show through 0503 and
    // 1000. 0500 and 1002 stay hidden, and top menu 11 stays hidden because nothing under it is
    // granted.
    auto w = windowFor({"0503", "1000"});
    EXPECT_TRUE(w->topMenu(5)->isVisible());
    EXPECT_TRUE(w->action("0501")->isVisible());
    EXPECT_FALSE(w->action("0500")->isVisible());
    EXPECT_TRUE(w->action("1007")->isVisible());
    EXPECT_FALSE(w->action("1002")->isVisible());
    EXPECT_FALSE(w->topMenu(11)->isVisible());
}

TEST_F(MainWindowTest, ToolbarButtonOfAHiddenItemDoesNothing) {
    auto w = windowFor({"0802"});
    // At least 17 tool buttons exist, and toolButton finds one by its text.
    ASSERT_GE(w->findChildren<QToolButton*>().size(), 17);
    w->toolButton(QStringLiteral("车辆管理"))->click();
    // Neither the toolbar click nor the direct openItem call on an ungranted item opens a window
    // or shows a message.
    w->openItem("0000");
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(MainWindowTest, GrantedChildWindowOpensAndEveryItemHasItsWindow) {
    auto w = windowFor({"0000", "1000"});
    w->openItem("0000");
    ASSERT_EQ(w->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(w->mdiArea()->subWindowList().first()->widget()->windowTitle(), QStringLiteral("用户管理"));
    w->openItem("0000");
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 2); // a new window on every click
    // Every item that opens a window has one to open (an item without its
    // window would stay shown but disabled).
    for (std::size_t t = 0; t < menuTree().size(); ++t)
        for (std::size_t i = 0; i < menuTree()[t].items.size(); ++i) {
            const MenuItem& item = menuTree()[t].items[i];
            if (!item.windowClass.empty())
                EXPECT_NE(findWindowFactory(item.windowClass), nullptr)
                    << menuNumber(static_cast<int>(t), static_cast<int>(i)) << " " << item.windowClass;
        }
    // The driving report opens from its tool button.
    w->toolButton(QStringLiteral("行车报表"))->click();
    // Two windows came from the two openItem calls, so the toolbar's report is the third.
    ASSERT_EQ(w->mdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(w->mdiArea()->subWindowList().last()->widget()->windowTitle(), QStringLiteral("行车报表"));
}

TEST_F(MainWindowTest, ClosingAsksFirst) {
    auto w = windowFor({});
    w->show();
    // The answers are used in order. false refuses the first close, so close() returns false and
    // the window stays; true lets the second close through.
    prompter.answers = {false, true};
    EXPECT_FALSE(w->close());
    EXPECT_EQ(prompter.last(), QStringLiteral("确认要退出 Korvane车辆管理软件 吗？ ^_^ "));
    EXPECT_EQ(prompter.shown.back().caption, QStringLiteral("确认退出"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->close());
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    korvane::testing::TempDir dir;
    // Both locks point at the same Data folder. While the first exists, a second holder is
    // refused, and once reset destroys the first, a new lock is granted.
    auto first = std::make_unique<InstanceLock>(dir.path() / "Data");
    ASSERT_TRUE(first->held());
    EXPECT_FALSE(InstanceLock(dir.path() / "Data").held());
    first.reset();
    EXPECT_TRUE(InstanceLock(dir.path() / "Data").held());
}

TEST_F(MainWindowTest, ScreenSizeDecidesBetweenCentredAndMaximised) {
    struct Case {
        QSize screen;
        bool maximised;
    } cases[] = {{{1366, 768}, true}, {{1367, 768}, false}, {{1920, 1080}, false}, {{1920, 629}, true}};
    for (const auto& c : cases) {
        TfrmMain w(*ctx, prompter);
        w.showForScreen(c.screen);
        EXPECT_EQ(w.isMaximized(), c.maximised) << c.screen.width() << "x" << c.screen.height();
        if (!c.maximised) {
            EXPECT_EQ(w.size(), QSize(1280, 720));
            EXPECT_EQ(w.pos(), QPoint((c.screen.width() - 1280) / 2, (c.screen.height() - 720) / 2));
        }
        // Each close asks first, so one yes is queued to let it through before the next case.
        prompter.answers = {true};
        w.close();
    }
}

TEST_F(MainWindowTest, VehicleUseItemsOpenTheirWindows) {
    auto w = windowFor({"0201", "0202", "0203"});
    const QStringList captions{QStringLiteral("用车单管理"), QStringLiteral("用车单查询"), QStringLiteral("用车单打印")};
    for (const char* mnum : {"0201", "0202", "0203"})
        w->openItem(mnum);
    QStringList opened;
    // subWindowList is in opening order, so the titles line up with the three items opened.
    for (QMdiSubWindow* sub : w->mdiArea()->subWindowList())
        opened << sub->widget()->windowTitle();
    EXPECT_EQ(opened, captions);
    // The print window names its context item after the document.
    QWidget* print = w->mdiArea()->subWindowList().last()->widget();
    QStringList items;
    for (QMenu* m : print->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            items << a->text();
    // The ampersand marks the P mnemonic of the context item.
    EXPECT_TRUE(items.contains(QStringLiteral("打印当前选中用车单 &P"))) << items.join(',').toStdString();
}

// The help item opens the help address only when it answers; otherwise (and
// when none is set) the guide installed beside the program.
TEST_F(MainWindowTest, HelpOpensTheAddressThatAnswersElseTheInstalledGuide) {
    UrlRecorder desktop;
    // Both schemes go to desktop, so neither a web address nor the installed guide starts a real
    // browser.
    for (const char* scheme : {"http", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop, "open");
    // A mock install: the program directory is prefix/bin, and the guide is found at
    // prefix/share/korvane/guide/index.html relative to it.
    const auto prefix = dir.path() / "usr";
    const auto guide = prefix / "share" / "korvane" / "guide" / "index.html";
    std::filesystem::create_directories(guide.parent_path());
    std::filesystem::create_directories(prefix / "bin");
    std::ofstream(guide) << "<html><title>使用说明</title></html>\n";
    const QUrl guideUrl = QUrl::fromLocalFile(QString::fromStdString(guide.string()));

    // One server answers 200 and one answers 404. closedPort gives a port nobody listens on, so
    // that connection is refused.
    korvane::testing::HttpTestServer site({200, "<html></html>"});
    korvane::testing::HttpTestServer missing({404, "missing"});
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(korvane::testing::HttpTestServer::closedPort()) + "/help/";
    struct Case {
        const char* name;
        std::string address;
        QUrl expected;
    } cases[] = {
        {"answers", site.baseUrl() + "/help/", QUrl(QString::fromStdString(site.baseUrl() + "/help/"))},
        {"empty", "", guideUrl},
        {"blank", "  ", guideUrl},
        {"page missing", missing.baseUrl() + "/help/", guideUrl},
        {"nobody listens", closed, guideUrl},
        {"a manual on a share", "file:///srv/manual/index.html", QUrl("file:///srv/manual/index.html")},
    };
    auto w = windowFor({});
    w->setProgramDir(prefix / "bin");
    for (const auto& c : cases) {
        desktop.opened.clear();
        ctx->settings.helpUrl = c.address;
        // openHelp returns the URL it handed to the desktop, so the return value and the recorded
        // list must agree.
        EXPECT_EQ(w->openHelp(), c.expected) << c.name;
        EXPECT_EQ(desktop.opened, QList<QUrl>{c.expected}) << c.name;
    }
    // Falling back is silent: no case showed a message.
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();

    // The toolbar's 帮助 button is the same item.
    desktop.opened.clear();
    ctx->settings.helpUrl.clear();
    w->toolButton(QStringLiteral("帮助"))->click();
    EXPECT_EQ(desktop.opened, QList<QUrl>{guideUrl});

    // An install without its guide says so instead of opening nothing.
    desktop.opened.clear();
    std::filesystem::remove(guide);
    // With the guide gone, openHelp returns an empty QUrl, opens nothing and shows exactly one
    // message.
    EXPECT_EQ(w->openHelp(), QUrl());
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("找不到使用说明：软件的安装不完整，请重新安装。")});
    // Removes the handlers so later tests reach the real desktop services again.
    for (const char* scheme : {"http", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

#include "mainwindow_test.moc"
