// The sample book: a small fictional vehicle office (its cars, drivers,
// staff, reference lists and a month of documents of every kind) put into
// an empty book, so that a new user can open every window and find rows in
// it. Everything goes through the registers' and the documents' own save
// services — numbers, card balances, approvals and repair lines come out as
// a clerk's entries would — in one transaction.
#pragma once

#include <string_view>

#include "core/db/database.h"
#include "core/text/dates.h"
#include "core/text/refusal.h"

namespace korvane {

inline constexpr const char* kSampleBookNotEmpty =
    "账本中已有车辆、驾驶员、人员或单据，示例数据只能填入新建的账本！";

// Fills an empty book. The documents are dated in the calendar month before
// `runDay`; the due dates of some cars and one driver fall within the three
// months after it, so that the reminders have something to show. A book
// that holds a car, driver, person or document already is refused with
// kSampleBookNotEmpty and left as it was. Besides the administrator the
// office has a dispatcher, 李文静, with the given password and the rights of
// a clerk who enters documents (no deletion, no user management).
Refusal fillSampleBook(Database& db, const Date& runDay, std::string_view clerkPassword);

inline constexpr const char* kSampleClerk = "李文静";

} // namespace korvane
