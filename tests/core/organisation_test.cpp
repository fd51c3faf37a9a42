// The organisation settings: what the settings dialog reads and stores.
#include <gtest/gtest.h>

#include "core/access/users.h"
#include "core/book/settings.h"
#include "core/masterdata/organisation.h"
#include "support.h"

using namespace korvane;
using OrganisationSettings = korvane::testing::BookTest;

namespace {

// Mirrors one SUnit row. The defaulted == lets whole rows compare in one expectation.
struct StoredRow {
    std::string name;
    std::int64_t utx;
    std::string sms1, sms2;
    std::int64_t theSms;
    bool operator==(const StoredRow&) const = default;
};

// Ordering by ID keeps the row order stable between reads.
std::vector<StoredRow> storedRows(Database& db) {
    std::vector<StoredRow> out;
    Query q = db.query("SELECT UName, UTX, SMS1, SMS2, theSMS FROM SUnit ORDER BY ID");
    while (q.next())
        out.push_back({q.getText(0), q.getInt(1), q.getText(2), q.getText(3), q.getInt(4)});
    return out;
}

} // namespace

TEST_F(OrganisationSettings, SaveStoresEveryFieldInEveryRowAndFlagsAsOneOrZero) {
    const Organisation initial = loadOrganisation(db);
    EXPECT_TRUE(initial.remindAtStart);
    EXPECT_FALSE(initial.smsEnabled);
    EXPECT_EQ(initial.smsPassword, "271828");

    // Whatever row the table holds, every one gets the settings.
    db.execute("INSERT INTO SUnit (UName, UTX, SMS1, SMS2, theSMS) VALUES (?, ?, ?, ?, ?)",
               {"旧单位", 1, "old", "old", 1});
    // The typed fields map onto the stored row in this order: name to UName, the second flag to
    // UTX, account to SMS1, password to SMS2 and the last flag to theSMS. A password holding
    // quote, dash and percent characters must be stored exactly as typed.
    struct Case {
        Organisation typed;
        StoredRow stored;
    } cases[] = {
        {{"第一运输公司", false, "acct01", "pw'; --%", true}, {"第一运输公司", 0, "acct01", "pw'; --%", 1}},
        {{"第二运输公司", true, "", "", false}, {"第二运输公司", 1, "", "", 0}},
        {{"第二运输公司", false, "acct02", "密码", false}, {"第二运输公司", 0, "acct02", "密码", 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(saveOrganisationSettings(db, c.typed).refused()) << c.typed.name;
        // The original row and the inserted one both receive the same values.
        EXPECT_EQ(storedRows(db), (std::vector<StoredRow>{c.stored, c.stored})) << c.typed.name;
        const Organisation back = loadOrganisation(db);
        EXPECT_EQ(back.smsPassword, c.typed.smsPassword);
        EXPECT_EQ(back.smsEnabled, c.typed.smsEnabled);
        EXPECT_EQ(back.remindAtStart, c.typed.remindAtStart);
    }
}

// An empty name is refused naming field UName, and the stored rows stay as they were.
TEST_F(OrganisationSettings, EmptyNameIsRefusedAndNothingIsWritten) {
    const auto before = storedRows(db);
    const Refusal r = saveOrganisationSettings(db, {"", false, "acct", "pw", true});
    EXPECT_EQ(r, (Refusal{"单位名称 不能为空！", "UName"}));
    EXPECT_EQ(storedRows(db), before);
}

// Logging in loads the saved organisation into the session. smsAccountOf takes the account and
// password from it unchanged, including non-Latin characters.
TEST_F(OrganisationSettings, NextLoginCarriesTheSavedSettingsToTheGatewayAccount) {
    ASSERT_FALSE(saveOrganisationSettings(db, {"第一运输公司", false, "acct01", "密码pw", true}).refused());
    Session session;
    ASSERT_TRUE(login(db, kAdminUserName, "", Date{2024, 3, 15}, session).ok);
    EXPECT_EQ(session.organisation.name, "第一运输公司");
    EXPECT_FALSE(session.organisation.remindAtStart);
    EXPECT_TRUE(session.organisation.smsEnabled);
    const SmsAccount account = smsAccountOf(session.organisation);
    EXPECT_EQ(account.user, "acct01");
    EXPECT_EQ(account.password, "密码pw");
}
