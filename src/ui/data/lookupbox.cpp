#include "ui/data/lookupbox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>

#include "core/text/pinyin.h"
#include "ui/app/prompter.h"

namespace korvane {

namespace {

// What the completer matches: the name and its initials.
constexpr int kSearchRole = Qt::UserRole + 1;

QString searchKey(const std::string& name) {
    return qs(name) + QLatin1Char(' ') + qs(ChineseToPinyin(name, 2, 255));
}

} // namespace

LookupBox::LookupBox(LookupLists& lists, LookupList list, QWidget* parent)
    : QComboBox(parent), lists_(lists), list_(list), model_(new QStandardItemModel(this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setModel(model_);
    auto* completer = new QCompleter(model_, this);
    completer->setCompletionRole(kSearchRole);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
    connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
            [this](const QModelIndex& index) { choose(index.data(Qt::DisplayRole).toString()); });
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { choose(itemText(index)); });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { settleTypedText(false); });
    subscription_ = lists_.subscribe([this](LookupList changed) {
        if (changed == list_)
            refill();
    });
    refill();
}

LookupBox::~LookupBox() { lists_.unsubscribe(subscription_); }

void LookupBox::refill() {
    const QString keep = value();
    QSignalBlocker block(this);
    model_->clear();
    for (const auto& row : lists_.rows(list_)) {
        auto* item = new QStandardItem(qs(row));
        item->setData(searchKey(row), kSearchRole);
        model_->appendRow(item);
    }
    setValue(keep);
}

void LookupBox::showPopup() {
    emit aboutToShowPopup();
    QComboBox::showPopup();
}

void LookupBox::setList(LookupList list) {
    if (list == list_)
        return;
    list_ = list;
    refill();
}

QString LookupBox::value() const {
    const QString text = currentText();
    return findText(text, Qt::MatchExactly) >= 0 ? text : QString();
}

void LookupBox::setValue(const QString& text) {
    const int index = text.isEmpty() ? -1 : findText(text, Qt::MatchExactly);
    setCurrentIndex(index);
    if (index < 0)
        setEditText(QString());
    chosen_ = value();
}

void LookupBox::choose(const QString& text) {
    const QString before = chosen_;
    setValue(text);
    chosen_ = value();
    if (chosen_ != before || !chosen_.isEmpty())
        emit chosen(chosen_);
}

void LookupBox::settleTypedText(bool leaving) {
    const QString typed = currentText().trimmed();
    if (typed.isEmpty() || findText(typed, Qt::MatchExactly) >= 0) {
        if (typed != chosen_)
            choose(typed);
        return;
    }
    // Typed initials or part of a name: take the match when there is one only.
    int found = -1;
    for (int i = 0; i < model_->rowCount(); ++i) {
        if (model_->item(i)->data(kSearchRole).toString().contains(typed, Qt::CaseInsensitive)) {
            if (found >= 0) {
                found = -2;
                break;
            }
            found = i;
        }
    }
    if (found >= 0)
        choose(model_->item(found)->text());
    else if (found == -1 || leaving)
        choose(QString());
}

void LookupBox::focusOutEvent(QFocusEvent* event) {
    // Leaving the box never leaves a text that is not in the list.
    if (!completer()->popup()->isVisible())
        settleTypedText(true);
    QComboBox::focusOutEvent(event);
}

} // namespace korvane
