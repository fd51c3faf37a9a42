// The expense and refuel import dialogs: what they say they read, and a CSV
// opened, imported and reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <fstream>

#include "ui/costs/costimportwindows.h"
#include "ui/support.h"

using namespace korvane;

namespace {

class CostImportWindowTest : public korvane::testing::WindowTest {
protected:
    // Every test here starts with card 卡1 and its car 京A1 both at 10000000, which is 1000.00 in
    // the ten-thousandths the balances are stored in.
    CostImportWindowTest() {
        ctx->db.executeScript("INSERT INTO SCNum (theNum, theYE) VALUES ('卡1', 10000000);"
                              "INSERT INTO SCar (theNum, YNum, YYE) VALUES ('京A1', '卡1', 10000000);");
    }
    // The file is written in binary mode so that the \n line ends reach it unchanged; each call
    // overwrites the same sheet.csv in the test's directory.
    std::filesystem::path csv(const std::string& content) {
        const auto file = dir.path() / "sheet.csv";
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }
    // Replacing openFile makes the open button load the given path without showing a file dialog.
    void open(SheetImportWindow& w, const std::filesystem::path& file) {
        w.openFile = [file] { return QString::fromStdString(file.string()); };
        w.openButton()->click();
    }
    // Takes the first value of the query's result as text, so numbers are compared as their
    // decimal strings.
    std::string text(const std::string& sql) { return ctx->db.scalar(sql)->toText(); }
};

TEST_F(CostImportWindowTest, BothDialogsImportASheetAndReportTheCount) {
    // Each case holds one dialog's expected title, its instruction, the column widths after
    // loading, the sheet to load, and the closing report.
    struct Case {
        std::unique_ptr<SheetImportWindow> window;
        QString title;
        QString instruction;
        std::vector<int> widths;
        std::string sheet;
        QString done;
    };
    // The expense sheet's 京Z9 row names a car the fixture doesn't have, and the expected report
    // counts 2 of its 3 rows; the refuel row charges 260 to card 卡1.
    Case cases[] = {
        {std::make_unique<TfrmFY_D>(*ctx, prompter), "费用单导入",
         "打开的EXCEL文件的底部一定是Sheet1，表格头部顺序为费用日期、车队名称、车牌号、驾驶员、里程表数、费用名称、"
         "付费金额、付费方式、备注",
         {80, 100, 100, 100, 80, 100, 80, 100, 100},
         "费用日期,车队名称,车牌号,驾驶员,里程表数,费用名称,付费金额,付费方式,备注\n"
         "2024-03-14,一队,京A1,王师傅,12000,停车费,35.5,现金,\n"
         "2024-03-14,一队,京Z9,王师傅,12000,停车费,35.5,现金,\n"
         "2024-03-15,一队,京A1,王师傅,12010,停车费,10,现金,\n",
         "成功导入费用数据 2 条！"},
        {std::make_unique<TfrmJY_D>(*ctx, prompter), "加油单导入",
         "打开的EXCEL文件的底部一定是Sheet1，表格头部顺序为加油日期、车队名称、车牌号、驾驶员、里程表数、油品、单价、"
         "数量、金额、类型、加油卡号、付费方式、加油站、备注",
         std::vector<int>(14, 80),
         "加油日期,车队名称,车牌号,驾驶员,里程表数,油品,单价,数量,金额,类型,加油卡号,付费方式,加油站,备注\n"
         "2024-03-14,一队,京A1,王师傅,12000,92#,6.5,40,260,加油卡,卡1,,东站,\n",
         "成功导入加油数据 1 条！"},
    };
    for (Case& c : cases) {
        // The trace names the dialog in any failure, since both cases run the same assertions.
        SCOPED_TRACE(c.title.toStdString());
        // Messages from the previous case are cleared, so texts() holds only this import's report.
        prompter.shown.clear();
        SheetImportWindow& w = *c.window;
        EXPECT_EQ(w.windowTitle(), c.title);
        QStringList shown;
        for (QLabel* label : w.findChildren<QLabel*>(QStringLiteral("instruction")))
            shown << label->text();
        // Exactly one label named instruction must exist, and it must carry the whole text.
        EXPECT_EQ(shown, QStringList{c.instruction});
        // Import stays disabled until a sheet has been opened.
        EXPECT_FALSE(w.importButton()->isEnabled());

        open(w, csv(c.sheet));
        const int rows = w.grid()->model()->rowCount();
        // The group title's count is checked against the grid's own row count, whatever number of
        // rows was loaded.
        EXPECT_EQ(w.dataGroup()->title(), QStringLiteral("EXCEL数据  共有 %1 条数据").arg(rows));
        std::vector<int> widths;
        for (int col = 0; col < w.grid()->model()->columnCount(); ++col)
            widths.push_back(w.grid()->columnWidth(col));
        EXPECT_EQ(widths, c.widths);
        ASSERT_TRUE(w.importButton()->isEnabled());
        w.importButton()->click();
        EXPECT_EQ(prompter.texts(), QStringList{c.done});
        // A successful import accepts the dialog.
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    // Entered by the logged-in user on the login date.
    EXPECT_EQ(text("SELECT group_concat(theNum || '/' || UName, ' ') FROM UFY"),
              "2403150001/系统管理员 2403150002/系统管理员");
    // Numbering runs per table: UFY's two rows got 2403150001 and 2403150002, while UJY's single
    // row is again 2403150001.
    EXPECT_EQ(text("SELECT theNum || '/' || UName FROM UJY"), "2403150001/系统管理员");
    // The new expense name and payment method reach the drop-downs at once.
    EXPECT_THAT(ctx->lookups.rows(LookupList::Expense), ::testing::Contains("停车费"));
    EXPECT_THAT(ctx->lookups.rows(LookupList::PayType), ::testing::Contains("现金"));
    // 260 is taken off the card: 10000000 − 2600000 = 7400000, and the bound car's copy in SCar
    // follows.
    EXPECT_EQ(text("SELECT theYE FROM SCNum"), "7400000");
    EXPECT_EQ(text("SELECT YYE FROM SCar"), "7400000");
}

TEST_F(CostImportWindowTest, ABadRefuelSheetListsItsProblemsAndLeavesTheBalances) {
    TfrmJY_D w(*ctx, prompter);
    w.show();
    open(w, csv("加油日期,车队名称,车牌号,驾驶员,里程表数,油品,单价,数量,金额,类型,加油卡号,付费方式,加油站,备注\n"
                "2024-03-14,一队,京A1,王师傅,12000,92#,6.5,40,260,加油卡,卡1,,东站,\n"
                "2024-02-30,一队,京A1,王师傅,12000,92#,6.5,40,260,加油卡,卡1,,东站,\n"
                "2024-03-14,一队,京A1,王师傅,12000,92#,6.5,40,二百六,加油卡,卡1,,东站,\n"));
    // Data row 2 is valid, row 3 has 2024-02-30, a date that doesn't exist, and row 4 has the
    // amount 二百六, which is not a number.
    w.importButton()->click();
    ASSERT_NE(w.problemsWindow(), nullptr);
    // The header counts as row 1, so the first data row is row 2; each problem names its row, the
    // column header and the bad value.
    EXPECT_EQ(w.problemsList()->toPlainText(),
              QStringLiteral("第 3 行“加油日期”：“2024-02-30”不是有效的日期（应为 yyyy-MM-dd，1900-01-01 至 2099-12-31）\n"
                             "第 4 行“金额”：“二百六”不是有效的数字"));
    EXPECT_TRUE(prompter.shown.empty());
    // Nothing is written, not even the valid row 2, and the card keeps 10000000; the dialog stays
    // open instead of being accepted.
    EXPECT_EQ(text("SELECT count(*) FROM UJY"), "0");
    EXPECT_EQ(text("SELECT theYE FROM SCNum"), "10000000");
    EXPECT_TRUE(w.isVisible());
}

} // namespace
