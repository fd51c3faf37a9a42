// The sheet imports of expense and refuel documents: rows stored through the
// documents' import rules inside the shared import (every row checked first,
// all or nothing, balances included), and korvane-admin import.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "admintool.h"
#include "core/costs/costimports.h"
#include "core/data/lookups.h"
#include "core/spreadsheet/reader.h"
#include "core/text/gbk.h"
#include "support.h"

using namespace korvane;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The headings in the instruction's order. Tests append data lines to these, so the first data
// line is row 2 in the problem reports.
const char* const kExpenseHeadings =
    "费用日期,车队名称,车牌号,驾驶员,里程表数,费用名称,付费金额,付费方式,备注";
const char* const kRefuelHeadings =
    "加油日期,车队名称,车牌号,驾驶员,里程表数,油品,单价,数量,金额,类型,加油卡号,付费方式,加油站,备注";

class CostImportTest : public korvane::testing::BookTest {
protected:
    // The session user becomes UName of every imported document. The login day 2014-05-01 becomes
    // theDate, and the number prefix in the expectations, 140501, matches it.
    CostImportTest() {
        session.currentUser = "录入员";
        session.loginDate = Date{2014, 5, 1};
        // 卡1 is bound to 京A1, 卡2 to no car; 京B1 pays cash.
        db.executeScript("INSERT INTO SCNum (theNum, theYE) VALUES ('卡1', 10000000), ('卡2', 3000000);"
                         "INSERT INTO SCar (theNum, YNum, YYE) VALUES ('京A1', '卡1', 10000000), ('京B1', '', 0);"
                         "INSERT INTO SFY (DName, thePY, Remark) VALUES ('过路费', 'GLF', '');"
                         // Two documents of the login day, one of them deleted, and one of another day.
                         "INSERT INTO UFY (theDate, theNum, theDel, CarNum) VALUES "
                         "('2014-05-01', '1405010001', '否', '京A1'), ('2014-05-01', '1405010002', '是', '京A1'), "
                         "('2014-04-30', '1404300001', '否', '京A1');"
                         // A number of the day taken by a document the day does not count.
                         "INSERT INTO UJY (theDate, theNum, theDel, CarNum) VALUES "
                         "('2014-05-01', '1405010001', '否', '京A1'), ('2014-04-30', '1405010003', '否', '京A1');");
    }

    // A CSV file written as given (UTF-8 unless the caller converts it).
    std::filesystem::path csv(const std::string& name, const std::string& content) {
        // The file goes into the fixture's temporary folder. It is written in binary mode so the
        // bytes are exactly as given, which matters for the GBK file.
        const auto file = dir.path() / name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }
    SheetImportResult importFile(const SheetImportDef& def, const std::filesystem::path& file,
                                 const ImportProgress& progress = {}) {
        // The file is read by the definition's sheetName, then stored through importSheet. The
        // fixture's lists are passed so their drop-downs follow any look-up rows the import adds.
        return importSheet(db, &lists, def, readSheet(file, def.sheetName), session, progress);
    }

    // Every column comes back as text, with NULL shown as "<null>" so that it differs from an
    // empty string.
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
    long long count(const std::string& sql) { return db.scalar(sql)->toInt(); }
    // Both cards' and both cars' balances, in ten-thousandths.
    Rows balances() {
        // Cards and cars are mixed and ordered by number. With this fixture the order is 京A1, 京B1,
        // 卡1, 卡2, which the balance expectations rely on.
        return rows("SELECT theNum, theYE FROM SCNum UNION ALL SELECT theNum, YYE FROM SCar ORDER BY 1");
    }

    Session session;
    LookupLists lists{db};
};

TEST_F(CostImportTest, ExpensesSkipUnknownCarsAddNewNamesOnceAndNumberAfterTheDaysDocuments) {
    // Headings in another order than the instruction's, with a column of
    // its own; a total row at the end.
    const auto file = csv("expenses.csv",
                          "序号,付费金额,费用日期,车牌号,车队名称,驾驶员,里程表数,费用名称,付费方式,备注\n"
                          "1,35.5,2014/4/28,京A1,一队,王师傅,12000,停车费,微信,\"说\"\"好\"\"\"\n"
                          "2,,2014-04-29,京Z9,一队,王师傅,1,停车费,现金,没有这辆车\n"
                          "3,12.30,41758,京B1,二队,李师傅,,停车费,现金,\n"
                          "4,8,2014-04-30 08:30,京A1,一队,王师傅,12050,过路费,微信,\n"
                          "合计,55.8,,,,,,,,\n");
    // Of the four data rows, 京Z9 is the one skipped, because it has no car row. The 合计 line is
    // neither stored nor counted as skipped.
    SheetImportResult result = importFile(expenseImport(), file);
    // An empty problems list means every row passed its checks, which the import requires before
    // it stores anything.
    ASSERT_THAT(result.problems, ElementsAre());
    EXPECT_EQ(result.stored, 3);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(importDoneText(expenseImport(), result.stored), "成功导入费用数据 3 条！");
    // The day already holds UFY numbers 0001 and 0002 (one deleted), so new numbers continue at
    // 0003. The 04-30 document and the UJY number of the same day do not count. Amounts are stored
    // in ten-thousandths, for example 35.5 → 355000 and 12.30 → 123000.
    EXPECT_EQ(rows("SELECT theNum, theDate, FYDate, FName, CarNum, DName, CarLC, FYName, M_FY, MType, Remark, theDel, "
                   "UName FROM UFY WHERE theNum > '1405010002' ORDER BY theNum"),
              (Rows{{"1405010003", "2014-05-01", "2014-04-28", "一队", "京A1", "王师傅", "12000", "停车费", "355000",
                     "微信", "说\"好\"", "否", "录入员"},
                    // An empty reading is 0; a spreadsheet day number is a date.
                    {"1405010004", "2014-05-01", "2014-04-29", "二队", "京B1", "李师傅", "0", "停车费", "123000",
                     "现金", "", "否", "录入员"},
                    {"1405010005", "2014-05-01", "2014-04-30", "一队", "京A1", "王师傅", "12050", "过路费", "80000",
                     "微信", "", "否", "录入员"}}));
    // 停车费 and 微信 once each, with their initials; 现金 of the skipped row
    // first came with a stored row.
    EXPECT_EQ(rows("SELECT DName, thePY FROM SFY ORDER BY ID"), (Rows{{"过路费", "GLF"}, {"停车费", "TCF"}}));
    // 现金 first appears in the skipped 京Z9 row, yet it is added only once, with the stored 京B1 row
    // after it, and after 微信.
    EXPECT_EQ(rows("SELECT DName, thePY FROM SType ORDER BY ID"), (Rows{{"微信", "WX"}, {"现金", "XJ"}}));
    // The drop-downs of the open windows follow.
    EXPECT_THAT(lists.rows(LookupList::Expense), Contains("停车费"));
    EXPECT_THAT(lists.rows(LookupList::PayType), Contains("微信"));
}

TEST_F(CostImportTest, CardRefuelsLowerTheRowsCardAndCarAndCashRowsNoBalance) {
    // GBK with semicolons, as an older spreadsheet program saves it.
    const std::string sheet = std::string(kRefuelHeadings) +
                              "\n"
                              // 京A1 is bound to 卡1, the row names 卡2: 卡2 and 京A1 pay.
                              "2014-04-30,一队,京A1,王师傅,9000,92#,6.5,40,260,加油卡,卡2,,东站,\n"
                              "2014-04-30,二队,京B1,李师傅,500,95#,7,10,70,现金,,微信,西站,\n"
                              "2014-04-30,一队,京Z9,王师傅,1,92#,6.5,1,6.5,加油卡,卡1,,东站,没有这辆车\n"
                              // No balance check: 卡1 may go below zero.
                              "2014-04-30,一队,京A1,王师傅,9100,92#,6.5,200,1300.01,加油卡,卡1,,东站,\n";
    // Every comma becomes a semicolon. That works here only because no field of this sheet
    // contains a comma.
    std::string semicolons = sheet;
    for (char& c : semicolons)
        if (c == ',')
            c = ';';
    // The sheet is converted to GBK before writing, so the reader must detect both the encoding
    // and the separator.
    const auto file = csv("refuels.csv", utf8ToGbk(semicolons));
    SheetImportResult result = importFile(refuelImport(), file);
    ASSERT_THAT(result.problems, ElementsAre());
    EXPECT_EQ(result.stored, 3);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(importDoneText(refuelImport(), result.stored), "成功导入加油数据 3 条！");
    // UJY already has 1405010001 for this day, and 1405010003 is taken by a row whose theDate is
    // 04-30. New numbers are therefore 0002, 0004 and 0005.
    EXPECT_EQ(rows("SELECT theNum, JYDate, CarNum, CarLC, JYType, M_Price, M_Count, M_JY, theType, YNum, MType, "
                   "theJYZ, UName FROM UJY WHERE theDate = '2014-05-01' AND theNum > '1405010001' ORDER BY theNum"),
              // The taken 1405010003 is passed over.
              (Rows{{"1405010002", "2014-04-30", "京A1", "9000", "92#", "65000", "400000", "2600000", "加油卡", "卡2",
                     "", "东站", "录入员"},
                    {"1405010004", "2014-04-30", "京B1", "500", "95#", "70000", "100000", "700000", "现金", "", "微信",
                     "西站", "录入员"},
                    {"1405010005", "2014-04-30", "京A1", "9100", "92#", "65000", "2000000", "13000100", "加油卡",
                     "卡1", "", "东站", "录入员"}}));
    // The row's card, not the car's bound card, pays. 卡2 goes from 300 to 40.00 (400000). 京A1 pays
    // both of its rows. 卡1 pays only the 1300.01 row.
    EXPECT_EQ(balances(), (Rows{{"京A1", "-5600100"},   // 1000 - 260 - 1300.01
                                {"京B1", "0"},
                                {"卡1", "-3000100"},    // 1000 - 1300.01
                                {"卡2", "400000"}}));   // 300 - 260
    // A refuel import extends no look-up table.
    EXPECT_EQ(count("SELECT count(*) FROM SType") + count("SELECT count(*) FROM SOil"), 0);
}

// Each problem gives the sheet row (the heading line is row 1), the column heading, the cell as
// written, and the message. The first rows of both sheets are valid, yet nothing is stored.
TEST_F(CostImportTest, EveryBadRowIsNamedAndNothingIsStored) {
    struct Case {
        const SheetImportDef& def;
        std::string sheet;
        std::vector<ImportProblem> problems;
    } cases[] = {
        {expenseImport(),
         std::string(kExpenseHeadings) + "\n"
                                         "2014-04-28,一队,京A1,王师傅,12000,新费用,35.5,现金,\n"
                                         "2014-13-01,一队,京A1,王师傅,12000,过路费,35.5,现金,\n"
                                         "2014-04-28,一队,京A1,王师傅,12000,过路费,三十五,现金,\n"
                                         ",一队,京A1,王师傅,12.5,过路费,1,现金,\n"
                                         // A row without a car is left out, whatever it holds.
                                         "不是日期,一队,,王师傅,x,过路费,x,现金,\n",
         {{3, "费用日期", "2014-13-01", "不是有效的日期（应为 yyyy-MM-dd，1900-01-01 至 2099-12-31）"},
          {4, "付费金额", "三十五", "不是有效的数字"},
          {5, "费用日期", "", "不能为空"},
          {5, "里程表数", "12.5", "不是有效的整数"}}},
        {refuelImport(),
         std::string(kRefuelHeadings) + "\n"
                                        "2014-04-30,一队,京A1,王师傅,9000,92#,6.5,40,260,加油卡,卡1,,东站,\n"
                                        "2014/4/31,一队,京A1,王师傅,9000,92#,6.5,40,260,加油卡,卡1,,东站,\n"
                                        "2014-04-30,一队,京A1,王师傅,9000,92#,6.5,40,二百六,加油卡,卡1,,东站,\n",
         {{3, "加油日期", "2014/4/31", "不是有效的日期（应为 yyyy-MM-dd，1900-01-01 至 2099-12-31）"},
          {4, "金额", "二百六", "不是有效的数字"}}},
    };
    // This snapshot lets the end of the test prove that no balance moved during the refused
    // imports.
    const Rows before = balances();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.def.windowClass));
        SheetImportResult result = importFile(c.def, csv("bad.csv", c.sheet));
        // Row 5 yields two problems, one per bad cell, in column order. The last expense row has
        // no car, so it is left out and reports nothing.
        EXPECT_EQ(result.problems, c.problems);
        EXPECT_EQ(result.stored, 0);
        EXPECT_THAT(problemsText(result.problems),
                    HasSubstr("表格中有 " + std::to_string(c.problems.size()) + " 处错误，没有导入任何数据"));
    }
    // 5 is the fixture's three UFY rows plus its two UJY rows, so both refused sheets added none.
    EXPECT_EQ(count("SELECT count(*) FROM UFY") + count("SELECT count(*) FROM UJY"), 5);
    EXPECT_EQ(count("SELECT count(*) FROM SFY"), 1); // 新费用 of the good first row was not added
    EXPECT_EQ(balances(), before);

    // A missing heading is named before any row is read.
    SheetImportResult missing = importFile(refuelImport(), csv("missing.csv", "加油日期,车牌号,金额\n2014-04-30,京A1,1\n"));
    // The refuel sheet has 14 headings and the file gives 3, so 11 are missing. The first one
    // missing in heading order is 车队名称, reported at row 1 with an empty value.
    ASSERT_EQ(missing.problems.size(), 11u);
    EXPECT_EQ(missing.problems[0], (ImportProblem{1, "车队名称", "", kMissingHeading}));
}

TEST_F(CostImportTest, AFailureOrACancelWhileStoringLeavesBalancesAndDocumentsAsTheyWere) {
    std::string sheet = std::string(kRefuelHeadings) + "\n";
    // 1200 card rows, each taking 0.50 from 卡1 and 京A1, with the reading rising by one per row.
    for (int i = 0; i < 1200; ++i)
        sheet += "2014-04-30,一队,京A1,王师傅," + std::to_string(9000 + i) + ",92#,0.5,1,0.5,加油卡,卡1,,东站,\n";
    const auto file = csv("many.csv", sheet);
    const Rows before = balances();

    // The first card row's balances are lowered before its insert fails.
    db.injectFailure("UJY", "INSERT", "磁盘已满");
    EXPECT_THROW(importFile(refuelImport(), file), DbError);
    db.removeFailure("UJY", "INSERT");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(balances(), before);
    // 2 is the fixture's two UJY rows: nothing of the failed run stayed.
    EXPECT_EQ(count("SELECT count(*) FROM UJY"), 2);

    // Cancelled halfway through storing.
    SheetImportResult cancelled =
        importFile(refuelImport(), file, [](std::size_t done, std::size_t total) { return done < total * 3 / 4; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.stored, 0);
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(count("SELECT count(*) FROM UJY"), 2);

    SheetImportResult done = importFile(refuelImport(), file);
    EXPECT_EQ(done.stored, 1200);
    // 1000 − 1200 × 0.50 = 400.00, which is 4000000 in ten-thousandths.
    EXPECT_EQ(rows("SELECT theYE FROM SCNum WHERE theNum = '卡1'"), (Rows{{"4000000"}})); // 1000 - 1200 × 0.5
    // After the fixture's 0001, the 1200 new numbers run from 0002 to 1202 with no gap.
    EXPECT_EQ(rows("SELECT min(theNum), max(theNum) FROM UJY WHERE theDate = '2014-05-01' AND theNum > '1405010001'"),
              (Rows{{"1405010002", "1405011202"}}));
}

TEST_F(CostImportTest, AdminImportsExpensesAndRefuelsAsAUserOnADate) {
    using korvane::testing::runAdmin;
    using korvane::testing::shellQuote;
    // Adds a second, ordinary user, so that --user can name someone other than the administrator.
    db.execute("INSERT INTO SUser (UName, UPass, Remark, thePY, theM, theD, theE) VALUES ('张会计', '', '', 'ZKJ', "
               "'否', '否', '否')");
    const auto expenses = csv("expenses.csv", std::string(kExpenseHeadings) +
                                                  "\n2014-04-28,一队,京A1,王师傅,12000,过路费,35.5,现金,\n"
                                                  "2014-04-29,一队,京Z9,王师傅,12000,过路费,35.5,现金,\n");
    const auto refuels = csv("refuels.csv", std::string(kRefuelHeadings) +
                                                "\n2014-04-30,一队,京A1,王师傅,9000,92#,6.5,40,260,加油卡,卡1,,东站,\n");
    const auto bad = csv("bad.csv", std::string(kRefuelHeadings) +
                                        "\n2014-04-30,一队,京A1,王师傅,9000,92#,6.5,40,二百六,加油卡,卡1,,东站,\n");
    auto q = [](const std::filesystem::path& p) { return shellQuote(p.string()); };

    // Only the 京A1 row is stored, because 京Z9 has no car. Its number is 1405010003 because the
    // fixture fills 0001 and 0002 of that day.
    auto fy = runAdmin(home.root(), "import expenses " + q(expenses) + " --user 张会计 --date 2014-05-01");
    EXPECT_EQ(fy.exit, 0) << fy.out;
    EXPECT_EQ(fy.out, "成功导入费用数据 1 条！\n");
    EXPECT_EQ(rows("SELECT theNum, theDate, UName FROM UFY WHERE CarNum = '京A1' AND FYDate = '2014-04-28'"),
              (Rows{{"1405010003", "2014-05-01", "张会计"}}));

    // The --date=value form is accepted as well. 2014-05-02 has no documents, so numbering starts
    // at 1405020001.
    auto jy = runAdmin(home.root(), "import refuels " + q(refuels) + " --date=2014-05-02");
    EXPECT_EQ(jy.exit, 0) << jy.out;
    EXPECT_EQ(jy.out, "成功导入加油数据 1 条！\n");
    // Without --user the documents are the administrator's.
    EXPECT_EQ(rows("SELECT theNum, UName FROM UJY WHERE theDate = '2014-05-02'"),
              (Rows{{"1405020001", "系统管理员"}}));
    const Rows after = balances();
    // 京A1 had 1000.00 and paid 260, leaving 740.00 (7400000). It is the first row in balances()'
    // order.
    EXPECT_EQ(after[0], (std::vector<std::string>{"京A1", "7400000"}));

    // A sheet with a bad cell exits with 11 and names the row, column and value. An unknown user
    // exits with 8, and --user without a value exits with 1.
    auto refused = runAdmin(home.root(), "import refuels " + q(bad));
    EXPECT_EQ(refused.exit, 11);
    EXPECT_THAT(refused.out, HasSubstr("第 2 行“金额”：“二百六”不是有效的数字"));
    auto nobody = runAdmin(home.root(), "import expenses " + q(expenses) + " --user 无此人");
    EXPECT_EQ(nobody.exit, 8) << nobody.out;
    EXPECT_THAT(nobody.out, HasSubstr("无此人"));
    auto noUser = runAdmin(home.root(), "import expenses " + q(expenses) + " --user");
    EXPECT_EQ(noUser.exit, 1) << noUser.out;
    EXPECT_EQ(balances(), after);
    // 3 fixture UFY rows plus 1 imported gives 4, and 2 fixture UJY rows plus 1 gives 3. None of
    // the refused runs added a document or moved a balance.
    EXPECT_EQ(count("SELECT count(*) FROM UFY") + count("SELECT count(*) FROM UJY"), 7);
}

} // namespace
