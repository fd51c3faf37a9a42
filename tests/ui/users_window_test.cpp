// The user list, the permission editor, the password dialog and the about
// box, driven with keys and clicks against a real book.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QPointer>
#include <functional>
#include <optional>
#include <set>

#include "core/access/menu.h"
#include "ui/access/changepasswindow.h"
#include "ui/access/levelwindow.h"
#include "ui/access/userwindow.h"
#include "ui/maintenance/aboutwindow.h"
#include "ui/support.h"


using namespace korvane;
using korvane::testing::WindowTest;

namespace {

// Types like a user: Latin keys as key clicks, Chinese characters as the
// text an input method delivers.
void typeInto(QWidget* w, const QString& text) {
    // Each character is sent separately, so one string can mix key clicks and input-method text.
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void retype(QLineEdit* edit, const QString& text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeInto(edit, text);
}

// Opens every modal dialog of type D that appears and hands it to the check;
// the check must close it.
template <typename D>
void whenDialogShows(std::function<void(D*)> check) {
    // The zero-delay timer fires once, after an event loop runs (for example a modal dialog's own
    // loop). It hands over the first visible top-level widget of type D. If there is none, the
    // test records a failure.
    QTimer::singleShot(0, [check] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
                check(d);
                return;
            }
        ADD_FAILURE() << "no dialog shown";
    });
}

class UsersWindowTest : public WindowTest {
protected:
    // Adds a user with the settings' default password and expects an empty error message. The id
    // stays 0 if the add does not set it.
    std::int64_t addPlainUser(const std::string& name, const std::string& remark = "") {
        std::int64_t id = 0;
        EXPECT_EQ(addUser(ctx->db, name, remark, ctx->settings.defaultUserPassword, &id).message, "");
        return id;
    }
    // Looks the user up by exact name in the full list. It returns nullopt when no row has that
    // name.
    std::optional<UserRow> user(const std::string& name) {
        for (auto& row : listUsers(ctx->db))
            if (row.name == name)
                return row;
        return std::nullopt;
    }
    // Uses a throwaway Session, so checking a password never changes ctx->session.
    bool logsIn(const std::string& name, const std::string& password) {
        Session s;
        return login(ctx->db, name, password, Date{2024, 3, 15}, s).ok;
    }
    std::int64_t grantCount(std::int64_t id) {
        return ctx->db.scalar("SELECT count(*) FROM SLevel WHERE UID = ?", {static_cast<long long>(id)})->toInt();
    }
    static QStringList column(QTableWidget* grid, int col) {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, col)->text();
        return out;
    }
};

// What the buttons allow in a state of the user list.
void expectBrowsing(TfrmUser& w, bool browsing) {
    EXPECT_EQ(w.state() == TfrmUser::State::Browse, browsing);
    EXPECT_EQ(w.newButton()->isEnabled(), browsing);
    EXPECT_EQ(w.modifyButton()->isEnabled(), browsing);
    EXPECT_EQ(w.deleteButton()->isEnabled(), browsing);
    EXPECT_EQ(w.exitButton()->isEnabled(), browsing);
    EXPECT_EQ(w.cancelButton()->isEnabled(), !browsing);
    EXPECT_EQ(w.grid()->isEnabled(), browsing);
    EXPECT_EQ(w.nameEdit()->isReadOnly(), browsing);
    EXPECT_EQ(w.remarkEdit()->isReadOnly(), browsing);
    // Exactly one save button shows; it works only while editing.
    EXPECT_NE(w.saveNewButton()->isVisibleTo(&w), w.saveModifiedButton()->isVisibleTo(&w));
    QPushButton* save = w.saveNewButton()->isVisibleTo(&w) ? w.saveNewButton() : w.saveModifiedButton();
    EXPECT_EQ(save->isEnabled(), !browsing);
    EXPECT_EQ(save->text(), QStringLiteral("保存（&S）"));
    // While editing, all four navigator buttons are off. While browsing they depend on the current
    // row, so they are not checked here.
    if (!browsing) {
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(w.navigatorButton(i)->isEnabled()) << i;
    }
}

} // namespace

// ---- user list

TEST_F(UsersWindowTest, ShowsTheListAndTheCurrentRow) {
    ctx->settings.defaultUserPassword = "314159";
    addPlainUser("张三", "司机班");
    addPlainUser("李四");
    TfrmUser w(*ctx, prompter);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("用户管理"));
    QStringList headers;
    for (int c = 0; c < w.grid()->columnCount(); ++c)
        headers << w.grid()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"用户名", "备注", "修改", "删除", "导出"}));
    // Ordered by name in pinyin order: li, xi, zhang.
    EXPECT_EQ(column(w.grid(), 0), (QStringList{"李四", "系统管理员", "张三"}));
    // Column 2 (修改) reads 是 only for the administrator. The plain users added here have no rights.
    EXPECT_EQ(column(w.grid(), 2), (QStringList{"否", "是", "否"}));
    EXPECT_EQ(w.findChild<QLabel*>("passwordNote")->text(), QStringLiteral("新增或修改后用户密码为314159"));
    EXPECT_EQ(w.findChild<QLabel*>("rightsNote")->text(), QStringLiteral("保存后，请在用户列表处鼠标右键设置权限"));
    EXPECT_EQ(w.nameEdit()->maxLength(), 12);
    EXPECT_EQ(w.remarkEdit()->maxLength(), 50);
    expectBrowsing(w, true);

    // The navigator moves the current row and the details follow it.
    struct Step {
        int button;
        QString name, remark;
        bool backEnabled, forwardEnabled;
    } steps[] = {
        {3, "张三", "司机班", true, false},
        {1, "系统管理员", "", true, true},
        {0, "李四", "", false, true},
        {2, "系统管理员", "", true, true},
    };
    const QString tips[] = {"第一条", "上一条", "下一条", "最后一条"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.navigatorButton(i)->toolTip(), tips[i]);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        QTest::mouseClick(w.navigatorButton(s.button), Qt::LeftButton);
        EXPECT_EQ(w.nameEdit()->text(), s.name);
        EXPECT_EQ(w.remarkEdit()->text(), s.remark);
        EXPECT_EQ(w.navigatorButton(0)->isEnabled(), s.backEnabled);
        EXPECT_EQ(w.navigatorButton(3)->isEnabled(), s.forwardEnabled);
    }
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(UsersWindowTest, NewUserIsCheckedThenStoredWithTheDefaultPassword) {
    ctx->settings.defaultUserPassword = "314159";
    TfrmUser w(*ctx, prompter);
    w.show();
    QTest::mouseClick(w.newButton(), Qt::LeftButton);
    expectBrowsing(w, false);
    EXPECT_TRUE(w.saveNewButton()->isVisibleTo(&w));
    EXPECT_EQ(w.grid()->rowCount(), 2); // the empty row being typed
    EXPECT_EQ(w.focusWidget(), w.nameEdit());

    struct Refusal {
        QString name;
        const char* message;
    } refusals[] = {{"", kUserEmptyName}, {"系统管理员", kUserDuplicate}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name.toStdString());
        retype(w.nameEdit(), r.name);
        // Focus is moved to the remark first, so the later check that focus returns to the name
        // proves the window moved it there.
        w.remarkEdit()->setFocus();
        QTest::mouseClick(w.saveNewButton(), Qt::LeftButton);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].kind, "message");
        EXPECT_EQ(prompter.last(), QString::fromUtf8(r.message));
        EXPECT_EQ(w.focusWidget(), w.nameEdit());
        EXPECT_EQ(w.state(), TfrmUser::State::New);
        prompter.shown.clear();
    }
    EXPECT_EQ(userCount(ctx->db), 1);

    // The apostrophe, the mixed scripts and the space must read back exactly as typed.
    retype(w.nameEdit(), "O'张三");
    EXPECT_EQ(w.grid()->item(1, 0)->text(), QStringLiteral("O'张三")); // the row follows the typing
    typeInto(w.remarkEdit(), "新 remark");
    QTest::mouseClick(w.saveNewButton(), Qt::LeftButton);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
    expectBrowsing(w, true);
    EXPECT_EQ(column(w.grid(), 0), (QStringList{"O'张三", "系统管理员"}));
    EXPECT_EQ(w.nameEdit()->text(), QStringLiteral("O'张三"));

    auto row = user("O'张三");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->remark, "新 remark");
    // A new user has 否 for all three flags and no grant rows, and logs in with the default 314159.
    EXPECT_EQ(row->m + row->d + row->e, "否否否");
    EXPECT_EQ(w.currentId(), row->id);
    EXPECT_EQ(grantCount(row->id), 0);
    EXPECT_TRUE(logsIn("O'张三", "314159"));
}

TEST_F(UsersWindowTest, ModifyingResetsThePassword) {
    std::int64_t id = addPlainUser("张三", "旧备注");
    Session s;
    // Logging in with 271828 shows that this is the default password given to new users. The user
    // then changes it to "mine".
    ASSERT_TRUE(login(ctx->db, "张三", "271828", Date{2024, 3, 15}, s).ok);
    ASSERT_TRUE(changePassword(ctx->db, s, "271828", "mine", "mine").ok);

    TfrmUser w(*ctx, prompter);
    w.show();
    ASSERT_TRUE(w.selectUser(id));
    QTest::mouseClick(w.modifyButton(), Qt::LeftButton);
    expectBrowsing(w, false);
    EXPECT_TRUE(w.saveModifiedButton()->isVisibleTo(&w));
    EXPECT_EQ(w.focusWidget(), w.nameEdit());

    // An emptied name is refused like on a new user.
    retype(w.nameEdit(), "");
    QTest::mouseClick(w.saveModifiedButton(), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(kUserEmptyName)});
    EXPECT_EQ(w.focusWidget(), w.nameEdit());

    typeInto(w.nameEdit(), "张三");
    retype(w.remarkEdit(), "新备注");
    QTest::mouseClick(w.saveModifiedButton(), Qt::LeftButton);
    // The one message counted is the earlier refusal, so the successful save itself shows nothing.
    EXPECT_EQ(prompter.shown.size(), 1u);
    expectBrowsing(w, true);
    EXPECT_EQ(w.currentId(), id);
    EXPECT_EQ(w.grid()->item(w.grid()->currentRow(), 1)->text(), QStringLiteral("新备注"));
    EXPECT_EQ(user("张三")->remark, "新备注");
    // After a modify, "mine" no longer works and 271828 does: saving a modification puts the
    // default password back.
    EXPECT_FALSE(logsIn("张三", "mine"));
    EXPECT_TRUE(logsIn("张三", "271828"));
}

TEST_F(UsersWindowTest, CancelRestoresTheList) {
    std::int64_t id = addPlainUser("张三", "备注");
    TfrmUser w(*ctx, prompter);
    w.show();
    ASSERT_TRUE(w.selectUser(id));
    const int row = w.grid()->currentRow();

    struct Case {
        // Each case starts editing through a different button getter, so modify and new are
        // cancelled the same way.
        QPushButton* (*start)(const TfrmUser&);
        const char* what;
    } cases[] = {{[](const TfrmUser& u) { return u.modifyButton(); }, "modify"},
                 {[](const TfrmUser& u) { return u.newButton(); }, "new"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(c.start(w), Qt::LeftButton);
        retype(w.nameEdit(), "改名");
        retype(w.remarkEdit(), "改备注");
        QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
        expectBrowsing(w, true);
        // Cancel drops the typed row, keeps the current row, and restores the stored texts.
        // Nothing typed reaches the book.
        EXPECT_EQ(w.grid()->rowCount(), 2);
        EXPECT_EQ(w.grid()->currentRow(), row);
        EXPECT_EQ(column(w.grid(), 0), (QStringList{"系统管理员", "张三"}));
        EXPECT_EQ(column(w.grid(), 1), (QStringList{"", "备注"}));
        EXPECT_EQ(w.nameEdit()->text(), QStringLiteral("张三"));
        EXPECT_EQ(w.remarkEdit()->text(), QStringLiteral("备注"));
        EXPECT_FALSE(user("改名"));
        EXPECT_EQ(user("张三")->remark, "备注");
    }
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(UsersWindowTest, DeleteAsksFirstAndKeepsTheLastUser) {
    std::int64_t id = addPlainUser("张三");
    TfrmUser w(*ctx, prompter);
    w.show();

    struct Case {
        bool answer;
        bool stays;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(w.selectUser(id));
        prompter.answers = {c.answer};
        QTest::mouseClick(w.deleteButton(), Qt::LeftButton);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].kind, "question");
        EXPECT_EQ(prompter.shown[0].text, QStringLiteral("确认要删除吗？该删除将不可恢复！"));
        EXPECT_EQ(prompter.shown[0].caption, QStringLiteral("删除"));
        EXPECT_EQ(user("张三").has_value(), c.stays);
        EXPECT_EQ(w.grid()->rowCount(), c.stays ? 2 : 1);
        prompter.shown.clear();
    }

    // The administrator is now the only user: refused without a question.
    QTest::mouseClick(w.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(kUserLastOne)});
    EXPECT_EQ(prompter.shown[0].kind, "message");
    EXPECT_EQ(userCount(ctx->db), 1);
}

TEST_F(UsersWindowTest, ExitClosesTheChildWindow) {
    QMdiArea area;
    auto* w = new TfrmUser(*ctx, prompter);
    // A QPointer is used because closing may delete the sub-window. The check accepts either a
    // deleted or a hidden sub-window.
    QPointer<QMdiSubWindow> sub = area.addSubWindow(w);
    area.show();
    sub->showMaximized();
    ASSERT_TRUE(sub->isVisible());
    QTest::mouseClick(w->exitButton(), Qt::LeftButton);
    EXPECT_TRUE(!sub || !sub->isVisible());
}

TEST_F(UsersWindowTest, ContextMenuOpensThePermissionsOfTheCurrentRow) {
    std::int64_t id = addPlainUser("张三");
    TfrmUser w(*ctx, prompter);
    w.show();
    ASSERT_TRUE(w.selectUser(id));
    EXPECT_EQ(w.permissionAction()->text(), QStringLiteral("设置权限 &L"));

    QString title, group;
    // The check is registered before the trigger, so it runs inside the editor's loop. Saving
    // closes the editor, which lets trigger return.
    whenDialogShows<TfrmLevel>([&](TfrmLevel* d) {
        title = d->windowTitle();
        group = d->group()->title();
        d->allBox()->click();
        d->saveButton()->click();
    });
    w.permissionAction()->trigger();
    EXPECT_EQ(title, QStringLiteral("张三 的权限设置"));
    EXPECT_EQ(group, title);
    // The list shows the new rights at once.
    const int row = w.grid()->currentRow();
    EXPECT_EQ(w.currentId(), id);
    // The three flag columns (修改, 删除, 导出) must show 是 right after the editor closes, without a
    // reload.
    EXPECT_EQ(w.grid()->item(row, 2)->text() + w.grid()->item(row, 3)->text() + w.grid()->item(row, 4)->text(),
              QStringLiteral("是是是"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("张三 的权限设置 保存成功！")});
}

// ---- permission editor

TEST_F(UsersWindowTest, PermissionEditorTicksAllAndSaves) {
    std::int64_t id = addPlainUser("张三");
    TfrmLevel d(*ctx, prompter, id, "张三", nullptr);
    d.show();
    const auto catalogue = permissionCatalogue();
    ASSERT_EQ(d.itemCount(), static_cast<int>(catalogue.size()));
    ASSERT_EQ(d.itemCount(), 97);
    EXPECT_EQ(d.checkList()->columnCount(), 4);
    EXPECT_EQ(d.item(0)->text(), QStringLiteral("0000&文件 用户管理"));
    EXPECT_EQ(d.item(96)->text(), qs(catalogue.back().mnum + "&" + catalogue.back().mname));
    EXPECT_NE(d.findChild<QLabel*>("noteLabel"), nullptr);
    EXPECT_EQ(d.findChild<QLabel*>("noteLabel")->text(), QStringLiteral("勾选表示该用户拥有权限"));

    auto ticked = [&] {
        int n = 0;
        for (int i = 0; i < d.itemCount(); ++i)
            n += d.item(i)->checkState() == Qt::Checked;
        // Adds the three flag boxes to the 97 items, so ticking everything gives 100.
        return n + d.modifyBox()->isChecked() + d.deleteBox()->isChecked() + d.exportBox()->isChecked();
    };
    EXPECT_EQ(ticked(), 0); // a new user has nothing
    // The all box toggles: a first click ticks all 100, a second clears them, and a third ticks
    // them again for the save.
    d.allBox()->click();
    EXPECT_EQ(ticked(), 100);
    d.allBox()->click();
    EXPECT_EQ(ticked(), 0);
    d.allBox()->click();
    QTest::mouseClick(d.saveButton(), Qt::LeftButton);

    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("张三 的权限设置 保存成功！")});
    EXPECT_EQ(prompter.shown[0].kind, "message");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    // Saving with everything ticked stores one SLevel row per catalogue item, 97 in all, and sets
    // all three flags to 是.
    EXPECT_EQ(grantCount(id), 97);
    auto row = user("张三");
    EXPECT_EQ(row->m + row->d + row->e, "是是是");
}

TEST_F(UsersWindowTest, PermissionEditorShowsStoredGrantsAndKeepsThemOnFailure) {
    std::int64_t id = addPlainUser("张三");
    Permissions p = loadPermissions(ctx->db, id);
    for (auto& item : p.items)
        item.granted = item.mnum == "0802";
    p.remove = true;
    savePermissions(ctx->db, id, p);

    TfrmLevel d(*ctx, prompter, id, "张三", nullptr);
    d.show();
    std::set<QString> ticked;
    for (int i = 0; i < d.itemCount(); ++i)
        if (d.item(i)->checkState() == Qt::Checked)
            ticked.insert(d.item(i)->text().left(4));
    EXPECT_EQ(ticked, std::set<QString>{"0802"});
    EXPECT_TRUE(d.deleteBox()->isChecked());
    EXPECT_FALSE(d.modifyBox()->isChecked());

    // A failing save is shown and the editor stays open with nothing stored.
    ctx->db.executeScript("CREATE TEMP TRIGGER stop_user_update BEFORE UPDATE ON SUser "
                          "BEGIN SELECT RAISE(ABORT, '写入失败'); END");
    d.allBox()->click();
    QTest::mouseClick(d.saveButton(), Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, "error");
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("写入失败"))) << prompter.last().toStdString();
    EXPECT_TRUE(d.isVisible());
    // After the failed save the grant count is still 1, so the SLevel rows from that save are not
    // kept either.
    EXPECT_EQ(grantCount(id), 1);

    QTest::mouseClick(d.exitButton(), Qt::LeftButton);
    // Leaving through exit rejects the dialog and changes nothing.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(grantCount(id), 1);
}

// ---- own password

TEST_F(UsersWindowTest, PasswordDialogChecksInOrder) {
    TfrmChangePass d(*ctx, prompter);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("修改密码"));
    EXPECT_TRUE(d.confirmButton()->isDefault());
    for (QLineEdit* e : {d.oldEdit(), d.newEdit(), d.confirmEdit()}) {
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        EXPECT_EQ(e->maxLength(), 12);
    }
    // Sixteen characters are typed but only 12 are kept. The echo shows one '@' for each kept
    // character.
    typeInto(d.newEdit(), "abcdefghijklmnop");
    EXPECT_EQ(d.newEdit()->text(), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(d.newEdit()->displayText(), QString(12, QChar('@')));

    // The administrator's password is empty at first.
    struct Case {
        QString oldPass, newPass, confirm;
        const char* message;
        QLineEdit* (TfrmChangePass::*focus)() const;
    } cases[] = {
        {"x", "x", "y", kPassOldWrong, &TfrmChangePass::oldEdit},
        {"", "", "z", kPassSameAsOld, &TfrmChangePass::newEdit},
        {"", "a", "b", kPassMismatch, &TfrmChangePass::confirmEdit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        prompter.shown.clear();
        retype(d.oldEdit(), c.oldPass);
        retype(d.newEdit(), c.newPass);
        retype(d.confirmEdit(), c.confirm);
        QTest::mouseClick(d.confirmButton(), Qt::LeftButton);
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(d.focusWidget(), (d.*c.focus)());
        EXPECT_TRUE(d.isVisible());
    }
    // None of the refusals changed anything, so the administrator's password is still empty.
    EXPECT_TRUE(logsIn(kAdminUserName, ""));

    prompter.shown.clear();
    retype(d.oldEdit(), "");
    retype(d.newEdit(), "n'1");
    retype(d.confirmEdit(), "n'1");
    // Return in a line edit of the dialog triggers the default button, which is the confirm
    // button.
    QTest::keyClick(d.confirmEdit(), Qt::Key_Return); // the default button
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("密码修改 保存成功！请重新登录软件！")});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(logsIn(kAdminUserName, "n'1"));
    EXPECT_FALSE(logsIn(kAdminUserName, ""));
    // Although the message asks for a new login, the current session stays logged in.
    EXPECT_EQ(ctx->session.currentUser, kAdminUserName); // still logged in
}

// ---- about box

TEST_F(UsersWindowTest, AboutBoxNamesTheProgramAndTheOrganisation) {
    ctx->session.organisation.name = "市交通局车队";
    TfrmAbout d(*ctx, prompter);
    d.show();
    EXPECT_EQ(d.findChild<QLabel*>("titleLabel")->text(), QStringLiteral("Korvane车辆管理软件"));
    // The version shown comes from the compile-time project version macro.
    EXPECT_EQ(d.findChild<QLabel*>("versionLabel")->text(), QStringLiteral(KORVANE_PROJECT_VERSION));
    EXPECT_EQ(d.findChild<QLabel*>("editionLabel")->text(), QStringLiteral("单机版"));
    EXPECT_EQ(d.findChild<QLabel*>("organisationLabel")->text(), QStringLiteral("市交通局车队"));
    QTest::mouseClick(d.okButton(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
}
