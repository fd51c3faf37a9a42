// Fuel-subsidy documents: an allowance paid to a person of a department,
// with no car. The entry form's four checks and its save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/access/session.h"
#include "core/db/database.h"
#include "core/text/dates.h"
#include "core/text/refusal.h"

namespace korvane {

struct SubsidyForm {
    Date date{};           // YBDate
    std::string department; // DName
    std::string person;     // PName
    std::string amount;     // M_YB as typed; a lone "-" is 0
    std::string payMethod;  // MType
    std::string remark;
};

// The four checks in their order, then the amount as a number.
Refusal checkSubsidy(const SubsidyForm& form);

struct SubsidyRow {
    std::int64_t id = 0;
    std::string number; // the new number; empty for a modification
};

// A new document (numbered with NewNum) when id is 0, else the document
// with that ID (its number, user and entry date kept).
Saved<SubsidyRow> saveSubsidy(Database& db, const Session& session, const SubsidyForm& form, std::int64_t id);

// The stored document, or nothing when no row has the ID.
std::optional<SubsidyForm> loadSubsidy(Database& db, std::int64_t id);

} // namespace korvane
