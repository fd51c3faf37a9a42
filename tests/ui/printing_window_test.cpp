/*
 * Checks the print preview window on a layout built from four vehicle-use rows: it must show both
 * pages, offer the PDF export action on its toolbar, and handle a cancelled, a successful and a
 * failing export. The tests replace the file dialog with a lambda and read messages back from the
 * test prompter. A written PDF is checked with the external pdfinfo tool. A second test shows that
 * a failing selection reports the database error and opens no preview.
 */
#include <QAction>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QToolBar>

#include "core/db/filter.h"
#include "core/printing/printforms.h"
#include "ui/printing/printpreview.h"
#include "ui/support.h"

using namespace korvane;

class PrintPreviewTest : public korvane::testing::WindowTest {
protected:
    // Inserts four rows numbered 2403150001 to 2403150004 on one date and lays them out. The tests
    // expect this to give two pages.
    PageLayout fourVehicleUses() {
        for (int i = 1; i <= 4; ++i)
            ctx->db.execute(
                "INSERT INTO UDD (theNum, theDel, DDDate, UName) VALUES (?, '否', '2024-03-15', '张三')",
                {"240315000" + std::to_string(i)});
        return PrintDD(ctx->db, Filter(), "2024-03-15 10:00");
    }
};

TEST_F(PrintPreviewTest, ShowsEveryPageAndExportsThemAsPdf) {
    PageLayout layout = fourVehicleUses();
    ASSERT_EQ(layout.pages.size(), 2u);
    PrintPreviewWindow window(*ctx, prompter, layout);
    window.show();
    auto* preview = window.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    preview->updatePreview();
    EXPECT_EQ(preview->pageCount(), 2);

    auto* bar = window.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->actions().contains(window.exportPdfAction()));
    EXPECT_EQ(window.exportPdfAction()->text(), QStringLiteral("导出PDF"));

    const QString folder = QString::fromStdString(dir.path().string());
    struct Case {
        QString chosen;  // what the file dialog answers; empty = cancelled
        QString written; // the file expected afterwards; empty = none
        QString kind;    // the message shown; empty = none
        QString message;
    } cases[] = {
        {"", "", "", ""},
        {folder + "/forms", folder + "/forms.pdf", "information", "已导出PDF文件：" + folder + "/forms.pdf"},
        {folder + "/missing/forms.pdf", "", "error", "无法写入文件：" + folder + "/missing/forms.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // Cleared before every case, so each case counts only the messages of its own export.
        prompter.shown.clear();
        QString suggested;
        // Stands in for the file dialog. It records the path the window suggests and answers with
        // the case's choice, so no modal dialog blocks the test.
        window.setFileChooser([&](QWidget*, const QString& s) {
            suggested = s;
            return c.chosen;
        });
        window.exportPdfAction()->trigger();
        // The dialog proposes the home's export folder.
        EXPECT_TRUE(suggested.startsWith(QString::fromStdString(home.exportDir().string())))
            << suggested.toStdString();
        EXPECT_TRUE(suggested.endsWith(".pdf"));
        if (c.kind.isEmpty()) {
            EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
        } else {
            ASSERT_EQ(prompter.shown.size(), 1u);
            EXPECT_EQ(prompter.shown[0].kind, c.kind);
            EXPECT_EQ(prompter.shown[0].text, c.message);
        }
        if (!c.written.isEmpty()) {
            // Two pages, as in the preview.
            QProcess info;
            // The page count is read from pdfinfo's "Pages:" line, so the tool must be installed
            // for this check to pass.
            info.start("pdfinfo", {c.written});
            ASSERT_TRUE(info.waitForFinished());
            EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                            .contains(QRegularExpression("Pages:\\s+2\\n")));
        }
    }
}

TEST_F(PrintPreviewTest, AFailingSelectionShowsTheDatabaseErrorAndNoPreview) {
    Filter broken;
    // The column does not exist, so running the query fails.
    broken.add("NoSuchColumn = ?", {"1"});
    // The layout is built inside printWithPreview through this lambda, so its failure is reported
    // by printWithPreview rather than thrown into the test.
    bool shown = printWithPreview(*ctx, prompter, nullptr,
                                  [&](Database& db) { return PrintDD(db, broken, "2024-03-15 10:00"); });
    EXPECT_FALSE(shown);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, "error");
    EXPECT_TRUE(prompter.shown[0].text.contains("NoSuchColumn")) << prompter.last().toStdString();
}
