/*
 * Tests the lookup box over the driver list: how typed names or initials are matched, how a stored
 * value missing from the list is kept, how reloads of the list are followed, and how the completer
 * popup and Tab behave in a shown form. The fixture fills SDri with four drivers, two of them
 * sharing the initials ZS, and loads the list before each test. type() drives the box through its
 * line edit as a user would, and shownForm() builds a real active window so focus and popups work.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/data/dateedit.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/lookupbox.h"
#include "ui/support.h"

using namespace korvane;

namespace {

using korvane::testing::keyTarget;

} // namespace

class LookupBoxTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        ctx->db.executeScript("INSERT INTO SDri (DName) VALUES ('张三'), ('张山'), ('李四'), ('Bob')");
        ctx->lookups.load(LookupList::Driver);
    }
    // Clearing first makes each call replace the text, and Return is what makes the box match it
    // against the list.
    void type(LookupBox& box, const QString& text) {
        box.lineEdit()->clear();
        box.lineEdit()->insert(text);
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    }
    // A shown form with the box and a field after it, the box focused.
    struct Form {
        QWidget window;
        LookupBox* box;
        QLineEdit* next;
    };
    // The form lives on the heap because it holds a QWidget, which cannot be copied or moved; the
    // box and field are owned by that window.
    std::unique_ptr<Form> shownForm() {
        auto f = std::make_unique<Form>();
        auto* layout = new QVBoxLayout(&f->window);
        f->box = new LookupBox(ctx->lookups, LookupList::Driver, &f->window);
        f->box->setFieldName(QStringLiteral("驾驶员"));
        f->next = new QLineEdit(&f->window);
        layout->addWidget(f->box);
        layout->addWidget(f->next);
        f->window.show();
        QApplication::setActiveWindow(&f->window);
        // Focus and popup behaviour only work in an active window, so the wait is checked rather
        // than assumed.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f->window));
        f->box->setFocus();
        return f;
    }
};

TEST_F(LookupBoxTest, TypedNamesOrInitialsChooseListTextsAndKeepWhatMatchesNothing) {
    LookupBox box(ctx->lookups, LookupList::Driver);
    QSignalSpy spy(&box, &LookupBox::chosen);
    struct Case {
        QString typed;
        QString value;
        bool accepted;
    } cases[] = {
        {"LS", QStringLiteral("李四"), true},
        {"ls", QStringLiteral("李四"), true},
        {QStringLiteral("张三"), QStringLiteral("张三"), true},
        {"bob", QStringLiteral("Bob"), true},
        // Nothing matches, or two names share the initials: the text stays,
        // not accepted, never turned into an empty value.
        {"WW", "WW", false},
        {"ZS", "ZS", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        type(box, c.typed);
        EXPECT_EQ(box.value(), c.value) << c.typed.toStdString();
        EXPECT_EQ(box.currentText(), c.value) << c.typed.toStdString();
        EXPECT_EQ(box.accepted(), c.accepted) << c.typed.toStdString();
    }
    // The spy counts choices, and at least the four accepted picks of list names must have emitted
    // it.
    EXPECT_GE(spy.count(), 4);
}

TEST_F(LookupBoxTest, AStoredValueTheListLacksIsShownAndKeptUntilAnotherIsPicked) {
    LookupBox box(ctx->lookups, LookupList::Driver);
    // A value missing from the list is still accepted when set from storage, since it was valid
    // when saved.
    box.setValue(QStringLiteral("王五")); // a driver deleted since
    EXPECT_EQ(box.currentText(), QStringLiteral("王五"));
    EXPECT_EQ(box.value(), QStringLiteral("王五"));
    EXPECT_TRUE(box.accepted());
    // Enter on it, or a reload of the list, keeps it.
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    ctx->lookups.reloadTable("SDri");
    EXPECT_EQ(box.value(), QStringLiteral("王五"));
    EXPECT_TRUE(box.accepted());
    // Picking another replaces it for good.
    type(box, "LS");
    EXPECT_EQ(box.value(), QStringLiteral("李四"));
    // Once replaced, the stored value no longer counts as known, so typing it again is refused
    // like any other unlisted text.
    type(box, QStringLiteral("王五"));
    EXPECT_FALSE(box.accepted());
}

TEST_F(LookupBoxTest, FollowsReloadsOfItsListAndKeepsTheChoice) {
    LookupBox box(ctx->lookups, LookupList::Driver);
    box.setValue(QStringLiteral("李四"));
    ctx->db.executeScript("INSERT INTO SDri (DName) VALUES ('王五')");
    ctx->lookups.reloadTable("SDri");
    // The reload added 王五, giving five drivers; after the delete, 李四 is gone from the list but
    // stays the value.
    EXPECT_EQ(box.count(), 5);
    EXPECT_EQ(box.value(), QStringLiteral("李四"));
    // The chosen driver is deleted: the box still holds him.
    ctx->db.executeScript("DELETE FROM SDri WHERE DName = '李四'");
    ctx->lookups.reloadTable("SDri");
    EXPECT_EQ(box.count(), 4);
    EXPECT_EQ(box.value(), QStringLiteral("李四"));
    EXPECT_TRUE(box.accepted());
}

TEST_F(LookupBoxTest, PickingFromThePinyinPopupPutsOnlyTheName) {
    auto f = shownForm();
    // ZS matches both 张三 and 张山, so the popup opens instead of a choice being made.
    QTest::keyClicks(f->box->lineEdit(), "ZS");
    QAbstractItemView* popup = f->box->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Down);
    // The highlighted entry already fills the line edit with the name alone, without its initials.
    EXPECT_EQ(f->box->currentText(), QStringLiteral("张三")); // while highlighted
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(f->box->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(f->box->value(), QStringLiteral("张三"));
}

TEST_F(LookupBoxTest, TabTakesTheOneMatchAndLeavesAnUnknownTextMarkedForTheSaveToRefuse) {
    auto f = shownForm();
    QTest::keyClicks(f->box->lineEdit(), "LS");
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    EXPECT_EQ(f->box->value(), QStringLiteral("李四"));
    EXPECT_EQ(QApplication::focusWidget(), f->next);
    // Every field holds an accepted value, so nothing is refused and no prompt is shown.
    EXPECT_FALSE(refuseUnacceptedField(&f->window, prompter));

    f->box->setFocus();
    f->box->lineEdit()->selectAll();
    QTest::keyClicks(f->box->lineEdit(), "xsb");
    // Tab with an unknown text still moves on, but leaves the text as typed, marked in red and
    // unaccepted.
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    EXPECT_EQ(f->box->currentText(), "xsb");
    EXPECT_FALSE(f->box->accepted());
    EXPECT_EQ(f->box->lineEdit()->palette().color(QPalette::Text), QColor(Qt::red));
    // The refusal names the field set by setFieldName and puts focus back on the box, so the user
    // can correct it.
    EXPECT_TRUE(refuseUnacceptedField(&f->window, prompter));
    EXPECT_EQ(prompter.last(), QStringLiteral("驾驶员 “xsb” 不在列表中！请重新选择 驾驶员！"));
    EXPECT_TRUE(f->box->hasFocus());
}
