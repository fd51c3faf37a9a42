// The organisation settings dialog: what it loads, the refusal of an empty
// name, the save that ends the program, and the balance query against a
// gateway of the test's own on 127.0.0.1.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/access/users.h"
#include "core/http_test_server.h"
#include "core/masterdata/organisation.h"
#include "ui/app/mainwindow.h"
#include "ui/masterdata/deptwindow.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::HttpTestServer;

namespace {

class DeptWindowTest : public korvane::testing::WindowTest {
protected:
    // The dialog, on the screen, with its quit counted instead of done.
    std::unique_ptr<TfrmDept> open() {
        auto w = std::make_unique<TfrmDept>(*ctx, prompter);
        w->quitProgram = [this] { ++quits; };
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    void clickBalance(TfrmDept& w) { emit w.balanceLink()->linkActivated("balance"); }

    int quits = 0;
};

} // namespace

TEST_F(DeptWindowTest, LoadsTheSettingsIntoItsFieldsWithThePasswordMasked) {
    ASSERT_FALSE(
        saveOrganisationSettings(ctx->db, {"第一运输公司", false, "acct01", "s3cret", true}).refused());
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("单位设置"));
    EXPECT_TRUE(w->isModal());
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                     Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(w->nameEdit()->text(), QStringLiteral("第一运输公司"));
    EXPECT_FALSE(w->remindBox()->isChecked());
    EXPECT_EQ(w->accountEdit()->text(), QStringLiteral("acct01"));
    EXPECT_EQ(w->passwordEdit()->text(), QStringLiteral("s3cret"));
    EXPECT_TRUE(w->smsBox()->isChecked());
    EXPECT_EQ(w->passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w->passwordEdit()->displayText().contains(QStringLiteral("s3cret")));
    EXPECT_EQ(w->nameEdit()->maxLength(), 40);
    EXPECT_EQ(w->accountEdit()->maxLength(), 12);
    EXPECT_EQ(w->passwordEdit()->maxLength(), 12);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
}

TEST_F(DeptWindowTest, EmptyNameIsRefusedWithTheFocusOnItAndNothingStored) {
    auto w = open();
    w->nameEdit()->clear();
    w->smsBox()->setChecked(true);
    w->accountEdit()->setFocus();
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("单位名称 不能为空！")});
    EXPECT_TRUE(w->nameEdit()->hasFocus());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(loadOrganisation(ctx->db).smsEnabled);
    EXPECT_FALSE(loadOrganisation(ctx->db).name.empty());
}

TEST_F(DeptWindowTest, SaveStoresTheFieldsAndEndsTheProgramEvenWhenNothingChanged) {
    {
        // Nothing changed: still saved, still the end of the program.
        const Organisation before = loadOrganisation(ctx->db);
        auto w = open();
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("单位名称 保存成功，请重新登录！")});
        EXPECT_EQ(quits, 1);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(loadOrganisation(ctx->db).name, before.name);
        EXPECT_EQ(loadOrganisation(ctx->db).remindAtStart, before.remindAtStart);
    }
    prompter.shown.clear();
    quits = 0;
    auto w = open();
    w->nameEdit()->setText(QStringLiteral("车队'; 管理处"));
    w->remindBox()->setChecked(false);
    w->smsBox()->setChecked(false);
    w->accountEdit()->setText(QStringLiteral("acct02"));
    w->passwordEdit()->clear();
    QTest::keyClicks(w->passwordEdit(), QStringLiteral("new%pw"));
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("单位名称 保存成功，请重新登录！")});
    EXPECT_EQ(quits, 1);
    const Organisation stored = loadOrganisation(ctx->db);
    EXPECT_EQ(stored.name, "车队'; 管理处");
    EXPECT_FALSE(stored.remindAtStart);
    EXPECT_FALSE(stored.smsEnabled);
    EXPECT_EQ(stored.smsAccount, "acct02");
    EXPECT_EQ(stored.smsPassword, "new%pw");
}

TEST_F(DeptWindowTest, BalanceQueryShowsTheGatewaysTextForTheAccountAsTyped) {
    HttpTestServer gateway({200, "success:88.5"});
    ctx->settings.smsBaseUrl = gateway.baseUrl();
    auto w = open();
    // Typed, not saved: the query uses the fields.
    w->accountEdit()->setText(QStringLiteral("typed01"));
    clickBalance(*w);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("88.5")});
    const auto requests = gateway.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().target.rfind("/houtai/sms_ye.php?userid=typed01&&password=", 0), 0u)
        << requests.front().target;
    EXPECT_TRUE(w->balanceLink()->isEnabled());
    EXPECT_EQ(quits, 0);

    // Any other reply is shown as the client gives it.
    prompter.shown.clear();
    gateway.setReply({200, "-1 用户名或密码错误"});
    clickBalance(*w);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("错误 -1 用户名或密码错误")});
}

TEST_F(DeptWindowTest, SilentGatewayLeavesTheWindowRunningUntilTheTimeout) {
    HttpTestServer gateway({200, "", true});
    ctx->settings.smsBaseUrl = gateway.baseUrl();
    ctx->settings.smsTimeoutSeconds = 1;
    auto w = open();
    // A timer of the window thread fires while the request waits, and sees
    // the link disabled.
    bool ranMeanwhile = false, linkEnabledMeanwhile = true;
    QTimer::singleShot(300, w.get(), [&] {
        ranMeanwhile = true;
        linkEnabledMeanwhile = w->balanceLink()->isEnabled();
    });
    clickBalance(*w);
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_FALSE(linkEnabledMeanwhile);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("错误 ")});
    EXPECT_TRUE(w->balanceLink()->isEnabled());
}

TEST_F(DeptWindowTest, FailedSaveIsShownOnceAndTheProgramGoesOn) {
    auto w = open();
    ctx->db.executeScript("DROP TABLE SUnit");
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown.front().kind, QStringLiteral("error"));
    // The password is not part of what the user or the log is told.
    const std::string log = korvane::testing::readFile(home.root() / "Logs" / "korvane.log");
    EXPECT_NE(log.find("SUnit"), std::string::npos) << log;
    EXPECT_EQ(log.find(ss(w->passwordEdit()->text())), std::string::npos) << log;
    EXPECT_FALSE(prompter.last().contains(w->passwordEdit()->text()));
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(DeptWindowTest, SavingEndsTheProgramWithoutTheExitQuestion) {
    TfrmMain main(*ctx, prompter);
    main.applyLogin();
    main.show();
    TfrmDept dialog(*ctx, prompter, &main); // the program's own way to end
    dialog.show();
    QTimer::singleShot(0, &dialog, [&] { dialog.saveButton()->click(); });
    // Should the program not end, the test does, failing.
    QTimer::singleShot(5000, &dialog, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The saved message, and no "确认退出" question (it would have failed
    // as unexpected).
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("单位名称 保存成功，请重新登录！")});
}
