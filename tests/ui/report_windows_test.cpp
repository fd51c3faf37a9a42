// The report windows: "统计", the grouped grid and its footer, and the
// export right only the operation report asks for.
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <memory>

#include "core/exports/listexports.h"
#include "ui/app/windows.h"
#include "ui/data/doclistwindow.h"
#include "ui/data/exporting.h"
#include "ui/reports/reportwindows.h"
#include "ui/support.h"

using namespace korvane;

// Each test replaces the export opener with one that records the file and reports success, so no
// other program is started, and stores two expense documents of 12.5 each for one car, driver and
// item.
class ReportWindowTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        setExportOpener([this](const QString& file) {
            opened << file;
            return true;
        });
        for (const char* num : {"1", "2"})
            ctx->db.execute("INSERT INTO UFY (theDate, theNum, theDel, FYDate, CarNum, DName, FYName, MType, M_FY) "
                            "VALUES ('2024-03-10', ?, '否', '2024-03-10', '京A1', '王师傅', '停车', '现金', 125000)",
                            {num});
    }
    // An empty function clears the opener set in SetUp.
    void TearDown() override { setExportOpener({}); }
    QStringList opened;
};

TEST_F(ReportWindowTest, GroupsTheDocumentsAndExportsForEveryUserButTheOperationReport) {
    // Without the export right, the fee report still exports and opens one file.
    ctx->session.rightExport = false;
    TfrmBB_FY w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("费用报表"));
    EXPECT_EQ(w.queryButton()->text(), QStringLiteral("统计"));
    w.queryButton()->click();
    ASSERT_EQ(w.grid()->model()->rowCount(), 1);
    // Both documents fold into one row: count 2 and 12.5 + 12.5 = 25.00.
    EXPECT_EQ(w.grid()->model()->index(0, 4).data().toString(), "2");
    EXPECT_EQ(w.grid()->model()->index(0, 5).data().toString(), "25.00");
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("费用次数：2"));
    EXPECT_EQ(w.totalLabels()[0]->text(), QStringLiteral("付费金额：25.00"));
    w.exportButton()->click();
    EXPECT_EQ(opened.size(), 1);

    // Only the operation report checks the right, so here the click does nothing.
    TfrmBB_YY operations(*ctx, prompter);
    operations.queryButton()->click();
    operations.exportButton()->click();
    EXPECT_EQ(opened.size(), 1); // no right, no export, no message
    EXPECT_TRUE(prompter.shown.empty());
}

// korvane-admin export finds each list by its window's class: the window
// of that class lists, totals and exports the same description.
TEST_F(ReportWindowTest, EveryExportOfTheAdminToolIsItsWindowsList) {
    // Each list the admin tool exports is matched to a window built by the factory of its class.
    for (const ExportableList& e : exportableLists()) {
        const WindowFactory* factory = findWindowFactory(e.windowClass);
        ASSERT_NE(factory, nullptr) << e.windowClass;
        // The factory is called with no parent, so the unique_ptr owns and deletes each window.
        std::unique_ptr<QWidget> window((*factory)(*ctx, prompter, nullptr));
        auto* list = qobject_cast<DocListWindow*>(window.get());
        ASSERT_NE(list, nullptr) << e.windowClass;
        EXPECT_EQ(window->windowTitle().toStdString(), e.caption);
        // An empty filter compares the base query SQL and the totals SQL of both descriptions.
        const Filter none;
        EXPECT_EQ(querySql(list->kind(), none), querySql(*e.kind, none)) << e.windowClass;
        EXPECT_EQ(totalsSql(list->kind(), none), totalsSql(*e.kind, none)) << e.windowClass;
        EXPECT_EQ(list->kind().exportTitle, e.kind->exportTitle) << e.windowClass;
        EXPECT_EQ(list->kind().exportAppendix, e.kind->exportAppendix) << e.windowClass;
    }
}
