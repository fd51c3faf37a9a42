/*
 * Implements the vehicle-use entry form for table UDD: checking a TripForm, saving it and reading
 * it back. checkTrip runs the field checks in a fixed order and returns the first failure with the
 * field to focus. saveTrip repeats those checks and turns any failure into a TripError. It then
 * parses the fee and reading texts, and only after that opens a transaction that writes the
 * document and, when one is given, marks its source application in USQ as used. loadTrip turns
 * stored amounts back into field text through fieldAmount, and readings stay text in TripForm and
 * are parsed with tripReading wherever a number is needed.
 */
#include "core/vehicleuse/ddentry.h"

#include <climits>
#include <cstdio>

#include "core/data/services.h"
#include "core/text/money.h"
#include "core/text/textchecks.h"

namespace korvane {

namespace {

// Short aliases for the two refusal texts of textchecks.h, used by checkTrip for list fields and
// typed fields.
std::string choose(const char* name) { return emptyChoice(name); }
std::string type(const char* name) { return emptyTyped(name); }

// Blank text and a lone "-" give 0. Any other text Money cannot parse becomes a TripError that
// names the field by its caption and focuses it, as in "路桥费 不是有效的金额：abc".
Money fee(const std::string& text, const char* caption, TripField focus) {
    try {
        return Money::parseOrZero(text);
    } catch (const MoneyParseError&) {
        throw TripError(std::string(caption) + " 不是有效的金额：" + text, focus);
    }
}

long long asParam(std::int64_t v) { return static_cast<long long>(v); }

} // namespace

std::string tripTime(int hour, int minute) { return formatTime(hour, minute); }

// Maps the focus of a checkTripTimes refusal to its column: FromDate and FromHour have their own
// columns, and every other field, BackHour included, falls to FTime.
std::string tripTimeColumn(TripField field) {
    switch (field) {
    case TripField::FromDate: return "BDate";
    case TripField::FromHour: return "BTime";
    default: return "FTime";
    }
}

// Accepts digits only, with no sign or blanks. At most ten digits keeps the value inside long long
// before the range test. Leading zeros are accepted, so "007" is 7; "2147483647" passes and
// "2147483648" does not.
std::optional<long long> tripReading(const std::string& text) {
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > INT_MAX)
        return std::nullopt;
    return v;
}

TripCheck checkTripTimes(const Date& fromDate, int fromHour, int fromMinute, const Date& backDate, int backHour,
                         int backMinute, bool orderChecks) {
    using F = TripField;
    // Example: a departure at 10:30 and a return at 10:15 on the same day pass both order checks,
    // since the hours are equal. The minute check then refuses them with the focus on BackHour.
    if (orderChecks && backDate < fromDate)
        return {"出发日期 不能大于 返回日期！请重新选择 出发日期和返回日期！", F::FromDate};
    if (orderChecks && backDate == fromDate && backHour < fromHour)
        return {"出发时间 不能大于 返回时间！请重新选择 出发时间和返回时间！", F::FromHour};
    if (minutesBetween(fromDate, fromHour, fromMinute, backDate, backHour, backMinute) <= 0)
        return {"返回时间 不能小于等于 出发时间！请重新选择 出发日期和返回日期！", F::BackHour};
    return {};
}

TripCheck checkTrip(const TripForm& f) {
    using F = TripField;
    // Only the exact kind "公出" turns on the department, user, matter and place checks and the
    // order checks of the times. Any other kind needs only kind, fleet, car, driver and both
    // readings.
    const bool official = f.kind == "公出";
    if (f.kind.empty())
        return {choose("用车类型"), F::Kind};
    if (f.fleet.empty())
        return {choose("车队名称"), F::Fleet};
    if (f.car.empty())
        return {choose("车牌号"), F::Car};
    if (f.driver.empty())
        return {choose("驾驶员"), F::Driver};
    if (official && f.department.empty())
        return {choose("部门名称"), F::Department};
    if (official && f.user.empty())
        return {choose("使用人"), F::User};
    if (official && f.matter.empty())
        return {type("具体事宜"), F::Matter};
    if (official && f.fromPlace.empty())
        return {type("出发地"), F::FromPlace};
    // Readings are checked for emptiness here, in form order, but parsed only after the times. An
    // empty reading is therefore reported before a bad time, and a non-numeric reading after it.
    if (f.startReading.empty())
        return {type("出发里程数"), F::StartReading};
    if (official && f.destination.empty())
        return {type("目的地"), F::Destination};
    if (official && f.backPlace.empty())
        return {type("返回地"), F::BackPlace};
    if (f.returnReading.empty())
        return {type("返回里程数"), F::ReturnReading};
    if (TripCheck times = checkTripTimes(f.fromDate, f.fromHour, f.fromMinute, f.backDate, f.backHour, f.backMinute,
                                         official);
        !times.message.empty())
        return times;
    auto start = tripReading(f.startReading);
    auto back = tripReading(f.returnReading);
    if (!start)
        return {"出发里程数 不是有效的整数：" + f.startReading, F::StartReading};
    if (!back)
        return {"返回里程数 不是有效的整数：" + f.returnReading, F::ReturnReading};
    // Equal readings pass, so a trip of zero kilometres is allowed.
    if (*start > *back)
        return {"出发里程数 不能大于 返回里程数！请重新录入 出发里程数和返回里程数！", F::StartReading};
    return {};
}

CarProposal proposeForCar(Database& db, const std::string& car) {
    return {myRetCarLC(db, car), myRetCarD(db, "UDD", car)};
}

TripSaved saveTrip(Database& db, const Session& session, const TripForm& f, std::int64_t id,
                   const std::string& sourceApplication) {
    // All checks and parsing run before the transaction, so a refusal throws before anything is
    // written.
    TripCheck check = checkTrip(f);
    if (!check.message.empty())
        throw TripError(check.message, check.focus);
    const Money tolls = fee(f.tolls, "路桥费", TripField::Tolls);
    const Money parking = fee(f.parking, "停车费", TripField::Parking);
    const Money other = fee(f.other, "其它费用", TripField::Other);
    // Dereferencing is valid here because checkTrip has already refused any reading tripReading
    // cannot parse.
    const long long start = *tripReading(f.startReading);
    const long long back = *tripReading(f.returnReading);
    const std::string bt = tripTime(f.fromHour, f.fromMinute);
    const std::string ft = tripTime(f.backHour, f.backMinute);
    const long long minutes = minutesBetween(f.fromDate, f.fromHour, f.fromMinute, f.backDate, f.backHour, f.backMinute);

    // Two clerks saving at once may draw the same number: the loser runs
    // the whole save again and draws the next one.
    return runTransaction(db, [&] {
        // The document keeps the cost per kilometre the car has when it is saved.
        auto cb = db.scalar("SELECT M_CB FROM SCar WHERE theNum = ? ORDER BY ID LIMIT 1", {f.car});
        // The first SCar row by ID with this number supplies the rate; no row, or a NULL, gives 0.
        const long long costPerKm = cb && !cb->isNull() ? cb->toInt() : 0;

        // The 28 values follow the order of the UPDATE's SET list and of the last 28 INSERT
        // columns. A column added to one statement must be added to the other and to this list at
        // the same place.
        Params common{formatDate(f.useDate), f.car, f.driver, f.department, f.user, f.matter, tolls, parking, other,
                      f.explanation, f.remark, f.kind, f.fromPlace, formatDate(f.fromDate), f.fromHour, start,
                      f.destination, f.backPlace, formatDate(f.backDate), f.backHour, back, costPerKm,
                      f.fromMinute, f.backMinute, bt, ft, minutes, f.fleet};
        TripSaved saved;
        if (id != 0) {
            // Appended last to fill the WHERE ID = ? placeholder.
            common.push_back(asParam(id));
            db.execute("UPDATE UDD SET DDDate = ?, CarNum = ?, DName = ?, PName = ?, PrName = ?, DMemo = ?, M_GL = ?, "
                       "M_TC = ?, M_QT = ?, DQT = ?, Remark = ?, DDType = ?, BName = ?, BDate = ?, BTime = ?, "
                       "BCount = ?, MName = ?, FName = ?, FDate = ?, FTime = ?, FCount = ?, M_CB = ?, BMin = ?, "
                       "FMin = ?, BT = ?, FT = ?, DMin = ?, CDName = ? WHERE ID = ?",
                       common);
            saved.id = id;
        } else {
            // Drawn inside the transaction so that a rerun draws again; on the update path
            // saved.number stays empty.
            saved.number = NewNum(db, "UDD", session.loginDate);
            // The four columns only a new document sets are date, number, deleted flag "否" and
            // user. They come ahead of the 28 common values, filling the 32 placeholders.
            Params values{session.loginDateText(), saved.number, "否", session.currentUser};
            values.insert(values.end(), common.begin(), common.end());
            saved.id = db.insert("INSERT INTO UDD (theDate, theNum, theDel, UName, DDDate, CarNum, DName, PName, PrName, DMemo, "
                       "M_GL, M_TC, M_QT, DQT, Remark, DDType, BName, BDate, BTime, BCount, MName, FName, FDate, "
                       "FTime, FCount, M_CB, BMin, FMin, BT, FT, DMin, CDName) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?)",
                       values);
        }
        // An application is used once: another clerk may have used it, or
        // cancelled its approval, since this form was filled from it.
        if (!sourceApplication.empty() &&
            db.execute("UPDATE USQ SET theYC = '是', YCDate = ? WHERE (theNum = ?) AND theDel = '否' AND "
                       "theSH = '是' AND theYC = '否'",
                       {formatDate(f.useDate), sourceApplication}) == 0)
            throw TripError(kApplicationNotWaiting, TripField::None);
        // A used or withdrawn application throws before this return, from inside the same
        // transaction as the document write.
        return saved;
    });
}

std::string fieldAmount(Money m) {
    const std::string two = m.format();
    // Example: raw 125000 formats as "12.50", which parses back equal and is shown. Raw 123456
    // formats as "12.35", which parses to 123500, so "12.3456" is shown instead.
    return Money::parse(two) == m ? two : m.formatPlain();
}

std::optional<TripForm> loadTrip(Database& db, std::int64_t id) {
    Query q = db.query("SELECT DDDate, DDType, CDName, CarNum, DName, PName, PrName, DMemo, M_GL, M_TC, M_QT, DQT, "
                       "Remark, BName, BDate, BTime, BCount, MName, FName, FDate, FTime, FCount, BMin, FMin "
                       "FROM UDD WHERE ID = ?",
                       {asParam(id)});
    if (!q.next())
        return std::nullopt;
    TripForm f;
    // A stored date that does not parse becomes Date{} instead of failing the load.
    auto date = [&](int col) { return parseDate(q.getText(col)).value_or(Date{}); };
    f.useDate = date(0);
    f.kind = q.getText(1);
    f.fleet = q.getText(2);
    f.car = q.getText(3);
    f.driver = q.getText(4);
    f.department = q.getText(5);
    f.user = q.getText(6);
    f.matter = q.getText(7);
    // Going through fieldAmount keeps the text exact, so saving the unchanged form stores the same
    // amounts.
    f.tolls = fieldAmount(q.getMoney(8));
    f.parking = fieldAmount(q.getMoney(9));
    f.other = fieldAmount(q.getMoney(10));
    f.explanation = q.getText(11);
    f.remark = q.getText(12);
    f.fromPlace = q.getText(13);
    f.fromDate = date(14);
    f.fromHour = static_cast<int>(q.getInt(15));
    // Readings come back as text into their typed fields, and tripReading parses them again on the
    // next save.
    f.startReading = q.getText(16);
    f.destination = q.getText(17);
    f.backPlace = q.getText(18);
    f.backDate = date(19);
    f.backHour = static_cast<int>(q.getInt(20));
    f.returnReading = q.getText(21);
    f.fromMinute = static_cast<int>(q.getInt(22));
    f.backMinute = static_cast<int>(q.getInt(23));
    // M_CB, BT, FT and DMin are not read back, because saveTrip computes them afresh from the car
    // and the times.
    return f;
}

} // namespace korvane
