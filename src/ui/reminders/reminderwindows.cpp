/*
 * Builds the modify-due-date dialog and the list window shared by the reminder classes; both read
 * their captions and behaviour from a Reminder held by reference, which must therefore outlive
 * them. The list window registers a context action that opens the dialog for one row, plus one
 * action per batch of the reminder. Each successful change runs the list query again.
 */
#include "ui/reminders/reminderwindows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/dateedit.h"
#include "ui/data/fieldcheck.h"

namespace korvane {

TfrmTX_M::TfrmTX_M(AppContext& ctx, Prompter& prompter, const Reminder& reminder, std::int64_t id, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter), reminder_(reminder), id_(id) {
    setObjectName("TfrmTX_M");
    const QString title = qs(std::string(reminder.dialogTitle));
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    auto* group = new QGroupBox(title, this);
    name = new QLineEdit(group);
    name->setReadOnly(true);
    auto* dateEdit = new DateEdit(group);
    dateEdit->setFieldName(qs(std::string(reminder.dueHeading)));
    due = dateEdit;
    auto* g = new QGridLayout(group);
    g->addWidget(new QLabel(qs(std::string(reminder.nameCaption)), group), 0, 0);
    g->addWidget(name, 0, 1);
    g->addWidget(new QLabel(qs(std::string(reminder.dueHeading)) + QStringLiteral("："), group), 1, 0);
    g->addWidget(due, 1, 1);
    saveButton = new QPushButton(QStringLiteral("保存"), this);
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    // Neither button becomes the default, so Enter in the date field does not press Save or Exit.
    saveButton->setAutoDefault(false);
    exitButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &TfrmTX_M::save);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    // The row is read under guarded. If the database fails, the error is shown once and the dialog
    // still opens, without the stored values.
    guarded(this, prompter_, ctx_.log, [&] {
        const DueRow row = dueRow(ctx_.db, reminder_, id_);
        name->setText(qs(row.name));
        // The date shown comes from the stored due date and the session's login date, not from the
        // stored date alone.
        const Date proposed = proposedDueDate(row.due, ctx_.session.loginDate);
        showStoredDate(due, QDate(proposed.year, proposed.month, proposed.day));
    });
}

void TfrmTX_M::save() {
    // A field whose text was not accepted stops the save with its own message.
    if (refuseUnacceptedField(this, prompter_))
        return;
    const QDate d = due->date();
    if (!guarded(this, prompter_, ctx_.log,
                 [&] { setDueDate(ctx_.db, reminder_, id_, Date{d.year(), d.month(), d.day()}); }))
        return;
    // The dialog is accepted only after a successful write, so a true from showDialog means the
    // date reached the database.
    prompter_.message(this, windowTitle() + QStringLiteral(" 保存成功！"));
    accept();
}

ReminderWindow::ReminderWindow(AppContext& ctx, Prompter& prompter, const Reminder& reminder, QWidget* parent)
    : DocListWindow(ctx, prompter, reminder.list, qs(std::string(reminder.caption)), parent), ctx_(ctx),
      prompter_(prompter), reminder_(reminder) {
    setObjectName(qs(std::string(reminder.windowClass)));
    grid()->setToolTip(QStringLiteral("亲，鼠标右键 有惊喜哟！"));
    // The default runs the dialog modally; a replacement can answer without showing anything.
    showDialog = [](TfrmTX_M& dialog) { return dialog.exec() == QDialog::Accepted; };
    // After a change the window queries again with its pickers as they
    // stand now.
    onAction(kModifyDueAction, [this](std::int64_t id) {
        TfrmTX_M dialog(ctx_, prompter_, reminder_, id, this);
        if (showDialog(dialog))
            runQuery();
        return false;
    });
    // One context action per batch entry, identified by its position in the list. Each action
    // captures its own number of years.
    for (std::size_t i = 0; i < reminder.batches.size(); ++i) {
        const int years = reminder.batches[i].years;
        onAction(batchActionId(i), [this, years](std::int64_t) {
            // Every listed row, as the last query listed them; no question.
            const Refusal r = moveDueDates(ctx_.db, reminder_, filter(), years);
            // A refusal is shown as a message and the list is left as it stands. Otherwise the
            // list is queried again to show the moved dates.
            if (r.refused())
                prompter_.message(this, qs(r.message));
            else
                runQuery();
            return false;
        });
    }
}

} // namespace korvane
