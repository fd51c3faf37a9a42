// Repair documents: the grid's arithmetic, the part search, the checks of a
// save, the one-transaction save with its lines and new catalogue parts,
// the lists with the line pane and the line query, and their exports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/data/docexport.h"
#include "core/data/doclist.h"
#include "core/repairs/wxentry.h"
#include "core/repairs/wxkind.h"
#include "core/spreadsheet/reader.h"
#include "core/text/gbk.h"
#include "sheetcheck.h"
#include "support.h"

using namespace korvane;
using korvane::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The line is built and then passed through settleLine, so its amount is computed the same way the
// grid does it. The empty fifth field is the amount, which settleLine fills in.
RepairLine line(std::string name, std::string unit, std::string price, std::string count, std::string remark = "",
                std::int64_t part = 0) {
    return settleLine({std::move(name), std::move(unit), std::move(price), std::move(count), "", std::move(remark),
                       part});
}

// A document of two hand-typed lines with an empty grid line between them.
RepairForm twoLines() {
    RepairForm f;
    f.date = Date{2024, 3, 5};
    f.fleet = "一队";
    f.car = "京A1";
    f.driver = "王师傅";
    f.odometer = "12000";
    f.shop = "城东修理厂";
    f.labour = "50";
    f.payMethod = "现金";
    f.remark = "换机油";
    // The empty line in the middle checks that blank grid lines are skipped. It also leaves 滤芯 at
    // index 2, which is why its refusals name UWX_List:2.
    f.lines = {line("机油", "桶", "12.5", "3", "全合成"), RepairLine{}, line("滤芯", "个", "20", "1")};
    return f;
}

std::vector<std::string> names(const std::vector<PartRow>& parts) {
    std::vector<std::string> out;
    for (const PartRow& p : parts)
        out.push_back(p.name);
    return out;
}

} // namespace

TEST(RepairGrid, LineAmountsAndSums) {
    // 12.5 × 1 becomes 12.5 × 3: the line's amount is 37.5, and the parts
    // fee and the total rise by 25.
    std::vector<RepairLine> lines{line("机油", "桶", "12.5", "1"), line("滤芯", "个", "20", "2")};
    // The labour fee is passed as text. Before the change, parts are 12.5 + 40 = 52.5 and the
    // total with labour is 57.5.
    const RepairSums before = sumRepair(lines, "5");
    lines[0].count = "3";
    // Changing the count alone leaves the stored amount stale; settleLine computes it again.
    lines[0] = settleLine(lines[0]);
    EXPECT_EQ(lines[0].amount, "37.5");
    const RepairSums after = sumRepair(lines, "5");
    EXPECT_EQ(before.partsFee, Money::parse("52.5"));
    EXPECT_EQ(after.partsFee - before.partsFee, Money::parse("25"));
    EXPECT_EQ(after.total - before.total, Money::parse("25"));
    EXPECT_EQ(after.total, Money::parse("82.5"));
    // partsCount sums the counts, 3 + 2 = 5, and returns them as a Money value.
    EXPECT_EQ(after.partsCount, Money::parse("5"));

    struct Case {
        const char* price;
        const char* count;
        const char* amount;
    } cases[] = {
        {"12.5", "3", "37.5"}, {"2.5", "1.5", "3.75"}, {"0.0001", "0.5", "0.0001"}, // half away from zero
        {"abc", "2", "0"},     {"", "3", "0"},         {"9.99", "", "0"},
    };
    // 0.0001 × 0.5 is 0.00005, which rounds half away from zero to 0.0001 at four places. A price
    // or count that is no number, or is empty, gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(lineAmount(c.price, c.count).formatPlain(), c.amount) << c.price << " × " << c.count;
    // Two ten-digit factors give a product too large for Money, and lineAmount throws instead of
    // returning a wrapped value.
    EXPECT_THROW(lineAmount("9999999999", "9999999999"), std::overflow_error);

    // A name makes empty numbers 0; no name empties the whole line, its part too.
    EXPECT_EQ(settleLine({"机油", "", "", "", "", "", 0}), (RepairLine{"机油", "", "0", "0", "0", "", 0}));
    // Without a name, the line is cleared entirely, including the part id 7 and the remark.
    EXPECT_EQ(settleLine({"", "桶", "3", "2", "6", "x", 7}), RepairLine{});
    // Emptied lines count for nothing, wherever they stand.
    EXPECT_EQ(sumRepair({RepairLine{}, line("a", "", "1", "1")}, "").total, Money::parse("1"));
}

TEST(RepairGrid, LineFieldsNameTheirLine) {
    // lineField and lineOfField round-trip an index. A bare list name, a colon with no index, or
    // another field gives nullopt.
    EXPECT_EQ(lineOfField(lineField(7)), 7u);
    EXPECT_EQ(lineOfField("UWX_List"), std::nullopt);
    EXPECT_EQ(lineOfField("UWX_List:"), std::nullopt);
    EXPECT_EQ(lineOfField("MType"), std::nullopt);
}

TEST(RepairChecks, RefusalsInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(RepairForm&)> change;
        Refusal refusal;
    } cases[] = {
        {"fleet first", [](RepairForm& f) { f.fleet = f.car = ""; }, {"车队名称 不能为空！请选择 车队名称！", "FName"}},
        {"car", [](RepairForm& f) { f.car = f.driver = ""; }, {"车牌号 不能为空！请选择 车牌号！", "CarNum"}},
        {"driver", [](RepairForm& f) { f.driver = ""; }, {"驾驶员 不能为空！请选择 驾驶员！", "DName"}},
        {"odometer", [](RepairForm& f) { f.odometer = ""; }, {"里程表数 不能为空！请录入 里程表数！", "CarLC"}},
        {"no line", [](RepairForm& f) { f.lines = {RepairLine{}, RepairLine{}}; }, {"配件信息 不能为空！", "UWX_List"}},
        {"quantity 0 before the payment method",
         [](RepairForm& f) {
             // A change that breaks two fields shows which check wins: here the line quantity is
             // refused before the missing payment method.
             f.lines[2].count = "0";
             f.payMethod = "";
         },
         {"滤芯 个 数量不能小于或等于0！", "UWX_List:2"}},
        {"quantity not a number counts 0", [](RepairForm& f) { f.lines[0].count = "."; },
         {"机油 桶 数量不能小于或等于0！", "UWX_List:0"}},
        {"payment method", [](RepairForm& f) { f.payMethod = ""; }, {"付费方式 不能为空！请选择 付费方式！", "MType"}},
        {"fraction refused, never cut", [](RepairForm& f) { f.lines[2].count = "1.5"; },
         {"滤芯 个 数量必须是整数！（第3行：1.5）", "UWX_List:2"}},
        {"odometer a number", [](RepairForm& f) { f.odometer = "12a"; }, {"里程表数 不是有效的整数：12a", "CarLC"}},
        {"labour", [](RepairForm& f) { f.labour = "1..2"; }, {"工时费 不是有效的金额：1..2", "MGS"}},
        {"price", [](RepairForm& f) { f.lines[0].price = "1.2.3"; }, {"机油 桶 单价不是有效的金额：1.2.3", "UWX_List:0"}},
        {"shop and labour are optional",
         [](RepairForm& f) {
             f.shop = f.labour = "";
             // 2.0 is a whole number and passes, and an empty shop or labour fee is not refused.
             f.lines[2].count = "2.0";
         },
         {}},
    };
    // Each case starts from a fresh form, so the changes never pile up.
    for (const Case& c : cases) {
        RepairForm f = twoLines();
        c.change(f);
        // A Refusal holds the message and the field to focus; an empty one means the form is
        // accepted.
        EXPECT_EQ(checkRepair(f), c.refusal) << c.name;
    }
}

class RepairTest : public korvane::testing::BookTest {
protected:
    RepairTest() {
        session.userId = 1;
        session.currentUser = "系统管理员";
        session.loginDate = Date{2024, 3, 5};
    }
    std::string save(const RepairForm& f = twoLines(), const std::string& number = "") {
        // A refusal fails the test with its message, so later checks can rely on the number that
        // is returned.
        auto saved = saveRepair(db, session, f, number);
        EXPECT_FALSE(saved.refused()) << saved.message;
        return saved.row.number;
    }
    Rows lines(const std::string& number) {
        Rows out;
        // The rows come back in line-number order. Money columns are scaled integers, so 12.5
        // reads back as 125000.
        Query q = db.query("SELECT theBH, theName, theUnit, thePrice, theCount, theSum, Remark, thePID, thePY "
                           "FROM UWX_List WHERE theNum = ? ORDER BY theBH",
                           {number});
        while (q.next()) {
            std::vector<std::string> row;
            for (int c = 0; c < q.columnCount(); ++c)
                row.push_back(q.getText(c));
            out.push_back(row);
        }
        return out;
    }
    std::int64_t count(const std::string& sql) { return db.scalar(sql)->toInt(); }
    std::int64_t partId(const std::string& name) {
        return db.scalar("SELECT ID FROM SPJ WHERE theName = ?", {name})->toInt();
    }
    Rows rows(const DocKind& kind, const Filter& f) {
        Rows out;
        // The cursor fetches at most 100 rows of the list, and every value is turned into text.
        ListCursor cursor(db, listSql(kind, f), f.params());
        for (const auto& row : cursor.fetch(100)) {
            std::vector<std::string> texts;
            for (const Value& v : row)
                texts.push_back(v.toText());
            out.push_back(texts);
        }
        return out;
    }
    Session session;
};

TEST_F(RepairTest, PartSearchByNameOrInitialsLeavesOutPartsInTheDocument) {
    // Each part joins the catalogue at a price of 10.
    for (const char* name : {"轮胎", "拉条", "BOLT螺栓", "机油"})
        mySavePJ(db, name, "个", Money::parse("10"), "");
    // 轮胎 and 拉条 by their initials LT, BOLT螺栓 by its name.
    EXPECT_THAT(names(myFindPJ(db, "lt", {})), UnorderedElementsAre("轮胎", "拉条", "BOLT螺栓"));
    // Lower and upper case typed initials find the same parts.
    EXPECT_THAT(names(myFindPJ(db, "LT", {})), UnorderedElementsAre("轮胎", "拉条", "BOLT螺栓"));
    // The ids passed in are parts already in the document, and those are left out of the result.
    EXPECT_THAT(names(myFindPJ(db, "lt", {partId("拉条"), partId("机油")})), UnorderedElementsAre("轮胎", "BOLT螺栓"));
    const auto one = myFindPJ(db, "轮", {});
    ASSERT_EQ(one.size(), 1u);
    // The one part found fills the line: quantity 1, the amount of one piece.
    EXPECT_EQ(lineForPart(one[0]), (PartLine{"轮胎", "个", Money::parse("10"), 1, Money::parse("10"), one[0].id}));
    // With all three matches excluded, nothing remains.
    EXPECT_THAT(myFindPJ(db, "lt", {partId("轮胎"), partId("拉条"), partId("BOLT螺栓")}), ::testing::IsEmpty());
    // Typed text is text: a quote or a % finds nothing.
    EXPECT_THAT(myFindPJ(db, "%'", {}), ::testing::IsEmpty());
}

TEST_F(RepairTest, NewDocumentStoresHeaderLinesAndNewCatalogueParts) {
    const std::string number = save();
    EXPECT_EQ(number, "2403050001");
    Query h = db.query("SELECT theDate, WXDate, FName, CarNum, DName, CarLC, theXLC, MPJ, MGS, MHJ, CPJ, MType, "
                       "Remark, UName, theDel FROM UWX WHERE theNum = ?",
                       {number});
    // Money columns are stored ×10000: parts 57.5 as 575000, labour 50 as 500000, total 107.5 as
    // 1075000. CPJ is the piece count, 3 + 1.
    ASSERT_TRUE(h.next());
    std::vector<std::string> header;
    for (int c = 0; c < h.columnCount(); ++c)
        header.push_back(h.getText(c));
    // 37.5 + 20 parts, 50 labour; four pieces.
    EXPECT_THAT(header, ElementsAre("2024-03-05", "2024-03-05", "一队", "京A1", "王师傅", "12000", "城东修理厂",
                                    "575000", "500000", "1075000", "4", "现金", "换机油", "系统管理员", "否"));
    // Line numbers follow the filled lines; each hand-typed part joined the catalogue.
    const std::string oil = std::to_string(partId("机油")), filter = std::to_string(partId("滤芯"));
    EXPECT_EQ(lines(number), (Rows{{"1", "机油", "桶", "125000", "3", "375000", "全合成", oil, "JY"},
                                   {"2", "滤芯", "个", "200000", "1", "200000", "", filter, "LX"}}));
    Query p = db.query("SELECT thePrice, Remark, thePY FROM SPJ WHERE theName = '机油'");
    ASSERT_TRUE(p.next());
    // The new catalogue entry takes its price and remark from the document line.
    EXPECT_EQ(p.getMoney(0), Money::parse("12.5"));
    EXPECT_EQ(p.getText(1), "全合成");
    EXPECT_EQ(p.getText(2), "JY");
}

TEST_F(RepairTest, AHandTypedPartJoinsTheCatalogueOnceAndIsReused) {
    save();
    RepairForm later = twoLines();
    // 机油 at 13 in 桶 matches the earlier entry by name and unit. 机油 in 升 is a new part.
    later.lines = {line("机油", "桶", "13", "1", "另一种"), line("机油", "升", "2", "4")};
    const std::string second = save(later);
    // Same name and unit: the entry of the first document, its price kept;
    // another unit is another part.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SPJ WHERE theName = '机油'"), 2);
    // The stored price is still 12.5 (125000), not the 13 typed on the later line.
    EXPECT_EQ(db.scalar("SELECT thePrice FROM SPJ WHERE theName = '机油' AND theUnit = '桶'")->toInt(), 125000);
    EXPECT_EQ(lines(second)[0][7], db.scalar("SELECT ID FROM SPJ WHERE theName = '机油' AND theUnit = '桶'")->toText());
    // A line that names a catalogue part adds nothing.
    const std::int64_t before = count("SELECT COUNT(*) FROM SPJ");
    // The line carries 滤芯's part id, so the typed name 螺丝 creates no catalogue entry.
    later.lines = {line("螺丝", "个", "1", "1", "", partId("滤芯"))};
    save(later);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SPJ"), before);
}

TEST_F(RepairTest, TextsAreCutByGbkBytesWithoutBrokenCharacters) {
    RepairForm f = twoLines();
    // 16 Chinese characters are 32 bytes: 15 stay. A unit of 个a个 is 5
    // bytes: the second 个 would straddle the 4th byte and goes.
    const std::string longName = "一二三四五六七八九十一二三四五六";
    // 60 bytes of remark are cut to 50.
    const std::string longRemark(60, 'r');
    f.lines = {line(longName, "个a个", "1", "1", longRemark)};
    const std::string number = save(f);
    const Rows stored = lines(number);
    EXPECT_EQ(stored[0][1], "一二三四五六七八九十一二三四五");
    EXPECT_EQ(stored[0][2], "个a");
    EXPECT_EQ(stored[0][6], std::string(50, 'r'));
    // The 15 kept characters are 2 GBK bytes each, 30 in all.
    EXPECT_EQ(gbkByteLength(stored[0][1]), 30u);
}

TEST_F(RepairTest, ModificationRewritesLinesAndDropsEmptiedOnes) {
    const std::string number = save();
    const auto id = db.scalar("SELECT ID FROM UWX WHERE theNum = ?", {number})->toInt();
    // The loaded form gives money back as plain text and holds only the two filled lines.
    std::optional<RepairForm> f = loadRepair(db, number);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->lines.size(), 2u);
    EXPECT_EQ(f->lines[0], (RepairLine{"机油", "桶", "12.5", "3", "37.5", "全合成", partId("机油")}));
    EXPECT_EQ(f->labour, "50");
    EXPECT_EQ(f->odometer, "12000");
    // The first line emptied in the grid, a new one at the end.
    f->lines[0] = settleLine({});
    f->lines.push_back(line("刹车片", "副", "150", "2"));
    // A different user and date show that a modification keeps UName and theDate from the first
    // save.
    session.currentUser = "另一个用户";
    session.loginDate = Date{2024, 4, 1};
    auto saved = saveRepair(db, session, *f, number);
    ASSERT_FALSE(saved.refused()) << saved.message;
    EXPECT_EQ(saved.row.number, number);
    EXPECT_EQ(saved.row.id, id);
    const Rows stored = lines(number);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0][0], "1");
    EXPECT_EQ(stored[0][1], "滤芯");
    EXPECT_EQ(stored[1][0], "2");
    EXPECT_EQ(stored[1][1], "刹车片");
    Query h = db.query("SELECT MPJ, MHJ, CPJ, UName, theDate, (SELECT COUNT(*) FROM UWX) FROM UWX WHERE ID = ?",
                       {static_cast<long long>(id)});
    ASSERT_TRUE(h.next());
    // Parts are 20 + 300 = 320 and, with labour of 50, the total is 370. Pieces are 1 + 2 = 3, and
    // there is still only one UWX row.
    EXPECT_EQ(h.getMoney(0), Money::parse("320"));
    EXPECT_EQ(h.getMoney(1), Money::parse("370"));
    EXPECT_EQ(h.getInt(2), 3);
    EXPECT_EQ(h.getText(3), "系统管理员");
    EXPECT_EQ(h.getText(4), "2024-03-05");
    EXPECT_EQ(h.getInt(5), 1);
}

TEST_F(RepairTest, AFailingLineInsertLeavesNothing) {
    // Every line insert now throws, and the header, the lines and the new catalogue parts all roll
    // back together.
    db.injectFailure("UWX_List", "INSERT", "line refused");
    EXPECT_THROW(saveRepair(db, session, twoLines(), ""), DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UWX"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UWX_List"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SPJ"), 0);
    // A modification that fails keeps the old lines.
    db.removeFailure("UWX_List", "INSERT");
    const std::string number = save();
    db.injectFailure("UWX_List", "INSERT", "line refused");
    RepairForm f = twoLines();
    f.lines = {line("新零件", "个", "1", "1")};
    EXPECT_THROW(saveRepair(db, session, f, number), DbError);
    EXPECT_EQ(lines(number).size(), 2u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SPJ WHERE theName = '新零件'"), 0);
}

TEST_F(RepairTest, ARefusedSaveWritesNothing) {
    RepairForm f = twoLines();
    f.lines[0].count = "0";
    auto saved = saveRepair(db, session, f, "");
    // A refusal comes back as a message rather than an exception, and nothing is written, not even
    // to the catalogue.
    EXPECT_EQ(saved.message, "机油 桶 数量不能小于或等于0！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM UWX") + count("SELECT COUNT(*) FROM SPJ"), 0);
}

TEST_F(RepairTest, ACarProposesFromItsLatestRepairDeletedOnesIncluded) {
    // A car with no repairs yet proposes nothing.
    EXPECT_EQ(proposeForRepairCar(db, "京A1"), std::nullopt);
    save();
    RepairForm later = twoLines();
    later.driver = "李师傅";
    later.odometer = "15000";
    later.shop = "";
    const std::string second = save(later);
    // The second document is marked deleted but is still the latest, so its driver, odometer and
    // empty shop are the ones proposed.
    db.execute("UPDATE UWX SET theDel = '是' WHERE theNum = ?", {second});
    EXPECT_EQ(proposeForRepairCar(db, "京A1"), (RepairProposal{"李师傅", "15000", ""}));
    EXPECT_EQ(proposeForRepairCar(db, "京B2"), std::nullopt);
}

TEST_F(RepairTest, ListsWithLinePaneAndTheLineQueryOfLiveDocuments) {
    const std::string first = save();
    RepairForm other = twoLines();
    other.car = "京B2";
    other.lines = {line("轮胎", "条", "400", "2")};
    const std::string second = save(other);
    RepairForm gone = twoLines();
    gone.lines = {line("轮毂", "个", "300", "1")};
    const std::string deleted = save(gone);
    const auto idOf = [&](const std::string& n) { return db.scalar("SELECT ID FROM UWX WHERE theNum = ?", {n})->toInt(); };
    ASSERT_EQ(softDelete(db, wxManageKind(), idOf(deleted)), Refusal{});

    for (const DocKind* k : {&wxKind(), &wxManageKind(), &wxQueryKind(), &wxPrintKind(), &wxLinesKind()})
        EXPECT_THAT(descriptionFaults(*k), ::testing::IsEmpty());
    const Filter all = buildFilter(wxKind(), {});
    // The deleted document is left out of the count. Sums are scaled: parts 57.5 + 800 (400 × 2),
    // and totals 107.5 + 850 with labour.
    EXPECT_EQ(listCount(db, wxKind(), all), 2);
    const Totals totals = listTotals(db, wxKind(), all);
    EXPECT_EQ(totals.sums[0], 575000 + 8000000);    // 配件费
    EXPECT_EQ(totals.sums[2], 1075000 + 8500000);   // 合计金额

    // The pane lists the lines of the document of the row, in line order.
    auto pane = openDetail(db, wxKind(), idOf(first));
    // Column 1 of each pane row is the part name.
    const auto paneRows = pane->fetch(10);
    ASSERT_EQ(paneRows.size(), 2u);
    EXPECT_EQ(paneRows[0][1].toText(), "机油");
    EXPECT_EQ(paneRows[1][1].toText(), "滤芯");
    EXPECT_EQ(openDetail(db, wxKind(), idOf(second))->fetch(10).size(), 1u);

    // The line query: the part filter matches names or initials, and the
    // lines of a deleted document never show.
    const DocKind& mx = wxLinesKind();
    std::vector<FilterValue> byPart(mx.filters.size());
    byPart[3] = {true, "lg"}; // 轮毂 only, which is deleted
    // lg matches only 轮毂's initials, and its document is deleted.
    EXPECT_EQ(listCount(db, mx, buildFilter(mx, byPart)), 0);
    byPart[3] = {true, "l"};
    const Rows found = rows(mx, buildFilter(mx, byPart));
    ASSERT_EQ(found.size(), 2u); // 轮胎 (LT) and 滤芯 (LX)
    EXPECT_EQ(found[0][0], second);
    EXPECT_EQ(found[0][7], "轮胎");
    EXPECT_EQ(found[1][7], "滤芯");
    // With no filter, the line query counts the three live lines: 机油 ×3, 滤芯 ×1 and 轮胎 ×2. Their
    // amounts are 37.5 + 20 + 800.
    const Totals mxTotals = listTotals(db, mx, buildFilter(mx, {}));
    EXPECT_EQ(mxTotals.count, 3);
    EXPECT_EQ(mxTotals.sums[0], 3 + 1 + 2); // 数量
    EXPECT_EQ(mxTotals.sums[1], 375000 + 200000 + 8000000);
}

// Each kind is exported with no filter over the one saved document. The 合计 row gives plain money
// text: 57.5 parts, 50 labour and 107.5 total, or 4 pieces and 57.5 for the lines.
TEST_F(RepairTest, ExportsOfThirteenAndFourteenColumns) {
    save();
    TempDir out;
    struct Case {
        const DocKind* kind;
        const char* title;
        std::vector<std::string> headings;
        std::vector<std::pair<std::size_t, std::string>> totals; // column, 合计 row text
        std::string lastCell;
    } cases[] = {
        {&wxQueryKind(),
         "测试单位维修表",
         {"序号", "维修单号", "维修日期", "车队名称", "车牌号", "驾驶员", "里程表数", "修理厂", "配件费", "工时费",
          "合计金额", "付费方式", "备注"},
         {{8, "57.5"}, {9, "50"}, {10, "107.5"}},
         "M"},
        {&wxLinesKind(),
         "测试单位维修明细表",
         {"序号", "维修单号", "维修日期", "车队名称", "车牌号", "驾驶员", "里程表数", "修理厂", "配件名称", "单位",
          "单价", "数量", "金额", "备注"},
         {{11, "4"}, {12, "57.5"}},
         "N"},
    };
    for (const Case& c : cases) {
        // Each file is named after its last column letter, M for thirteen columns and N for
        // fourteen.
        const auto file = out.path() / (std::string(c.lastCell) + ".xlsx");
        exportDocumentList(db, *c.kind, buildFilter(*c.kind, {}), "测试单位", file);
        const SheetData data = readSheet(file);
        EXPECT_EQ(data.headings.at(0), c.title);
        ASSERT_FALSE(data.rows.empty());
        EXPECT_EQ(data.rows[0], c.headings);
        const auto& totalRow = data.rows.back();
        EXPECT_EQ(totalRow[0], "合计");
        for (const auto& [column, text] : c.totals)
            EXPECT_EQ(totalRow[column], text) << c.title << " column " << column;
        // The document number keeps all its digits as text instead of being read as a number.
        EXPECT_EQ(data.rows[1][1], "2403050001"); // the number stays text
        const std::string sheet = korvane::testing::zipEntry(file, "xl/worksheets/sheet1.xml");
        const std::string styles = korvane::testing::zipEntry(file, "xl/styles.xml");
        // The heading row is sheet row 2, and its last cell must carry thin borders.
        EXPECT_TRUE(korvane::testing::thinBorders(sheet, styles, c.lastCell + "2")) << c.title;
    }
}
