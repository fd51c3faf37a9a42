// Applications for a car: the entry form's checks and save, the approval
// and its cancellation, and the trip an approved application becomes.
//
// An application is entered (theSH '否', theYC '否'), approved (theSH '是',
// theSHR the approving user, SHDate the login date of the approval) and
// used (theYC '是', YCDate the trip's use date) when the trip made from it is
// saved. Cancelling an approval gives theSH '否' whatever theYC is; nothing
// sets theYC back. Only an application that is not approved may be modified
// or deleted.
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

// The fields of the entry form as typed.
struct ApplicationForm {
    Date applicationDate{};  // SQDate
    std::string kind;        // SQType
    std::string fleet;       // CDName
    std::string car;         // CarNum
    std::string driver;      // DName
    std::string department;  // PName
    std::string applicant;   // PrName
    std::string matter;      // DMemo
    std::string remark;
    std::string fromPlace;   // BName
    Date fromDate{};
    int fromHour = 9, fromMinute = 0;
    std::string destination; // MName
    std::string backPlace;   // FName
    Date backDate{};
    int backHour = 10, backMinute = 0;
};

// The checks of a save, in their order: the first refusal, its field named
// by column (BTime and FTime for the hours).
Refusal checkApplication(const ApplicationForm& form);

struct ApplicationRow {
    std::int64_t id = 0;
    std::string number; // the new number; empty for a modification
};

// Saves the form: a new application (numbered with NewNum, state entered)
// when id is 0, else the application with that ID, whose state columns stay
// as they are. Nothing is written on a refusal.
Saved<ApplicationRow> saveApplication(Database& db, const Session& session, const ApplicationForm& form,
                                      std::int64_t id);

// The stored application, or nothing when no row has the ID.
std::optional<ApplicationForm> loadApplication(Database& db, std::int64_t id);

inline constexpr const char* kApprovedNoModify = "申请单 已经 审核，不能修改！";
inline constexpr const char* kApprovedNoDelete = "申请单 已经 审核，不能删除！";
inline constexpr const char* kApprovedNoApprove = "申请单 已经 审核，不能审核！";

// The refusal (one of the three above) when the application is approved.
Refusal refuseIfApproved(Database& db, std::int64_t id, const char* message);

// The text message an approval sends the applicant.
struct SmsNotice {
    std::string phone;
    std::string message;
};

struct Approval : Refusal {
    // Set when the organisation sends approval notices and the applicant
    // has one phone of eleven characters; the approval is stored already.
    std::optional<SmsNotice> notice;
};

// Approves the application as the session's user on its login date;
// refused (nothing written) when it is approved already — also when another
// clerk approved it a moment ago.
Approval approveApplication(Database& db, const Session& session, std::int64_t id);
// Cancels the approval whatever the application's state; a used
// application stays used.
void cancelApproval(Database& db, std::int64_t id);

// The trip an application becomes: its fields, the start reading proposed
// for its car (and the return reading one more), the application's number;
// nothing when no row has the ID.
struct ApplicationTrip {
    std::string number;
    TripForm trip;
};
std::optional<ApplicationTrip> tripFromApplication(Database& db, std::int64_t id);

} // namespace korvane
