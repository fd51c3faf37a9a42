// The import dialogs: opening a sheet, importing it, the problems window,
// cancelling a long import, and the menu items that open them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <fstream>

#include "ui/app/mainwindow.h"
#include "ui/masterdata/importwindows.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::HasSubstr;

namespace {

const std::filesystem::path kFixtures = KORVANE_FIXTURES_DIR;

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

class ImportWindowTest : public korvane::testing::WindowTest {
protected:
    // Counts the rows of a table so a test can check what an import stored. The tests only pass
    // fixed table names, which go straight into the SQL.
    long long count(const std::string& table) {
        return ctx->db.scalar("SELECT count(*) FROM " + table)->toInt();
    }
    // Opens the file through "打开" as the clerk's file dialog would give it.
    void open(SheetImportWindow& w, const std::filesystem::path& file) {
        // The lambda stands in for the clerk's file dialog and returns this path, so clicking "打开"
        // reads the file with no dialog shown. The path is captured by value, so it is still valid
        // after open returns.
        w.openFile = [file] { return qpath(file); };
        w.openButton()->click();
    }
};

TEST_F(ImportWindowTest, TheThreeDialogsSayWhatTheyRead) {
    // Each case pairs a dialog with its expected title, the texts of its "instruction" labels in
    // order, and the widths of the first two grid columns after a sheet is opened.
    struct Case {
        std::unique_ptr<SheetImportWindow> window;
        QString title;
        QStringList instructions;
        int firstWidths[2];
    };
    Case cases[] = {
        {std::make_unique<TfrmP_D>(*ctx, prompter), "人员导入",
         {"打开的EXCEL文件的底部一定是Sheet1，表格头部顺序为部门名称、姓名、职务、联系方式、身份证号、住址、备注"},
         {100, 100}},
        {std::make_unique<TfrmDri_D>(*ctx, prompter), "驾驶员导入",
         {"打开的EXCEL文件的底部一定是Sheet1，表格头部顺序为姓名、职务、联系方式、身份证号、住址、驾照到期、备注"},
         {100, 80}},
        {std::make_unique<TfrmCar_D>(*ctx, prompter), "车辆导入",
         {"打开的EXCEL文件的底部一定是Sheet1，表格头部顺序为车牌号、品牌、型号、颜色、发动机号、车架号、",
          "年检到期、保险到期、保养到期、营运到期、购买日期、购车总款、月租金、公里成本、加油卡号、油卡余额、类型、"
          "车队名称、驾驶员、备注"},
         {70, 70}},
    };
    for (Case& c : cases) {
        SheetImportWindow& w = *c.window;
        EXPECT_EQ(w.windowTitle(), c.title);
        QStringList shown;
        // The car dialog spreads its heading order over two labels, so its case expects two texts
        // where the others expect one.
        for (QLabel* label : w.findChildren<QLabel*>(QStringLiteral("instruction")))
            shown << label->text();
        EXPECT_EQ(shown, c.instructions);
        EXPECT_EQ(w.dataGroup()->title(), QStringLiteral("EXCEL数据"));
        EXPECT_FALSE(w.importButton()->isEnabled());
        // Giving up in the file dialog changes nothing.
        w.openFile = [] { return QString(); };
        w.openButton()->click();
        EXPECT_FALSE(w.importButton()->isEnabled());

        // All three dialogs open the same persons.csv. So when the expected widths differ
        // (100/100, 100/80, 70/70), the difference comes from the dialog, not from the sheet.
        open(w, kFixtures / "persons.csv");
        EXPECT_EQ(w.grid()->columnWidth(0), c.firstWidths[0]) << c.title.toStdString();
        EXPECT_EQ(w.grid()->columnWidth(1), c.firstWidths[1]) << c.title.toStdString();
    }
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(ImportWindowTest, OpenShowsTheSheetAndImportStoresItAndCloses) {
    TfrmP_D w(*ctx, prompter);
    open(w, kFixtures / "persons.xls");
    EXPECT_EQ(w.dataGroup()->title(), QStringLiteral("EXCEL数据  共有 4 条数据"));
    EXPECT_EQ(w.grid()->model()->rowCount(), 4);
    EXPECT_EQ(w.grid()->model()->headerData(1, Qt::Horizontal), QStringLiteral("姓名"));
    // The first grid row is labelled 2, its row number in the sheet, with the headings on row 1.
    EXPECT_EQ(w.grid()->model()->headerData(0, Qt::Vertical), QStringLiteral("2")); // the sheet's own row
    // The cell keeps its trailing spaces, so the grid shows values exactly as read.
    EXPECT_EQ(w.grid()->model()->index(1, 1).data(), QStringLiteral("李四  "));
    ASSERT_TRUE(w.importButton()->isEnabled());

    w.importButton()->click();
    // A good import shows exactly one prompt, the success message with the stored count. The
    // dialog then ends as Accepted.
    EXPECT_EQ(prompter.texts(), QStringList{"成功导入人员数据 4 条！"});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(count("SPerson"), 4);
    // The department lists of the open windows follow at once.
    EXPECT_THAT(ctx->lookups.rows(LookupList::Department), ::testing::Contains("新部门"));
}

TEST_F(ImportWindowTest, ABadSheetListsItsProblemsToCopyAndStoresNothing) {
    TfrmCar_D w(*ctx, prompter);
    w.show();
    open(w, kFixtures / "cars_bad.csv");
    w.importButton()->click();
    // A failing import opens the problems window and shows no prompt. Each line names the sheet
    // row, the column and the rejected value, and SCar stays empty.
    ASSERT_NE(w.problemsWindow(), nullptr);
    EXPECT_TRUE(w.problemsWindow()->isVisible());
    EXPECT_TRUE(w.problemsList()->isReadOnly());
    EXPECT_EQ(w.problemsList()->toPlainText(),
              QStringLiteral("第 5 行“年检到期”：“2024-13-01”不是有效的日期（应为 yyyy-MM-dd，1900-01-01 至 2099-12-31）\n"
                             "第 9 行“购车总款”：“一万”不是有效的数字"));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(count("SCar"), 0);
    EXPECT_TRUE(w.isVisible()); // the clerk corrects the sheet and opens it again
}

TEST_F(ImportWindowTest, ALongImportCanBeCancelledAndStoresNothing) {
    TempDir dir;
    {
        std::ofstream csv(dir.path() / "many.csv", std::ios::binary);
        csv << "姓名,职务,联系方式,身份证号,住址,备注,驾照到期\n";
        // Writing kProgressFromRows + 500 rows makes the import run with a progress dialog.
        // whileImporting asserts that this dialog exists on every call.
        for (std::size_t i = 0; i < SheetImportWindow::kProgressFromRows + 500; ++i)
            csv << "司机" << i << ",,,,,,2025-01-01\n";
    }
    TfrmDri_D w(*ctx, prompter);
    w.show();
    open(w, dir.path() / "many.csv");
    int steps = 0;
    // whileImporting runs during the import and cancels on its fifth call. steps ending at exactly
    // 5 shows that no further call came after the cancel.
    w.whileImporting = [&] {
        ASSERT_NE(w.progressDialog(), nullptr);
        if (++steps == 5) // while storing, some rows in
            w.progressDialog()->cancel();
    };
    w.importButton()->click();
    EXPECT_EQ(steps, 5);
    // After a cancel, the progress dialog is gone and one prompt reports that nothing was
    // imported. SDri is empty and the dialog is not Accepted.
    EXPECT_EQ(w.progressDialog(), nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"导入已取消，没有导入任何数据。"});
    EXPECT_EQ(count("SDri"), 0);
    EXPECT_NE(w.result(), QDialog::Accepted);
}

TEST_F(ImportWindowTest, AnUnreadableFileIsNamedAndLeavesImportOff) {
    TempDir dir;
    std::ofstream(dir.path() / "headings.csv", std::ios::binary) << "车牌号,品牌\n";
    TfrmCar_D w(*ctx, prompter);
    open(w, kFixtures / "persons_garbled.xls");
    // An unreadable file gives a single "error" prompt that names the file and says it is damaged
    // (已损坏). Import stays disabled.
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("error"));
    EXPECT_THAT(prompter.last().toStdString(), HasSubstr("persons_garbled.xls"));
    EXPECT_THAT(prompter.last().toStdString(), HasSubstr("已损坏"));
    EXPECT_FALSE(w.importButton()->isEnabled());

    // A sheet with headings but no rows shows a count of 0 and leaves import disabled.
    open(w, dir.path() / "headings.csv"); // a sheet without rows
    EXPECT_EQ(w.dataGroup()->title(), QStringLiteral("EXCEL数据  共有 0 条数据"));
    EXPECT_FALSE(w.importButton()->isEnabled());
}

TEST_F(ImportWindowTest, MenuItemsOpenTheDialogs) {
    TfrmMain main(*ctx, prompter);
    main.applyLogin();
    // Each menu number is paired with the title its import dialog must show. All five entries must
    // be enabled after applyLogin.
    const std::pair<const char*, QString> items[] = {
        {"1106", "人员导入"}, {"1110", "驾驶员导入"}, {"1114", "车辆导入"},
        {"0301", "费用单导入"}, {"0501", "加油单导入"}};
    for (const auto& [mnum, title] : items) {
        ASSERT_TRUE(main.action(mnum)->isEnabled()) << mnum;
        main.openItem(mnum);
        // Opened modal, on top of the main window, and gone when closed.
        auto opened = main.findChildren<SheetImportWindow*>();
        ASSERT_EQ(opened.size(), 1) << mnum;
        EXPECT_TRUE(opened[0]->isModal());
        // The title is read before close, because the dialog is deleted after it.
        const QString shown = opened[0]->windowTitle();
        opened[0]->close();
        // Processing deferred deletions here removes the closed dialog from main's children.
        // Otherwise the next item's check for exactly one open dialog would also count this one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shown, title) << mnum;
    }
}

} // namespace
