// Two desktop programs on one server book: what one clerk adds reaches the
// other's open forms without a restart. Runs only beside a test server
// (the pg.ui tests); each program has its own home folder and connection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTest>

#include "core/masterdata/drivers.h"
#include "core/masterdata/persons.h"
#include "support.h"
#include "ui/app/mainwindow.h"
#include "ui/data/lookupbox.h"
#include "ui/vehicleuse/ddinwindow.h"

namespace korvane {
namespace {

using testing::ScriptedPrompter;
using testing::ServerBook;
using testing::TempDir;

// One clerk's program: its home, its connection, its login.
struct Program {
    Program(const ServerAddress& address) : home(dir.path()) {
        Settings settings;
        settings.engine = DatabaseEngine::PostgreSql;
        settings.server = address;
        settings.save(home.settingsFile());
        ctx = std::make_unique<AppContext>(home, settings, openBook(home, settings, false));
        EXPECT_TRUE(login(ctx->db, kAdminUserName, "", Date{2024, 3, 15}, ctx->session).ok);
    }
    TempDir dir;
    HomeFolder home;
    std::unique_ptr<AppContext> ctx;
    ScriptedPrompter prompter;
};

QStringList items(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

} // namespace

TEST(ServerClerks, ADriverAddedInOneProgramAppearsInTheOthersTripForm) {
    const auto admin = testing::testServer();
    if (!admin)
        GTEST_SKIP() << "needs a test server";
    ServerBook book(*admin);
    Program first(book.address());
    Program second(book.address());

    TfrmMain mainWindow(*first.ctx, first.prompter);
    mainWindow.show();
    TfrmDD_In form(*first.ctx, first.prompter);
    form.show();
    ASSERT_FALSE(items(*form.driver).contains(QStringLiteral("赵师傅")));

    // The other clerk adds a driver in his own program.
    Roster drivers(second.ctx->db, second.ctx->lookups, driverRoster());
    ASSERT_TRUE(drivers.add({{"DName", "赵师傅"}, {"theDQ", "2027-06-30"}}).stored());

    // The first program looks every two seconds; wait for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return items(*form.driver).contains(QStringLiteral("赵师傅")); }, 15000))
        << items(*form.driver).join(',').toStdString();
    EXPECT_TRUE(first.prompter.shown.empty()) << first.prompter.last().toStdString();

    const QString shots = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        // The new driver chosen in the first program's form.
        form.driver->setCurrentIndex(form.driver->findText(QStringLiteral("赵师傅")));
        EXPECT_TRUE(form.grab().save(shots + "/server-driver-arrived.png"));
    }
}

} // namespace korvane
