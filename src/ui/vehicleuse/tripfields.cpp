/*
 * Builds the trip group shared by the trip and application entry forms. It holds the departure
 * place, date and time, a destination with a button for more, the return place, date and time,
 * and, when asked, start and return readings. The place fields and the form's matter field get
 * this group as their event filter, so Enter or a double-click in them opens a finder. openFinder
 * picks the finder and target code from the field and hands the finder every control it may write
 * into. Two links keep fields in step: the return place copies the departure place, and the return
 * reading follows the start reading plus one.
 */
#include "ui/vehicleuse/tripfields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/book/appcontext.h"
#include "core/schema/schema.h"
#include "ui/base/guard.h"
#include "ui/data/dateedit.h"
#include "ui/data/lookupbox.h"
#include "ui/data/twodigitspinbox.h"
#include "ui/masterdata/finddialogs.h"

namespace korvane {

namespace {

// Builds a TwoDigitSpinBox from 0 to max; the minute boxes use a step of 10, so their arrows go 0,
// 10, 20 up to 50.
QSpinBox* spin(QWidget* parent, int max, int step) {
    auto* s = new TwoDigitSpinBox(parent);
    s->setRange(0, max);
    s->setSingleStep(step);
    return s;
}

// Sets the hour and minute boxes side by side with a colon, margins removed so the pair fits one
// grid cell.
QWidget* timeBox(QWidget* parent, QSpinBox* h, QSpinBox* m) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(h);
    l->addWidget(new QLabel(QStringLiteral("："), w));
    l->addWidget(m);
    return w;
}

// True for a double-click or for Return or keypad Enter; every other event, including other key
// presses, reaches the field as usual.
bool opensFinder(QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TripGroup::TripGroup(AppContext& ctx, Prompter& prompter, EntryForm form, std::string_view table, bool readings,
                     QWidget* parent)
    : QGroupBox(QStringLiteral("行程信息 出发地、目的地和返回地处 按回车或鼠标双击可以选择..."), parent),
      ctx_(ctx), prompter_(prompter), form_(form) {
    fromPlace = entryText(this, table, "BName", kFinderHint);
    fromDate = entryDate(this, QStringLiteral("出发日期"));
    fromHour = spin(this, 23, 1);
    fromMinute = spin(this, 59, 10);
    destination = entryText(this, table, "MName", kFinderHint);
    moreDestinations = new QPushButton(QStringLiteral("选择更多目的地"), this);
    moreDestinations->setAutoDefault(false);
    backPlace = entryText(this, table, "FName", kFinderHint);
    backDate = entryDate(this, QStringLiteral("返回日期"));
    backHour = spin(this, 23, 1);
    backMinute = spin(this, 59, 10);
    auto* destinationBox = new QWidget(this);
    auto* dl = new QHBoxLayout(destinationBox);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(destination, 1);
    dl->addWidget(moreDestinations);

    // The group is as high as its three lines; a taller form gives the
    // room elsewhere.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* g = new QGridLayout(this);
    putField(g, 0, 0, QStringLiteral("出  发  地："), fromPlace);
    putField(g, 0, 1, QStringLiteral("出发日期："), fromDate);
    putField(g, 0, 2, QStringLiteral("出发时间："), timeBox(this, fromHour, fromMinute));
    // With readings the destination spans four columns, otherwise three, so it matches the width
    // of the other lines.
    putField(g, 1, 0, QStringLiteral("目  的  地："), destinationBox, readings ? 4 : 3);
    putField(g, 2, 0, QStringLiteral("返  回  地："), backPlace);
    putField(g, 2, 1, QStringLiteral("返回日期："), backDate);
    putField(g, 2, 2, QStringLiteral("返回时间："), timeBox(this, backHour, backMinute));
    if (readings) {
        startReading = entryNumber(this, false);
        returnReading = entryNumber(this, false);
        putField(g, 0, 3, QStringLiteral("出发里程："), startReading);
        putField(g, 2, 3, QStringLiteral("返回里程："), returnReading);
        // The return reading follows the start reading + 1.
        connect(startReading, &QLineEdit::textChanged, this, [this](const QString& text) {
            // Text that is not a number reads as 0, so emptying the start reading shows 1; a start
            // of 12345 gives 12346.
            returnReading->setText(QString::number(text.toLongLong() + 1));
        });
    }
    // The return place follows the departure place.
    connect(fromPlace, &QLineEdit::textChanged, backPlace, &QLineEdit::setText);
    for (QLineEdit* e : {fromPlace, destination, backPlace})
        e->installEventFilter(this);
    // nullptr makes openFinder choose the destination finder in append mode.
    connect(moreDestinations, &QPushButton::clicked, this,
            [this] { guarded(this, prompter_, ctx_.log, [&] { openFinder(nullptr); }); });
}

// roadToll may be nullptr, as on the application form; only a non-null matter field gets the
// finder filter.
void TripGroup::setFormTargets(QLineEdit* matter, QWidget* roadToll, QWidget* remark) {
    matter_ = matter;
    roadToll_ = roadToll;
    remark_ = remark;
    if (matter_)
        matter_->installEventFilter(this);
}

// The reading fields exist only with readings, hence the null check. Clearing startReading first
// sets returnReading to 1 through the link, and returnReading is cleared after it.
void TripGroup::clear(const QDate& login) {
    for (QLineEdit* e : {fromPlace, startReading, destination, backPlace, returnReading})
        if (e)
            e->clear();
    fromDate->setDate(login);
    backDate->setDate(login);
    fromHour->setValue(9);
    fromMinute->setValue(0);
    backHour->setValue(10);
    backMinute->setValue(0);
}

QList<QWidget*> TripGroup::keyOrder() const {
    QList<QWidget*> order{fromPlace, fromDate, fromHour, fromMinute};
    if (startReading)
        order << startReading;
    order << destination << moreDestinations << backPlace << backDate << backHour << backMinute;
    if (returnReading)
        order << returnReading;
    return order;
}

void TripGroup::openFinder(QLineEdit* field) {
    using T = TargetField;
    std::unique_ptr<NameFinderDialog> finder;
    std::string_view code;
    // field is tested first, so openFinder(nullptr) never matches a null matter_.
    if (field && field == matter_) {
        finder = std::make_unique<TfrmFindJT>(ctx_, prompter_, this);
        code = matterCode(form_);
    } else {
        finder = std::make_unique<TfrmFindAdd>(ctx_, prompter_, this);
        if (field == fromPlace)
            code = addressCode(form_, T::Departure, false);
        else if (field == nullptr)
            code = addressCode(form_, T::Destination, true); // "选择更多目的地": append
        else if (field == backPlace)
            code = addressCode(form_, T::ReturnPlace, false);
        else
            code = addressCode(form_, T::Destination, false);
    }
    // code is a string_view, so its size is passed explicitly rather than relying on a terminating
    // null.
    finder->setTargetCode(QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())));
    // The finder starts from the field's current text; the more-destinations button starts it
    // empty.
    finder->setSearchText(field ? field->text() : QString());
    FinderTargets targets;
    targets.departure = fromPlace;
    targets.destination = destination;
    targets.returnPlace = backPlace;
    targets.matter = matter_;
    targets.departureDate = fromDate;
    targets.returnDate = backDate;
    targets.roadToll = roadToll_;
    targets.remark = remark_;
    finder->setTargets(targets);
    // exec blocks until the finder closes, and the unique_ptr destroys the finder on return.
    finder->exec();
}

bool TripGroup::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    // qobject_cast gives null for anything but a line edit, so only the watched line edits can
    // open a finder.
    if (field && opensFinder(event)) {
        guarded(this, prompter_, ctx_.log, [&] { openFinder(field); });
        // Returning true consumes the event, so the Enter or double-click does not also reach the
        // field or the dialog.
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace korvane
