// Opens the windows a user sees first and renders them. With
// KORVANE_SCREENSHOT_DIR set, the pictures are kept there (docs/screens is
// made this way under Xvfb; the ctest screens.current, tests/screens/run,
// checks that every picture the guide and README show is made).
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/masterdata/organisation.h"
#include "core/printing/printforms.h"
#include "ui/access/loginwindow.h"
#include "ui/costs/costwindows.h"
#include "ui/costs/fyinwindow.h"
#include "ui/costs/jyinwindow.h"
#include "ui/data/exporting.h"
#include "ui/data/lookupbox.h"
#include "ui/maintenance/maintenancewindows.h"
#include "ui/masterdata/deptwindow.h"
#include "ui/masterdata/importwindows.h"
#include "ui/printing/printpreview.h"
#include "ui/vehicleuse/ddinwindow.h"
#include "ui/vehicleuse/ddwindows.h"
#include "ui/vehicleuse/sqinwindow.h"
#include "ui/vehicleuse/sqwindows.h"
#include "ui/reminders/reminderwindows.h"
#include "ui/reports/drivingreport.h"
#include "ui/reports/reportwindows.h"
#include "ui/statistics/statisticwindows.h"
#include <QMenu>
#include <QScreen>
#include "ui/vehicleuse/yyinwindow.h"
#include "core/repairs/wxentry.h"
#include "painter/pagepainter.h"
#include "ui/data/resultmodel.h"
#include "ui/repairs/wxinwindow.h"
#include "ui/repairs/wxwindows.h"
#include "core/vehicleuse/sqkind.h"
#include "ui/app/mainwindow.h"
#include "core/costs/cardbalance.h"
#include "core/samplebook/samplebook.h"
#include "ui/access/levelwindow.h"
#include "ui/costs/czinwindow.h"
#include "ui/repairs/ybwindows.h"
#include "ui/support.h"

using namespace korvane;
using ScreensTest = korvane::testing::WindowTest;

namespace {

// Grabs the widget, checks that a picture more than 200 pixels wide came out, and writes it as
// name.png only when KORVANE_SCREENSHOT_DIR is set, making the folder if needed; without the
// variable every window is still rendered and checked.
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
    // Waiting for exposure lets the window be mapped and painted before the grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    EXPECT_EQ(login.windowTitle(), QStringLiteral("软件登录"));
    keep(login, "login");

    TfrmMain main(*ctx, prompter);
    main.applyLogin();
    main.resize(1280, 720);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_EQ(main.windowTitle(), kAppTitle);
    // Only visible top-level menu actions count, so hidden menus do not change the 13 expected.
    QStringList tops;
    for (QAction* a : main.menuBar()->actions())
        if (a->isVisible())
            tops << a->text();
    EXPECT_EQ(tops.size(), 13) << tops.join(' ').toStdString();
    EXPECT_EQ(tops.front(), QStringLiteral("文件【&F】"));
    keep(main, "main");
    // The short wait lets the opened subwindow paint before the next grab.
    main.openItem("0000");
    QTest::qWait(50);
    keep(main, "users");
}

TEST_F(ScreensTest, TripEntryListAndPreviewRender) {
    // The one stored trip of the car ends at reading 48540, and the entry form proposes that as
    // the start reading once the car is picked.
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
    // Setting the index emits no activated signal, so it is emitted by hand to let the form react
    // as to a user's pick, which fills the start reading checked below.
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

    // The list window is sized and queried before the grab so that the stored trip is shown.
    TfrmDD_M list(*ctx, prompter);
    list.resize(1280, 600);
    list.show();
    list.queryButton()->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(list.grid()->model()->rowCount(), 1);
    keep(list, "trip-list");

    // The preview is built from the printed layout of the stored trip, selected by its number.
    PrintPreviewWindow preview(*ctx, prompter, PrintDD(ctx->db, Filter().equals("theNum", "2403140001")));
    preview.resize(900, 700);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // A further short wait lets the pages paint before the grab.
    QTest::qWait(100);
    keep(preview, "trip-preview");
}

TEST_F(ScreensTest, ApplicationEntryApprovalAndUseRender) {
    ctx->db.executeScript(
        "INSERT INTO SDType (DName) VALUES ('公出');"
        "INSERT INTO SFleet (FName) VALUES ('第一车队');"
        "INSERT INTO SCar (theNum, FName, M_CB) VALUES ('京A12345', '第一车队', 15000);"
        "INSERT INTO SDri (DName) VALUES ('李建国');"
        "INSERT INTO SDepartment (DName) VALUES ('人事处'), ('财务处');"
        "INSERT INTO SPerson (DName, PName) VALUES ('人事处', '陈静'), ('财务处', '王芳');");
    // Three applications, the first and the third from the same applicant, all for one car and one
    // date.
    const char* people[][3] = {{"人事处", "陈静", "接送参会人员"}, {"财务处", "王芳", "送审计资料"}, {"人事处", "陈静", "招聘会"}};
    for (const auto& p : people) {
        ApplicationForm f;
        f.applicationDate = f.fromDate = f.backDate = Date{2024, 3, 15};
        f.kind = "公出";
        f.fleet = "第一车队";
        f.car = "京A12345";
        f.driver = "李建国";
        f.department = p[0];
        f.applicant = p[1];
        f.matter = p[2];
        f.fromPlace = f.backPlace = "本单位";
        f.destination = "市政府，会展中心";
        f.backHour = 17;
        // Key 0 saves each as a new application; a refusal stops the test.
        ASSERT_FALSE(saveApplication(ctx->db, ctx->session, f, 0).refused());
    }
    TfrmSQ_In form(*ctx, prompter);
    // Key 1 loads the first saved application, as its applicant check shows.
    form.setDocumentKey(1);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.applicant->value(), QStringLiteral("陈静"));
    keep(form, "application-entry");

    TfrmSQ_S approval(*ctx, prompter);
    approval.resize(1280, 600);
    approval.show();
    approval.queryButton()->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&approval));
    // The approval list shows all three saved applications.
    EXPECT_EQ(approval.grid()->model()->rowCount(), 3);
    keep(approval, "application-approval");

    // Marking every application approved gives the use window rows to act on.
    ctx->db.execute("UPDATE USQ SET theSH = '是', theSHR = '系统管理员', SHDate = '2024-03-15'");
    TfrmSQ_U use(*ctx, prompter);
    use.resize(1280, 600);
    use.show();
    use.queryButton()->click();
    bool shown = false;
    // The hook stands in for running the trip dialog: it shows and grabs it, then returns false as
    // for a dialog closed without accepting.
    use.showForm = [&](QDialog& trip) {
        trip.show();
        shown = QTest::qWaitForWindowExposed(&trip);
        keep(trip, "application-use-trip");
        return false;
    };
    // The use action opens the trip dialog through that hook, which sets shown.
    use.actionButtonFor(kUseAction)->click();
    EXPECT_TRUE(shown);
}

TEST_F(ScreensTest, OperationEntryRenders) {
    ctx->db.executeScript(
        "INSERT INTO SYType (theName) VALUES ('货运');"
        "INSERT INTO SGuests (theName) VALUES ('华北物流有限公司');"
        "INSERT INTO SType (DName) VALUES ('转账');"
        "INSERT INTO SFleet (FName) VALUES ('第一车队');"
        "INSERT INTO SCar (theNum, FName, M_CB) VALUES ('京A12345', '第一车队', 15000);"
        "INSERT INTO SDri (DName) VALUES ('李建国');");
    // Picks and typed fields fill the form so the picture shows a complete entry.
    TfrmYY_In form(*ctx, prompter);
    form.show();
    auto pick = [](LookupBox* b, const QString& t) {
        b->setCurrentIndex(b->findText(t));
        emit b->activated(b->currentIndex());
    };
    pick(form.type, QStringLiteral("货运"));
    pick(form.fleet, QStringLiteral("第一车队"));
    pick(form.car, QStringLiteral("京A12345"));
    pick(form.driver, QStringLiteral("李建国"));
    pick(form.customer, QStringLiteral("华北物流有限公司"));
    pick(form.payMethod, QStringLiteral("转账"));
    form.goods->setText(QStringLiteral("办公家具"));
    form.fare->setText("1800");
    form.fuel->setText("320");
    form.tolls->setText("85");
    form.trip->fromPlace->setText(QStringLiteral("本单位"));
    form.trip->destination->setText(QStringLiteral("天津港"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    keep(form, "operation-entry");
}

TEST_F(ScreensTest, ExpenseAndRefuelEntryAndRefuelListRender) {
    ctx->db.executeScript(
        "INSERT INTO SType (DName) VALUES ('现金'), ('转账');"
        "INSERT INTO SFY (DName) VALUES ('过路费');"
        "INSERT INTO SOil (theName) VALUES ('92#汽油');"
        "INSERT INTO SJYZ (theName) VALUES ('东三环加油站');"
        "INSERT INTO SFleet (FName) VALUES ('第一车队');"
        "INSERT INTO SCNum (theNum, theYE) VALUES ('9100123456', 12500000);"
        "INSERT INTO SCar (theNum, FName, YNum, YYE) VALUES ('京A12345', '第一车队', '9100123456', 12500000), "
        "('京B67890', '第一车队', '', 0);"
        "INSERT INTO SDri (DName) VALUES ('李建国');"
        "INSERT INTO UJY (theDate, theNum, theDel, JYDate, FName, CarNum, DName, CarLC, JYType, M_Price, M_Count, "
        "M_JY, theType, YNum, MType, theJYZ, Remark) VALUES "
        "('2024-03-14', '2403140001', '否', '2024-03-14', '第一车队', '京A12345', '李建国', 15230, '92#汽油', 75000, "
        "400000, 3000000, '加油卡', '9100123456', '', '东三环加油站', ''), "
        "('2024-03-15', '2403150001', '否', '2024-03-15', '第一车队', '京B67890', '李建国', 8020, '92#汽油', 75000, "
        "266700, 2000000, '现金', '', '现金', '东三环加油站', '外地')");
    auto pick = [](LookupBox* b, const QString& t) {
        b->setCurrentIndex(b->findText(t));
        emit b->activated(b->currentIndex());
    };
    {
        // Each form lives in its own block and is destroyed before the next one is built.
        TfrmFY_In form(*ctx, prompter);
        form.show();
        pick(form.fleet, QStringLiteral("第一车队"));
        pick(form.car, QStringLiteral("京A12345"));
        pick(form.driver, QStringLiteral("李建国"));
        pick(form.expense, QStringLiteral("过路费"));
        pick(form.payMethod, QStringLiteral("现金"));
        form.reading->setText("15400");
        form.amount->setText("35.50");
        form.remark->setText(QStringLiteral("京津高速"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        keep(form, "expense-entry");
    }
    {
        TfrmJY_In form(*ctx, prompter);
        form.show();
        pick(form.fleet, QStringLiteral("第一车队"));
        pick(form.car, QStringLiteral("京A12345"));
        // The quantity is typed key by key, as a user would enter it.
        QTest::keyClicks(form.quantity, "40");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        keep(form, "refuel-entry");
    }
    // The list is queried over the two refuels stored above, one by fuel card and one in cash.
    TfrmJY_Q list(*ctx, prompter);
    list.resize(1200, 520);
    list.show();
    list.queryButton()->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    keep(list, "refuel-list");
}

TEST_F(ScreensTest, OrganisationSettingsRender) {
    // The settings are saved through the core call first, and a refusal stops the test, so the
    // dialog opens on stored values.
    ASSERT_FALSE(saveOrganisationSettings(ctx->db, {"第一运输公司", true, "fleet01", "s3cret", true}).refused());
    TfrmDept dialog(*ctx, prompter);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("单位设置"));
    keep(dialog, "org-settings");
}

TEST_F(ScreensTest, BackupDialogRendersWithTheDaysFileName) {
    TfrmBackup dialog(*ctx, prompter);
    // The hook stands in for the folder dialog; the suggested file is the chosen folder joined
    // with a name made from the login date and .edb.
    dialog.chooseFolder = [] { return QStringLiteral("/media/backup"); };
    dialog.chooseButton()->click();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.pathEdit()->text(), QStringLiteral("/media/backup/2024-03-15.edb"));
    keep(dialog, "backup");
}

TEST_F(ScreensTest, CleanDialogRendersItsTwoGroups) {
    TfrmClean dialog(*ctx, prompter);
    // One box is checked so the picture shows a selection.
    dialog.box(QStringLiteral("用车单"))->setChecked(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("数据清空"));
    keep(dialog, "clean");
}

TEST_F(ScreensTest, ReminderWindowWithItsContextMenuRenders) {
    // Three cars insured until dates inside the reminder range from the login date, so all three
    // are listed.
    ctx->db.executeScript(
        "INSERT INTO SCar (theNum, thePP, theXH, theYS, XDate, BDate, YNum, YYE, theType) VALUES "
        "('京A12345', '大众', '帕萨特', '黑', '2024-04-02', '2024-09-01', '0001', 3200000, '自购'), "
        "('京B67890', '丰田', '考斯特', '白', '2024-05-20', '2024-11-15', '0002', 850000, '租赁'), "
        "('京C24680', '别克', 'GL8', '银', '2024-06-10', '2025-01-20', '', 0, '自购');");
    TfrmTX_BX w(*ctx, prompter);
    w.resize(1280, 500);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.queryButton()->click();
    EXPECT_EQ(w.grid()->model()->rowCount(), 3);
    keep(w, "reminder");
    // The context menu is a window of its own: only a picture of the screen
    // shows it, and only when pictures are asked for.
    const QString dir = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    // Without a picture folder or a screen there is nothing to grab, so the menu is never opened.
    if (dir.isEmpty() || !QGuiApplication::primaryScreen())
        return;
    // A point inside the grid's viewport, mapped to global coordinates, where the menu opens.
    const QPoint at = w.grid()->viewport()->mapToGlobal(QPoint(120, 30));
    // exec blocks until the menu closes, so a timer set before it grabs the screen area of the
    // window after 300 ms and then closes the menu, which lets exec return.
    QTimer::singleShot(300, &w, [&] {
        QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0, w.x(), w.y(), 1280, 560);
        screen.save(dir + "/reminder-menu.png");
        w.contextMenu()->close();
    });
    w.contextMenu()->exec(at);
}

TEST_F(ScreensTest, ImportDialogAndItsProblemsRender) {
    const std::filesystem::path fixtures = KORVANE_FIXTURES_DIR;
    TfrmCar_D w(*ctx, prompter);
    w.resize(1000, 420);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The hook stands in for the file dialog; a readable workbook enables the import.
    w.openFile = [&] { return QString::fromStdString((fixtures / "cars.xlsx").string()); };
    w.openButton()->click();
    EXPECT_TRUE(w.importButton()->isEnabled());
    keep(w, "import");

    // The second file holds rows the import refuses, and importing opens the problems window.
    w.openFile = [&] { return QString::fromStdString((fixtures / "cars_bad.csv").string()); };
    w.openButton()->click();
    w.importButton()->click();
    ASSERT_NE(w.problemsWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.problemsWindow()));
    keep(*w.problemsWindow(), "import-problems");
}

// Four lines and labour fill the entry form for its picture, and a separate forty-line document is
// saved to check the printed form.
TEST_F(ScreensTest, RepairEntryListAndFortyLineFormRender) {
    ctx->db.executeScript(
        "INSERT INTO SType (DName) VALUES ('转账');"
        "INSERT INTO SFleet (FName) VALUES ('第一车队');"
        "INSERT INTO SCar (theNum, FName) VALUES ('京A12345', '第一车队');"
        "INSERT INTO SDri (DName) VALUES ('李建国');"
        "INSERT INTO SXLC (theName) VALUES ('城东汽修厂')");
    auto pick = [](LookupBox* b, const QString& t) {
        b->setCurrentIndex(b->findText(t));
        emit b->activated(b->currentIndex());
    };
    // settleLine fills each line's amount from price and count: 45 + 536 + 380 + 37.5 = 998.5.
    const std::vector<RepairLine> shown{
        settleLine({"机油滤清器", "个", "45", "1", "", "原厂", 0}),
        settleLine({"全合成机油", "桶", "268", "2", "", "", 0}),
        settleLine({"刹车片", "副", "380", "1", "", "前轮", 0}),
        settleLine({"雨刮片", "对", "12.5", "3", "", "", 0}),
    };
    TfrmWX_In form(*ctx, prompter);
    form.show();
    pick(form.fleet, QStringLiteral("第一车队"));
    pick(form.car, QStringLiteral("京A12345"));
    pick(form.driver, QStringLiteral("李建国"));
    pick(form.shop, QStringLiteral("城东汽修厂"));
    pick(form.payMethod, QStringLiteral("转账"));
    form.odometer->setText("48540");
    // putLine writes the lines directly, so mySumMoney is called to recompute the fees that typing
    // would have updated.
    for (std::size_t i = 0; i < shown.size(); ++i)
        form.putLine(static_cast<int>(i), shown[i]);
    form.labour->setText("150");
    form.mySumMoney();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.total->text(), "1148.5"); // 998.5 parts and 150 labour
    keep(form, "repair-entry");
    form.close();

    // A document of 40 lines prints on two pages.
    RepairForm doc;
    doc.date = ctx->session.loginDate;
    doc.fleet = "第一车队";
    doc.car = "京A12345";
    doc.driver = "李建国";
    doc.odometer = "48540";
    doc.shop = "城东汽修厂";
    doc.labour = "600";
    doc.payMethod = "转账";
    doc.remark = "年度大修";
    // Forty lines priced 11 to 50 at count 1 are settled and saved; a refusal stops the test with
    // its message.
    for (int i = 1; i <= 40; ++i)
        doc.lines.push_back(settleLine({"配件" + std::to_string(i), "个", std::to_string(10 + i), "1", "", "", 0}));
    const auto saved = saveRepair(ctx->db, ctx->session, doc, "");
    ASSERT_FALSE(saved.refused()) << saved.message;
    const PageLayout layout = PrintWX(ctx->db, saved.row.number);
    // Forty lines do not fit on one page of the repair form, and the layout has exactly two pages.
    EXPECT_EQ(layout.pages.size(), 2u);

    TfrmWX_M list(*ctx, prompter);
    list.resize(1280, 600);
    list.show();
    list.queryButton()->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // The line pane holds lines for the row shown first.
    ASSERT_NE(list.detailModel(), nullptr);
    EXPECT_GT(list.detailModel()->rowCount(), 0);
    keep(list, "repair-list");

    // The printed form as the guide shows it: the PDF file itself, its pages
    // rendered at 80 dots per inch (A4 gives 662 x 936) by poppler's pdftoppm.
    const QString dir = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    // The PDF is written and rendered only when pictures are asked for.
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString pdf = dir + "/repair-print.pdf";
        writePdf(layout, pdf);
        // Pictures of an earlier run are removed first, so the size checks see only what this run
        // made.
        for (const QString page : {QStringLiteral("-1.png"), QStringLiteral("-2.png")})
            QFile::remove(dir + "/repair-print" + page);
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"), pdf, dir + "/repair-print"});
        // The render may take up to a minute; a timeout or a failure fails the test with the
        // tool's error.
        ASSERT_TRUE(render.waitForFinished(60000)) << render.errorString().toStdString();
        ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        for (const QString page : {QStringLiteral("-1.png"), QStringLiteral("-2.png")}) {
            const QImage picture(dir + "/repair-print" + page);
            EXPECT_EQ(picture.size(), QSize(662, 936)) << page.toStdString();
        }
        // A third picture would mean a third page.
        EXPECT_FALSE(QFile::exists(dir + "/repair-print-3.png"));
    }
}

TEST_F(ScreensTest, TripReportRenders) {
    // Three trips on one car, each ending 120 past its start reading through the SQL; the first
    // two share department and applicant, and the grouped report shows two rows.
    const char* rows[][5] = {{"2403010001", "人事处", "陈静", "1850000", "48268"},
                             {"2403020001", "人事处", "陈静", "600000", "48540"},
                             {"2403050001", "财务处", "王芳", "0", "48700"}};
    for (const auto& r : rows)
        ctx->db.execute("INSERT INTO UDD (theDate, theNum, theDel, DDDate, DDType, CarNum, DName, PName, PrName, M_GL, "
                        "M_TC, M_QT, BCount, FCount, M_CB, DMin) VALUES ('2024-03-01', ?, '否', '2024-03-01', '公出', "
                        "'京A12345', '李建国', ?, ?, ?, 0, 0, ?, ? + 120, 15000, 480)",
                        {r[0], r[1], r[2], std::stoll(r[3]), std::stoll(r[4]), std::stoll(r[4])});
    TfrmBB_DD w(*ctx, prompter);
    w.resize(1280, 520);
    w.show();
    w.queryButton()->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.grid()->model()->rowCount(), 2);
    keep(w, "trip-report");
}

// The windows of the guide that need a filled book, on the sample office.
TEST_F(ScreensTest, SampleBookWindowsRender) {
    // fillSampleBook fills the database with sample data from the login date; a refusal stops the
    // test.
    ASSERT_FALSE(fillSampleBook(ctx->db, ctx->session.loginDate, ctx->settings.defaultUserPassword).refused());
    // This pick also asserts that the text is in the box, since the sample data must supply each
    // name.
    auto pick = [](LookupBox* b, const QString& t) {
        b->setCurrentIndex(b->findText(t));
        ASSERT_GE(b->currentIndex(), 0) << t.toStdString();
        emit b->activated(b->currentIndex());
    };

    // openItem opens each window by its code, and a short wait lets it paint before its picture.
    TfrmMain main(*ctx, prompter);
    main.applyLogin();
    main.resize(1280, 720);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.openItem("1104"); // 人员管理
    QTest::qWait(50);
    keep(main, "persons");
    main.openItem("1126"); // 加油卡设置
    QTest::qWait(50);
    keep(main, "fuel-cards");

    // The rights window opens for the logged-in user's id.
    TfrmLevel rights(*ctx, prompter, ctx->session.userId, QStringLiteral("系统管理员"));
    rights.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rights));
    keep(rights, "permissions");

    {
        TfrmCZ_In form(*ctx, prompter);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        pick(form.card, QStringLiteral("91000001"));
        // The card's balance is the month's top-ups less its refuels.
        EXPECT_EQ(form.balance->text().toStdString(), amountText(*cardBalance(ctx->db, "91000001")));
        EXPECT_NE(form.balance->text(), QStringLiteral("0.00"));
        form.amount->setText("1000");
        pick(form.payMethod, QStringLiteral("银行转账"));
        keep(form, "topup-entry");
    }
    {
        // The subsidy form picks a department, then a person of it, both from the sample data.
        TfrmYB_In form(*ctx, prompter);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        pick(form.department, QStringLiteral("业务科"));
        pick(form.person, QStringLiteral("陈志远"));
        form.amount->setText("300");
        pick(form.payMethod, QStringLiteral("银行转账"));
        keep(form, "subsidy-entry");
    }
}

TEST_F(ScreensTest, DrivingReportRenders) {
    ctx->db.execute("INSERT INTO SCar (theNum, M_CB) VALUES ('京A12345', 15000)");
    // One car with three trips by two drivers, each ending at its start reading plus its
    // kilometres in the SQL, then an expense, two card refuels and a repair of the same car.
    const char* trips[][6] = {{"2403010001", "李建国", "1850000", "48268", "120", "480"},
                              {"2403020001", "李建国", "600000", "48388", "86", "300"},
                              {"2403050001", "王志强", "0", "48474", "45", "150"}};
    for (const auto& t : trips)
        ctx->db.execute("INSERT INTO UDD (theDate, theNum, theDel, DDDate, CarNum, DName, M_GL, M_TC, M_QT, BCount, "
                        "FCount, M_CB, DMin) VALUES ('2024-03-01', ?, '否', '2024-03-01', '京A12345', ?, ?, 100000, 0, "
                        "?, ? + ?, 15000, ?)",
                        {t[0], t[1], std::stoll(t[2]), std::stoll(t[3]), std::stoll(t[3]), std::stoll(t[4]),
                         std::stoll(t[5])});
    ctx->db.execute("INSERT INTO UFY (theDate, theNum, theDel, FYDate, CarNum, DName, FYName, M_FY, MType, CarLC) "
                    "VALUES ('2024-03-04', '2403040001', '否', '2024-03-04', '京A12345', '李建国', '洗车费', 500000, "
                    "'现金', 48400)");
    const char* refuels[][4] = {{"2403020002", "2024-03-02", "48300", "3000000"},
                                {"2403060001", "2024-03-06", "48519", "2600000"}};
    for (const auto& r : refuels)
        ctx->db.execute("INSERT INTO UJY (theDate, theNum, theDel, JYDate, CarNum, DName, JYType, CarLC, M_JY, "
                        "M_Count, theType, MType) VALUES ('2024-03-01', ?, '否', ?, '京A12345', '李建国', '92号汽油', "
                        "?, ?, 400000, '加油卡', '加油卡')",
                        {r[0], r[1], std::stoll(r[2]), std::stoll(r[3])});
    ctx->db.execute("INSERT INTO UWX (theDate, theNum, theDel, WXDate, CarNum, DName, theXLC, MPJ, MGS, MHJ, MType, "
                    "CarLC) VALUES ('2024-03-08', '2403080001', '否', '2024-03-08', '京A12345', '王志强', '安达汽修', "
                    "4500000, 1200000, 5700000, '转账', 48519)");
    // The car lookup is loaded again so the car inserted straight into the table is offered by the
    // report's car box.
    ctx->lookups.load(LookupList::Car);
    TfrmBB_XC w(*ctx, prompter);
    w.resize(1280, 800);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The car box's activated signal is emitted by hand, as a user's pick would, before the query.
    emit w.carBox()->activated(w.carBox()->findText(QStringLiteral("京A12345")));
    w.queryButton()->click();
    // grid(0) shows two rows; on failure the last message shown is printed.
    ASSERT_EQ(w.grid(0)->model()->rowCount(), 2) << prompter.last().toStdString();
    keep(w, "driving-report");
    // The export of the same results, to look at beside the window.
    const QString dir = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    // The report's own results are exported to the picture folder as an xlsx file.
    if (!dir.isEmpty())
        exportDrivingReport(w.report(), ctx->session.organisation.name, (dir + "/driving-report.xlsx").toStdString());
}

TEST_F(ScreensTest, StatisticsByMonthWithTheirChartRender) {
    // Refuels of three cars over six months, amounts rising into summer.
    const char* cars[] = {"京A12345", "京B20871", "京C33019"};
    int number = 0;
    for (int month = 1; month <= 6; ++month)
        for (int car = 0; car < 3; ++car) {
            const std::string date = "2024-0" + std::to_string(month) + "-1" + std::to_string(car);
            // Litres at scale 10000 rise 4 a month and 7 a car: month 1, car 0 gives 34 litres,
            // 340000; the amount is litres × 785 / 100, that is 7.85 per litre at the same scale,
            // 2669000.
            const long long litres = (30 + month * 4 + car * 7) * 10000LL;
            ctx->db.execute("INSERT INTO UJY (theDate, theNum, theDel, JYDate, CarNum, DName, JYType, M_Count, M_Price, "
                            "M_JY, theType, MType) VALUES (?, ?, '否', ?, ?, '李建国', '92#', ?, 78500, ? * 785 / 100, "
                            "'现金', '现金')",
                            {date, std::to_string(2400000 + ++number), date, cars[car], litres, litres});
        }
    // The refuel statistics window is sized for its grid and its chart.
    TfrmTJ_JY w(*ctx, prompter);
    w.resize(1280, 760);
    w.show();
    // Grouping by refuel month gives six rows, one per month.
    w.itemBox()->setCurrentText(QStringLiteral("加油月份"));
    w.queryButton()->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.grid()->model()->rowCount(), 6);
    EXPECT_TRUE(prompter.shown.empty());
    keep(w, "statistics");

    // Its export, kept beside the pictures to be looked at as well.
    QString exported;
    // The opener copies the exported file into the picture folder, removing an older copy first
    // because QFile::copy does not overwrite an existing file.
    setExportOpener([&](const QString& file) {
        exported = file;
        const QString dir = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QFile::remove(dir + "/statistics.xlsx");
            QFile::copy(file, dir + "/statistics.xlsx");
        }
        return true;
    });
    w.exportButton()->click();
    // The opener is cleared again right after the export.
    setExportOpener({});
    // The exported file has the xlsx suffix, and the export showed no message.
    EXPECT_TRUE(exported.endsWith(QStringLiteral(".xlsx"))) << exported.toStdString();
    EXPECT_TRUE(prompter.shown.empty());
}
