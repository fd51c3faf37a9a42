// The person and driver registers on a real book: required fields in order,
// duplicates (a person by department and name, a driver by name), pinyin
// initials, lengths, the query filters with their bound values, the count,
// stored dates, and the spreadsheet exports read back.
#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/data/docexport.h"
#include "core/data/lookups.h"
#include "core/db/textrules.h"
#include "core/masterdata/drivers.h"
#include "core/masterdata/persons.h"
#include "core/spreadsheet/reader.h"
#include "support.h"

using namespace korvane;
using korvane::testing::BookTest;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The query's check boxes: the text of a ticked box, nullopt for one not
// ticked; aligned with the query's filters.
using RosterTicks = std::vector<std::optional<std::string>>;

// Picks the query by identity: only a roster built on the very personRoster() definition gets the
// person query, and every other definition, driverRoster() included, gets the driver query.
const DocKind& queryOf(const Roster& r) {
    return &r.def() == &personRoster() ? personQueryKind() : driverQueryKind();
}

// Turns each tick into a FilterValue of {ticked, text}, with an unticked box giving {false, ""};
// the ticks must follow the query's filter order, and in these tests there are seven for persons
// and six for drivers.
Filter filterOf(const Roster& r, const RosterTicks& ticks) {
    std::vector<FilterValue> values;
    for (const auto& t : ticks)
        values.push_back({t.has_value(), t.value_or("")});
    return buildFilter(queryOf(r), values);
}

class RosterTest : public BookTest {
protected:
    // lists is declared before the two rosters, so it is built first and can be handed to them;
    // they share it with the fixture, which reads it back after saves.
    RosterTest() : lists(db), persons(db, lists, personRoster()), drivers(db, lists, driverRoster()) {}

    // Dereferences the scalar without a check, so the SQL must return a row; the tests also use it
    // to read a single ID.
    std::int64_t count(const std::string& sql, const Params& params = {}) {
        return db.scalar(sql, params)->toInt();
    }
    // The name column of the query's rows, in order.
    std::vector<std::string> names(const Roster& r, const RosterTicks& ticks) {
        const Filter f = filterOf(r, ticks);
        // Reads the name by its index in the roster definition, which relies on the list SQL
        // returning the definition's columns in the same order.
        const int col = r.def().columnIndex(r.def().nameColumn);
        std::vector<std::string> out;
        Query q = db.query(listSql(queryOf(r), f), f.params());
        while (q.next())
            out.push_back(q.getText(col));
        // The count query with the same filter must agree with the number of rows the list query
        // returned.
        EXPECT_EQ(listCount(db, queryOf(r), f), static_cast<std::int64_t>(out.size()));
        return out;
    }
    // The department and name arguments overwrite any DName or PName in more; a failed ASSERT
    // returns only from this helper, and gtest still marks the test as failed.
    void addPerson(const std::string& dept, const std::string& name, RosterValues more = {}) {
        more["DName"] = dept;
        more["PName"] = name;
        const RosterOutcome out = persons.add(more);
        ASSERT_TRUE(out.stored()) << out.message;
    }
    void addDriver(const std::string& name, RosterValues more = {}) {
        more["DName"] = name;
        // Gives each driver a valid licence date unless the caller passes its own, so tests about
        // other fields need not supply one.
        if (!more.count("theDQ"))
            more["theDQ"] = "2025-06-30";
        const RosterOutcome out = drivers.add(more);
        ASSERT_TRUE(out.stored()) << out.message;
    }

    LookupLists lists;
    Roster persons;
    Roster drivers;
};

// ---- saving

TEST_F(RosterTest, RequiredFieldsAreCheckedInOrderWithTheirFocus) {
    // Each case names the roster definition, the values to save, and the message and field the
    // outcome must report.
    struct Case {
        const char* what;
        const RosterDef& def;
        RosterValues values;
        const char* message;
        const char* focus;
    } cases[] = {
        // The department is looked at before the name.
        {"person, nothing", personRoster(), {}, "部门名称 不能为空！请选择 部门名称！", "DName"},
        {"person, name only",
         personRoster(),
         {{"PName", "张三"}},
         "部门名称 不能为空！请选择 部门名称！",
         "DName"},
        {"person, no name",
         personRoster(),
         {{"DName", "办公室"}, {"PName", "  "}},
         "姓名 不能为空！请重新录入！",
         "PName"},
        {"driver, no name",
         driverRoster(),
         {{"theDQ", "2025-01-01"}},
         "姓名 不能为空！请重新录入！",
         "DName"},
        {"person, long identity card",
         personRoster(),
         {{"DName", "办公室"}, {"PName", "张三"}, {"theIDCard", "1234567890123456789"}},
         "身份证号 最多 18 个字，请重新录入！",
         "theIDCard"},
        {"driver, licence date no date",
         driverRoster(),
         {{"DName", "王五"}, {"theDQ", "2025-02-30"}},
         "驾照到期 日期格式不正确：2025-02-30",
         "theDQ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Roster r(db, lists, c.def);
        for (bool isNew : {true, false}) {
            // The same values go through add and through modify of ID 1; both paths must stop at
            // the same check with the same message and focused field.
            const RosterOutcome out = isNew ? r.add(c.values) : r.modify(1, c.values);
            EXPECT_EQ(out.message, c.message);
            EXPECT_EQ(out.field, c.focus);
        }
        // A fresh Roster per case, followed by an empty table, shows that no rejected save wrote a
        // row.
        EXPECT_EQ(count("SELECT count(*) FROM " + std::string(c.def.table)), 0);
    }
}

TEST_F(RosterTest, APersonIsOnePerDepartmentADriverOneByName) {
    addPerson("办公室", "张三", {{"thePhone", "0101234"}, {"Remark", "a'b;%"}});
    // The same name in another department is another person.
    addPerson("车队", "张三");
    const RosterOutcome twice = persons.add({{"DName", "办公室"}, {"PName", "张三"}});
    EXPECT_EQ(twice.message, "人员姓名 添加重复！");
    EXPECT_EQ(twice.field, "PName");
    EXPECT_EQ(count("SELECT count(*) FROM SPerson WHERE PName = '张三'"), 2);
    // Both rows get the initials ZS in thePY, worked out from the name on save.
    EXPECT_EQ(count("SELECT count(*) FROM SPerson WHERE thePY = 'ZS'"), 2);
    // Quotes and percent signs are plain text.
    EXPECT_EQ(db.scalar("SELECT Remark FROM SPerson WHERE DName = '办公室'")->toText(), "a'b;%");

    addDriver("张三");
    EXPECT_EQ(drivers.add({{"DName", "张三"}, {"theDQ", "2025-01-01"}}).message, "姓名 添加重复！");
    // Only one driver row exists: drivers have no department, so the name alone clashes.
    EXPECT_EQ(count("SELECT count(*) FROM SDri"), 1);
    // A changed row may take a name another row has.
    addDriver("李四");
    // count reads the single ID value here, not a count.
    const std::int64_t li = count("SELECT ID FROM SDri WHERE DName = '李四'");
    const RosterOutcome renamed = drivers.modify(li, {{"DName", "张三"}, {"theDQ", "2026-01-01"}});
    ASSERT_TRUE(renamed.stored()) << renamed.message;
    // Seven values, with the name first and the licence date sixth; the other fields were not
    // given and come back empty.
    EXPECT_EQ(renamed.row.values, (std::vector<std::string>{"张三", "", "", "", "", "2026-01-01", ""}));
    EXPECT_EQ(renamed.row.pinyin, "ZS");
    EXPECT_EQ(count("SELECT count(*) FROM SDri WHERE DName = '张三' AND thePY = 'ZS'"), 2);
}

TEST_F(RosterTest, EditorListsInOrderAndSavesReloadTheSharedLists) {
    // Both shared lists are loaded before any save, so their contents below show that each add,
    // modify and remove reloads them.
    lists.load(LookupList::PersonAll);
    lists.load(LookupList::Driver);
    addPerson("车队", "王五");
    addPerson("办公室", "赵六");
    addPerson("办公室", "李四");
    std::vector<std::string> listed;
    for (const RosterRow& row : persons.list())
        listed.push_back(row.values[0] + "/" + row.values[1]);
    // By department, then name (as the book compares them).
    std::vector<std::string> expected{"办公室/李四", "办公室/赵六", "车队/王五"};
    // std::sort orders the joined strings by their bytes, and the test takes that as the order the
    // book uses for department and then name.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(lists.rows(LookupList::PersonAll).size(), 3u);

    addDriver("王师傅");
    EXPECT_EQ(lists.rows(LookupList::Driver), std::vector<std::string>{"王师傅"});
    const std::int64_t id = count("SELECT ID FROM SDri");
    ASSERT_TRUE(drivers.modify(id, {{"DName", "李师傅"}, {"theDQ", "2025-01-01"}}).stored());
    EXPECT_EQ(lists.rows(LookupList::Driver), std::vector<std::string>{"李师傅"});
    drivers.remove(id);
    EXPECT_TRUE(lists.rows(LookupList::Driver).empty());
}

// The cases accept - or / with one- or two-digit month and day, and reject an impossible day, a
// two-digit year, mixed separators, trailing text and the empty string.
TEST(RosterDates, StoredDatesAreReadAsTheOfficeWroteThem) {
    struct Case {
        const char* text;
        std::optional<Date> date;
    } cases[] = {
        {"2024-03-05", Date{2024, 3, 5}}, {"2024-3-5", Date{2024, 3, 5}}, {"2024/12/31", Date{2024, 12, 31}},
        {"2024-02-30", std::nullopt},     {"not-a-date", std::nullopt},   {"", std::nullopt},
        {"24-3-5", std::nullopt},         {"2024-3/5", std::nullopt},     {"2024-03-05x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readStoredDate(c.text), c.date) << c.text;
    // The message quotes the stored text and names the column by its caption.
    EXPECT_EQ(storedDateError(*driverRoster().column("theDQ"), "not-a-date"),
              "驾照到期 “not-a-date” 不是有效的日期，请重新选择 驾照到期！");
}

// ---- the query

TEST_F(RosterTest, QueryFiltersBindWhatWasTyped) {
    addDriver("张三", {{"thePhone", "13912345678"}, {"theJob", "司机"}});
    addDriver("赵四", {{"thePhone", "010-139"}, {"Remark", "100%"}});
    addDriver("ZS运输", {{"thePhone", "0101234"}});
    // The address holds quotes and SQL keywords as plain text; the address case below and the
    // final count show it was stored and matched as text.
    addDriver("李明", {{"theAddress", "x'; DROP TABLE SDri; --"}});
    using T = RosterTicks;
    // A name box matches the name text or the initials in either letter case, so ZS finds ZS运输 by
    // its name and the two drivers whose initials are ZS; two ticked boxes must both match; % and
    // _ match only themselves, so _ finds nothing; a box ticked with empty text adds no condition,
    // as T(6) with nothing ticked lists all four.
    struct Case {
        const char* what;
        RosterTicks ticks;
        std::vector<std::string> names;
    } cases[] = {
        {"nothing ticked", T(6), {"ZS运输", "张三", "李明", "赵四"}},
        // Initials or the name itself; letters in either case.
        {"name ZS", T{"ZS", {}, {}, {}, {}, {}}, {"ZS运输", "张三", "赵四"}},
        {"name zs", T{"zs", {}, {}, {}, {}, {}}, {"ZS运输", "张三", "赵四"}},
        {"name 张", T{"张", {}, {}, {}, {}, {}}, {"张三"}},
        {"contact 139", T{{}, {}, "139", {}, {}, {}}, {"张三", "赵四"}},
        {"two boxes", T{"ZS", {}, "139", {}, {}, {}}, {"张三", "赵四"}},
        {"job", T{{}, "司机", {}, {}, {}, {}}, {"张三"}},
        // %, _ and quotes match themselves.
        {"remark %", T{{}, {}, {}, {}, {}, "%"}, {"赵四"}},
        {"remark _", T{{}, {}, {}, {}, {}, "_"}, {}},
        {"address quote", T{{}, {}, {}, {}, "x';", {}}, {"李明"}},
        {"ticked but empty", T{{}, {}, {}, "", {}, {}}, {"ZS运输", "张三", "李明", "赵四"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected = c.names;
        // Ordered by name as the book compares names: pinyin order.
        std::sort(expected.begin(), expected.end(),
                  [](const std::string& x, const std::string& y) { return compareNames(x, y) < 0; });
        // Expected names are sorted with compareNames, the comparison the query is expected to
        // order by.
        EXPECT_EQ(names(drivers, c.ticks), expected) << c.what;
    }
    // All four rows survive the address text.
    EXPECT_EQ(count("SELECT count(*) FROM SDri"), 4);
}

TEST_F(RosterTest, PersonQueryByDepartmentKeepsTheTablesOrderWithinIt) {
    addPerson("办公室", "赵六");
    addPerson("车队", "张三");
    addPerson("办公室", "李四");
    addPerson("办公室", "王五", {{"theIDCard", "110101199001011234"}});
    using T = RosterTicks;
    // Department is the first of seven person boxes and must equal the typed text; within one
    // department the rows keep the table's order, here the order they were added in, not name
    // order.
    EXPECT_EQ(names(persons, T{"办公室", {}, {}, {}, {}, {}, {}}),
              (std::vector<std::string>{"赵六", "李四", "王五"}));
    EXPECT_EQ(names(persons, T{"办公", {}, {}, {}, {}, {}, {}}),
              std::vector<std::string>{}); // equals, not contains
    EXPECT_EQ(names(persons, T{{}, "ZS", {}, {}, {}, {}, {}}), std::vector<std::string>{"张三"});
    // The name box matches anywhere in the initials, so L finds both names in the department whose
    // initials contain L.
    EXPECT_EQ(names(persons, T{"办公室", "L", {}, {}, {}, {}, {}}),
              (std::vector<std::string>{"赵六", "李四"}));
    // The fifth box, the identity card, matches by contained text, so 1990 finds the one card that
    // holds it.
    EXPECT_EQ(names(persons, T{{}, {}, {}, {}, "1990", {}, {}}), std::vector<std::string>{"王五"});
    // The query shows the seven columns under their captions, ID last.
    Query q = db.query(listSql(personQueryKind(), Filter()));
    std::vector<std::string> columns;
    for (int i = 0; i < q.columnCount(); ++i)
        columns.push_back(q.columnName(i));
    // The server gives the unquoted ID in lower case.
    const char* id = db.kind() == Database::Kind::SqlCipher ? "ID" : "id";
    EXPECT_EQ(columns, (std::vector<std::string>{"部门名称", "姓名", "职务", "联系方式", "身份证号", "住址",
                                                 "备注", id}));
}

// ---- the exports

using korvane::testing::zipEntry;

// Returns capture group 1 of the first match, or an empty string when nothing matches; the pattern
// must have a group.
std::string match(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

// How a data cell of the written sheet is formatted: its number format
// ("@" keeps text) and whether it is centred.
struct CellLook {
    std::string numberFormat;
    bool centred = false;
};

// Follows the cell's s attribute into the cellXfs list of styles.xml, and a cell without s uses
// style 0. numFmtId 49 is the built-in text format written as @; any other id is looked up among
// the custom numFmt entries, and an id with no entry, such as the general 0, gives an empty
// format.
CellLook lookOf(const std::filesystem::path& file, const std::string& ref) {
    const std::string sheet = zipEntry(file, "xl/worksheets/sheet1.xml");
    const std::string styles = zipEntry(file, "xl/styles.xml");
    const std::string style = match(sheet, "<c r=\"" + ref + "\"[^>]* s=\"(\\d+)\"");
    std::vector<std::string> xfs;
    const std::string cellXfs = match(styles, "<cellXfs[^>]*>([\\s\\S]*?)</cellXfs>");
    // An xf is either self-closing or wraps children such as alignment; the lazy parts stop at the
    // first close.
    std::regex xf("<xf [^>]*?(?:/>|>[\\s\\S]*?</xf>)");
    for (auto it = std::sregex_iterator(cellXfs.begin(), cellXfs.end(), xf); it != std::sregex_iterator();
         ++it)
        xfs.push_back(it->str());
    const std::string& x = xfs.at(style.empty() ? 0 : std::stoul(style));
    CellLook look;
    const std::string fmt = match(x, "numFmtId=\"(\\d+)\"");
    look.numberFormat =
        fmt == "49" ? "@" : match(styles, "<numFmt numFmtId=\"" + fmt + "\" formatCode=\"([^\"]*)\"");
    // Centring comes from the alignment child of the xf.
    look.centred = x.find("horizontal=\"center\"") != std::string::npos;
    return look;
}

// Widths of the columns A.. as written (libxlsxwriter adds its padding).
std::vector<std::string> widthsOf(const std::filesystem::path& file) {
    const std::string sheet = zipEntry(file, "xl/worksheets/sheet1.xml");
    std::vector<std::string> out;
    // Collects the width attribute of each col element in the order written.
    std::regex col("<col min=\"\\d+\" max=\"\\d+\" width=\"([0-9.]+)\"");
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), col); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

TEST_F(RosterTest, ExportsReadBackWithTitleHeadingsAndKeptTexts) {
    addPerson("办公室", "张三", {{"thePhone", "0101234"}, {"theIDCard", "000123"}, {"theAddress", "北京"}});
    addPerson("车队", "李四", {{"theJob", "队长"}});
    addDriver("王五", {{"thePhone", "0101234"}, {"theIDCard", "0012"}, {"theDQ", "2025-06-30"}});
    struct Case {
        const char* what;
        Roster& roster;
        RosterTicks ticks;
        Rows rows; // the headings row, then the records
        std::vector<std::string> keptColumns;
        bool numberCentred;
        std::vector<std::string> widths;
    } cases[] = {
        {"persons",
         persons,
         RosterTicks(7),
         {{"序号", "部门名称", "姓名", "职务", "联系方式", "身份证号", "住址", "备注"},
          {"1", "办公室", "张三", "", "0101234", "000123", "北京", ""},
          {"2", "车队", "李四", "队长", "", "", "", ""}},
         {"E", "F"},
         false,
         {"4.7109375", "10.7109375", "10.7109375", "10.7109375", "20.7109375", "20.7109375", "20.7109375",
          "20.7109375"}},
        {"drivers",
         drivers,
         RosterTicks(6),
         {{"序号", "姓名", "职务", "联系方式", "身份证号", "住址", "驾照到期", "备注"},
          {"1", "王五", "", "0101234", "0012", "", "2025-06-30", ""}},
         {"D", "E", "G"},
         true,
         {"4.7109375", "10.7109375", "10.7109375", "20.7109375", "20.7109375", "20.7109375", "10.7109375",
          "20.7109375"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes its own numbered file in the test directory.
        const std::filesystem::path file = dir.path() / ("export" + std::to_string(++n) + ".xlsx");
        exportDocumentList(db, queryOf(c.roster), filterOf(c.roster, c.ticks), "测试单位", file);
        const SheetData sheet = readSheet(file);
        ASSERT_FALSE(sheet.headings.empty());
        // The first heading is the unit name joined to the query's export title.
        EXPECT_EQ(sheet.headings[0], "测试单位" + std::string(queryOf(c.roster).exportTitle));
        // rows holds the column headings, then one record per row, each starting with its sequence
        // number from 1.
        EXPECT_EQ(sheet.rows, c.rows);
        EXPECT_EQ(widthsOf(file), c.widths);
        for (char column = 'B'; column <= 'H'; ++column) {
            // Row 3 is the first record, under the title row and the headings row.
            const std::string ref = std::string(1, column) + "3";
            const bool kept = std::find(c.keptColumns.begin(), c.keptColumns.end(), std::string(1, column)) !=
                              c.keptColumns.end();
            // Only the listed columns carry the text format @, which keeps values such as 0101234
            // and 000123 with their leading zeros; the others have no format.
            EXPECT_EQ(lookOf(file, ref).numberFormat, kept ? "@" : "") << ref;
        }
        // The sequence number in A3 is centred in the driver export and not in the person export.
        EXPECT_EQ(lookOf(file, "A3").centred, c.numberCentred);
        // The title spans A1:H1.
        EXPECT_NE(zipEntry(file, "xl/worksheets/sheet1.xml").find("<mergeCell ref=\"A1:H1\"/>"),
                  std::string::npos);
    }

    // An empty query: the title and the headings only.
    const std::filesystem::path empty = dir.path() / "empty.xlsx";
    // The name box is ticked with a name no driver has, so no row matches.
    exportDocumentList(db, driverQueryKind(), filterOf(drivers, {"没有这个人", {}, {}, {}, {}, {}}), "测试单位",
                       empty);
    const SheetData sheet = readSheet(empty);
    EXPECT_EQ(sheet.headings[0], "测试单位驾驶员信息");
    // Only the headings row is left, and its first cell is the sequence heading.
    ASSERT_EQ(sheet.rows.size(), 1u);
    EXPECT_EQ(sheet.rows[0][0], "序号");
}

} // namespace
