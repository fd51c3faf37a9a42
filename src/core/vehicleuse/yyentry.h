// Operation documents: one commercial run of a car for a customer, with its
// fare, every cost and the trip's readings and times. The entry form's
// checks and save; the proposals for a chosen car, which follow the car's
// operation documents only (their reading chain is not the vehicle-use one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/access/session.h"
#include "core/db/database.h"
#include "core/text/dates.h"
#include "core/text/refusal.h"
#include "core/vehicleuse/ddentry.h"

namespace korvane {

// The fields of the form as typed; empty amounts are saved as 0.
struct OperationForm {
    Date date{};              // YYDate
    std::string type;         // YYType
    std::string fleet;        // CDName
    std::string car;          // CarNum
    std::string driver;       // DName
    std::string customer;     // GName
    std::string goods;        // HName
    std::string fare;         // M_YF
    std::string payMethod;    // MType
    std::string fuel;         // M_RY
    std::string tolls;        // M_GL
    std::string parking;      // M_TC
    std::string wash;         // M_XC
    std::string etc;          // M_ETC
    std::string upkeep;       // M_WB
    std::string lodging;      // M_ZS
    std::string meals;        // M_CY
    std::string other;        // M_QT
    std::string explanation;  // DQT
    std::string remark;
    std::string fromPlace;    // BName
    Date fromDate{};
    int fromHour = 9, fromMinute = 0;
    std::string startReading; // BCount
    std::string destination;  // MName
    std::string backPlace;    // FName
    Date backDate{};
    int backHour = 10, backMinute = 0;
    std::string returnReading; // FCount
};

// The checks of a save, in their order, then the amounts and readings as
// numbers: the first refusal, its field named by column.
Refusal checkOperation(const OperationForm& form);

struct OperationRow {
    std::int64_t id = 0;
    std::string number; // the new number; empty for a modification
};

// Saves the form: a new document (numbered with NewNum) when id is 0, else
// the document with that ID; the car's cost per kilometre is read at the
// save. Nothing is written on a refusal.
Saved<OperationRow> saveOperation(Database& db, const Session& session, const OperationForm& form, std::int64_t id);

// The stored document, or nothing when no row has the ID.
std::optional<OperationForm> loadOperation(Database& db, std::int64_t id);

// What choosing a car proposes for a new operation document: the return
// reading and the driver of the car's latest live operation document.
CarProposal proposeForOperationCar(Database& db, const std::string& car);

} // namespace korvane
