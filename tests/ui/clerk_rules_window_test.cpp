// Rules a clerk meets in the master-data windows, driven with keys and
// clicks: amounts kept exactly by the look-up editors, and the user list
// refusing what would lock the office out or make the login ambiguous.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "core/masterdata/lookuptables.h"
#include "ui/access/userwindow.h"
#include "ui/app/windows.h"
#include "ui/masterdata/lookupeditor.h"
#include "ui/support.h"

using namespace korvane;
using korvane::testing::WindowTest;

namespace {

// Types like a user: Latin keys as key clicks, Chinese characters as the
// text an input method delivers.
void retype(QLineEdit* edit, const QString& text) {
    // Ctrl+A and then Backspace empty the edit first, so the new text replaces what the field held
    // instead of being appended to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (QChar c : text) {
        // Only ASCII characters go through keyClick, which takes a single char; any other
        // character, such as those of 换卡套, is sent as a key event with Qt::Key_unknown that
        // carries the character as its text.
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Presses and releases the left button over the widget, so the button reacts as it would to the
// mouse and not to a programmatic click().
void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

class ClerkRulesTest : public WindowTest {
protected:
    // Takes the first value of the query's result as an integer; the tests use it for stored
    // amounts and for counts alike.
    std::int64_t count(const std::string& sql) { return ctx->db.scalar(sql)->toInt(); }
};

} // namespace

TEST_F(ClerkRulesTest, FuelCardEditorShowsAndKeepsTheExactBalance) {
    // Balances are stored as whole ten-thousandths, so 12345678 is 1234.5678, and the card and its
    // bound car start with the same four-decimal amount.
    ctx->db.execute("INSERT INTO SCNum (theNum, theYE, Remark) VALUES ('9001', 12345678, '')");
    ctx->db.execute("INSERT INTO SCar (theNum, YNum, YYE) VALUES ('京A0001', '9001', 12345678)");
    const WindowFactory* factory = findWindowFactory("TfrmSCNum");
    ASSERT_NE(factory, nullptr);
    // The editor is reached through the factory registered under TfrmSCNum; a missing factory, or
    // a window of another class, stops the test at the next assertion.
    std::unique_ptr<LookupEditorWindow> w(qobject_cast<LookupEditorWindow*>((*factory)(*ctx, prompter, nullptr)));
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_EQ(w->grid()->item(0, 1)->text(), QStringLiteral("1234.5678"));
    EXPECT_EQ(w->field("theYE")->text(), QStringLiteral("1234.5678"));

    // The save changes only Remark, and it must leave the four-decimal balance untouched in SCNum
    // and in the copy kept in SCar.
    click(w->modifyButton());
    retype(w->field("Remark"), QStringLiteral("换卡套"));
    click(w->saveEditButton());
    // Any shown message means the save was refused; the last text is streamed so that a failure is
    // readable.
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
    EXPECT_EQ(count("SELECT theYE FROM SCNum"), 12345678);
    EXPECT_EQ(count("SELECT YYE FROM SCar"), 12345678);
    EXPECT_EQ(w->field("theYE")->text(), QStringLiteral("1234.5678"));
}

TEST_F(ClerkRulesTest, LoggedInUserCannotDeleteHimself) {
    // An empty message means addUser succeeded; together with the account the test context is
    // logged in as, there are now two users.
    ASSERT_EQ(addUser(ctx->db, "张三", "", "271828").message, "");
    TfrmUser w(*ctx, prompter);
    w.show();
    // The row selected is the session's own account, not the one just added.
    ASSERT_TRUE(w.selectUser(ctx->session.userId));
    // Refused before any question; his account stays.
    click(w.deleteButton());
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(kUserDeleteSelf)});
    // The refusal is a plain message and not a question, so no prompter answer is consumed.
    EXPECT_EQ(prompter.shown.at(0).kind, QStringLiteral("message"));
    EXPECT_EQ(userCount(ctx->db), 2);
    EXPECT_TRUE(w.selectUser(ctx->session.userId));
}

TEST_F(ClerkRulesTest, UserCannotBeRenamedToAnotherUsersName) {
    std::int64_t bob = 0;
    ASSERT_EQ(addUser(ctx->db, "Bob", "", "271828", &bob).message, "");
    std::int64_t other = 0;
    ASSERT_EQ(addUser(ctx->db, "张三", "", "271828", &other).message, "");
    TfrmUser w(*ctx, prompter);
    w.show();
    ASSERT_TRUE(w.selectUser(other));
    click(w.modifyButton());
    // Lower-case bob is typed against the stored Bob, so the duplicate check is expected to ignore
    // case, as the upper() count below confirms with a single match.
    retype(w.nameEdit(), "bob");
    click(w.saveModifiedButton());
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(kUserRenameDuplicate)});
    // After the refusal the window stays in Modify with focus on the name, so the clerk can
    // correct it without pressing Modify again.
    EXPECT_EQ(w.state(), TfrmUser::State::Modify);
    EXPECT_EQ(w.focusWidget(), w.nameEdit());
    EXPECT_EQ(count("SELECT count(*) FROM SUser WHERE upper(UName) = 'BOB'"), 1);

    // Another name is taken.
    prompter.shown.clear();
    // The second save uses a free name: no message appears, the window goes back to Browse, and
    // the row carries the new name.
    retype(w.nameEdit(), QStringLiteral("李四"));
    click(w.saveModifiedButton());
    EXPECT_TRUE(prompter.shown.empty()) << prompter.last().toStdString();
    EXPECT_EQ(w.state(), TfrmUser::State::Browse);
    EXPECT_EQ(count("SELECT count(*) FROM SUser WHERE UName = '李四'"), 1);
}
