// The spreadsheet imports of persons, drivers and cars: what a sheet stores
// and adds, what it is refused for (all of it or nothing), and
// korvane-admin import.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admintool.h"
#include "core/data/lookups.h"
#include "core/masterdata/sheetimport.h"
#include "core/spreadsheet/reader.h"
#include "core/text/gbk.h"
#include "support.h"

using namespace korvane;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const std::filesystem::path kFixtures = KORVANE_FIXTURES_DIR;
using Rows = std::vector<std::vector<std::string>>;

// Each test works on the book that BookTest provides through db and home.
class SheetImportTest : public korvane::testing::BookTest {
protected:
    // Reads the sheet named def.sheetName from the fixture and imports it with this fixture's
    // lookups and login date.
    SheetImportResult importFile(const SheetImportDef& def, const std::string& fixture) {
        return importSheet(db, &lists, def, readSheet(kFixtures / fixture, def.sheetName), login);
    }

    // Every row of the statement, every column as text (null as "<null>").
    Rows rows(const std::string& sql) {
        Rows out;
        Query q = db.query(sql);
        while (q.next()) {
            out.emplace_back();
            for (int i = 0; i < q.columnCount(); ++i)
                out.back().push_back(q.isNull(i) ? "<null>" : q.getValue(i).toText());
        }
        return out;
    }
    long long count(const std::string& table) { return db.scalar("SELECT count(*) FROM " + table)->toInt(); }

    // Empties every register an import writes to, so each file in a loop starts from the same
    // state and its second import can be expected to store nothing.
    void clearRegisters() {
        for (const char* table : {"SPerson", "SDepartment", "SCar", "SCNum", "SFleet", "SDri"})
            db.execute(std::string("DELETE FROM ") + table);
    }

    LookupLists lists{db};
    // Dates left empty in a sheet are stored as this date, as the cars' and drivers' rows below
    // show.
    Date login{2024, 3, 15};
};

// Builds a sheet in memory, so a test can choose headings and rows without a fixture file.
SheetData sheetOf(std::vector<std::string> headings, Rows rows) {
    SheetData sheet;
    sheet.headings = std::move(headings);
    sheet.rows = std::move(rows);
    return sheet;
}

} // namespace

TEST_F(SheetImportTest, PersonsFromEveryKindOfFileSkipNamesAlreadyThereAndAddTheirDepartments) {
    // The same sheet as written by a spreadsheet program (.xls, .xlsx) and
    // as CSV in UTF-8 with commas and in GBK with tabs.
    for (const char* file : {"persons.xls", "persons.xlsx", "persons.csv", "persons_gbk_tab.csv"}) {
        SCOPED_TRACE(file);
        clearRegisters();
        // 赵六 works in another department already: the sheet's row is left out.
        db.execute("INSERT INTO SPerson (DName, PName) VALUES ('人事科', '赵六')");

        // stored counts the rows written and skipped those left out (here 赵六); added holds one
        // count per extra register the import fills, here the three new departments.
        SheetImportResult first = importFile(personImport(), file);
        ASSERT_THAT(first.problems, ElementsAre());
        EXPECT_EQ(first.stored, 3);
        EXPECT_EQ(first.skipped, 1);
        EXPECT_THAT(first.added, ElementsAre(3));
        EXPECT_EQ(importDoneText(personImport(), first.stored), "成功导入人员数据 3 条！");
        EXPECT_EQ(rows("SELECT DName, PName, theJob, thePhone, theIDCard, theAddress, Remark, thePY FROM SPerson "
                       "WHERE PName <> '赵六' ORDER BY ID"),
                  (Rows{{"办公室", "张三", "主任", "13800138000", "11010119900307123X", "北京市东城区", "说\"好\"", "ZS"},
                        // The name keeps its blanks: person values are not trimmed.
                        {"车队", "李四  ", "司机", "13900000000", "", "天津", "", "LS"},
                        {"新部门", "王五", "会计", "010-12345678", "", "", "入职 2021-09-01", "WW"}}));
        // thePY holds the initials of the name in pinyin, so 新部门 gives XBM.
        EXPECT_EQ(rows("SELECT DName, thePY, Remark FROM SDepartment ORDER BY ID"),
                  (Rows{{"办公室", "BGS", ""}, {"车队", "CD", ""}, {"新部门", "XBM", ""}}));

        // On the second run every name is already there, so SPerson stays at 4: the 3 imported
        // persons plus 赵六.
        SheetImportResult again = importFile(personImport(), file);
        EXPECT_EQ(again.stored, 0);
        EXPECT_THAT(again.added, ElementsAre(0));
        EXPECT_EQ(importDoneText(personImport(), again.stored), "成功导入人员数据 0 条！");
        EXPECT_EQ(count("SPerson"), 4);
    }
}

TEST_F(SheetImportTest, CarsAddTheirFleetCardAndDriverOnceTrimAndCutTheirTexts) {
    // Headings in another order than the instruction's; a total row at the end.
    for (const char* file : {"cars.xls", "cars.xlsx", "cars.csv"}) {
        SCOPED_TRACE(file);
        clearRegisters();
        SheetImportResult result = importFile(carImport(), file);
        ASSERT_THAT(result.problems, ElementsAre());
        EXPECT_EQ(result.stored, 3);
        EXPECT_THAT(result.added, ElementsAre(1, 1, 1)); // card, fleet, driver: by the first car only
        EXPECT_EQ(rows("SELECT theNum, thePP, theXH, theYS, FDJH, CJH, BDate, XDate, YDate, YYDate, GDate, M_JG, "
                       "M_ZJ, M_CB, YNum, YYE, theType, FName, DName, Remark FROM SCar ORDER BY ID"),
                  (Rows{// Blanks around the plate and engine number go; the empty 保险到期
                        // is the login date, an empty amount 0.
                        {"京A12345", "红旗", "H5", "黑", "E001", "LFV123", "2025-06-30", "2024-03-15", "2025-07-01",
                         "2026-01-31", "2024-03-15", "1234567800", "0", "8500", "9001", "5000000", "轿车", "新车队",
                         "新司机", "首辆"},
                        {"京B00001", "比亚迪", "汉", "白", "", "", "2025-06-30", "2025-12-31", "2025-06-30",
                         "2025-06-30", "2024-03-15", "0", "30000000", "5000", "9001", "200000", "轿车", "新车队",
                         "新司机", ""},
                        // 11 GBK bytes: cut to 9, the next character would split at the 10th.
                        {"WJ1粤粤粤", "东风", "", "", "", "", "2025-06-30", "2025-12-31", "2025-06-30", "2025-06-30",
                         "2024-03-15", "0", "0", "0", "", "0", "货车", "", "", "车牌过长"}}));
        // Card 9001 is created once, with the first car's YYE of 5000000 as theYE; the second car
        // names the same card without changing it.
        EXPECT_EQ(rows("SELECT theNum, theYE, Remark FROM SCNum"), (Rows{{"9001", "5000000", ""}}));
        EXPECT_EQ(rows("SELECT FName, Remark, thePY FROM SFleet"), (Rows{{"新车队", "", "XCD"}}));
        EXPECT_EQ(rows("SELECT DName, theJob, thePhone, theIDCard, theAddress, Remark, thePY, theDQ FROM SDri"),
                  (Rows{{"新司机", "", "", "", "", "", "XSJ", "2024-03-15"}}));

        // Every plate is already there; the 6 rows are the 3 cars plus one card, one fleet and one
        // driver.
        SheetImportResult again = importFile(carImport(), file);
        EXPECT_EQ(again.stored, 0);
        EXPECT_THAT(again.added, ElementsAre(0, 0, 0));
        EXPECT_EQ(count("SCar") + count("SCNum") + count("SFleet") + count("SDri"), 6);
    }
}

TEST_F(SheetImportTest, EveryBadRowIsNamedAndNothingIsStored) {
    // The car already in SCar shows that a refused sheet leaves the register as it was, at 1 row.
    db.execute("INSERT INTO SCar (theNum) VALUES ('京C00001')");
    // Every bad cell is collected with its sheet row, heading, value and reason, instead of the
    // import stopping at the first one.
    SheetImportResult result = importFile(carImport(), "cars_bad.csv");
    EXPECT_EQ(result.problems,
              (std::vector<ImportProblem>{
                  {5, "年检到期", "2024-13-01", "不是有效的日期（应为 yyyy-MM-dd，1900-01-01 至 2099-12-31）"},
                  {9, "购车总款", "一万", "不是有效的数字"}}));
    const std::string text = problemsText(result.problems);
    EXPECT_THAT(text, HasSubstr("表格中有 2 处错误，没有导入任何数据"));
    EXPECT_THAT(text, HasSubstr("第 5 行“年检到期”：“2024-13-01”不是有效的日期"));
    EXPECT_THAT(text, HasSubstr("第 9 行“购车总款”：“一万”不是有效的数字"));
    EXPECT_EQ(result.stored, 0);
    EXPECT_EQ(count("SCar"), 1);
}

TEST_F(SheetImportTest, MissingHeadingsAreReportedBeforeAnyRowIsRead) {
    SheetData sheet = sheetOf({"姓名", "职务", "联系方式", "身份证号", "地址", "备注"}, {{"张三", "", "", "", "", "x"}});
    // headingRow 3 is the sheet row holding the headings, so missing headings are reported on row
    // 3 with an empty value.
    sheet.headingRow = 3;
    SheetImportResult result = importSheet(db, &lists, driverImport(), sheet, login);
    EXPECT_EQ(result.problems,
              (std::vector<ImportProblem>{{3, "住址", "", "缺少表头"}, {3, "驾照到期", "", "缺少表头"}}));
    // For a missing heading, problemText puts the heading after the reason.
    EXPECT_EQ(problemText(result.problems[0]), "第 3 行：缺少表头“住址”");
    EXPECT_EQ(count("SDri"), 0);
}

TEST_F(SheetImportTest, DriversKeepTheirTextsCutToTheirWidthAndGetTheLoginDate) {
    SheetData sheet = sheetOf(
        // Headings with blanks around, in another order.
        {"驾照到期", " 姓名 ", "职务", "联系方式", "身份证号", "住址", "备注", "其它"},
        {{"", "张三  ", "司机", "", "", "", "O'Brien \"老张\"", "x"},
         {"2025/7/1", "A张张张张张张张张张张", "", "", "", "", "", ""},
         {"45356", "欧阳娜娜娜娜娜娜娜娜娜", "", "", "", "", "", ""},
         {"2026-01-31", "张三  ", "", "", "", "", "同一行再来一次", ""},
         {"不是日期", "  ", "", "", "", "", "没有姓名的行不看", ""}});
    SheetImportResult result = importSheet(db, &lists, driverImport(), sheet, login);
    ASSERT_THAT(result.problems, ElementsAre());
    EXPECT_EQ(result.stored, 3);
    // Of five rows 3 are stored: the fourth repeats 张三 with the same blanks and is skipped, and
    // the fifth has only blanks as its name, so its bad date is never read and raises no problem.
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(rows("SELECT DName, theJob, Remark, theDQ, thePY FROM SDri ORDER BY ID"),
              (Rows{{"张三  ", "司机", "O'Brien \"老张\"", "2024-03-15", "ZS"},
                    // 21 GBK bytes: 19 kept, the tenth 张 would split at the 20th.
                    {"A张张张张张张张张张", "", "", "2025-07-01", "AZZZZZZZZZ"},
                    {"欧阳娜娜娜娜娜娜娜娜", "", "", "2024-03-05", "OYNNNNNNNN"}}));
    // GBK takes one byte for A and two for each 张, so 1 + 9 × 2 = 19 bytes.
    EXPECT_EQ(gbkByteLength("A张张张张张张张张张"), 19u);
}

// A plain number of five or more digits is a spreadsheet day number, 45356 being 2024-03-05, and a
// fraction after it is dropped; dates must exist and lie between 1900-01-01 and 2099-12-31, so
// 2023-02-29 and 2100-01-01 give no date, and day-first forms such as 3/5/2024 are refused.
TEST(SheetImportDates, SheetDatesAreReadInTheirCommonForms) {
    struct Case {
        const char* text;
        const char* date; // empty: no date
    };
    const Case cases[] = {
        {"2024-03-05", "2024-03-05"},
        {"2024/3/5", "2024-03-05"},
        {"2024-3-5", "2024-03-05"},
        {"20240305", "2024-03-05"},
        {" 2024-03-05 ", "2024-03-05"},
        {"2024-03-05 08:30:00", "2024-03-05"},
        {"2024/3/5 8:30", "2024-03-05"},
        {"2024年3月5日", "2024-03-05"},
        {"45356", "2024-03-05"}, // a spreadsheet's day number
        {"45356.75", "2024-03-05"},
        {"10000", "1927-05-18"},
        {"9999", ""}, // a short number is a slip, not a day
        {"2025", ""},
        {"12", ""},
        {"0", ""},
        {"2024-13-01", ""},
        {"2023-02-29", ""},
        {"3/5/2024", ""},
        {"2100-01-01", ""},
        {"1899-12-31", ""},
        {"2024-03-05 abc", ""},
        {"一万", ""},
    };
    for (const Case& c : cases) {
        auto d = readSheetDate(c.text);
        EXPECT_EQ(d ? formatDate(*d) : std::string(), c.date) << c.text;
    }
}

TEST_F(SheetImportTest, AFailureWhileStoringLeavesNothingOfTheSheet) {
    // Makes every INSERT into SDri throw a DbError; the car import writes four tables, and all
    // four must be empty afterwards, so the writes that came before the error are undone as well.
    db.injectFailure("SDri", "INSERT", "磁盘已满");
    EXPECT_THROW(importFile(carImport(), "cars.csv"), DbError);
    db.removeFailure("SDri", "INSERT");
    EXPECT_EQ(count("SCar") + count("SCNum") + count("SFleet") + count("SDri"), 0);
}

TEST_F(SheetImportTest, ACancelledImportStoresNothing) {
    Rows many;
    for (int i = 0; i < 1500; ++i)
        many.push_back({"办公室", "人" + std::to_string(i), "", "", "", "", ""});
    SheetData sheet = sheetOf({"部门名称", "姓名", "职务", "联系方式", "身份证号", "住址", "备注"}, many);
    std::vector<std::size_t> told;
    SheetImportResult result = importSheet(db, &lists, personImport(), sheet, login,
                                           [&](std::size_t done, std::size_t total) {
                                               told.push_back(done);
                                               // The total is twice the 1500 rows, and by the
                                               // comment below, 2000 falls in the storing half.
                                               EXPECT_EQ(total, 3000u);
                                               return done < 2000; // halfway through storing
                                           });
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.done());
    // Progress is not reported for every row, so the first report at or past 2000 is 2012, and the
    // false it returns ends the calls.
    EXPECT_EQ(told.back(), 2012u);
    EXPECT_EQ(count("SPerson") + count("SDepartment"), 0);
}

TEST_F(SheetImportTest, AdminImportPrintsTheCountOrEveryProblemAndStoresNothingOnABadSheet) {
    using korvane::testing::runAdmin;
    using korvane::testing::shellQuote;
    auto fixture = [](const char* name) { return shellQuote((kFixtures / name).string()); };

    // With no 赵六 added first, all four persons of persons.xls are stored.
    auto first = runAdmin(home.root(), "import persons " + fixture("persons.xls"));
    EXPECT_EQ(first.exit, 0) << first.out;
    EXPECT_EQ(first.out, "成功导入人员数据 4 条！\n");
    auto again = runAdmin(home.root(), "import persons " + fixture("persons.xls"));
    EXPECT_EQ(again.out, "成功导入人员数据 0 条！\n");

    // The date stands for the login date.
    auto cars = runAdmin(home.root(), "import cars " + fixture("cars.xlsx") + " --date 2023-01-02");
    EXPECT_EQ(cars.exit, 0) << cars.out;
    EXPECT_EQ(rows("SELECT XDate FROM SCar WHERE theNum = '京A12345'"), (Rows{{"2023-01-02"}}));
    EXPECT_EQ(rows("SELECT theDQ FROM SDri"), (Rows{{"2023-01-02"}}));

    auto bad = runAdmin(home.root(), "import cars " + fixture("cars_bad.csv"));
    // Exit code 11 means the sheet has problems; the 3 cars from cars.xlsx remain and nothing from
    // cars_bad.csv is added.
    EXPECT_EQ(bad.exit, 11);
    EXPECT_THAT(bad.out, HasSubstr("第 5 行“年检到期”：“2024-13-01”"));
    EXPECT_THAT(bad.out, HasSubstr("第 9 行“购车总款”：“一万”"));
    EXPECT_EQ(count("SCar"), 3);

    auto damaged = runAdmin(home.root(), "import drivers " + fixture("persons_garbled.xls"));
    // A damaged file ends with exit code 5 and a message containing 已损坏.
    EXPECT_EQ(damaged.exit, 5);
    EXPECT_THAT(damaged.out, HasSubstr("已损坏"));

    // A missing file, an unknown register and an impossible --date each end with exit code 1, and
    // the count of 3 cars shows that none of them changed the data.
    for (const std::string& args : {std::string("import persons"), "import trucks " + fixture("cars.csv"),
                                    "import cars " + fixture("cars.csv") + " --date 2024-02-30"}) {
        auto refused = runAdmin(home.root(), args);
        EXPECT_EQ(refused.exit, 1) << args << "\n" << refused.out;
    }
    EXPECT_EQ(count("SCar"), 3);
}
