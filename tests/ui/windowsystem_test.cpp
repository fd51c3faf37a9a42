// Titles and Qt's dialogs as the X server and its window manager show them.
// The offscreen platform keeps no title of its own, so these cases run only
// on xcb: ctest starts them under Xvfb with openbox
// (scripts/with-window-manager); under offscreen they are skipped. With
// KORVANE_SCREENSHOT_DIR set, the screen around each window, frame and title
// included, is kept there (docs/screens is made this way).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "core/printing/pagelayout.h"
#include "ui/access/changepasswindow.h"
#include "ui/access/loginwindow.h"
#include "ui/app/mainwindow.h"
#include "ui/masterdata/carwindows.h"
#include "ui/printing/printpreview.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::whenModalOpens;

namespace {

// Returns the XCB connection Qt opened for the X11 platform, or null when the running platform
// offers no X11 native interface; SetUp checks for null before any test uses the other helpers.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Interns the atom with only_if_exists set to 0, so the server creates a name it does not know
// yet. A failed request gives XCB_ATOM_NONE. The reply is allocated by xcb and released with
// std::free through the unique_ptr. Every call is one round trip to the server.
xcb_atom_t atom(const char* name) {
    xcb_connection_t* c = connection();
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A property of an X window as raw bytes; empty when it is not set.
QByteArray property(xcb_window_t window, const char* name, xcb_atom_t type) {
    xcb_connection_t* c = connection();
    // Reads up to 4096 32-bit units from offset 0 without deleting the property. If the property
    // is stored under a type other than the one requested, no value bytes come back, so it reads
    // as empty, the same as an unset property.
    const auto cookie = xcb_get_property(c, 0, window, atom(name), type, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    // A failed request gives a null reply, which is reported as empty like an unset property.
    if (!reply)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// The title the window manager puts in the frame.
QString titleOnScreen(QWidget* w) {
    // Processing events first lets Qt pass any pending title change to the server, and the flush
    // sends it before the property is read. The value is decoded as UTF-8 because it is requested
    // as UTF8_STRING.
    QApplication::processEvents();
    xcb_flush(connection());
    return QString::fromUtf8(property(static_cast<xcb_window_t>(w->winId()), "_NET_WM_NAME", atom("UTF8_STRING")));
}

// Whether the window manager has put the window into a frame of its own.
bool framed(QWidget* w) {
    xcb_connection_t* c = connection();
    // A reparenting window manager puts the client window inside a frame window of its own, so a
    // parent other than the root means the window is framed; a failed query counts as not framed.
    const auto cookie = xcb_query_tree(c, static_cast<xcb_window_t>(w->winId()));
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> reply(xcb_query_tree_reply(c, cookie, nullptr),
                                                                        &std::free);
    return reply && reply->parent != reply->root;
}

// Waits until the window is on the screen in its frame.
bool shownFramed(QWidget* w) {
    // The window must be exposed first. After that, framed is polled for up to 3000 ms. The result
    // of that wait is returned even after the fixed pause.
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    const bool ok = QTest::qWaitFor([w] { return framed(w); }, 3000);
    QTest::qWait(150); // the frame is drawn
    return ok;
}

// Keeps the screen around the window, its frame and title included.
void keep(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // Grows the frame by 4 pixels on each side: a frame at (100,50) sized 400x300 becomes (96,46)
    // sized 408x308, so the border edges are kept. Window id 0 makes grabWindow take these
    // coordinates from the whole screen.
    const QRect frame = w->frameGeometry().adjusted(-4, -4, 4, 4);
    const QPixmap shot = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    // A failed save counts as a failure naming the shot, but the test goes on.
    EXPECT_TRUE(shot.save(dir + "/" + name + ".png")) << name.toStdString();
}

// Strips mnemonic marks so button texts compare as they look. A bracketed "(&Y)" is removed whole,
// then any remaining ampersand is dropped and the text trimmed: "是(&Y)" becomes "是", "&Save"
// becomes "Save".
QString shown(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove('&').trimmed();
}

class WindowSystemTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        // Checked before anything else, so the xcb helpers are never called on another platform.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X server with a window manager (scripts/with-window-manager)";
        // A window manager announces itself on the root window.
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        xcb_connection_t* c = connection();
        ASSERT_NE(c, nullptr);
        // Takes the root window of the first screen in the connection setup; an EWMH window
        // manager sets this property on that root.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        ASSERT_FALSE(property(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty())
            << "no window manager runs on this display";
    }
};

} // namespace

TEST_F(WindowSystemTest, WindowTitlesAreExactlyTheGivenTexts) {
    TfrmLogin login(*ctx, prompter);
    login.show();
    // Asserted so that no title is read before the window manager has framed the window.
    ASSERT_TRUE(shownFramed(&login));
    EXPECT_EQ(titleOnScreen(&login), QStringLiteral("软件登录"));
    keep(&login, QStringLiteral("login"));
    login.hide();

    TfrmChangePass password(*ctx, prompter);
    password.show();
    ASSERT_TRUE(shownFramed(&password));
    EXPECT_EQ(titleOnScreen(&password), QStringLiteral("修改密码"));
    password.hide();

    TfrmMain main(*ctx, prompter);
    main.resize(1000, 600);
    main.show();
    ASSERT_TRUE(shownFramed(&main));
    EXPECT_EQ(titleOnScreen(&main), kAppTitle);
}

TEST_F(WindowSystemTest, MessageBoxesCarryTheirCaptionsAndChineseButtons) {
    // A real prompter, so actual QMessageBox windows are opened instead of the test prompter's
    // recorded ones.
    MessageBoxPrompter real;
    struct Case {
        const char* shot; // screenshot name, or empty
        std::function<void()> open;
        QString title;
        QStringList buttons;
    } cases[] = {
        {"delete-question",
         [&] {
             // The hook below rejects every box, so each question is expected to return false.
             EXPECT_FALSE(real.question(nullptr, QStringLiteral("确认要删除吗？该删除将不可恢复！"),
                                        QStringLiteral("删除")));
         },
         QStringLiteral("删除"),
         {QStringLiteral("是"), QStringLiteral("否")}},
        {"",
         [&] {
             EXPECT_FALSE(real.question(nullptr, QStringLiteral("确认要退出 Korvane车辆管理软件 吗？ ^_^ "),
                                        QStringLiteral("确认退出")));
         },
         QStringLiteral("确认退出"),
         {QStringLiteral("是"), QStringLiteral("否")}},
        {"",
         [&] { real.warning(nullptr, QStringLiteral("Korvane车辆管理软件 已经打开了！"), QStringLiteral("警告")); },
         QStringLiteral("警告"),
         {QStringLiteral("确定")}},
        {"", [&] { real.message(nullptr, QStringLiteral("图片上传 成功！")); }, kAppTitle, {QStringLiteral("确定")}},
    };
    // For each case the hook is armed before open(), and it runs while the box is modal inside
    // that call; checked proves it ran.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        bool checked = false;
        whenModalOpens([&](QWidget* w) {
            checked = true;
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(shownFramed(box));
            EXPECT_EQ(titleOnScreen(box), c.title);
            QStringList buttons;
            // Button order depends on the platform style, so both lists are sorted before they are
            // compared.
            for (QAbstractButton* b : box->buttons())
                buttons << shown(b->text());
            buttons.sort();
            QStringList expected = c.buttons;
            expected.sort();
            EXPECT_EQ(buttons, expected);
            // An empty shot name has a null first character, which means no screenshot is kept.
            if (*c.shot)
                keep(box, QString::fromUtf8(c.shot));
            // Rejecting closes the modal box, so control returns from c.open().
            box->reject();
        });
        c.open();
        EXPECT_TRUE(checked);
    }
}

TEST_F(WindowSystemTest, FileDialogOfThePdfExportIsChinese) {
    PageLayout layout;
    layout.title = "用车单";
    // The expected window title below is the fixed prefix followed by the layout's title.
    PrintPreviewWindow preview(*ctx, prompter, layout);
    preview.resize(900, 650);
    preview.show();
    ASSERT_TRUE(shownFramed(&preview));
    EXPECT_EQ(titleOnScreen(&preview), QStringLiteral("打印预览 - 用车单"));

    bool checked = false;
    whenModalOpens([&](QWidget* w) {
        checked = true;
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(shownFramed(dialog));
        EXPECT_EQ(titleOnScreen(dialog), QStringLiteral("导出PDF"));
        QStringList buttons;
        // The dialog holds hidden push buttons as well, so only visible ones are counted, and
        // contains is used because other visible buttons may exist.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisible())
                buttons << shown(b->text());
        EXPECT_TRUE(buttons.contains(QStringLiteral("保存"))) << buttons.join(' ').toStdString();
        EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join(' ').toStdString();
        keep(dialog, QStringLiteral("file-dialog"));
        dialog->reject();
    });
    // Triggering runs the export and its modal file dialog before returning, so checked is already
    // set.
    preview.exportPdfAction()->trigger();
    EXPECT_TRUE(checked);
    // Cancelling the dialog must not have led to any prompt through the test prompter.
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(WindowSystemTest, CarListIsInPinyinOrder) {
    // The plates are inserted out of order, so the grid's order must come from sorting, not from
    // insertion order.
    for (const char* plate : {"京A12345", "川A10001", "粤C30003", "沪B20002", "鄂A40004"})
        ctx->db.execute("INSERT INTO SCar (theNum, thePP, theXH) VALUES (?, '红旗', 'H5')", {plate});
    TfrmCar_M cars(*ctx, prompter);
    cars.resize(1200, 600);
    cars.show();
    ASSERT_TRUE(shownFramed(&cars));
    EXPECT_EQ(titleOnScreen(&cars), QStringLiteral("车辆管理"));
    QStringList plates;
    // Column 0 of every row holds the plate number.
    for (int r = 0; r < cars.grid()->rowCount(); ++r)
        plates << cars.grid()->item(r, 0)->text();
    // chuan, e, hu, jing, yue
    EXPECT_EQ(plates, (QStringList{"川A10001", "鄂A40004", "沪B20002", "京A12345", "粤C30003"}));
    keep(&cars, QStringLiteral("car-list"));
}
