// korvane-admin sms-balance and sms-send: the gateway of korvane.ini (here a
// server of the test's own on 127.0.0.1) with the account of the book's
// organisation settings, on the file book and on a server book.
#include <gtest/gtest.h>

#include <string>

#include "admintool.h"
#include "core/masterdata/organisation.h"
#include "core/sms/sms.h"
#include "http_test_server.h"
#include "support.h"

using namespace korvane;
using korvane::testing::HttpTestServer;
using korvane::testing::runAdmin;

namespace {

// The value of a parameter of a query string whose separators are "&&".
std::string param(const std::string& target, const std::string& name) {
    // Matches the name only right after '?' or '&&', so text inside another parameter's name or
    // value is not taken for it. In /a?cpid=x&&tele=138&&msg=m, tele yields 138: the value runs
    // from after '=' to the next '&&', or to the end for the last parameter. A missing name gives
    // (none), which fails any comparison visibly.
    for (const std::string lead : {"?", "&&"}) {
        const auto at = target.find(lead + name + "=");
        if (at == std::string::npos)
            continue;
        const auto from = at + lead.size() + name.size() + 1;
        const auto to = target.find("&&", from);
        return target.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
    return "(none)";
}

class AdminSms : public korvane::testing::BookTest {
protected:
    // The book's organisation settings carry the gateway account and password. korvane.ini gets
    // the test server's address, a sign suffix and a 5-second timeout. Both are saved before any
    // test runs admin.
    AdminSms() {
        EXPECT_FALSE(
            saveOrganisationSettings(db, {"第一运输公司", true, "acct01", "pw-9876", false}).refused());
        settings.smsBaseUrl = gateway.baseUrl();
        settings.smsSignSuffix = "_abcdef";
        settings.smsTimeoutSeconds = 5;
        settings.save(home.settingsFile());
    }

    HttpTestServer gateway;
};

} // namespace

TEST_F(AdminSms, PrintsTheResultTextAndExitsByIt) {
    // Each case gives the arguments, the gateway's status and body, the expected exit code and the
    // exact output. Failures exit 10, and a 500 status fails even with a success body.
    struct Case {
        std::string args;
        HttpTestServer::Reply reply;
        int exit;
        std::string out;
    } cases[] = {
        {"sms-balance", {200, "success:12.5"}, 0, "12.5\n"},
        {"sms-balance", {200, "-1 用户名或密码错误"}, 10, "错误 -1 用户名或密码错误\n"},
        {"sms-balance", {500, ""}, 10, "错误 \n"},
        {"sms-send 13800138000 'a b'", {200, "success:1"}, 0, "100\n"},
        {"sms-send 13800138000 'a b'", {200, "-3 余额不足"}, 10, "-3 余额不足\n"},
        {"sms-send 13800138000 'a b'", {500, "success:1"}, 10, "错误\n"},
    };
    for (const Case& c : cases) {
        gateway.setReply(c.reply);
        const auto run = runAdmin(home.root(), c.args);
        EXPECT_EQ(run.exit, c.exit) << c.args << " " << c.reply.body << ": " << run.out;
        EXPECT_EQ(run.out, c.out) << c.args << " " << c.reply.body;
    }
}

TEST_F(AdminSms, UsesTheBooksAccountAndTheGatewayOfTheSettings) {
    gateway.setReply({200, "success:1"});
    const auto send = runAdmin(home.root(), "sms-send 13800138000 '车队 通知 1'");
    ASSERT_EQ(send.exit, 0) << send.out;
    const auto balance = runAdmin(home.root(), "sms-balance");
    ASSERT_EQ(balance.exit, 0) << balance.out;

    // The send and the balance query, in that order.
    const auto requests = gateway.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string& sent = requests[0].target;
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(sent.rfind("/houtai/sms.php?cpid=acct01&&", 0), 0u) << sent;
    EXPECT_EQ(param(sent, "tele"), "13800138000");
    EXPECT_EQ(param(sent, "msg"), smsEncode("车队 通知 1"));
    // The timestamp is read back from the request itself, so the expected signature can be
    // recomputed whatever the time.
    EXPECT_EQ(param(sent, "password"),
              smsSignature("pw-9876", std::stoll(param(sent, "timestamp")), "_abcdef"));
    const std::string& asked = requests[1].target;
    EXPECT_EQ(asked.rfind("/houtai/sms_ye.php?userid=acct01&&", 0), 0u) << asked;
    EXPECT_EQ(param(asked, "password"),
              smsSignature("pw-9876", std::stoll(param(asked, "timestamp")), "_abcdef"));
    // The gateway password is never printed.
    EXPECT_EQ((send.out + balance.out).find("pw-9876"), std::string::npos);
}

TEST_F(AdminSms, WrongArgumentsAndAnUnreachableGatewayAreRefused) {
    // Wrong argument counts or an empty number exit 1 before any request is made.
    for (const char* args :
         {"sms-send", "sms-send 13800138000", "sms-send 13800138000 a b", "sms-send '' x", "sms-balance x"})
        EXPECT_EQ(runAdmin(home.root(), args).exit, 1) << args;
    EXPECT_TRUE(gateway.requests().empty());

    // A closed port makes the gateway unreachable. The output is the same as for a failed reply.
    settings.smsBaseUrl = "http://127.0.0.1:" + std::to_string(HttpTestServer::closedPort());
    settings.save(home.settingsFile());
    const auto balance = runAdmin(home.root(), "sms-balance");
    EXPECT_EQ(balance.exit, 10);
    EXPECT_EQ(balance.out, "错误 \n");
    const auto send = runAdmin(home.root(), "sms-send 13800138000 x");
    EXPECT_EQ(send.exit, 10);
    EXPECT_EQ(send.out, "错误\n");
}
