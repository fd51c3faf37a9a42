/*
 * Handles the application lifecycle in the USQ table: checking and saving the entry form, loading
 * it, approving it with an optional text notice, cancelling an approval, and turning an
 * application into a trip form. saveApplication checks the form before opening a transaction. When
 * modifying, it then repeats the approval check inside that transaction, so the test and the write
 * run together. loadApplication and tripFromApplication share kApplicationColumns and
 * readApplication, so that column list and the reader's indices must stay in step.
 */
#include "core/vehicleuse/sqentry.h"

#include "core/data/services.h"
#include "core/sms/sms.h"
#include "core/text/textchecks.h"

namespace korvane {

namespace {

// Widens a row ID to the long long that the statement parameters bind.
long long asParam(std::int64_t v) {
    return static_cast<long long>(v);
}

} // namespace

Refusal checkApplication(const ApplicationForm& f) {
    // Every field is required whatever the kind of use.
    if (Refusal empty = firstEmpty({
            {f.kind, "用车类型", false, "SQType"},
            {f.fleet, "车队名称", false, "CDName"},
            {f.car, "车牌号", false, "CarNum"},
            {f.driver, "驾驶员", false, "DName"},
            {f.department, "部门名称", false, "PName"},
            {f.applicant, "申请人", false, "PrName"},
            {f.matter, "具体事宜", true, "DMemo"},
            {f.fromPlace, "出发地", true, "BName"},
            {f.destination, "目的地", true, "MName"},
            {f.backPlace, "返回地", true, "FName"},
        });
        empty.refused())
        return empty;
    // The trip-time check runs only once every field is filled. A failed check is refused on the
    // column that tripTimeColumn gives for the focused field.
    TripCheck times =
        checkTripTimes(f.fromDate, f.fromHour, f.fromMinute, f.backDate, f.backHour, f.backMinute, true);
    if (!times.message.empty())
        return {times.message, tripTimeColumn(times.focus)};
    return {};
}

Refusal refuseIfApproved(Database& db, std::int64_t id, const char* message) {
    // scalar yields nothing when no row has the ID. A missing row, a null theSH, or any text other
    // than "是" all count as not approved, so no refusal is returned.
    auto sh = db.scalar("SELECT theSH FROM USQ WHERE ID = ?", {asParam(id)});
    if (sh && !sh->isNull() && sh->toText() == "是")
        return {message, {}};
    return {};
}

Saved<ApplicationRow> saveApplication(Database& db, const Session& session, const ApplicationForm& f,
                                      std::int64_t id) {
    Saved<ApplicationRow> saved;
    // Saved derives from Refusal; assigning through the base reference copies only the refusal,
    // and the row stays default with id 0.
    if (Refusal r = checkApplication(f); r.refused()) {
        static_cast<Refusal&>(saved) = r;
        return saved;
    }
    // Both the raw hours and minutes and the formatted BT/FT texts are stored. DMin holds the
    // minutes between departure and return.
    const std::string bt = formatTime(f.fromHour, f.fromMinute);
    const std::string ft = formatTime(f.backHour, f.backMinute);
    const long long minutes =
        minutesBetween(f.fromDate, f.fromHour, f.fromMinute, f.backDate, f.backHour, f.backMinute);
    // These 21 values follow the UPDATE's SET list, SQDate through CDName, and also the INSERT's
    // columns after its first four. Reordering one without the other shifts every column.
    Params common{formatDate(f.applicationDate),
                  f.car,
                  f.driver,
                  f.department,
                  f.applicant,
                  f.matter,
                  f.remark,
                  f.kind,
                  f.fromPlace,
                  formatDate(f.fromDate),
                  f.fromHour,
                  f.destination,
                  f.backPlace,
                  formatDate(f.backDate),
                  f.backHour,
                  f.fromMinute,
                  f.backMinute,
                  bt,
                  ft,
                  minutes,
                  f.fleet};
    return runTransaction(db, [&] {
        Saved<ApplicationRow> out;
        // A nonzero id modifies that row. The approval and use columns (theSH, theSHR, SHDate,
        // theYC, YCDate) are not in the SET list, so they keep their values.
        if (id != 0) {
            // Another clerk may have approved it since the form was opened.
            if (Refusal r = refuseIfApproved(db, id, kApprovedNoModify); r.refused()) {
                static_cast<Refusal&>(out) = r;
                return out;
            }
            // The shared values are copied so the ID can be appended last, where the WHERE
            // placeholder expects it.
            Params values = common;
            values.push_back(asParam(id));
            db.execute(
                "UPDATE USQ SET SQDate = ?, CarNum = ?, DName = ?, PName = ?, PrName = ?, DMemo = ?, "
                "Remark = ?, SQType = ?, BName = ?, BDate = ?, BTime = ?, MName = ?, FName = ?, FDate = ?, "
                "FTime = ?, BMin = ?, FMin = ?, BT = ?, FT = ?, DMin = ?, CDName = ? WHERE ID = ?",
                values);
            out.row.id = id;
            return out;
        }
        // NewNum takes the new number inside the same transaction as the insert that stores it.
        out.row.number = NewNum(db, "USQ", session.loginDate);
        // The four leading values fill theDate (login date text), theNum, theDel ("否") and UName
        // (current user). The last five columns get literals: not approved, no approver or
        // approval date, not used, no use date.
        Params values{session.loginDateText(), out.row.number, "否", session.currentUser};
        values.insert(values.end(), common.begin(), common.end());
        out.row.id =
            db.insert("INSERT INTO USQ (theDate, theNum, theDel, UName, SQDate, CarNum, DName, PName, "
                      "PrName, DMemo, Remark, SQType, BName, BDate, BTime, MName, FName, FDate, FTime, "
                      "BMin, FMin, BT, FT, DMin, CDName, theSH, theSHR, SHDate, theYC, YCDate) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "'否', '', '', '否', '')",
                      values);
        return out;
    });
}

namespace {

// Columns 0 to 17 are read by readApplication; theNum at index 18 is read only by
// tripFromApplication. BTime/BMin and FTime/FMin give the hours and minutes.
constexpr const char* kApplicationColumns =
    "SQDate, SQType, CDName, CarNum, DName, PName, PrName, DMemo, Remark, "
    "BName, BDate, BTime, BMin, MName, FName, FDate, FTime, FMin, theNum";

ApplicationForm readApplication(const Query& q) {
    // A stored date that does not parse becomes a default Date rather than a failure.
    auto date = [&](int col) { return parseDate(q.getText(col)).value_or(Date{}); };
    ApplicationForm f;
    f.applicationDate = date(0);
    f.kind = q.getText(1);
    f.fleet = q.getText(2);
    f.car = q.getText(3);
    f.driver = q.getText(4);
    f.department = q.getText(5);
    f.applicant = q.getText(6);
    f.matter = q.getText(7);
    f.remark = q.getText(8);
    f.fromPlace = q.getText(9);
    f.fromDate = date(10);
    f.fromHour = static_cast<int>(q.getInt(11));
    f.fromMinute = static_cast<int>(q.getInt(12));
    f.destination = q.getText(13);
    f.backPlace = q.getText(14);
    f.backDate = date(15);
    f.backHour = static_cast<int>(q.getInt(16));
    f.backMinute = static_cast<int>(q.getInt(17));
    return f;
}

} // namespace

std::optional<ApplicationForm> loadApplication(Database& db, std::int64_t id) {
    Query q =
        db.query(std::string("SELECT ") + kApplicationColumns + " FROM USQ WHERE ID = ?", {asParam(id)});
    if (!q.next())
        return std::nullopt;
    return readApplication(q);
}

Approval approveApplication(Database& db, const Session& session, std::int64_t id) {
    return runTransaction(db, [&] {
        Approval a;
        // The update matches only while the row is not approved, with COALESCE treating a null
        // theSH as not approved. The test and the write are one statement. Zero changed rows,
        // whether the row is already approved or no row has the ID, gives the refusal and writes
        // nothing.
        if (db.execute("UPDATE USQ SET theSH = '是', theSHR = ?, SHDate = ? WHERE ID = ? AND "
                       "COALESCE(theSH, '') <> '是'",
                       {session.currentUser, session.loginDateText(), asParam(id)}) == 0) {
            a.message = kApprovedNoApprove;
            return a;
        }
        // Without text notices the approval stands and the result has no notice.
        if (!session.organisation.smsEnabled)
            return a;
        Query q = db.query("SELECT PName, PrName, theNum FROM USQ WHERE ID = ?", {asParam(id)});
        if (!q.next())
            return a;
        // The department, applicant and number are read back after the update to build the notice
        // and to look up the applicant's phone.
        const std::string department = q.getText(0), applicant = q.getText(1), number = q.getText(2);
        std::string phone = myRetPPhone(db, department, applicant);
        // Only a phone of exactly 11 characters gets a notice; any other length, including empty,
        // leaves notice unset while the approval is still stored.
        if (characterCount(phone) == 11)
            a.notice = SmsNotice{phone, department + " " + applicant + " 申请单号 " + number + " 已审核 "};
        return a;
    });
}

void cancelApproval(Database& db, std::int64_t id) {
    // The statement has no condition, so it runs on any row, and theYC/YCDate are left as they
    // are.
    db.execute("UPDATE USQ SET theSH = '否', theSHR = '', SHDate = '' WHERE ID = ?", {asParam(id)});
}

std::optional<ApplicationTrip> tripFromApplication(Database& db, std::int64_t id) {
    Query q =
        db.query(std::string("SELECT ") + kApplicationColumns + " FROM USQ WHERE ID = ?", {asParam(id)});
    if (!q.next())
        return std::nullopt;
    const ApplicationForm a = readApplication(q);
    ApplicationTrip out;
    // The application's number is kept beside the trip form, read from the extra theNum column.
    out.number = q.getText(18);
    TripForm& t = out.trip;
    // The application date becomes the trip's use date, and the applicant becomes the trip's user.
    t.useDate = a.applicationDate;
    t.kind = a.kind;
    t.fleet = a.fleet;
    t.car = a.car;
    t.driver = a.driver;
    t.department = a.department;
    t.user = a.applicant;
    t.matter = a.matter;
    t.remark = a.remark;
    t.fromPlace = a.fromPlace;
    t.fromDate = a.fromDate;
    t.fromHour = a.fromHour;
    t.fromMinute = a.fromMinute;
    t.startReading = myRetCarLC(db, a.car);
    // The return reading is proposed as the start reading plus one: for example "12000" gives
    // "12001". std::stoll needs the stored text to begin with an integer.
    t.returnReading = std::to_string(std::stoll(t.startReading) + 1);
    t.destination = a.destination;
    t.backPlace = a.backPlace;
    t.backDate = a.backDate;
    t.backHour = a.backHour;
    t.backMinute = a.backMinute;
    return out;
}

} // namespace korvane
