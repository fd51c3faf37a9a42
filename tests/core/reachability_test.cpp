// Whether the help address answers decides between it and the installed guide.
#include <gtest/gtest.h>

#include <string>

#include "core/sms/reachability.h"
#include "http_test_server.h"

using namespace korvane;
using korvane::testing::HttpTestServer;

// The same server keeps running while its reply changes per case. Only a 200 with a page counts as
// answering. The silent reply checks that the call gives up after its timeout argument of 1 rather
// than waiting for an answer that never comes.
TEST(WebAddress, AnswersOnlyWithAPageThatIsNoError) {
    HttpTestServer site;
    struct Case {
        HttpTestServer::Reply reply;
        bool answers;
    } cases[] = {
        {{200, "<html></html>"}, true},
        {{404, "missing"}, false},
        {{500, "broken"}, false},
        {{200, "", true}, false}, // never answers: given up after the timeout
    };
    for (const auto& c : cases) {
        site.setReply(c.reply);
        EXPECT_EQ(webAddressAnswers(site.baseUrl() + "/help/", 1), c.answers)
            << c.reply.status << (c.reply.silent ? " silent" : "");
    }
    // The server logs each request it received, and the first one shows the probe is a HEAD for
    // exactly the path it was given.
    ASSERT_FALSE(site.requests().empty());
    EXPECT_EQ(site.requests().front().method, "HEAD");
    EXPECT_EQ(site.requests().front().target, "/help/");
}

TEST(WebAddress, WhatIsNoReachableWebPageDoesNotAnswer) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(HttpTestServer::closedPort()) + "/";
    for (const std::string& url : {closed, std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/"),
                                  std::string(), std::string("not an address")})
        EXPECT_FALSE(webAddressAnswers(url, 1)) << url;
}
