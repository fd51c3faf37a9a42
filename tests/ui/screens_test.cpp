// Opens the windows a user sees first and renders them. With
// KORVANE_SCREENSHOT_DIR set, the pictures are kept there (docs/screens is
// made this way under Xvfb).
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/printing/printforms.h"
#include "ui/access/loginwindow.h"
#include "ui/data/lookupbox.h"
#include "ui/masterdata/importwindows.h"
#include "ui/printing/printpreview.h"
#include "ui/vehicleuse/ddinwindow.h"
#include "ui/vehicleuse/ddwindows.h"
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

TEST_F(ScreensTest, TripEntryListAndPreviewRender) {
    ctx->db.executeScript(
        "INSERT INTO SDType (DName) VALUES ('公出');"
        "INSERT INTO SFleet (FName) VALUES ('第一车队');"
        "INSERT INTO SCar (theNum, FName, M_CB) VALUES ('京A12345', '第一车队', 15000);"
        "INSERT INTO SDri (DName) VALUES ('李建国');"
        "INSERT INTO SDepartment (DName) VALUES ('人事处');"
        "INSERT INTO SPerson (DName, PName) VALUES ('人事处', '陈静');"
        "INSERT INTO UDD (theDate, theNum, theDel, DDDate, DDType, CDName, CarNum, DName, PName, PrName, DMemo, "
        "M_GL, M_TC, M_QT, BName, BDate, BT, BCount, MName, FName, FDate, FT, FCount, M_CB, DMin, UName) VALUES "
        "('2024-03-14', '2403140001', '否', '2024-03-14', '公出', '第一车队', '京A12345', '李建国', '人事处', '陈静', "
        "'接送参会人员', 1850000, 600000, 0, '本单位', '2024-03-14', '07:00', 48268, '国际机场，会展中心', '本单位', "
        "'2024-03-14', '21:30', 48540, 15000, 870, '系统管理员')");
    TfrmDD_In form(*ctx, prompter);
    form.show();
    auto pick = [](LookupBox* b, const QString& t) {
        b->setCurrentIndex(b->findText(t));
        emit b->activated(b->currentIndex());
    };
    pick(form.kind, QStringLiteral("公出"));
    pick(form.fleet, QStringLiteral("第一车队"));
    pick(form.car, QStringLiteral("京A12345"));
    pick(form.department, QStringLiteral("人事处"));
    pick(form.user, QStringLiteral("陈静"));
    form.matter->setText(QStringLiteral("送文件到市政府"));
    form.tolls->setText("25");
    form.fromPlace->setText(QStringLiteral("本单位"));
    form.destination->setText(QStringLiteral("市政府，市财政局"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.startReading->text(), "48540");
    keep(form, "trip-entry");

    TfrmDD_M list(*ctx, prompter);
    list.resize(1280, 600);
    list.show();
    list.queryButton()->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(list.grid()->model()->rowCount(), 1);
    keep(list, "trip-list");

    PrintPreviewWindow preview(*ctx, prompter, PrintDD(ctx->db, Filter().equals("theNum", "2403140001")));
    preview.resize(900, 700);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QTest::qWait(100);
    keep(preview, "trip-preview");
}

TEST_F(ScreensTest, ImportDialogAndItsProblemsRender) {
    const std::filesystem::path fixtures = KORVANE_FIXTURES_DIR;
    TfrmCar_D w(*ctx, prompter);
    w.resize(1000, 420);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.openFile = [&] { return QString::fromStdString((fixtures / "cars.xlsx").string()); };
    w.openButton()->click();
    EXPECT_TRUE(w.importButton()->isEnabled());
    keep(w, "import");

    w.openFile = [&] { return QString::fromStdString((fixtures / "cars_bad.csv").string()); };
    w.openButton()->click();
    w.importButton()->click();
    ASSERT_NE(w.problemsWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.problemsWindow()));
    keep(*w.problemsWindow(), "import-problems");
}
