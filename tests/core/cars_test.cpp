// The car register on a real book: the save checks, the zero-filled amounts,
// the plate rename that four document tables follow (atomically), the car
// query's bound filters, its export, and the picture arithmetic (file names,
// compression sizes, gallery places).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <zip.h>

#include "core/data/docexport.h"
#include "core/data/lookups.h"
#include "core/masterdata/carpictures.h"
#include "core/masterdata/cars.h"
#include "core/spreadsheet/reader.h"
#include "sheetcheck.h"
#include "support.h"

using namespace korvane;
using korvane::testing::BookTest;
using korvane::testing::TempDir;
using korvane::testing::matches;
using korvane::testing::thinBorders;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Fixture over the BookTest database. Members initialize in declaration order, lists and then
// cars, so the register is handed an already-built lookup object. Swapping the two field
// declarations would pass cars an unconstructed lists.
class CarsTest : public BookTest {
protected:
    CarsTest() : lists(db), cars(db, lists) {}

    // Returns the first column of the first row as text. When scalar yields nothing it returns
    // "<no row>", so a missing row shows up as a readable mismatch instead of dereferencing an
    // empty result.
    std::string text(const std::string& sql, const Params& params = {}) {
        auto v = db.scalar(sql, params);
        return v ? v->toText() : std::string("<no row>");
    }
    // The first column of every row, joined by commas.
    std::string joined(const std::string& sql) {
        std::string out;
        // Rows come in the SQL's own order, so callers add ORDER BY to keep the joined string
        // stable. For example, three rows A123, C789, A123 give "A123,C789,A123".
        for (Query q = db.query(sql); q.next();)
            out += (out.empty() ? "" : ",") + q.getText(0);
        return out;
    }
    // Dereferences the scalar without a check, so the plate must already be stored.
    std::int64_t idOf(const std::string& plate) {
        return db.scalar("SELECT ID FROM SCar WHERE theNum = ?", {plate})->toInt();
    }
    // Rebuilds a full CarValues map by pairing carColumns() names with row.values by position. A
    // modify test can then change one field and send every other field back unchanged. This relies
    // on row.values having the same order and length as carColumns().
    CarValues valuesOf(std::int64_t id) {
        CarValues v;
        // Assumes the id exists; find's result is dereferenced unchecked.
        const CarRow row = *cars.find(id);
        for (std::size_t i = 0; i < carColumns().size(); ++i)
            v[std::string(carColumns()[i].name)] = row.values[i];
        return v;
    }

    LookupLists lists;
    CarRegister cars;
};

// ---- saves

TEST_F(CarsTest, NewCarIsCheckedAndItsEmptyAmountsBecomeZero) {
    // The first car occupies 京A1 so the duplicate case below has a plate to collide with.
    ASSERT_TRUE(cars.add({{"theNum", "京A1"}}).stored());
    struct Case {
        CarValues values;
        std::string message;
        std::string focus;
    };
    // Each refused save gives a message, matched as a substring, and the field that should take
    // focus. The cases are: a missing plate, a blank-only plate, a duplicate, a non-numeric
    // amount, an impossible date (February 30), and an 11-character plate against the 10-character
    // limit.
    const std::vector<Case> refused = {
        {{{"thePP", "红旗"}}, kCarPlateRequired, "theNum"},
        {{{"theNum", "  "}}, kCarPlateRequired, "theNum"},
        {{{"theNum", "京A1"}}, kCarPlateDuplicate, "theNum"},
        {{{"theNum", "京A2"}, {"M_JG", "12x"}}, "购车总款 ", "M_JG"},
        {{{"theNum", "京A2"}, {"BDate", "2024-02-30"}}, "年检到期 不是有效的日期：2024-02-30", "BDate"},
        {{{"theNum", "京A123456789"}}, "车牌号 最多 10 个字，请重新录入！", "theNum"},
    };
    for (const Case& c : refused) {
        CarOutcome out = cars.add(c.values);
        EXPECT_THAT(out.message, HasSubstr(c.message));
        EXPECT_EQ(out.field, c.focus) << c.message;
    }
    // Still one row: every refused add left the table untouched.
    EXPECT_EQ(text("SELECT count(*) FROM SCar"), "1");

    // Everything typed but the amounts; the balance typed is never taken.
    CarOutcome out = cars.add({{"theNum", "京B2"},
                               {"BDate", "2024-03-15"},
                               {"M_JG", ""},
                               {"M_CB", " "},
                               {"YYE", "50"},
                               {"theType", "自购"},
                               {"Remark", "备注 '; DROP TABLE SCar; --"}});
    ASSERT_TRUE(out.stored()) << out.message;
    // Empty, blank and unset amounts all read back as 0, and the typed YYE of 50 is dropped,
    // giving "0/0/0/0".
    EXPECT_EQ(text("SELECT M_JG || '/' || M_ZJ || '/' || M_CB || '/' || YYE FROM SCar WHERE ID = ?",
                   {static_cast<long long>(out.id)}),
              "0/0/0/0");
    // The remark containing quotes and SQL text comes back verbatim, which holds only if values
    // are bound rather than spliced into the statement.
    EXPECT_EQ(
        text("SELECT BDate || theType || Remark FROM SCar WHERE ID = ?", {static_cast<long long>(out.id)}),
        "2024-03-15自购备注 '; DROP TABLE SCar; --");

    // Amounts are kept exactly.
    out = cars.add({{"theNum", "京B3"}, {"M_JG", "123456.78"}, {"M_CB", "0.125"}});
    ASSERT_TRUE(out.stored());
    // Amounts are stored as integers scaled by 10000: 123456.78 becomes 1234567800 and 0.125
    // becomes 1250, so no binary fraction is involved.
    EXPECT_EQ(text("SELECT M_JG || '/' || M_CB FROM SCar WHERE ID = ?", {static_cast<long long>(out.id)}),
              "1234567800/1250");
    const CarRow row = *cars.find(out.id);
    // Reading the row back turns the scaled integer into decimal text again.
    EXPECT_EQ(row.value("M_JG"), "123456.78");
    // The two columns format differently in the grid: "3" in M_JG is padded to "3.00", while
    // M_CB's "0.125" keeps its three places.
    EXPECT_EQ(carGridText(carColumn("M_JG"), "3"), "3.00");
    EXPECT_EQ(carGridText(carColumn("M_CB"), row.value("M_CB")), "0.125");
}

TEST_F(CarsTest, ListIsOrderedByPlateAndEverySaveReloadsTheCarLists) {
    // The plates are added out of order, so the sorted list proves ordering rather than insertion
    // order.
    for (const char* plate : {"京C3", "京A1", "京B2"})
        ASSERT_TRUE(cars.add({{"theNum", plate}, {"FName", "一队"}}).stored());
    std::vector<std::string> plates;
    for (const CarRow& r : cars.list())
        plates.push_back(r.values[0]);
    EXPECT_THAT(plates, ElementsAre("京A1", "京B2", "京C3"));
    // The register has 20 columns; the export below adds a leading 序号 column, giving 21.
    EXPECT_EQ(carColumns().size(), 20u);

    // Both lists are loaded before the saves. The later expectations therefore show that add,
    // modify and remove each refresh an already-loaded list without another load call.
    lists.load(LookupList::Car);
    lists.load(LookupList::FleetCar, "一队");
    ASSERT_TRUE(cars.add({{"theNum", "京D4"}, {"FName", "一队"}}).stored());
    EXPECT_THAT(lists.rows(LookupList::Car), ElementsAre("京A1", "京B2", "京C3", "京D4"));
    // The 一队 fleet list now holds four cars: the three added above plus 京D4.
    EXPECT_EQ(lists.rows(LookupList::FleetCar).size(), 4u);
    CarValues v = valuesOf(idOf("京D4"));
    v["theNum"] = "京E5";
    ASSERT_TRUE(cars.modify(idOf("京D4"), v).stored());
    EXPECT_THAT(lists.rows(LookupList::Car), ElementsAre("京A1", "京B2", "京C3", "京E5"));
    cars.remove(idOf("京E5"));
    EXPECT_THAT(lists.rows(LookupList::Car), ElementsAre("京A1", "京B2", "京C3"));
}

// Documents of every table that names cars, for the plate and for another.
class CarRenameTest : public CarsTest {
protected:
    // Each of the seven tables gets three rows naming the first car, the second car, and the first
    // car again. theNum is a running counter, 1 to 21. Repeating A123 lets the expected strings
    // show that every matching row changes, not just one.
    void SetUp() override {
        ASSERT_TRUE(cars.add({{"theNum", "A123"}, {"thePP", "红旗"}}).stored());
        ASSERT_TRUE(cars.add({{"theNum", "C789"}}).stored());
        int n = 0;
        for (const char* table : {"UDD", "USQ", "UFY", "UJY", "UCZ", "UWX", "UYY"})
            for (const char* plate : {"A123", "C789", "A123"})
                db.execute(std::string("INSERT INTO ") + table +
                               " (theDate, theNum, theDel, CarNum) VALUES ('2024-03-01', ?, '否', ?)",
                           {std::to_string(++n), plate});
    }
    // ORDER BY ID returns the rows in insertion order, matching the SetUp loop.
    std::string platesIn(const std::string& table) {
        return joined("SELECT CarNum FROM " + table + " ORDER BY ID");
    }
};

TEST_F(CarRenameTest, RenameChangesTheFourTablesAndNotTheOthers) {
    // Only these four tables follow a rename; UWX, UYY and USQ keep the old plate, as the loops
    // below check.
    EXPECT_THAT(carRenameTables(), ElementsAre("UCZ", "UDD", "UFY", "UJY"));
    const std::int64_t id = idOf("A123");
    CarValues v = valuesOf(id);
    v["theNum"] = "B456";
    v["thePP"] = "东风";
    ASSERT_TRUE(cars.modify(id, v).stored());
    for (const char* table : {"UCZ", "UDD", "UFY", "UJY"})
        EXPECT_EQ(platesIn(table), "B456,C789,B456") << table;
    for (const char* table : {"UWX", "UYY", "USQ"})
        EXPECT_EQ(platesIn(table), "A123,C789,A123") << table;
    // The car row itself took both the new plate and the new make.
    EXPECT_EQ(joined("SELECT theNum || thePP FROM SCar ORDER BY theNum"), "B456东风,C789");

    // A rename onto the plate of another car is accepted.
    v = valuesOf(id);
    // Unlike add, which refuses a duplicate plate, this modify stores. It leaves two SCar rows
    // with C789, and every UDD row now names C789.
    v["theNum"] = "C789";
    ASSERT_TRUE(cars.modify(id, v).stored());
    EXPECT_EQ(platesIn("UDD"), "C789,C789,C789");
    EXPECT_EQ(text("SELECT count(*) FROM SCar WHERE theNum = 'C789'"), "2");
}

TEST_F(CarRenameTest, AFailingCarRowLeavesTheDocumentsAsTheyWere) {
    // The car row is written last; make exactly that statement fail.
    db.injectFailure("SCar", "UPDATE", "car row refused");
    const std::int64_t id = idOf("A123");
    CarValues v = valuesOf(id);
    v["theNum"] = "B456";
    // The inner catch checks the injected message and then rethrows, so EXPECT_THROW still sees a
    // DbError.
    EXPECT_THROW(
        {
            try {
                cars.modify(id, v);
            } catch (const DbError& e) {
                EXPECT_THAT(e.what(), HasSubstr("car row refused"));
                throw;
            }
        },
        DbError);
    // No transaction is left open, and all seven tables and the car row still hold the original
    // plates. The document updates made before the failing statement were rolled back with it.
    EXPECT_FALSE(db.inTransaction());
    for (const char* table : {"UCZ", "UDD", "UFY", "UJY", "UWX", "UYY", "USQ"})
        EXPECT_EQ(platesIn(table), "A123,C789,A123") << table;
    EXPECT_EQ(text("SELECT theNum FROM SCar WHERE ID = ?", {static_cast<long long>(id)}), "A123");

    // With the trigger gone the same save goes through.
    db.removeFailure("SCar", "UPDATE");
    ASSERT_TRUE(cars.modify(id, v).stored());
    EXPECT_EQ(platesIn("UJY"), "B456,C789,B456");
}

TEST_F(CarsTest, ModifyKeepsTheCarriedBalance) {
    ASSERT_TRUE(cars.add({{"theNum", "京A1"}}).stored());
    // YYE is set directly in SQL because add ignores a typed balance: 3500000 for 京A1, NULL for
    // 京N. Modifying both with YYE "1" keeps 3500000, the NULL reads back as 0, and the emptied
    // M_ZJ becomes 0.
    db.execute("INSERT INTO SCar (theNum, YYE) VALUES ('京N', NULL)");
    db.execute("UPDATE SCar SET YYE = 3500000 WHERE theNum = '京A1'");
    for (const char* plate : {"京A1", "京N"}) {
        CarValues v = valuesOf(idOf(plate));
        v["YYE"] = "1";
        v["M_ZJ"] = "";
        ASSERT_TRUE(cars.modify(idOf(plate), v).stored());
    }
    EXPECT_EQ(joined("SELECT YYE || '/' || M_ZJ FROM SCar ORDER BY ID"), "3500000/0,0/0");
}

// ---- the car query

class CarQueryTest : public CarsTest {
protected:
    void SetUp() override {
        struct Car {
            const char* plate;
            const char* make;
            const char* type;
            const char* card;
            const char* fleet;
            const char* driver;
            const char* remark;
        };
        // Three cars whose values overlap across filters: two makes sharing the 红旗 text, an
        // apostrophe in O'Neil, a remark containing a literal %, and a shared card 0001, driver
        // and fleet.
        for (const Car& c : std::vector<Car>{{"京A1", "红旗", "自购", "0001", "一队", "王师傅", "50%新"},
                                             {"京A2", "红旗H9", "租用", "0002", "二队", "李师傅", "5000新"},
                                             {"沪B3", "O'Neil", "自购", "0001", "二队", "王师傅", ""}})
            ASSERT_TRUE(cars.add({{"theNum", c.plate},
                                  {"thePP", c.make},
                                  {"theXH", "X"},
                                  {"theYS", "黑"},
                                  {"theType", c.type},
                                  {"YNum", c.card},
                                  {"FName", c.fleet},
                                  {"DName", c.driver},
                                  {"Remark", c.remark}})
                            .stored());
        // A row with ID 0 is never listed.
        db.execute("INSERT INTO SCar (ID, theNum) VALUES (0, '京A0')");
    }
    // Runs the list SQL with the filter's bound parameters. It also checks that listCount agrees
    // with the number of rows returned, so every case tests both queries.
    std::vector<std::string> plates(const Filter& f) {
        std::vector<std::string> out;
        Query q = db.query(listSql(carQueryKind(), f), f.params());
        while (q.next())
            out.push_back(q.getText(0));
        EXPECT_EQ(listCount(db, carQueryKind(), f), static_cast<std::int64_t>(out.size()));
        return out;
    }
};

TEST_F(CarQueryTest, EachTickedConditionNarrowsTheListWithBoundValues) {
    const auto& rows = carQueryKind().filters;
    // Nine filter rows, addressed by index 0 to 8 in the cases below.
    ASSERT_EQ(rows.size(), 9u);
    struct Case {
        int row;
        std::string value;
        std::vector<std::string> expected;
    };
    // Listed by plate in pinyin order: 沪 (hu) before 京 (jing).
    const std::vector<Case> cases = {
        {0, "A", {"京A1", "京A2"}},
        {1, "红旗", {"京A1", "京A2"}},
        {1, "O'Neil", {"沪B3"}},
        {2, "X", {"沪B3", "京A1", "京A2"}},
        {3, "白", {}},
        {4, "自购", {"沪B3", "京A1"}},
        {4, "自", {}},
        {5, "0001", {"沪B3", "京A1"}},
        {6, "50%", {"京A1"}},
        {6, "%", {"京A1"}},
        {7, "二队", {"沪B3", "京A2"}},
        {8, "李师傅", {"京A2"}},
    };
    // Row 0 "A" matches plates that start with 京, so the plate matches on a part of its text. Row
    // 4 "自" matches nothing, so the type must match whole. Row 6 "%" and "50%" match only 50%新,
    // never 5000新 or the empty remark, so % is taken literally rather than as a wildcard.
    for (const Case& c : cases) {
        // Every other row keeps its default value, unticked, so only one condition applies.
        std::vector<FilterValue> values(rows.size());
        values[static_cast<std::size_t>(c.row)] = {true, c.value, {}, {}};
        EXPECT_EQ(plates(buildFilter(carQueryKind(), values)), c.expected)
            << rows[static_cast<std::size_t>(c.row)].caption << " " << c.value;
    }
    // Unticked rows do not count; ticked ones all hold together.
    std::vector<FilterValue> values(rows.size());
    // Row 0 holds 沪 but is unticked, so all three cars come back.
    values[0] = {false, "沪", {}, {}};
    EXPECT_THAT(plates(buildFilter(carQueryKind(), values)), ElementsAre("沪B3", "京A1", "京A2"));
    values[4] = {true, "自购", {}, {}};
    values[8] = {true, "王师傅", {}, {}};
    values[7] = {true, "二队", {}, {}};
    // Type 自购 gives 沪B3 and 京A1, driver 王师傅 keeps both, and fleet 二队 leaves only 沪B3. The ticked
    // conditions are combined with AND.
    EXPECT_THAT(plates(buildFilter(carQueryKind(), values)), ElementsAre("沪B3"));
}

// ---- the export, looked at inside the file

TEST_F(CarQueryTest, EmptyExportHasTitleAndBorderedHeadingsInALandscapePage) {
    TempDir out;
    const auto file = out.path() / "cars.xlsx";
    std::vector<FilterValue> values(9);
    // No car has this plate, so the export has no data rows.
    values[0] = {true, "无此车", {}, {}};
    exportDocumentList(db, carQueryKind(), buildFilter(carQueryKind(), values), "测试单位", file);

    const SheetData data = readSheet(file);
    // The title is the unit name followed by 车辆信息.
    EXPECT_EQ(data.headings.at(0), "测试单位车辆信息");
    // The title is read into headings, so the heading row is the only row.
    ASSERT_EQ(data.rows.size(), 1u);
    EXPECT_THAT(data.rows[0],
                ElementsAre("序号", "车牌号", "品牌", "型号", "颜色", "发动机号", "车架号", "年检到期",
                            "保险到期", "保养到期", "营运到期", "购买日期", "购车总款", "月租金", "公里成本",
                            "加油卡号", "油卡余额", "类型", "车队名称", "驾驶员", "备注"));

    const std::string sheet = korvane::testing::zipEntry(file, "xl/worksheets/sheet1.xml");
    const std::string styles = korvane::testing::zipEntry(file, "xl/styles.xml");
    // The title spans A1:U1, the 21 columns of the heading row.
    EXPECT_THAT(sheet, HasSubstr("<mergeCell ref=\"A1:U1\"/>"));
    EXPECT_THAT(sheet, HasSubstr("orientation=\"landscape\""));
    EXPECT_THAT(sheet, HasSubstr("共&amp;N页，第&amp;P页</oddFooter>"));
    // Heading cells in the first, a middle and the last column have thin borders; the title cell
    // does not.
    for (const char* ref : {"A2", "K2", "U2"})
        EXPECT_TRUE(thinBorders(sheet, styles, ref)) << ref;
    EXPECT_FALSE(thinBorders(sheet, styles, "A1"));
    // No row 3 exists in the sheet XML: nothing follows the headings.
    EXPECT_EQ(sheet.find("<row r=\"3\""), std::string::npos);
}

TEST_F(CarQueryTest, ExportWritesTheListedCarsWithTextsKept) {
    // 沪B3 gets a digit-only plate and engine number with leading zeros, plus scaled amounts. This
    // checks that texts stay text and that amounts are unscaled on export.
    db.execute("UPDATE SCar SET theNum = '0001', FDJH = '00123', BDate = '2024-03-15', M_JG = 1234567800, "
               "M_CB = 1250 WHERE theNum = '沪B3'");
    TempDir out;
    const auto file = out.path() / "cars.xlsx";
    std::vector<FilterValue> values(9);
    // Type 自购 selects 沪B3 and 京A1; the plate 0001 now sorts before 京A1, making it data row 1.
    values[4] = {true, "自购", {}, {}};
    exportDocumentList(db, carQueryKind(), buildFilter(carQueryKind(), values), "测试单位", file);
    const SheetData data = readSheet(file);
    ASSERT_EQ(data.rows.size(), 3u);
    // The amounts 1234567800 and 1250 export as 123456.78 and 0.125. Unset amounts export as 0 and
    // unset dates as empty cells.
    EXPECT_THAT(data.rows[1],
                ElementsAre("1", "0001", "O'Neil", "X", "黑", "00123", "", "2024-03-15", "", "", "", "",
                            "123456.78", "0", "0.125", "0001", "0", "自购", "二队", "王师傅", ""));
    EXPECT_EQ(data.rows[2][0], "2");
    EXPECT_EQ(data.rows[2][1], "京A1");
    // The regex captures each cell's opening tag. P3, the card number 0001, is also checked as a
    // string cell so its leading zeros survive.
    const std::string sheet = korvane::testing::zipEntry(file, "xl/worksheets/sheet1.xml");
    // The plate, the engine number and the date are string cells.
    for (const char* ref : {"B3", "F3", "H3", "P3"})
        EXPECT_THAT(matches(sheet, std::string("(<c r=\"") + ref + "\"[^>]*>)").at(0),
                    HasSubstr("t=\"inlineStr\""))
            << ref;
}

// ---- pictures

TEST(CarPictures, CompressionTakesWholePixelsOfThePercentage) {
    struct Case {
        PictureSize stored;
        int percent;
        PictureSize expected;
    };
    // Each side is side × percent / 100 with the fraction dropped: 750 × 33 / 100 = 247.5 gives
    // 247, and 99 × 1 / 100 = 0.99 gives 0.
    for (const Case& c : std::vector<Case>{{{1000, 750}, 50, {500, 375}},
                                           {{1000, 750}, 33, {330, 247}},
                                           {{1000, 750}, 100, {1000, 750}},
                                           {{99, 99}, 1, {0, 0}}}) {
        EXPECT_EQ(compressedSize(c.stored, c.percent), c.expected) << c.percent;
    }
    // A 0% percentage and a result of zero pixels each have their own refusal, and percentages
    // over 100 a third. An empty string means the compression is accepted.
    EXPECT_EQ(compressionRefusal({1000, 750}, 0), kPercentZero);
    EXPECT_EQ(compressionRefusal({99, 99}, 1), kCompressedTooSmall);
    // A compression never enlarges.
    for (int larger : {101, 150, 9999})
        EXPECT_EQ(compressionRefusal({1000, 750}, larger), kPercentAbove100) << larger;
    EXPECT_EQ(compressionRefusal({1000, 750}, 100), "");
    EXPECT_EQ(compressionRefusal({1000, 750}, 1), "");

    // Only plain decimal digits parse: empty text, trailing letters, signs and a leading space
    // give nullopt. "0" parses and is left for compressionRefusal to refuse.
    EXPECT_EQ(parsePercent("33"), 33);
    EXPECT_EQ(parsePercent("0"), 0);
    for (const char* bad : {"", "3a", "-1", "+5", " 5"})
        EXPECT_EQ(parsePercent(bad), std::nullopt) << bad;
}

TEST(CarPictures, GalleryPlacesFourBoxesARow) {
    struct Case {
        int index;
        PixelRect box;
    };
    // Boxes are 216 × 234. Columns step by 224 from x 16, and rows step by 240 from y 8, four to a
    // row. Index 9 is row 2, column 1, which gives (16 + 224, 8 + 2 × 240) = (240, 488).
    for (const Case& c : std::vector<Case>{{0, {16, 8, 216, 234}},
                                           {3, {688, 8, 216, 234}},
                                           {4, {16, 248, 216, 234}},
                                           {9, {240, 488, 216, 234}}})
        EXPECT_EQ(galleryBox(c.index), c.box) << c.index;
    EXPECT_EQ(galleryImageArea(), (PixelRect{8, 16, 200, 200}));
    // Nine cars: three rows; the canvas reaches past the last box.
    const PixelRect extent = galleryExtent(9);
    EXPECT_EQ(extent.width, 920);
    EXPECT_EQ(extent.height, 730);

    EXPECT_EQ(galleryImageName(42), "Img_42");
    // The name is Img_ followed by the id. galleryCarId accepts only that prefix followed by
    // digits; anything else gives nullopt.
    EXPECT_EQ(galleryCarId("Img_42"), 42);
    for (const char* bad : {"Img_", "Img_4x", "Im_42", "42"})
        EXPECT_EQ(galleryCarId(bad), std::nullopt) << bad;
}

TEST(CarPictures, PictureFilesNeverLeaveTheImageFolder) {
    // The folder need not exist; only the composed paths are compared.
    const std::filesystem::path imageDir = "/home/office/Image";
    EXPECT_EQ(pictureFiles(imageDir, "京A12345").picture, imageDir / "京A12345.jpg");
    // The thumbnail name is the picture's full name followed by _YS.jpg.
    EXPECT_EQ(pictureFiles(imageDir, "京A12345").thumbnail, imageDir / "京A12345.jpg_YS.jpg");
    std::set<std::string> names;
    // These plates contain separators, dot names, a drive prefix, escape look-alikes and a
    // newline. Each must still give files directly in imageDir whose names have no leading dot, no
    // separator or newline, and differ from every other plate's name.
    for (const char* plate :
         {"../x", "..\\x", "a/../../b", "/etc/passwd", "..", ".", "C:x", "A/1", "A%2F1", "A_1", "京A\n1"}) {
        const PictureFiles f = pictureFiles(imageDir, plate);
        for (const auto& p : {f.picture, f.thumbnail, f.temporary}) {
            EXPECT_EQ(p.parent_path(), imageDir) << plate;
            EXPECT_EQ(p.lexically_normal().parent_path(), imageDir) << plate;
        }
        const std::string name = f.picture.filename().string();
        EXPECT_EQ(name.find_first_of("/\\\n"), std::string::npos) << plate;
        EXPECT_NE(name.front(), '.') << plate;
        EXPECT_TRUE(names.insert(name).second) << "two plates share " << name;
    }
    // "." and "/" are escaped as %2E and %2F. Only the first dot is escaped, which is enough to
    // keep the name from starting with a dot.
    EXPECT_EQ(pictureFileName("../x"), "%2E.%2Fx.jpg");
}

TEST(CarPictures, NoFileOfOneCarIsAFileOfAnother) {
    // Plates made to look like another car's thumbnail or temporary file.
    const char* plates[] = {"A", "A.jpg_YS", "A.jpg_temp", "A_YS", "A.jpg", "A.jpg.part", "A_1", "A%5F1"};
    std::map<std::string, std::string> owner;
    for (const char* plate : plates) {
        const PictureFiles f = pictureFiles("/img", plate);
        for (const auto& p : {f.picture, f.thumbnail, f.temporary}) {
            // owner maps each file name to the plate that produced it; a repeated name fails the
            // emplace, and the message names both plates.
            const auto [it, fresh] = owner.emplace(p.filename().string(), plate);
            EXPECT_TRUE(fresh) << plate << " and " << it->second << " share " << p.filename();
        }
    }
    // "_" escapes as %5F, so A.jpg_YS gives A.jpg%5FYS.jpg rather than A.jpg_YS.jpg, which is car
    // A's thumbnail.
    EXPECT_EQ(pictureFileName("A.jpg_YS"), "A.jpg%5FYS.jpg");
}

TEST(CarPictures, ARenamedPlateTakesItsPicturesAlongWithoutOverwriting) {
    TempDir dir;
    const auto imageDir = dir.path() / "Image";
    std::filesystem::create_directories(imageDir);
    auto put = [](const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    };
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const PictureFiles a = pictureFiles(imageDir, "A123");
    const PictureFiles b = pictureFiles(imageDir, "B456");
    const PictureFiles c = pictureFiles(imageDir, "C789");
    put(a.picture, "a");
    put(a.thumbnail, "a thumb");
    // An empty string means success; both the picture and the thumbnail move to B456's names.
    EXPECT_EQ(renamePictures(imageDir, "A123", "B456"), "");
    EXPECT_FALSE(std::filesystem::exists(a.picture));
    EXPECT_FALSE(std::filesystem::exists(a.thumbnail));
    EXPECT_EQ(read(b.picture), "a");
    EXPECT_EQ(read(b.thumbnail), "a thumb");
    // A car without a picture: nothing to do.
    EXPECT_EQ(renamePictures(imageDir, "X1", "X2"), "");

    // The new plate has a picture already: it stays, and so does the old one.
    put(c.picture, "c");
    // The refusal mentions 已有图片 and nothing moves: C789's picture and both of B456's files are
    // unchanged.
    EXPECT_THAT(renamePictures(imageDir, "B456", "C789"), HasSubstr("已有图片"));
    EXPECT_EQ(read(c.picture), "c");
    EXPECT_EQ(read(b.picture), "a");
    EXPECT_EQ(read(b.thumbnail), "a thumb");
}

TEST(CarPictures, CopyReplacesThePictureOrSaysWhyNot) {
    TempDir dir;
    const auto imageDir = dir.path() / "Image";
    const auto picked = dir.path() / "picked.jpg";
    std::ofstream(picked, std::ios::binary) << "new picture bytes";
    const PictureFiles f = pictureFiles(imageDir, "京A1");

    // No folder yet: the copy fails and says so; nothing is left behind.
    EXPECT_THAT(copyPicture(picked, f.picture), HasSubstr("无法复制图片"));
    EXPECT_FALSE(std::filesystem::exists(imageDir));

    // makePictureFolder returns an empty string on success. The copy over the existing picture
    // then replaces its bytes and leaves exactly one file in the folder, so no temporary remains.
    EXPECT_EQ(makePictureFolder(imageDir), "");
    std::ofstream(f.picture, std::ios::binary) << "old";
    EXPECT_EQ(copyPicture(picked, f.picture), "");
    std::ifstream in(f.picture, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new picture bytes");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(imageDir), {}), 1);
    // A missing source gives the same 无法复制图片 message.
    EXPECT_THAT(copyPicture(dir.path() / "missing.jpg", f.picture), HasSubstr("无法复制图片"));

    // A file where the folder should be.
    const auto blocked = dir.path() / "Blocked";
    std::ofstream(blocked) << "x";
    // A regular file at the folder's path makes creation fail with 无法创建图片文件夹.
    EXPECT_THAT(makePictureFolder(blocked), HasSubstr("无法创建图片文件夹"));
}

TEST_F(CarsTest, GalleryListsCarsByIdAndFindsPlatesById) {
    for (const char* plate : {"京C3", "京A1"})
        ASSERT_TRUE(cars.add({{"theNum", plate}}).stored());
    db.execute("INSERT INTO SCar (ID, theNum) VALUES (0, '京Z0')");
    // The ID 0 row is left out, and the rest come in ID order (京C3 was added first) rather than
    // plate order.
    const auto gallery = galleryCars(db);
    ASSERT_EQ(gallery.size(), 2u);
    EXPECT_EQ(gallery[0].plate, "京C3");
    EXPECT_EQ(gallery[1].plate, "京A1");
    EXPECT_EQ(carPlate(db, gallery[1].id), "京A1");
    // An id with no car gives nullopt.
    EXPECT_EQ(carPlate(db, 999), std::nullopt);
}

} // namespace

// Pictures stored before '_' was escaped in file names stay with their car;
// an old name that may be another car's thumbnail is left alone.
TEST_F(CarsTest, PicturesOfAnEarlierVersionKeepTheirCar) {
    db.executeScript("INSERT INTO SCar (theNum) VALUES ('京A_1'), ('A'), ('A.jpg_YS'), ('京B_2')");
    const auto images = dir.path() / "Image";
    std::filesystem::create_directories(images);
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(images / name, std::ios::binary) << content;
    };
    write("京A_1.jpg", "picture of A_1");
    write("京A_1.jpg_YS.jpg", "thumbnail of A_1");
    write("A.jpg_YS.jpg", "thumbnail of A"); // car A's, by any version's names
    write("京B%5F2.jpg", "picture of B_2 under today's name");
    write("京B_2.jpg", "an older file of B_2");

    // Of the four cars, only 京A_1's raw-underscore files are renamed to escaped names, and the
    // call returns 1. A.jpg_YS.jpg stays as A's thumbnail, since it could also be car A.jpg_YS's
    // picture. 京B_2 already has an escaped picture, so its raw file is not moved.
    EXPECT_EQ(adoptLegacyPictureNames(db, images), 1);
    const PictureFiles a1 = pictureFiles(images, "京A_1");
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(a1.picture), "picture of A_1");
    EXPECT_EQ(read(a1.thumbnail), "thumbnail of A_1");
    EXPECT_FALSE(std::filesystem::exists(images / "京A_1.jpg"));
    EXPECT_EQ(read(pictureFiles(images, "A").thumbnail), "thumbnail of A");
    // Today's picture is never replaced by an older file.
    EXPECT_EQ(read(pictureFiles(images, "京B_2").picture), "picture of B_2 under today's name");
    // The raw-named file of 京B_2 stays where it was, neither moved nor deleted.
    EXPECT_TRUE(std::filesystem::exists(images / "京B_2.jpg"));
}
