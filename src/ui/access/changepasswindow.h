// The change of one's own password (menu item 0001).
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace korvane {

class AppContext;
class Prompter;

// Accepted only after changePassword succeeds; the exit button rejects.
class TfrmChangePass : public QDialog {
    Q_OBJECT
public:
    TfrmChangePass(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    // The accessors hand out child widgets created with the dialog as parent, valid while it
    // lives.
    QLineEdit* oldEdit() const { return oldEdit_; }
    QLineEdit* newEdit() const { return newEdit_; }
    QLineEdit* confirmEdit() const { return confirmEdit_; }
    QPushButton* confirmButton() const { return confirmButton_; }
    QPushButton* exitButton() const { return exitButton_; }

private:
    void confirm();

    // Held by reference: the context and prompter must outlive the dialog.
    AppContext& ctx_;
    Prompter& prompter_;
    QLineEdit* oldEdit_;
    QLineEdit* newEdit_;
    QLineEdit* confirmEdit_;
    QPushButton* confirmButton_;
    QPushButton* exitButton_;
};

} // namespace korvane
