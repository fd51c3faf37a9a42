// Who is logged in, since when, and what the login allows.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "core/access/menu.h"
#include "core/text/dates.h"

namespace korvane {

// The organisation row (SUnit), read once after login.
struct Organisation {
    std::string name;
    bool remindAtStart = false;
    std::string smsAccount;
    std::string smsPassword;
    bool smsEnabled = false;
};

struct Session {
    std::int64_t userId = 0;
    std::string currentUser;
    Date loginDate{};                 // the entry and numbering date of every document
    bool rightModify = false;
    bool rightDelete = false;
    bool rightExport = false;
    std::set<std::string> granted;    // menu numbers of SLevel
    Organisation organisation;

    std::string loginDateText() const { return formatDate(loginDate); }
    MenuVisibility visibility() const { return MenuVisibility(granted); }
};

// A right is refused only by the exact word "否".
inline bool rightAllows(const std::string& value) { return value != "否"; }

} // namespace korvane
