/*
 * Checks the freshly created book against its description. Every described column must exist with
 * TEXT or a 64-bit integer type on SQLite or PostgreSQL. The tests also cover the seeded lookup
 * rows and administrator, the 97-entry menu catalogue with all of it granted to user 1, document
 * numbers unique per table, IDs that are not reused, and the text widths taken from the layout.
 * column() collects a query's first column as text, and upper() evens out the case the two engines
 * report names in.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/access/menu.h"
#include "core/access/password.h"
#include "core/schema/schema.h"
#include "support.h"

using namespace korvane;
using SchemaTest = korvane::testing::BookTest;

namespace {

// Returns the first column of every row, as text, in the order the query yields the rows.
std::vector<std::string> column(Database& db, const std::string& sql) {
    std::vector<std::string> out;
    Query q = db.query(sql);
    while (q.next())
        out.push_back(q.getText(0));
    return out;
}

// Upper-cases byte by byte; the cast to unsigned char keeps bytes above 127 from reaching
// std::toupper as negative values.
std::string upper(std::string s) {
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

} // namespace

TEST_F(SchemaTest, EveryDescribedColumnExistsWithItsStorageType) {
    for (const auto& t : schemaTables()) {
        std::map<std::string, std::string> actual;
        // Names in upper case: the server keeps unquoted names in lower case.
        const bool server = db.kind() == Database::Kind::PostgreSql;
        Query q = server ? db.query("SELECT column_name, data_type FROM information_schema.columns "
                                    "WHERE table_name = lower(?)",
                                    {t.name})
                         : db.query("PRAGMA table_info(" + std::string(t.name) + ")");
        const int first = server ? 0 : 1;
        while (q.next())
            actual[upper(q.getText(first))] = upper(q.getText(first + 1));
        // The sizes must match, so the table may hold no column beyond its description.
        ASSERT_EQ(actual.size(), t.columns.size()) << t.name;
        // Whole numbers and money are 64 bits on both engines.
        const std::string number = server ? "BIGINT" : "INTEGER";
        for (const auto& c : t.columns) {
            const std::string name = upper(std::string(c.name));
            ASSERT_TRUE(actual.count(name)) << t.name << "." << c.name;
            // Text columns must be TEXT; every other described type must be the engine's 64-bit
            // integer.
            EXPECT_EQ(actual[name], c.type == ColumnType::Text ? "TEXT" : number) << t.name << "." << c.name;
        }
    }
}

// The lookup tables, the unit and the single administrator are seeded with these rows when the
// book is created.
TEST_F(SchemaTest, InitialContent) {
    EXPECT_EQ(column(db, "SELECT theID || ' ' || theName FROM SDJ ORDER BY theID"),
              (std::vector<std::string>{"1 车辆用车单", "2 车辆费用单", "3 车辆加油单", "4 车辆加油卡储值单",
                                        "5 车辆维修单", "6 车辆营运收入单", "7 车辆申请单", "8 车辆燃油补助单"}));
    EXPECT_EQ(column(db, "SELECT theName || '|' || Remark FROM SYType ORDER BY ID"),
              (std::vector<std::string>{"客运|", "货运|"}));
    EXPECT_EQ(column(db, "SELECT theName FROM SCType ORDER BY ID"), (std::vector<std::string>{"自购", "租用"}));
    EXPECT_EQ(column(db, "SELECT DName || '|' || Remark || '|' || thePY FROM SAdd"),
              (std::vector<std::string>{"本单位||BDW"}));
    EXPECT_EQ(column(db, "SELECT UTX || '|' || SMS2 || '|' || theSMS || '|' || length(UName) FROM SUnit"),
              (std::vector<std::string>{"1|271828|0|10"}));
    EXPECT_EQ(column(db, "SELECT UName || '|' || Remark || '|' || thePY || theM || theD || theE FROM SUser"),
              (std::vector<std::string>{"系统管理员||XTGLY是是是"}));
    // The administrator's password is empty, and stored only as a hash.
    std::string stored = db.scalar("SELECT UPass FROM SUser")->toText();
    // Even the empty password is stored as a non-empty hash.
    EXPECT_NE(stored, "");
    EXPECT_TRUE(verifyPassword(stored, ""));
    EXPECT_FALSE(verifyPassword(stored, "271828"));
}

// The menu catalogue's names join the top menu and the item, separators ("-") included. Help has
// no entry, and user 1 holds a right to every entry there is.
TEST_F(SchemaTest, CatalogueAndFirstUserRights) {
    std::map<std::string, std::string> menu;
    Query q = db.query("SELECT MNum, MName FROM SMenu ORDER BY MNum");
    while (q.next())
        menu[q.getText(0)] = q.getText(1);
    EXPECT_EQ(menu.size(), 97u);
    EXPECT_EQ(menu["0000"], "文件 用户管理");
    EXPECT_EQ(menu["0002"], "文件 -");
    EXPECT_EQ(menu["0009"], "文件 退出");
    EXPECT_EQ(menu["0501"], "加油 加油单导入");
    EXPECT_EQ(menu["0905"], "提醒 驾照到期提前");
    EXPECT_EQ(menu["1128"], "基础设置 客户设置");
    EXPECT_FALSE(menu.count("1200")); // the help menu is not under permission control
    // Both lists are ordered by MNum, so equality means exactly the same set of entries.
    EXPECT_EQ(column(db, "SELECT MNum FROM SLevel WHERE UID = 1 ORDER BY MNum"),
              column(db, "SELECT MNum FROM SMenu ORDER BY MNum"));
}

// Within each document table, the second insert of the same number must throw. The first insert
// succeeds in every table, so numbers only have to be unique per table.
TEST_F(SchemaTest, DocumentNumbersAreUniquePerTable) {
    for (const auto& t : schemaTables()) {
        if (!t.isDocument)
            continue;
        SCOPED_TRACE(std::string(t.name));
        std::string insert = "INSERT INTO " + std::string(t.name) + " (theNum, theDel) VALUES ('2401010001', '否')";
        db.execute(insert);
        EXPECT_THROW(db.execute(insert), DbError);
    }
}

// The deleted newest ID must not come back: the next insert gets a larger one.
TEST_F(SchemaTest, IdsAreNeverReused) {
    auto first = db.insert("INSERT INTO SUser (UName) VALUES ('甲')");
    db.execute("DELETE FROM SUser WHERE ID = ?", {static_cast<long long>(first)});
    EXPECT_GT(db.insert("INSERT INTO SUser (UName) VALUES ('乙')"), first);
}

// A text column's width comes from the layout. A column that is not text (M_CB) and a table that
// does not exist both give 0. Only document tables such as UYB count as documents; detail lines
// and master tables do not.
TEST(SchemaWidths, TextWidthsComeFromTheLayout) {
    EXPECT_EQ(columnWidth("UDD", "MName"), 60);
    EXPECT_EQ(columnWidth("SPJ", "theUnit"), 4);
    EXPECT_EQ(columnWidth("SCar", "M_CB"), 0);
    EXPECT_EQ(columnWidth("NoTable", "x"), 0);
    EXPECT_TRUE(isDocumentTable("UYB"));
    EXPECT_FALSE(isDocumentTable("UWX_List"));
    EXPECT_FALSE(isDocumentTable("SCar"));
}
