// The backup, restore, cleaning and background dialogs with scripted
// choosers and answers.
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <fstream>

#include "core/maintenance/backup.h"
#include "core/maintenance/clean.h"
#include "ui/app/mainwindow.h"
#include "ui/maintenance/maintenancewindows.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::readFile;

namespace {

class MaintenanceWindowTest : public korvane::testing::WindowTest {
protected:
    void addDepartment(const std::string& name) {
        ctx->db.execute("INSERT INTO SDepartment (DName) VALUES (?)", {name});
    }
    // Counts every row of the given table, for checks that a clean did or did not empty it.
    std::int64_t rows(const char* table) {
        return ctx->db.scalar(std::string("SELECT count(*) FROM ") + table)->toInt();
    }
    // Returns the name of the newest department, or an empty string when there is none, so each
    // step can check which version of the book is open.
    std::string lastDepartment() {
        auto v = ctx->db.scalar("SELECT DName FROM SDepartment ORDER BY ID DESC LIMIT 1");
        return v ? v->toText() : "";
    }
    // Creates the folder under the test directory, so backups have somewhere to go.
    std::filesystem::path folder(const char* name) {
        auto p = dir.path() / name;
        std::filesystem::create_directories(p);
        return p;
    }
    // Counts calls to quitProgram, which the tests stub so that a restore or clean ends nothing
    // but this counter.
    int quits = 0;
};

} // namespace

TEST_F(MaintenanceWindowTest, BackupNamesTheFileAfterTheLoginDateAndWritesIt) {
    TfrmBackup w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据备份"));
    QString chosen;
    w.chooseFolder = [&] { return chosen; };

    // Nothing has been chosen yet, so the path is empty and backing up is refused with a message.
    w.backupButton()->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("路径不能为空！")});

    const auto out = folder("备份");
    chosen = qs(out.string() + "/");
    w.chooseButton()->click();
    // The chosen folder ends in a slash, and the window adds a file name from the login date,
    // 2024-03-15.edb.
    EXPECT_EQ(w.pathEdit()->text(), qs((out / "2024-03-15.edb").string()));
    addDepartment("备份的部门");
    w.backupButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("数据备份成功！"));
    // Opening the copy with the database password and finding the department added just before
    // proves the file is a working backup.
    Database copy = Database::open(out / "2024-03-15.edb", ctx->settings.databasePassword);
    EXPECT_EQ(copy.scalar("SELECT count(*) FROM SDepartment WHERE DName = ?", {"备份的部门"})->toInt(), 1);

    chosen.clear();
    // An empty choice, as from a cancelled chooser, empties the path too.
    w.chooseButton()->click();
    EXPECT_EQ(w.pathEdit()->text(), QString());
}

TEST_F(MaintenanceWindowTest, BackupIntoAFolderThatIsGoneSaysItFailed) {
    TfrmBackup w(*ctx, prompter);
    // The folder is never created, so the backup has nowhere to write and must report failure in
    // exactly one message.
    w.chooseFolder = [&] { return qs((dir.path() / "gone").string()); };
    w.chooseButton()->click();
    w.backupButton()->click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("数据备份失败！"))) << prompter.last().toStdString();
}

TEST_F(MaintenanceWindowTest, RestoreAsksFirstRefusesANonBookAndBringsABackupBack) {
    const auto out = folder("备份");
    const auto backup = out / "b.edb";
    addDepartment("备份时");
    backupBook(ctx->db, ctx->settings, backup);
    addDepartment("备份后");
    // A file with the backup extension but plain text inside, to show the restore checks contents,
    // not names.
    std::ofstream(out / "x.edb", std::ios::binary) << "这不是数据库";

    TfrmRecover w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据恢复"));
    w.quitProgram = [this] { ++quits; };
    QString chosen;
    w.chooseFile = [&] { return chosen; };

    w.restoreButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("请选择备份文件"));

    chosen = qs(backup.string());
    w.chooseButton()->click();
    // The scripted answer declines the question, so nothing changes.
    prompter.answers = {false};
    w.restoreButton()->click();
    EXPECT_EQ(prompter.shown.back().caption, QStringLiteral("恢复数据"));
    EXPECT_EQ(prompter.last(), QStringLiteral("确认要恢复数据吗?"));
    EXPECT_EQ(lastDepartment(), "备份后");

    chosen = qs((out / "x.edb").string());
    w.chooseButton()->click();
    // The book's bytes are kept, so the failed restore can be shown to have left the file
    // untouched.
    const std::string book = readFile(home.databaseFile());
    prompter.answers = {true};
    w.restoreButton()->click();
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("数据恢复失败！"))) << prompter.last().toStdString();
    EXPECT_EQ(readFile(home.databaseFile()), book);
    EXPECT_EQ(lastDepartment(), "备份后");
    EXPECT_EQ(quits, 0);

    chosen = qs(backup.string());
    w.chooseButton()->click();
    prompter.answers = {true};
    w.restoreButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("数据恢复成功！\n请重新打开软件。"));
    // A successful restore brings back the department from before the backup and ends the program
    // once.
    EXPECT_EQ(lastDepartment(), "备份时");
    EXPECT_EQ(quits, 1);
}

// Whatever the restore throws, the book is opened again; a book that does
// not open ends the program instead of leaving it without a connection.
TEST_F(MaintenanceWindowTest, RestoreOpensTheBookAgainAfterAnyFailureAndEndsTheProgramWhenItCannot) {
    const auto backup = folder("备份") / "b.edb";
    backupBook(ctx->db, ctx->settings, backup);
    addDepartment("现在的");
    const std::string book = readFile(home.databaseFile());
    auto damageBook = [&] { std::ofstream(home.databaseFile(), std::ios::binary) << "不再是数据库"; };
    // The error text from opening a damaged book, used later to tell whether a failed restore also
    // failed to reopen it.
    std::string damagedReason;
    {
        damageBook();
        try {
            openBook(home, ctx->settings, false);
        } catch (const DbError& e) {
            damagedReason = e.what();
        }
        ASSERT_FALSE(damagedReason.empty());
    }

    enum class Throws { Nothing, DbFailure, OutOfMemory };
    struct Case {
        const char* name;
        bool damages;
        Throws throws;
        bool bookOpens;
    } cases[] = {
        {"a database failure", false, Throws::DbFailure, true},
        {"another exception", false, Throws::OutOfMemory, true},
        {"the book damaged, then a failure", true, Throws::DbFailure, false},
        {"the book damaged, no failure", true, Throws::Nothing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        { Database gone = std::move(ctx->db); }
        // Each case starts from the saved good book and a fresh connection, so one case's damage
        // does not carry into the next.
        std::ofstream(home.databaseFile(), std::ios::binary | std::ios::trunc) << book;
        ctx->db = openBook(home, ctx->settings, false);
        prompter.shown.clear();
        quits = 0;

        TfrmRecover w(*ctx, prompter);
        w.quitProgram = [this] { ++quits; };
        w.chooseFile = [&] { return qs(backup.string()); };
        // Stands in for the file replacement: it may damage the book, then throws a database
        // error, a bad_alloc, or nothing.
        w.restoreFile = [&](const std::filesystem::path&) {
            if (c.damages)
                damageBook();
            if (c.throws == Throws::DbFailure)
                throw DbError("无法替换文件：试验");
            if (c.throws == Throws::OutOfMemory)
                throw std::bad_alloc();
        };
        w.chooseButton()->click();
        prompter.answers = {true};
        w.restoreButton()->click();

        // Exactly two prompts: the question, then one failure message, even when the stub throws
        // nothing but the book no longer opens.
        ASSERT_EQ(prompter.shown.size(), 2u);
        EXPECT_EQ(prompter.shown.back().kind, QStringLiteral("message"));
        const QString message = prompter.last();
        EXPECT_TRUE(message.startsWith(QStringLiteral("数据恢复失败！\n"))) << message.toStdString();
        if (c.throws == Throws::DbFailure)
            EXPECT_TRUE(message.contains(QStringLiteral("无法替换文件：试验"))) << message.toStdString();
        if (c.throws == Throws::OutOfMemory)
            EXPECT_TRUE(message.contains(QStringLiteral("内部错误"))) << message.toStdString();
        // The reopening error appears in the message only when the book could not be opened again,
        // and only then does the program end.
        EXPECT_EQ(message.contains(qs(damagedReason)), !c.bookOpens) << message.toStdString();
        EXPECT_EQ(quits, c.bookOpens ? 0 : 1);
        if (c.bookOpens)
            EXPECT_EQ(lastDepartment(), "现在的");
    }
    { Database gone = std::move(ctx->db); }
    std::ofstream(home.databaseFile(), std::ios::binary | std::ios::trunc) << book;
    ctx->db = openBook(home, ctx->settings, false);
}

TEST_F(MaintenanceWindowTest, CleanHasItsBoxesInOrderAndEndsTheProgramEvenWithNothingTicked) {
    TfrmClean w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据清空"));
    w.quitProgram = [this] { ++quits; };
    QStringList captions;
    for (QCheckBox* b : w.boxes())
        captions << b->text();
    // The boxes come back in this order, which the expected list fixes.
    EXPECT_EQ(captions, (QStringList{"申请单", "用车单", "费用单", "维修单", "加油单", "储值单", "营运单", "车辆信息",
                                     "驾驶员信息", "人员信息"}));
    EXPECT_TRUE(w.cleanButton()->isDefault());
    // Nothing is ticked, yet the success message shows and the program ends once.
    w.cleanButton()->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据清空成功，请重新打开软件！")});
    EXPECT_EQ(quits, 1);
}

TEST_F(MaintenanceWindowTest, DecliningOneBoxDoesNotStopTheOthers) {
    ctx->db.execute("INSERT INTO USQ (theNum) VALUES ('2403150001')");
    ctx->db.execute("INSERT INTO UYY (theNum) VALUES ('2403150001')");
    ctx->db.execute("INSERT INTO SPerson (PName) VALUES ('张三')");
    addDepartment("车队");
    TfrmClean w(*ctx, prompter);
    w.quitProgram = [this] { ++quits; };
    for (const char* c : {"申请单", "营运单", "人员信息"})
        w.box(QString::fromUtf8(c))->setChecked(true);
    // Each ticked box shows a warning and then asks to confirm; only the confirmations take
    // answers, so 申请单 is declined and the other two go ahead.
    prompter.answers = {false, true, true};
    w.cleanButton()->click();
    const QString confirm = QStringLiteral("确认要清空吗？该清空将不可恢复！");
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您正在清空 全部 申请单 数据，请谨慎操作！"), confirm,
                                             QStringLiteral("您正在清空 全部  营运单 数据，请谨慎操作！"), confirm,
                                             QStringLiteral("您正在清空 全部 人员信息 数据，请谨慎操作！"), confirm,
                                             QStringLiteral("数据清空成功，请重新打开软件！")}));
    EXPECT_EQ(prompter.shown[1].caption, QStringLiteral("清空"));
    EXPECT_EQ(rows("USQ"), 1);
    EXPECT_EQ(rows("UYY"), 0);
    EXPECT_EQ(rows("SPerson"), 0);
    // Clearing 人员信息 empties SDepartment as well, though no box for it was ticked.
    EXPECT_EQ(rows("SDepartment"), 0);
    EXPECT_EQ(quits, 1);
}

TEST_F(MaintenanceWindowTest, BackgroundTakesOnlyAJpegAndClearsAfterAsking) {
    const auto jpeg = dir.path() / "a.jpg", png = dir.path() / "b.jpg";
    // The file starts with the JPEG start-of-image marker; the other file has a .jpg name but PNG
    // bytes, so only contents decide.
    std::ofstream(jpeg, std::ios::binary) << std::string("\xFF\xD8\xFF\xE0", 4) << "picture";
    std::ofstream(png, std::ios::binary) << "\x89PNG\r\n";
    TfrmBImage w(*ctx, prompter);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("更换背景"));
    QString chosen;
    w.chooseFile = [&] { return chosen; };

    // Saving with no file chosen does nothing and says nothing.
    w.saveButton()->click();
    EXPECT_TRUE(prompter.shown.empty());

    chosen = qs(png.string());
    w.openButton()->click();
    EXPECT_EQ(w.pathEdit()->text(), chosen);
    w.saveButton()->click();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown.back().kind, QStringLiteral("error"));
    // A non-JPEG is refused with an error and no background file is written.
    EXPECT_FALSE(std::filesystem::exists(home.backgroundFile()));

    chosen = qs(jpeg.string());
    w.openButton()->click();
    w.saveButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("背景图保存成功！请退出软件后重新登录！"));
    EXPECT_EQ(readFile(home.backgroundFile()), readFile(jpeg));

    TfrmBImage again(*ctx, prompter);
    // The first clear is declined and the file stays; the second is confirmed and removes it.
    prompter.answers = {false, true};
    again.clearButton()->click();
    EXPECT_EQ(prompter.shown.back().caption, QStringLiteral("清除"));
    EXPECT_TRUE(std::filesystem::exists(home.backgroundFile()));
    again.clearButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("背景图清除成功！请退出软件后重新登录！"));
    EXPECT_FALSE(std::filesystem::exists(home.backgroundFile()));
}

// A list window reads its rows through the connection as it scrolls: a
// restore closes it before the connection goes.
TEST_F(MaintenanceWindowTest, RestoreClosesTheListWindowsFirst) {
    const auto backup = folder("备份") / "b.edb";
    backupBook(ctx->db, ctx->settings, backup);
    TfrmMain main(*ctx, prompter);
    main.applyLogin();
    // Opens one list window in the main window's MDI area, which the restore must close before the
    // connection goes.
    main.openItem("0201");
    ASSERT_EQ(main.mdiArea()->subWindowList().size(), 1);
    TfrmRecover w(*ctx, prompter, &main);
    w.quitProgram = [this] { ++quits; };
    w.chooseFile = [&] { return qs(backup.string()); };
    w.chooseButton()->click();
    prompter.answers = {true};
    w.restoreButton()->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("数据恢复成功！\n请重新打开软件。"));
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(quits, 1);
}

// The server book is never restored over from a window: the administrator
// restores into an empty database.
TEST_F(MaintenanceWindowTest, RestoreOnTheServerEditionSendsTheAdministratorToTheAdminTool) {
    const auto backup = folder("备份") / "b.edb";
    backupBook(ctx->db, ctx->settings, backup);
    addDepartment("现在的");
    // Switching only the engine in the settings is enough to make the window take the server path.
    ctx->settings.engine = DatabaseEngine::PostgreSql;
    TfrmRecover w(*ctx, prompter);
    w.quitProgram = [this] { ++quits; };
    w.chooseFile = [&] { return qs(backup.string()); };
    w.chooseButton()->click();
    w.restoreButton()->click();
    // One message and no question: the restore points to the admin tool and changes nothing.
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("korvane-admin restore --server"))) << prompter.last().toStdString();
    EXPECT_EQ(lastDepartment(), "现在的");
    EXPECT_EQ(quits, 0);
}
