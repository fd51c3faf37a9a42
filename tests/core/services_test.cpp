/*
 * Tests the data services. NewNum must build document numbers from the login date's yyMMdd
 * followed by a counter, kept apart per table and date. The table names passed in must be checked
 * against the document tables instead of being spliced into SQL. The car proposals must come from
 * the last entered live trip or operation document. The count and execute helpers must take bound
 * values. addDocument writes the minimal rows these tests need and returns their IDs.
 */
#include <gtest/gtest.h>

#include "core/data/services.h"
#include "support.h"

using namespace korvane;
using ServicesTest = korvane::testing::BookTest;

namespace {

// The login date gives every number in these tests the prefix 240315.
const Date kLogin{2024, 3, 15};

// Only UDD and UYY rows carry a car, an FCount and a driver; other tables get just the date, the
// number and the deletion flag.
std::int64_t addDocument(Database& db, const std::string& table, const std::string& num,
                         const std::string& car = "京A00001", std::int64_t fcount = 0,
                         const std::string& driver = "", const std::string& del = "否",
                         const std::string& date = "2024-03-15") {
    if (table == "UDD" || table == "UYY")
        return db.insert("INSERT INTO " + table +
                             " (theDate, theNum, theDel, CarNum, FCount, DName) VALUES (?, ?, ?, ?, ?, ?)",
                         {date, num, del, car, static_cast<long long>(fcount), driver});
    return db.insert("INSERT INTO " + table + " (theDate, theNum, theDel) VALUES (?, ?, ?)", {date, num, del});
}

} // namespace

// With two trips already numbered on the day, the deleted one included, the next number is
// 2403150003. The counter therefore counts deleted rows as well.
TEST_F(ServicesTest, NewNumCountsTheLoginDateIncludingDeleted) {
    EXPECT_EQ(NewNum(db, "UDD", kLogin), "2403150001");
    addDocument(db, "UDD", NewNum(db, "UDD", kLogin));
    auto second = addDocument(db, "UDD", NewNum(db, "UDD", kLogin));
    db.execute("UPDATE UDD SET theDel = '是' WHERE ID = ?", {static_cast<long long>(second)});
    EXPECT_EQ(NewNum(db, "UDD", kLogin), "2403150003");
    // Other tables and other dates count apart.
    EXPECT_EQ(NewNum(db, "UFY", kLogin), "2403150001");
    EXPECT_EQ(NewNum(db, "UDD", Date{2024, 3, 16}), "2403160001");
}

// Past 9999 the counter grows to five digits: 24031510000. After one row is physically removed,
// 9998 rows remain and count + 1 would give the taken 2403159999, yet the expected number stays
// 24031510000.
TEST_F(ServicesTest, NewNumBeyondFourDigitsAndPastRemovedRows) {
    {
        // One transaction wraps the 9999 inserts.
        Transaction tx(db);
        for (int i = 1; i <= 9999; ++i) {
            char num[16];
            // %04d pads the counter to four digits, so 1 becomes 2403150001.
            std::snprintf(num, sizeof num, "240315%04d", i);
            addDocument(db, "UYB", num);
        }
        tx.commit();
    }
    EXPECT_EQ(NewNum(db, "UYB", kLogin), "24031510000");
    // Removing a row physically would let the count point at a taken number.
    db.execute("DELETE FROM UYB WHERE theNum = '2403150001'");
    EXPECT_EQ(NewNum(db, "UYB", kLogin), "24031510000");
}

TEST_F(ServicesTest, TableNamesAreCheckedNotSpliced) {
    // The cases rejected are: a master table, a detail table, an injected statement, the empty
    // name, and a lower-case name with a space. The SUser count of 1 afterwards shows that the
    // injected DELETE never ran.
    for (const char* bad : {"SUser", "UWX_List", "UDD; DELETE FROM SUser", "", "udd x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(NewNum(db, bad, kLogin), std::invalid_argument);
        EXPECT_THROW(myRetCarD(db, bad, "京A00001"), std::invalid_argument);
    }
    // Fuel-subsidy documents have no car.
    EXPECT_THROW(myRetCarD(db, "UYB", "京A00001"), std::invalid_argument);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SUser")->toInt(), 1);
}

// The car "京A'1%" carries a quote and a percent sign; the trip of "京A'1" must not match it. The
// latest document is the last entered live one, so the trip dated 2024-01-01 supplies 900 and 李四,
// and the deleted 5000 trip is skipped. With no trip at all, the proposals are "0" and "".
TEST_F(ServicesTest, CarProposalsComeFromTheLatestLiveDocument) {
    const std::string car = "京A'1%";
    EXPECT_EQ(myRetCarLC(db, car), "0");
    EXPECT_EQ(myRetCarD(db, "UDD", car), "");
    // The latest is the last entered, not the latest dated.
    addDocument(db, "UDD", "2403150001", car, 1200, "张三", "否", "2024-03-15");
    addDocument(db, "UDD", "2403150002", car, 900, "李四", "否", "2024-01-01");
    addDocument(db, "UDD", "2403150003", car, 5000, "王五", "是");
    addDocument(db, "UDD", "2403150004", "京A'1", 7000, "赵六");
    EXPECT_EQ(myRetCarLC(db, car), "900");
    EXPECT_EQ(myRetCarD(db, "UDD", car), "李四");
    // Operation documents are a list of their own.
    EXPECT_EQ(myRetCarLCYY(db, car), "0");
    addDocument(db, "UYY", "2403150001", car, 333, "钱七");
    EXPECT_EQ(myRetCarLCYY(db, car), "333");
    EXPECT_EQ(myRetCarD(db, "UYY", car), "钱七");
    EXPECT_EQ(myRetCarLC(db, car), "900");
}

// When every trip of the car is deleted, the proposals fall back to "0" and "", as for an unknown
// car.
TEST_F(ServicesTest, AllDeletedMeansNoProposal) {
    addDocument(db, "UDD", "2403150001", "京B1", 100, "张三", "是");
    EXPECT_EQ(myRetCarLC(db, "京B1"), "0");
    EXPECT_EQ(myRetCarD(db, "UDD", "京B1"), "");
}

// The values "100%" and "a'b" are bound, so each matches only itself: "1000" is not counted for
// "100%". myRetCount returns the number of rows the query yields, 0 when none.
TEST_F(ServicesTest, CountAndExecuteTakeBoundValues) {
    myESql(db, "INSERT INTO SDepartment (DName, Remark) VALUES (?, ?)", {"100%", "a'b"});
    myESql(db, "INSERT INTO SDepartment (DName, Remark) VALUES (?, ?)", {"1000", "x"});
    EXPECT_EQ(myRetCount(db, "SELECT ID FROM SDepartment WHERE DName = ?", {"100%"}), 1);
    EXPECT_EQ(myRetCount(db, "SELECT ID FROM SDepartment WHERE Remark = ?", {"a'b"}), 1);
    EXPECT_EQ(myRetCount(db, "SELECT ID FROM SDepartment"), 2);
    EXPECT_EQ(myRetCount(db, "SELECT ID FROM SDepartment WHERE DName = ?", {"nobody"}), 0);
}
