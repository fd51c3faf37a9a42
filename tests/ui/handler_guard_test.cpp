// A database failure inside a window's handler (a drop-down's change, a
// load on showing, a save, the list reading on as it scrolls) reaches the
// user as one error box and a line in the failure log; the window stays
// and does its work once the cause is gone.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "core/vehicleuse/ddkind.h"
#include "ui/access/loginwindow.h"
#include "ui/data/doclistwindow.h"
#include "ui/data/lookupbox.h"
#include "ui/data/resultmodel.h"
#include "ui/masterdata/finddialogs.h"
#include "ui/support.h"
#include "ui/vehicleuse/ddinwindow.h"

using namespace korvane;

namespace {

// Breaks the database under a window's handlers, one at a time, by renaming a table or adding a
// rejecting trigger, and checks that each failure shows one error box titled kAppTitle and adds
// one log line naming both the error and its statement. Each case then restores the database and
// repeats the same action, which must now succeed without a box, so the window is shown to work
// on. Separate tests cover a list whose row fetching fails while it paints and a login whose
// defaults file cannot be written. pick sets the index and emits activated, as a user's choice
// does.
void pick(LookupBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
    emit box->activated(box->currentIndex());
}

} // namespace

class HandlerGuardTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        // Seeds one kind, one fleet, two cars (only 京A1 in 一队), one driver, one address and one
        // stored trip whose FCount of 12345 and driver the car-box case expects back.
        ctx->db.executeScript("INSERT INTO SDType (DName) VALUES ('私用');"
                              "INSERT INTO SFleet (FName) VALUES ('一队');"
                              "INSERT INTO SCar (theNum, FName) VALUES ('京A1', '一队'), ('京B9', '');"
                              "INSERT INTO SDri (DName) VALUES ('李师傅');"
                              "INSERT INTO SAdd (DName, thePY) VALUES ('天津', 'TJ');"
                              "INSERT INTO UDD (theDate, theNum, theDel, CarNum, FCount, DName) "
                              "VALUES ('2024-03-01', '2403010001', '否', '京A1', 12345, '李师傅');");
    }

    // The log lines that name both the failure and its statement.
    std::vector<std::string> logLines(const std::string& failure, const std::string& statement) const {
        // Reads the whole log on each call; callers compare counts before and after an action,
        // because lines from earlier cases stay in the file.
        std::ifstream in(ctx->log.file());
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            if (line.find(failure) != std::string::npos && line.find(statement) != std::string::npos)
                out.push_back(line);
        return out;
    }

    int errorsShown() const {
        int n = 0;
        for (const auto& s : prompter.shown)
            n += s.kind == "error";
        return n;
    }
};

TEST_F(HandlerGuardTest, AFailingHandlerShowsOneMessageLogsItsStatementAndTheWindowWorksOn) {
    struct Case {
        const char* handler;
        const char* breakSql;
        const char* repairSql;
        const char* shown;     // in the message box and the log line
        const char* statement; // a piece of the failing statement in the log line
        // Opens the window and gives its action; the action is true when it did its work.
        std::function<std::function<bool()>()> open;
    } cases[] = {
        {"the car box's change reads the car's last reading and driver", "ALTER TABLE UDD RENAME TO UDD_away",
         "ALTER TABLE UDD_away RENAME TO UDD", "no such table: UDD", "SELECT FCount FROM UDD",
         [&] {
             // The shared_ptr captured by the returned action keeps the form alive after open()
             // returns.
             auto form = std::make_shared<TfrmDD_In>(*ctx, prompter);
             form->show();
             return std::function<bool()>([form] {
                 // Cleared first, so a pass needs the handler to have refilled it from the stored
                 // trip.
                 form->startReading->clear();
                 pick(form->car, QStringLiteral("京A1"));
                 return form->startReading->text() == "12345" &&
                        form->driver->value() == QStringLiteral("李师傅");
             });
         }},
        {"choosing a fleet narrows the car box to the fleet's cars", "ALTER TABLE SCar RENAME TO SCar_away",
         "ALTER TABLE SCar_away RENAME TO SCar", "no such table: SCar",
         "SELECT theNum FROM SCar WHERE FName = ?",
         [&] {
             auto form = std::make_shared<TfrmDD_In>(*ctx, prompter);
             form->show();
             return std::function<bool()>([form] {
                 pick(form->fleet, QStringLiteral("一队"));
                 // 京B9 has no fleet, so the narrowed box holds exactly one car.
                 return form->car->count() == 1;
             });
         }},
        {"a stored trip is read when its form is shown", "ALTER TABLE UDD RENAME TO UDD_away",
         "ALTER TABLE UDD_away RENAME TO UDD", "no such table: UDD", "FROM UDD WHERE ID = ?",
         [&] {
             auto form = std::make_shared<TfrmDD_In>(*ctx, prompter);
             return std::function<bool()>([form] {
                 // The key is set before show because the stored trip is read when the form is
                 // shown.
                 form->setDocumentKey(1);
                 form->show();
                 const bool loaded = form->car->value() == QStringLiteral("京A1");
                 // Rejecting closes the form, so the repeat run shows it, and reads the trip,
                 // again.
                 form->reject();
                 return loaded;
             });
         }},
        {"the address finder lists its rows when shown", "ALTER TABLE SAdd RENAME TO SAdd_away",
         "ALTER TABLE SAdd_away RENAME TO SAdd", "no such table: SAdd", "SELECT DName, Remark FROM SAdd",
         [&] {
             auto finder = std::make_shared<TfrmFindAdd>(*ctx, prompter);
             return std::function<bool()>([finder] {
                 finder->show();
                 const bool listed =
                     !finder->grid()->findItems(QStringLiteral("天津"), Qt::MatchExactly).isEmpty();
                 // Hidden so that the second show lists the rows afresh.
                 finder->hide();
                 return listed;
             });
         }},
        {"a save the book refuses keeps the form and what was typed",
         "CREATE TEMP TRIGGER no_trip BEFORE INSERT ON UDD BEGIN SELECT RAISE(ABORT, '写入被拒绝'); END",
         "DROP TRIGGER temp.no_trip", "写入被拒绝", "INSERT INTO UDD",
         [&] {
             auto form = std::make_shared<TfrmDD_In>(*ctx, prompter);
             // A no-op previewer, so a save that succeeds opens no preview.
             form->previewer = [](const PageLayout&) {};
             form->show();
             // Kind, fleet and car are picked before the trigger exists, so only the save meets
             // the failure.
             pick(form->kind, QStringLiteral("私用"));
             pick(form->fleet, QStringLiteral("一队"));
             pick(form->car, QStringLiteral("京A1"));
             return std::function<bool()>([this, form] {
                 // Any question asked during the save is answered No.
                 prompter.answers = {false};
                 form->saveButton->click();
                 // Two rows means the seeded trip plus the newly saved one.
                 const bool saved = ctx->db.scalar("SELECT count(*) FROM UDD")->toInt() == 2;
                 if (!saved) {
                     EXPECT_TRUE(form->isVisible() && form->kind->value() == QStringLiteral("私用") &&
                                 form->car->value() == QStringLiteral("京A1"))
                         << "a refused save keeps the form";
                 }
                 // A save counts only if the row landed and the form closed.
                 return saved && !form->isVisible();
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        prompter.shown.clear();
        // open() runs before the break, so building and showing the window must succeed without
        // any box.
        auto act = c.open();
        ASSERT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
        ctx->db.executeScript(c.breakSql);
        // Counted before acting, so exactly one new matching line is required.
        const auto before = logLines(c.shown, c.statement).size();
        EXPECT_FALSE(act());
        ASSERT_EQ(errorsShown(), 1) << prompter.texts().join('|').toStdString();
        EXPECT_TRUE(prompter.shown.back().text.contains(QString::fromUtf8(c.shown)))
            << prompter.last().toStdString();
        EXPECT_EQ(prompter.shown.back().caption, kAppTitle);
        EXPECT_EQ(logLines(c.shown, c.statement).size(), before + 1);

        // After the restore, the same action runs again on the same window.
        ctx->db.executeScript(c.repairSql);
        prompter.shown.clear();
        EXPECT_TRUE(act());
        EXPECT_EQ(errorsShown(), 0) << prompter.texts().join('|').toStdString();
    }
}

// The view asks for more rows while it paints: the failure is told on the
// next turn of the event loop, not from inside the model, and once only.
TEST_F(HandlerGuardTest, AListThatCannotReadOnTellsItOnceAfterThePaintAndReadsAfreshOnTheNextQuery) {
    {
        Transaction tx(ctx->db);
        // 600 extra trips numbered 2404000000 to 2404000599, plus the seeded one, make 601.
        for (int i = 0; i < 600; ++i) {
            char num[16];
            std::snprintf(num, sizeof num, "2404%06d", i);
            ctx->db.execute(
                "INSERT INTO UDD (theDate, theNum, theDel, CarNum) VALUES ('2024-04-01', ?, '否', '京A1')",
                {std::string(num)});
        }
        tx.commit();
    }
    DocListWindow w(*ctx, prompter, ddManageKind(), QStringLiteral("用车单管理"));
    w.resize(900, 500);
    w.show();
    w.queryButton()->click();
    const int firstBatch = w.model()->rowCount();
    ASSERT_GT(firstBatch, 0);
    // Fewer than 601 rows shows the model holds only a first batch and must fetch more.
    ASSERT_LT(firstBatch, 601);
    ASSERT_TRUE(prompter.shown.empty());

    // Every step of a statement from here on is interrupted.
    ctx->db.interruptSteps(true);
    // Three scroll-and-repaint rounds ask for more rows again and again, yet the failure must be
    // told only once.
    for (int i = 0; i < 3; ++i) {
        QScrollBar* bar = w.grid()->verticalScrollBar();
        bar->setValue(bar->maximum());
        w.grid()->viewport()->repaint();
    }
    EXPECT_TRUE(prompter.shown.empty()) << "no box from inside the model";
    // The deferred report is delivered here, on the next pass of the event loop.
    QApplication::processEvents();
    ASSERT_EQ(errorsShown(), 1) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("interrupted"))) << prompter.last().toStdString();
    EXPECT_EQ(logLines("interrupted", "ORDER BY theNum DESC").size(), 1u);
    // The rows read so far stay.
    EXPECT_EQ(w.model()->rowCount(), firstBatch);
    EXPECT_TRUE(w.isVisible());

    ctx->db.interruptSteps(false);
    prompter.shown.clear();
    w.queryButton()->click();
    // fetchAll reads every remaining batch, so the count reaches the full 601.
    w.model()->fetchAll();
    EXPECT_EQ(w.model()->rowCount(), 601);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
}

// The remembered name is a convenience: a file that cannot be written is
// logged, not shown, and the login goes on.
TEST_F(HandlerGuardTest, ALoginWhoseNameCannotBeRememberedGoesOnAndIsLogged) {
    // The session is reset to a default Session before the login.
    ctx->session = Session{};
    // A folder where the defaults file should be: it can be neither read nor written.
    std::filesystem::create_directories(home.defaultsFile());
    TfrmLogin dialog(*ctx, prompter);
    dialog.show();
    dialog.nameBox()->setCurrentIndex(dialog.nameBox()->findText(QStringLiteral("系统管理员")));
    dialog.loginButton()->click();
    // The login is accepted despite the failed write, and no box is shown.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
    std::ifstream in(ctx->log.file());
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    // The log line names the defaults file that could not be written.
    EXPECT_NE(log.find(home.defaultsFile().filename().string()), std::string::npos) << log;
}
