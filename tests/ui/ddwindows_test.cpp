/*
 * Drives the trip entry dialog TfrmDD_In and the trip list export of TfrmDD_Q against a seeded
 * database and a scripted prompter, whose queued answers settle each question the dialogs ask. The
 * trip fixture seeds lookup rows and one trip of car 京A1, from which new trips take their proposed
 * readings and driver. The export fixture swaps the file opener for one that only records the file
 * name, and puts the default back afterwards.
 */
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <fstream>

#include "core/spreadsheet/reader.h"
#include "ui/data/exporting.h"
#include "ui/data/lookupbox.h"
#include "ui/data/resultmodel.h"
#include "ui/masterdata/finddialogs.h"
#include "ui/vehicleuse/ddinwindow.h"
#include "ui/vehicleuse/ddwindows.h"
#include "ui/support.h"

using namespace korvane;

class TripFormTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        // The seeded trip of 京A1 ends at reading 12345 with 李师傅, the values a new trip of that car
        // proposes. 京A2 has no trip and an M_CB of 0.
        ctx->db.executeScript(
            "INSERT INTO SDType (DName) VALUES ('公出'), ('私用');"
            "INSERT INTO SFleet (FName) VALUES ('一队');"
            "INSERT INTO SCar (theNum, FName, M_CB) VALUES ('京A1', '一队', 8000), ('京A2', '一队', 0);"
            "INSERT INTO SDri (DName) VALUES ('王师傅'), ('李师傅');"
            "INSERT INTO SDepartment (DName) VALUES ('办公室');"
            "INSERT INTO SPerson (DName, PName) VALUES ('办公室', '张三');"
            "INSERT INTO SAdd (DName, thePY) VALUES ('天津', 'TJ');"
            "INSERT INTO UDD (theDate, theNum, theDel, CarNum, FCount, DName) "
            "VALUES ('2024-03-01', '2403010001', '否', '京A1', 12345, '李师傅');");
    }
    // Emitting activated stands in for a user's choice, which setCurrentIndex alone does not
    // signal in Qt; the form's proposals follow that signal.
    static void pick(LookupBox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }
    // An ordinary trip on the form, ready to save.
    void fillTrip(TfrmDD_In& form) {
        pick(form.kind, QStringLiteral("私用"));
        pick(form.fleet, QStringLiteral("一队"));
        pick(form.car, QStringLiteral("京A1"));
    }
    // Block count of the first page of each layout handed to the previewer.
    std::vector<int> previews;
};

TEST_F(TripFormTest, NewTripTakesTheCarsProposalsAndAsksToContinue) {
    TfrmDD_In form(*ctx, prompter);
    form.previewer = [&](const PageLayout& layout) { previews.push_back(int(layout.pages.at(0).blocks.size())); };
    form.show();
    EXPECT_EQ(form.fromHour->value(), 9);
    EXPECT_EQ(form.backHour->value(), 10);
    EXPECT_EQ(form.useDate->date(), QDate(2024, 3, 15));
    fillTrip(form);
    // The start reading is the last trip's end reading, 12345, and the return reading is one more,
    // 12346.
    EXPECT_EQ(form.startReading->text(), "12345");
    EXPECT_EQ(form.returnReading->text(), "12346");
    EXPECT_EQ(form.driver->value(), QStringLiteral("李师傅"));
    // A car without trips proposes 0 and clears the driver.
    pick(form.car, QStringLiteral("京A2"));
    EXPECT_EQ(form.startReading->text(), "0");
    EXPECT_EQ(form.returnReading->text(), "1");
    EXPECT_EQ(form.driver->value(), QString());
    pick(form.car, QStringLiteral("京A1"));
    form.fromPlace->setText(QStringLiteral("本单位"));
    EXPECT_EQ(form.backPlace->text(), QStringLiteral("本单位"));

    // The first save answers yes to continuing, which clears the form for a new trip in the same
    // dialog. The second answers no, which closes the dialog as accepted.
    prompter.answers = {true, false};
    form.saveButton->click();
    EXPECT_EQ(prompter.texts().mid(0, 2),
              (QStringList{QStringLiteral("用车单 新增 保存成功！"), QStringLiteral("确认继续 新增用车单吗？")}));
    EXPECT_EQ(prompter.shown[1].caption, QStringLiteral("信息提示"));
    EXPECT_EQ(previews, std::vector<int>{1});
    EXPECT_EQ(form.newNumber(), "2403150001");
    EXPECT_TRUE(form.kind->value().isEmpty()); // a fresh document in the same dialog
    fillTrip(form);
    form.saveButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Both trips take numbers on 2024-03-15, one after the other, and the second copies the car's
    // M_CB of 8000.
    EXPECT_EQ(ctx->db.scalar("SELECT group_concat(theNum) FROM UDD WHERE theDate = '2024-03-15'")->toText(),
              "2403150001,2403150002");
    EXPECT_EQ(ctx->db.scalar("SELECT M_CB FROM UDD WHERE theNum = '2403150002'")->toInt(), 8000);
}

TEST_F(TripFormTest, TheUserListFollowsTheDepartmentShown) {
    TfrmDD_In form(*ctx, prompter);
    form.show();
    pick(form.department, QStringLiteral("办公室"));
    // Another window loads the shared person list for another department.
    ctx->lookups.load(LookupList::Person, "车队");
    // The shared list now holds the other department's people, so the box is empty until its popup
    // reloads it for the department shown.
    EXPECT_EQ(form.user->count(), 0);
    form.user->showPopup();
    ASSERT_EQ(form.user->count(), 1);
    EXPECT_EQ(form.user->itemText(0), QStringLiteral("张三"));
    form.user->hidePopup();
}

TEST_F(TripFormTest, RefusalsNameTheFieldAndKeepEverything) {
    TfrmDD_In form(*ctx, prompter);
    form.show();
    QApplication::setActiveWindow(&form);
    struct Case {
        std::function<void()> set;
        QString message;
        QWidget* focus;
    } cases[] = {
        {[] {}, QStringLiteral("用车类型 不能为空！请选择 用车类型！"), form.kind},
        {[&] { fillTrip(form); form.tolls->setText("1.2.3"); }, QStringLiteral("路桥费 不是有效的金额：1.2.3"),
         form.tolls},
        {[&] { form.tolls->setText("1.5"); form.returnReading->setText("100"); },
         QStringLiteral("出发里程数 不能大于 返回里程数！请重新录入 出发里程数和返回里程数！"), form.startReading},
    };
    // The cases run in order on one form, each adding to the last. First an empty form, then a
    // trip with bad tolls, then good tolls with a return reading of 100 below the start of 12345.
    // Each refusal must put the focus on the field it names.
    for (const auto& c : cases) {
        c.set();
        form.saveButton->click();
        EXPECT_EQ(prompter.last(), c.message);
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.message.toStdString();
    }
    // Only the seeded trip is stored, and the dialog stays open.
    EXPECT_EQ(ctx->db.scalar("SELECT count(*) FROM UDD")->toInt(), 1);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(TripFormTest, ModifyingLoadsTheTripAndKeepsReadingsWhenTheCarChanges) {
    // Completes the seeded trip so the form can load it and save it changed only in its car.
    const auto id = ctx->db.scalar("SELECT ID FROM UDD")->toInt();
    ctx->db.execute("UPDATE UDD SET DDType = '私用', CDName = '一队', BCount = 12000, BDate = '2024-03-01', "
                    "FDate = '2024-03-01', BTime = 8, FTime = 9, DDDate = '2024-03-01' WHERE ID = ?",
                    {static_cast<long long>(id)});
    TfrmDD_In form(*ctx, prompter);
    form.setDocumentKey(id);
    form.show();
    EXPECT_EQ(form.startReading->text(), "12000");
    EXPECT_EQ(form.returnReading->text(), "12345");
    // When modifying, picking another car keeps the loaded start reading and driver instead of
    // proposing the new car's own.
    pick(form.car, QStringLiteral("京A2"));
    EXPECT_EQ(form.startReading->text(), "12000");
    EXPECT_EQ(form.driver->value(), QStringLiteral("李师傅"));
    form.saveButton->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("用车单 修改 保存成功！"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The saved row keeps its number and takes the new car.
    EXPECT_EQ(ctx->db.scalar("SELECT theNum || CarNum FROM UDD")->toText(), "2403010001京A2");
}

TEST_F(TripFormTest, MoreDestinationsAppendsThePickedAddress) {
    TfrmDD_In form(*ctx, prompter);
    form.show();
    form.destination->setText(QStringLiteral("北京"));
    // The finder is modal, so the zero-delay timer runs inside its event loop. It selects the last
    // address row and loads it.
    QTimer::singleShot(0, [] {
        auto* finder = qobject_cast<TfrmFindAdd*>(QApplication::activeModalWidget());
        ASSERT_NE(finder, nullptr);
        finder->grid()->setCurrentCell(finder->grid()->rowCount() - 1, 0);
        finder->myLoad();
    });
    form.moreDestinations->click();
    // The picked address is appended to the typed one, with a separator between them.
    EXPECT_EQ(form.destination->text(), QStringLiteral("北京，天津"));
}

TEST_F(TripFormTest, TripFromAnApplicationMarksItUsedOnce) {
    // An application not yet used, with theYC 否.
    ctx->db.execute("INSERT INTO USQ (theNum, theDel, theSH, theYC) VALUES ('2403100001', '否', '是', '否')");
    TripForm prefill;
    prefill.useDate = prefill.fromDate = prefill.backDate = Date{2024, 3, 16};
    prefill.kind = "私用";
    prefill.fleet = "一队";
    prefill.car = "京A2";
    prefill.driver = "王师傅";
    prefill.startReading = "5";
    prefill.returnReading = "7";
    TfrmDD_In form(*ctx, prompter);
    form.previewer = [](const PageLayout&) {};
    form.setFromApplication("2403100001", prefill);
    form.show();
    EXPECT_EQ(form.car->value(), QStringLiteral("京A2"));
    EXPECT_EQ(form.startReading->text(), "5");
    // Answers yes to continuing, so the form stays open for a second trip.
    prompter.answers = {true, false};
    form.saveButton->click();
    // The save marks the application used, with the trip's date.
    EXPECT_EQ(ctx->db.scalar("SELECT theYC || YCDate FROM USQ")->toText(), "是2024-03-16");
    // Reset to 否 so the test can show that the second trip, saved after continuing, does not mark
    // it again; with the seed that makes three trips.
    ctx->db.execute("UPDATE USQ SET theYC = '否'");
    fillTrip(form);
    form.saveButton->click();
    EXPECT_EQ(ctx->db.scalar("SELECT theYC FROM USQ")->toText(), "否");
    EXPECT_EQ(ctx->db.scalar("SELECT count(*) FROM UDD")->toInt(), 3);
}

class TripExportTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        // Records each file the export would open and reports success.
        setExportOpener([this](const QString& file) {
            opened << file;
            return true;
        });
    }
    // An empty opener puts the default back for later tests.
    void TearDown() override { setExportOpener({}); }
    QStringList opened;
};

TEST_F(TripExportTest, ExportKeepsNumbersAsTextAndAddsTheTotals) {
    // Three trips, each running 100 to 150 on the reading, one with a leading-zero number.
    for (auto [num, gl] : {std::pair{"1405010004", 100000}, std::pair{"1405010005", 25000},
                           std::pair{"0405010001", 0}})
        ctx->db.execute("INSERT INTO UDD (theDate, theNum, theDel, DDDate, BT, M_GL, M_TC, M_QT, BCount, FCount, M_CB) "
                        "VALUES ('2014-05-01', ?, '否', '2014-05-01', '09:00', ?, 0, 0, 100, 150, 8000)",
                        {num, gl});
    TfrmDD_Q w(*ctx, prompter);
    w.queryButton()->click();
    w.actionButton()->click();
    ASSERT_EQ(opened.size(), 1) << prompter.last().toStdString();
    EXPECT_TRUE(opened[0].startsWith(QString::fromStdString(ctx->home.exportDir().string()) + QStringLiteral("/用车表_")));
    SheetData sheet = readSheet(opened[0].toStdString());
    ASSERT_EQ(sheet.rows.size(), 5u); // headings, three documents, 合计
    EXPECT_EQ(sheet.headings[0], ctx->session.organisation.name + "用车表");
    EXPECT_EQ(sheet.rows[0][0], "序号");
    EXPECT_EQ(sheet.rows[0][28], "备注");
    EXPECT_EQ(sheet.rows[1][1], "1405010005");
    EXPECT_EQ(sheet.rows[3][1], "0405010001"); // text, not the number 405010001
    EXPECT_EQ(sheet.rows[1][2], "2014-05-01");
    EXPECT_EQ(sheet.rows[1][16], "09:00");
    EXPECT_EQ(sheet.rows[4][0], "合计");
    // The totals row sums the listed rows: stored M_GL of 100000 + 25000 + 0 is shown as 12.5, and
    // three distances of 50 make 150.
    EXPECT_EQ(sheet.rows[4][10], "12.5"); // 路桥费
    EXPECT_EQ(sheet.rows[4][24], "150");  // 里程数
    EXPECT_EQ(sheet.rows[4][25], "120");  // 成本费
}

// Without the export right nothing is written. With it, an empty list still gives the headings row
// and the totals row.
TEST_F(TripExportTest, NoRightNoExportAndAnEmptyListHasHeadingsAndTotals) {
    TfrmDD_Q w(*ctx, prompter);
    w.queryButton()->click();
    ctx->session.rightExport = false;
    w.actionButton()->click();
    EXPECT_TRUE(opened.isEmpty());
    ctx->session.rightExport = true;
    w.actionButton()->click();
    ASSERT_EQ(opened.size(), 1);
    SheetData sheet = readSheet(opened[0].toStdString());
    ASSERT_EQ(sheet.rows.size(), 2u);
    EXPECT_EQ(sheet.rows[1][0], "合计");
}

TEST_F(TripExportTest, AFileThatCannotBeMadeIsTold) {
    std::filesystem::create_directories(ctx->home.root());
    // A plain file at the export folder's path keeps the folder from being created.
    std::ofstream(ctx->home.exportDir()) << "a file where the folder should be";
    TfrmDD_Q w(*ctx, prompter);
    w.queryButton()->click();
    w.actionButton()->click();
    EXPECT_TRUE(opened.isEmpty());
    // The office's message, and the cause.
    EXPECT_EQ(prompter.last(), QStringLiteral("无法创建Xls文件，请确认是否安装EXCEL（文件夹不存在）"));
}
