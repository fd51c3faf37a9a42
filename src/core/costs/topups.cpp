/*
 * Validates and stores a fuel-card top-up. checkTopUp refuses an empty card, then an empty amount,
 * then an amount that does not read as money, and saveTopUp runs that check before a transaction
 * that changes the balances, takes a UCZ number and inserts the row.
 */
#include "core/costs/topups.h"

#include "core/costs/cardbalance.h"
#include "core/data/services.h"
#include "core/text/textchecks.h"

namespace korvane {

Refusal checkTopUp(const TopUpForm& f) {
    if (f.card.empty())
        return {emptyChoice("加油卡号"), "YNum"};
    if (f.amount.empty())
        return {"储值金额 不能为空！请录入 金额！", "M_CZ"};
    return readAmount(f.amount, "储值金额", "M_CZ").refusal;
}

Saved<CostRow> saveTopUp(Database& db, const Session& session, const TopUpForm& f) {
    Saved<CostRow> saved;
    if (Refusal r = checkTopUp(f); r.refused()) {
        // Saved<CostRow> has Refusal as a base, so the check's refusal is copied into it and
        // returned with no row written.
        static_cast<Refusal&>(saved) = r;
        return saved;
    }
    const Money amount = Money::parseOrZero(f.amount); // a lone "-" is 0
    const std::string date = formatDate(f.date);
    return runTransaction(db, [&] {
        Saved<CostRow> out;
        // The balances change first, inside the same transaction as the numbering and the insert;
        // CarNum and DName are stored empty.
        changeTopUpBalances(db, f.card, amount);
        out.row.number = NewNum(db, "UCZ", session.loginDate);
        out.row.id = db.insert("INSERT INTO UCZ (theDate, theNum, CZDate, CarNum, DName, M_CZ, MType, Remark, "
                               "theDel, UName, YNum) VALUES (?, ?, ?, '', '', ?, ?, ?, '否', ?, ?)",
                               {session.loginDateText(), out.row.number, date, amount, f.payMethod, f.remark,
                                session.currentUser, f.card});
        return out;
    });
}

} // namespace korvane
