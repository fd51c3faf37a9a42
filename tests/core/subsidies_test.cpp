// Fuel-subsidy documents: the four checks, the save and its modification,
// the list's department and person filters, the footer and the export.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/data/docexport.h"
#include "core/data/doclist.h"
#include "core/data/lookups.h"
#include "core/repairs/ybentry.h"
#include "core/repairs/ybkind.h"
#include "core/spreadsheet/reader.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::ElementsAre;

namespace {

// Builds a form that passes every check: date 2024-03-05, the department 后勤部 and person 张三 that
// the fixture inserts, a cash payment and the amount as text. Tests replace the three arguments or
// single fields to make it fail.
SubsidyForm subsidy(std::string department = "后勤部", std::string person = "张三", std::string amount = "200") {
    SubsidyForm f;
    f.date = Date{2024, 3, 5};
    f.department = std::move(department);
    f.person = std::move(person);
    f.amount = std::move(amount);
    f.payMethod = "现金";
    f.remark = "三月";
    return f;
}

} // namespace

// Each case blanks the field under test together with a later one, so the expected refusal shows
// which check runs first. A Refusal pairs a message with the column name of the field at fault; an
// empty Refusal means the form is accepted.
TEST(SubsidyChecks, FourChecksInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(SubsidyForm&)> change;
        Refusal refusal;
    } cases[] = {
        {"department first", [](SubsidyForm& f) { f.department = f.person = ""; },
         {"部门名称 不能为空！请选择 部门名称！", "DName"}},
        {"person", [](SubsidyForm& f) { f.person = f.amount = ""; }, {"姓名 不能为空！请选择 姓名！", "PName"}},
        {"amount", [](SubsidyForm& f) { f.amount = ""; f.payMethod = ""; }, {"油补金额 不能为空！请录入 金额！", "M_YB"}},
        {"payment method", [](SubsidyForm& f) { f.payMethod = ""; }, {"付费方式 不能为空！请选择 付费方式！", "MType"}},
        {"a lone minus is 0", [](SubsidyForm& f) { f.amount = "-"; }, {}},
        {"malformed amount", [](SubsidyForm& f) { f.amount = "1.2.3"; }, {"油补金额 不是有效的金额：1.2.3", "M_YB"}},
    };
    // Every case starts from a fresh valid form, so only its own change can cause a refusal.
    for (const Case& c : cases) {
        SubsidyForm f = subsidy();
        c.change(f);
        EXPECT_EQ(checkSubsidy(f), c.refusal) << c.name;
    }
}

// Logs in user 1 as 系统管理员 on 2024-03-05 and fills two departments: 后勤部 with 张三 and 李四, and 财务部
// with 王五 alone.
class SubsidyTest : public korvane::testing::BookTest {
protected:
    SubsidyTest() {
        session.userId = 1;
        session.currentUser = "系统管理员";
        session.loginDate = Date{2024, 3, 5};
        db.executeScript("INSERT INTO SDepartment (DName) VALUES ('后勤部'), ('财务部');"
                         "INSERT INTO SPerson (DName, PName) VALUES ('后勤部', '张三'), ('后勤部', '李四'), "
                         "('财务部', '王五')");
    }
    // An id of 0 saves a new document and any other id modifies that one. A refusal fails the
    // test, but row.id is still returned.
    std::int64_t save(const SubsidyForm& f, std::int64_t id = 0) {
        auto saved = saveSubsidy(db, session, f, id);
        EXPECT_FALSE(saved.refused()) << saved.message;
        return saved.row.id;
    }
    Session session;
};

TEST_F(SubsidyTest, NewAndModifiedDocuments) {
    // The amount "-" is stored as zero money rather than refused.
    const std::int64_t id = save(subsidy("后勤部", "张三", "-"));
    Query q = db.query("SELECT theNum, theDate, YBDate, DName, PName, M_YB, MType, Remark, theDel, UName FROM UYB");
    ASSERT_TRUE(q.next());
    // The number is the two-digit year, month and day of 2024-03-05 followed by the counter 0001
    // for the first document.
    EXPECT_EQ(q.getText(0), "2403050001");
    EXPECT_EQ(q.getMoney(5), Money{});
    // A modification keeps the number, the entering user and the entry date.
    session.currentUser = "另一个用户";
    session.loginDate = Date{2024, 4, 1};
    SubsidyForm changed = subsidy("财务部", "王五", "88.5");
    changed.date = Date{2024, 3, 9};
    // Saving with an existing id returns that same id.
    EXPECT_EQ(save(changed, id), id);
    // The subquery counts every row, so a result of 1 proves the modification updated the row in
    // place instead of adding one.
    Query r = db.query("SELECT theNum, theDate, YBDate, DName, PName, M_YB, UName, (SELECT COUNT(*) FROM UYB) "
                       "FROM UYB WHERE ID = ?",
                       {static_cast<long long>(id)});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.getText(0), "2403050001");
    // theDate is still 2024-03-05 although the login date is now 2024-04-01, while YBDate follows
    // the form's new date 2024-03-09.
    EXPECT_EQ(r.getText(1), "2024-03-05");
    EXPECT_EQ(r.getText(2), "2024-03-09");
    EXPECT_EQ(r.getText(3), "财务部");
    EXPECT_EQ(r.getText(4), "王五");
    EXPECT_EQ(r.getMoney(5), Money::parse("88.5"));
    EXPECT_EQ(r.getText(6), "系统管理员");
    EXPECT_EQ(r.getInt(7), 1);
    // The loaded form gives the amount back as the text "88.5". An id with no row yields nullopt.
    const auto loaded = loadSubsidy(db, id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->amount, "88.5");
    EXPECT_EQ(loaded->person, "王五");
    EXPECT_EQ(loadSubsidy(db, id + 100), std::nullopt);
}

// The person list holds only the persons of the given department, and the expected order puts 李四
// before 张三. A department with no persons gives an empty list, not every person.
TEST_F(SubsidyTest, ADepartmentOffersItsOwnPersonsOnly) {
    LookupLists lists(db);
    lists.load(LookupList::Person, "后勤部");
    EXPECT_THAT(lists.rows(LookupList::Person), ElementsAre("李四", "张三"));
    lists.load(LookupList::Person, "没有人的部门");
    EXPECT_THAT(lists.rows(LookupList::Person), ::testing::IsEmpty());
}

TEST_F(SubsidyTest, FiltersFooterAndExport) {
    const DocKind& k = ybQueryKind();
    // The query kind's description must be free of faults before its filters and sums are used.
    EXPECT_THAT(descriptionFaults(k), ::testing::IsEmpty());
    // No rows: the sum is empty, the window shows 0.
    Totals none = listTotals(db, k, buildFilter(k, {}));
    EXPECT_EQ(none.count, 0);
    // The sum over no rows is nullopt, not a zero amount.
    EXPECT_EQ(none.sums[0], std::nullopt);

    save(subsidy("后勤部", "张三", "100"));
    save(subsidy("后勤部", "李四", "50.25"));
    save(subsidy("财务部", "王五", "30"));
    const std::int64_t gone = save(subsidy("财务部", "王五", "999"));
    // The soft-deleted 999 document must drop out of the query kind's totals: 100 + 50.25 + 30 =
    // 180.25 over 3 rows.
    ASSERT_EQ(softDelete(db, ybManageKind(), gone), Refusal{});

    auto filtered = [&](const char* department, const char* person) {
        // The vector has one slot per filter of the kind: slot 1 is the department and slot 2 the
        // person. {true, value} turns a slot on, and the slots left unset stay off.
        std::vector<FilterValue> v(k.filters.size());
        if (department)
            v[1] = {true, department};
        if (person)
            v[2] = {true, person};
        return listTotals(db, k, buildFilter(k, v));
    };
    const Totals all = filtered(nullptr, nullptr);
    EXPECT_EQ(all.count, 3);
    EXPECT_EQ(all.sums[0], Money::parse("180.25").raw());
    const Totals logistics = filtered("后勤部", nullptr);
    EXPECT_EQ(logistics.count, 2);
    EXPECT_EQ(logistics.sums[0], Money::parse("150.25").raw());
    // A person of another department: nothing.
    EXPECT_EQ(filtered("后勤部", "王五").count, 0);
    EXPECT_EQ(filtered("财务部", "王五").count, 1);

    TempDir out;
    const auto file = out.path() / "yb.xlsx";
    // The organisation name is put in front of the sheet title, and the empty filter exports every
    // live document.
    exportDocumentList(db, k, buildFilter(k, {}), "测试单位", file);
    const SheetData data = readSheet(file);
    EXPECT_EQ(data.headings.at(0), "测试单位燃油补助表");
    // The five rows are the column headings, the three live documents and the total row.
    ASSERT_EQ(data.rows.size(), 5u);
    EXPECT_THAT(data.rows[0], ElementsAre("序号", "油补单号", "油补日期", "部门名称", "姓名", "油补金额", "付费方式", "备注"));
    EXPECT_EQ(data.rows[4][0], "合计");
    // Column 5 of the total row holds the amount sum, 180.25, without the deleted document.
    EXPECT_EQ(data.rows[4][5], "180.25");
}
