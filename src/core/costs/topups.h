// Fuel-card top-ups (加油卡储值单): money loaded onto a card. Saving one
// raises the card and every car bound to it; deleting it takes the amount
// back off. Top-ups are never modified.
#pragma once

#include <string>

#include "core/access/session.h"
#include "core/costs/costfields.h"
#include "core/db/database.h"
#include "core/text/dates.h"

namespace korvane {

struct TopUpForm {
    Date date{};           // CZDate
    std::string card;      // YNum
    std::string amount;    // M_CZ; "-" is 0
    std::string payMethod; // MType, may be empty
    std::string remark;
};

// Card, then amount; then the amount as a number.
Refusal checkTopUp(const TopUpForm& form);

// Raises the card and its cars, numbers and stores the document, in one
// transaction.
Saved<CostRow> saveTopUp(Database& db, const Session& session, const TopUpForm& form);

} // namespace korvane
