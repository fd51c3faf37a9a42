// The lookup-table rules on a real book: required fields, duplicates, pinyin
// initials, money values, the fuel-card balance of the cars, delete guards,
// the refresh of the shared lists, the finder queries and the target codes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/access/menu.h"
#include "core/data/lookups.h"
#include "core/schema/schema.h"
#include "core/masterdata/finders.h"
#include "core/masterdata/lookuptables.h"
#include "support.h"

using namespace korvane;
using korvane::testing::BookTest;

namespace {

// Fixture that binds lookup-table editors to the book's database and to one shared LookupLists.
// Every table a test builds therefore notifies the same subscribers. The helpers run single-value
// queries for checking what was stored.
class MasterdataTest : public BookTest {
protected:
    // Base classes are built before members, so the book's db already exists when the shared lists
    // are bound to it.
    MasterdataTest() : lists(db) {}

    // Finds the editor descriptor by its window class and wraps it with the fixture's db and
    // lists. The streamed window class names the member when the lookup fails.
    LookupTable table(std::string_view windowClass) {
        const LookupEditorDef* def = findLookupEditor(windowClass);
        EXPECT_NE(def, nullptr) << windowClass;
        return LookupTable(db, lists, *def);
    }
    // Reads the first column of the first row as an integer. The query must return a row, because
    // the result is dereferenced without a check.
    std::int64_t count(const std::string& sql, const Params& params = {}) {
        return db.scalar(sql, params)->toInt();
    }
    // Returns "<no row>" when the query finds nothing. A missing row then shows up as a mismatched
    // string rather than an empty one.
    std::string text(const std::string& sql, const Params& params = {}) {
        auto v = db.scalar(sql, params);
        return v ? v->toText() : std::string("<no row>");
    }

    LookupLists lists;
};

// ---- the descriptor table

TEST(MasterdataDescriptors, FollowTheMenuAndTheBookLayout) {
    // The fifteen members are exactly the menu items of "基础设置【&B】"
    // that open one of them, with the same captions.
    std::set<std::string> fromMenu;
    // Walks every top-level menu. Under the basic-settings menu, it keeps each item whose window
    // class has a lookup editor and checks that the editor reuses the item's caption.
    for (const auto& top : menuTree())
        if (top.caption == "基础设置【&B】")
            for (const auto& item : top.items)
                if (const LookupEditorDef* def = findLookupEditor(item.windowClass)) {
                    EXPECT_EQ(def->menuItem, item.caption);
                    fromMenu.insert(std::string(item.windowClass));
                }
    // The set counts each window class once. Both counts being 15 means every descriptor is
    // reachable from that menu, and no menu class is registered twice.
    EXPECT_EQ(fromMenu.size(), 15u);
    EXPECT_EQ(lookupEditors().size(), 15u);

    // Each descriptor must agree with the schema: its columns, required fields, duplicate key and
    // delete guard all name real columns.
    for (const auto& def : lookupEditors()) {
        SCOPED_TRACE(std::string(def.windowClass));
        const TableDef* t = findTable(def.table);
        ASSERT_NE(t, nullptr);
        for (const auto& c : def.columns) {
            EXPECT_NE(t->column(c.name), nullptr) << c.name;
            // thePY is the only hidden column, and it is always hidden.
            EXPECT_EQ(c.hidden, c.name == "thePY") << c.name;
        }
        // Members whose list query includes thePY write it; the others never do.
        EXPECT_EQ(def.writesPinyin, def.column("thePY") != nullptr);
        // The first column carries the caption shown at the head of the list.
        EXPECT_EQ(def.columns.front().caption.empty(), false);
        for (auto col : def.required)
            EXPECT_NE(def.column(col), nullptr) << col;
        for (auto col : def.duplicateKey)
            EXPECT_NE(def.column(col), nullptr) << col;
        // A delete guard points at another table's column that names this value. That column must
        // exist in the schema.
        if (def.deleteGuard) {
            EXPECT_NE(findTable(def.deleteGuard->table)->column(def.deleteGuard->column), nullptr);
        }
    }
}

// ---- saving, member by member

struct MemberCase {
    // Window class used to look up the descriptor; it also names the test instance.
    const char* windowClass;
    // One message per required field, in the same order as def.required.
    std::vector<const char*> requiredMessages; // in checking order
    const char* duplicateMessage;
};

// Makes gtest print the window class, not raw bytes, when a parameterized case fails.
void PrintTo(const MemberCase& c, std::ostream* os) {
    *os << c.windowClass;
}

class MasterdataMemberTest : public MasterdataTest, public ::testing::WithParamInterface<MemberCase> {};

// A value a required or edited field accepts.
std::string sampleValue(const LookupEditorDef& def, std::string_view column, const std::string& name) {
    // Money columns need a parsable amount. The unit gets a fixed value, so only the name differs
    // between the rows added below.
    if (def.isMoney(column))
        return "12.5";
    if (column == "theUnit")
        return "个";
    return name;
}

TEST_P(MasterdataMemberTest, ChecksInOrderRefusesDuplicatesAndRenamesFreely) {
    const MemberCase& m = GetParam();
    const LookupEditorDef& def = *findLookupEditor(m.windowClass);
    LookupTable t = table(m.windowClass);
    const std::string tableName(def.table);
    const std::string nameCol(def.nameColumn().name);
    // Starts from an empty table so that every row count below is exact.
    db.execute("DELETE FROM " + tableName);

    // The shared list read from this table, if there is one.
    const LookupDef* shared = nullptr;
    // If several unfiltered shared lists read this table, the last one found is used.
    for (const auto& l : lookupDefs())
        if (l.table == def.table && !l.filtered)
            shared = &l;
    int told = 0;
    // Counts only notifications for this table's shared list. It stays zero for members with no
    // such list.
    lists.subscribe([&](LookupList l) { told += shared && l == shared->list; });

    // Required fields: each empty one stops the save with its own message,
    // in order, and names the field to focus. Blanks count as empty.
    LookupValues values{{"Remark", "备注一"}};
    ASSERT_EQ(def.required.size(), m.requiredMessages.size());
    // Each pass blanks the next required field while the earlier ones are already filled. The
    // refusal therefore names field i. For TfrmSPJ the passes report the part name, the unit and
    // then the price, in turn.
    for (std::size_t i = 0; i < def.required.size(); ++i) {
        values[std::string(def.required[i])] = "  ";
        LookupOutcome out = t.add(values);
        EXPECT_EQ(out.message, m.requiredMessages[i]);
        EXPECT_EQ(out.field, def.required[i]);
        values[std::string(def.required[i])] = sampleValue(def, def.required[i], "北京站");
    }
    // None of the refused saves wrote a row or notified the shared list.
    EXPECT_EQ(count("SELECT count(*) FROM " + tableName), 0);
    EXPECT_EQ(told, 0);

    LookupOutcome first = t.add(values);
    ASSERT_TRUE(first.stored()) << first.message;
    // The first listed value is the name column, which received "北京站".
    EXPECT_EQ(first.row.values.front(), "北京站");
    EXPECT_EQ(count("SELECT count(*) FROM " + tableName), 1);
    EXPECT_EQ(text("SELECT Remark FROM " + tableName), "备注一");
    if (def.writesPinyin) {
        // The initials of 北京站 are B, J, Z.
        EXPECT_EQ(text("SELECT thePY FROM " + tableName), "BJZ");
    }
    if (shared) {
        EXPECT_EQ(told, 1);
        // After a store, the shared list is reloaded and holds exactly the one name.
        EXPECT_EQ(lists.rows(shared->list), std::vector<std::string>{"北京站"});
    }

    // The same key again is refused and nothing is written.
    LookupOutcome again = t.add(values);
    // The refusal names the name column even for TfrmSPJ, whose message speaks of the whole part
    // record.
    EXPECT_EQ(again.message, m.duplicateMessage);
    EXPECT_EQ(again.field, nameCol);
    EXPECT_EQ(count("SELECT count(*) FROM " + tableName), 1);

    // Another name is a new row; renaming it to the first name is accepted
    // (no duplicate test on a change) and the initials follow the name.
    values[nameCol] = "上海";
    LookupOutcome second = t.add(values);
    ASSERT_TRUE(second.stored()) << second.message;
    // Renaming the second row to the first row's name is stored, because modify skips the
    // duplicate test.
    values[nameCol] = "北京站";
    values["Remark"] = "改过";
    LookupOutcome renamed = t.modify(second.row.id, values);
    ASSERT_TRUE(renamed.stored()) << renamed.message;
    EXPECT_EQ(renamed.row.id, second.row.id);
    // Two rows now share the name, which add alone would never allow.
    EXPECT_EQ(count("SELECT count(*) FROM " + tableName + " WHERE " + nameCol + " = '北京站'"), 2);
    EXPECT_EQ(text("SELECT Remark FROM " + tableName + " WHERE ID = ?", {second.row.id}), "改过");
    if (def.writesPinyin) {
        // The initials are recomputed from the new name, not kept from "上海".
        EXPECT_EQ(text("SELECT thePY FROM " + tableName + " WHERE ID = ?", {second.row.id}), "BJZ");
    }

    // A change is checked like a new row, and a refusal leaves the row.
    auto emptied = values;
    // Blanking the first required field makes modify fail with the same first message that add
    // gives.
    emptied[std::string(def.required.front())] = "";
    EXPECT_EQ(t.modify(second.row.id, emptied).message, m.requiredMessages.front());
    // The refused change left the earlier remark in place.
    EXPECT_EQ(text("SELECT Remark FROM " + tableName + " WHERE ID = ?", {second.row.id}), "改过");

    // The list in natural order, with ids.
    std::vector<LookupRow> rows = t.list();
    // list returns rows in insertion order. The row modify returns equals what list later shows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, first.row.id);
    EXPECT_EQ(rows[1], renamed.row);

    // A delete also reloads the shared list, adding exactly one notification.
    const int toldBeforeDelete = told;
    t.remove(first.row.id);
    EXPECT_EQ(count("SELECT count(*) FROM " + tableName), 1);
    if (shared) {
        EXPECT_EQ(told, toldBeforeDelete + 1);
    }
}

// For each member, its required-field messages in checking order and its duplicate message. Parts
// need a name, a unit and a price. Fuel cards need a number and a balance.
const MemberCase kMembers[] = {
    {"TfrmSType", {"付费方式 不能为空！请重新录入！"}, "付费方式 添加重复！"},
    {"TfrmSAdd", {"地址名称 不能为空！请重新录入！"}, "地址名称 添加重复！"},
    {"TfrmSDType", {"用车类型 不能为空！请重新录入！"}, "用车类型 添加重复！"},
    {"TfrmSJT", {"具体事宜 不能为空！请重新录入！"}, "具体事宜 添加重复！"},
    {"TfrmSFY", {"费用名称 不能为空！请重新录入！"}, "费用名称 添加重复！"},
    {"TfrmSOil", {"油品 不能为空！请重新录入！"}, "油品 添加重复！"},
    {"TfrmSCType", {"车辆类型 不能为空！请重新录入！"}, "车辆类型 添加重复！"},
    {"TfrmSPJ",
     {"配件名称 不能为空！请重新录入！", "单位 不能为空！请重新录入！", "单价 不能为空！请重新录入！"},
     "配件信息 添加重复！"},
    {"TfrmSXLC", {"修理厂 不能为空！请重新录入！"}, "修理厂 添加重复！"},
    {"TfrmSJYZ", {"加油站 不能为空！请重新录入！"}, "加油站 添加重复！"},
    {"TfrmSCNum",
     {"加油卡号 不能为空！请重新录入！", "油卡余额 不能为空！请重新录入！"},
     "加油卡号 添加重复！"},
    {"TfrmSYType", {"营运类型 不能为空！请重新录入！"}, "营运类型 添加重复！"},
    {"TfrmSGuests", {"客户名称 不能为空！请重新录入！"}, "客户名称 添加重复！"},
    {"TfrmSFleet", {"车队名称 不能为空！请重新录入！"}, "车队名称 添加重复！"},
    {"TfrmDepartment", {"部门名称 不能为空！请重新录入！"}, "部门名称 添加重复！"},
};

// Names each instance after its window class, so a failure shows the member directly.
INSTANTIATE_TEST_SUITE_P(Masterdata, MasterdataMemberTest, ::testing::ValuesIn(kMembers),
                         [](const ::testing::TestParamInfo<MemberCase>& info) {
                             return std::string(info.param.windowClass);
                         });

// ---- particulars

TEST_F(MasterdataTest, PartsAreKeyedByNameAndUnitAndPricesAreMoney) {
    LookupTable parts = table("TfrmSPJ");
    // The part key is name plus unit. A second unit for 机油 is a new part, while the same name and
    // unit is refused.
    ASSERT_TRUE(parts.add({{"theName", "机油"}, {"theUnit", "桶"}, {"thePrice", "35.5"}}).stored());
    // Same name, other unit: another part.
    LookupOutcome litre = parts.add({{"theName", "机油"}, {"theUnit", "升"}, {"thePrice", "1234.005"}});
    ASSERT_TRUE(litre.stored()) << litre.message;
    EXPECT_EQ(parts.add({{"theName", "机油"}, {"theUnit", "桶"}, {"thePrice", "36"}}).message,
              "配件信息 添加重复！");

    // Stored as ten-thousandths, listed exactly.
    EXPECT_EQ(count("SELECT thePrice FROM SPJ WHERE ID = ?", {litre.row.id}), 12340050);
    EXPECT_EQ(litre.row.values[2], "1234.005");
    // 机油 gives the initials J and Y.
    EXPECT_EQ(text("SELECT thePY FROM SPJ WHERE ID = ?", {litre.row.id}), "JY");

    // A price that is no number is refused by name, before anything is written.
    struct Bad {
        // Text that fails to parse as an amount. The message repeats the text as typed, and a
        // comma is not accepted as a decimal mark.
        const char* price;
        const char* message;
    } bad[] = {{"abc", "单价 金额格式不正确：abc"}, {"1,5", "单价 金额格式不正确：1,5"}};
    // add and modify both refuse, naming the price field.
    for (const auto& b : bad) {
        LookupOutcome out = parts.add({{"theName", "刹车片"}, {"theUnit", "副"}, {"thePrice", b.price}});
        EXPECT_EQ(out.message, b.message);
        EXPECT_EQ(out.field, "thePrice");
        out = parts.modify(litre.row.id, {{"theName", "机油"}, {"theUnit", "升"}, {"thePrice", b.price}});
        EXPECT_EQ(out.message, b.message);
    }
    // Neither refusal added a row or changed the stored price.
    EXPECT_EQ(count("SELECT count(*) FROM SPJ"), 2);
    EXPECT_EQ(count("SELECT thePrice FROM SPJ WHERE ID = ?", {litre.row.id}), 12340050);
}

TEST_F(MasterdataTest, TextLongerThanItsColumnIsRefused) {
    LookupTable fleets = table("TfrmSFleet");
    // Twenty CJK characters are sixty bytes in UTF-8. Because they are accepted while twenty-one
    // are refused, the limit counts characters.
    const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
    EXPECT_TRUE(fleets.add({{"FName", twenty}}).stored());
    LookupOutcome out = fleets.add({{"FName", twenty + "多"}});
    // The message names the field and its limit, and focus goes to FName.
    EXPECT_EQ(out.message, "车队名称 最多 20 个字，请重新录入！");
    EXPECT_EQ(out.field, "FName");
    EXPECT_EQ(count("SELECT count(*) FROM SFleet"), 1);
}

// Cars are inserted directly, with raw ten-thousandth balances, so each test controls exactly
// which car carries which card.
class MasterdataCardTest : public MasterdataTest {
protected:
    void addCar(const std::string& num, const std::string& card, std::int64_t balance) {
        db.execute("INSERT INTO SCar (theNum, YNum, YYE) VALUES (?, ?, ?)", {num, card, balance});
    }
    std::int64_t carBalance(const std::string& num) {
        return count("SELECT YYE FROM SCar WHERE theNum = ?", {num});
    }
};

// Editing a card's balance copies it into the YYE of every car whose YNum matches the card number.
TEST_F(MasterdataCardTest, ChangedBalanceReachesEveryCarCarryingTheCard) {
    LookupTable cards = table("TfrmSCNum");
    addCar("京A0001", "9001", 10000);
    addCar("京A0002", "9001", 20000);
    addCar("京A0003", "9002", 30000);

    // A new card touches no car, even one that already carries its number.
    LookupOutcome card = cards.add({{"theNum", "9001"}, {"theYE", "500"}});
    // Adding a card leaves 京A0001 at its old 10000, even though that car already names card 9001.
    ASSERT_TRUE(card.stored()) << card.message;
    EXPECT_EQ(carBalance("京A0001"), 10000);
    // A whole 500 is listed with two decimals.
    EXPECT_EQ(card.row.values[1], "500.00");

    LookupOutcome changed =
        cards.modify(card.row.id, {{"theNum", "9001"}, {"theYE", "88.8"}, {"Remark", "补"}});
    ASSERT_TRUE(changed.stored()) << changed.message;
    // 88.8 is stored as 888000. Both cars on card 9001 get that value, while 9002 keeps 30000.
    EXPECT_EQ(count("SELECT theYE FROM SCNum WHERE ID = ?", {card.row.id}), 888000);
    EXPECT_EQ(carBalance("京A0001"), 888000);
    EXPECT_EQ(carBalance("京A0002"), 888000);
    EXPECT_EQ(carBalance("京A0003"), 30000);
}

TEST_F(MasterdataCardTest, AmountsAreListedExactlySoARemarkOnlyEditKeepsThem) {
    // Listed with at least two decimals and every stored one.
    struct Shown {
        std::int64_t raw;
        const char* text;
    } shown[] = {{5000000, "500.00"}, {5000, "0.50"}, {12345678, "1234.5678"}, {5, "0.0005"}, {-12345, "-1.2345"}};
    LookupTable cards = table("TfrmSCNum");
    for (const auto& s : shown) {
        // The table is emptied first, so list holds exactly this one card.
        db.execute("DELETE FROM SCNum");
        db.execute("INSERT INTO SCNum (theNum, theYE) VALUES ('9001', ?)", {static_cast<long long>(s.raw)});
        ASSERT_EQ(cards.list().size(), 1u);
        EXPECT_EQ(cards.list()[0].values[1], s.text) << s.raw;
    }

    // The editor saves what it shows: a remark-only edit of a four-decimal
    // balance keeps it, on the card and on the cars carrying it.
    addCar("京A0001", "9001", 0);
    // 1234.5678 has four decimals. Had the list rounded it to two, saving the shown text would
    // write 12345700 instead.
    db.execute("UPDATE SCNum SET theYE = 12345678");
    const LookupRow row = cards.list().at(0);
    LookupValues values{{"theNum", row.values[0]}, {"theYE", row.values[1]}, {"Remark", "换卡套"}};
    ASSERT_TRUE(cards.modify(row.id, values).stored());
    // Saving the listed text writes back the same raw value, on the card and on the car.
    EXPECT_EQ(count("SELECT theYE FROM SCNum WHERE ID = ?", {row.id}), 12345678);
    EXPECT_EQ(carBalance("京A0001"), 12345678);
}

TEST_F(MasterdataCardTest, FailingCarUpdateLeavesCardAndCarsUnchanged) {
    LookupTable cards = table("TfrmSCNum");
    addCar("京A0001", "9001", 10000);
    LookupOutcome card = cards.add({{"theNum", "9001"}, {"theYE", "500"}});
    ASSERT_TRUE(card.stored());
    // Makes the car update fail, so the card update inside the same modify must be undone.
    db.injectFailure("SCar", "UPDATE", "车辆表已锁定");
    int told = 0;
    lists.subscribe([&](LookupList) { ++told; });

    // The error reaches the caller as DbError. The card keeps 500 (5000000), the car keeps 10000,
    // and no transaction stays open.
    EXPECT_THROW(cards.modify(card.row.id, {{"theNum", "9001"}, {"theYE", "1"}}), DbError);
    EXPECT_EQ(count("SELECT theYE FROM SCNum WHERE ID = ?", {card.row.id}), 5000000);
    EXPECT_EQ(carBalance("京A0001"), 10000);
    EXPECT_FALSE(db.inTransaction());
    // A failed modify sends no list notification.
    EXPECT_EQ(told, 0);
}

// Only fleets and departments refuse deletion, and only while a car or a person row names the
// value. The test also shows that names which no row uses stay deletable.
TEST_F(MasterdataTest, FleetsAndDepartmentsInUseAreNotDeleted) {
    struct Guarded {
        const char* windowClass;
        const char* name;
        const char* user; // a row naming it
        const char* message;
    } cases[] = {
        {"TfrmSFleet", "一车队", "INSERT INTO SCar (theNum, FName) VALUES ('京A0001', ?)",
         "该 车队 下有 车辆 记录，不能删除！"},
        {"TfrmDepartment", "办公室", "INSERT INTO SPerson (PName, DName) VALUES ('张三', ?)",
         "该 部门 下有 人员 记录，不能删除！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowClass);
        LookupTable t = table(c.windowClass);
        // An empty message means the delete may go ahead.
        EXPECT_EQ(t.deleteRefusal(c.name).message, "");
        db.execute(c.user, {c.name});
        EXPECT_EQ(t.deleteRefusal(c.name).message, c.message);
        EXPECT_EQ(t.deleteRefusal("别的").message, "");
    }
    // Other members delete a value that documents still name.
    LookupTable pay = table("TfrmSType");
    LookupOutcome cash = pay.add({{"DName", "现金"}});
    // A fee document naming 现金 does not block deleting that payment type, and the row is removed.
    db.execute("INSERT INTO UFY (theNum, theDel, MType) VALUES ('2403150001', '否', '现金')");
    EXPECT_EQ(pay.deleteRefusal("现金").message, "");
    pay.remove(cash.row.id);
    EXPECT_EQ(count("SELECT count(*) FROM SType"), 0);
}

// ---- finders

TEST_F(MasterdataTest, FindersMatchNameOrInitialsLiterally) {
    LookupTable addresses = table("TfrmSAdd");
    // These names contain the LIKE wildcards %, _ and a single quote, which the finder must treat
    // as plain characters.
    for (const char* name : {"北京站", "北郊", "南京", "100%纯", "a_b", "O'Hare", "aXb"})
        ASSERT_TRUE(addresses.add({{"DName", name}, {"Remark", std::string("注") + name}}).stored());
    // Reduces found rows to their names, so whole result lists can be compared.
    auto names = [](const std::vector<FoundName>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(r.name);
        return out;
    };
    using V = std::vector<std::string>;
    // A search matches either the pinyin initials or the name text. Results come back in insertion
    // order.
    struct Search {
        const char* text;
        V expected;
    } searches[] = {
        {"BJ", {"北京站", "北郊"}}, // initials BJZ, BJ
        {"京", {"北京站", "南京"}}, // the name
        {"%", {"100%纯"}},          // % is a character, not a wildcard
        {"_", {"a_b"}},
        {"'", {"O'Hare"}},
        {"", {"本单位", "北京站", "北郊", "南京", "100%纯", "a_b", "O'Hare", "aXb"}},
    };
    // The empty search lists every address, starting with "本单位", a row this test never adds.
    for (const auto& s : searches)
        EXPECT_EQ(names(findAddresses(db, s.text)), s.expected) << s.text;
    // Each found row carries the name and its remark.
    EXPECT_EQ(findAddresses(db, "BJZ"), (std::vector<FoundName>{{"北京站", "注北京站"}}));

    LookupTable matters = table("TfrmSJT");
    ASSERT_TRUE(matters.add({{"DName", "接送客人"}}).stored());
    ASSERT_TRUE(matters.add({{"DName", "开会"}}).stored());
    // "KH" matches only the initials of 开会.
    EXPECT_EQ(names(findMatters(db, "KH")), V{"开会"});

    LookupTable parts = table("TfrmSPJ");
    LookupOutcome oil = parts.add({{"theName", "机油"}, {"theUnit", "桶"}, {"thePrice", "35.5"}});
    ASSERT_TRUE(parts.add({{"theName", "轮胎"}, {"theUnit", "条"}, {"thePrice", "600"}}).stored());
    std::vector<PartRow> found = findParts(db, "JY");
    ASSERT_EQ(found.size(), 1u);
    // A found part carries its id, name, unit, price 35.5 (raw 355000) and an empty remark.
    EXPECT_EQ(found[0], (PartRow{oil.row.id, "机油", "桶", Money::fromRaw(355000), ""}));
    // Picking a part makes a line with quantity 1, whose amount equals the unit price.
    EXPECT_EQ(lineForPart(found[0]),
              (PartLine{"机油", "桶", Money::fromRaw(355000), 1, Money::fromRaw(355000), oil.row.id}));
}

// ---- target codes

TEST(MasterdataTargetCodes, NameTheFieldTheRuleAndTheNextFocus) {
    using T = TargetField;
    using F = TargetFocus;
    using E = EntryForm;
    // Each rule pairs a finder kind and a code with the form, the field filled, whether the pick
    // is appended, and where focus goes next.
    struct Expected {
        FinderKind finder;
        const char* code;
        E form;
        T field;
        bool append;
        F focus;
    } table[] = {
        {FinderKind::Address, "1", E::VehicleUse, T::Departure, false, F::DepartureDate},
        {FinderKind::Address, "2", E::VehicleUse, T::Destination, true, F::ReturnPlace},
        {FinderKind::Address, "3", E::VehicleUse, T::ReturnPlace, false, F::ReturnDate},
        {FinderKind::Address, "4", E::VehicleUse, T::Destination, false, F::ReturnPlace},
        {FinderKind::Address, "5", E::Operation, T::Departure, false, F::DepartureDate},
        {FinderKind::Address, "6", E::Operation, T::Destination, true, F::ReturnPlace},
        {FinderKind::Address, "7", E::Operation, T::ReturnPlace, false, F::ReturnDate},
        {FinderKind::Address, "8", E::Operation, T::Destination, false, F::ReturnPlace},
        {FinderKind::Address, "9", E::Application, T::Departure, false, F::DepartureDate},
        {FinderKind::Address, "10", E::Application, T::Destination, true, F::ReturnPlace},
        {FinderKind::Address, "11", E::Application, T::ReturnPlace, false, F::ReturnDate},
        {FinderKind::Address, "12", E::Application, T::Destination, false, F::ReturnPlace},
        {FinderKind::Matter, "DD", E::VehicleUse, T::Matter, false, F::RoadToll},
        {FinderKind::Matter, "SQ", E::Application, T::Matter, false, F::Remark},
    };
    // The rule table holds exactly these fourteen entries.
    EXPECT_EQ(targetRules().size(), std::size(table));
    for (const auto& e : table) {
        SCOPED_TRACE(e.code);
        const TargetRule* r = findTargetRule(e.finder, e.code);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->form, e.form);
        EXPECT_EQ(r->field, e.field);
        EXPECT_EQ(r->append, e.append);
        EXPECT_EQ(r->focus, e.focus);
    }
    // A code belongs to one finder kind only. Unknown codes, such as "13", find no rule.
    EXPECT_EQ(findTargetRule(FinderKind::Matter, "1"), nullptr);
    EXPECT_EQ(findTargetRule(FinderKind::Address, "DD"), nullptr);
    EXPECT_EQ(findTargetRule(FinderKind::Address, "13"), nullptr);
    // The codes a form asks for.
    EXPECT_EQ(addressCode(E::Operation, T::Destination, true), "6");
    // addressCode maps form, field and append mode back to the code.
    EXPECT_EQ(addressCode(E::Application, T::ReturnPlace, false), "11");
    EXPECT_EQ(matterCode(E::Application), "SQ");
    // The operation form has no matter code, so matterCode returns an empty string.
    EXPECT_EQ(matterCode(E::Operation), "");

    const TargetRule& replace = *findTargetRule(FinderKind::Address, "4");
    const TargetRule& append = *findTargetRule(FinderKind::Address, "2");
    // A replacing rule always takes the pick, even an empty one.
    EXPECT_EQ(applyPick(replace, "上海", "北京站"), "北京站");
    EXPECT_EQ(applyPick(replace, "上海", ""), "");
    EXPECT_EQ(applyPick(append, "", "北京站"), "北京站");
    // An appending rule joins with a full-width comma. It takes the pick alone when the field is
    // empty and keeps the field when the pick is empty.
    EXPECT_EQ(applyPick(append, "上海", "北京站"), "上海，北京站");
    EXPECT_EQ(applyPick(append, "上海", ""), "上海");
}

} // namespace
