/*
 * Implements each Prompter call with a modal Qt message box. message and error use the program
 * title as caption, the other calls use the caller's caption.
 */
#include "ui/base/prompter.h"

#include <QMessageBox>

namespace korvane {

void MessageBoxPrompter::message(QWidget* parent, const QString& text) {
    // A box is built by hand because each static helper carries its own icon, and this message has
    // none.
    QMessageBox box(QMessageBox::NoIcon, kAppTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

void MessageBoxPrompter::information(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::information(parent, caption, text);
}

void MessageBoxPrompter::warning(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::warning(parent, caption, text);
}

void MessageBoxPrompter::error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, kAppTitle, text);
}

bool MessageBoxPrompter::question(QWidget* parent, const QString& text, const QString& caption) {
    // Any result other than Yes counts as false.
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace korvane
