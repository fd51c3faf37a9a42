// Applications for a car: entry, approval, use, and their lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/data/docexport.h"
#include "core/data/doclist.h"
#include "core/spreadsheet/reader.h"
#include "core/vehicleuse/ddentry.h"
#include "core/vehicleuse/sqentry.h"
#include "core/vehicleuse/sqkind.h"
#include "sheetcheck.h"
#include "support.h"
#include "tripform.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::ElementsAre;

namespace {

// A form that passes every check; each test changes only the fields it is about.
ApplicationForm validApplication() {
    ApplicationForm f;
    f.applicationDate = f.fromDate = Date{2014, 5, 1};
    f.backDate = Date{2014, 5, 3};
    f.kind = "公出";
    f.fleet = "一队";
    f.car = "京A1";
    f.driver = "王师傅";
    f.department = "办公室";
    f.applicant = "张三";
    f.matter = "开会";
    f.remark = "带资料";
    f.fromPlace = "本单位";
    f.destination = "北京，天津";
    f.backPlace = "总部";
    f.fromHour = 9;
    f.backHour = 10;
    return f;
}

} // namespace

// Adds a session to the book fixture so that entries have a user id, a current user name and a
// login date of 2014-05-01; db comes from BookTest.
class ApplicationTest : public korvane::testing::BookTest {
protected:
    ApplicationTest() {
        session.userId = 1;
        session.currentUser = "系统管理员";
        session.loginDate = Date{2014, 5, 1};
    }
    // Saving with id 0 enters a new application; a refusal fails the test, and the new row's id is
    // returned.
    std::int64_t save(const ApplicationForm& f = validApplication()) {
        auto saved = saveApplication(db, session, f, 0);
        EXPECT_FALSE(saved.refused()) << saved.message;
        return saved.row.id;
    }
    // The approval flag, approver, approval date, use flag and use date joined with '/', so a new
    // application reads 否///否/.
    std::string state(std::int64_t id) {
        return db.scalar("SELECT theSH || '/' || theSHR || '/' || SHDate || '/' || theYC || '/' || YCDate FROM USQ "
                         "WHERE ID = ?",
                         {static_cast<long long>(id)})
            ->toText();
    }
    // The numbers a list shows with its fixed conditions and the ticked rows.
    std::vector<std::string> listed(const DocKind& kind, const std::vector<FilterValue>& values = {}) {
        // Missing values are padded with default FilterValue entries, one per filter of the kind,
        // which is how tests leave a condition unset.
        std::vector<FilterValue> all = values;
        all.resize(kind.filters.size());
        const Filter filter = buildFilter(kind, all);
        Query q = db.query(listSql(kind, filter), filter.params());
        std::vector<std::string> out;
        while (q.next())
            out.push_back(q.getText(0));
        return out;
    }
    Session session;
};

TEST_F(ApplicationTest, ANewApplicationIsEnteredWithItsComputedColumns) {
    const std::int64_t id = save();
    Query q = db.query("SELECT theDate, theNum, theDel, UName, SQDate, BT, FT, DMin, BTime, FTime, CDName FROM USQ "
                       "WHERE ID = ?",
                       {static_cast<long long>(id)});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.getText(0), "2014-05-01");
    // On this date the number is 140501 followed by a four-digit sequence; the later saves on the
    // same day get 0002 onward.
    EXPECT_EQ(q.getText(1), "1405010001");
    EXPECT_EQ(q.getText(2), "否");
    EXPECT_EQ(q.getText(3), "系统管理员");
    EXPECT_EQ(q.getText(4), "2014-05-01");
    EXPECT_EQ(q.getText(5), "09:00");
    EXPECT_EQ(q.getText(6), "10:00");
    // Two days give 2880 minutes and the extra hour gives 60, for 2940.
    EXPECT_EQ(q.getInt(7), 2940); // 2014-05-01 09:00 to 2014-05-03 10:00
    EXPECT_EQ(q.getInt(8), 9);
    EXPECT_EQ(q.getInt(9), 10);
    EXPECT_EQ(q.getText(10), "一队");
    EXPECT_EQ(state(id), "否///否/");

    // Loaded back as typed.
    auto loaded = loadApplication(db, id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->destination, "北京，天津");
    EXPECT_EQ(loaded->backPlace, "总部");
    EXPECT_EQ(loaded->backDate, (Date{2014, 5, 3}));
    EXPECT_EQ(loaded->applicant, "张三");
    // An id that has no row gives an empty result rather than a form.
    EXPECT_FALSE(loadApplication(db, id + 100));
}

// Each case breaks the valid form and expects the first failing check's message and field; the
// first case empties both kind and car, so kind has to be reported before car.
TEST_F(ApplicationTest, ChecksInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(ApplicationForm&)> change;
        Refusal refusal;
    } cases[] = {
        {"kind first", [](ApplicationForm& f) { f.kind = f.car = ""; }, {"用车类型 不能为空！请选择 用车类型！", "SQType"}},
        {"fleet", [](ApplicationForm& f) { f.fleet = ""; }, {"车队名称 不能为空！请选择 车队名称！", "CDName"}},
        {"car", [](ApplicationForm& f) { f.car = ""; }, {"车牌号 不能为空！请选择 车牌号！", "CarNum"}},
        {"driver", [](ApplicationForm& f) { f.driver = ""; }, {"驾驶员 不能为空！请选择 驾驶员！", "DName"}},
        {"department", [](ApplicationForm& f) { f.department = ""; }, {"部门名称 不能为空！请选择 部门名称！", "PName"}},
        {"applicant", [](ApplicationForm& f) { f.applicant = ""; }, {"申请人 不能为空！请选择 申请人！", "PrName"}},
        {"matter", [](ApplicationForm& f) { f.matter = ""; }, {"具体事宜 不能为空！请录入 具体事宜！", "DMemo"}},
        {"departure place", [](ApplicationForm& f) { f.fromPlace = f.backPlace = ""; },
         {"出发地 不能为空！请录入 出发地！", "BName"}},
        {"destination", [](ApplicationForm& f) { f.destination = ""; }, {"目的地 不能为空！请录入 目的地！", "MName"}},
        {"return place", [](ApplicationForm& f) { f.backPlace = ""; }, {"返回地 不能为空！请录入 返回地！", "FName"}},
        {"even a private use needs every field", [](ApplicationForm& f) { f.kind = "私用"; f.matter = ""; },
         {"具体事宜 不能为空！请录入 具体事宜！", "DMemo"}},
        {"return day before departure day", [](ApplicationForm& f) { f.backDate = Date{2014, 4, 30}; },
         {"出发日期 不能大于 返回日期！请重新选择 出发日期和返回日期！", "BDate"}},
        {"return hour before departure hour on one day",
         [](ApplicationForm& f) { f.backDate = f.fromDate; f.fromHour = 11; },
         {"出发时间 不能大于 返回时间！请重新选择 出发时间和返回时间！", "BTime"}},
        {"the same moment", [](ApplicationForm& f) { f.backDate = f.fromDate; f.backHour = 9; },
         {"返回时间 不能小于等于 出发时间！请重新选择 出发日期和返回日期！", "FTime"}},
        {"minutes count on one hour", [](ApplicationForm& f) { f.backDate = f.fromDate; f.backHour = 9; f.fromMinute = 30; f.backMinute = 20; },
         {"返回时间 不能小于等于 出发时间！请重新选择 出发日期和返回日期！", "FTime"}},
        {"a minute later is fine", [](ApplicationForm& f) { f.backDate = f.fromDate; f.backHour = 9; f.backMinute = 1; }, {}},
    };
    // Both checkApplication and saveApplication must give the same refusal; saveApplication's
    // result is compared through its Refusal part only.
    for (const auto& c : cases) {
        ApplicationForm f = validApplication();
        c.change(f);
        EXPECT_EQ(checkApplication(f), c.refusal) << c.name;
        auto saved = saveApplication(db, session, f, 0);
        EXPECT_EQ(static_cast<const Refusal&>(saved), c.refusal) << c.name;
    }
    // Only the accepted case was stored.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM USQ")->toInt(), 1);
}

// Approval marks the row with the approver and date; while approved, a second approval, modify,
// delete and a stale form save are all refused, and cancelling returns the row to its entered
// state.
TEST_F(ApplicationTest, ApprovalCancelAndTheGuardsOfModifyAndDelete) {
    const std::int64_t id = save();
    const DocKind& manage = sqManageKind();
    EXPECT_EQ(modifyRefusal(db, manage, id), Refusal{});

    session.currentUser = "李审核";
    session.loginDate = Date{2014, 5, 2};
    EXPECT_FALSE(approveApplication(db, session, id).refused());
    EXPECT_EQ(state(id), "是/李审核/2014-05-02/否/");
    EXPECT_EQ(approveApplication(db, session, id).message, kApprovedNoApprove);
    EXPECT_EQ(modifyRefusal(db, manage, id), (Refusal{kApprovedNoModify, ""}));
    EXPECT_EQ(deleteRefusal(db, manage, id), (Refusal{kApprovedNoDelete, ""}));
    EXPECT_EQ(softDelete(db, manage, id), (Refusal{kApprovedNoDelete, ""}));
    // A form opened before another clerk approved cannot store over it.
    ApplicationForm changed = validApplication();
    changed.remark = "改";
    // The form was filled before the approval, yet saving over the approved row is refused and the
    // remark stays as it was.
    EXPECT_EQ(saveApplication(db, session, changed, id).message, kApprovedNoModify);
    EXPECT_EQ(db.scalar("SELECT Remark FROM USQ")->toText(), "带资料");

    cancelApproval(db, id);
    EXPECT_EQ(state(id), "否///否/");
    // A modification keeps the state columns as they are.
    db.execute("UPDATE USQ SET theYC = '是', YCDate = '2014-05-09'");
    auto modified = saveApplication(db, session, changed, id);
    ASSERT_FALSE(modified.refused()) << modified.message;
    // Modifying an existing row gives back no new number.
    EXPECT_EQ(modified.row.number, "");
    EXPECT_EQ(db.scalar("SELECT Remark FROM USQ")->toText(), "改");
    EXPECT_EQ(state(id), "否///是/2014-05-09");
    EXPECT_EQ(softDelete(db, manage, id), Refusal{});
    EXPECT_EQ(db.scalar("SELECT theDel FROM USQ")->toText(), "是");

    // Cancelling an entered application changes nothing that matters.
    const std::int64_t other = save();
    cancelApproval(db, other);
    EXPECT_EQ(state(other), "否///否/");
}

TEST_F(ApplicationTest, TheApprovalNoticeGoesOnlyToOneElevenCharacterPhone) {
    db.executeScript("INSERT INTO SPerson (DName, PName, thePhone) VALUES ('办公室', '张三', '13912345678'), "
                     "('办公室', '李四', '1391234567'), ('办公室', '王五', '139123456789'), "
                     "('办公室', '赵六', '13900000001'), ('办公室', '赵六', '13900000002'), "
                     "('后勤部', '张三', '13800000000')");
    session.organisation.smsEnabled = true;
    struct Case {
        const char* applicant;
        std::optional<std::string> phone;
    } cases[] = {{"张三", "13912345678"}, {"李四", {}}, {"王五", {}}, {"赵六", {}}, {"无电话", {}}};
    for (const auto& c : cases) {
        ApplicationForm f = validApplication();
        f.applicant = c.applicant;
        const std::int64_t id = save(f);
        // The number is read back so that the expected notice text can be built from it.
        const std::string number = db.scalar("SELECT theNum FROM USQ WHERE ID = ?", {static_cast<long long>(id)})->toText();
        Approval a = approveApplication(db, session, id);
        EXPECT_FALSE(a.refused()) << c.applicant;
        EXPECT_EQ(state(id).substr(0, 4), "是/") << c.applicant; // stored whatever the notice
        if (!c.phone) {
            EXPECT_FALSE(a.notice) << c.applicant;
            continue;
        }
        ASSERT_TRUE(a.notice) << c.applicant;
        EXPECT_EQ(a.notice->phone, *c.phone);
        EXPECT_EQ(a.notice->message, "办公室 张三 申请单号 " + number + " 已审核 ");
    }
    // Without the switch nobody is told.
    session.organisation.smsEnabled = false;
    EXPECT_FALSE(approveApplication(db, session, save()).notice);
}

// The five saves are numbered 0001 to 0005; the updates below give each the state the comment
// names.
TEST_F(ApplicationTest, TheWindowsListTheirApplications) {
    // 1 entered, 2 approved, 3 used, 4 deleted, 5 used and its approval
    // cancelled afterwards.
    for (int i = 0; i < 5; ++i)
        save();
    auto idOf = [&](const char* num) { return db.scalar("SELECT ID FROM USQ WHERE theNum = ?", {num})->toInt(); };
    for (const char* n : {"1405010002", "1405010003", "1405010005"})
        approveApplication(db, session, idOf(n));
    db.execute("UPDATE USQ SET theYC = '是', YCDate = '2014-05-02' WHERE theNum IN ('1405010003', '1405010005')");
    db.execute("UPDATE USQ SET theDel = '是' WHERE theNum = '1405010004'");
    cancelApproval(db, idOf("1405010005"));

    // Newest first, every state but deleted.
    EXPECT_THAT(listed(sqManageKind()),
                ElementsAre("1405010005", "1405010003", "1405010002", "1405010001"));
    // The approval window's first query: waiting applications ("否" ticked).
    const DocKind& approve = sqApproveKind();
    std::vector<FilterValue> values(approve.filters.size());
    for (std::size_t i = 0; i < approve.filters.size(); ++i)
        if (approve.filters[i].tickedAtOpen)
            values[i] = {true, std::string(approve.filters[i].startValue), {}, {}};
    // Waiting means not approved and not deleted: 0001 was never approved and 0005 had its
    // approval cancelled.
    EXPECT_THAT(listed(approve, values), ElementsAre("1405010005", "1405010001"));
    // Only 0002 is approved and still unused, so it is the only one the use list shows.
    EXPECT_THAT(listed(sqUseKind()), ElementsAre("1405010002"));

    // 审核 是 with 用车 否 is the use list; 用车 是 also finds the cancelled one.
    const DocKind& query = sqQueryKind();
    // The test relies on the query kind's last two filters being the approval condition and then
    // the use condition.
    const int sh = static_cast<int>(query.filters.size()) - 2, yc = sh + 1;
    std::vector<FilterValue> q(query.filters.size());
    q[sh] = {true, "是", {}, {}};
    q[yc] = {true, "否", {}, {}};
    EXPECT_THAT(listed(query, q), ElementsAre("1405010002"));
    q[sh] = {};
    q[yc] = {true, "是", {}, {}};
    EXPECT_THAT(listed(query, q), ElementsAre("1405010005", "1405010003"));
    // A value no row holds lists nothing.
    q[yc] = {true, "x", {}, {}};
    EXPECT_TRUE(listed(query, q).empty());

    // Each of the five kinds' descriptions must pass descriptionFaults with no faults.
    for (const DocKind* k : {&sqManageKind(), &sqApproveKind(), &sqUseKind(), &sqQueryKind(), &sqPrintKind()})
        EXPECT_THAT(descriptionFaults(*k), ::testing::IsEmpty());
}

TEST_F(ApplicationTest, AnApprovedApplicationBecomesATripOnce) {
    // The earlier trip on 京A1 runs from 100 to 5000, so the trip made from the application starts
    // at 5000 and its return reading is set one higher, at 5001.
    db.executeScript("INSERT INTO SCar (theNum, M_CB) VALUES ('京A1', 8000)");
    TripForm earlier = korvane::testing::validTrip();
    earlier.startReading = "100";
    earlier.returnReading = "5000";
    saveTrip(db, session, earlier, 0);

    const std::int64_t id = save();
    approveApplication(db, session, id);
    auto made = tripFromApplication(db, id);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->number, "1405010001");
    const TripForm& t = made->trip;
    EXPECT_EQ(t.useDate, (Date{2014, 5, 1}));
    EXPECT_EQ(t.user, "张三");
    EXPECT_EQ(t.fleet, "一队");
    EXPECT_EQ(t.backPlace, "总部");
    EXPECT_EQ(t.startReading, "5000");
    EXPECT_EQ(t.returnReading, "5001");
    EXPECT_EQ(t.backHour, 10);

    // The clerk moves the use date; the application takes the trip's date.
    TripForm typed = t;
    typed.useDate = Date{2014, 5, 3};
    // Passing the application number ties the trip to it, so the application is marked used with
    // the trip's date, 2014-05-03, and drops out of the use list.
    saveTrip(db, session, typed, 0, made->number);
    EXPECT_EQ(state(id), "是/系统管理员/2014-05-01/是/2014-05-03");
    EXPECT_TRUE(listed(sqUseKind()).empty());

    // A second trip from the same application (another clerk's stale list)
    // is refused, and stores nothing.
    try {
        saveTrip(db, session, typed, 0, made->number);
        ADD_FAILURE() << "a used application was used again";
    } catch (const TripError& e) {
        EXPECT_STREQ(e.what(), kApplicationNotWaiting);
    }
    // UDD holds the earlier trip and the one made from the application; the refused save added no
    // row.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM UDD")->toInt(), 2);
}

TEST_F(ApplicationTest, ExportOfThreeApplicationsHasNoTotalRow) {
    for (int i = 0; i < 3; ++i)
        save();
    // The leading zero checks that the export keeps the number as text, as 01405010001 in the last
    // row.
    db.execute("UPDATE USQ SET theNum = '0' || theNum WHERE theNum = '1405010001'");
    TempDir out;
    const auto file = out.path() / "sq.xlsx";
    const DocKind& kind = sqQueryKind();
    exportDocumentList(db, kind, buildFilter(kind, std::vector<FilterValue>(kind.filters.size())), "测试单位", file);
    const SheetData data = readSheet(file);
    EXPECT_EQ(data.headings.at(0), "测试单位申请表");
    // One heading row and three data rows make four; no total row follows.
    ASSERT_EQ(data.rows.size(), 4u);
    EXPECT_THAT(data.rows[0], ElementsAre("序号", "申请单号", "申请日期", "用车类型", "车牌号", "驾驶员", "部门名称",
                                          "申请人", "具体事宜", "审核", "审核人", "审核日期", "出发地", "出发日期",
                                          "出发时间", "目的地", "返回地", "返回日期", "返回时间", "用时分钟", "备注"));
    EXPECT_THAT(data.rows[3], ElementsAre("3", "01405010001", "2014-05-01", "公出", "京A1", "王师傅", "办公室", "张三",
                                          "开会", "否", "", "", "本单位", "2014-05-01", "09:00", "北京，天津", "总部",
                                          "2014-05-03", "10:00", "2940", "带资料"));
    const std::string sheet = korvane::testing::zipEntry(file, "xl/worksheets/sheet1.xml");
    const std::string styles = korvane::testing::zipEntry(file, "xl/styles.xml");
    // A2 to U5 are the corners of the table: 21 columns, A to U, with the heading row at 2 and the
    // data rows at 3 to 5, so no row 6 means no total was written.
    for (const char* ref : {"A2", "U2", "A5", "U5"})
        EXPECT_TRUE(korvane::testing::thinBorders(sheet, styles, ref)) << ref;
    EXPECT_EQ(sheet.find("<row r=\"6\""), std::string::npos);
}
