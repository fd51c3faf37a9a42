// Dates as the clerk types or picks them: stored as typed, or refused.
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ui/data/dateedit.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/lookupbox.h"
#include "ui/vehicleuse/ddinwindow.h"
#include "ui/support.h"

using namespace korvane;

// Fixture for date entry; its helper shows a widget and makes it the active window, because the
// Tab moves and focusWidget() checks below need real keyboard focus.
class DateEntryTest : public korvane::testing::WindowTest {
protected:
    // The test fails here unless the window actually becomes active. Otherwise key clicks could
    // land nowhere, and the focus checks would fail for the wrong reason.
    void showActive(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

// A DateEdit sits between two line edits, so Tab enters it from before and leaves to after. Each
// case starts from the same date. A taken entry must keep its typed date and the normal colour. A
// refused entry must keep its text, turn red and give a message.
TEST_F(DateEntryTest, TypedDatesAreTakenAsTypedOrKeptVisiblyRefused) {
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* before = new QLineEdit(&w);
    auto* date = new DateEdit(&w);
    date->setFieldName(QStringLiteral("出发日期"));
    auto* after = new QLineEdit(&w);
    layout->addWidget(before);
    layout->addWidget(date);
    layout->addWidget(after);
    showActive(w);
    // The start date differs from every typed date, so a refusal that silently restored it would
    // be caught.
    const QDate start(2026, 12, 13);
    // The accepted range is 1900-01-01 to 2099-12-31. 2024-02-29 is a leap day and is kept.
    // 2026-02-30 has no such day. 1899-12-31 is one day before the range. 20251120 without dashes
    // is taken and shown as 2025-11-20. 2025-11 lacks the day.
    struct Case {
        QString typed;
        QDate stored; // invalid: refused
    } cases[] = {
        {"2025-11-20", QDate(2025, 11, 20)}, {"2030-01-01", QDate(2030, 1, 1)}, {"1900-01-01", QDate(1900, 1, 1)},
        {"2099-12-31", QDate(2099, 12, 31)}, {"20251120", QDate(2025, 11, 20)}, {"2024-02-29", QDate(2024, 2, 29)},
        {"2026-02-30", QDate()},             {"1899-12-31", QDate()},           {"2025-11", QDate()},
    };
    // Tabbing in (the whole date selected) and typing from the start of the
    // date without a selection.
    for (bool fromStart : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed.toStdString() + (fromStart ? " over the date" : " after Tab"));
            date->setDate(start);
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), date);
            // Home moves the cursor to the start without selecting, so the characters are typed
            // over the existing date instead of replacing a selection.
            if (fromStart)
                QTest::keyClick(date, Qt::Key_Home);
            QTest::keyClicks(date, c.typed);
            // Leaving by Tab is what makes the field judge its text, and the focus must move on
            // whether the text was taken or refused.
            QTest::keyClick(date, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), after);
            // Refused cases are always checked after Tab. Typed from the start, they are checked
            // only when the text has the full ten characters, so 2025-11 typed over the date has
            // no expectation.
            if (c.stored.isValid()) {
                EXPECT_TRUE(date->accepted());
                EXPECT_EQ(date->date(), c.stored);
                EXPECT_EQ(date->text(), c.stored.toString("yyyy-MM-dd"));
                EXPECT_TRUE(unacceptedFieldMessage(date).isEmpty());
                EXPECT_NE(date->findChild<QLineEdit*>()->palette().color(QPalette::Text), QColor(Qt::red));
            } else if (!fromStart || c.typed.size() == 10) {
                // Not a date it takes: the text stays as typed, marked.
                EXPECT_FALSE(date->accepted()) << date->text().toStdString();
                EXPECT_NE(date->text(), start.toString("yyyy-MM-dd"));
                EXPECT_EQ(date->findChild<QLineEdit*>()->palette().color(QPalette::Text), QColor(Qt::red));
                // The message quotes the text as the field now holds it, whatever that is.
                EXPECT_EQ(unacceptedFieldMessage(date),
                          QStringLiteral("出发日期 “%1” 不是有效的日期！请录入 1900-01-01 至 2099-12-31 之间的日期！")
                              .arg(date->text()));
            }
        }
    }
}

// The calendar's bounds match the typed range. A click on either end, or inside, sets and accepts
// that date; the click signal is emitted directly.
TEST_F(DateEntryTest, TheCalendarOffersEveryDateFrom1900To2099) {
    DateEdit date;
    QCalendarWidget* calendar = date.calendarWidget();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2099, 12, 31));
    for (const QDate& d : {QDate(1900, 1, 1), QDate(2099, 12, 31), QDate(2030, 1, 1)}) {
        calendar->setSelectedDate(d);
        emit calendar->clicked(d);
        EXPECT_EQ(date.date(), d);
        EXPECT_TRUE(date.accepted());
    }
}

TEST_F(DateEntryTest, TheTripFormRefusesADateThatIsNoDate) {
    ctx->db.executeScript("INSERT INTO SDType (DName) VALUES ('私用');"
                          "INSERT INTO SFleet (FName) VALUES ('一队');"
                          "INSERT INTO SCar (theNum, FName) VALUES ('京A1', '一队');"
                          "INSERT INTO SDri (DName) VALUES ('王师傅');");
    // A no-op previewer, so a successful save opens no print preview.
    TfrmDD_In form(*ctx, prompter);
    form.previewer = [](const PageLayout&) {};
    showActive(form);
    form.kind->setValue(QStringLiteral("私用"));
    form.fleet->setValue(QStringLiteral("一队"));
    form.car->setValue(QStringLiteral("京A1"));
    form.driver->setValue(QStringLiteral("王师傅"));
    form.startReading->setText("1");
    form.fromDate->setFocus();
    // Typed into the focused field without a selection. Moving focus to the remark field lets the
    // date field judge the text before Save.
    QTest::keyClicks(form.fromDate, "2026-02-30");
    form.remark->setFocus();
    form.saveButton->click();
    EXPECT_EQ(prompter.last(),
              QStringLiteral("出发日期 “2026-02-30” 不是有效的日期！请录入 1900-01-01 至 2099-12-31 之间的日期！"));
    EXPECT_EQ(QApplication::focusWidget(), form.fromDate);
    EXPECT_EQ(ctx->db.scalar("SELECT count(*) FROM UDD")->toInt(), 0);

    // Corrected, the trip is stored with the dates as typed.
    form.fromDate->setFocus();
    // Ctrl+A selects the refused text so the new date replaces all of it.
    QTest::keyClick(form.fromDate, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.fromDate, "2030-01-01");
    form.backDate->setFocus();
    QTest::keyClicks(form.backDate, "2030-01-02");
    form.remark->setFocus();
    // The one scripted answer declines the question that follows a successful save.
    prompter.answers = {false};
    form.saveButton->click();
    // The start date lands in BDate and the return date in FDate, each as typed.
    EXPECT_EQ(ctx->db.scalar("SELECT BDate || ' ' || FDate FROM UDD")->toText(), "2030-01-01 2030-01-02");
}

// showStoredDate shows a stored date unchanged even outside the range; only in-range dates count
// as accepted, and 2099-12-31, the upper end, still does.
TEST_F(DateEntryTest, AStoredDateOutsideTheRangeIsShownAsStoredAndRefused) {
    DateEdit date;
    struct Case {
        QDate stored;
        QString shown;
        bool accepted;
    } cases[] = {{QDate(2024, 3, 5), "2024-03-05", true},
                 {QDate(2100, 5, 1), "2100-05-01", false},
                 {QDate(1899, 5, 1), "1899-05-01", false},
                 {QDate(2099, 12, 31), "2099-12-31", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        showStoredDate(&date, c.stored);
        EXPECT_EQ(date.text(), c.shown);
        EXPECT_EQ(date.accepted(), c.accepted);
    }
}
