// A failure inside a handler is logged and shown; nothing escapes.
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include "core/text/money.h"
#include "support.h"
#include "ui/base/guard.h"

using namespace korvane;
using namespace korvane::testing;

// Runs five handlers through guarded(), each failing a different way: a database error, a
// runtime_error, a money parse error, the out_of_range from std::map::at, and a thrown int. Each
// call must return false and show exactly one error box with the expected start, and the log must
// hold each case's tag; a handler that does not throw returns true.
TEST_F(WindowTest, GuardShowsFailuresAndLogsThem) {
    // An amount that is no amount tells the clerk what is wrong with it.
    std::string moneyRefusal;
    // The parse error's own text is captured first, so case three can require the box to show it
    // word for word.
    try {
        Money::parse("1.2.3");
    } catch (const MoneyParseError& e) {
        moneyRefusal = e.what();
    }
    ASSERT_FALSE(moneyRefusal.empty());
    struct Case {
        std::function<void()> fail;
        QString shownStart;
        std::string logged;
    } cases[] = {
        {[&] { ctx->db.execute("SELECT * FROM NoSuchTable"); }, QStringLiteral("no such table"), "[database]"},
        {[] { throw std::runtime_error("无法写入文件：x.xlsx"); }, QStringLiteral("无法写入文件：x.xlsx"), "[failure]"},
        {[] { Money::parse("1.2.3"); }, QString::fromStdString(moneyRefusal), "[internal]"},
        {[] { std::map<int, int>().at(1); }, QStringLiteral("内部错误（详见日志 "), "[internal]"},
        {[] { throw 42; }, QStringLiteral("内部错误（详见日志 "), "unknown exception"},
    };
    long line = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownStart.toStdString());
        prompter.shown.clear();
        EXPECT_FALSE(guarded(nullptr, prompter, ctx->log, c.fail));
        // line counts the failures so far; with one log line per failure, the two internal errors
        // must name 第 4 行 and 第 5 行.
        ++line;
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].kind, "error");
        EXPECT_TRUE(prompter.last().startsWith(c.shownStart)) << prompter.last().toStdString();
        if (c.shownStart.startsWith(QStringLiteral("内部错误"))) {
            EXPECT_TRUE(prompter.last().contains(QStringLiteral("第 %1 行").arg(line))) << prompter.last().toStdString();
        }
    }
    EXPECT_TRUE(guarded(nullptr, prompter, ctx->log, [] {}));
    std::ifstream in(ctx->log.file());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    for (const auto& c : cases)
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
}
