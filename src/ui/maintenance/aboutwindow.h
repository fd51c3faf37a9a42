// The about box: the program's title, version and edition, and the
// organisation that keeps this book.
#pragma once

#include <QDialog>

class QPushButton;

namespace korvane {

class AppContext;
class Prompter;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    static inline const QString kEdition = QStringLiteral("单机版");

    TfrmAbout(AppContext& ctx, Prompter& prompter, QWidget* parent = nullptr);

    QPushButton* okButton() const { return okButton_; }

private:
    QPushButton* okButton_;
};

} // namespace korvane
