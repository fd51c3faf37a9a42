#include "ui/data/lookupbox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>

#include "core/text/pinyin.h"
#include "ui/base/prompter.h"

namespace korvane {

namespace {

// What the completer matches: the name and its initials.
constexpr int kSearchRole = Qt::UserRole + 1;

QString searchKey(const std::string& name) {
    return qs(name) + QLatin1Char(' ') + qs(ChineseToPinyin(name, 2, 255));
}

// Matches on name and initials, but puts only the name into the box.
class NameCompleter : public QCompleter {
public:
    using QCompleter::QCompleter;
    QString pathFromIndex(const QModelIndex& index) const override {
        return index.data(Qt::DisplayRole).toString();
    }
};

} // namespace

LookupBox::LookupBox(LookupLists& lists, LookupList list, QWidget* parent)
    : QComboBox(parent), lists_(lists), list_(list), model_(new QStandardItemModel(this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setModel(model_);
    auto* completer = new NameCompleter(model_, this);
    completer->setCompletionRole(kSearchRole);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
    connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
            [this](const QModelIndex& index) { choose(index.data(Qt::DisplayRole).toString()); });
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { choose(itemText(index)); });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // Enter that takes a name from the pop-up also goes on, as Enter in
        // any field of an entry form does; the pop-up keeps the key itself,
        // so it is passed on to the form.
        const bool fromPopup = this->completer()->popup()->isVisible();
        settleTypedText();
        if (fromPopup && accepted() && parentWidget())
            QCoreApplication::postEvent(parentWidget(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    });
    // The mark of a refused text goes while the user corrects it.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { lineEdit()->setPalette(palette()); });
    subscription_ = lists_.subscribe([this](LookupList changed) {
        if (changed == list_)
            refill();
    });
    refill();
}

LookupBox::~LookupBox() { lists_.unsubscribe(subscription_); }

bool LookupBox::inList(const QString& text) const {
    return !text.isEmpty() && findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

void LookupBox::refill() {
    const QString shown = currentText();
    // A chosen text the list loses stays the box's value.
    const bool showsChoice = !chosen_.isEmpty() && shown.trimmed() == chosen_;
    QSignalBlocker block(this);
    model_->clear();
    for (const auto& row : lists_.rows(list_)) {
        auto* item = new QStandardItem(qs(row));
        item->setData(searchKey(row), kSearchRole);
        model_->appendRow(item);
    }
    const int index = inList(shown) ? findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    setCurrentIndex(index);
    if (index < 0)
        setEditText(shown);
    if (showsChoice && !inList(chosen_))
        kept_ = chosen_;
    showAcceptance();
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
    return currentText().trimmed();
}

bool LookupBox::accepted() const {
    const QString shown = value();
    return shown.isEmpty() || inList(shown) || shown == kept_;
}

void LookupBox::setValue(const QString& text) {
    const int index = inList(text) ? findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    setCurrentIndex(index);
    if (index < 0)
        setEditText(text);
    kept_ = index < 0 ? text : QString();
    chosen_ = text;
    showAcceptance();
}

void LookupBox::choose(const QString& text) {
    const QString before = chosen_;
    setValue(text);
    if (chosen_ != before || !chosen_.isEmpty())
        emit chosen(chosen_);
}

void LookupBox::settleTypedText() {
    const QString typed = value();
    if (typed.isEmpty() || inList(typed)) {
        if (typed != chosen_ || currentText() != typed)
            choose(typed);
        showAcceptance();
        return;
    }
    // The stored value, typed again or never touched, stays.
    if (typed == kept_) {
        showAcceptance();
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
    else
        showAcceptance(); // what matches nothing (or several) stays, marked
}

void LookupBox::showAcceptance() {
    QPalette p = palette();
    if (!accepted())
        p.setColor(QPalette::Text, Qt::red);
    lineEdit()->setPalette(p);
    lineEdit()->setToolTip(accepted() ? QString() : QStringLiteral("不在列表中，请重新选择"));
}

void LookupBox::focusOutEvent(QFocusEvent* event) {
    // Leaving the box settles what was typed; the completer's own pop-up
    // taking the focus is no leaving.
    if (event->reason() != Qt::PopupFocusReason)
        settleTypedText();
    QComboBox::focusOutEvent(event);
}

} // namespace korvane
