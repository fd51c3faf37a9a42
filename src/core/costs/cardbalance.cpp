/*
 * Reads a fuel card's balance and applies relative changes to the card and its cars. The card's
 * lock is taken before both updates, so concurrent changes to one card queue up.
 */
#include "core/costs/cardbalance.h"

namespace korvane {

std::optional<Money> cardBalance(Database& db, const std::string& card) {
    // When several SCNum rows carry the card number, the row with the lowest ID decides.
    auto v = db.scalar("SELECT theYE FROM SCNum WHERE theNum = ? ORDER BY ID LIMIT 1", {card});
    if (!v || v->isNull())
        return std::nullopt;
    // The column holds Money's raw integer, not a decimal amount.
    return Money::fromRaw(v->toInt());
}

void lockCard(Database& db, const std::string& card) { db.lockUntilCommit("fuel card " + card); }

// An empty balance counts as 0, so that the first top-up of a new card
// gives it a balance.
void changeRefuelBalances(Database& db, const std::string& card, const std::string& car, Money delta) {
    lockCard(db, card);
    // Only the car with that number changes; a top-up instead changes every car whose YNum is the
    // card.
    db.execute("UPDATE SCar SET YYE = COALESCE(YYE, 0) + ? WHERE theNum = ?", {delta, car});
    db.execute("UPDATE SCNum SET theYE = COALESCE(theYE, 0) + ? WHERE theNum = ?", {delta, card});
}

void changeTopUpBalances(Database& db, const std::string& card, Money delta) {
    lockCard(db, card);
    db.execute("UPDATE SCar SET YYE = COALESCE(YYE, 0) + ? WHERE YNum = ?", {delta, card});
    db.execute("UPDATE SCNum SET theYE = COALESCE(theYE, 0) + ? WHERE theNum = ?", {delta, card});
}

} // namespace korvane
