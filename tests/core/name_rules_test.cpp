// How the book compares names, on a real book: every list ordered by a name
// is in pinyin (GBK) order, duplicate tests ignore the case of Latin
// letters, and pinyin searches find the initials typed in either case.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/access/users.h"
#include "core/data/lookups.h"
#include "core/schema/schema.h"
#include "core/db/textrules.h"
#include "core/masterdata/cars.h"
#include "core/masterdata/drivers.h"
#include "core/masterdata/finders.h"
#include "core/masterdata/lookuptables.h"
#include "core/masterdata/persons.h"
#include "support.h"

using namespace korvane;
using korvane::testing::BookTest;
using Names = std::vector<std::string>;

namespace {

// Code-point order would give 张 李 王 赵 阿 and 京 川 沪 粤.
const Names kPeople = {"张三", "李四", "王五", "赵六", "阿明"};
const Names kPeopleInPinyin = {"阿明", "李四", "王五", "张三", "赵六"};
const Names kPlates = {"京A12345", "川A10001", "沪B20002", "粤C30003"};
const Names kPlatesInPinyin = {"川A10001", "沪B20002", "京A12345", "粤C30003"};

class NameRulesTest : public BookTest {
protected:
    NameRulesTest()
        : lists(db), persons(db, lists, personRoster()), drivers(db, lists, driverRoster()), cars(db, lists) {}

    void addPerson(const std::string& dept, const std::string& name) {
        const RosterOutcome out = persons.add({{"DName", dept}, {"PName", name}});
        ASSERT_TRUE(out.stored()) << name << ": " << out.message;
    }
    void addDriver(const std::string& name) {
        const RosterOutcome out = drivers.add({{"DName", name}, {"theDQ", "2025-06-30"}});
        ASSERT_TRUE(out.stored()) << name << ": " << out.message;
    }
    void addCar(const std::string& plate) {
        const CarOutcome out = cars.add({{"theNum", plate}});
        ASSERT_TRUE(out.stored()) << plate << ": " << out.message;
    }
    // The values of one column of a statement's rows, in order.
    Names column(const std::string& sql, int col, const Params& params = {}) {
        Names out;
        Query q = db.query(sql, params);
        while (q.next())
            out.push_back(q.getText(col));
        return out;
    }
    Names rosterQuery(const Roster& r, const DocKind& query) {
        return column(listSql(query, Filter()), r.def().columnIndex(r.def().nameColumn));
    }

    LookupLists lists;
    Roster persons;
    Roster drivers;
    CarRegister cars;
};

} // namespace

TEST(NameOrderTest, CompareNamesFollowsGbkAndIsATotalOrder) {
    struct Case {
        std::string a, b;
        int sign;
    } cases[] = {
        {"阿明", "张三", -1},       // a before zh
        {"李四", "王五", -1},       // l before w
        {"张三", "张三丰", -1},     // a prefix first
        {"京A", "京a", -1},         // Latin letters by their codes
        {"ABC", "阿明", -1},        // Latin before Chinese, as in GBK
        {"张三", "张三", 0},
        // Characters GBK cannot hold become the same '?': the order still
        // tells the texts apart.
        {"\xF0\x9F\x9A\x97", "\xF0\x9F\x9A\x95", 1},
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(compareNames(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(sign(compareNames(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
    }
}

TEST_F(NameRulesTest, EveryListOrderedByNameIsInPinyinOrder) {
    for (const auto& name : kPeople) {
        addPerson("人事处", name);
        addDriver(name);
        ASSERT_EQ(addUser(db, name, "", "271828").message, "");
    }
    for (const auto& plate : kPlates)
        addCar(plate);
    for (const auto& dept : {"总务处", "人事处", "财务处", "办公室"})
        db.execute("INSERT INTO SDepartment (DName) VALUES (?)", {dept});

    Names usersInPinyin = kPeopleInPinyin;
    usersInPinyin.insert(usersInPinyin.begin() + 3, kAdminUserName); // 系 (xi) between 王 and 张

    struct Case {
        const char* list;
        std::function<Names()> names;
        Names expected;
    } cases[] = {
        {"user list",
         [&] {
             Names out;
             for (const auto& u : listUsers(db))
                 out.push_back(u.name);
             return out;
         },
         usersInPinyin},
        {"person editor",
         [&] {
             Names out;
             for (const auto& r : persons.list())
                 out.push_back(r.values[1]);
             return out;
         },
         kPeopleInPinyin},
        {"driver editor",
         [&] {
             Names out;
             for (const auto& r : drivers.list())
                 out.push_back(r.values[0]);
             return out;
         },
         kPeopleInPinyin},
        {"driver query", [&] { return rosterQuery(drivers, driverQueryKind()); }, kPeopleInPinyin},
        {"car list",
         [&] {
             Names out;
             for (const auto& r : cars.list())
                 out.push_back(r.values[0]);
             return out;
         },
         kPlatesInPinyin},
        {"car query", [&] { return column(listSql(carQueryKind(), Filter()), 0); }, kPlatesInPinyin},
        {"driver drop-down", [&] { return lists.load(LookupList::Driver); }, kPeopleInPinyin},
        {"person drop-down", [&] { return lists.load(LookupList::Person, "人事处"); }, kPeopleInPinyin},
        {"car drop-down", [&] { return lists.load(LookupList::Car); }, kPlatesInPinyin},
        {"department drop-down",
         [&] { return lists.load(LookupList::Department); },
         {"办公室", "财务处", "人事处", "总务处"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.names(), c.expected) << c.list;
}

TEST_F(NameRulesTest, PersonsAreListedByDepartmentThenNameInPinyinOrder) {
    addPerson("总务处", "张三");
    addPerson("办公室", "王五");
    addPerson("总务处", "阿明");
    addPerson("办公室", "李四");
    Names editor;
    for (const auto& r : persons.list())
        editor.push_back(r.values[0] + r.values[1]);
    EXPECT_EQ(editor, (Names{"办公室李四", "办公室王五", "总务处阿明", "总务处张三"}));
    // The query orders by department only; within one the table's order stays.
    EXPECT_EQ(rosterQuery(persons, personQueryKind()), (Names{"王五", "李四", "张三", "阿明"}));
}

TEST_F(NameRulesTest, DuplicateTestsIgnoreTheCaseOfLatinLetters) {
    // Users, plates, persons and drivers: the stored name, then the same
    // name typed in another case.
    ASSERT_EQ(addUser(db, "Bob", "", "271828").message, "");
    EXPECT_EQ(addUser(db, "bob", "", "271828").message, kUserDuplicate);
    EXPECT_EQ(addUser(db, "BOB", "", "271828").message, kUserDuplicate);

    addCar("京A12345");
    EXPECT_EQ(cars.add({{"theNum", "京a12345"}}).message, kCarPlateDuplicate);
    EXPECT_TRUE(cars.add({{"theNum", "京A12346"}}).stored());

    addPerson("办公室", "Tom 张");
    EXPECT_EQ(persons.add({{"DName", "办公室"}, {"PName", "TOM 张"}}).message, "人员姓名 添加重复！");
    addPerson("总务处", "tom 张"); // another department: another person

    addDriver("Li Ming");
    EXPECT_EQ(drivers.add({{"DName", "li ming"}, {"theDQ", "2025-06-30"}}).message, "姓名 添加重复！");

    EXPECT_EQ(db.scalar("SELECT count(*) FROM SUser")->toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SCar")->toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SPerson")->toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SDri")->toInt(), 1);
}

TEST_F(NameRulesTest, EveryReferenceTableRefusesANameThatDiffersOnlyInCase) {
    for (const LookupEditorDef& def : lookupEditors()) {
        LookupTable table(db, lists, def);
        LookupValues first, second;
        for (const LookupColumn* c : def.editColumns()) {
            const bool money = def.isMoney(c->name);
            first[std::string(c->name)] = money ? "1" : "Ab 站";
            second[std::string(c->name)] = money ? "2" : "aB 站";
        }
        const std::size_t before = table.list().size();
        const LookupOutcome stored = table.add(first);
        ASSERT_TRUE(stored.stored()) << def.windowClass << ": " << stored.message;
        EXPECT_EQ(table.add(second).message, def.duplicateMessage) << def.windowClass;
        EXPECT_EQ(table.list().size(), before + 1) << def.windowClass;
        // A changed row is still not tested: a rename to another row's name
        // in another case is accepted.
        second[std::string(def.nameColumn().name)] = "Cd 站";
        ASSERT_TRUE(table.add(second).stored()) << def.windowClass;
        EXPECT_TRUE(table.modify(table.list().back().id, first).stored()) << def.windowClass;
    }
}

TEST_F(NameRulesTest, PinyinSearchesIgnoreCaseEvenWhereLikeDoesNot) {
    // An engine whose LIKE tells the cases apart, as the server's does.
    if (db.kind() == Database::Kind::SqlCipher)
        db.executeScript("PRAGMA case_sensitive_like = ON");
    addDriver("张三");
    addDriver("Zoe");
    addPerson("办公室", "张三");
    db.execute("INSERT INTO SAdd (DName, thePY) VALUES ('北京站', 'BJZ')");
    db.execute("INSERT INTO SPJ (theName, theUnit, thePrice, thePY) VALUES ('机油', '桶', 0, 'JY')");

    const std::size_t nameFilter = 0; // "姓        名" of the driver query
    const std::size_t personNameFilter = 1;
    auto driverQuery = [&](const std::string& text) {
        std::vector<FilterValue> ticks(driverQueryKind().filters.size());
        ticks[nameFilter] = {true, text};
        const Filter f = buildFilter(driverQueryKind(), ticks);
        return column(listSql(driverQueryKind(), f), 0, f.params());
    };
    auto personQuery = [&](const std::string& text) {
        std::vector<FilterValue> ticks(personQueryKind().filters.size());
        ticks[personNameFilter] = {true, text};
        const Filter f = buildFilter(personQueryKind(), ticks);
        return column(listSql(personQueryKind(), f), 1, f.params());
    };
    for (const std::string typed : {"zs", "ZS", "zS"}) {
        EXPECT_EQ(driverQuery(typed), Names{"张三"}) << typed;
        EXPECT_EQ(personQuery(typed), Names{"张三"}) << typed;
    }
    EXPECT_EQ(driverQuery("zo"), Names{"Zoe"}); // the name itself, too
    ASSERT_EQ(findAddresses(db, "bj").size(), 1u);
    EXPECT_EQ(findAddresses(db, "bj")[0].name, "北京站");
    ASSERT_EQ(findParts(db, "jy").size(), 1u);
    EXPECT_EQ(findParts(db, "jy")[0].name, "机油");
    // Only the case is let go: other initials still find nothing.
    EXPECT_TRUE(driverQuery("zz").empty());
}
