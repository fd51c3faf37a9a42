// The printed forms: which documents print, in what order, on which pages,
// with which values; and the PDF that `korvane-admin print` writes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "core/db/filter.h"
#include "core/printing/printforms.h"
#include "core/text/money.h"
#include "admintool.h"
#include "support.h"

using namespace korvane;

namespace {

// The print time passed to every print call; each form's foot must show it.
const std::string kAt = "2024-05-07 09:30";
// The fixture writes this into SUnit, and every printed title is this name followed by the form's
// name.
const std::string kOrg = "测试运输公司";

using Columns = std::vector<std::pair<std::string, Value>>;

// Parses text into a Money value for the money columns.
Value money(const char* text) {
    return Value(Money::parse(text));
}

// The text of the cell that follows the cell with the label; "<none>" when
// no cell carries the label.
std::string valueAfter(const LayoutBlock& b, const std::string& label) {
    // The loop stops at the second-to-last cell so i + 1 stays in range, and the first cell with
    // the label wins.
    for (std::size_t i = 0; i + 1 < b.cells.size(); ++i)
        if (b.cells[i].text == label)
            return b.cells[i + 1].text;
    return "<none>";
}

bool hasText(const LayoutBlock& b, const std::string& text) {
    for (const auto& c : b.cells)
        if (c.text == text)
            return true;
    return false;
}

// Lists the document number of every block in print order, so a document that prints as several
// blocks appears once per block.
std::vector<std::string> numbers(const PageLayout& layout) {
    std::vector<std::string> out;
    for (const auto& p : layout.pages)
        for (const auto& b : p.blocks)
            out.push_back(b.number);
    return out;
}

class PrintForms : public korvane::testing::BookTest {
protected:
    // Runs after BookTest has built the book; the UPDATE has no WHERE, so it renames every unit
    // row.
    PrintForms() { db.execute("UPDATE SUnit SET UName = ?", {kOrg}); }

    // Column names are literals of the tests; the values are bound.
    void insert(const std::string& table, const Columns& columns) {
        std::string names, marks;
        Params values;
        for (const auto& [name, value] : columns) {
            // Separators are added only after the first name and mark, so n columns give n names
            // and n ? marks.
            names += (names.empty() ? "" : ", ") + name;
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(value);
        }
        db.execute("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", values);
    }

    void insertDocument(const std::string& table, const std::string& number, const char* del,
                        Columns more = {}) {
        // Every document gets a number, its theDel flag, a date and UName 张三, which the foot
        // prints as 制单人：张三; more is appended after these.
        Columns c{{"theNum", number}, {"theDel", del}, {"theDate", "2024-05-06"}, {"UName", "张三"}};
        c.insert(c.end(), more.begin(), more.end());
        insert(table, c);
    }

    void insertRepairLine(const std::string& number, const std::string& name, Columns more = {}) {
        // Repair lines are linked to their repair by theNum.
        Columns c{{"theNum", number}, {"theName", name}, {"theUnit", "个"}};
        c.insert(c.end(), more.begin(), more.end());
        insert("UWX_List", c);
    }
};

using PrintOne = std::function<PageLayout(Database&, const std::string& number)>;

// Turns a print function that takes a Filter into a by-number call by filtering theNum for
// equality; PrintWX takes the number itself, so it gets its own lambda.
template <PageLayout (*Print)(Database&, const Filter&, const std::string&)> PrintOne byNumber() {
    return [](Database& db, const std::string& n) { return Print(db, Filter().equals("theNum", n), kAt); };
}

} // namespace

TEST_F(PrintForms, EveryKindPrintsItsLiveDocumentByNumberAndNeverADeletedOne) {
    struct Case {
        DocumentKind kind;
        const char* table;
        const char* dateColumn;
        PrintOne print;
        const char* title;
        const char* firstHeader;
        const char* secondSignature;
    } cases[] = {
        {DocumentKind::DD, "UDD", "DDDate", byNumber<PrintDD>(), "车辆用车单", "用车日期：2024-05-06",
         "使用人员"},
        {DocumentKind::FY, "UFY", "FYDate", byNumber<PrintFY>(), "车辆费用单", "费用日期：2024-05-06",
         "驾驶人员"},
        {DocumentKind::JY, "UJY", "JYDate", byNumber<PrintJY>(), "车辆加油单", "加油日期：2024-05-06",
         "驾驶人员"},
        {DocumentKind::CZ, "UCZ", "CZDate", byNumber<PrintCZ>(), "车辆加油卡储值单", "储值日期：2024-05-06",
         "驾驶人员"},
        {DocumentKind::WX, "UWX", "WXDate",
         [](Database& db, const std::string& n) { return PrintWX(db, n, kAt); }, "车辆维修单",
         "维修日期：2024-05-06", "驾驶人员"},
        {DocumentKind::YY, "UYY", "YYDate", byNumber<PrintYY>(), "车辆营运收入单", "营运日期：2024-05-06",
         "驾驶人员"},
        {DocumentKind::SQ, "USQ", "SQDate", byNumber<PrintSQ>(), "车辆申请单", "申请日期：2024-05-06",
         "申请人员"},
        {DocumentKind::YB, "UYB", "YBDate", byNumber<PrintYB>(), "车辆燃油补助单", "油补日期：2024-05-06",
         "员工签字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Each table gets a live document marked 否 and a deleted one marked 是 in theDel, both with
        // the same date.
        insertDocument(c.table, "2405060001", "否", {{c.dateColumn, "2024-05-06"}});
        insertDocument(c.table, "2405060002", "是", {{c.dateColumn, "2024-05-06"}});

        PageLayout live = c.print(db, "2405060001");
        EXPECT_EQ(live.title, kOrg + c.title);
        ASSERT_EQ(live.pages.size(), 1u);
        const auto& blocks = live.pages[0].blocks;
        // A repair without lines is its head and its foot; any other document is one block.
        ASSERT_EQ(blocks.size(), c.kind == DocumentKind::WX ? 2u : 1u);
        const LayoutBlock& first = blocks.front();
        const LayoutBlock& last = blocks.back();
        EXPECT_EQ(first.number, "2405060001");
        ASSERT_FALSE(first.cells.empty());
        EXPECT_EQ(first.cells[0].text, kOrg + c.title);
        // The title is the first cell, printed in 16-point bold and centred.
        EXPECT_EQ(first.cells[0].font.points, 16);
        EXPECT_TRUE(first.cells[0].font.bold);
        EXPECT_EQ(first.cells[0].align, HAlign::Center);
        EXPECT_TRUE(hasText(first, c.firstHeader));
        for (const char* footer : {"制单人：张三", "主管签字", c.secondSignature})
            EXPECT_TRUE(hasText(last, footer)) << footer;
        EXPECT_TRUE(hasText(last, kAt));

        // The deleted document prints neither by number nor in a list of all.
        EXPECT_TRUE(c.print(db, "2405060002").pages.empty());
        // An empty Filter lists every document of the kind; only the live one prints, once for
        // each of its blocks, so twice for a repair.
        EXPECT_EQ(numbers(printDocuments(db, c.kind, Filter(), kAt)),
                  std::vector<std::string>(blocks.size(), "2405060001"));
        // A number is a bound value, never SQL.
        EXPECT_TRUE(c.print(db, "x' OR '1'='1").pages.empty());
    }
}

TEST_F(PrintForms, SevenListedDocumentsFillThreePagesHighestNumberFirst) {
    // Entered out of order; one deleted and one outside the window's filter.
    for (int day : {3, 7, 1, 5, 2, 6, 4})
        insertDocument("UDD", "240501000" + std::to_string(day), "否",
                       {{"DDDate", "2024-05-0" + std::to_string(day)}});
    // A deleted May document that the window must skip even though its date fits.
    insertDocument("UDD", "2405010008", "是", {{"DDDate", "2024-05-08"}});
    // A live document dated in June, outside the window.
    insertDocument("UDD", "2405010009", "否", {{"DDDate", "2024-06-01"}});
    Filter window;
    window.between("DDDate", "2024-05-01", "2024-05-31");

    PageLayout layout = PrintDD(db, window, kAt);

    ASSERT_EQ(layout.pages.size(), 3u);
    // The highest number comes first, so day 7 down to day 1, whatever order they were entered in.
    EXPECT_EQ(numbers(layout),
              (std::vector<std::string>{"2405010007", "2405010006", "2405010005", "2405010004", "2405010003",
                                        "2405010002", "2405010001"}));
    // Three blocks per page, so seven documents fill pages of 3, 3 and 1.
    const std::size_t perPage[] = {3, 3, 1};
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        ASSERT_EQ(layout.pages[p].blocks.size(), perPage[p]);
        for (std::size_t i = 0; i < perPage[p]; ++i) {
            const LayoutBlock& b = layout.pages[p].blocks[i];
            EXPECT_EQ(b.height, 95);
            // Blocks stack from y = 5 with a height of 95: y is 5, 100 and 195, so the third block
            // ends at 290.
            EXPECT_EQ(b.y, 5 + 95.0 * static_cast<double>(i));
            EXPECT_EQ(b.x, 10);
            EXPECT_EQ(b.width, 190);
        }
    }
}

TEST_F(PrintForms, PrintedValuesFollowTheirFormats) {
    // Each case stores one document with the given columns and lists labels together with the text
    // printed in the cell after each label.
    struct Case {
        const char* name;
        const char* table;
        DocumentKind kind;
        // Derived values: mileage is FCount − BCount (1200 − 1000 = 200), cost is mileage × M_CB
        // (200 × 1.5 = 300.00), and the total adds the fees to the cost (12,000.00 + 1,234.50 +
        // 20.00 + 0.05 = 13,254.55).
        Columns columns;
        // Operation profit is freight minus the total: 5,000.00 − 945.00 = 4,055.00, where 945.00
        // is the cost 350 × 0.8 = 280.00 plus the nine fees; at a loss, 100.00 − 1,945.00 prints
        // as -1,845.00. Some amounts print with thousands separators and some without, and
        // 1500.555 shows as 1500.56.
        std::vector<std::pair<std::string, std::string>> printed; // label, value
    } cases[] = {
        {"use with readings only",
         "UDD",
         DocumentKind::DD,
         {{"BCount", 1000}, {"FCount", 1200}, {"M_CB", money("1.5")}},
         {{"公里成本", "1.5"},
          {"里程合计", "200"},
          {"成本费用", "300.00"},
          {"合计费用", "300.00"},
          {"路桥费用", "0.00"},
          {"出发里程", "1000"},
          {"返回里程", "1200"}}},
        {"use with fees",
         "UDD",
         DocumentKind::DD,
         {{"BCount", 10000},
          {"FCount", 25000},
          {"M_CB", money("0.8")},
          {"M_GL", money("1234.5")},
          {"M_TC", money("20")},
          {"M_QT", money("0.05")},
          {"CarNum", "京A12345"},
          {"MName", "天津，廊坊"}},
         {{"里程合计", "15000"},
          {"成本费用", "12,000.00"},
          {"合计费用", "13,254.55"},
          {"路桥费用", "1,234.50"},
          {"停车费用", "20.00"},
          {"其它费用", "0.05"},
          {"车牌号码", "京A12345"},
          {"目的地址", "天津，廊坊"}}},
        {"operation with profit",
         "UYY",
         DocumentKind::YY,
         {{"BCount", 1000},
          {"FCount", 1350},
          {"M_CB", money("0.8")},
          {"M_YF", money("5000")},
          {"M_RY", money("300")},
          {"M_GL", money("50")},
          {"M_TC", money("10")},
          {"M_XC", money("20")},
          {"M_ETC", money("30")},
          {"M_WB", money("40")},
          {"M_ZS", money("150")},
          {"M_CY", money("60")},
          {"M_QT", money("5")}},
         {{"里程合计", "350"},
          {"成本费用", "280.00"},
          {"合计费用", "945.00"},
          {"营运利润", "4,055.00"},
          {"营运运费", "5,000.00"},
          {"ETC费用", "30.00"}}},
        {"operation at a loss",
         "UYY",
         DocumentKind::YY,
         {{"BCount", 1000},
          {"FCount", 1350},
          {"M_CB", money("0.8")},
          {"M_YF", money("100")},
          {"M_RY", money("1665")}},
         {{"合计费用", "1,945.00"}, {"营运利润", "-1,845.00"}}},
        {"expense",
         "UFY",
         DocumentKind::FY,
         {{"M_FY", money("12345.6")}, {"CarLC", 56789}, {"FYName", "保险费"}},
         {{"付费金额", "12,345.60"}, {"里程表数", "56789"}, {"费用名称", "保险费"}}},
        {"refuel",
         "UJY",
         DocumentKind::JY,
         {{"M_Price", money("7.89")},
          {"M_Count", money("1234.5")},
          {"M_JY", money("9740.2")},
          {"YNum", "1000113200000233904"}},
         {{"加油单价", "7.89"},
          {"加油数量", "1,234.50"},
          {"加油金额", "9740.20"},
          {"加油卡号", "1000113200000233904"}}},
        {"top-up", "UCZ", DocumentKind::CZ, {{"M_CZ", money("12000")}}, {{"金额", "12000.00"}}},
        {"fuel subsidy", "UYB", DocumentKind::YB, {{"M_YB", money("1500.555")}}, {{"金额", "1500.56"}}},
        {"repair foot",
         "UWX",
         DocumentKind::WX,
         {{"MPJ", money("12345.6")},
          {"MGS", money("300")},
          {"MHJ", money("12645.6")},
          {"Remark", "换季保养"}},
         {{"配件费用", "12,345.60"},
          {"工时费用", "300.00"},
          {"合计金额", "12,645.60"},
          {"维修备注", "换季保养"}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // n starts at 0, so the numbers end in 10, 11 and so on, one per case.
        std::string number = "24050600" + std::to_string(10 + n++);
        insertDocument(c.table, number, "否", c.columns);
        PageLayout layout = printDocuments(db, c.kind, Filter().equals("theNum", number), kAt);
        ASSERT_EQ(layout.pages.size(), 1u);
        // The values are read from the last block, which is the foot for a repair and the only
        // block for the other forms.
        const LayoutBlock& b = layout.pages[0].blocks.back();
        for (const auto& [label, value] : c.printed)
            EXPECT_EQ(valueAfter(b, label), value) << label;
    }
}

TEST_F(PrintForms, RepairPrintsHeadOnceEveryLineAndFootAfterTheLast) {
    insertDocument("UWX", "2405060001", "否", {{"WXDate", "2024-05-06"}});
    insertDocument("UWX", "2405060002", "否", {{"WXDate", "2024-05-06"}});
    insertDocument("UWX", "2405060003", "否", {{"WXDate", "2024-05-06"}});
    // Forty lines for the second repair, where line i has count i and price 1234.5.
    for (int i = 1; i <= 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "配件%02d", i);
        insertRepairLine("2405060002", name,
                         {{"thePrice", money("1234.5")}, {"theCount", i}, {"theSum", money("1234.5")}});
    }
    // Each repair has its own lines only.
    insertRepairLine("2405060001", "别的配件");

    struct Case {
        const char* number;
        std::size_t pages;
        std::size_t lines;
    } cases[] = {{"2405060003", 1, 0}, {"2405060001", 1, 1}, {"2405060002", 2, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        PageLayout layout = PrintWX(db, c.number, kAt);
        ASSERT_EQ(layout.pages.size(), c.pages);
        std::vector<BlockRole> roles;
        std::vector<const LayoutBlock*> lines;
        for (const auto& page : layout.pages) {
            for (const auto& b : page.blocks) {
                roles.push_back(b.role);
                if (b.role == BlockRole::RepairLine)
                    lines.push_back(&b);
                EXPECT_EQ(b.number, c.number);
                // No block reaches into the bottom margin.
                EXPECT_LE(b.y + b.height, 297 - 5 + 1e-9);
                EXPECT_GE(b.y, 5);
            }
        }
        std::vector<BlockRole> expected{BlockRole::RepairHead};
        // Expected roles are one head, c.lines lines and one foot.
        expected.insert(expected.end(), c.lines, BlockRole::RepairLine);
        expected.push_back(BlockRole::RepairFoot);
        EXPECT_EQ(roles, expected);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(layout.pages.back().blocks.back().role, BlockRole::RepairFoot);
        // The head carries the line headings even when there are no lines.
        EXPECT_TRUE(hasText(layout.pages[0].blocks[0], "配件名称"));
    }

    // The 40 lines keep their order and their values across the page break.
    PageLayout layout = PrintWX(db, "2405060002", kAt);
    std::vector<std::string> names;
    for (const auto& page : layout.pages)
        for (const auto& b : page.blocks)
            if (b.role == BlockRole::RepairLine) {
                // Each line block has six texts: the name first, the price third as 1,234.50 and
                // the count fourth.
                ASSERT_EQ(b.texts().size(), 6u);
                names.push_back(b.texts()[0]);
                EXPECT_EQ(b.texts()[2], "1,234.50");
                // Line i was stored with count i, so the count must equal the number of names read
                // so far, which proves the lines kept their order.
                EXPECT_EQ(b.texts()[3], std::to_string(names.size()));
            }
    ASSERT_EQ(names.size(), 40u);
    EXPECT_EQ(names.front(), "配件01");
    EXPECT_EQ(names.back(), "配件40");
    EXPECT_GT(layout.pages[1].blocks.size(), 1u); // lines continue on the second page before the foot
    // The second page starts with a line, not with a repeated head.
    EXPECT_EQ(layout.pages[1].blocks.front().role, BlockRole::RepairLine);
}

namespace {

using Outcome = korvane::testing::CommandRun;
// References to the shared helpers that shell-quote an argument and run a command, returning its
// exit code and output.
const auto& quote = korvane::testing::shellQuote;
const auto& run = korvane::testing::runCommand;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// Runs the built admin executable as a separate process against the fixture's book and home.
class PrintAdmin : public PrintForms {
protected:
    // On the server run the tool reaches the test's server book through the
    // home's settings.
    PrintAdmin() {
        // server is set only when the test runs against the PostgreSQL book; otherwise no settings
        // file is written here.
        if (server) {
            Settings s;
            s.engine = DatabaseEngine::PostgreSql;
            s.server = server->address();
            s.save(home.settingsFile());
        }
    }
    Outcome admin(const std::string& args) {
        // Every path is shell-quoted here, and callers must already quote any paths they put in
        // args.
        return run(quote(KORVANE_ADMIN_EXE) + " --home " + quote(home.root().string()) + " print " + args);
    }
    std::filesystem::path pdf(const std::string& name) { return dir.path() / name; }
};

TEST_F(PrintAdmin, WritesTheFormsIntoAPdfWithTheChineseFontEmbedded) {
    insertDocument("UDD", "2405060001", "否",
                   {{"DDDate", "2024-05-06"},
                    {"CarNum", "京A12345"},
                    {"BCount", 1000},
                    {"FCount", 1200},
                    {"M_CB", money("1.5")}});
    insertDocument("UWX", "2405060001", "否", {{"WXDate", "2024-05-06"}, {"theXLC", "城东修理厂"}});
    insertDocument("UWX", "2405060002", "否", {{"WXDate", "2024-05-06"}, {"theXLC", "城西修理厂"}});
    insertRepairLine("2405060002", "刹车片");

    struct Case {
        const char* args;
        std::vector<std::string> texts;
    } cases[] = {
        {"DD --num 2405060001",
         {kOrg + "车辆用车单", "用车单号：2405060001", "京A12345", "里程合计", "200", "成本费用", "300.00",
          "制单人：张三", "主管签字", "使用人员"}},
        {"WX --all",
         {kOrg + "车辆维修单", "维修单号：2405060002", "维修单号：2405060001", "城东修理厂", "城西修理厂",
          "刹车片", "配件费用"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::filesystem::path file = pdf("forms.pdf");
        Outcome r = admin(std::string(c.args) + " --pdf " + quote(file.string()));
        ASSERT_EQ(r.exit, 0) << r.out;
        // pdftotext writes the extracted text to standard output, named by -, and -layout keeps
        // the page's physical layout.
        Outcome text = run("pdftotext -layout " + quote(file.string()) + " -");
        ASSERT_EQ(text.exit, 0) << text.out;
        for (const auto& t : c.texts)
            EXPECT_TRUE(contains(text.out, t)) << t << " not in:\n" << text.out;
        // The Chinese font is embedded ("emb" is the first yes/no column).
        Outcome fonts = run("pdffonts " + quote(file.string()));
        std::size_t at = fonts.out.find("WenQuanYi");
        ASSERT_NE(at, std::string::npos) << fonts.out;
        // The line runs from the font name to the end of its row in the pdffonts table.
        std::string line = fonts.out.substr(at, fonts.out.find('\n', at) - at);
        EXPECT_TRUE(contains(line, "Identity-H       yes")) << line;
    }
    // The newer repair prints first.
    Outcome text = run("pdftotext " + quote(pdf("forms.pdf").string()) + " -");
    EXPECT_LT(text.out.find("2405060002"), text.out.find("2405060001")) << text.out;
}

TEST_F(PrintAdmin, RefusesWhatItCannotPrintWithoutWritingAFile) {
    insertDocument("UDD", "2405060001", "否", {{"DDDate", "2024-05-06"}});
    insertDocument("UDD", "2405060002", "是", {{"DDDate", "2024-05-06"}});
    const std::string out = quote(pdf("out.pdf").string());
    // Argument errors exit with 1, a number with no live document exits with 6 and an unwritable
    // path exits with 5; --num followed by another option counts as a missing number.
    struct Case {
        std::string args;
        int exit;
        const char* message;
    } cases[] = {
        {"XX --all --pdf " + out, 1, "未知的单据类别：XX"},
        {"DD --pdf " + out, 1, "请指定 --num 单号 或 --all"},
        {"DD --num 2405060001 --all --pdf " + out, 1, "请指定 --num 单号 或 --all"},
        {"DD --num --pdf " + out, 1, "缺少单号"},
        {"DD --num 2405060001", 1, "缺少文件名"},
        {"DD --num 2405069999 --pdf " + out, 6, "没有可打印的单据：DD 单号 2405069999"},
        {"DD --num 2405060002 --pdf " + out, 6, "没有可打印的单据：DD 单号 2405060002"},
        {"DD --num 2405060001 --pdf " + quote((dir.path() / "missing" / "out.pdf").string()), 5,
         "无法写入文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = admin(c.args);
        EXPECT_EQ(r.exit, c.exit) << r.out;
        EXPECT_TRUE(contains(r.out, c.message)) << r.out;
        // No case may leave the output file behind, and the missing directory must not be created.
        EXPECT_FALSE(std::filesystem::exists(pdf("out.pdf")));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
    }
}

// Up to kPrintAskAbove documents print without a question, above that and up to kPrintMaxDocuments
// the user is asked, and beyond that printing is refused without a question.
TEST(PrintSize, LongListsAreAskedAboutAndTooLongOnesRefused) {
    struct Case {
        std::int64_t documents;
        bool refused, asked;
    } cases[] = {{0, false, false},
                 {kPrintAskAbove, false, false},
                 {kPrintAskAbove + 1, false, true},
                 {kPrintMaxDocuments, false, true},
                 {kPrintMaxDocuments + 1, true, false},
                 {1000000, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.documents);
        const PrintSizeCheck check = checkPrintSize(c.documents);
        EXPECT_EQ(!check.refusal.empty(), c.refused) << check.refusal;
        EXPECT_EQ(!check.question.empty(), c.asked) << check.question;
        if (c.refused || c.asked) {
            // Whichever message is given quotes the document count.
            EXPECT_NE((check.refusal + check.question).find(std::to_string(c.documents)), std::string::npos);
        }
    }
}
