// The small dialogs that look after the book and the program's look: the
// backup, the restore, emptying groups of tables and the background
// picture. The file and folder choosers are members that tests replace.
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace korvane {

class AppContext;
class Prompter;

// Leaves the event loop at once, without the main window's exit question.
std::function<void()> queuedProgramExit();

class TfrmBackup : public QDialog {
    Q_OBJECT
public:
    TfrmBackup(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    QLineEdit* pathEdit() const { return pathEdit_; }
    QPushButton* chooseButton() const { return chooseButton_; }
    QPushButton* backupButton() const { return backupButton_; }

    // The chosen folder; empty when cancelled.
    std::function<QString()> chooseFolder;

private:
    void Button1Click();
    void BitBtn1Click();

    AppContext& ctx_;
    Prompter& prompter_;
    QLineEdit* pathEdit_;
    QPushButton* chooseButton_;
    QPushButton* backupButton_;
};

class TfrmRecover : public QDialog {
    Q_OBJECT
public:
    TfrmRecover(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    QLineEdit* pathEdit() const { return pathEdit_; }
    QPushButton* chooseButton() const { return chooseButton_; }
    QPushButton* restoreButton() const { return restoreButton_; }

    // The chosen backup file; empty when cancelled.
    std::function<QString()> chooseFile;
    // Ends the program after a restore (the open windows still show the
    // book before it) or when the book does not open again; tests put their
    // own here.
    std::function<void()> quitProgram;
    // Puts the chosen backup in place of the book while the connection is
    // closed; tests put their own here.
    std::function<void(const std::filesystem::path&)> restoreFile;

private:
    void Button1Click();
    void BitBtn1Click();

    AppContext& ctx_;
    Prompter& prompter_;
    QLineEdit* pathEdit_;
    QPushButton* chooseButton_;
    QPushButton* restoreButton_;
};

class TfrmClean : public QDialog {
    Q_OBJECT
public:
    TfrmClean(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // The boxes in the order of the groups they empty.
    const std::vector<QCheckBox*>& boxes() const { return boxes_; }
    QCheckBox* box(const QString& caption) const;
    QPushButton* cleanButton() const { return cleanButton_; }

    // Ends the program after a cleaning; tests put their own here.
    std::function<void()> quitProgram;

private:
    void BitBtn1Click();

    AppContext& ctx_;
    Prompter& prompter_;
    std::vector<QCheckBox*> boxes_;
    QPushButton* cleanButton_;
};

class TfrmBImage : public QDialog {
    Q_OBJECT
public:
    TfrmBImage(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    QLineEdit* pathEdit() const { return pathEdit_; }
    QPushButton* openButton() const { return openButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* clearButton() const { return clearButton_; }

    // The chosen picture; empty when cancelled.
    std::function<QString()> chooseFile;

private:
    void Button1Click();
    void BitBtn1Click();
    void BitBtn2Click();

    AppContext& ctx_;
    Prompter& prompter_;
    QLineEdit* pathEdit_;
    QPushButton* openButton_;
    QPushButton* saveButton_;
    QPushButton* clearButton_;
};

} // namespace korvane
