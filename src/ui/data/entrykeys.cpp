#include "ui/data/entrykeys.h"

#include <QAbstractItemView>
#include <QTableWidget>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "ui/base/prompter.h"

namespace korvane {

EntryKeys::EntryKeys(QDialog* form, Prompter& prompter) : QObject(form), form_(form), prompter_(prompter) {
    dropDefaultButtons();
    form_->installEventFilter(this);
    markClean();
}

void EntryKeys::dropDefaultButtons() {
    for (QPushButton* b : form_->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

QStringList EntryKeys::contents() const {
    // Every editor shows its value in a line edit (look-up boxes, date and
    // number spinners included), so these cover the whole form.
    // Pop-ups (a calendar, a list) are windows of their own: browsing them
    // changes nothing.
    QStringList out;
    for (QWidget* w : form_->findChildren<QWidget*>()) {
        if (w->window() != form_)
            continue;
        // A grid's cells count; the editor open in one of them is the cell.
        if (auto* table = qobject_cast<QTableWidget*>(w)) {
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    out << (table->item(r, c) ? table->item(r, c)->text() : QString());
            continue;
        }
        if (w->parentWidget() && qobject_cast<QAbstractItemView*>(w->parentWidget()->parentWidget()))
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            out << e->text();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            out << p->toPlainText();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            out << t->toPlainText();
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            out << QString::number(b->checkState());
    }
    return out;
}

void EntryKeys::markClean() { clean_ = contents(); }

bool EntryKeys::changed() const { return contents() != clean_; }

bool EntryKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != form_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show) {
        // Buttons added after the form was built follow the rule too.
        dropDefaultButtons();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain)
        return false;
    // Only keys that no field took arrive here.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        QWidget* focus = QApplication::focusWidget();
        if (auto* button = qobject_cast<QAbstractButton*>(focus); button && form_->isAncestorOf(button)) {
            if (button->isEnabled())
                button->click();
        } else {
            // On to the next field, as Tab goes.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(form_, &tab);
        }
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        if (!changed() || prompter_.question(form_, kDiscardEntryQuestion, kDiscardEntryCaption))
            form_->reject();
        return true;
    }
    return false;
}

} // namespace korvane
