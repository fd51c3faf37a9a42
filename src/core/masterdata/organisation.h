// The organisation settings (单位设置): the one row of SUnit with the
// organisation's name, the start-up reminder switch and the SMS gateway
// account with its approval-notice switch. The program reads them at login
// (loadOrganisation, core/access/users.h, which also reads them for the
// settings dialog); a change takes effect when the program starts again.
#pragma once

#include "core/access/session.h"
#include "core/db/database.h"
#include "core/text/refusal.h"

namespace korvane {

// What the fields of the settings dialog take, in characters.
inline constexpr int kOrganisationNameLength = 40;
inline constexpr int kSmsAccountLength = 12;
inline constexpr int kSmsPasswordLength = 12;

inline constexpr const char* kOrganisationNameEmpty = "单位名称 不能为空！";
inline constexpr const char* kOrganisationSaved = "单位名称 保存成功，请重新登录！";

// Stores the settings in every row of SUnit (the table has one). An empty
// name is refused (field UName) and nothing is written. The SMS password is
// stored as typed: the gateway's signature needs it, so it cannot be hashed
// (the file book's encryption protects it).
Refusal saveOrganisationSettings(Database& db, const Organisation& settings);

} // namespace korvane
