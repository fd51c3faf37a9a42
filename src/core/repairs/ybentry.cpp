/*
 * Validates, stores and reloads fuel-subsidy documents in table UYB. checkSubsidy returns the
 * first failing check as a message plus the field to focus. saveSubsidy runs that check before it
 * touches the database, then in one transaction either updates the row with the given ID or
 * numbers and inserts a new row. loadSubsidy maps a stored row back into the form.
 */
#include "core/repairs/ybentry.h"

#include "core/data/services.h"
#include "core/text/money.h"
#include "core/text/textchecks.h"

namespace korvane {

Refusal checkSubsidy(const SubsidyForm& f) {
    if (f.department.empty())
        return {emptyChoice("部门名称"), "DName"};
    if (f.person.empty())
        return {emptyChoice("姓名"), "PName"};
    if (f.amount.empty())
        return {"油补金额 不能为空！请录入 金额！", "M_YB"};
    if (f.payMethod.empty())
        return {emptyChoice("付费方式"), "MType"};
    // The parse only proves that the typed amount is a number; its value is dropped here and the
    // amount is parsed again when saving.
    try {
        Money::parseOrZero(f.amount);
    } catch (const MoneyParseError&) {
        return {"油补金额 不是有效的金额：" + f.amount, "M_YB"};
    }
    return {};
}

Saved<SubsidyRow> saveSubsidy(Database& db, const Session& session, const SubsidyForm& f, std::int64_t id) {
    Saved<SubsidyRow> saved;
    if (Refusal r = checkSubsidy(f); r.refused()) {
        // Only the Refusal part is filled, so a refused save returns its message and field with
        // row.id still 0.
        static_cast<Refusal&>(saved) = r;
        return saved;
    }
    return runTransaction(db, [&] {
        // These six values follow the SET order of the UPDATE, so the ID appended next binds its
        // WHERE.
        Params values{formatDate(f.date), f.department, f.person, Money::parseOrZero(f.amount), f.payMethod,
                      f.remark};
        Saved<SubsidyRow> out;
        if (id != 0) {
            values.emplace_back(static_cast<long long>(id));
            db.execute("UPDATE UYB SET YBDate = ?, DName = ?, PName = ?, M_YB = ?, MType = ?, Remark = ? "
                       "WHERE ID = ?",
                       values);
            out.row.id = id;
            return out;
        }
        out.row.number = NewNum(db, "UYB", session.loginDate);
        // A new row gets the login date text and the new number in front, then "否" for theDel and
        // the current user at the end: ten values in the INSERT's column order. An update leaves
        // these four columns untouched.
        values.insert(values.begin(), {session.loginDateText(), out.row.number});
        values.insert(values.end(), {"否", session.currentUser});
        out.row.id = db.insert("INSERT INTO UYB (theDate, theNum, YBDate, DName, PName, M_YB, MType, Remark, theDel, "
                               "UName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                               values);
        return out;
    });
}

std::optional<SubsidyForm> loadSubsidy(Database& db, std::int64_t id) {
    Query q = db.query("SELECT YBDate, DName, PName, M_YB, MType, Remark FROM UYB WHERE ID = ?",
                       {static_cast<long long>(id)});
    if (!q.next())
        return std::nullopt;
    SubsidyForm f;
    // A stored date that does not parse loads as a default Date instead of failing the load.
    f.date = parseDate(q.getText(0)).value_or(Date{});
    f.department = q.getText(1);
    f.person = q.getText(2);
    f.amount = q.getMoney(3).formatPlain();
    f.payMethod = q.getText(4);
    f.remark = q.getText(5);
    return f;
}

} // namespace korvane
