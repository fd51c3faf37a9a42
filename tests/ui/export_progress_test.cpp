// A long export shows the rows it will write and can be cancelled, however
// few rows the grid has fetched.
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "core/spreadsheet/reader.h"
#include "core/spreadsheet/sheetwriter.h"
#include "support.h"
#include "ui/data/exporting.h"
#include "ui/data/resultmodel.h"
#include "ui/vehicleuse/ddwindows.h"

using namespace korvane;
using namespace korvane::testing;

// Seeds 5000 trips and drives the trip query window's export and print actions while a
// zero-interval timer runs inside the export's own event processing. Because click() does not
// return until the export has ended, the timer callbacks are the only point where a test can read
// or cancel the progress dialog, remove the export folder, or ask for a new query mid-export. The
// opener hook records each finished file, and exports() lists what is really in the export folder,
// so a test can tell a file written from one handed to the user.
class ExportProgressTest : public WindowTest {
protected:
    void SetUp() override {
        setExportOpener([this](const QString& file) {
            opened << file;
            return true;
        });
        // One transaction around all 5000 inserts, so they commit together rather than one at a
        // time.
        Transaction tx(ctx->db);
        // theNum runs from 1405010000 (i = 0) to 1405014999, all on the same date.
        for (int i = 0; i < 5000; ++i)
            ctx->db.execute("INSERT INTO UDD (theDate, theNum, theDel, DDDate, M_GL, M_TC, M_QT, BCount, FCount, M_CB) "
                            "VALUES ('2014-05-01', ?, '否', '2014-05-01', 10000, 0, 0, 100, 150, 8000)",
                            {"14050" + std::to_string(10000 + i)});
        tx.commit();
    }
    void TearDown() override { setExportOpener({}); }

    // Watches the export's progress dialog from inside the export's event
    // processing; cancels it once it has passed cancelAt rows (0: never).
    struct Watch {
        // Both fields stay at -1 if no progress dialog was ever seen.
        int maximum = -1;
        int highest = -1;
    };
    Watch exportWatching(TfrmDD_Q& w, int cancelAt) {
        Watch seen;
        // An interval of 0 fires on each pass of the event loop, and here the loop only turns
        // while the export processes events.
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (auto* d : w.findChildren<QProgressDialog*>()) {
                seen.maximum = d->maximum();
                seen.highest = std::max(seen.highest, d->value());
                // A cancelAt of 0 turns cancelling off; otherwise the first dialog value at or
                // past it cancels.
                if (cancelAt > 0 && d->value() >= cancelAt)
                    d->cancel();
            }
        });
        timer.start();
        w.actionButton()->click();
        // seen was filled by reference from the timer while click() ran.
        return seen;
    }
    std::vector<std::filesystem::path> exports() const {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        // The error_code overload yields an empty list when the folder is missing instead of
        // throwing.
        for (const auto& e : std::filesystem::directory_iterator(home.exportDir(), ec))
            out.push_back(e.path());
        return out;
    }
    QStringList opened;
};

TEST_F(ExportProgressTest, ProgressCountsTheRowsToWriteNotTheRowsFetched) {
    TfrmDD_Q w(*ctx, prompter);
    w.queryButton()->click();
    ASSERT_LT(w.model()->rowCount(), 5000); // the grid fetched a first batch only
    const Watch seen = exportWatching(w, 0);
    // The dialog's range is all 5000 matched rows, not the partial count the model holds.
    EXPECT_EQ(seen.maximum, 5000);
    EXPECT_EQ(seen.highest, 5000);
    EXPECT_EQ(prompter.texts(), QStringList{});
    ASSERT_EQ(opened.size(), 1);
    // Exactly one file on disk, the same one whose path went to the opener.
    EXPECT_EQ(exports().size(), 1u);
}

TEST_F(ExportProgressTest, ACancelledExportLeavesNoFileAndNoMessage) {
    TfrmDD_Q w(*ctx, prompter);
    w.queryButton()->click();
    const Watch seen = exportWatching(w, 1024);
    // Cancelling is checked once per timer pass, so the value may run past 1024 before it takes
    // effect, but must not reach the end.
    EXPECT_GE(seen.highest, 1024);
    EXPECT_LT(seen.highest, 5000);
    EXPECT_EQ(opened.size(), 0);
    EXPECT_EQ(exports(), std::vector<std::filesystem::path>{});
    EXPECT_EQ(prompter.texts(), QStringList{});
}

TEST_F(ExportProgressTest, PrintingALongListAsksFirst) {
    TfrmDD_P w(*ctx, prompter);
    w.queryButton()->click();
    prompter.answers = {false};
    w.actionButton()->click(); // no preview: the answer was No
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, "question");
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("共有 5000 张单据"))) << prompter.last().toStdString();
}

TEST_F(ExportProgressTest, WhileItRunsTheWindowTakesNoQueryAndWritesTheFilterItBeganWith) {
    TfrmDD_Q w(*ctx, prompter);
    w.queryButton()->click();
    // Marks only the first seeded trip (i = 0), so a query filtered on this remark would return a
    // single row.
    ctx->db.execute("UPDATE UDD SET Remark = '一' WHERE theNum = '1405010000'");
    // queryEnabled starts true so the check fails unless the timer saw the button disabled; looked
    // makes the probe run only once.
    bool queryEnabled = true, looked = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (looked || w.findChildren<QProgressDialog*>().isEmpty())
            return;
        looked = true;
        queryEnabled = w.queryButton()->isEnabled();
        // Asked for anyway (a radio click or Enter would): nothing happens.
        w.setFilterValue(11, QStringLiteral("一")); // 备注
        w.runQuery();
    });
    timer.start();
    w.actionButton()->click();
    timer.stop();
    EXPECT_TRUE(looked);
    EXPECT_FALSE(queryEnabled);
    // The query button is enabled again once the export has returned.
    EXPECT_TRUE(w.queryButton()->isEnabled());
    EXPECT_EQ(w.model()->rowCount() > 1, true); // the list of before, not the one document
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(readSheet(opened[0].toStdString()).rows.size(), 5000u + 2); // headings, rows, 合计
    EXPECT_EQ(prompter.texts(), QStringList{});
}

TEST_F(ExportProgressTest, AFileThatCannotBeWrittenAtTheEndIsToldInTheOfficesWords) {
    TfrmDD_Q w(*ctx, prompter);
    w.queryButton()->click();
    // The export folder disappears while the rows are written: the file
    // cannot be closed into it.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The folder is removed on every pass while the dialog is up, so it is gone before the
        // file is closed.
        if (!w.findChildren<QProgressDialog*>().isEmpty())
            std::filesystem::remove_all(home.exportDir());
    });
    timer.start();
    w.actionButton()->click();
    timer.stop();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无法创建Xls文件，请确认是否安装EXCEL（文件夹不存在）")});
    EXPECT_EQ(opened.size(), 0);

    // A full disk: the writer's file is /dev/full.
    prompter.shown.clear();
    std::filesystem::create_directories(home.exportDir());
    const auto full = home.exportDir() / "full.xlsx";
    // Writes to /dev/full fail with no space left on the device, which runExport must report in
    // the disk-full wording.
    std::filesystem::create_symlink("/dev/full", full);
    // The callback ignores the path it is given and writes through the symlink instead.
    runExport(*ctx, prompter, &w, "测试", 10, [&](const std::filesystem::path&, const auto&) {
        SheetLayout layout;
        layout.title = "测试";
        layout.columns = {textColumn("名称")};
        SheetWriter writer;
        writer.open(full, layout);
        for (int i = 0; i < 100; ++i)
            writer.addRow({std::string("某某单位某某部门")});
        writer.finish();
    });
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无法创建Xls文件，请确认是否安装EXCEL（磁盘已满）")});
    // Whatever clean-up follows the failure must leave /dev/full itself in place.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}
