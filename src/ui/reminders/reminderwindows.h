// The expiry reminder windows: one list window over a reminder's list, with
// the modify dialog and the batch items in the grid's context menu.
#pragma once

#include <QDialog>

#include "core/reminders/reminders.h"
#include "ui/data/doclistwindow.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

// "车辆保险到期日期修改" ...: one car's or driver's new due date.
class TfrmTX_M : public QDialog {
    Q_OBJECT
public:
    TfrmTX_M(AppContext& ctx, Prompter& prompter, const Reminder& reminder, std::int64_t id,
             QWidget* parent = nullptr);

    QLineEdit* name;
    QDateEdit* due;
    QPushButton* saveButton;
    QPushButton* exitButton;

private:
    void save();

    AppContext& ctx_;
    Prompter& prompter_;
    const Reminder& reminder_;
    std::int64_t id_;
};

class ReminderWindow : public DocListWindow {
    Q_OBJECT
public:
    ReminderWindow(AppContext& ctx, Prompter& prompter, const Reminder& reminder, QWidget* parent = nullptr);

    // Opens the modify dialog on the row; returns whether a date was saved.
    // Tests replace it.
    std::function<bool(TfrmTX_M& dialog)> showDialog;

private:
    AppContext& ctx_;
    Prompter& prompter_;
    const Reminder& reminder_;
};

#define KORVANE_REMINDER_WINDOW(Class)                                                    \
    class Class : public ReminderWindow {                                                  \
    public:                                                                                \
        Class(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr)              \
            : ReminderWindow(ctx, prompter, *findReminder(#Class), parent) {}              \
    };
KORVANE_REMINDER_WINDOW(TfrmTX_NJ)
KORVANE_REMINDER_WINDOW(TfrmTX_BX)
KORVANE_REMINDER_WINDOW(TfrmTX_BY)
KORVANE_REMINDER_WINDOW(TfrmTX_YY)
KORVANE_REMINDER_WINDOW(TfrmTX_JZ)
#undef KORVANE_REMINDER_WINDOW

} // namespace korvane
