// The expiry reminders: cars whose inspection, insurance, maintenance or
// operating permit falls due, and drivers whose licence does, within a date
// range (the login date to three months later at first). Each reminder is a
// list of the list engine over the car or driver register; its due dates are
// moved on one at a time or, for every listed row, by a number of years.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/access/session.h"
#include "core/data/doclist.h"
#include "core/db/database.h"
#include "core/text/dates.h"
#include "core/text/refusal.h"

namespace korvane {

// "批量增加一年 &P": every listed due date moves on by years.
struct ReminderBatch {
    std::string_view caption;
    int years;
};

struct Reminder {
    std::string_view windowClass;  // TfrmTX_NJ ...
    std::string_view caption;      // "年检到期提醒"
    std::string_view table;        // SCar or SDri
    std::string_view dueColumn;    // BDate ...
    std::string_view dueHeading;   // "年检到期"
    std::string_view nameCaption;  // the modify dialog's name label: "车  牌  号：" or "驾驶人员："
    std::string_view modifyItem;   // "修改年检日期 &M"
    std::string_view dialogTitle;  // "车辆年检到期日期修改"
    std::vector<ReminderBatch> batches;
    DocKind list;                  // the window's list, its range filter first

    bool drivers() const { return table == "SDri"; }
};

// The five reminders in the order of their menu: inspection, insurance,
// maintenance, operating permit, licence.
const std::vector<Reminder>& reminders();
const Reminder* findReminder(std::string_view windowClass);

// The ids of a reminder list's actions: "modify", then "batch0", "batch1".
inline constexpr std::string_view kModifyDueAction = "modify";
std::string_view batchActionId(std::size_t index); // index < 3

// The date the modify dialog proposes: the due date twelve months on (29
// February to 28 February); the login date when the row has no due date.
Date proposedDueDate(const std::string& due, const Date& login);
// The row's name (plate or driver) and due date as stored.
struct DueRow {
    std::string name;
    std::string due;
};
DueRow dueRow(Database& db, const Reminder& reminder, std::int64_t id);
// Stores a new due date for one car or driver.
void setDueDate(Database& db, const Reminder& reminder, std::int64_t id, const Date& due);
// Moves every row the filter lists on by years, in one transaction. A due
// date that is no date refuses the whole batch, naming the car or driver,
// and nothing moves.
Refusal moveDueDates(Database& db, const Reminder& reminder, const Filter& filter, int years);

// The windows the start-up check opens, in their order: each reminder with
// something due from the login date to three months later (licences,
// maintenance, insurance, inspection, operating permits), then "TfrmSQ_Q"
// when the logged-in user has approved applications not yet used.
std::vector<std::string_view> myTX(Database& db, const Session& session);

} // namespace korvane
