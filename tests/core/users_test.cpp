/*
 * Tests the account functions on a fresh book: login and the session it fills, the remembered
 * login name, adding, modifying and deleting users, per-user menu grants and the three rights, and
 * changing one's own password. Each test starts with the administrator as the only user; he logs
 * in with an empty password and holds every item of the permission catalogue. The fixture's
 * helpers add users with one fixed password and read SUser and SLevel directly, so the tests check
 * the stored rows as well as the returned messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "core/access/menu.h"
#include "core/access/users.h"
#include "core/schema/schema.h"
#include "support.h"

using namespace korvane;

namespace {

// A fixed login date makes the session's login date text predictable (2024-03-15).
const Date kToday{2024, 3, 15};
// addUser and modifyUser both take this as the password the account gets, so the tests log in with
// it after either call.
const std::string kDefaultPassword = "271828";

class UsersTest : public korvane::testing::BookTest {
protected:
    // Expects an empty message, meaning accepted. The id comes back through the out-parameter and
    // stays 0 if the add is refused.
    std::int64_t add(const std::string& name, const std::string& remark = "") {
        std::int64_t id = 0;
        EXPECT_EQ(addUser(db, name, remark, kDefaultPassword, &id).message, "");
        return id;
    }
    std::int64_t adminId() { return db.scalar("SELECT ID FROM SUser WHERE UName = ?", {kAdminUserName})->toInt(); }
    // The menu numbers (MNum) that SLevel grants to the user id, as a set, so their order does not
    // matter.
    std::set<std::string> granted(std::int64_t id) {
        std::set<std::string> out;
        Query q = db.query("SELECT MNum FROM SLevel WHERE UID = ?", {static_cast<long long>(id)});
        while (q.next())
            out.insert(q.getText(0));
        return out;
    }
    std::int64_t users() { return db.scalar("SELECT count(*) FROM SUser")->toInt(); }
    // Logs in with a throwaway session and reports only whether the login succeeded.
    bool logsIn(const std::string& name, const std::string& password) {
        Session s;
        return login(db, name, password, kToday, s).ok;
    }
};

} // namespace

// ---- login

TEST_F(UsersTest, LoginChecksNameThenPassword) {
    // An empty name is refused with the name message before the password is looked at. An unknown
    // name, or one with a trailing space (names are not trimmed), gets the same wrong-password
    // message and focus as a real wrong password.
    struct Case {
        std::string name, password;
        bool ok;
        std::string message;
        LoginOutcome::Focus focus;
    } cases[] = {
        {kAdminUserName, "", true, "", LoginOutcome::Focus::None}, // the initial empty password
        {kAdminUserName, "x", false, kLoginWrongPassword, LoginOutcome::Focus::Password},
        {"", "", false, kLoginNoName, LoginOutcome::Focus::Name},
        {"", "x", false, kLoginNoName, LoginOutcome::Focus::Name},
        {"无此人", "", false, kLoginWrongPassword, LoginOutcome::Focus::Password},
        {"系统管理员 ", "", false, kLoginWrongPassword, LoginOutcome::Focus::Password},
    };
    // Each login gets a fresh session marked "before", so the check can tell whether a refused
    // login wrote into it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + "/" + c.password);
        Session s;
        s.currentUser = "before";
        LoginOutcome out = login(db, c.name, c.password, kToday, s);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(out.focus, c.focus);
        if (!c.ok) {
            EXPECT_EQ(s.currentUser, "before"); // a refused login leaves the session alone
            continue;
        }
        EXPECT_EQ(s.currentUser, kAdminUserName);
        EXPECT_EQ(s.userId, adminId());
        EXPECT_EQ(s.loginDateText(), "2024-03-15");
        EXPECT_EQ(s.organisation.name, kDefaultOrgName);
        // The administrator's session has all three rights and one granted entry per catalogue
        // item.
        EXPECT_TRUE(s.rightModify && s.rightDelete && s.rightExport);
        EXPECT_EQ(s.granted.size(), permissionCatalogue().size());
    }
}

TEST_F(UsersTest, LoginFillsRightsAndGrantedItems) {
    std::int64_t id = add("张三");
    // Grants only item 0802 and the modify right, and leaves delete and export off.
    Permissions p = loadPermissions(db, id);
    for (auto& item : p.items)
        item.granted = item.mnum == "0802";
    p.modify = true;
    savePermissions(db, id, p);

    Session s;
    ASSERT_TRUE(login(db, "张三", kDefaultPassword, kToday, s).ok);
    EXPECT_EQ(s.userId, id);
    EXPECT_EQ(s.granted, std::set<std::string>{"0802"});
    EXPECT_TRUE(s.rightModify);
    EXPECT_FALSE(s.rightDelete);
    EXPECT_FALSE(s.rightExport);
    // Besides what every login sees, only the fuel-subsidy menu shows, with
    // its query item alone.
    MenuVisibility v = s.visibility();
    const auto& tree = menuTree();
    // The loop checks 12 top menus. Top menu 8 shows only because of the 0802 grant; every other
    // top menu shows exactly when its startVisible flag is set.
    for (int top = 0; top < 12; ++top)
        EXPECT_EQ(v.topVisible(top), top == 8 || tree[top].startVisible) << top;
    ASSERT_EQ(tree[8].caption, "油补【&A】");
    // Inside menu 8 only item 2 is visible, which is the item granted as 0802.
    for (int item = 0; item < static_cast<int>(tree[8].items.size()); ++item)
        EXPECT_EQ(v.visible(menuNumber(8, item)), item == 2) << item;
    EXPECT_EQ(tree[8].items[2].caption, "油补单查询 &Q");
}

// The same stored value goes into theE and theD, which the test reads back as the export and
// delete rights. An empty string, NULL and "否 " with a trailing space therefore allow the right at
// login but leave the editor's box unticked. theM is never written, so the new user's modify right
// stays refused.
TEST_F(UsersTest, OnlyTheExactWordNoRefusesARight) {
    // The login refuses only "否"; the permission editor ticks only "是".
    struct Case {
        Value stored;
        bool loginAllows;
        bool editorTicks;
    } cases[] = {
        {"否", false, false}, {"是", true, true}, {"", true, false}, {nullptr, true, false}, {"否 ", true, false},
    };
    std::int64_t id = add("王五");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toText());
        db.execute("UPDATE SUser SET theE = ?, theD = ? WHERE ID = ?", {c.stored, c.stored, static_cast<long long>(id)});
        Session s;
        ASSERT_TRUE(login(db, "王五", kDefaultPassword, kToday, s).ok);
        EXPECT_EQ(s.rightExport, c.loginAllows);
        EXPECT_EQ(s.rightDelete, c.loginAllows);
        EXPECT_FALSE(s.rightModify);
        Permissions p = loadPermissions(db, id);
        EXPECT_EQ(p.exportRight, c.editorTicks);
        EXPECT_EQ(p.remove, c.editorTicks);
    }
}

// A missing defaults file gives an empty name. Saving the name writes a [Default] section and
// keeps the [Other] section written before, and quotes in the name come back unchanged.
TEST_F(UsersTest, RememberedNameRoundTrip) {
    const auto file = home.defaultsFile();
    EXPECT_EQ(rememberedName(file), "");
    {
        std::ofstream out(file);
        out << "[Other]\nKey=1\n";
    }
    rememberName(file, "系统管理员");
    EXPECT_EQ(rememberedName(file), "系统管理员");
    rememberName(file, "O'Neil \"x\"");
    EXPECT_EQ(rememberedName(file), "O'Neil \"x\"");
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Default]"), std::string::npos) << text;
    EXPECT_NE(text.find("Key=1"), std::string::npos) << text; // other sections survive
}

// ---- users

TEST_F(UsersTest, NewUserHasTheDefaultPasswordAndNoRights) {
    // A new user gets the initials LS from 李四, the rights 否否否, and the last place among the login
    // names.
    std::int64_t id = add("李四", "司机班");
    auto list = listUsers(db);
    auto it = std::find_if(list.begin(), list.end(), [&](const UserRow& r) { return r.id == id; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->name, "李四");
    EXPECT_EQ(it->remark, "司机班");
    EXPECT_EQ(it->py, "LS");
    EXPECT_EQ(it->m + it->d + it->e, "否否否");
    EXPECT_EQ(loginNames(db).back(), "李四");

    // The new account's password is the one given to addUser, so an empty password is refused.
    EXPECT_FALSE(logsIn("李四", ""));
    Session s;
    ASSERT_TRUE(login(db, "李四", "271828", kToday, s).ok);
    EXPECT_TRUE(s.granted.empty());
    EXPECT_FALSE(s.rightModify || s.rightDelete || s.rightExport);
    // The password is kept only as a hash.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SUser WHERE UPass = '271828'")->toInt(), 0);
}

// After the user sets his own password "secret", modifyUser puts the given password back, and
// "secret" no longer logs in.
TEST_F(UsersTest, EditingAUserResetsHisPassword) {
    std::int64_t id = add("赵六", "旧");
    Session s;
    ASSERT_TRUE(login(db, "赵六", kDefaultPassword, kToday, s).ok);
    ASSERT_TRUE(changePassword(db, s, kDefaultPassword, "secret", "secret").ok);
    ASSERT_TRUE(logsIn("赵六", "secret"));

    EXPECT_EQ(modifyUser(db, id, "赵六", "新备注", kDefaultPassword).message, "");
    EXPECT_FALSE(logsIn("赵六", "secret"));
    EXPECT_TRUE(logsIn("赵六", kDefaultPassword));
    // A rename recomputes the initials.
    EXPECT_EQ(modifyUser(db, id, "钱七", "新备注", kDefaultPassword).message, "");
    auto list = listUsers(db);
    auto it = std::find_if(list.begin(), list.end(), [&](const UserRow& r) { return r.id == id; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->name + "|" + it->remark + "|" + it->py, "钱七|新备注|QQ");
}

TEST_F(UsersTest, EmptyAndDuplicateNames) {
    std::int64_t id = add("张三");
    const auto before = users();
    // Empty and duplicate names are refused, and the user count shows that no row was added.
    EXPECT_EQ(addUser(db, "", "x", kDefaultPassword).message, kUserEmptyName);
    EXPECT_EQ(addUser(db, "张三", "x", kDefaultPassword).message, kUserDuplicate);
    EXPECT_EQ(addUser(db, kAdminUserName, "", kDefaultPassword).message, kUserDuplicate);
    EXPECT_EQ(users(), before);
    EXPECT_EQ(modifyUser(db, id, "", "x", kDefaultPassword).message, kUserEmptyName);
    // Two users of one name would make the login ambiguous: a rename to
    // another user's name is refused, whatever the case of its Latin letters.
    add("Bob");
    // A rename to another user's name gets its own message, kUserRenameDuplicate, and "bOB" counts
    // as "Bob". Keeping one's own name, or a longer name that contains it, is accepted.
    struct Rename {
        std::string name;
        std::string refusal;
    } renames[] = {{kAdminUserName, kUserRenameDuplicate},
                   {"Bob", kUserRenameDuplicate},
                   {"bOB", kUserRenameDuplicate},
                   {"张三", ""},  // his own name
                   {"张三丰", ""}};
    for (const auto& r : renames) {
        EXPECT_EQ(modifyUser(db, id, r.name, "", kDefaultPassword).message, r.refusal) << r.name;
        // A refused rename leaves the stored name 张三.
        EXPECT_EQ(db.scalar("SELECT UName FROM SUser WHERE ID = ?", {static_cast<long long>(id)})->toText(),
                  r.refusal.empty() ? r.name : std::string("张三"))
            << r.name;
        // Each accepted rename is undone so that the next case starts again from 张三.
        if (r.refusal.empty()) {
            ASSERT_EQ(modifyUser(db, id, "张三", "", kDefaultPassword).message, "");
        }
    }
    // After all the renames, the administrator's name is still held by one row only.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM SUser WHERE UName = ?", {kAdminUserName})->toInt(), 1);
}

// Quotes, % and ; in the name and password are stored and compared as plain text. The prefix
// O'Neil does not log in, and the count of 2 is the administrator plus this user.
TEST_F(UsersTest, NamesAndPasswordsWithQuotesAreText) {
    const std::string name = "O'Neil\"%;";
    std::int64_t id = add(name, "a'b");
    EXPECT_TRUE(logsIn(name, kDefaultPassword));
    EXPECT_FALSE(logsIn("O'Neil", kDefaultPassword));
    EXPECT_EQ(addUser(db, name, "", kDefaultPassword).message, kUserDuplicate);
    Session s;
    ASSERT_TRUE(login(db, name, kDefaultPassword, kToday, s).ok);
    ASSERT_TRUE(changePassword(db, s, kDefaultPassword, "p' OR '1'='1", "p' OR '1'='1").ok);
    EXPECT_TRUE(logsIn(name, "p' OR '1'='1"));
    EXPECT_FALSE(logsIn(name, kDefaultPassword));
    EXPECT_EQ(users(), 2);
    EXPECT_NE(id, 0);
}

// userDeleteRefusal returns the message that deleteUser would give, without deleting anything. The
// last argument is the id of the logged-in user, and 0 stands for no one logged in.
TEST_F(UsersTest, NeitherTheLastUserNorTheOneLoggedInCanBeDeleted) {
    const std::int64_t admin = adminId();
    Session s;
    ASSERT_TRUE(login(db, kAdminUserName, "", kToday, s).ok);
    ASSERT_EQ(s.userId, admin);
    EXPECT_EQ(userCount(db), 1);
    // With one user left, the last-user refusal comes first, even with no one logged in.
    EXPECT_EQ(userDeleteRefusal(db, admin, 0).message, kUserLastOne);
    EXPECT_EQ(deleteUser(db, admin, 0).message, kUserLastOne);
    EXPECT_EQ(users(), 1);

    // With a second user the one logged in still cannot delete himself:
    // the only administrator would lock the office out.
    std::int64_t other = add("张三");
    // The administrator's grants are recorded now so the test can show that deleting another user
    // leaves them alone.
    const auto adminGrants = granted(admin);
    EXPECT_EQ(userDeleteRefusal(db, admin, s.userId).message, kUserDeleteSelf);
    EXPECT_EQ(deleteUser(db, admin, s.userId).message, kUserDeleteSelf);
    EXPECT_EQ(users(), 2);
    EXPECT_TRUE(logsIn(kAdminUserName, ""));

    // Anyone else can go.
    EXPECT_EQ(userDeleteRefusal(db, other, s.userId).message, "");
    EXPECT_EQ(deleteUser(db, other, s.userId).message, "");
    EXPECT_EQ(users(), 1);
    EXPECT_EQ(granted(admin), adminGrants);
    EXPECT_EQ(listUsers(db).at(0).name, kAdminUserName);
}

// The deleted user's SLevel rows stay in the table. The next user gets a larger id, so none of
// those rows ever match him.
TEST_F(UsersTest, DeletedUsersGrantsNeverPassToANewUser) {
    const std::int64_t admin = adminId();
    std::int64_t gone = add("张三");
    Permissions p = loadPermissions(db, gone);
    p.items.at(0).granted = true;
    savePermissions(db, gone, p);
    ASSERT_EQ(deleteUser(db, gone, admin).message, "");
    // His rows stay behind, but ids are never given out again.
    EXPECT_EQ(granted(gone).size(), 1u);
    std::int64_t next = add("李四");
    EXPECT_GT(next, gone);
    EXPECT_TRUE(granted(next).empty());
}

// ---- permissions

TEST_F(UsersTest, PermissionsAreReplacedNotAdded) {
    // A loaded Permissions has one item per catalogue entry, and each item's label is its menu
    // number followed by its caption.
    std::int64_t id = add("张三");
    Permissions p = loadPermissions(db, id);
    ASSERT_EQ(p.items.size(), permissionCatalogue().size());
    EXPECT_EQ(p.items.front().label(), "0000&文件 用户管理");
    for (auto& item : p.items)
        item.granted = item.mnum == "0000" || item.mnum == "0905";
    p.exportRight = true;
    savePermissions(db, id, p);
    EXPECT_EQ(granted(id), (std::set<std::string>{"0000", "0905"}));

    // The reloaded rights keep export and leave modify off. The second save replaces the grant
    // set: 0000 is removed and is not kept beside 0905.
    Permissions again = loadPermissions(db, id);
    EXPECT_TRUE(again.exportRight);
    EXPECT_FALSE(again.modify);
    for (auto& item : again.items)
        item.granted = item.mnum == "0905";
    savePermissions(db, id, again);
    EXPECT_EQ(granted(id), std::set<std::string>{"0905"});
    // The administrator's grants are untouched.
    EXPECT_EQ(granted(adminId()).size(), permissionCatalogue().size());
}

TEST_F(UsersTest, SavingPermissionsIsAllOrNothing) {
    std::int64_t id = add("张三");
    Permissions p = loadPermissions(db, id);
    for (auto& item : p.items)
        item.granted = item.mnum == "0802";
    savePermissions(db, id, p);

    // The rights update comes after the grants; make it fail.
    db.injectFailure("SUser", "UPDATE", "x");
    // Asks for every grant and every right while the SUser update is made to fail.
    Permissions all = p;
    for (auto& item : all.items)
        item.granted = true;
    all.modify = all.remove = all.exportRight = true;
    // The failed save throws and leaves no transaction open. It also takes back the grant rows
    // already written, so the earlier 0802 grant and the refused rights remain.
    EXPECT_THROW(savePermissions(db, id, all), DbError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(granted(id), std::set<std::string>{"0802"});
    Permissions after = loadPermissions(db, id);
    EXPECT_FALSE(after.modify || after.remove || after.exportRight);

    db.removeFailure("SUser", "UPDATE");
    // Once the injected failure is removed, the same save stores every catalogue grant and all
    // three rights.
    savePermissions(db, id, all);
    EXPECT_EQ(granted(id).size(), permissionCatalogue().size());
    Permissions saved = loadPermissions(db, id);
    EXPECT_TRUE(saved.modify && saved.remove && saved.exportRight);
}

// ---- own password

TEST_F(UsersTest, PasswordChangeChecksInOrder) {
    Session s;
    ASSERT_TRUE(login(db, kAdminUserName, "", kToday, s).ok);
    // The cases run in order on one session and change the stored password whenever a case
    // succeeds. The password goes from empty to a'b, then back to empty; the "c" case is refused
    // because the old password is no longer empty.
    struct Case {
        std::string oldPass, newPass, confirm;
        bool ok;
        std::string message;
        PasswordOutcome::Focus focus;
    } cases[] = {
        // The old password is checked first, whatever the others hold.
        {"x", "x", "y", false, kPassOldWrong, PasswordOutcome::Focus::Old},
        {"x", "a", "a", false, kPassOldWrong, PasswordOutcome::Focus::Old},
        // Same as old comes before the mismatch.
        {"", "", "z", false, kPassSameAsOld, PasswordOutcome::Focus::New},
        {"", "a", "b", false, kPassMismatch, PasswordOutcome::Focus::Confirm},
        {"", "a'b", "a'b", true, kPassChanged, PasswordOutcome::Focus::None},
        // The next change starts from the stored new password; an empty one is accepted.
        {"", "c", "c", false, kPassOldWrong, PasswordOutcome::Focus::Old},
        {"a'b", "", "", true, kPassChanged, PasswordOutcome::Focus::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oldPass + "/" + c.newPass + "/" + c.confirm);
        PasswordOutcome out = changePassword(db, s, c.oldPass, c.newPass, c.confirm);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(out.focus, c.focus);
        // A successful change must make the new password work for login and the old one fail.
        if (c.ok) {
            EXPECT_TRUE(logsIn(kAdminUserName, c.newPass));
            EXPECT_FALSE(logsIn(kAdminUserName, c.oldPass));
        }
    }
    // Changing the password leaves the session's current user unchanged.
    EXPECT_EQ(s.currentUser, kAdminUserName);
}
