// The rules of the vehicle-use entry form: proposals when a car is chosen,
// the checks of a save in their order, the computed columns, and the save
// itself (with the application it was made from, in one transaction).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/access/session.h"
#include "core/db/database.h"
#include "core/text/dates.h"
#include "core/text/money.h"

namespace korvane {

// The fields of the form as typed.
struct TripForm {
    Date useDate{};
    std::string kind;       // DDType
    std::string fleet;      // CDName
    std::string car;        // CarNum
    std::string driver;     // DName
    std::string department; // PName
    std::string user;       // PrName
    std::string matter;     // DMemo
    std::string tolls, parking, other; // M_GL, M_TC, M_QT as typed
    std::string explanation; // DQT
    std::string remark;
    std::string fromPlace;  // BName
    Date fromDate{};
    int fromHour = 9, fromMinute = 0;
    std::string startReading; // BCount as typed
    std::string destination;  // MName
    std::string backPlace;    // FName
    Date backDate{};
    int backHour = 10, backMinute = 0;
    std::string returnReading; // FCount as typed
};

// The control a refused save puts the focus on.
enum class TripField {
    None, Kind, Fleet, Car, Driver, Department, User, Matter, FromPlace, StartReading, Destination,
    BackPlace, ReturnReading, FromDate, FromHour, BackHour, Tolls, Parking, Other,
};

struct TripCheck {
    std::string message; // empty when the form may be saved
    TripField focus = TripField::None;
};

// The checks of a save, in their order; the first failure is returned.
TripCheck checkTrip(const TripForm& form);
// The checks of a departure and a return: with orderChecks, the return
// date not before the departure date and, on one day, the return hour not
// before the departure hour; always, the return later than the departure to
// the minute.
TripCheck checkTripTimes(const Date& fromDate, int fromHour, int fromMinute, const Date& backDate, int backHour,
                         int backMinute, bool orderChecks);

// What choosing a car proposes for a new document.
struct CarProposal {
    std::string startReading; // the car's last return reading, "0" without one
    std::string driver;       // the car's last driver, empty without one
};
CarProposal proposeForCar(Database& db, const std::string& car);

// "hh:mm" of an hour and minute.
std::string tripTime(int hour, int minute);
// A typed reading as a whole number of the column's 32-bit range; nothing
// for an empty text, a text that is no whole number, or one out of range.
std::optional<long long> tripReading(const std::string& text);
// The column of the field a refused trip time focuses: BDate, BTime or FTime.
std::string tripTimeColumn(TripField field);
// An amount as an entry field shows it: two decimals, more only when the
// stored amount has them (the field gives back exactly what it got).
std::string fieldAmount(Money m);

struct TripSaved {
    std::int64_t id = 0;
    std::string number; // the new number; empty for a modification
};

// Saves the form: a new document when id is 0 (numbered with NewNum for the
// login date), else the document with that ID. When sourceApplication is
// set, that application is marked used in the same transaction. Refuses a
// form that fails its checks, and typed numbers that are not numbers, with
// TripError naming the field; nothing is written then.
TripSaved saveTrip(Database& db, const Session& session, const TripForm& form, std::int64_t id,
                   const std::string& sourceApplication = {});

// The refusal of a trip made from an application that is no longer
// approved and waiting for its trip.
inline constexpr const char* kApplicationNotWaiting =
    "申请单 已经 用车、取消审核或删除，不能再用车！";

class TripError : public std::runtime_error {
public:
    TripError(const std::string& message, TripField focus) : std::runtime_error(message), focus_(focus) {}
    TripField focus() const { return focus_; }

private:
    TripField focus_;
};

// The stored document, or nothing when no live or deleted row has the ID.
std::optional<TripForm> loadTrip(Database& db, std::int64_t id);

} // namespace korvane
