// The login dialog shown at every start.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class AppContext;
class Prompter;

// Accepted only after a successful login, once it has tried to remember the name; exit rejects.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    TfrmLogin(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    QComboBox* nameBox() const { return name_; }
    QLineEdit* passwordEdit() const { return password_; }
    QPushButton* loginButton() const { return login_; }
    QPushButton* exitButton() const { return exit_; }
    QLabel* bookLabel() const { return book_; }

protected:
    // On showing, focuses the password when a name is preselected, else the name box.
    void showEvent(QShowEvent* event) override;
    // A mouse release on the banner opens the banner link and consumes the event; all other events
    // pass on.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tryLogin();

    AppContext& ctx_;
    Prompter& prompter_;
    QLabel* banner_;
    QLabel* book_;
    QComboBox* name_;
    QLineEdit* password_;
    QPushButton* login_;
    QPushButton* exit_;
};

} // namespace korvane
