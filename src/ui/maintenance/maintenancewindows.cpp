/*
 * Builds four modal maintenance dialogs: backup, restore, clean and background image. Each is a
 * few widgets over a core maintenance call, and every button that acts runs its handler through
 * guarded(), so an uncaught failure is shown and logged. The file and folder choosers, the restore
 * call and the program exit are function members. The constructors fill them, and the handlers
 * check them before calling. Restore drops the list windows and the database connection before it
 * replaces the book file, then opens the book again. Restore and clean end the program through a
 * queued exit.
 */
#include "ui/maintenance/maintenancewindows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
#include "core/book/book.h"
#include "core/maintenance/background.h"
#include "core/maintenance/backup.h"
#include "core/maintenance/clean.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"

namespace korvane {

namespace {

void makeSmallDialog(QDialog* d, const char* name, const QString& title) {
    d->setObjectName(name);
    d->setWindowTitle(title);
    d->setModal(true);
    // CustomizeWindowHint with only the title and close hints leaves a title bar with a close
    // button and no minimise or maximise buttons.
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With autoDefault off, pressing Enter in the dialog does not press whichever of these buttons
    // last had the focus.
    b->setAutoDefault(false);
    return b;
}

// The row of buttons at the foot of a dialog, right-aligned.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right edge.
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

QLabel* note(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// The list windows read their rows through the connection as they scroll:
// they go before the connection does.
void closeListWindows(QWidget* dialog) {
    // The top window of the dialog's parent holds the MDI area; a dialog without a parent closes
    // nothing.
    QWidget* top = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!top)
        return;
    // Every MDI subwindow is deleted, not only list windows.
    for (QMdiArea* mdi : top->findChildren<QMdiArea*>())
        for (QMdiSubWindow* w : mdi->subWindowList())
            delete w;
}

// The user's text for the failure being handled, after it was written to
// the failure log (the text stands also when the log cannot be written).
QString loggedFailure(FailureLog& log) {
    try {
        // Rethrows the exception being handled, so this may only be called from inside a catch
        // block.
        throw;
    } catch (const std::exception& e) {
        long line = 0;
        try {
            // If the log itself cannot be written, line stays 0 and failureText() still gets the
            // exception.
            line = log.write(e);
        } catch (...) {
        }
        return failureText(&e, log, line);
    } catch (...) {
        long line = 0;
        try {
            line = log.write("internal", "unknown exception");
        } catch (...) {
        }
        return failureText(nullptr, log, line);
    }
}

} // namespace

std::function<void()> queuedProgramExit() {
    return [] {
        // Queued, the exit runs on a later turn of the event loop, after the current handler and
        // its message box have returned.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
}

// ---------------------------------------------------------------- backup

TfrmBackup::TfrmBackup(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
    makeSmallDialog(this, "TfrmBackup", QStringLiteral("数据备份"));
    pathEdit_ = new QLineEdit(this);
    pathEdit_->setObjectName("Edit1");
    pathEdit_->setReadOnly(true);
    pathEdit_->setMinimumWidth(360);
    chooseButton_ = button(this, QStringLiteral("选择路径"), "Button1");
    backupButton_ = button(this, QStringLiteral("备份"), "BitBtn1");
    auto* exitButton = button(this, QStringLiteral("退出"), "BitBtn2");

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("选择备份路径："), this));
    pathRow->addWidget(pathEdit_, 1);
    pathRow->addWidget(chooseButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note(this, QStringLiteral("单击[选择路径]按钮选择正确备份路径，再单击[备份]按钮即可。")));
    layout->addLayout(pathRow);
    layout->addLayout(buttonRow({backupButton_, exitButton}));

    // Cancelling returns an empty string.
    chooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("选择备份路径："), QString(),
                                                 QFileDialog::ShowDirsOnly);
    };
    connect(chooseButton_, &QPushButton::clicked, this,
            [this] { guarded(this, prompter_, ctx_.log, [&] { Button1Click(); }); });
    connect(backupButton_, &QPushButton::clicked, this,
            [this] { guarded(this, prompter_, ctx_.log, [&] { BitBtn1Click(); }); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmBackup::Button1Click() {
    // The edit shows the path backupPath() builds from the folder and the session's login date; a
    // cancelled or missing chooser passes an empty folder.
    const QString folder = chooseFolder ? chooseFolder() : QString();
    pathEdit_->setText(qs(backupPath(ss(folder), ctx_.session.loginDate)));
}

void TfrmBackup::BitBtn1Click() {
    const QString path = pathEdit_->text();
    // The edit is read-only, so its text comes only from Button1Click().
    if (path.isEmpty()) {
        prompter_.message(this, QStringLiteral("路径不能为空！"));
        return;
    }
    try {
        backupBook(ctx_.db, ctx_.settings, std::filesystem::path(ss(path)));
        prompter_.message(this, QStringLiteral("数据备份成功！"));
    } catch (const DbError& e) {
        ctx_.log.write(e);
        prompter_.message(this, QStringLiteral("数据备份失败！\n") + qs(e.what()));
    }
    // The dialog closes after a success or after a reported DbError.
    accept();
}

// ---------------------------------------------------------------- restore

TfrmRecover::TfrmRecover(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
    makeSmallDialog(this, "TfrmRecover", QStringLiteral("数据恢复"));
    quitProgram = queuedProgramExit();
    restoreFile = [this](const std::filesystem::path& backup) {
        // Restores into the book's home with the current database password; BitBtn1Click() calls
        // it only after the connection is gone.
        restoreBook(ctx_.home, ctx_.settings, backup, ctx_.settings.databasePassword);
    };
    pathEdit_ = new QLineEdit(this);
    pathEdit_->setObjectName("Edit1");
    pathEdit_->setReadOnly(true);
    pathEdit_->setMinimumWidth(360);
    chooseButton_ = button(this, QStringLiteral("选择路径"), "Button1");
    restoreButton_ = button(this, QStringLiteral("恢复"), "BitBtn1");
    auto* exitButton = button(this, QStringLiteral("退出"), "BitBtn2");

    auto* warningNote = note(this, QStringLiteral("注意：数据恢复容易造成数据丢失。"));
    warningNote->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("选择备份文件："), this));
    pathRow->addWidget(pathEdit_, 1);
    pathRow->addWidget(chooseButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warningNote);
    layout->addWidget(note(this, QStringLiteral("选择备份文件，单击 恢复 按钮，即可完成数据恢复操作。")));
    layout->addLayout(pathRow);
    layout->addLayout(buttonRow({restoreButton_, exitButton}));

    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("打开数据备份文件"), QString(),
                                            QStringLiteral("EDB文件 (*edb)"));
    };
    connect(chooseButton_, &QPushButton::clicked, this,
            [this] { guarded(this, prompter_, ctx_.log, [&] { Button1Click(); }); });
    connect(restoreButton_, &QPushButton::clicked, this,
            [this] { guarded(this, prompter_, ctx_.log, [&] { BitBtn1Click(); }); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// A cancelled or missing chooser leaves the edit empty, which BitBtn1Click() refuses.
void TfrmRecover::Button1Click() { pathEdit_->setText(chooseFile ? chooseFile() : QString()); }

void TfrmRecover::BitBtn1Click() {
    const QString path = pathEdit_->text();
    if (path.isEmpty()) {
        prompter_.message(this, QStringLiteral("请选择备份文件"));
        return;
    }
    // For a server book nothing is touched; the user is told only to ask the administrator.
    if (ctx_.settings.engine == DatabaseEngine::PostgreSql) {
        // Other clerks work on the server book: a backup goes only into an
        // empty database, by the administrator.
        prompter_.message(this, QStringLiteral("服务器数据库的备份只能恢复到空的数据库，"
                                               "请由管理员用 korvane-admin restore --server 备份文件 恢复。"));
        return;
    }
    // Nothing is closed or replaced until the user confirms.
    if (!prompter_.question(this, QStringLiteral("确认要恢复数据吗?"), QStringLiteral("恢复数据")))
        return;
    const std::filesystem::path backup(ss(path));
    try {
        // A file that is no book is refused while the book is still open.
        checkBackupFile(backup, ctx_.settings.databasePassword);
    } catch (const BackupKeyError& e) {
        prompter_.message(this, QStringLiteral("数据恢复失败！\n") + qs(e.what()) +
                                    QStringLiteral("\n备份的数据库密码与现在的不同时，请用 korvane-admin restore "
                                                   "备份文件 --key 备份的数据库密码 恢复。"));
        return;
    } catch (const NotABackupError& e) {
        prompter_.message(this, QStringLiteral("数据恢复失败！\n") + qs(e.what()));
        return;
    }
    // The connection lets go of the file before it is replaced; the book
    // (restored, or the previous one after a failure) is opened again,
    // whatever the restore threw.
    closeListWindows(this);
    { Database closed = std::move(ctx_.db); }
    bool restored = false;
    QString failure;
    try {
        restoreFile(backup);
        restored = true;
    } catch (...) {
        // The failure is logged and its text kept, but it is shown only after the book is opened
        // again.
        failure = loggedFailure(ctx_.log);
    }
    try {
        ctx_.db = openBook(ctx_.home, ctx_.settings, false);
    } catch (...) {
        // Without a connection the program cannot go on: it ends, and the
        // next start says what is wrong with the book.
        const QString reason = loggedFailure(ctx_.log);
        // A single message carries the restore failure, when there was one, and the reopen
        // failure; then the program ends.
        prompter_.message(this, QStringLiteral("数据恢复失败！\n") + (failure.isEmpty() ? QString() : failure + "\n") +
                                    reason);
        if (quitProgram)
            quitProgram();
        return;
    }
    if (!restored) {
        // The previous book is open again, so the program goes on.
        prompter_.message(this, QStringLiteral("数据恢复失败！\n") + failure);
        return;
    }
    prompter_.message(this, QStringLiteral("数据恢复成功！\n请重新打开软件。"));
    // The open windows and lists still show the book before the restore.
    if (quitProgram)
        quitProgram();
}

// ---------------------------------------------------------------- clean

TfrmClean::TfrmClean(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
    makeSmallDialog(this, "TfrmClean", QStringLiteral("数据清空"));
    quitProgram = queuedProgramExit();
    auto* documents = new QGroupBox(QStringLiteral("业务数据"), this);
    documents->setObjectName("GroupBox1");
    auto* masters = new QGroupBox(QStringLiteral("基础数据"), this);
    masters->setObjectName("GroupBox2");
    auto* documentGrid = new QGridLayout(documents);
    auto* masterGrid = new QGridLayout(masters);
    // Each box gets its own counter, laying its group out four to a row; the sixth document group
    // goes to row 1, column 1.
    int documentCount = 0, masterCount = 0;
    for (const CleanGroup& g : cleanGroups()) {
        QGroupBox* group = g.masterData ? masters : documents;
        auto* box = new QCheckBox(qs(std::string(g.caption)), group);
        // Names run CheckBox1, CheckBox2 and so on in cleanGroups() order across both boxes.
        box->setObjectName(QStringLiteral("CheckBox%1").arg(boxes_.size() + 1));
        int& n = g.masterData ? masterCount : documentCount;
        (g.masterData ? masterGrid : documentGrid)->addWidget(box, n / 4, n % 4);
        ++n;
        // boxes_[i] belongs to cleanGroups()[i], which BitBtn1Click() relies on.
        boxes_.push_back(box);
    }
    cleanButton_ = new QPushButton(QStringLiteral("清空"), this);
    cleanButton_->setObjectName("BitBtn1");
    // Unlike the buttons made by button(), this one is the default, so Enter presses it.
    cleanButton_->setDefault(true);
    auto* exitButton = button(this, QStringLiteral("退出"), "BitBtn2");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(documents);
    layout->addWidget(masters);
    layout->addLayout(buttonRow({cleanButton_, exitButton}));

    connect(cleanButton_, &QPushButton::clicked, this,
            [this] { guarded(this, prompter_, ctx_.log, [&] { BitBtn1Click(); }); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Finds a check box by its caption text; returns null when none matches.
QCheckBox* TfrmClean::box(const QString& caption) const {
    for (QCheckBox* b : boxes_)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TfrmClean::BitBtn1Click() {
    const auto& groups = cleanGroups();
    // Each checked group shows its own warning and asks its own confirmation; declining skips only
    // that group.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!boxes_[i]->isChecked())
            continue;
        prompter_.warning(this, qs(std::string(groups[i].warning)), kAppTitle);
        if (prompter_.question(this, QStringLiteral("确认要清空吗？该清空将不可恢复！"), QStringLiteral("清空")))
            emptyGroup(ctx_.db, groups[i]);
    }
    // The message and the exit follow the loop whatever was confirmed.
    prompter_.message(this, QStringLiteral("数据清空成功，请重新打开软件！"));
    if (quitProgram)
        quitProgram();
}

// ---------------------------------------------------------------- background

TfrmBImage::TfrmBImage(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
    makeSmallDialog(this, "TfrmBImage", QStringLiteral("更换背景"));
    auto* group = new QGroupBox(QStringLiteral("选择背景"), this);
    group->setObjectName("GroupBox1");
    pathEdit_ = new QLineEdit(group);
    pathEdit_->setObjectName("Edit1");
    // Unlike the other dialogs' path edits, this one stays editable, so a path may also be typed.
    pathEdit_->setMinimumWidth(320);
    openButton_ = button(group, QStringLiteral("打开"), "Button1");
    saveButton_ = button(this, QStringLiteral("保存"), "BitBtn1");
    clearButton_ = button(this, QStringLiteral("清除"), "BitBtn2");
    auto* exitButton = button(this, QStringLiteral("退出"), "BitBtn3");

    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("选择背景："), group));
    row->addWidget(pathEdit_, 1);
    row->addWidget(openButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttonRow({saveButton_, clearButton_, exitButton}));

    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("打开"), QString(), QStringLiteral("*.jpg (*.jpg)"));
    };
    connect(openButton_, &QPushButton::clicked, this,
            [this] { guarded(this, prompter_, ctx_.log, [&] { Button1Click(); }); });
    connect(saveButton_, &QPushButton::clicked, this,
            [this] { guarded(this, prompter_, ctx_.log, [&] { BitBtn1Click(); }); });
    connect(clearButton_, &QPushButton::clicked, this,
            [this] { guarded(this, prompter_, ctx_.log, [&] { BitBtn2Click(); }); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmBImage::Button1Click() { pathEdit_->setText(chooseFile ? chooseFile() : QString()); }

void TfrmBImage::BitBtn1Click() {
    // With an empty path nothing happens and the dialog stays open.
    if (pathEdit_->text().isEmpty())
        return;
    // A failure here throws to guarded(), skipping the message and leaving the dialog open.
    saveBackground(ctx_.home, std::filesystem::path(ss(pathEdit_->text())));
    prompter_.message(this, QStringLiteral("背景图保存成功！请退出软件后重新登录！"));
    accept();
}

void TfrmBImage::BitBtn2Click() {
    // Nothing is cleared unless the user confirms.
    if (!prompter_.question(this, QStringLiteral("确认要清除背景图吗？该清除将不可恢复！"), QStringLiteral("清除")))
        return;
    clearBackground(ctx_.home);
    prompter_.message(this, QStringLiteral("背景图清除成功！请退出软件后重新登录！"));
    accept();
}

} // namespace korvane
