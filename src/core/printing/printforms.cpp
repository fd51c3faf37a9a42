/*
 * Builds the printable PageLayout for the documents of one kind. printDocuments runs the kind's
 * query, and forEachRecord wraps each row in a Record addressed by lower-cased column name. For
 * most kinds, a FormTemplate turns the row into header texts and label/value grid pairs, and
 * documentBlock stacks a title, header, grid, footer and cut line into one 95 mm block that
 * PageFlow places. Repair (WX) documents are instead split into a head block, one block per part
 * line and a foot block. This lets a repair run across pages, and flowRepair keeps the head with
 * what follows it. checkPrintSize decides, from a document count, whether printing is refused,
 * needs confirmation or may go ahead.
 */
#include "core/printing/printforms.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/data/tripformulas.h"
#include "core/text/money.h"

namespace korvane {

namespace {

// ---------------------------------------------------------------------------
// Geometry of the forms, in millimetres.

constexpr double kBlockHeight = 95; // one document; three fit on a page
constexpr double kTitleTop = 2;
constexpr double kTitleHeight = 9;
constexpr double kHeaderHeight = 6;
constexpr double kFooterHeight = 6;
constexpr double kGridGap = 1;   // between the header line and the grid
constexpr double kFooterGap = 3; // between the grid and the footer line
// Caps the grid's row height so forms with few rows do not stretch. The rows then end above the
// footer with spare room.
constexpr double kMaxRowHeight = 9;
constexpr double kLabelWidth = 19; // a label cell
// The grid is four label/value pair columns wide, and Pair::span counts in these columns.
constexpr int kPairsPerRow = 4;
constexpr double kCutLineInset = 0.5; // the dashed line between documents

// The head holds a title, a header, one grid row and the column headings. Each line holds one part
// row, and the foot holds the totals grid and the footer.
constexpr double kRepairHeadHeight = 28;
constexpr double kRepairLineHeight = 7;
constexpr double kRepairFootHeight = 25;

constexpr FontSpec kTitleFont{16, true};
constexpr FontSpec kTextFont{10, false};

// Inner cell rules are thin, and frames drawn over the outer edges of a grid or table are twice as
// heavy.
constexpr double kRuleWidth = 0.2;
constexpr double kFrameWidth = 0.4;

// ---------------------------------------------------------------------------
// A row of a print query, addressed by column name. Names are kept in
// lower case: the server engine gives unquoted names in lower case.

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A Record points at the index built once per query by forEachRecord. The index lives only until
// that loop ends, so a visitor must not keep the Record after it returns.
class Record {
public:
    using Index = std::map<std::string, int, std::less<>>;

    Record(const Index& index, std::vector<Value> values) : index_(&index), values_(std::move(values)) {}

    const Value& value(std::string_view column) const {
        // For example, "theNum" is looked up as "thenum". A column the query does not return
        // throws logic_error rather than printing an empty value.
        auto it = index_->find(lowerAscii(column));
        if (it == index_->end())
            throw std::logic_error("print form asks for a missing column " + std::string(column));
        return values_[static_cast<std::size_t>(it->second)];
    }
    std::string text(std::string_view column) const { return value(column).toText(); }
    std::int64_t integer(std::string_view column) const { return value(column).toInt(); }
    Money money(std::string_view column) const { return Money::fromRaw(value(column).toInt()); }

private:
    const Index* index_;
    std::vector<Value> values_;
};

// Runs a statement and hands every row to the visitor.
template <typename Visit>
void forEachRecord(Database& db, const std::string& sql, const Params& params, Visit visit) {
    Query q = db.query(sql, params);
    // emplace keeps the first column when two names lower-case to the same key.
    Record::Index index;
    for (int c = 0; c < q.columnCount(); ++c)
        index.emplace(lowerAscii(q.columnName(c)), c);
    while (q.next()) {
        std::vector<Value> values;
        values.reserve(index.size());
        for (int c = 0; c < q.columnCount(); ++c)
            values.push_back(q.getValue(c));
        visit(Record(index, std::move(values)));
    }
}

// ---------------------------------------------------------------------------
// What a form prints: header texts and the grid's label/value pairs.

using ValueOf = std::function<std::string(const Record&)>;

// A value as stored.
ValueOf asStored(std::string_view column) {
    // The column name is copied into the closure, so the ValueOf outlives the view it was made
    // from.
    return [c = std::string(column)](const Record& r) { return r.text(c); };
}
// Money: two decimals with thousands separators.
ValueOf asMoney(std::string_view column) {
    return [c = std::string(column)](const Record& r) { return r.money(c).format(true); };
}
// An amount with two decimals and no separators.
ValueOf asTwoDecimals(std::string_view column) {
    return [c = std::string(column)](const Record& r) { return r.money(c).format(false); };
}
// A money column printed as stored: its exact value, no trailing zeros.
ValueOf asStoredAmount(std::string_view column) {
    return [c = std::string(column)](const Record& r) { return r.money(c).formatPlain(); };
}

// The computed amounts of vehicle-use and operation documents, selected
// beside the row with the formulas the lists use.
std::string withTripAmounts(const char* table, const char* total, const char* profit = nullptr) {
    // For example, ("UDD", total) gives "SELECT *, <distance> AS theDistance, <running cost> AS
    // theRunningCost, <total> AS theTotal FROM UDD WHERE (theDel = '否')". printDocuments then
    // appends the filter and the ORDER BY. A profit column is added only when profit is given.
    std::string sql = std::string("SELECT *, ") + trip::kDistance + " AS theDistance, " + trip::kRunningCost +
                      " AS theRunningCost, " + total + " AS theTotal";
    if (profit)
        sql += std::string(", ") + profit + " AS theProfit";
    return sql + " FROM " + table + " WHERE (theDel = '否')";
}

struct HeaderItem {
    const char* label; // ends in "："
    ValueOf value;
};

struct Pair {
    const char* label;
    ValueOf value;
    double span = 1; // pair columns taken; the last pair of a row takes what is left
};

using GridRows = std::vector<std::vector<Pair>>;

// printDocuments appends the filter's SQL and " ORDER BY theNum DESC" directly after select.
// secondSignature labels the footer's second signing place.
struct FormTemplate {
    DocumentKind kind;
    std::string select; // live documents of the kind; the filter and order follow
    std::vector<HeaderItem> header;
    GridRows rows;
    const char* secondSignature;
};

// Returns departure, destination and return rows. The destination's span follows the departure
// row's width. With readings, departure has four pairs, so the destination takes 3 and DMin, as
// the last pair, takes 4−3=1. Without readings, departure has three pairs, so the destination
// takes 2 and DMin takes the other 2.
GridRows tripRows(bool withReadings) {
    GridRows rows;
    std::vector<Pair> out{
        {"出发地址", asStored("BName")}, {"出发日期", asStored("BDate")}, {"出发时间", asStored("BT")}};
    std::vector<Pair> back{
        {"返回地址", asStored("FName")}, {"返回日期", asStored("FDate")}, {"返回时间", asStored("FT")}};
    if (withReadings) {
        out.push_back({"出发里程", asStored("BCount")});
        back.push_back({"返回里程", asStored("FCount")});
    }
    rows.push_back(out);
    rows.push_back(
        {{"目的地址", asStored("MName"), withReadings ? 3.0 : 2.0}, {"用时分钟", asStored("DMin")}});
    rows.push_back(back);
    return rows;
}

// It reads theDistance, theRunningCost and theTotal, so it only suits templates whose select comes
// from withTripAmounts.
std::vector<Pair> costRow() {
    return {{"公里成本", asStoredAmount("M_CB")},
            {"里程合计", asStored("theDistance")},
            {"成本费用", asMoney("theRunningCost")},
            {"合计费用", asMoney("theTotal")}};
}

GridRows concat(GridRows a, const GridRows& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Built once on first use as a function-local static. There is no entry for WX, since
// printDocuments lays out repairs itself.
const std::vector<FormTemplate>& formTemplates() {
    static const std::vector<FormTemplate> forms = [] {
        std::vector<FormTemplate> f;
        // DD has three own rows, three trip rows and the cost row, seven in all. At 66/7≈9.4 mm
        // each, its rows are held to the 9 mm cap.
        f.push_back({DocumentKind::DD,
                     withTripAmounts("UDD", trip::kVehicleUseTotal),
                     {{"用车日期：", asStored("DDDate")},
                      {"用车类型：", asStored("DDType")},
                      {"车队名称：", asStored("CDName")},
                      {"用车单号：", asStored("theNum")}},
                     concat(concat({{{"车牌号码", asStored("CarNum")},
                                     {"驾驶人员", asStored("DName")},
                                     {"部门名称", asStored("PName")},
                                     {"使用人员", asStored("PrName")}},
                                    {{"具体事宜", asStored("DMemo"), 2},
                                     {"路桥费用", asMoney("M_GL")},
                                     {"停车费用", asMoney("M_TC")}},
                                    {{"其它费用", asMoney("M_QT")},
                                     {"费用说明", asStored("DQT")},
                                     {"用车备注", asStored("Remark")}}},
                                   tripRows(true)),
                            {costRow()}),
                     "使用人员"});
        f.push_back({DocumentKind::FY,
                     "SELECT * FROM UFY WHERE (theDel = '否')",
                     {{"费用日期：", asStored("FYDate")},
                      {"车队名称：", asStored("FName")},
                      {"费用单号：", asStored("theNum")}},
                     {{{"车牌号码", asStored("CarNum")},
                       {"驾驶人员", asStored("DName")},
                       {"里程表数", asStored("CarLC")},
                       {"费用名称", asStored("FYName")}},
                      {{"付费金额", asMoney("M_FY")},
                       {"付费方式", asStored("MType")},
                       {"费用备注", asStored("Remark")}}},
                     "驾驶人员"});
        f.push_back({DocumentKind::JY,
                     "SELECT * FROM UJY WHERE (theDel = '否')",
                     {{"加油日期：", asStored("JYDate")},
                      {"车队名称：", asStored("FName")},
                      {"加油单号：", asStored("theNum")}},
                     {{{"车牌号码", asStored("CarNum")},
                       {"驾驶人员", asStored("DName")},
                       {"里程表数", asStored("CarLC")},
                       {"油品", asStored("JYType")}},
                      {{"加油单价", asMoney("M_Price")},
                       {"加油数量", asMoney("M_Count")},
                       {"加油金额", asTwoDecimals("M_JY")},
                       {"类型", asStored("theType")}},
                      {{"加油卡号", asStored("YNum"), 1.5},
                       {"付费方式", asStored("MType")},
                       {"加油站名", asStored("theJYZ")}},
                      {{"加油备注", asStored("Remark")}}},
                     "驾驶人员"});
        f.push_back({DocumentKind::CZ,
                     "SELECT * FROM UCZ WHERE (theDel = '否')",
                     {{"储值日期：", asStored("CZDate")}, {"储值单号：", asStored("theNum")}},
                     {{{"加油卡号", asStored("YNum"), 1.5},
                       {"金额", asTwoDecimals("M_CZ")},
                       {"付费方式", asStored("MType")}},
                      {{"备注", asStored("Remark")}}},
                     "驾驶人员"});
        // YY has four own rows, three trip rows and two cost rows, nine in all. At 66/9≈7.33 mm
        // each, its rows fall below the 9 mm cap.
        f.push_back(
            {DocumentKind::YY,
             withTripAmounts("UYY", trip::kOperationCosts, trip::kOperationProfit),
             {{"营运日期：", asStored("YYDate")},
              {"营运类型：", asStored("YYType")},
              {"车队名称：", asStored("CDName")},
              {"营运单号：", asStored("theNum")}},
             concat(concat({{{"车牌号码", asStored("CarNum")},
                             {"驾驶人员", asStored("DName")},
                             {"客户名称", asStored("GName")}},
                            {{"货物名称", asStored("HName")},
                             {"营运运费", asMoney("M_YF")},
                             {"收费方式", asStored("MType")},
                             {"燃油费用", asMoney("M_RY")}},
                            {{"路桥费用", asMoney("M_GL")},
                             {"停车费用", asMoney("M_TC")},
                             {"洗车费用", asMoney("M_XC")},
                             {"ETC费用", asMoney("M_ETC")}},
                            {{"维保费用", asMoney("M_WB")},
                             {"住宿费用", asMoney("M_ZS")},
                             {"餐饮费用", asMoney("M_CY")},
                             {"其它费用", asMoney("M_QT")}}},
                           tripRows(true)),
                    {costRow(),
                     {{"营运利润", asMoney("theProfit")},
                      {"营运备注", asStored("Remark"), 2},
                      {"费用说明", asStored("DQT")}}}),
             "驾驶人员"});
        // SQ has no odometer readings and no cost row, so its plain select needs no computed
        // columns.
        f.push_back({DocumentKind::SQ,
                     "SELECT * FROM USQ WHERE (theDel = '否')",
                     {{"申请日期：", asStored("SQDate")},
                      {"用车类型：", asStored("SQType")},
                      {"车队名称：", asStored("CDName")},
                      {"申请单号：", asStored("theNum")}},
                     concat({{{"车牌号码", asStored("CarNum")},
                              {"驾驶人员", asStored("DName")},
                              {"部门名称", asStored("PName")},
                              {"申请人员", asStored("PrName")}},
                             {{"具体事宜", asStored("DMemo"), 2}, {"用车备注", asStored("Remark")}}},
                            tripRows(false)),
                     "申请人员"});
        f.push_back({DocumentKind::YB,
                     "SELECT * FROM UYB WHERE (theDel = '否')",
                     {{"油补日期：", asStored("YBDate")}, {"油补单号：", asStored("theNum")}},
                     {{{"部门名称", asStored("DName")},
                       {"员工姓名", asStored("PName")},
                       {"金额", asTwoDecimals("M_YB")},
                       {"付费方式", asStored("MType")}},
                      {{"备注", asStored("Remark")}}},
                     "员工签字"});
        return f;
    }();
    return forms;
}

// A linear search over the templates. WX, or any kind without a template, throws invalid_argument.
const FormTemplate& formTemplate(DocumentKind kind) {
    for (const auto& f : formTemplates())
        if (f.kind == kind)
            return f;
    throw std::invalid_argument("no print form for this kind");
}

// ---------------------------------------------------------------------------
// Building blocks.

// What every form of one print shares.
struct FormContext {
    std::string title; // organisation name followed by the kind's title
    // printedAt is the text printed in every footer, as made by printMoment or passed by the
    // caller.
    std::string printedAt;
    // Content width of the layout: 210−10−10 = 190 mm for the default A4 margins.
    double width = 0;
};

LayoutCell textCell(RectMm rect, std::string text, HAlign align, FontSpec font = kTextFont) {
    LayoutCell c;
    c.rect = rect;
    c.text = std::move(text);
    c.align = align;
    c.font = font;
    return c;
}

// Labels are always centred and shaded, whatever align says. Every grid cell carries all four
// rules.
LayoutCell gridCell(RectMm rect, std::string text, bool label, HAlign align = HAlign::Left) {
    LayoutCell c = textCell(rect, std::move(text), label ? HAlign::Center : align);
    c.rules = RuleAll;
    c.shaded = label;
    return c;
}

// Heavy lines along the rectangle's four edges, drawn over the thin rules of the edge cells.
void addFrame(LayoutBlock& b, double x, double y, double w, double h) {
    b.lines.push_back({x, y, x + w, y, kFrameWidth, false});
    b.lines.push_back({x, y + h, x + w, y + h, kFrameWidth, false});
    b.lines.push_back({x, y, x, y + h, kFrameWidth, false});
    b.lines.push_back({x + w, y, x + w, y + h, kFrameWidth, false});
}

void addTitle(LayoutBlock& b, const FormContext& ctx, double top = kTitleTop, double height = kTitleHeight) {
    b.cells.push_back(textCell({0, top, ctx.width, height}, ctx.title, HAlign::Center, kTitleFont));
}

// The header texts share the width: the first to the left, the last to the
// right, the others centred in between.
void addHeader(LayoutBlock& b, double top, const std::vector<std::string>& texts, double width,
               double height = kHeaderHeight) {
    // With 190 mm and four items, each text gets 47.5 mm. A single item counts as the first, so it
    // is left-aligned.
    const double w = width / static_cast<double>(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        HAlign align = i == 0 ? HAlign::Left : i + 1 == texts.size() ? HAlign::Right : HAlign::Center;
        b.cells.push_back(textCell({w * static_cast<double>(i), top, w, height}, texts[i], align));
    }
}

struct GridPair {
    std::string label;
    std::string value;
    double span;
};

// Rows of alternating label and value cells; returns the grid's bottom.
double addGrid(LayoutBlock& b, double top, double rowHeight, const std::vector<std::vector<GridPair>>& rows,
               double width) {
    // pairWidth is 190/4 = 47.5 mm. In FY's second row, M_FY and MType take one column each, and
    // Remark, as the last pair, takes 4−2=2 columns. Its value cell is then 47.5·2−19 = 76 mm
    // wide. Any span set on a row's last pair is ignored.
    const double pairWidth = width / kPairsPerRow;
    double y = top;
    for (const auto& row : rows) {
        double column = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const auto& p = row[i];
            double span = i + 1 == row.size() ? kPairsPerRow - column : p.span;
            double x = pairWidth * column;
            double valueWidth = pairWidth * span - kLabelWidth;
            b.cells.push_back(gridCell({x, y, kLabelWidth, rowHeight}, p.label, true));
            b.cells.push_back(gridCell({x + kLabelWidth, y, valueWidth, rowHeight}, p.value, false));
            column += span;
        }
        y += rowHeight;
    }
    // One frame around all rows. The returned y is the grid's bottom, used to place the footer.
    addFrame(b, 0, top, width, y - top);
    return y;
}

// "制单人：" and the maker, the moment of printing, and two signatures, each
// a label followed by a line to sign on.
void addFooter(LayoutBlock& b, double top, const std::string& maker, const FormContext& ctx,
               const char* secondSignature) {
    // The maker takes the first 26% of the width and the print moment the next 22%. The two
    // signatures take 26% each, so they end exactly at the right edge. At 190 mm, the first sign
    // line runs from 91.2+18 = 109.2 to 91.2+49.4−3 = 137.6 mm, 0.8 mm above the footer's bottom.
    const double w = ctx.width;
    b.cells.push_back(textCell({0, top, 0.26 * w, kFooterHeight}, "制单人：" + maker, HAlign::Left));
    b.cells.push_back(textCell({0.26 * w, top, 0.22 * w, kFooterHeight}, ctx.printedAt, HAlign::Left));
    const double signWidth = 0.26 * w;
    const double labelWidth = 18;
    double x = 0.48 * w;
    for (const char* label : {"主管签字", secondSignature}) {
        b.cells.push_back(textCell({x, top, labelWidth, kFooterHeight}, label, HAlign::Left));
        b.lines.push_back({x + labelWidth, top + kFooterHeight - 0.8, x + signWidth - 3,
                           top + kFooterHeight - 0.8, kRuleWidth, false});
        x += signWidth;
    }
}

void addCutLine(LayoutBlock& b) {
    // It reads b.height and b.width, so it must be called after both are set. The dashed line sits
    // 0.5 mm inside the block's bottom.
    const double y = b.height - kCutLineInset;
    b.lines.push_back({0, y, b.width, y, 0.15, true});
}

std::vector<std::string> headerTexts(const std::vector<HeaderItem>& items, const Record& r) {
    std::vector<std::string> out;
    // Labels already end in the colon, so the value follows directly.
    for (const auto& h : items)
        out.push_back(h.label + h.value(r));
    return out;
}

// Evaluates each ValueOf against the row and keeps the spans for addGrid. A missing column throws
// here.
std::vector<std::vector<GridPair>> gridValues(const GridRows& rows, const Record& r) {
    std::vector<std::vector<GridPair>> out;
    for (const auto& row : rows) {
        std::vector<GridPair> values;
        for (const auto& p : row)
            values.push_back({p.label, p.value(r), p.span});
        out.push_back(std::move(values));
    }
    return out;
}

LayoutBlock documentBlock(const FormTemplate& form, const Record& r, const FormContext& ctx) {
    LayoutBlock b;
    b.role = BlockRole::Document;
    b.number = r.text("theNum");
    b.width = ctx.width;
    b.height = kBlockHeight;
    addTitle(b, ctx);
    // Title from 2 to 11 mm, header from 11 to 17 mm, grid from 18 mm.
    const double headerTop = kTitleTop + kTitleHeight;
    addHeader(b, headerTop, headerTexts(form.header, r), ctx.width);
    const double gridTop = headerTop + kHeaderHeight + kGridGap;
    // 95−18−3−6−2 = 66 mm for the grid, leaving 2 mm below the footer.
    const double gridRoom = kBlockHeight - gridTop - kFooterGap - kFooterHeight - 2;
    // For CZ's two rows, 66/2 = 33 mm is capped to 9 mm. For YY's nine rows, 7.33 mm is used.
    const double rowHeight = std::min(kMaxRowHeight, gridRoom / static_cast<double>(form.rows.size()));
    double bottom = addGrid(b, gridTop, rowHeight, gridValues(form.rows, r), ctx.width);
    // UName is printed as the maker.
    addFooter(b, bottom + kFooterGap, r.text("UName"), ctx, form.secondSignature);
    addCutLine(b);
    return b;
}

// ---------------------------------------------------------------------------
// Repair documents: head, lines, foot.

struct RepairColumn {
    const char* heading;
    double width;
    HAlign align;
    ValueOf value;
};

// The widths sum to 190, the default content width, so repairColumnWidths scales them by exactly 1
// on A4. Only their ratios matter.
const std::array<RepairColumn, 6>& repairColumns() {
    static const std::array<RepairColumn, 6> columns{{
        {"配件名称", 50, HAlign::Left, asStored("theName")},
        {"配件单位", 20, HAlign::Center, asStored("theUnit")},
        {"配件单价", 27, HAlign::Right, asMoney("thePrice")},
        {"配件数量", 20, HAlign::Right, asStored("theCount")},
        {"配件金额", 30, HAlign::Right, asMoney("theSum")},
        {"配件备注", 43, HAlign::Left, asStored("Remark")},
    }};
    return columns;
}

// The columns' widths stretched to the block's width.
std::vector<double> repairColumnWidths(double width) {
    double total = 0;
    for (const auto& c : repairColumns())
        total += c.width;
    std::vector<double> out;
    for (const auto& c : repairColumns())
        out.push_back(c.width * width / total);
    return out;
}

LayoutBlock repairHead(const Record& r, const FormContext& ctx) {
    LayoutBlock b;
    b.role = BlockRole::RepairHead;
    b.number = r.text("theNum");
    b.width = ctx.width;
    b.height = kRepairHeadHeight;
    // The head is tighter than a document block: title, header and two rows in 28 mm.
    const double titleTop = 1, titleHeight = 8, headerHeight = 5.5;
    addTitle(b, ctx, titleTop, titleHeight);
    const double headerTop = titleTop + titleHeight;
    addHeader(
        b, headerTop,
        {"维修日期：" + r.text("WXDate"), "车队名称：" + r.text("FName"), "维修单号：" + r.text("theNum")},
        ctx.width, headerHeight);
    const double rowTop = headerTop + headerHeight;
    // The row top is 1+8+5.5 = 14.5 mm, so each of the two rows is (28−14.5)/2 = 6.75 mm. The
    // heading row then ends exactly at 28 mm.
    const double rowHeight = (kRepairHeadHeight - rowTop) / 2;
    addGrid(b, rowTop, rowHeight,
            {{{"车牌号码", r.text("CarNum"), 1},
              {"驾驶人员", r.text("DName"), 1},
              {"里程表数", r.text("CarLC"), 1},
              {"修理厂名", r.text("theXLC"), 1}}},
            ctx.width);
    const auto widths = repairColumnWidths(ctx.width);
    double x = 0;
    const double headingTop = rowTop + rowHeight;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        b.cells.push_back(gridCell({x, headingTop, widths[i], rowHeight}, repairColumns()[i].heading, true));
        x += widths[i];
    }
    // Frames only the heading row. The line blocks below continue the table with their own side
    // rules.
    addFrame(b, 0, headingTop, ctx.width, rowHeight);
    return b;
}

LayoutBlock repairLine(const std::string& number, const Record& line, const FormContext& ctx) {
    LayoutBlock b;
    b.role = BlockRole::RepairLine;
    b.number = number;
    b.width = ctx.width;
    // Cells start at y 0 because y is relative to the block. place() sets the block's position on
    // the page.
    b.height = kRepairLineHeight;
    const auto widths = repairColumnWidths(ctx.width);
    double x = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const auto& c = repairColumns()[i];
        b.cells.push_back(gridCell({x, 0, widths[i], kRepairLineHeight}, c.value(line), false, c.align));
        x += widths[i];
    }
    // The outer rules of the table are heavier.
    b.lines.push_back({0, 0, 0, kRepairLineHeight, kFrameWidth, false});
    b.lines.push_back({ctx.width, 0, ctx.width, kRepairLineHeight, kFrameWidth, false});
    return b;
}

LayoutBlock repairFoot(const Record& r, const FormContext& ctx) {
    LayoutBlock b;
    b.role = BlockRole::RepairFoot;
    b.number = r.text("theNum");
    b.width = ctx.width;
    b.height = kRepairFootHeight;
    // Two 7 mm rows end at 14 mm. The footer follows from 17 to 23 mm, and the cut line sits at
    // 24.5 mm within the 25 mm block.
    const double rowHeight = 7;
    double bottom = addGrid(b, 0, rowHeight,
                            {{{"配件费用", r.money("MPJ").format(true), 1},
                              {"工时费用", r.money("MGS").format(true), 1},
                              {"合计金额", r.money("MHJ").format(true), 1},
                              {"付费方式", r.text("MType"), 1}},
                             {{"维修备注", r.text("Remark"), 4}}},
                            ctx.width);
    addFooter(b, bottom + kFooterGap, r.text("UName"), ctx, "驾驶人员");
    addCutLine(b);
    return b;
}

// A repair starts where the previous one ended when its head and its first
// line (or its foot, without lines) fit there; its head never stands alone.
void flowRepair(Database& db, PageFlow& flow, const Record& r, const FormContext& ctx) {
    // Every part line is built before any placement, so their count is known when choosing whether
    // the head fits.
    const std::string number = r.text("theNum");
    std::vector<LayoutBlock> lines;
    forEachRecord(db, "SELECT * FROM UWX_List WHERE (theNum = ?) ORDER BY ID", {number},
                  [&](const Record& line) { lines.push_back(repairLine(number, line, ctx)); });
    // The head needs 28+7 = 35 mm with lines, or 28+25 = 53 mm when only the foot follows it.
    // Below that, the repair starts on a new page. After this, each later line and the foot may
    // still break pages on their own through place().
    const double keepWithHead = lines.empty() ? kRepairFootHeight : kRepairLineHeight;
    if (flow.roomLeft() < kRepairHeadHeight + keepWithHead)
        flow.breakPage();
    flow.place(repairHead(r, ctx));
    for (auto& line : lines)
        flow.place(std::move(line));
    flow.place(repairFoot(r, ctx));
}

FormContext formContext(Database& db, DocumentKind kind, const std::string& printedAt,
                        const PageLayout& layout) {
    // The title joins the first SUnit row's UName with the SDJ name whose theID is the kind's
    // integer value. A missing row leaves its part empty.
    FormContext ctx;
    auto organisation = db.scalar("SELECT UName FROM SUnit ORDER BY ID LIMIT 1");
    auto kindTitle = db.scalar("SELECT theName FROM SDJ WHERE (theID = ?)", {static_cast<int>(kind)});
    ctx.title = (organisation ? organisation->toText() : std::string()) +
                (kindTitle ? kindTitle->toText() : std::string());
    ctx.printedAt = printedAt;
    // Taken from the layout before any page exists, so every block shares the same width.
    ctx.width = layout.contentWidth();
    return ctx;
}

} // namespace

std::string_view documentKindCode(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::DD:
        return "DD";
    case DocumentKind::FY:
        return "FY";
    case DocumentKind::JY:
        return "JY";
    case DocumentKind::CZ:
        return "CZ";
    case DocumentKind::WX:
        return "WX";
    case DocumentKind::YY:
        return "YY";
    case DocumentKind::SQ:
        return "SQ";
    case DocumentKind::YB:
        return "YB";
    }
    // Reached only for a value outside the named enumerators.
    return "";
}

std::optional<DocumentKind> documentKindFromCode(std::string_view code) {
    // Tries the integer values 1 through 8 and returns the first kind whose code matches. Anything
    // else gives nullopt.
    for (int k = 1; k <= 8; ++k) {
        auto kind = static_cast<DocumentKind>(k);
        if (documentKindCode(kind) == code)
            return kind;
    }
    return std::nullopt;
}

std::string printMoment() {
    std::time_t now = std::time(nullptr);
    // localtime_r fills a caller-owned struct, and the text is minute precision in "%Y-%m-%d
    // %H:%M" form.
    std::tm local{};
    ::localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return buf;
}

PageLayout printDocuments(Database& db, DocumentKind kind, const Filter& where,
                          const std::string& printedAt) {
    PageLayout layout;
    FormContext ctx = formContext(db, kind, printedAt, layout);
    layout.title = ctx.title;
    PageFlow flow(layout);
    // Repairs come from UWX and go through flowRepair, which runs a further query for each
    // repair's lines. Both paths order by theNum descending.
    if (kind == DocumentKind::WX) {
        forEachRecord(db, "SELECT * FROM UWX WHERE (theDel = '否')" + where.sql() + " ORDER BY theNum DESC",
                      where.params(), [&](const Record& r) { flowRepair(db, flow, r, ctx); });
        return layout;
    }
    const FormTemplate& form = formTemplate(kind);
    forEachRecord(db, std::string(form.select) + where.sql() + " ORDER BY theNum DESC", where.params(),
                  [&](const Record& r) { flow.place(documentBlock(form, r, ctx)); });
    return layout;
}

PrintSizeCheck checkPrintSize(std::int64_t documents) {
    // The first field holds a refusal message and the second a question to confirm. Above
    // kPrintMaxDocuments, printing is refused. Above kPrintAskAbove, the user is asked. Otherwise
    // both fields are empty.
    if (documents > kPrintMaxDocuments)
        return {"要打印的单据太多（" + std::to_string(documents) + " 张），一次最多打印 " +
                    std::to_string(kPrintMaxDocuments) + " 张，请缩小查询范围后再打印！",
                {}};
    if (documents > kPrintAskAbove)
        return {{}, "共有 " + std::to_string(documents) + " 张单据要打印，准备预览需要较长时间，确定要继续吗？"};
    return {};
}

PageLayout PrintDD(Database& db, const Filter& where, const std::string& printedAt) {
    return printDocuments(db, DocumentKind::DD, where, printedAt);
}
PageLayout PrintFY(Database& db, const Filter& where, const std::string& printedAt) {
    return printDocuments(db, DocumentKind::FY, where, printedAt);
}
PageLayout PrintJY(Database& db, const Filter& where, const std::string& printedAt) {
    return printDocuments(db, DocumentKind::JY, where, printedAt);
}
PageLayout PrintCZ(Database& db, const Filter& where, const std::string& printedAt) {
    return printDocuments(db, DocumentKind::CZ, where, printedAt);
}
PageLayout PrintYY(Database& db, const Filter& where, const std::string& printedAt) {
    return printDocuments(db, DocumentKind::YY, where, printedAt);
}
PageLayout PrintSQ(Database& db, const Filter& where, const std::string& printedAt) {
    return printDocuments(db, DocumentKind::SQ, where, printedAt);
}
PageLayout PrintYB(Database& db, const Filter& where, const std::string& printedAt) {
    return printDocuments(db, DocumentKind::YB, where, printedAt);
}
PageLayout PrintWX(Database& db, const std::string& theNum, const std::string& printedAt) {
    // Prints the single repair whose theNum matches, through the same WX path as printDocuments.
    return printDocuments(db, DocumentKind::WX, Filter().equals("theNum", theNum), printedAt);
}

} // namespace korvane
