// The keyboard of every entry form, the way a clerk types a whole form
// without the mouse: no button is the form's default, so Enter never presses
// a button it was not meant for; Enter in a field that has an Enter action of
// its own (a finder, a part search) runs that action, because the field
// takes the key; Enter anywhere else moves on to the next field, and Enter on
// a focused button presses that button. Escape closes the form at once while
// nothing was changed, and asks first when something was.
#pragma once

#include <QObject>
#include <QStringList>

class QDialog;

namespace korvane {

class Prompter;

inline const QString kDiscardEntryQuestion = QStringLiteral("录入的内容尚未保存，确认要放弃吗？");
inline const QString kDiscardEntryCaption = QStringLiteral("信息提示");

class EntryKeys : public QObject {
    Q_OBJECT
public:
    // Applies the rules to the form; call it once the form's widgets exist.
    EntryKeys(QDialog* form, Prompter& prompter);

    // Takes what the fields show now as the unchanged form (after the form
    // was emptied or filled).
    void markClean();
    // Whether any field shows something else than at markClean().
    bool changed() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropDefaultButtons();
    QStringList contents() const;

    QDialog* form_;
    Prompter& prompter_;
    QStringList clean_;
};

} // namespace korvane
