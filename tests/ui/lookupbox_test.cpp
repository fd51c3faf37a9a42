#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ui/data/lookupbox.h"
#include "ui/support.h"

using namespace korvane;

class LookupBoxTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        ctx->db.executeScript("INSERT INTO SDri (DName) VALUES ('张三'), ('张山'), ('李四'), ('Bob')");
        ctx->lookups.load(LookupList::Driver);
    }
    void type(LookupBox& box, const QString& text) {
        box.lineEdit()->clear();
        box.lineEdit()->insert(text);
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    }
};

TEST_F(LookupBoxTest, TypedNamesOrInitialsChooseOnlyListTexts) {
    LookupBox box(ctx->lookups, LookupList::Driver);
    QSignalSpy spy(&box, &LookupBox::chosen);
    struct Case {
        QString typed;
        QString value;
    } cases[] = {
        {"LS", QStringLiteral("李四")},          {"ls", QStringLiteral("李四")},
        {QStringLiteral("张三"), QStringLiteral("张三")}, {"bob", QStringLiteral("Bob")},
        {"WW", ""},                               {"", ""},
    };
    for (const auto& c : cases) {
        type(box, c.typed);
        EXPECT_EQ(box.value(), c.value) << c.typed.toStdString();
    }
    // Initials shared by two names choose neither.
    type(box, "ZS");
    EXPECT_EQ(box.value(), QString());
    EXPECT_GE(spy.count(), 4);
}

TEST_F(LookupBoxTest, FollowsReloadsOfItsListAndKeepsTheChoice) {
    LookupBox box(ctx->lookups, LookupList::Driver);
    box.setValue(QStringLiteral("李四"));
    ctx->db.executeScript("INSERT INTO SDri (DName) VALUES ('王五')");
    ctx->lookups.reloadTable("SDri");
    EXPECT_EQ(box.count(), 5);
    EXPECT_EQ(box.value(), QStringLiteral("李四"));
    ctx->db.executeScript("DELETE FROM SDri WHERE DName = '李四'");
    ctx->lookups.reloadTable("SDri");
    EXPECT_EQ(box.value(), QString());
    box.setValue("nobody");
    EXPECT_EQ(box.currentIndex(), -1);
}
