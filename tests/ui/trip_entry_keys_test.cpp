// The trip entry form as a clerk meets it: typed with the keyboard alone,
// restored after minimising, left with 退出 after saving, with fleets
// narrowing and widening the car list.
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "ui/data/entrykeys.h"
#include "ui/data/lookupbox.h"
#include "ui/masterdata/finddialogs.h"
#include "ui/vehicleuse/ddinwindow.h"
#include "ui/support.h"

using namespace korvane;

namespace {

using korvane::testing::keyTarget;

// Sends one key to whatever keyTarget finds (an open pop-up first, otherwise the focused widget).
// It then processes events so focus changes and slots run before the next check. A failed ASSERT
// here only leaves this helper, not the calling test.
void press(Qt::Key key) {
    QWidget* target = keyTarget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
    QApplication::processEvents();
}

// Works like press, but delivers a whole string of key clicks to the current key target.
void typeText(const QString& text) {
    QWidget* target = keyTarget();
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, text);
    QApplication::processEvents();
}

} // namespace

class TripEntryKeysTest : public korvane::testing::WindowTest {
protected:
    void SetUp() override {
        // Seeds the lookups: two kinds, two fleets, three cars (京A1 and 京A2 in 一队, 京B9 in 二队), two
        // drivers, one department with one person, and one address and one matter with their
        // initials. It also adds one earlier trip of 京A1 by 李师傅 ending at reading 12345, which the
        // entry test later sees proposed.
        ctx->db.executeScript(
            "INSERT INTO SDType (DName) VALUES ('公出'), ('私用');"
            "INSERT INTO SFleet (FName) VALUES ('一队'), ('二队');"
            "INSERT INTO SCar (theNum, FName, M_CB) VALUES ('京A1', '一队', 8000), ('京A2', '一队', 0), "
            "('京B9', '二队', 0);"
            "INSERT INTO SDri (DName) VALUES ('王师傅'), ('李师傅');"
            "INSERT INTO SDepartment (DName) VALUES ('办公室');"
            "INSERT INTO SPerson (DName, PName) VALUES ('办公室', '张三');"
            "INSERT INTO SAdd (DName, thePY) VALUES ('天津', 'TJ');"
            "INSERT INTO SJT (DName, thePY) VALUES ('接送客人', 'JSKR');"
            "INSERT INTO UDD (theDate, theNum, theDel, CarNum, FCount, DName) "
            "VALUES ('2024-03-01', '2403010001', '否', '京A1', 12345, '李师傅');");
    }
    // Key tests need the form to be the active window, so that focusWidget and keyTarget point
    // inside it.
    void showActive(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Every modal window that opens while the form is typed: finders get
    // Enter on their list (the clerk's pick), anything else is recorded and
    // closed so that the test fails instead of hanging.
    void watchModals(QWidget& form) {
        // The timer is parented to the form, so it stops when the form goes. It polls every 20 ms.
        auto* timer = new QTimer(&form);
        QObject::connect(timer, &QTimer::timeout, &form, [this, &form] {
            QWidget* modal = QApplication::activeModalWidget();
            // Ticks with no modal, or with the form itself as the modal, are ignored.
            if (!modal || modal == &form)
                return;
            opened << modal->objectName();
            if (auto* finder = qobject_cast<NameFinderDialog*>(modal)) {
                if (finder->grid()->rowCount() > 0) {
                    QTest::keyClick(finder->grid(), Qt::Key_Return);
                    return;
                }
            }
            // A finder with an empty list, or any other dialog, is rejected, so an unexpected
            // window ends the wait instead of blocking the test.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        timer->start(20);
    }
    // Presses Enter where a finder opens; once it has picked, the form is
    // the active window again (a window manager does that after a modal
    // dialog; the offscreen platform does not).
    void enterOpeningFinder(QWidget& form) {
        // Remembers the field before pressing Enter, so the checks can prove that the finder's
        // pick moved focus onward. They wait up to a second for some widget to take focus.
        QWidget* field = QApplication::focusWidget();
        press(Qt::Key_Return);
        if (QApplication::activeWindow() != &form)
            QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 1000));
        EXPECT_NE(QApplication::focusWidget(), field);
    }
    QStringList opened;
};

TEST_F(TripEntryKeysTest, EnterAloneTypesTheWholeTripAndNoButtonIsTheDefault) {
    TfrmDD_In form(*ctx, prompter);
    std::vector<std::string> previewed;
    // Records the new number at each preview, so the size of `previewed` counts how many saves
    // reached the preview step.
    form.previewer = [&](const PageLayout&) { previewed.push_back(form.newNumber()); };
    // With no default or auto-default button, Enter in a field moves to the next field instead of
    // clicking a button.
    for (QPushButton* b : form.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
    }
    showActive(form);
    watchModals(form);
    ASSERT_EQ(QApplication::focusWidget(), form.useDate);

    press(Qt::Key_Return); // the date as proposed
    EXPECT_EQ(QApplication::focusWidget(), form.kind);
    // Initials and Enter take the name and go on.
    const struct {
        LookupBox* box;
        QString typed;
        QString value;
    } lists[] = {
        {form.kind, "GC", QStringLiteral("公出")},
        {form.fleet, "YD", QStringLiteral("一队")},
        {form.car, "A1", QStringLiteral("京A1")},
    };
    for (const auto& l : lists) {
        ASSERT_EQ(QApplication::focusWidget(), l.box) << l.typed.toStdString();
        typeText(l.typed);
        press(Qt::Key_Return);
        EXPECT_EQ(l.box->value(), l.value);
    }
    // The car proposed its driver and readings; Enter keeps the driver.
    EXPECT_EQ(QApplication::focusWidget(), form.driver);
    // The proposed driver matches the only earlier trip of 京A1, seeded in SetUp.
    EXPECT_EQ(form.driver->value(), QStringLiteral("李师傅"));
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.department);
    typeText("BGS");
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.user);
    typeText("ZS");
    press(Qt::Key_Return);
    EXPECT_EQ(form.user->value(), QStringLiteral("张三"));

    // 具体事宜: Enter opens the matter finder, whose pick goes on to 路桥费.
    ASSERT_EQ(QApplication::focusWidget(), form.matter);
    enterOpeningFinder(form);
    EXPECT_EQ(form.matter->text(), QStringLiteral("接送客人"));
    ASSERT_EQ(QApplication::focusWidget(), form.tolls);
    // Typed into the field after the matter. The final query expects M_GL 125000, which is 12.5
    // scaled by 10000.
    typeText("12.5");
    press(Qt::Key_Return);
    typeText("5");
    press(Qt::Key_Return);
    press(Qt::Key_Return); // 其它费用 left empty
    typeText("fapiao");
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.remark);
    press(Qt::Key_Return);
    // The three places: Enter opens the address finder each time.
    ASSERT_EQ(QApplication::focusWidget(), form.fromPlace);
    enterOpeningFinder(form);
    EXPECT_EQ(QApplication::focusWidget(), form.fromDate);
    for (int i = 0; i < 4; ++i) // date, hour, minute as proposed; the start reading
        press(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), form.destination);
    enterOpeningFinder(form);
    ASSERT_EQ(QApplication::focusWidget(), form.backPlace);
    enterOpeningFinder(form);
    EXPECT_EQ(QApplication::focusWidget(), form.backDate);
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), form.returnReading);
    // Selects the proposed reading first, so the typed value replaces it instead of being
    // appended.
    form.returnReading->selectAll();
    typeText("12400");
    press(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), form.saveButton);

    // The finders offer the book's first address, 本单位: replaced once,
    // never appended by a stray Enter.
    EXPECT_EQ(form.destination->text(), QStringLiteral("本单位"));
    EXPECT_EQ(opened, (QStringList{"TfrmFindJT", "TfrmFindAdd", "TfrmFindAdd", "TfrmFindAdd"}));
    // Screenshots are taken only when the environment variable names a folder. Otherwise this
    // block is skipped.
    const QString shots = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        // With a window manager the frame and title are part of the picture.
        const QRect frame = form.frameGeometry();
        QPixmap shot = form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        // Without xcb, or when grabbing the screen fails, the widget's own grab is used, which has
        // no frame.
        if (shot.isNull() || QGuiApplication::platformName() != "xcb")
            shot = form.grab();
        EXPECT_TRUE(shot.save(shots + "/trip-entry-keyboard.png"));
    }

    // Enter on the focused 保存 saves.
    prompter.answers = {false};
    press(Qt::Key_Return);
    EXPECT_EQ(prompter.texts().value(0), QStringLiteral("用车单 新增 保存成功！"));
    EXPECT_EQ(previewed.size(), 1u);
    // The saved row is read back as one concatenated string. BCount 12345 is the proposed start
    // reading, FCount 12400 was typed, and M_GL 125000 comes from 12.5. The date 2024-03-15 is the
    // login date set by the fixture.
    EXPECT_EQ(ctx->db.scalar("SELECT DDType || CDName || CarNum || DName || PName || PrName || DMemo || BName || "
                             "MName || FName || BCount || '-' || FCount || '/' || M_GL FROM UDD "
                             "WHERE theDate = '2024-03-15'")
                  ->toText(),
              "公出一队京A1李师傅办公室张三接送客人本单位本单位本单位12345-12400/125000");
}

TEST_F(TripEntryKeysTest, EscapeAsksOnlyWhenSomethingWasTyped) {
    struct Case {
        bool type;
        std::deque<bool> answers;
        bool closed;
    } cases[] = {{false, {}, true}, {true, {false}, false}, {true, {true}, true}};
    for (const auto& c : cases) {
        TfrmDD_In form(*ctx, prompter);
        showActive(form);
        // The prompter is shared across loop iterations, so its record and answers are reset for
        // each fresh form.
        prompter.shown.clear();
        prompter.answers = c.answers;
        if (c.type) {
            form.remark->setFocus();
            typeText("abc");
        }
        press(Qt::Key_Escape);
        EXPECT_EQ(!form.isVisible(), c.closed) << c.type;
        EXPECT_EQ(prompter.texts(), c.type ? QStringList{kDiscardEntryQuestion} : QStringList{}) << c.type;
        if (c.type) {
            EXPECT_EQ(prompter.shown.at(0).caption, kDiscardEntryCaption);
        }
        if (!c.closed) {
            EXPECT_EQ(form.remark->text(), "abc");
        }
    }
}

TEST_F(TripEntryKeysTest, ShowingTheFormAgainKeepsWhatWasTypedAndTheModification) {
    const auto id = ctx->db.scalar("SELECT ID FROM UDD")->toInt();
    // Key 0 stands for a new document, and the seeded row's ID for a modification. Both must
    // survive being shown again.
    for (std::int64_t key : {std::int64_t{0}, static_cast<std::int64_t>(id)}) {
        TfrmDD_In form(*ctx, prompter);
        form.setDocumentKey(key);
        form.show();
        form.remark->setText(QStringLiteral("改过"));
        form.returnReading->setText("13000");
        // Minimised and restored: the window is hidden and shown again.
        form.showMinimized();
        // Hiding after minimising and then calling showNormal mimics a restore. The typed text and
        // the key must not be reloaded by the show.
        form.hide();
        form.showNormal();
        EXPECT_EQ(form.remark->text(), QStringLiteral("改过")) << key;
        EXPECT_EQ(form.returnReading->text(), "13000") << key;
        EXPECT_EQ(form.documentKey(), key);
    }
}

TEST_F(TripEntryKeysTest, LeavingWithExitAfterASaveReportsTheSave) {
    struct Case {
        bool save;
        int result;
    } cases[] = {{false, QDialog::Rejected}, {true, QDialog::Accepted}};
    for (const auto& c : cases) {
        TfrmDD_In form(*ctx, prompter);
        form.previewer = [](const PageLayout&) {};
        form.show();
        if (c.save) {
            // Fills the fields the save needs. The "yes" answer asks for another entry, which
            // keeps the form open so that 退出 is what closes it.
            form.kind->setValue(QStringLiteral("私用"));
            form.fleet->setValue(QStringLiteral("一队"));
            form.car->setValue(QStringLiteral("京A2"));
            form.driver->setValue(QStringLiteral("王师傅"));
            form.startReading->setText("1");
            prompter.answers = {true}; // enter another one, then leave
            form.saveButton->click();
            ASSERT_TRUE(form.isVisible());
        }
        form.exitButton->click();
        // Leaving after at least one save gives Accepted, and leaving without a save gives
        // Rejected. savedSome reports the same thing.
        EXPECT_EQ(form.result(), c.result) << c.save;
        EXPECT_EQ(form.savedSome(), c.save);
    }
}

TEST_F(TripEntryKeysTest, ClearingTheFleetListsEveryCarAgain) {
    TfrmDD_In form(*ctx, prompter);
    showActive(form);
    form.fleet->setFocus();
    // Typing the initials picks 二队, which narrows the car list to its only car, 京B9.
    typeText("ED"); // 二队
    press(Qt::Key_Return);
    ASSERT_EQ(form.fleet->value(), QStringLiteral("二队"));
    EXPECT_EQ(form.car->count(), 1);
    form.fleet->setFocus();
    // Clearing the text and pressing Enter empties the fleet, which brings back all three cars.
    form.fleet->lineEdit()->clear();
    press(Qt::Key_Return);
    EXPECT_EQ(form.fleet->value(), QString());
    EXPECT_EQ(form.car->count(), 3);
}

TEST_F(TripEntryKeysTest, MinuteSpinnersShowTwoDigitsAndAnUnknownNameIsRefused) {
    TfrmDD_In form(*ctx, prompter);
    showActive(form);
    EXPECT_EQ(form.fromMinute->text(), "00");
    EXPECT_EQ(form.fromHour->text(), "09");
    form.kind->setValue(QStringLiteral("私用"));
    form.fleet->setValue(QStringLiteral("一队"));
    form.car->setValue(QStringLiteral("京A2"));
    form.startReading->setText("1");
    form.driver->setFocus();
    // "xsb" matches no driver. Tab leaves the typed text in place instead of clearing it, so the
    // save must refuse it.
    typeText("xsb");
    press(Qt::Key_Tab);
    EXPECT_EQ(form.driver->currentText(), "xsb");
    form.saveButton->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("驾驶员 “xsb” 不在列表中！请重新选择 驾驶员！"));
    // The count is still 1: only the row seeded in SetUp, so the refused save stored nothing.
    EXPECT_EQ(ctx->db.scalar("SELECT count(*) FROM UDD")->toInt(), 1);
}
