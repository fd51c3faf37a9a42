// The organisation settings dialog (单位设置): the organisation's name, the
// start-up reminder switch, and the SMS gateway account with its
// approval-notice switch. A save ends the program, so that the user starts
// again with the new settings.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class AppContext;
class Prompter;

class TfrmDept : public QDialog {
    Q_OBJECT
public:
    TfrmDept(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return nameEdit_; }
    QLineEdit* accountEdit() const { return accountEdit_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }
    QCheckBox* remindBox() const { return remindBox_; }
    QCheckBox* smsBox() const { return smsBox_; }
    QLabel* balanceLink() const { return balanceLink_; }
    QPushButton* saveButton() const { return saveButton_; }

    // Ends the program after a save, without the main window's exit
    // question; by default a queued exit of the event loop (tests put their
    // own here).
    std::function<void()> quitProgram;

private:
    void load();
    void save();
    void queryBalance();

    AppContext& ctx_;
    Prompter& prompter_;
    QLineEdit* nameEdit_;
    QLineEdit* accountEdit_;
    QLineEdit* passwordEdit_;
    QCheckBox* remindBox_;
    QCheckBox* smsBox_;
    QLabel* balanceLink_;
    QPushButton* saveButton_;
};

} // namespace korvane
