// The car management and query windows and the picture windows, driven with
// clicks against a real book and real JPEG files made in the test. With
// KORVANE_SCREENSHOT_DIR set, the rendered windows are kept there.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "core/access/menu.h"
#include "core/masterdata/carpictures.h"
#include "core/masterdata/cars.h"
#include "core/spreadsheet/reader.h"
#include "ui/app/mainwindow.h"
#include "ui/data/exporting.h"
#include "ui/data/lookupbox.h"
#include "ui/data/resultmodel.h"
#include "ui/masterdata/carwindows.h"
#include "ui/masterdata/picturewindows.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::WindowTest;

namespace {

// Qt takes paths as QString; the conversion goes through the path's string form.
QString qpath(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// A JPEG with something on it, made here rather than kept as a fixture.
void makeJpeg(const std::filesystem::path& file, int width, int height) {
    // Parent folders are made first, because tests write into the picture folder before any window
    // has created it.
    std::filesystem::create_directories(file.parent_path());
    QImage image(width, height, QImage::Format_RGB32);
    // A filled background with an ellipse on it gives the image real content, so scaling and
    // re-encoding work on more than one colour.
    image.fill(QColor(40, 90, 160));
    QPainter p(&image);
    p.setBrush(QColor(240, 200, 60));
    p.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    p.end();
    // The ASSERT returns only from makeJpeg. The calling test goes on and fails later on the
    // missing file.
    ASSERT_TRUE(image.save(qpath(file), "JPG", 90)) << file;
}

QSize sizeOf(const std::filesystem::path& file) {
    // A missing or unreadable file gives a null QSize, which never equals an expected size.
    return QImage(qpath(file)).size();
}

void keep(QWidget& w, const QString& name) {
    // Every window is grabbed even when no folder is set, so a window that cannot render still
    // fails. The PNG is written only when KORVANE_SCREENSHOT_DIR is set.
    QPixmap shot = w.grab();
    EXPECT_FALSE(shot.isNull()) << name.toStdString();
    const QString dir = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(shot.save(dir + "/" + name + ".png")) << name.toStdString();
    }
}

class CarWindowTest : public WindowTest {
protected:
    void SetUp() override {
        // Two car types, two YNum entries, two fleets and two drivers, so each drop-down can hold
        // a value other than the one a car keeps.
        ctx->db.executeScript("INSERT INTO SCType (theName) VALUES ('自购'), ('租用');"
                              "INSERT INTO SCNum (theNum, theYE) VALUES ('0001', 0), ('0002', 0);"
                              "INSERT INTO SFleet (FName) VALUES ('一队'), ('二队');"
                              "INSERT INTO SDri (DName) VALUES ('王师傅'), ('李师傅');");
    }
    static void pick(LookupBox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
        // activated is emitted by hand, as a mouse choice would do, because setCurrentIndex does
        // not emit it.
        emit box->activated(box->currentIndex());
    }
    std::string text(const std::string& sql) {
        auto v = ctx->db.scalar(sql);
        // A missing row reads as <no row>, so an absent car shows up in the failure message
        // instead of dereferencing an empty result.
        return v ? v->toText() : std::string("<no row>");
    }
    void addCar(const std::string& values) {
        // values is spliced as written into a fourteen-column insert, in the order listed. Amounts
        // are stored as integers in ten-thousandths, so 35000000 in M_ZJ shows as 3500.00.
        ctx->db.execute("INSERT INTO SCar (theNum, theType, YNum, FName, DName, BDate, XDate, YDate, YYDate, "
                        "GDate, M_JG, M_ZJ, M_CB, YYE) VALUES (" +
                        values + ")");
    }
    static void select(TfrmCar_M& w, const QString& plate) {
        // Moves the current cell to the row whose column 0 holds the plate. An absent plate
        // records a failure but lets the test continue.
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            if (w.grid()->item(r, 0)->text() == plate) {
                w.grid()->setCurrentCell(r, 0);
                return;
            }
        ADD_FAILURE() << "no row " << plate.toStdString();
    }
    std::vector<QString> pickValues(TfrmCar_M& w) {
        // Fixed order of type, YNum, fleet and driver, matching the lists the tests compare
        // against.
        std::vector<QString> out;
        for (const char* c : {"theType", "YNum", "FName", "DName"})
            out.push_back(w.pickList(c)->value());
        return out;
    }
};

// ---- TfrmCar_M

TEST_F(CarWindowTest, ListShowsTheTwentyColumnsWithTheirWidths) {
    // A full row with every date and amount set, so every column has a value to measure.
    addCar(
        "'京A1', '自购', '0001', '一队', '王师傅', '2024-05-01', '2024-06-01', '2024-07-01', '2024-08-01', "
        "'2020-01-01', 1234567800, 35000000, 1250, 2000000");
    TfrmCar_M w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("车辆管理"));
    EXPECT_EQ(w.detailsBox()->title(), QStringLiteral("车辆信息"));
    QTableWidget* g = w.grid();
    // Twenty columns are shown and a twenty-first is hidden.
    ASSERT_EQ(g->columnCount(), 21);
    EXPECT_TRUE(g->isColumnHidden(20));
    const std::vector<std::pair<QString, int>> widths = {
        {"品牌", 80},     {"型号", 80},     {"颜色", 50},     {"发动机号", 70},  {"车架号", 120},
        {"购车总款", 60}, {"月租金", 60},   {"公里成本", 60}, {"加油卡号", 100}, {"油卡余额", 60},
        {"类型", 50},     {"车队名称", 80}, {"驾驶员", 80},   {"备注", 100}};
    // Each caption is looked up by its text rather than its index, so the check holds whatever the
    // column order.
    for (const auto& [caption, width] : widths) {
        int col = -1;
        for (int c = 0; c < 20; ++c)
            if (g->horizontalHeaderItem(c)->text() == caption)
                col = c;
        ASSERT_GE(col, 0) << caption.toStdString();
        // The given width is the least; wider where the text needs it.
        EXPECT_GE(g->columnWidth(col), width) << caption.toStdString();
    }
    // Every column shows its caption and its values whole.
    for (int c = 0; c < 20; ++c) {
        // Measured with the grid's own font. The width must be strictly greater, so neither the
        // caption nor the first row's value is clipped.
        const QFontMetrics fm(g->font());
        for (const QString& t : {g->horizontalHeaderItem(c)->text(), g->item(0, c)->text()})
            EXPECT_GT(g->columnWidth(c), fm.horizontalAdvance(t)) << t.toStdString();
    }
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), QStringLiteral("车牌号"));
    // M_JG 1234567800 divided by 10000 gives 123456.78. M_CB 1250 gives 0.125, kept to three
    // places, and YYE 2000000 gives 200.00.
    EXPECT_EQ(g->item(0, 11)->text(), "123456.78");
    EXPECT_EQ(g->item(0, 13)->text(), "0.125");
    EXPECT_EQ(g->item(0, 15)->text(), "200.00");
    // Browse state: stored values in plain fields, nothing editable.
    EXPECT_EQ(w.state(), TfrmCar_M::State::Browse);
    // Browse shows the stored text in plain line edits and keeps the date pickers hidden. The
    // details box is disabled, so nothing can be typed.
    EXPECT_TRUE(w.browseDisplay());
    EXPECT_FALSE(w.detailsBox()->isEnabled());
    EXPECT_EQ(w.field("BDate")->text(), "2024-05-01");
    EXPECT_EQ(w.field("FName")->text(), QStringLiteral("一队"));
    EXPECT_EQ(w.field("M_ZJ")->text(), "3500.00");
    EXPECT_TRUE(w.field("BDate")->isVisibleTo(&w));
    EXPECT_FALSE(w.datePicker("BDate")->isVisibleTo(&w));
    EXPECT_FALSE(w.saveButton()->isEnabled());
    EXPECT_FALSE(w.cancelButton()->isEnabled());
}

TEST_F(CarWindowTest, NewCarChecksThePlateAndFillsEmptyAmountsWithZero) {
    // An existing 京A1 lets the duplicate check fire.
    addCar("'京A1', '', '', '', '', '2024-01-01', '2024-01-01', '2024-01-01', '2024-01-01', '2024-01-01', 0, "
           "0, 0, 0");
    TfrmCar_M w(*ctx, prompter);
    // New disables the grid, enables the details and shows the save button meant for new cars
    // instead of the one for edits.
    w.newButton()->click();
    EXPECT_EQ(w.state(), TfrmCar_M::State::New);
    EXPECT_FALSE(w.browseDisplay());
    EXPECT_TRUE(w.detailsBox()->isEnabled());
    EXPECT_FALSE(w.grid()->isEnabled());
    EXPECT_TRUE(w.saveButton()->isVisibleTo(&w) && w.saveButton()->isEnabled());
    EXPECT_FALSE(w.saveEditButton()->isVisibleTo(&w));
    // Next to the stored car, the grid already holds a row for the car being entered.
    EXPECT_EQ(w.grid()->rowCount(), 2);
    // Every date starts on 2024-03-15.
    for (const char* c : {"BDate", "XDate", "YDate", "YYDate", "GDate"})
        EXPECT_EQ(w.datePicker(c)->date(), QDate(2024, 3, 15)) << c;
    EXPECT_TRUE(w.datePicker("BDate")->isVisibleTo(&w));
    // Just opened: the lists show nothing.
    EXPECT_EQ(pickValues(w), (std::vector<QString>(4)));
    // The balance field swallows every key.
    EXPECT_TRUE(w.field("YYE")->isReadOnly());
    QTest::keyClicks(w.field("YYE"), "99");
    EXPECT_EQ(w.field("YYE")->text(), "");

    // An empty plate is refused first, and the state stays New, so the user keeps what was typed.
    w.saveButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("车牌号 不能为空！请重新录入！"));
    EXPECT_EQ(w.state(), TfrmCar_M::State::New);
    // The plate field takes at most ten characters, so the last two keys are dropped.
    QTest::keyClicks(w.field("theNum"), "A12345678901");
    EXPECT_EQ(w.field("theNum")->text(), "A123456789"); // ten characters at most
    w.field("theNum")->setText(QStringLiteral("京A1"));
    w.saveButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("车牌号 添加重复！"));
    EXPECT_EQ(w.state(), TfrmCar_M::State::New);

    // Sets an engine number with leading zeros, a changed type, one date and one amount. Every
    // other field stays as it opened.
    w.field("theNum")->setText(QStringLiteral("京B2"));
    w.field("FDJH")->setText("00123");
    pick(w.pickList("theType"), QStringLiteral("租用"));
    w.datePicker("XDate")->setDate(QDate(2025, 1, 31));
    w.field("M_ZJ")->setText("3500.5");
    w.saveButton()->click();
    EXPECT_EQ(w.state(), TfrmCar_M::State::Browse);
    EXPECT_TRUE(w.browseDisplay());
    // Empty amounts are stored as 0, and 3500.5 is stored as 35005000.
    EXPECT_EQ(text("SELECT M_JG || '/' || M_ZJ || '/' || M_CB || '/' || YYE FROM SCar WHERE theNum = '京B2'"),
              "0/35005000/0/0");
    // BDate and GDate keep the default day. The empty YNum is stored empty, with the '.' marking
    // where it ends.
    EXPECT_EQ(text("SELECT BDate || ' ' || XDate || ' ' || GDate || ' ' || theType || ' ' || FDJH || ' ' || "
                   "YNum || '.' FROM SCar WHERE theNum = '京B2'"),
              "2024-03-15 2025-01-31 2024-03-15 租用 00123 .");
    // Still two rows: the entry row became the saved car, which is now selected.
    EXPECT_EQ(w.grid()->rowCount(), 2);
    EXPECT_EQ(w.currentPlate(), QStringLiteral("京B2"));
    EXPECT_EQ(w.field("M_JG")->text(), "0.00");
    EXPECT_EQ(w.field("M_ZJ")->text(), "3500.50");
}

TEST_F(CarWindowTest, NewCarAfterModifyingAnotherKeepsItsLists) {
    addCar(
        "'京A1', '租用', '0002', '二队', '李师傅', '2024-05-01', '2024-06-02', '2024-07-03', '2024-08-04', "
        "'2020-01-05', 0, 0, 0, 0");
    TfrmCar_M w(*ctx, prompter);
    // Modify loads the stored dates and the four list values, and swaps in the save-edit button.
    w.modifyButton()->click();
    ASSERT_EQ(w.state(), TfrmCar_M::State::Modify);
    EXPECT_TRUE(w.saveEditButton()->isVisibleTo(&w) && w.saveEditButton()->isEnabled());
    EXPECT_FALSE(w.saveButton()->isVisibleTo(&w));
    EXPECT_EQ(w.datePicker("XDate")->date(), QDate(2024, 6, 2));
    EXPECT_EQ(w.datePicker("GDate")->date(), QDate(2020, 1, 5));
    const std::vector<QString> lists = {"租用", "0002", "二队", "李师傅"};
    EXPECT_EQ(pickValues(w), lists);
    // Cancel returns to Browse, but the lists keep what Modify loaded.
    w.cancelButton()->click();
    EXPECT_EQ(w.state(), TfrmCar_M::State::Browse);

    // A new car starts from those list values and saves them.
    w.newButton()->click();
    EXPECT_EQ(pickValues(w), lists);
    w.field("theNum")->setText(QStringLiteral("京C3"));
    w.saveButton()->click();
    ASSERT_EQ(w.state(), TfrmCar_M::State::Browse) << prompter.last().toStdString();
    EXPECT_EQ(text("SELECT theType || YNum || FName || DName FROM SCar WHERE theNum = '京C3'"),
              "租用0002二队李师傅");
    // Unless the user changes them.
    w.newButton()->click();
    // Changing only the fleet keeps the other three values.
    pick(w.pickList("FName"), QStringLiteral("一队"));
    w.field("theNum")->setText(QStringLiteral("京D4"));
    w.saveButton()->click();
    EXPECT_EQ(text("SELECT theType || YNum || FName || DName FROM SCar WHERE theNum = '京D4'"),
              "租用0002一队李师傅");
}

TEST_F(CarWindowTest, PlateRenameReachesTheDocumentsAndTheOpenCarLists) {
    addCar("'A123', '', '', '一队', '', '2024-05-01', '2024-06-02', '2024-07-03', '2024-08-04', "
           "'2020-01-05', 0, "
           "0, 0, 0");
    // BAD has month 13 in its first date, which Modify must reject.
    addCar("'BAD', '', '', '', '', '2024-13-01', '2024-06-02', '2024-07-03', '2024-08-04', '2020-01-05', 0, "
           "0, 0, "
           "0");
    // One UDD row and one UWX row name A123, to show which documents follow a rename.
    ctx->db.executeScript(
        "INSERT INTO UDD (theDate, theNum, theDel, CarNum) VALUES ('2024-03-01', '1', '否', 'A123');"
        "INSERT INTO UWX (theDate, theNum, theDel, CarNum) VALUES ('2024-03-01', '1', '否', 'A123');");
    // The car list is loaded and an open box is built from it before the rename, to check that the
    // rename refreshes lists already on screen.
    ctx->lookups.load(LookupList::Car);
    LookupBox openCarBox(ctx->lookups, LookupList::Car);
    TfrmCar_M w(*ctx, prompter);

    // A stored date that is no date: the error is told and nothing is edited.
    select(w, "BAD");
    // The bad date is reported as an error that names the value and the field, and the window
    // stays in Browse.
    w.modifyButton()->click();
    EXPECT_EQ(prompter.shown.back().kind, "error");
    EXPECT_EQ(prompter.last(), QStringLiteral("'2024-13-01' 不是有效的日期（年检到期）"));
    EXPECT_EQ(w.state(), TfrmCar_M::State::Browse);

    select(w, "A123");
    w.modifyButton()->click();
    ASSERT_EQ(w.state(), TfrmCar_M::State::Modify);
    // An empty plate is refused in Modify as it is in New, and the state is kept.
    w.field("theNum")->setText("");
    w.saveEditButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("车牌号 不能为空！请重新录入！"));
    EXPECT_EQ(w.state(), TfrmCar_M::State::Modify);
    w.field("theNum")->setText("B456");
    w.saveEditButton()->click();
    EXPECT_EQ(w.state(), TfrmCar_M::State::Browse);
    // UDD rows follow the new plate, while UWX rows keep the old one.
    EXPECT_EQ(text("SELECT CarNum FROM UDD"), "B456");
    EXPECT_EQ(text("SELECT CarNum FROM UWX"), "A123");
    EXPECT_EQ(text("SELECT group_concat(theNum) FROM (SELECT theNum FROM SCar ORDER BY theNum)"), "B456,BAD");
    EXPECT_EQ(w.currentPlate(), "B456");
    EXPECT_GE(openCarBox.findText("B456"), 0);
    EXPECT_LT(openCarBox.findText("A123"), 0);
}

TEST_F(CarWindowTest, PlateRenameTakesThePicturesAlongOrSaysWhyNot) {
    // Only A123 and C789 get pictures. Their sizes differ, so the files can be told apart after
    // renaming.
    for (const char* plate : {"A123", "C789"})
        addCar(std::string("'") + plate +
               "', '', '', '', '', '2024-05-01', '2024-06-02', '2024-07-03', '2024-08-04', '2020-01-05', 0, 0, 0, 0");
    // Picture and thumbnail paths are derived from the plate under the picture folder.
    const auto filesOf = [this](const std::string& plate) { return pictureFiles(ctx->home.imageDir(), plate); };
    makeJpeg(filesOf("A123").picture, 64, 48);
    makeJpeg(filesOf("A123").thumbnail, 200, 200);
    makeJpeg(filesOf("C789").picture, 32, 32);
    TfrmCar_M w(*ctx, prompter);
    // Selects the car, enters Modify, types the new plate and saves, as a user would.
    const auto rename = [&](const QString& from, const QString& to) {
        select(w, from);
        w.modifyButton()->click();
        w.field("theNum")->setText(to);
        w.saveEditButton()->click();
    };
    // Both files move to the new plate's names, and no prompt is shown.
    rename("A123", "B456");
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
    EXPECT_EQ(sizeOf(filesOf("B456").picture), QSize(64, 48));
    EXPECT_EQ(sizeOf(filesOf("B456").thumbnail), QSize(200, 200));
    EXPECT_FALSE(std::filesystem::exists(filesOf("A123").picture));
    EXPECT_FALSE(std::filesystem::exists(filesOf("A123").thumbnail));

    // Onto a plate whose picture exists: the car is renamed, the pictures
    // are not, and the user is told.
    rename("B456", "C789");
    EXPECT_EQ(text("SELECT count(*) FROM SCar WHERE theNum = 'C789'"), "2");
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, "error");
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("车辆图片改名 失败！"))) << prompter.last().toStdString();
    EXPECT_EQ(sizeOf(filesOf("C789").picture), QSize(32, 32));
    EXPECT_EQ(sizeOf(filesOf("B456").picture), QSize(64, 48));
}

TEST_F(CarWindowTest, ModifyingKeepsValuesTheListsNoLongerHold) {
    // A type, YNum, fleet and driver that no drop-down offers.
    addCar("'A123', '进口车', '0009', '三队', '赵师傅', '2024-05-01', '2024-06-02', '2024-07-03', '2024-08-04', "
           "'2020-01-05', 0, 0, 0, 0");
    TfrmCar_M w(*ctx, prompter);
    select(w, "A123");
    w.modifyButton()->click();
    // Modify shows these values as stored, even though the lists lack them.
    EXPECT_EQ(pickValues(w), (std::vector<QString>{QStringLiteral("进口车"), "0009", QStringLiteral("三队"),
                                                   QStringLiteral("赵师傅")}));
    w.field("Remark")->setText(QStringLiteral("只改备注"));
    // Saving a value that is not in its list is accepted when the user left it untouched.
    w.saveEditButton()->click();
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
    EXPECT_EQ(text("SELECT theType || YNum || FName || DName || Remark FROM SCar"),
              "进口车0009三队赵师傅只改备注");

    // A driver typed that no list holds is refused, naming the field.
    select(w, "A123");
    w.modifyButton()->click();
    // Text typed over the driver list is checked against the list and refused, and the record
    // stays as it was.
    w.pickList("DName")->lineEdit()->setText("xsb");
    w.saveEditButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("驾驶员 “xsb” 不在列表中！请重新选择 驾驶员！"));
    EXPECT_EQ(w.state(), TfrmCar_M::State::Modify);
    EXPECT_EQ(text("SELECT DName FROM SCar"), "赵师傅");
}

TEST_F(CarWindowTest, RightsGuardModifyAndDelete) {
    addCar("'京A1', '', '', '', '', '2024-01-01', '2024-01-01', '2024-01-01', '2024-01-01', '2024-01-01', 0, "
           "0, 0, 0");
    TfrmCar_M w(*ctx, prompter);
    // Without the modify and delete rights, the buttons do nothing and show nothing.
    ctx->session.rightModify = false;
    ctx->session.rightDelete = false;
    w.modifyButton()->click();
    w.deleteButton()->click();
    EXPECT_EQ(w.state(), TfrmCar_M::State::Browse);
    EXPECT_TRUE(prompter.shown.empty());

    ctx->session.rightDelete = true;
    // The first confirmation is answered no and the next yes.
    prompter.answers = {false, true};
    w.deleteButton()->click();
    EXPECT_EQ(text("SELECT count(*) FROM SCar"), "1");
    EXPECT_EQ(prompter.shown.back().text, QStringLiteral("确认要删除吗？该删除将不可恢复！"));
    EXPECT_EQ(prompter.shown.back().caption, QStringLiteral("删除"));
    w.deleteButton()->click();
    EXPECT_EQ(text("SELECT count(*) FROM SCar"), "0");
    EXPECT_EQ(w.grid()->rowCount(), 0);
    // An empty list: modify and delete do nothing; new works.
    ctx->session.rightModify = true;
    w.modifyButton()->click();
    w.deleteButton()->click();
    EXPECT_EQ(prompter.shown.size(), 2u);
    w.newButton()->click();
    EXPECT_EQ(w.state(), TfrmCar_M::State::New);
    // Cancel removes the entry row that New added.
    w.cancelButton()->click();
    EXPECT_EQ(w.grid()->rowCount(), 0);
}

TEST_F(CarWindowTest, ContextMenuOpensThePictureWindowsOfTheCurrentCar) {
    TfrmCar_M w(*ctx, prompter);
    QStringList opened;
    // Records each dialog by object name and title instead of running it.
    w.runDialog = [&](QDialog& d) { opened << d.objectName() + " " + d.windowTitle(); };
    QStringList captions;
    for (QAction* a : w.contextMenu()->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"图片管理 &I", "查看图片 &V", "图片列表 &L"}));
    // With no car in the list, the actions open nothing.
    for (QAction* a : w.contextMenu()->actions())
        a->trigger();
    EXPECT_TRUE(opened.isEmpty());

    addCar("'京A1', '', '', '', '', '2024-01-01', '2024-01-01', '2024-01-01', '2024-01-01', '2024-01-01', 0, "
           "0, 0, 0");
    // Ref reloads the grid, so the new car becomes the current one.
    w.Ref();
    for (QAction* a : w.contextMenu()->actions())
        a->trigger();
    // Picture management and the viewer are titled with the plate; the list has its own title.
    EXPECT_EQ(opened, (QStringList{"TfrmPic_M 京A1", "TfrmPic_V 京A1", "TfrmPic_List 图片列表"}));
}

TEST_F(CarWindowTest, MenuAndToolbarOpenTheCarWindows) {
    TfrmMain main(*ctx, prompter);
    // applyLogin enables the menu items the session may use.
    main.applyLogin();
    main.resize(1280, 720);
    main.show();
    for (const char* cls : {"TfrmCar_M", "TfrmCar_Q"}) {
        QString mnum;
        const auto& tree = menuTree();
        // Finds the menu position of the window class and turns it into the menu number that the
        // main window keys its actions by.
        for (std::size_t t = 0; t < tree.size(); ++t)
            for (std::size_t i = 0; i < tree[t].items.size(); ++i)
                if (tree[t].items[i].windowClass == cls)
                    mnum = QString::fromStdString(menuNumber(static_cast<int>(t), static_cast<int>(i)));
        ASSERT_NE(main.action(mnum), nullptr) << cls;
        EXPECT_TRUE(main.action(mnum)->isEnabled()) << cls;
        main.openItem(mnum);
        // The newest sub-window is the one just opened, and it is shown maximized.
        QMdiSubWindow* sub = main.mdiArea()->subWindowList().last();
        EXPECT_EQ(sub->widget()->objectName(), cls);
        EXPECT_TRUE(sub->isMaximized());
    }
    // The toolbar opens another car management window instead of reusing the one already open,
    // making three.
    main.toolButton(QStringLiteral("车辆管理"))->click();
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(main.mdiArea()->subWindowList().last()->widget()->objectName(), "TfrmCar_M");
}

// ---- TfrmCar_Q

class CarQueryWindowTest : public CarWindowTest {
protected:
    void SetUp() override {
        CarWindowTest::SetUp();
        // Three cars. 0001 has only digits in its plate, with a date and amounts set; the other
        // two leave their dates empty. Sorted by plate, they list as 0001, 京A2, 京A3.
        addCar("'0001', '自购', '0001', '一队', '王师傅', '2024-03-15', '2024-06-01', '', '', '', "
               "1234567800, 0, 1250, "
               "0");
        addCar("'京A2', '租用', '0002', '二队', '李师傅', '', '', '', '', '', 0, 0, 0, 0");
        addCar("'京A3', '自购', '0002', '二队', '王师傅', '', '', '', '', '', 0, 0, 0, 0");
        // A leading zero and a percent sign, to check that both survive the query and the export
        // as text.
        ctx->db.execute("UPDATE SCar SET FDJH = '00123', Remark = '50%' WHERE theNum = '0001'");
        // Export hands the written file to this opener instead of an outside program, and the path
        // is recorded.
        setExportOpener([this](const QString& file) {
            opened << file;
            return true;
        });
    }
    // The opener captures this fixture, so it is cleared before the fixture is destroyed.
    void TearDown() override { setExportOpener({}); }
    QStringList plates(TfrmCar_Q& q) {
        QStringList out;
        // Plates are read from the model rather than the view, so hidden columns make no
        // difference.
        for (int r = 0; r < q.model()->rowCount(); ++r)
            out << QString::fromStdString(q.model()->value(r, 0).toText());
        return out;
    }
    QStringList opened;
};

TEST_F(CarQueryWindowTest, TickedConditionsListCountAndExport) {
    TfrmCar_Q q(*ctx, prompter);
    EXPECT_EQ(q.windowTitle(), QStringLiteral("车辆查询"));
    EXPECT_FALSE(q.excelButton()->isEnabled());
    EXPECT_EQ(q.countLabel()->text(), QStringLiteral("车辆数量："));
    QStringList captions;
    for (int i = 0; i < 9; ++i)
        captions << q.filterBox(i)->text();
    EXPECT_EQ(captions, (QStringList{"车  牌  号", "品        牌", "型        号", "颜        色",
                                     "类        型", "加油卡号", "备        注", "车队名称", "驾  驶  员"}));

    // With nothing ticked, every car is listed.
    q.queryButton()->click();
    EXPECT_EQ(plates(q), (QStringList{"0001", "京A2", "京A3"}));
    EXPECT_EQ(q.countLabel()->text(), QStringLiteral("车辆数量：3"));
    EXPECT_TRUE(q.excelButton()->isEnabled());
    EXPECT_EQ(q.model()->columnCount(), 21);
    EXPECT_TRUE(q.grid()->isColumnHidden(20));
    EXPECT_EQ(q.grid()->columnWidth(5), 120); // 车架号

    // Typing ticks the box; choosing in a list ticks its box.
    QTest::keyClicks(static_cast<QLineEdit*>(q.filterControl(0)), "A");
    EXPECT_TRUE(q.filterBox(0)->isChecked());
    pick(static_cast<LookupBox*>(q.filterControl(8)), QStringLiteral("王师傅"));
    EXPECT_TRUE(q.filterBox(8)->isChecked());
    q.queryButton()->click();
    EXPECT_EQ(plates(q), (QStringList{"京A3"}));
    EXPECT_EQ(q.countLabel()->text(), QStringLiteral("车辆数量：1"));

    // A % is just a character.
    q.filterBox(0)->setChecked(false);
    q.filterBox(8)->setChecked(false);
    // The remark filter treats % as a plain character, so it finds only 0001, whose remark is 50%,
    // and not every car.
    QTest::keyClicks(static_cast<QLineEdit*>(q.filterControl(6)), "%");
    q.queryButton()->click();
    EXPECT_EQ(plates(q), (QStringList{"0001"}));

    // The workbook has a heading row, then a header row, then one row per car. Column 0 numbers
    // the rows, so each grid column sits one place further right.
    q.excelButton()->click();
    ASSERT_EQ(opened.size(), 1) << prompter.last().toStdString();
    EXPECT_TRUE(opened[0].contains(QStringLiteral("/车辆信息_")));
    const SheetData sheet = readSheet(opened[0].toStdString());
    EXPECT_EQ(sheet.headings.at(0), ctx->session.organisation.name + "车辆信息");
    ASSERT_EQ(sheet.rows.size(), 2u);
    EXPECT_EQ(sheet.rows[0][1], "车牌号");
    const std::vector<std::string>& car = sheet.rows[1];
    EXPECT_EQ(car[0], "1");
    EXPECT_EQ(car[1], "0001");       // a plate of digits stays text
    EXPECT_EQ(car[5], "00123");      // so does the engine number
    EXPECT_EQ(car[7], "2024-03-15"); // and a date
    // Amounts are exported as displayed: 123456.78 and 0.125 from the stored integers.
    EXPECT_EQ(car[12], "123456.78");
    EXPECT_EQ(car[14], "0.125");
    EXPECT_EQ(car[15], "0001");
    EXPECT_EQ(car[20], "50%");
}

TEST_F(CarQueryWindowTest, EmptyResultExportsHeadingsOnlyAndNeedsTheRight) {
    TfrmCar_Q q(*ctx, prompter);
    // A plate that nothing matches, ticked by hand.
    static_cast<QLineEdit*>(q.filterControl(0))->setText(QStringLiteral("无此车"));
    q.filterBox(0)->setChecked(true);
    q.queryButton()->click();
    EXPECT_EQ(q.countLabel()->text(), QStringLiteral("车辆数量：0"));
    // Without the export right, nothing is written or opened.
    ctx->session.rightExport = false;
    q.excelButton()->click();
    EXPECT_TRUE(opened.isEmpty());
    ctx->session.rightExport = true;
    q.excelButton()->click();
    ASSERT_EQ(opened.size(), 1);
    const SheetData sheet = readSheet(opened[0].toStdString());
    // Only the header row: the numbering column plus the twenty shown columns, 21 cells ending in
    // the remark caption.
    ASSERT_EQ(sheet.rows.size(), 1u);
    EXPECT_EQ(sheet.rows[0].size(), 21u);
    EXPECT_EQ(sheet.rows[0][20], "备注");
}

// ---- picture windows

class PictureWindowTest : public CarWindowTest {
protected:
    // Uses the same path derivation as the windows.
    PictureFiles filesOf(const std::string& plate) { return pictureFiles(ctx->home.imageDir(), plate); }
};

TEST_F(PictureWindowTest, UploadCopiesThePictureMakesItsThumbnailAndStaysInsideImage) {
    // The chosen file lies outside the picture folder, which does not exist yet, so uploading
    // creates it.
    const auto picked = dir.path() / "picked" / "photo.jpg";
    makeJpeg(picked, 640, 480);
    ASSERT_FALSE(std::filesystem::exists(ctx->home.imageDir()));

    // A plate with dots and a slash, to check that the file names cannot climb out of Image/.
    TfrmPic_M m(*ctx, prompter, "../x");
    EXPECT_EQ(m.windowTitle(), "../x");
    // The window opens at 700 by 600, with compression at 100 percent and at most four characters
    // in the field.
    EXPECT_EQ(m.size(), QSize(700, 600));
    EXPECT_EQ(m.percentField()->text(), "100");
    EXPECT_EQ(m.percentField()->maxLength(), 4);
    EXPECT_FALSE(m.uploadButton()->isEnabled());
    // Replaces the file dialog with the prepared path.
    m.openFile = [&] { return qpath(picked); };
    m.openButton()->click();
    EXPECT_TRUE(m.uploadButton()->isEnabled());
    EXPECT_EQ(m.imageLabel()->pixmap().size(), QSize(640, 480));
    // Upload copies the file byte for byte, as the equal sizes show, and writes a 200 by 200
    // thumbnail.
    m.uploadButton()->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("图片上传 成功！")});

    const PictureFiles f = m.files();
    EXPECT_EQ(f.picture.parent_path(), ctx->home.imageDir());
    EXPECT_EQ(sizeOf(f.picture), QSize(640, 480));
    EXPECT_EQ(std::filesystem::file_size(f.picture), std::filesystem::file_size(picked));
    EXPECT_EQ(sizeOf(f.thumbnail), QSize(200, 200));
    EXPECT_EQ(m.storedSize(), (PictureSize{640, 480}));
    // Only the picture and its thumbnail were written, both in Image/.
    std::vector<std::string> written;
    // Every JPEG under the test folder except the source file.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file() && e.path().extension() == ".jpg" && e.path() != picked)
            written.push_back(e.path().lexically_relative(dir.path()).string());
    std::sort(written.begin(), written.end());
    // The leading dot and the slash are written as %2E and %2F, so both files sit directly in
    // Image/. The thumbnail adds _YS.jpg to the picture's name.
    EXPECT_EQ(written, (std::vector<std::string>{"Image/%2E.%2Fx.jpg", "Image/%2E.%2Fx.jpg_YS.jpg"}));
}

TEST_F(PictureWindowTest, FailuresAreToldAndNeverPraised) {
    // A file that is not a JPEG is refused by the JPEG reader.
    const auto png = dir.path() / "not.jpg";
    QImage(20, 20, QImage::Format_RGB32).save(qpath(png), "PNG");
    TfrmPic_M m(*ctx, prompter, "京A1");
    m.openFile = [&] { return qpath(png); };
    m.openButton()->click();
    // One error is shown, and upload stays disabled.
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, "error");
    EXPECT_FALSE(m.uploadButton()->isEnabled());

    // A file where the picture folder should be: the upload fails, loudly.
    const auto picked = dir.path() / "good.jpg";
    makeJpeg(picked, 50, 40);
    // A plain file where the picture folder should be makes creating the folder fail.
    std::ofstream(ctx->home.imageDir()) << "in the way";
    m.openFile = [&] { return qpath(picked); };
    m.openButton()->click();
    m.uploadButton()->click();
    // Exactly two prompts, the earlier error and this failure, and no success message.
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[1].kind, "error");
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("图片上传 失败！")));
    EXPECT_FALSE(prompter.texts().contains(QStringLiteral("图片上传 成功！")));
}

TEST_F(PictureWindowTest, CompressScalesByTheIntegerRule) {
    struct Case {
        const char* percent;
        QSize expected;
        const char* message; // empty: nothing happens
    };
    // A 1000 by 750 picture scaled by a whole percent: 33 gives 1000*33/100 = 330 and 750*33/100 =
    // 247, with the half dropped. 0 and values over 100 are refused and leave the picture
    // unchanged; an empty field does nothing.
    const Case cases[] = {
        {"50", {500, 375}, "图片压缩 成功！"},
        {"33", {330, 247}, "图片压缩 成功！"},
        {"0", {1000, 750}, "压缩比例 不能为 0！请重新录入！"},
        {"150", {1000, 750}, "压缩比例 不能大于 100！压缩后的图片不能比原图大！"},
        {"", {1000, 750}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        prompter.shown.clear();
        const PictureFiles f = filesOf("京A1");
        // Each case starts from a fresh 1000 by 750 picture.
        makeJpeg(f.picture, 1000, 750);
        // A 13-byte text thumbnail. Its size afterwards shows that compressing leaves the
        // thumbnail alone.
        std::ofstream(f.thumbnail) << "old thumbnail";
        TfrmPic_M m(*ctx, prompter, "京A1");
        EXPECT_EQ(m.storedSize(), (PictureSize{1000, 750}));
        m.percentField()->setText(c.percent);
        m.compressButton()->click();
        EXPECT_EQ(sizeOf(f.picture), c.expected);
        // When nothing is shown, last() is empty, because shown was cleared.
        EXPECT_EQ(prompter.last(), QString::fromUtf8(c.message));
        // The remembered size follows the picture, or stays the same when the percent is refused.
        EXPECT_EQ(m.storedSize(), (PictureSize{c.expected.width(), c.expected.height()}));
        EXPECT_EQ(std::filesystem::file_size(f.thumbnail), 13u); // not rebuilt
    }
}

TEST_F(PictureWindowTest, DeleteRemovesPictureAndThumbnailOnce) {
    const PictureFiles f = filesOf("京A1");
    makeJpeg(f.picture, 300, 200);
    makeJpeg(f.thumbnail, 200, 200);
    TfrmPic_M m(*ctx, prompter, "京A1");
    // Both files are deleted with a single success message.
    m.deleteButton()->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("图片删除 成功！")});
    EXPECT_FALSE(std::filesystem::exists(f.picture));
    EXPECT_FALSE(std::filesystem::exists(f.thumbnail));
    // Nothing left to delete or compress.
    m.deleteButton()->click();
    m.percentField()->setText("50");
    m.compressButton()->click();
    EXPECT_EQ(prompter.shown.size(), 1u);

    // A viewer on a missing file keeps its 700 by 600 size and shows no image.
    TfrmPic_V v(QStringLiteral("京A1"), f.picture);
    EXPECT_EQ(v.size(), QSize(700, 600));
    EXPECT_TRUE(v.imageLabel()->pixmap().isNull());
    makeJpeg(f.picture, 900, 800);
    TfrmPic_V shown(QStringLiteral("京A1"), f.picture);
    EXPECT_EQ(shown.imageLabel()->pixmap().size(), QSize(900, 800)); // its own size
}

TEST_F(PictureWindowTest, GalleryPlacesBoxesScrollsAndOpensTheViewer) {
    // Nine cars, and only 京G5 has a thumbnail.
    for (int i = 1; i <= 9; ++i)
        ctx->db.execute("INSERT INTO SCar (theNum) VALUES (?)", {"京G" + std::to_string(i)});
    makeJpeg(filesOf("京G5").thumbnail, 200, 200);
    TfrmPic_List g(*ctx, prompter);
    QStringList viewed;
    // Records the viewer instead of running it.
    g.runDialog = [&](QDialog& d) { viewed << d.objectName() + " " + d.windowTitle(); };
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    EXPECT_EQ(g.windowTitle(), QStringLiteral("图片列表"));
    EXPECT_EQ(g.size(), QSize(960, 530));
    ASSERT_EQ(g.boxes().size(), 9u);
    // Boxes are 216 by 234, four to a row, 224 apart across and 240 apart down, starting at (16,
    // 8). The fourth box ends the first row at (688, 8), and the fifth starts the second row at
    // (16, 248).
    EXPECT_EQ(g.boxes()[4]->geometry(), QRect(16, 248, 216, 234));
    EXPECT_EQ(g.boxes()[4]->title(), QStringLiteral("京G5"));
    EXPECT_EQ(g.boxes()[3]->geometry().topLeft(), QPoint(688, 8));
    // The image label carries the car's ID in its object name and sits at (8, 16) inside its box.
    QLabel* image = g.imageAreas()[4];
    const std::int64_t id = ctx->db.scalar("SELECT ID FROM SCar WHERE theNum = '京G5'")->toInt();
    EXPECT_EQ(image->objectName(), QString("Img_%1").arg(id));
    EXPECT_EQ(image->geometry(), QRect(8, 16, 200, 200));
    EXPECT_FALSE(image->pixmap().isNull());
    // A car without a thumbnail shows an empty area.
    EXPECT_TRUE(g.imageAreas()[0]->pixmap().isNull());
    // Three rows do not fit in 530 pixels: the gallery scrolls.
    EXPECT_GT(g.scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(g.scrollArea()->horizontalScrollBar()->maximum(), 0);

    // Clicking the thumbnail opens the viewer, titled with that car's plate.
    QTest::mouseClick(image, Qt::LeftButton);
    EXPECT_EQ(viewed, QStringList{QStringLiteral("TfrmPic_V 京G5")});
    keep(g, "car_gallery");
}

// ---- rendering

TEST_F(CarWindowTest, CarWindowsRender) {
    addCar("'京A12345', '自购', '0001', '一队', '王师傅', '2024-05-01', '2024-06-01', '2024-07-01', "
           "'2024-08-01', "
           "'2020-01-01', 2580000000, 0, 1500, 1250000");
    addCar("'京B67890', '租用', '0002', '二队', '李师傅', '2025-02-01', '2024-12-01', '2024-09-15', "
           "'2026-01-01', "
           "'2022-06-18', 0, 35000000, 1200, 0");
    // Every text column is filled, so the screenshots show full rows.
    ctx->db.execute("UPDATE SCar SET thePP = '红旗', theXH = 'H5', theYS = '黑色', FDJH = '00123', "
                    "CJH = 'LFV2A21K8H3000123', Remark = '公务用车'");
    TfrmCar_M w(*ctx, prompter);
    w.resize(1280, 720);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    keep(w, "car_manage");
    // The Modify state is grabbed too, showing the pickers instead of plain fields.
    w.modifyButton()->click();
    keep(w, "car_modify");

    TfrmCar_Q q(*ctx, prompter);
    q.resize(1280, 720);
    q.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&q));
    q.queryButton()->click();
    EXPECT_EQ(q.model()->rowCount(), 2);
    keep(q, "car_query");

    // A picture for the first car, so the picture window renders an image.
    makeJpeg(pictureFiles(ctx->home.imageDir(), "京A12345").picture, 800, 600);
    TfrmPic_M m(*ctx, prompter, "京A12345");
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    keep(m, "car_picture");
}

} // namespace
