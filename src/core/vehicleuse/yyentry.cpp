/*
 * Covers operation documents in the UYY table: checking and saving the entry form, loading it, and
 * proposing values for a chosen car. kAmounts links each of the ten amount fields to its column
 * and caption through a pointer-to-member. The check, the save and the load all walk that one
 * list, so an amount is added in a single place. The load's SELECT names the amounts in the same
 * order, since it reads them by position starting at 21. The save builds its UPDATE or INSERT text
 * from a column list that must stay parallel to its values.
 */
#include "core/vehicleuse/yyentry.h"

#include <array>
#include <vector>

#include "core/data/services.h"
#include "core/text/textchecks.h"

namespace korvane {

namespace {

long long asParam(std::int64_t v) {
    return static_cast<long long>(v);
}

// member points at a std::string field of OperationForm, so f.*a.member reads or writes that field
// on any form.
struct AmountField {
    std::string OperationForm::*member;
    const char* column;
    const char* caption;
};

// The ten amounts in the order of their columns in the statements.
constexpr std::array<AmountField, 10> kAmounts{{
    {&OperationForm::fare, "M_YF", "运费"},
    {&OperationForm::fuel, "M_RY", "燃油费"},
    {&OperationForm::tolls, "M_GL", "路桥费"},
    {&OperationForm::parking, "M_TC", "停车费"},
    {&OperationForm::other, "M_QT", "其它费用"},
    {&OperationForm::wash, "M_XC", "洗车费"},
    {&OperationForm::etc, "M_ETC", "ETC费"},
    {&OperationForm::upkeep, "M_WB", "维保费"},
    {&OperationForm::lodging, "M_ZS", "住宿费"},
    {&OperationForm::meals, "M_CY", "餐饮费"},
}};

} // namespace

Refusal checkOperation(const OperationForm& f) {
    if (Refusal empty = firstEmpty({
            {f.type, "营运类型", false, "YYType"},
            {f.fleet, "车队名称", false, "CDName"},
            {f.car, "车牌号", false, "CarNum"},
            {f.driver, "驾驶员", false, "DName"},
            {f.customer, "客户名称", false, "GName"},
            {f.goods, "货物名称", true, "HName"},
            {f.payMethod, "收费方式", false, "MType"},
            {f.fromPlace, "出发地", true, "BName"},
            {f.startReading, "出发里程数", true, "BCount"},
            {f.destination, "目的地", true, "MName"},
            {f.backPlace, "返回地", true, "FName"},
        });
        empty.refused())
        return empty;
    // The order checks, then the return reading, then the moments.
    TripCheck order =
        checkTripTimes(f.fromDate, f.fromHour, f.fromMinute, f.backDate, f.backHour, f.backMinute, true);
    // Time errors are reported before an empty return reading, except a back-hour error. For
    // example, with the return reading empty and the back hour too early, the refusal names FCount
    // first; the back-hour error follows only once a reading is typed.
    if (!order.message.empty() && order.focus != TripField::BackHour)
        return {order.message, tripTimeColumn(order.focus)};
    if (f.returnReading.empty())
        return {emptyTyped("返回里程数"), "FCount"};
    if (!order.message.empty())
        return {order.message, tripTimeColumn(order.focus)};
    // tripReading yields nothing for text that is not a valid integer, and the start is reported
    // before the return.
    auto start = tripReading(f.startReading);
    auto back = tripReading(f.returnReading);
    if (!start)
        return {"出发里程数 不是有效的整数：" + f.startReading, "BCount"};
    if (!back)
        return {"返回里程数 不是有效的整数：" + f.returnReading, "FCount"};
    // Equal readings pass. A start of 12000 and a return of 11990 are refused on BCount.
    if (*start > *back)
        return {"出发里程数 不能大于 返回里程数！请重新录入 出发里程数和返回里程数！", "BCount"};
    // parseOrZero throws MoneyParseError on text that is not an amount. Only the first bad amount,
    // in kAmounts order, is reported.
    for (const AmountField& a : kAmounts) {
        try {
            Money::parseOrZero(f.*a.member);
        } catch (const MoneyParseError&) {
            return {std::string(a.caption) + " 不是有效的金额：" + f.*a.member, a.column};
        }
    }
    return {};
}

Saved<OperationRow> saveOperation(Database& db, const Session& session, const OperationForm& f,
                                  std::int64_t id) {
    Saved<OperationRow> saved;
    if (Refusal r = checkOperation(f); r.refused()) {
        static_cast<Refusal&>(saved) = r;
        return saved;
    }
    // checkOperation has already confirmed that both readings parse, so these optionals hold
    // values.
    const long long start = *tripReading(f.startReading);
    const long long back = *tripReading(f.returnReading);
    const long long minutes =
        minutesBetween(f.fromDate, f.fromHour, f.fromMinute, f.backDate, f.backHour, f.backMinute);
    return runTransaction(db, [&] {
        // The car's cost per kilometre comes from the lowest-ID SCar row with that number, read
        // inside the transaction. A missing row or a null M_CB stores 0.
        auto cb = db.scalar("SELECT M_CB FROM SCar WHERE theNum = ? ORDER BY ID LIMIT 1", {f.car});
        const long long costPerKm = cb && !cb->isNull() ? cb->toInt() : 0;
        Params values{formatDate(f.date),
                      f.type,
                      f.car,
                      f.driver,
                      f.customer,
                      f.goods,
                      f.payMethod,
                      f.explanation,
                      f.remark,
                      f.fromPlace,
                      formatDate(f.fromDate),
                      f.fromHour,
                      start,
                      f.destination,
                      f.backPlace,
                      formatDate(f.backDate),
                      f.backHour,
                      back,
                      costPerKm,
                      f.fromMinute,
                      f.backMinute,
                      tripTime(f.fromHour, f.fromMinute),
                      tripTime(f.backHour, f.backMinute),
                      minutes,
                      f.fleet};
        // The amounts are appended after the 25 fields in kAmounts order, matching the columns
        // appended below.
        for (const AmountField& a : kAmounts)
            values.push_back(Money::parseOrZero(f.*a.member));
        // The columns of the values, in their order: the fields, then the amounts.
        std::vector<std::string> columns{"YYDate", "YYType", "CarNum", "DName",  "GName", "HName",  "MType",
                                         "DQT",    "Remark", "BName",  "BDate",  "BTime", "BCount", "MName",
                                         "FName",  "FDate",  "FTime",  "FCount", "M_CB",  "BMin",   "FMin",
                                         "BT",     "FT",     "DMin",   "CDName"};
        for (const AmountField& a : kAmounts)
            columns.emplace_back(a.column);
        Saved<OperationRow> out;
        if (id != 0) {
            // The SET text looks like "YYDate = ?, YYType = ?, ...". theDate, theNum, theDel and
            // UName are not in it, so a modification keeps them.
            std::string set;
            for (const std::string& c : columns)
                set += (set.empty() ? "" : ", ") + c + " = ?";
            values.push_back(asParam(id));
            db.execute("UPDATE UYY SET " + set + " WHERE ID = ?", values);
            out.row.id = id;
            return out;
        }
        out.row.number = NewNum(db, "UYY", session.loginDate);
        // The four leading values go to the front so they line up with the first four names below.
        values.insert(values.begin(), {session.loginDateText(), out.row.number, "否", session.currentUser});
        std::string names = "theDate, theNum, theDel, UName", marks = "?, ?, ?, ?";
        for (const std::string& c : columns) {
            names += ", " + c;
            marks += ", ?";
        }
        out.row.id = db.insert("INSERT INTO UYY (" + names + ") VALUES (" + marks + ")", values);
        return out;
    });
}

std::optional<OperationForm> loadOperation(Database& db, std::int64_t id) {
    Query q =
        db.query("SELECT YYDate, YYType, CDName, CarNum, DName, GName, HName, MType, DQT, Remark, BName, "
                 "BDate, BTime, BMin, BCount, MName, FName, FDate, FTime, FMin, FCount, "
                 "M_YF, M_RY, M_GL, M_TC, M_QT, M_XC, M_ETC, M_WB, M_ZS, M_CY FROM UYY WHERE ID = ?",
                 {asParam(id)});
    if (!q.next())
        return std::nullopt;
    // A stored date that does not parse becomes a default Date.
    auto date = [&](int col) { return parseDate(q.getText(col)).value_or(Date{}); };
    OperationForm f;
    f.date = date(0);
    f.type = q.getText(1);
    f.fleet = q.getText(2);
    f.car = q.getText(3);
    f.driver = q.getText(4);
    f.customer = q.getText(5);
    f.goods = q.getText(6);
    f.payMethod = q.getText(7);
    f.explanation = q.getText(8);
    f.remark = q.getText(9);
    f.fromPlace = q.getText(10);
    f.fromDate = date(11);
    f.fromHour = static_cast<int>(q.getInt(12));
    f.fromMinute = static_cast<int>(q.getInt(13));
    // Readings are read back as text because the form holds them as typed strings.
    f.startReading = q.getText(14);
    f.destination = q.getText(15);
    f.backPlace = q.getText(16);
    f.backDate = date(17);
    f.backHour = static_cast<int>(q.getInt(18));
    f.backMinute = static_cast<int>(q.getInt(19));
    f.returnReading = q.getText(20);
    // The amounts sit at result columns 21 to 30 in kAmounts order, and fieldAmount turns each one
    // back into form text.
    for (std::size_t i = 0; i < kAmounts.size(); ++i)
        f.*kAmounts[i].member = fieldAmount(q.getMoney(21 + static_cast<int>(i)));
    return f;
}

CarProposal proposeForOperationCar(Database& db, const std::string& car) {
    // Both proposals look only at the UYY table: the reading from myRetCarLCYY and the driver from
    // myRetCarD given "UYY".
    return {myRetCarLCYY(db, car), myRetCarD(db, "UYY", car)};
}

} // namespace korvane
