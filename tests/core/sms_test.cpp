// The SMS gateway client against a gateway of the test's own on 127.0.0.1:
// the request as the gateway receives it, the reading of its replies, the
// failures, and the phone an approval notice goes to.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/sms/sms.h"
#include "http_test_server.h"
#include "support.h"

using namespace korvane;
using korvane::testing::HttpTestServer;

namespace {

// Runs the body with the process's time zone set to tz, then puts it back.
template <class F> void inTimeZone(const char* tz, F&& body) {
    // getenv points into the environment, which setenv may change, so the old TZ is copied into a
    // string before it is replaced; nullopt records that TZ was unset.
    const char* old = std::getenv("TZ");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TZ", tz, 1);
    ::tzset();
    // The tzset call above makes the C library reread TZ, so every time conversion inside body
    // uses tz.
    body();
    // An absent TZ is restored as absent, not as some value, and tzset then rereads it.
    if (saved)
        ::setenv("TZ", saved->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// The value of a parameter of a query string whose separators are "&&".
std::string param(const std::string& target, const std::string& name) {
    // The first parameter follows "?" and the others follow "&&". For "/p?cpid=a&&timestamp=17"
    // and "timestamp" there is no "?timestamp=", so the key is "&&timestamp=" and the value runs
    // to the end: "17".
    const std::string key = (target.find("?" + name + "=") != std::string::npos ? "?" : "&&") + name + "=";
    const auto at = target.find(key);
    // A missing parameter gives "(none)", which std::stoll in the tests rejects with an exception.
    if (at == std::string::npos)
        return "(none)";
    const auto from = at + key.size();
    // The value ends at the next "&&", or at the end of the target for the last parameter.
    const auto to = target.find("&&", from);
    return target.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Every gateway here uses the signature suffix "_kvsign", which the expected targets recompute.
// Only the timeout test passes anything other than 5 seconds.
SmsGateway gatewayAt(const std::string& baseUrl, int timeoutSeconds = 5) {
    return {baseUrl, "_kvsign", timeoutSeconds};
}

// The request tests rebuild the expected password field from this account's "abc123".
const SmsAccount kAccount{"acct01", "abc123"};

} // namespace

// The expected value is the UTC seconds plus the zone's offset minus eight hours. Under UTC0 that
// is 1700000000 − 28800, and under EST5 (UTC−5) it is five hours less. Under CST-8, whose POSIX
// sign means UTC+8, the offset and the eight hours cancel.
TEST(Sms, TimestampIsTheLocalClockMinusEightHours) {
    const std::time_t now = 1700000000;
    struct Case {
        const char* tz;
        std::int64_t expected;
    } cases[] = {
        {"CST-8", 1700000000},                      // UTC+8: the real seconds since 1970
        {"UTC0", 1700000000 - 8 * 3600},            // UTC
        {"EST5", 1700000000 - 5 * 3600 - 8 * 3600}, // UTC-5
    };
    // inTimeZone restores the process zone after each case, so no case leaks its TZ into the next
    // one or into later tests.
    for (const Case& c : cases)
        inTimeZone(c.tz, [&] { EXPECT_EQ(smsTimestamp(now), c.expected) << c.tz; });
}

// Every case signs with the fixed timestamp 1700000000, so the digests stay constant. The Chinese
// password checks that hashing runs over GBK bytes, and the empty one checks that input without a
// password is still signed.
TEST(Sms, SignatureIsMd5OfPasswordTimestampAndSuffixOverGbk) {
    // The expected digests were taken with md5sum (after iconv -t GBK).
    struct Case {
        std::string password;
        std::string suffix;
        std::string md5;
    } cases[] = {
        {"abc123", "_kvsign", "0490be2e8a0913bbe86799a331cdf218"},
        {"密码Ab9", "_qwerty", "34f16b80d2303f285b8ae6eb1aab0b98"},
        {"", "_kvsign", "d080fcf8432ed1a6e461516707c435bb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(smsSignature(c.password, 1700000000, c.suffix), c.md5) << c.password;
}

TEST(Sms, MessageIsEncodedByteByByteOverGbk) {
    // Each GBK byte of a Chinese character becomes its own uppercase %XX and each space becomes
    // "+", while the ASCII digits pass through.
    EXPECT_EQ(smsEncode("人事处 陈静 申请单号 2403150001 已审核 "),
              "%C8%CB%CA%C2%B4%A6+%B3%C2%BE%B2+%C9%EA%C7%EB%B5%A5%BA%C5+2403150001+%D2%D1%C9%F3%BA%CB+");
    // Only letters and digits stay as they are: even "-", "_", "." and "~" are escaped, so "-"
    // becomes "%2D".
    EXPECT_EQ(smsEncode("aZ09-_.~&=%"), "aZ09%2D%5F%2E%7E%26%3D%25");
    EXPECT_EQ(smsEncode(""), "");
}

TEST(Sms, PostSendsTheWholeRequestAsTheGatewayExpects) {
    // The server answers with 200 and "success:1", which myPost turns into "100".
    HttpTestServer gateway({200, "success:1"});
    // Both readings go through smsTimestamp itself, so the timestamp inside the request must fall
    // in [before, after] whatever the zone.
    const std::int64_t before = smsTimestamp(std::time(nullptr));
    EXPECT_EQ(myPost(gatewayAt(gateway.baseUrl()), kAccount, "13800138000",
                     "人事处 陈静 申请单号 2403150001 已审核 "),
              "100");
    const std::int64_t after = smsTimestamp(std::time(nullptr));

    const auto requests = gateway.requests();
    // Exactly one request arrives, so a successful send is not repeated.
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests.front();
    EXPECT_EQ(r.method, "POST");
    // Everything travels in the query string, and the POST carries an empty body with
    // Content-Length 0.
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.headers.at("content-length"), "0");
    EXPECT_EQ(r.headers.at("content-type"), "text/html");
    EXPECT_EQ(r.headers.at("accept"), "text/html, */*");

    // The timestamp is read back from the request because the clock may tick during the call, and
    // the expected signature is recomputed from it.
    const std::string ts = param(r.target, "timestamp");
    const std::int64_t timestamp = std::stoll(ts);
    EXPECT_GE(timestamp, before);
    EXPECT_LE(timestamp, after);
    // The whole target is compared character for character: the path, the parameter order, the
    // "&&" separators, channel 2473 and the GBK-percent-encoded message.
    EXPECT_EQ(r.target,
              "/houtai/sms.php?cpid=acct01&&password=" + smsSignature("abc123", timestamp, "_kvsign") +
                  "&&channelid=2473&&tele=13800138000"
                  "&&msg=%C8%CB%CA%C2%B4%A6+%B3%C2%BE%B2+%C9%EA%C7%EB%B5%A5%BA%C5+2403150001+"
                  "%D2%D1%C9%F3%BA%CB+&&timestamp=" +
                  ts);
}

TEST(Sms, BalanceRequestCarriesAccountSignatureAndTimestamp) {
    HttpTestServer gateway({200, "success:12.5"});
    // A trailing slash of the base address does not double the slash.
    EXPECT_EQ(mySMS_YE(gatewayAt(gateway.baseUrl() + "/"), kAccount), "12.5");
    const auto requests = gateway.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests.front();
    EXPECT_EQ(r.method, "POST");
    const std::string ts = param(r.target, "timestamp");
    // The balance request names the account "userid" rather than "cpid", and it carries no
    // channel, phone or message.
    EXPECT_EQ(r.target, "/houtai/sms_ye.php?userid=acct01&&password=" +
                            smsSignature("abc123", std::stoll(ts), "_kvsign") + "&&timestamp=" + ts);
}

// In these rows, the two 200 replies holding "success" give "100" from myPost, another 200 body
// comes back unchanged, and a non-200 status gives "错误" whatever its body. mySMS_YE drops the
// first eight characters, the length of "success:", so "ok, success:3" loses "ok, succ" and leaves
// "ess:3". Its failures give "错误 " followed by the body, or by nothing when the status was not
// 200.
TEST(Sms, RepliesBecomeTheResultTexts) {
    struct Case {
        HttpTestServer::Reply reply;
        std::string post;    // myPost's result
        std::string balance; // mySMS_YE's result
    } cases[] = {
        {{200, "success:12.5"}, "100", "12.5"},
        {{200, "ok, success:3"}, "100", "ess:3"}, // the first eight characters go, wherever it stands
        {{200, "-4 密码错误"}, "-4 密码错误", "错误 -4 密码错误"},
        {{200, ""}, "", "错误 "},
        {{500, "success:1"}, "错误", "错误 "},
        {{404, "no such page"}, "错误", "错误 "},
    };
    // One server serves all cases, and setReply changes its answer before each pair of calls.
    HttpTestServer gateway;
    for (const Case& c : cases) {
        gateway.setReply(c.reply);
        EXPECT_EQ(myPost(gatewayAt(gateway.baseUrl()), kAccount, "13800138000", "x"), c.post) << c.reply.body;
        EXPECT_EQ(mySMS_YE(gatewayAt(gateway.baseUrl()), kAccount), c.balance) << c.reply.body;
    }
}

TEST(Sms, GbkReplyIsReadAsText) {
    // The reply bytes are GBK, and myPost must hand them back as UTF-8.
    HttpTestServer gateway({200, "-2 \xD5\xCB\xBA\xC5\xB4\xED\xCE\xF3"}); // "账号错误" in GBK
    EXPECT_EQ(myPost(gatewayAt(gateway.baseUrl()), kAccount, "13800138000", "x"), "-2 账号错误");
}

TEST(Sms, RefusedConnectionIsAFailedRequest) {
    // Nothing listens on closedPort(), so the connection is refused.
    const SmsGateway nobody = gatewayAt("http://127.0.0.1:" + std::to_string(HttpTestServer::closedPort()));
    EXPECT_EQ(myPost(nobody, kAccount, "13800138000", "x"), "错误");
    EXPECT_EQ(mySMS_YE(nobody, kAccount), "错误 ");
    // Neither a scheme curl is not to use nor an empty address reaches anything.
    EXPECT_EQ(mySMS_YE(gatewayAt("file:///etc/hostname"), kAccount), "错误 ");
    EXPECT_EQ(myPost(gatewayAt(""), kAccount, "13800138000", "x"), "错误");
}

TEST(Sms, GatewayThatNeverAnswersFailsAfterTheTimeout) {
    // The reply's third field makes the server accept the request and never answer, as the test's
    // name says.
    HttpTestServer gateway({200, "", true});
    const auto start = std::chrono::steady_clock::now();
    // Each call gets a one-second timeout, so the two calls together must take at least two
    // seconds.
    EXPECT_EQ(myPost(gatewayAt(gateway.baseUrl(), 1), kAccount, "13800138000", "x"), "错误");
    EXPECT_EQ(mySMS_YE(gatewayAt(gateway.baseUrl(), 1), kAccount), "错误 ");
    // It did wait for the gateway (a request was received), and gave up.
    EXPECT_EQ(gateway.requests().size(), 2u);
    // steady_clock is used so that a change of the wall clock cannot shorten the measured wait.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

using SmsPhone = korvane::testing::BookTest;

// A person is found only when exactly one row matches with a phone. The cases cover the same name
// in another department, two rows of one name, a row without thePhone, no row at all, and a name
// holding quotes, which must match nobody.
TEST_F(SmsPhone, OnlyTheOnePersonOfThatNameInTheDepartmentHasAPhone) {
    db.execute("INSERT INTO SPerson (DName, PName, thePhone) VALUES (?, ?, ?)",
               {"人事处", "陈静", "13800138000"});
    db.execute("INSERT INTO SPerson (DName, PName, thePhone) VALUES (?, ?, ?)",
               {"财务处", "陈静", "13900139000"});
    db.execute("INSERT INTO SPerson (DName, PName, thePhone) VALUES (?, ?, ?)",
               {"人事处", "王芳", "13700137000"});
    db.execute("INSERT INTO SPerson (DName, PName, thePhone) VALUES (?, ?, ?)",
               {"人事处", "王芳", "13700137001"});
    // This row is inserted without thePhone, so the person exists but has no number.
    db.execute("INSERT INTO SPerson (DName, PName) VALUES (?, ?)", {"人事处", "李明"});
    struct Case {
        std::string department, person, phone;
    } cases[] = {
        {"人事处", "陈静", "13800138000"},
        {"财务处", "陈静", "13900139000"},
        {"人事处", "王芳", ""}, // two of that name
        {"人事处", "李明", ""}, // no phone
        {"人事处", "张三", ""}, // nobody
        {"人事处", "陈静' OR '1'='1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(myRetPPhone(db, c.department, c.person), c.phone) << c.department << " " << c.person;
}
