// The sample book: an empty book filled with the fictional office through
// the documents' own saves, so that every list has rows, the card balances
// add up, the reminders have something due, and a book with data is never
// filled a second time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/access/session.h"
#include "core/access/users.h"
#include "core/costs/costkinds.h"
#include "core/data/doclist.h"
#include "core/masterdata/cars.h"
#include "core/masterdata/drivers.h"
#include "core/masterdata/persons.h"
#include "core/reminders/reminders.h"
#include "core/repairs/wxkind.h"
#include "core/repairs/ybkind.h"
#include "core/reports/reportkinds.h"
#include "core/samplebook/samplebook.h"
#include "core/vehicleuse/ddkind.h"
#include "core/vehicleuse/sqkind.h"
#include "core/vehicleuse/yykind.h"
#include "support.h"

using namespace korvane;
using ::testing::ElementsAre;

namespace {

// Adds one helper to the book fixture: count() reads the single value a query returns as an
// integer, whether that value is a count, a sum, a balance or a user's ID.
class SampleBookTest : public korvane::testing::BookTest {
protected:
    // The helper assumes the query yields a value; every caller below asks for an aggregate or for
    // a single column of a row the sample is expected to hold.
    std::int64_t count(const std::string& sql, const Params& params = {}) {
        return db.scalar(sql, params)->toInt();
    }
};

// 10 March: the documents fall in February, a month of 28 days.
const Date kRunDay{2026, 3, 10};
// The dispatcher clerk's password is passed to every fill; the login test shows that this password
// opens the clerk's account and that "271828" does not.
const char* const kClerkPassword = "dispatch1";

// A run on 10 March 2026 puts every document in February 2026, so the string bounds '2026-02-01'
// and '2026-02-28' cover the whole month, because the dates are stored as ISO text.
TEST_F(SampleBookTest, FillsEveryDocumentTableWithinTheMonthBefore) {
    // refused() is false only when the fill went ahead; the ASSERT stops the test there instead of
    // checking an empty book.
    ASSERT_FALSE(fillSampleBook(db, kRunDay, kClerkPassword).refused());
    for (const auto& t : schemaTables()) {
        // The query below asks for theDel and theDate, so it only looks at tables marked as
        // documents.
        if (!t.isDocument)
            continue;
        const std::string table(t.name);
        // '否' marks a live row, so each document table needs at least one row that is not deleted.
        EXPECT_GT(count("SELECT count(*) FROM " + table + " WHERE theDel = '否'"), 0) << table;
        // Numbered and entered on the document's own day, all in February.
        EXPECT_EQ(count("SELECT count(*) FROM " + table + " WHERE theDate < '2026-02-01' OR theDate > '2026-02-28'"),
                  0)
            << table;
    }
    // UWX_List holds the repair lines and is not a document table, so it is checked here on its
    // own.
    EXPECT_GT(count("SELECT count(*) FROM UWX_List"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM SCar"), 5);
    EXPECT_EQ(count("SELECT count(*) FROM SDri"), 5);
    EXPECT_EQ(count("SELECT count(*) FROM SPerson"), 10);
    // The 10 persons are spread over exactly 3 departments.
    EXPECT_EQ(count("SELECT count(DISTINCT DName) FROM SPerson"), 3);
    // Each document number begins with its entry day (yyMMdd).
    EXPECT_EQ(count("SELECT count(*) FROM UDD WHERE substr(theNum, 1, 6) <> "
                    "substr(theDate, 3, 2) || substr(theDate, 6, 2) || substr(theDate, 9, 2)"),
              0);
}

// Each manage and query window's list, and every report's list, must show at least one row of the
// sample with nothing filled into its filter.
TEST_F(SampleBookTest, EveryListShowsRows) {
    ASSERT_FALSE(fillSampleBook(db, kRunDay, kClerkPassword).refused());
    struct Case {
        const char* name;
        const DocKind& kind;
    };
    std::vector<Case> cases = {
        {"trips", ddManageKind()},          {"trip query", ddQueryKind()},
        {"applications", sqManageKind()},   {"approval", sqApproveKind()},
        {"use", sqUseKind()},               {"application query", sqQueryKind()},
        {"operations", yyManageKind()},     {"operation query", yyQueryKind()},
        {"expenses", fyManageKind()},       {"expense query", fyQueryKind()},
        {"refuels", jyManageKind()},        {"refuel query", jyQueryKind()},
        {"top-ups", czManageKind()},        {"top-up query", czQueryKind()},
        {"repairs", wxManageKind()},        {"repair lines", wxLinesKind()},
        {"subsidies", ybManageKind()},      {"subsidy query", ybQueryKind()},
        {"cars", carQueryKind()},           {"persons", personQueryKind()},
        {"drivers", driverQueryKind()},
    };
    // Reports join the cases under their caption, so a report without rows is named in the
    // failure.
    for (const auto& r : reports())
        cases.push_back({r.caption.data(), r.list});
    for (const auto& c : cases) {
        // There is one default FilterValue per filter row, which means no condition is set, as in
        // the report tests' all().
        const Filter none = buildFilter(c.kind, std::vector<FilterValue>(c.kind.filters.size()));
        EXPECT_GT(listCount(db, c.kind, none), 0) << c.name;
    }
}

// The applications cover all three states: approved and used, approved and still waiting, and not
// approved.
TEST_F(SampleBookTest, ApplicationsAreApprovedUsedAndWaiting) {
    ASSERT_FALSE(fillSampleBook(db, kRunDay, kClerkPassword).refused());
    EXPECT_GT(count("SELECT count(*) FROM USQ WHERE theSH = '是' AND theYC = '是'"), 0);
    EXPECT_GT(count("SELECT count(*) FROM USQ WHERE theSH = '是' AND theYC = '否'"), 0);
    EXPECT_GT(count("SELECT count(*) FROM USQ WHERE theSH = '否'"), 0);
    // A used application's trip is in the book under its car and day.
    EXPECT_EQ(count("SELECT count(*) FROM USQ a WHERE a.theYC = '是' AND NOT EXISTS (SELECT 1 FROM UDD d "
                    "WHERE d.CarNum = a.CarNum AND d.DDDate = a.SQDate AND d.theDel = '否')"),
              0);
}

// Each of the four cards' stored balance theYE must equal its live top-ups less its live card
// refuels, must be positive, and must be repeated as YYE on the car that carries the card.
TEST_F(SampleBookTest, CardBalancesAreTheTopUpsLessTheCardRefuels) {
    ASSERT_FALSE(fillSampleBook(db, kRunDay, kClerkPassword).refused());
    std::vector<std::pair<std::string, std::int64_t>> cards;
    {
        auto result = db.query("SELECT theNum, theYE FROM SCNum ORDER BY theNum");
        while (result.next())
            cards.emplace_back(result.getText(0), result.getInt(1));
    }
    for (const auto& [card, balance] : cards) {
        // COALESCE turns the sum over no rows into 0.
        const std::int64_t loaded =
            count("SELECT COALESCE(sum(M_CZ), 0) FROM UCZ WHERE YNum = ? AND theDel = '否'", {card});
        // Only refuels paid with the card, theType '加油卡', count against it; cash refuels leave the
        // balance alone.
        const std::int64_t spent = count(
            "SELECT COALESCE(sum(M_JY), 0) FROM UJY WHERE YNum = ? AND theType = '加油卡' AND theDel = '否'", {card});
        EXPECT_GT(spent, 0) << card;
        EXPECT_EQ(balance, loaded - spent) << card;
        EXPECT_GT(balance, 0) << card;
        // The one car that carries the card shows the same balance.
        EXPECT_EQ(count("SELECT YYE FROM SCar WHERE YNum = ?", {card}), balance) << card;
    }
    EXPECT_EQ(cards.size(), 4u);
    // A car without a card (an empty YNum) must show a zero balance.
    EXPECT_EQ(count("SELECT count(*) FROM SCar WHERE YNum = '' AND YYE <> 0"), 0);
    // Repair headers hold what their lines add up to.
    EXPECT_EQ(count("SELECT count(*) FROM UWX w WHERE MPJ <> (SELECT sum(theSum) FROM UWX_List l "
                    "WHERE l.theNum = w.theNum) OR MHJ <> MPJ + MGS"),
              0);
}

// At the next login, for the administrator on the run day, myTX must list every reminder window in
// this order, each with something due.
TEST_F(SampleBookTest, SomethingIsDueForEveryReminderAtTheNextLogin) {
    ASSERT_FALSE(fillSampleBook(db, kRunDay, kClerkPassword).refused());
    // The session is filled in by hand instead of through login; the administrator's ID is looked
    // up by name.
    Session session;
    session.userId = count("SELECT ID FROM SUser WHERE UName = '系统管理员'");
    session.currentUser = "系统管理员";
    session.loginDate = kRunDay;
    EXPECT_THAT(myTX(db, session),
                ElementsAre("TfrmTX_JZ", "TfrmTX_BY", "TfrmTX_BX", "TfrmTX_NJ", "TfrmTX_YY", "TfrmSQ_Q"));
}

// The dispatcher may modify and export but not delete. Its menu rights include the trips and
// reminders items and exclude, for example, 0000, which is user management in the menu catalogue.
TEST_F(SampleBookTest, TheDispatcherLogsInWithAClerksRights) {
    ASSERT_FALSE(fillSampleBook(db, kRunDay, kClerkPassword).refused());
    Session session;
    EXPECT_FALSE(login(db, kSampleClerk, "271828", kRunDay, session).ok);
    ASSERT_TRUE(login(db, kSampleClerk, kClerkPassword, kRunDay, session).ok);
    EXPECT_TRUE(session.rightModify);
    EXPECT_FALSE(session.rightDelete);
    EXPECT_TRUE(session.rightExport);
    // These codes are SMenu MNum values, the keys of session.granted.
    for (const char* item : {"0001", "0100", "0102", "0200", "0300", "0500", "0600", "0900"})
        EXPECT_TRUE(session.granted.count(item)) << item;
    for (const char* item : {"0000", "0004", "0005", "0400", "0700", "1000", "1112"})
        EXPECT_FALSE(session.granted.count(item)) << item;
}

// The month before January is December of the year before, so a run on 31 January 2027 puts every
// trip in December 2026.
TEST_F(SampleBookTest, DecemberFollowsFromAJanuaryRun) {
    ASSERT_FALSE(fillSampleBook(db, Date{2027, 1, 31}, kClerkPassword).refused());
    EXPECT_EQ(count("SELECT count(*) FROM UDD WHERE DDDate NOT LIKE '2026-12-%'"), 0);
    EXPECT_GT(count("SELECT count(*) FROM UDD"), 0);
}

// A book that already holds data is refused, whether the data is an earlier sample, one person, or
// even one deleted trip. The refusal must also leave every table's row count unchanged.
TEST_F(SampleBookTest, ABookWithDataIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        // The empty string selects the path that fills the book with the sample first.
        const char* sql; // empty: a book the sample filled before
    } cases[] = {
        {"a second sample", ""},
        {"one person", "INSERT INTO SPerson (DName, PName) VALUES ('外单位', '访客')"},
        {"one deleted trip", "INSERT INTO UDD (theDate, theNum, theDel, CarNum) VALUES "
                             "('2026-01-05', '2601050001', '是', '京A·X0001')"},
    };
    for (const auto& c : cases) {
        // Each case opens its own book in its own temporary folder, so one case's rows never reach
        // the next.
        korvane::testing::TempDir dir;
        HomeFolder home(dir.path());
        Settings settings;
        std::optional<korvane::testing::ServerBook> server;
        Database book = korvane::testing::openTestBook(home, settings, server);
        // Testing the first character tells the empty string from an SQL script.
        if (*c.sql)
            book.executeScript(c.sql);
        else
            ASSERT_FALSE(fillSampleBook(book, kRunDay, kClerkPassword).refused());
        // This snapshot of every table's row count is taken before the second fill, for the
        // comparison afterwards.
        std::map<std::string, std::int64_t> before;
        for (const auto& t : schemaTables())
            before[std::string(t.name)] = book.scalar("SELECT count(*) FROM " + std::string(t.name))->toInt();
        // The whole Refusal is compared, so its second member must also be empty.
        EXPECT_EQ(fillSampleBook(book, kRunDay, kClerkPassword), (Refusal{kSampleBookNotEmpty, {}})) << c.name;
        for (const auto& t : schemaTables())
            EXPECT_EQ(book.scalar("SELECT count(*) FROM " + std::string(t.name))->toInt(),
                      before[std::string(t.name)])
                << c.name << " " << t.name;
    }
}

} // namespace
