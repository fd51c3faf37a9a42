// Opens the windows a user sees first and renders them. With
// KORVANE_SCREENSHOT_DIR set, the pictures are kept there (docs/screens is
// made this way under Xvfb).
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include "ui/access/loginwindow.h"
#include "ui/app/mainwindow.h"
#include "ui/support.h"

using namespace korvane;
using ScreensTest = korvane::testing::WindowTest;

namespace {

void keep(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    QPixmap shot = w.grab();
    EXPECT_FALSE(shot.isNull()) << name.toStdString();
    EXPECT_GT(shot.width(), 200) << name.toStdString();
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(shot.save(dir + "/" + name + ".png")) << name.toStdString();
    }
}

} // namespace

TEST_F(ScreensTest, LoginAndMainWindowRenderWithTheirCaptions) {
    TfrmLogin login(*ctx, prompter);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    EXPECT_EQ(login.windowTitle(), QStringLiteral("软件登录"));
    keep(login, "login");

    TfrmMain main(*ctx, prompter);
    main.applyLogin();
    main.resize(1280, 720);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_EQ(main.windowTitle(), kAppTitle);
    QStringList tops;
    for (QAction* a : main.menuBar()->actions())
        if (a->isVisible())
            tops << a->text();
    EXPECT_EQ(tops.size(), 13) << tops.join(' ').toStdString();
    EXPECT_EQ(tops.front(), QStringLiteral("文件【&F】"));
    keep(main, "main");
    main.openItem("0000");
    QTest::qWait(50);
    keep(main, "users");
}
