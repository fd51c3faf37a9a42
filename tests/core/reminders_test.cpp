// The expiry reminders: ranges and orders, moving due dates on, the
// start-up check, the export.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/data/docexport.h"
#include "core/reminders/reminders.h"
#include "core/spreadsheet/reader.h"
#include "sheetcheck.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::ElementsAre;

class ReminderTest : public korvane::testing::BookTest {
protected:
    ReminderTest() {
        session.currentUser = "张三";
        session.loginDate = Date{2024, 3, 15};
        // The seed dates sit around the login date of 2024-03-15 so that both ends of a range and
        // each side of them are hit: 京A1 is on the start, 京A2 on the end, 京A3 a day before, 京A4 a
        // day after and 京A5 inside. 京A3 has an empty BDate and 京A5 a NULL one.
        db.executeScript("INSERT INTO SCar (theNum, XDate, BDate) VALUES "
                         "('京A1', '2024-03-15', '2024-05-01'), ('京A2', '2024-06-15', '2024-02-01'), "
                         "('京A3', '2024-03-14', ''), ('京A4', '2024-06-16', '2024-05-02'), "
                         "('京A5', '2024-04-01', NULL);"
                         "INSERT INTO SDri (DName, theDQ) VALUES ('王师傅', '2024-05-01'), ('李师傅', '2024-03-20'), "
                         "('赵师傅', '2025-01-01');");
    }
    // The range as the window opens: the login date to three months later.
    Filter range(const Reminder& r, const std::string& from = "2024-03-15", const std::string& to = "2024-06-15") {
        // There is one value per filter of the list. Only the first, the date range, is switched
        // on with the two ends; the other filters keep their default value.
        std::vector<FilterValue> v(r.list.filters.size());
        v[0] = {true, {}, from, to};
        return buildFilter(r.list, v);
    }
    std::vector<std::string> listed(const Reminder& r, const Filter& f) {
        Query q = db.query(listSql(r.list, f), f.params());
        std::vector<std::string> out;
        while (q.next())
            out.push_back(q.getText(0));
        return out;
    }
    std::string due(const char* plate, const char* column = "XDate") {
        // The column name is written into the SQL text while the plate is bound, so callers pass
        // only fixed names such as XDate or BDate.
        return db.scalar(std::string("SELECT ") + column + " FROM SCar WHERE theNum = ?", {plate})->toText();
    }
    Session session;
};

TEST_F(ReminderTest, TheRangeHoldsBothEndsAndTheOrdersDiffer) {
    const Reminder& insurance = *findReminder("TfrmTX_BX");
    // Over 03-15 to 06-15 the insurance list keeps both ends (京A2, 京A1) and 京A5, and drops 京A3 and
    // 京A4, latest date first. The licence list runs earliest first and leaves out 2025-01-01.
    EXPECT_THAT(listed(insurance, range(insurance)), ElementsAre("京A2", "京A5", "京A1"));
    const Reminder& licence = *findReminder("TfrmTX_JZ");
    EXPECT_THAT(listed(licence, range(licence)), ElementsAre("李师傅", "王师傅"));
    for (const Reminder& r : reminders())
        EXPECT_THAT(descriptionFaults(r.list), ::testing::IsEmpty()) << r.caption;
}

TEST_F(ReminderTest, BatchesMoveTheListedRowsOnceEachInOneTransaction) {
    const Reminder& insurance = *findReminder("TfrmTX_BX");
    // An empty Refusal means the batch went through, and each listed car moved one year.
    EXPECT_EQ(moveDueDates(db, insurance, range(insurance), 1), Refusal{});
    EXPECT_EQ(due("京A1"), "2025-03-15");
    EXPECT_EQ(due("京A2"), "2025-06-15");
    EXPECT_EQ(due("京A3"), "2024-03-14"); // overdue: not listed, not moved
    // The moved cars left the range: a second run moves nothing of them.
    EXPECT_EQ(moveDueDates(db, insurance, range(insurance), 1), Refusal{});
    EXPECT_EQ(due("京A1"), "2025-03-15");
    // Two runs over a range that still holds them move them two years.
    const Filter wide = range(insurance, "2024-01-01", "2026-12-31");
    // 京A1 now stands at 2025-03-15, which still lies inside the wide range, so this run moves it
    // another year.
    moveDueDates(db, insurance, wide, 1);
    EXPECT_EQ(due("京A1"), "2026-03-15");

    // A due date that is no date stops the batch before anything moves.
    const Reminder& inspection = *findReminder("TfrmTX_NJ");
    db.execute("UPDATE SCar SET BDate = '2024-02-30' WHERE theNum = '京A3'");
    // The inspection list over 2024 holds 京A3's BDate 2024-02-30 together with 京A1, 京A2 and 京A4.
    // The refusal names the car and the date.
    const Refusal r = moveDueDates(db, inspection, range(inspection, "2024-01-01", "2024-12-31"), 1);
    EXPECT_EQ(r.message, "车辆 京A3 的年检到期日期 2024-02-30 不是有效的日期，没有修改任何日期！");
    // 京A1 and 京A4 keep their dates: when one row is refused, no row of the batch moves.
    EXPECT_EQ(due("京A1", "BDate"), "2024-05-01");
    EXPECT_EQ(due("京A4", "BDate"), "2024-05-02");

    // Leap day: six years on from 2024-02-29 is 2030-02-28.
    db.execute("UPDATE SDri SET theDQ = '2024-02-29' WHERE DName = '赵师傅'");
    const Reminder& licence = *findReminder("TfrmTX_JZ");
    moveDueDates(db, licence, range(licence, "2024-02-29", "2024-02-29"), 6);
    EXPECT_EQ(db.scalar("SELECT theDQ FROM SDri WHERE DName = '赵师傅'")->toText(), "2030-02-28");
}

TEST_F(ReminderTest, TheModifyDialogProposesTwelveMonthsOn) {
    // Twelve months on from a leap day lands on 2025-02-28, and an empty date proposes the login
    // date itself.
    EXPECT_EQ(proposedDueDate("2024-02-29", session.loginDate), (Date{2025, 2, 28}));
    EXPECT_EQ(proposedDueDate("2024-05-31", session.loginDate), (Date{2025, 5, 31}));
    EXPECT_EQ(proposedDueDate("", session.loginDate), session.loginDate);
    const Reminder& insurance = *findReminder("TfrmTX_BX");
    const std::int64_t id = db.scalar("SELECT ID FROM SCar WHERE theNum = '京A1'")->toInt();
    EXPECT_EQ(dueRow(db, insurance, id).name, "京A1");
    setDueDate(db, insurance, id, Date{2025, 2, 28});
    EXPECT_EQ(due("京A1"), "2025-02-28");
}

TEST_F(ReminderTest, TheStartUpCheckOpensWhatIsDueInItsOrder) {
    // Inspection (京A1, 京A4) and insurance and licences are due; no
    // maintenance, no operating permit.
    EXPECT_THAT(myTX(db, session), ElementsAre("TfrmTX_JZ", "TfrmTX_BX", "TfrmTX_NJ"));
    // Dates for 京A2 at the two ends of the window bring in TfrmTX_BY and TfrmTX_YY, each in its
    // fixed place in the order.
    db.execute("UPDATE SCar SET YDate = '2024-06-15', YYDate = '2024-03-15' WHERE theNum = '京A2'");
    // Another user's waiting application is not this user's business.
    db.execute("INSERT INTO USQ (theNum, theDel, theSH, theYC, UName) VALUES ('1', '否', '是', '否', '李四')");
    EXPECT_THAT(myTX(db, session), ElementsAre("TfrmTX_JZ", "TfrmTX_BY", "TfrmTX_BX", "TfrmTX_NJ", "TfrmTX_YY"));
    // The same application, now for the current user, adds TfrmSQ_Q at the end; once theYC is 是 it
    // no longer appears.
    db.execute("INSERT INTO USQ (theNum, theDel, theSH, theYC, UName) VALUES ('2', '否', '是', '否', '张三')");
    EXPECT_EQ(myTX(db, session).back(), "TfrmSQ_Q");
    db.execute("UPDATE USQ SET theYC = '是'");
    EXPECT_NE(myTX(db, session).back(), "TfrmSQ_Q");
}

TEST_F(ReminderTest, ExportHasNoTotalRow) {
    const Reminder& licence = *findReminder("TfrmTX_JZ");
    TempDir out;
    const auto file = out.path() / "jz.xlsx";
    // The phone's leading zero must survive, so the export has to keep these values as text.
    db.execute("UPDATE SDri SET thePhone = '013912345678', theIDCard = '110101199001011234'");
    exportDocumentList(db, licence.list, range(licence), "测试单位", file);
    const SheetData data = readSheet(file);
    EXPECT_EQ(data.headings.at(0), "测试单位驾驶员驾照到期信息");
    // The only rows are the column headings and the two drivers in range, with no 合计 row after
    // them.
    ASSERT_EQ(data.rows.size(), 3u);
    EXPECT_THAT(data.rows[0], ElementsAre("序号", "姓名", "职务", "联系方式", "身份证号", "住址", "驾照到期", "备注"));
    EXPECT_THAT(data.rows[1], ElementsAre("1", "李师傅", "", "013912345678", "110101199001011234", "", "2024-03-20", ""));
    const std::string sheet = korvane::testing::zipEntry(file, "xl/worksheets/sheet1.xml");
    const std::string styles = korvane::testing::zipEntry(file, "xl/styles.xml");
    // H4 is the last cell of the second driver's row. It carries thin borders, and no row 5 is
    // written.
    EXPECT_TRUE(korvane::testing::thinBorders(sheet, styles, "H4"));
    EXPECT_EQ(sheet.find("<row r=\"5\""), std::string::npos);
}
