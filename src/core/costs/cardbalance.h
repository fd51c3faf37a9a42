// Fuel-card balances: each card's own balance (SCNum.theYE) and the balance
// its cars carry (SCar.YYE). Top-ups raise them, card refuels spend them,
// deleting either document gives the change back. Every change is relative
// ("theYE = theYE - ?") and runs inside the document's transaction, with the
// card's lock held until the commit, so that a balance check and the change
// it allows stand together even when two clerks use one card at once.
#pragma once

#include <optional>
#include <string>

#include "core/db/database.h"
#include "core/text/money.h"

namespace korvane {

// The card's balance; nothing when the card is not in the register or has
// no balance.
std::optional<Money> cardBalance(Database& db, const std::string& card);

// Inside a transaction: holds the card's lock until the commit. Read a
// balance after this to decide on a change.
void lockCard(Database& db, const std::string& card);

// A card refuel: the card and the refuelled car (by its number) change by
// delta (negative spends). Takes the card's lock.
void changeRefuelBalances(Database& db, const std::string& card, const std::string& car, Money delta);

// A top-up: the card and every car bound to it change by delta. Takes the
// card's lock.
void changeTopUpBalances(Database& db, const std::string& card, Money delta);

} // namespace korvane
