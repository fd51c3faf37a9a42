/*
 * Builds the five expiry reminders once, as a static table, and runs their database work. carList
 * and driverList give each reminder its list over SCar or SDri, with a date-range filter on the
 * due column that is always on, plus columns and export columns. car() fills the fields shared by
 * the car reminders, and build() then appends the modify action and the batch actions to every
 * list. findReminder looks a reminder up by window class. dueRow, setDueDate, moveDueDates and
 * myTX query or update the reminder's table through its table and due column names.
 */
#include "core/reminders/reminders.h"

#include "core/data/services.h"

namespace korvane {

namespace {

using V = ValueType;

// The list of a car reminder: due names the column the range filter bounds, order is the SQL order
// text, heading is the filter caption and title is the export title. Only these differ between the
// four car reminders.
DocKind carList(std::string_view due, std::string_view order, std::string_view heading, std::string_view title) {
    DocKind k;
    k.source = {"SCar", "ID > 0", "ID"};
    k.filters = {{heading, FilterKind::DateRange, due, LookupList::Department, DateStart::Login}};
    // The single filter is filters[0], which the Reminder header requires to be the range filter;
    // it is marked always on.
    k.filters[0].alwaysOn = true;
    k.order = order; // latest due first
    k.columns = {
        {"theNum", "车牌号"},     {"thePP", "品牌"},          {"theXH", "型号"},
        {"theYS", "颜色"},        {"BDate", "年检到期"},      {"XDate", "保险到期"},
        {"YDate", "保养到期"},    {"YYDate", "营运到期"},     {"GDate", "购买日期"},
        {"M_JG", "购车总款", 0, V::Money}, {"M_ZJ", "月租金", 0, V::Money}, {"M_CB", "公里成本", 0, V::Rate},
        {"YNum", "加油卡号"},     {"YYE", "油卡余额", 0, V::Money}, {"theType", "类型"},
        {"Remark", "备注"},
    };
    k.countCaption = "车辆数量：";
    k.exportTitle = title;
    k.exportColumns = {
        {"theNum"}, {"thePP"}, {"theXH"}, {"theYS"}, {"BDate", true}, {"XDate", true}, {"YDate", true},
        {"YYDate", true}, {"GDate", true}, {"M_JG"}, {"M_ZJ"}, {"M_CB"}, {"YNum", true}, {"YYE"},
        {"theType"}, {"Remark"},
    };
    k.offers = {.exportList = true};
    return k;
}

// The licence reminder's list over SDri is filtered and ordered by theDQ ascending, unlike the car
// lists, whose order is descending.
DocKind driverList() {
    DocKind k;
    k.source = {"SDri", "ID > 0", "ID"};
    k.filters = {{"驾照到期", FilterKind::DateRange, "theDQ", LookupList::Department, DateStart::Login}};
    k.filters[0].alwaysOn = true;
    k.order = "theDQ";
    k.columns = {
        {"DName", "姓名"},      {"theJob", "职务"},     {"thePhone", "联系方式"}, {"theIDCard", "身份证号"},
        {"theAddress", "住址"}, {"theDQ", "驾照到期"}, {"Remark", "备注"},
    };
    k.countCaption = "驾驶员数量：";
    k.exportTitle = "驾驶员驾照到期信息";
    k.exportColumns = {{"DName"},      {"theJob"},       {"thePhone", true}, {"theIDCard", true},
                       {"theAddress"}, {"theDQ", true}, {"Remark"}};
    k.offers = {.exportList = true};
    return k;
}

// Positional fields follow Reminder's member order, so due lands in dueColumn and heading in
// dueHeading. Every car reminder gets the plate label as its name caption and one batch that adds
// one year.
Reminder car(std::string_view cls, std::string_view caption, std::string_view due, std::string_view order,
             std::string_view heading, std::string_view modifyItem, std::string_view dialogTitle,
             std::string_view exportTitle) {
    return {cls,         caption, "SCar", due, heading, "车  牌  号：", modifyItem, dialogTitle,
            {{"批量增加一年 &P", 1}}, carList(due, order, heading, exportTitle)};
}

// The actions of a reminder list: the modify item, then the batches, in the
// context menu only, once the list was queried.
void addActions(Reminder& r) {
    // Actions are added as the modify item first, then each batch in the order of r.batches, so
    // batch i gets id batchActionId(i); the licence reminder's six-year batch becomes batch0 and
    // its two-year batch batch1.
    r.list.actions.push_back({kModifyDueAction, r.modifyItem, false, true});
    for (std::size_t i = 0; i < r.batches.size(); ++i) {
        ListAction batch{batchActionId(i), r.batches[i].caption, false, true};
        // Only the first batch gets a separator, which puts one line between the modify item and
        // the batches.
        batch.separatorBefore = i == 0;
        r.list.actions.push_back(batch);
    }
}

// The array order is the menu order documented for reminders(): inspection, insurance,
// maintenance, operating permit, licence.
std::vector<Reminder> build() {
    std::vector<Reminder> all = {
        car("TfrmTX_NJ", "年检到期提醒", "BDate", "BDate DESC", "年检到期", "修改年检日期 &M", "车辆年检到期日期修改",
            "车辆年检到期信息"),
        car("TfrmTX_BX", "保险到期提醒", "XDate", "XDate DESC", "保险到期", "修改保险日期 &M", "车辆保险到期日期修改",
            "车辆保险到期信息"),
        car("TfrmTX_BY", "保养到期提醒", "YDate", "YDate DESC", "保养到期", "修改保养日期 &M", "车辆保养到期日期修改",
            "车辆保养到期信息"),
        car("TfrmTX_YY", "营运到期提醒", "YYDate", "YYDate DESC", "营运到期", "修改营运日期 &M", "车辆营运到期日期修改",
            "车辆营运到期信息"),
        Reminder{"TfrmTX_JZ", "驾照到期提醒", "SDri", "theDQ", "驾照到期", "驾驶人员：", "修改到期日期 &M",
                 "驾照到期日期修改", {{"批量增加六年 &L", 6}, {"批量增加二年 &P", 2}}, driverList()},
    };
    // Actions are added after construction because they read each reminder's modifyItem and
    // batches.
    for (Reminder& r : all)
        addActions(r);
    return all;
}

long long asParam(std::int64_t v) { return static_cast<long long>(v); }

// The name column of the reminder's table.
std::string nameColumn(const Reminder& r) { return r.drivers() ? "DName" : "theNum"; }

} // namespace

std::string_view batchActionId(std::size_t index) {
    // There are three ids only; no reminder built here has more than two batches, so build() asks
    // for index 0 or 1.
    static constexpr std::string_view ids[] = {"batch0", "batch1", "batch2"};
    return ids[index];
}

const std::vector<Reminder>& reminders() {
    // The table is built on the first call only, and later calls return the same vector, so
    // pointers from findReminder stay valid for the program's life.
    static const std::vector<Reminder> all = build();
    return all;
}

// A linear search over the five entries, giving nullptr for an unknown class.
const Reminder* findReminder(std::string_view windowClass) {
    for (const Reminder& r : reminders())
        if (r.windowClass == windowClass)
            return &r;
    return nullptr;
}

Date proposedDueDate(const std::string& due, const Date& login) {
    const std::optional<Date> d = parseDate(due);
    // A due text that does not parse, the empty one included, gives the login date; otherwise the
    // date twelve months on.
    return d ? addMonths(*d, 12) : login;
}

DueRow dueRow(Database& db, const Reminder& r, std::int64_t id) {
    // Table and column names come from the table built in this file; only the id is bound as a
    // parameter.
    Query q = db.query("SELECT " + nameColumn(r) + ", " + std::string(r.dueColumn) + " FROM " + std::string(r.table) +
                           " WHERE ID = ?",
                       {asParam(id)});
    // An id with no row gives an empty name and an empty due date.
    if (!q.next())
        return {};
    return {q.getText(0), q.getText(1)};
}

void setDueDate(Database& db, const Reminder& r, std::int64_t id, const Date& due) {
    // Updates by ID alone, without the live condition that moveDueDates applies.
    db.execute("UPDATE " + std::string(r.table) + " SET " + std::string(r.dueColumn) + " = ? WHERE ID = ?",
               {formatDate(due), asParam(id)});
}

Refusal moveDueDates(Database& db, const Reminder& r, const Filter& filter, int years) {
    // Every read and write runs inside runTransaction, and the lambda's Refusal is the result.
    return runTransaction(db, [&] {
        // The rows as listed, read before any of them moves.
        struct Row {
            std::int64_t id;
            std::string name, due;
        };
        std::vector<Row> rows;
        // Selects the same rows as the window: the source's live condition, then the filter's own
        // SQL and parameters, in the list's order.
        Query q = db.query("SELECT ID, " + nameColumn(r) + ", " + std::string(r.dueColumn) + " FROM " +
                               std::string(r.table) + " WHERE (" + std::string(r.list.source.liveCondition) + ")" +
                               filter.sql() + " ORDER BY " + std::string(r.list.order),
                           filter.params());
        while (q.next())
            rows.push_back({q.getInt(0), q.getText(1), q.getText(2)});
        std::vector<std::pair<std::int64_t, Date>> moved;
        // Every date is parsed and its new value computed before any UPDATE, so the first
        // unparsable date returns a refusal with nothing written. For example, if three rows are
        // listed and the second has an empty due date, the loop stops there and none of the three
        // moves.
        for (const Row& row : rows) {
            const std::optional<Date> due = parseDate(row.due);
            if (!due)
                return Refusal{std::string(r.drivers() ? "驾驶员 " : "车辆 ") + row.name + " 的" +
                                   std::string(r.dueHeading) + "日期 " + row.due + " 不是有效的日期，没有修改任何日期！",
                               {}};
            // years is the batch's count: 1 for a car batch, 6 or 2 for a licence batch.
            moved.emplace_back(row.id, addYears(*due, years));
        }
        // Writes happen in list order, each one through setDueDate.
        for (const auto& [id, due] : moved)
            setDueDate(db, r, id, due);
        return Refusal{};
    });
}

std::vector<std::string_view> myTX(Database& db, const Session& session) {
    // The window runs from the login date to three months on, with both ends included by BETWEEN.
    const std::string from = session.loginDateText();
    const std::string to = formatDate(addMonths(session.loginDate, 3));
    std::vector<std::string_view> open;
    // This order, not the menu order, fixes the order of the returned windows. findReminder cannot
    // return null here because build() creates each of these classes.
    for (std::string_view cls : {"TfrmTX_JZ", "TfrmTX_BY", "TfrmTX_BX", "TfrmTX_NJ", "TfrmTX_YY"}) {
        const Reminder& r = *findReminder(cls);
        // Counts rows of the whole table whose due column lies in the window, with no live
        // condition and no list filter.
        if (myRetCount(db,
                       "SELECT ID FROM " + std::string(r.table) + " WHERE " + std::string(r.dueColumn) +
                           " BETWEEN ? AND ?",
                       {from, to}) > 0)
            open.push_back(cls);
    }
    if (myRetCount(db,
                   "SELECT ID FROM USQ WHERE theDel = '否' AND theSH = '是' AND theYC = '否' AND UName = ?",
                   {session.currentUser}) > 0)
        open.push_back("TfrmSQ_Q");
    return open;
}

} // namespace korvane
