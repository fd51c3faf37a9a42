/*
 * Turns a look-up box or date field holding a text it does not accept into a refusal message, and
 * before a save walks the form's widgets so the first visible, enabled one of them is named and
 * focused.
 */
#include "ui/data/fieldcheck.h"

#include <QWidget>

#include "ui/base/prompter.h"
#include "ui/data/dateedit.h"
#include "ui/data/lookupbox.h"

namespace korvane {

QString unacceptedFieldMessage(const QWidget* field) {
    if (auto* box = qobject_cast<const LookupBox*>(field); box && !box->accepted()) {
        // A box without a field name is named by its value alone.
        if (box->fieldName().isEmpty())
            return QStringLiteral("“%1” 不在列表中！请重新选择！").arg(box->value());
        return QStringLiteral("%1 “%2” 不在列表中！请重新选择 %1！").arg(box->fieldName(), box->value());
    }
    if (auto* date = qobject_cast<const DateEdit*>(field); date && !date->accepted()) {
        const QString name = date->fieldName().isEmpty() ? QStringLiteral("日期") : date->fieldName();
        return QStringLiteral("%1 “%2” 不是有效的日期！请录入 1900-01-01 至 2099-12-31 之间的日期！")
            .arg(name, date->text());
    }
    return {};
}

bool refuseUnacceptedField(QWidget* form, Prompter& prompter) {
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Hidden or disabled widgets are skipped, so a field the clerk cannot reach never stops
        // the save.
        if (!w->isVisibleTo(form) || !w->isEnabled())
            continue;
        const QString message = unacceptedFieldMessage(w);
        if (!message.isEmpty()) {
            prompter.message(form, message);
            w->setFocus();
            return true;
        }
    }
    return false;
}

} // namespace korvane
