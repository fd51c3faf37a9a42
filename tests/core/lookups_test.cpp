/*
 * Loads the named lists through a LookupLists built on the fixture's book and checks what each
 * list reads, how filters are matched and how rows are ordered. A list can be loaded with a
 * filter. reloadTable re-reads every list drawn from that table and tells each subscriber which
 * lists changed, in order. The filter set by the last load stays in force across a reload.
 */
#include <gtest/gtest.h>

#include "core/data/lookups.h"
#include "support.h"

using namespace korvane;
using Rows = std::vector<std::string>;

// Every test gets a fresh book, and a LookupLists bound to its connection.
class LookupsTest : public korvane::testing::BookTest {
protected:
    LookupsTest() : lists(db) {}
    LookupLists lists;
};

TEST_F(LookupsTest, EveryListReadsItsTable) {
    db.executeScript("INSERT INTO SDepartment (DName) VALUES ('办公室');"
                     "INSERT INTO SPerson (DName, PName) VALUES ('办公室', '张三'), ('车队', '李四');"
                     "INSERT INTO SCar (theNum, FName) VALUES ('京A1', '一队'), ('京A2', '二队');"
                     "INSERT INTO SDri (DName) VALUES ('王师傅');"
                     "INSERT INTO SType (DName) VALUES ('现金');"
                     "INSERT INTO SDType (DName) VALUES ('公出');"
                     "INSERT INTO SFY (DName) VALUES ('保险费');"
                     "INSERT INTO SOil (theName) VALUES ('92#');"
                     "INSERT INTO SXLC (theName) VALUES ('城东修理厂');"
                     "INSERT INTO SJYZ (theName) VALUES ('北站加油站');"
                     "INSERT INTO SGuests (theName) VALUES ('某物流');"
                     "INSERT INTO SCNum (theNum) VALUES ('CARD-1');"
                     "INSERT INTO SFleet (FName) VALUES ('一队');");
    struct Case {
        LookupList list;
        const char* filter;
        Rows expected;
    } cases[] = {
        {LookupList::Department, "", {"办公室"}},
        {LookupList::Person, "办公室", {"张三"}},
        {LookupList::Car, "", {"京A1", "京A2"}},
        {LookupList::PersonAll, "", {"李四", "张三"}},
        {LookupList::Driver, "", {"王师傅"}},
        {LookupList::PayType, "", {"现金"}},
        {LookupList::UseType, "", {"公出"}},
        {LookupList::Expense, "", {"保险费"}},
        {LookupList::Oil, "", {"92#"}},
        {LookupList::CarType, "", {"自购", "租用"}},
        {LookupList::RepairShop, "", {"城东修理厂"}},
        {LookupList::Station, "", {"北站加油站"}},
        {LookupList::OpType, "", {"客运", "货运"}},
        {LookupList::Guest, "", {"某物流"}},
        {LookupList::FuelCard, "", {"CARD-1"}},
        {LookupList::Fleet, "", {"一队"}},
        {LookupList::FleetCar, "二队", {"京A2"}},
    };
    // The table must have exactly kLookupListCount cases, so a list kind added without a case here
    // stops the test.
    ASSERT_EQ(std::size(cases), kLookupListCount);
    for (const auto& c : cases) {
        // The trace names the list's loader, so a failing case says which list it was.
        SCOPED_TRACE(std::string(lookupDef(c.list).loader));
        EXPECT_EQ(lists.load(c.list, c.filter), c.expected);
    }
}

TEST_F(LookupsTest, FilteredListsStandApartAndTakeFiltersLiterally) {
    db.executeScript("INSERT INTO SPerson (DName, PName) VALUES ('办公室', '张三'), ('', '无部门'), "
                     "('a''b', '引号部门');");
    EXPECT_EQ(lists.load(LookupList::PersonAll).size(), 3u);
    // An empty filter is not "all": it matches only the person whose department is the empty
    // string.
    EXPECT_EQ(lists.load(LookupList::Person, ""), Rows{"无部门"});
    // A quote inside the filter is matched as itself.
    EXPECT_EQ(lists.load(LookupList::Person, "a'b"), Rows{"引号部门"});
    // "%" matches no department, so it is not treated as a wildcard.
    EXPECT_EQ(lists.load(LookupList::Person, "%"), Rows{});
    EXPECT_EQ(lists.rows(LookupList::PersonAll).size(), 3u);
}

TEST_F(LookupsTest, ChineseNamesInGbkOrderOthersInTheirOwnOrder) {
    // GBK puts the common characters in pinyin order: li, wang, zhang.
    db.executeScript("INSERT INTO SDri (DName) VALUES ('张'), ('王'), ('李'), ('Bob'), ('阿');"
                     "INSERT INTO SOil (theName) VALUES ('95#'), ('0#'), ('92#');");
    // The Latin name comes before the Chinese ones.
    EXPECT_EQ(lists.load(LookupList::Driver), (Rows{"Bob", "阿", "李", "王", "张"}));
    // Fuel names keep their insertion order (95#, 0#, 92#) rather than being sorted.
    EXPECT_EQ(lists.load(LookupList::Oil), (Rows{"95#", "0#", "92#"}));
}

TEST_F(LookupsTest, ReloadingATableTellsListenersAndKeepsFilters) {
    db.executeScript("INSERT INTO SPerson (DName, PName) VALUES ('办公室', '张三')");
    lists.load(LookupList::Person, "办公室");
    lists.load(LookupList::PersonAll);
    std::vector<LookupList> told;
    // The id that subscribe returns is what unsubscribe takes later.
    int id = lists.subscribe([&](LookupList l) { told.push_back(l); });

    db.executeScript("INSERT INTO SPerson (DName, PName) VALUES ('办公室', '李四'), ('车队', '王五')");
    lists.reloadTable("SPerson");
    // Both lists read SPerson, so one reload reports both, Person first.
    EXPECT_EQ(told, (std::vector<LookupList>{LookupList::Person, LookupList::PersonAll}));
    // Person is re-read under its stored filter: the new 办公室 row joins and 车队's row stays out.
    EXPECT_EQ(lists.rows(LookupList::Person), (Rows{"李四", "张三"}));
    EXPECT_EQ(lists.filter(LookupList::Person), "办公室");
    EXPECT_EQ(lists.rows(LookupList::PersonAll).size(), 3u);

    lists.unsubscribe(id);
    lists.reloadTable("SPerson");
    // Once unsubscribed, the callback hears nothing, so the count stays at two.
    EXPECT_EQ(told.size(), 2u);
}
