// Login, the user list, the permission editor and the change of one's own
// password. The windows show the texts these services return.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/access/session.h"
#include "core/access/password.h"
#include "core/text/refusal.h"

namespace korvane {

class Database;
class HomeFolder;

// ---- login

// User names for the login box, in the table's own order.
std::vector<std::string> loginNames(Database& db);

// The text of a refused login, empty when it succeeded.
struct LoginOutcome {
    bool ok = false;
    std::string message;
    enum class Focus { None, Name, Password } focus = Focus::None;
};

inline constexpr const char* kLoginNoName = "用户名 不能为空！请选择 用户名！";
inline constexpr const char* kLoginWrongPassword = "密码错误，请重新录入密码！";

// Checks the name and password against the stored hash; on success fills the
// session (user, login date, rights, granted menu items, organisation).
LoginOutcome login(Database& db, std::string_view name, std::string_view password, const Date& today,
                   Session& session);

Organisation loadOrganisation(Database& db);

// The last login name, kept in myDefault.ini ([Default] Text=...).
std::string rememberedName(const std::filesystem::path& defaultsFile);
void rememberName(const std::filesystem::path& defaultsFile, std::string_view name);

// ---- users

struct UserRow {
    std::int64_t id = 0;
    std::string name;
    std::string remark;
    std::string py;
    std::string m, d, e; // "是" / "否"
};

// The user list, ordered by name.
std::vector<UserRow> listUsers(Database& db);

inline constexpr const char* kUserEmptyName = "用户名 不能为空！请重新录入！";
inline constexpr const char* kUserDuplicate = "用户名 添加重复！";
inline constexpr const char* kUserLastOne = "用户只有一个了，不能删除！";
inline constexpr const char* kUserRenameDuplicate = "用户名 与其他用户重复！请重新录入！";
inline constexpr const char* kUserDeleteSelf = "不能删除当前登录的用户！";

// Each returns its refusal (the name field takes the focus), or none when
// the change was stored.
// A new user gets the default password and no right; a modified user gets
// the default password again. No two users have the same name, the case of
// Latin letters aside.
Refusal addUser(Database& db, std::string_view name, std::string_view remark, std::string_view defaultPassword,
                std::int64_t* newId = nullptr);
Refusal modifyUser(Database& db, std::int64_t id, std::string_view name, std::string_view remark,
                   std::string_view defaultPassword);
std::int64_t userCount(Database& db);
// Why the user cannot be deleted, or empty: the last remaining user cannot,
// nor can the one logged in (either would lock the office out). The user
// list asks this before it asks for confirmation.
Refusal userDeleteRefusal(Database& db, std::int64_t id, std::int64_t loggedInId);
// Deletes the user unless refused. His granted menu items stay in SLevel:
// ids are never reused, so they can never pass to another user.
Refusal deleteUser(Database& db, std::int64_t id, std::int64_t loggedInId);

// ---- permissions

struct PermissionItem {
    std::string mnum;
    std::string mname;
    bool granted = false;
    // The text of the check list: "0000&文件 用户管理".
    std::string label() const { return mnum + "&" + mname; }
};

struct Permissions {
    std::vector<PermissionItem> items; // the whole catalogue in menu order
    bool modify = false;
    bool remove = false;
    bool exportRight = false;
};

Permissions loadPermissions(Database& db, std::int64_t userId);
// Replaces the user's granted items and rights in one transaction.
void savePermissions(Database& db, std::int64_t userId, const Permissions& permissions);

// ---- own password

inline constexpr const char* kPassOldWrong = "原密码 错误，请重新录入！";
inline constexpr const char* kPassSameAsOld = "新密码 与 原密码 一样，请重新录入！";
inline constexpr const char* kPassMismatch = "新密码 与 确认密码 不一致，请重新录入！";
inline constexpr const char* kPassChanged = "密码修改 保存成功！请重新登录软件！";

struct PasswordOutcome {
    bool ok = false;
    std::string message;
    enum class Focus { None, Old, New, Confirm } focus = Focus::None;
};

// Checks in order: the old password against the stored hash, new equal to
// old, new equal to its confirmation; then stores the new password's hash.
PasswordOutcome changePassword(Database& db, const Session& session, std::string_view oldPassword,
                               std::string_view newPassword, std::string_view confirmation);

// Sets a user's password without the old one (korvane-admin reset-password,
// for a forgotten administrator password). Refuses a password longer than
// the login field takes, and a name no user has (focus None).
PasswordOutcome resetUserPassword(Database& db, std::string_view userName, std::string_view password);

} // namespace korvane
