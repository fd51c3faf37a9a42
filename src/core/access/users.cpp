/*
 * Implements login, the user list, the permission editor and password changes over the SUser,
 * SLevel, SMenu and SUnit tables. Passwords are written only through hashPassword and checked only
 * through verifyPassword. Login collects the user's SLevel menu numbers and the three right words
 * into a Session, then adds the organisation row. addUser and modifyUser run their duplicate check
 * and their write inside runTransaction. savePermissions replaces the user's SLevel rows and
 * rights under one Transaction that is committed at the end.
 */
#include "core/access/users.h"

#include "core/access/password.h"
#include "core/files/ini.h"
#include "core/db/database.h"
#include "core/db/statements.h"
#include "core/db/textrules.h"
#include "core/text/pinyin.h"

#include <set>

namespace korvane {

namespace {

// The thePY column that addUser and modifyUser store comes from this.
std::string pinyinOf(std::string_view name) { return ChineseToPinyin(name, 2, 255); }

long long asParam(std::int64_t v) { return static_cast<long long>(v); }

} // namespace

std::vector<std::string> loginNames(Database& db) {
    std::vector<std::string> names;
    Query q = db.query("SELECT UName FROM SUser ORDER BY ID");
    while (q.next())
        names.push_back(q.getText(0));
    return names;
}

Organisation loadOrganisation(Database& db) {
    Organisation org;
    // Only the first SUnit row by ID is read. Without any row the Organisation keeps its empty
    // strings and false flags.
    Query q = db.query("SELECT UName, UTX, SMS1, SMS2, theSMS FROM SUnit ORDER BY ID LIMIT 1");
    if (q.next()) {
        org.name = q.getText(0);
        org.remindAtStart = q.getInt(1) != 0;
        org.smsAccount = q.getText(2);
        org.smsPassword = q.getText(3);
        org.smsEnabled = q.getInt(4) != 0;
    }
    return org;
}

LoginOutcome login(Database& db, std::string_view name, std::string_view password, const Date& today,
                   Session& session) {
    if (name.empty())
        return {false, kLoginNoName, LoginOutcome::Focus::Name};
    // Exactly one user of that name whose stored hash takes the password.
    int matched = 0;
    UserRow row;
    {
        Query q = db.query("SELECT ID, UPass, theM, theD, theE FROM SUser WHERE UName = ?", {name});
        while (q.next()) {
            if (!verifyPassword(q.getText(1), password))
                continue;
            ++matched;
            // Only the id and the three right words are used later, so the remark and pinyin
            // fields stay empty.
            row = {q.getInt(0), std::string(name), "", "", q.getText(2), q.getText(3), q.getText(4)};
        }
    }
    if (matched != 1)
        return {false, kLoginWrongPassword, LoginOutcome::Focus::Password};

    // The session is built aside and moved into the caller's only at the end, so a refused login
    // leaves the caller's session as it was.
    Session s;
    s.userId = row.id;
    s.currentUser = std::string(name);
    s.loginDate = today;
    {
        Query q = db.query("SELECT MNum FROM SLevel WHERE UID = ? ORDER BY MNum", {asParam(row.id)});
        while (q.next())
            s.granted.insert(q.getText(0));
    }
    // rightAllows refuses only the exact word "否", so an empty or other value grants the right.
    s.rightModify = rightAllows(row.m);
    s.rightDelete = rightAllows(row.d);
    s.rightExport = rightAllows(row.e);
    s.organisation = loadOrganisation(db);
    session = std::move(s);
    return {true, "", LoginOutcome::Focus::None};
}

std::string rememberedName(const std::filesystem::path& defaultsFile) {
    try {
        // Any std::exception while loading or reading gives an empty name instead of an error.
        return IniFile::load(defaultsFile).value("Default", "Text", "");
    } catch (const std::exception&) {
        return {};
    }
}

void rememberName(const std::filesystem::path& defaultsFile, std::string_view name) {
    // Unlike rememberedName, failures to load or save propagate to the caller.
    IniFile ini = IniFile::load(defaultsFile);
    ini.set("Default", "Text", name);
    ini.save(defaultsFile);
}

std::vector<UserRow> listUsers(Database& db) {
    std::vector<UserRow> rows;
    // ID follows the name order, so rows that sort as equal names keep a stable order.
    Query q = db.query("SELECT ID, UName, Remark, thePY, theM, theD, theE FROM SUser ORDER BY " +
                       orderByName("UName") + ", ID");
    while (q.next())
        rows.push_back({q.getInt(0), q.getText(1), q.getText(2), q.getText(3), q.getText(4), q.getText(5),
                        q.getText(6)});
    return rows;
}

Refusal addUser(Database& db, std::string_view name, std::string_view remark, std::string_view defaultPassword,
                std::int64_t* newId) {
    if (name.empty())
        return {kUserEmptyName, "UName"};
    // The duplicate check and the new row stand together (see hasSameKey).
    return runTransaction(db, [&]() -> Refusal {
        if (hasSameKey(db, "SUser", {"UName"}, {std::string(name)}))
            return {kUserDuplicate, "UName"};
        // A new user starts with all three rights set to "否".
        const std::int64_t id = db.insert("INSERT INTO SUser (UName, UPass, Remark, thePY, theM, theD, theE) "
                                          "VALUES (?, ?, ?, ?, '否', '否', '否')",
                                          {name, hashPassword(defaultPassword), remark, pinyinOf(name)});
        // newId may be null when the caller does not need the new id.
        if (newId)
            *newId = id;
        return {};
    });
}

Refusal modifyUser(Database& db, std::int64_t id, std::string_view name, std::string_view remark,
                   std::string_view defaultPassword) {
    if (name.empty())
        return {kUserEmptyName, "UName"};
    return runTransaction(db, [&]() -> Refusal {
        // Two users of one name would make the login ambiguous.
        if (hasSameKey(db, "SUser", {"UName"}, {std::string(name)}, id))
            return {kUserRenameDuplicate, "UName"};
        // Every modification stores a fresh hash of defaultPassword, so editing a user also resets
        // the password.
        db.execute("UPDATE SUser SET UName = ?, UPass = ?, Remark = ?, thePY = ? WHERE ID = ?",
                   {name, hashPassword(defaultPassword), remark, pinyinOf(name), asParam(id)});
        return {};
    });
}

std::int64_t userCount(Database& db) { return db.scalar("SELECT count(*) FROM SUser")->toInt(); }

Refusal userDeleteRefusal(Database& db, std::int64_t id, std::int64_t loggedInId) {
    // The last-user check comes first. With a single user, deleting oneself reports kUserLastOne
    // rather than kUserDeleteSelf.
    if (userCount(db) <= 1)
        return {kUserLastOne, {}};
    if (id == loggedInId)
        return {kUserDeleteSelf, {}};
    return {};
}

Refusal deleteUser(Database& db, std::int64_t id, std::int64_t loggedInId) {
    // The refusal is checked again here, so a caller that skipped userDeleteRefusal is still
    // refused. The user's SLevel rows are left in place.
    if (Refusal refusal = userDeleteRefusal(db, id, loggedInId); refusal.refused())
        return refusal;
    db.execute("DELETE FROM SUser WHERE ID = ?", {asParam(id)});
    return {};
}

Permissions loadPermissions(Database& db, std::int64_t userId) {
    Permissions p;
    std::set<std::string> granted;
    {
        Query q = db.query("SELECT MNum FROM SLevel WHERE UID = ?", {asParam(userId)});
        while (q.next())
            granted.insert(q.getText(0));
    }
    {
        Query q = db.query("SELECT MNum, MName FROM SMenu ORDER BY MNum");
        while (q.next()) {
            PermissionItem item{q.getText(0), q.getText(1), false};
            // SLevel numbers that have no SMenu row never appear in items, so savePermissions
            // drops them.
            item.granted = granted.count(item.mnum) > 0;
            p.items.push_back(std::move(item));
        }
    }
    // A missing user leaves all three rights false. Only the exact word "是" counts as granted
    // here.
    Query q = db.query("SELECT theM, theD, theE FROM SUser WHERE ID = ?", {asParam(userId)});
    if (q.next()) {
        p.modify = q.getText(0) == "是";
        p.remove = q.getText(1) == "是";
        p.exportRight = q.getText(2) == "是";
    }
    return p;
}

void savePermissions(Database& db, std::int64_t userId, const Permissions& permissions) {
    auto word = [](bool b) { return b ? "是" : "否"; };
    // The delete, the inserts and the update take effect together at commit.
    Transaction tx(db);
    db.execute("DELETE FROM SLevel WHERE UID = ?", {asParam(userId)});
    for (const auto& item : permissions.items)
        if (item.granted)
            db.execute("INSERT INTO SLevel (UID, MNum) VALUES (?, ?)", {asParam(userId), item.mnum.substr(0, 4)});
    db.execute("UPDATE SUser SET theM = ?, theD = ?, theE = ? WHERE ID = ?",
               {word(permissions.modify), word(permissions.remove), word(permissions.exportRight), asParam(userId)});
    tx.commit();
}

PasswordOutcome changePassword(Database& db, const Session& session, std::string_view oldPassword,
                               std::string_view newPassword, std::string_view confirmation) {
    // A missing user row and a wrong old password give the same answer.
    auto stored = db.scalar("SELECT UPass FROM SUser WHERE ID = ?", {asParam(session.userId)});
    if (!stored || !verifyPassword(stored->toText(), oldPassword))
        return {false, kPassOldWrong, PasswordOutcome::Focus::Old};
    // Same-as-old is tested before the confirmation. Old "a", new "a" and confirmation "b" gives
    // kPassSameAsOld. No length limit applies here.
    if (newPassword == oldPassword)
        return {false, kPassSameAsOld, PasswordOutcome::Focus::New};
    if (newPassword != confirmation)
        return {false, kPassMismatch, PasswordOutcome::Focus::Confirm};
    db.execute("UPDATE SUser SET UPass = ? WHERE ID = ?", {hashPassword(newPassword), asParam(session.userId)});
    return {true, kPassChanged, PasswordOutcome::Focus::None};
}

PasswordOutcome resetUserPassword(Database& db, std::string_view userName, std::string_view password) {
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so the total is in characters. "密码abc"
    // is 9 bytes but counts 5 against the limit of 12.
    std::size_t characters = 0;
    for (unsigned char c : password)
        characters += (c & 0xC0) != 0x80;
    if (characters > kLoginPasswordMaxLength)
        return {false, "密码不能超过 " + std::to_string(kLoginPasswordMaxLength) + " 个字符", PasswordOutcome::Focus::New};
    // The name as written, else the one user whose name differs only in
    // the case of Latin letters.
    auto id = db.scalar("SELECT ID FROM SUser WHERE UName = ?", {userName});
    if (!id) {
        // LIMIT 2 is enough to tell one match from several. A second match clears id, so an
        // ambiguous name is refused as if no such user existed.
        Query q = db.query("SELECT ID FROM SUser WHERE " + sameTextAnyCase("UName") + " LIMIT 2", {userName});
        if (q.next()) {
            id = q.getValue(0);
            if (q.next())
                id.reset();
        }
    }
    if (!id)
        return {false, "用户不存在：" + std::string(userName), PasswordOutcome::Focus::None};
    db.execute("UPDATE SUser SET UPass = ? WHERE ID = ?", {hashPassword(password), *id});
    return {true, "用户 " + std::string(userName) + " 的密码已重设", PasswordOutcome::Focus::None};
}

} // namespace korvane
