#include "ui/vehicleuse/ddinwindow.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
#include "core/schema/schema.h"
#include "core/printing/printforms.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/entrykeys.h"
#include "ui/data/dateedit.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/lookupbox.h"
#include "ui/data/twodigitspinbox.h"
#include "ui/masterdata/finddialogs.h"
#include "ui/printing/printpreview.h"

namespace korvane {

namespace {

QDate toQDate(const Date& d) { return QDate(d.year, d.month, d.day); }
Date fromQDate(const QDate& d) { return Date{d.year(), d.month(), d.day()}; }

QDateEdit* dateEdit(QWidget* parent, const QString& name) {
    auto* e = new DateEdit(parent);
    e->setFieldName(name);
    return e;
}

QLineEdit* lineEdit(QWidget* parent, std::string_view column, const QString& hint = {}) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(columnWidth("UDD", column));
    if (!hint.isEmpty())
        e->setToolTip(hint);
    return e;
}

// Money fields take digits and '.', readings digits only; other keys are
// swallowed. What the keys allow is checked again when the form is saved.
QLineEdit* numberEdit(QWidget* parent, bool decimals) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(10);
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(decimals ? QStringLiteral("[0-9.]*") : QStringLiteral("[0-9]*")), e));
    return e;
}

QSpinBox* spin(QWidget* parent, int max, int step) {
    auto* s = new TwoDigitSpinBox(parent);
    s->setRange(0, max);
    s->setSingleStep(step);
    return s;
}

const QString kFinderHint = QStringLiteral("按回车或鼠标双击可以选择..");

} // namespace

TfrmDD_In::TfrmDD_In(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
    setObjectName("TfrmDD_In");
    setWindowTitle(QStringLiteral("用车单录入"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    resize(870, 390);

    // The lists of the form.
    // A list that cannot be read stays empty; the form still opens.
    for (LookupList l : {LookupList::Car, LookupList::Driver, LookupList::Department, LookupList::UseType,
                         LookupList::Fleet})
        guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(l); });

    auto* use = new QGroupBox(QStringLiteral("用车信息 具体事宜处 按回车或鼠标双击可以选择..."), this);
    useDate = dateEdit(use, QStringLiteral("用车日期"));
    kind = new LookupBox(ctx_.lookups, LookupList::UseType, use);
    fleet = new LookupBox(ctx_.lookups, LookupList::Fleet, use);
    car = new LookupBox(ctx_.lookups, LookupList::Car, use);
    driver = new LookupBox(ctx_.lookups, LookupList::Driver, use);
    department = new LookupBox(ctx_.lookups, LookupList::Department, use);
    user = new LookupBox(ctx_.lookups, LookupList::Person, use);
    kind->setFieldName(QStringLiteral("用车类型"));
    fleet->setFieldName(QStringLiteral("车队名称"));
    car->setFieldName(QStringLiteral("车牌号"));
    driver->setFieldName(QStringLiteral("驾驶员"));
    department->setFieldName(QStringLiteral("部门名称"));
    user->setFieldName(QStringLiteral("使用人"));
    matter = lineEdit(use, "DMemo", kFinderHint);
    tolls = numberEdit(use, true);
    parking = numberEdit(use, true);
    other = numberEdit(use, true);
    explanation = lineEdit(use, "DQT");
    remark = lineEdit(use, "Remark");
    auto* g1 = new QGridLayout(use);
    auto put = [](QGridLayout* g, int row, int col, const QString& caption, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(caption), row, col * 2, Qt::AlignRight);
        g->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
    };
    put(g1, 0, 0, QStringLiteral("用车日期："), useDate);
    put(g1, 0, 1, QStringLiteral("用车类型："), kind);
    put(g1, 0, 2, QStringLiteral("车队名称："), fleet);
    put(g1, 0, 3, QStringLiteral("车  牌  号："), car);
    put(g1, 1, 0, QStringLiteral("驾  驶  员："), driver);
    put(g1, 1, 1, QStringLiteral("部门名称："), department);
    put(g1, 1, 2, QStringLiteral("使  用  人："), user);
    // In the order the keyboard goes: the matter finder hands on to 路桥费.
    put(g1, 2, 0, QStringLiteral("具体事宜："), matter, 2);
    put(g1, 2, 2, QStringLiteral(" 路  桥  费："), tolls);
    put(g1, 2, 3, QStringLiteral("停  车  费："), parking);
    put(g1, 3, 0, QStringLiteral("其它费用："), other);
    put(g1, 3, 1, QStringLiteral("费用说明："), explanation);
    put(g1, 3, 2, QStringLiteral("备        注："), remark, 2);

    auto* trip = new QGroupBox(QStringLiteral("行程信息 出发地、目的地和返回地处 按回车或鼠标双击可以选择..."), this);
    fromPlace = lineEdit(trip, "BName", kFinderHint);
    fromDate = dateEdit(trip, QStringLiteral("出发日期"));
    fromHour = spin(trip, 23, 1);
    fromMinute = spin(trip, 59, 10);
    startReading = numberEdit(trip, false);
    destination = lineEdit(trip, "MName", kFinderHint);
    moreDestinations = new QPushButton(QStringLiteral("选择更多目的地"), trip);
    backPlace = lineEdit(trip, "FName", kFinderHint);
    backDate = dateEdit(trip, QStringLiteral("返回日期"));
    backHour = spin(trip, 23, 1);
    backMinute = spin(trip, 59, 10);
    returnReading = numberEdit(trip, false);
    auto timeBox = [trip](QSpinBox* h, QSpinBox* m) {
        auto* w = new QWidget(trip);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(h);
        l->addWidget(new QLabel(QStringLiteral("："), w));
        l->addWidget(m);
        return w;
    };
    auto* destinationBox = new QWidget(trip);
    auto* dl = new QHBoxLayout(destinationBox);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(destination, 1);
    dl->addWidget(moreDestinations);
    auto* g2 = new QGridLayout(trip);
    put(g2, 0, 0, QStringLiteral("出  发  地："), fromPlace);
    put(g2, 0, 1, QStringLiteral("出发日期："), fromDate);
    put(g2, 0, 2, QStringLiteral("出发时间："), timeBox(fromHour, fromMinute));
    put(g2, 0, 3, QStringLiteral("出发里程："), startReading);
    put(g2, 1, 0, QStringLiteral("目  的  地："), destinationBox, 4);
    put(g2, 2, 0, QStringLiteral("返  回  地："), backPlace);
    put(g2, 2, 1, QStringLiteral("返回日期："), backDate);
    put(g2, 2, 2, QStringLiteral("返回时间："), timeBox(backHour, backMinute));
    put(g2, 2, 3, QStringLiteral("返回里程："), returnReading);

    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName("BitBtn1");
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setObjectName("BitBtn2");
    saveButton->setAutoDefault(false);
    exitButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(use);
    layout->addWidget(trip);
    layout->addLayout(buttons);
    // Tab and Enter go through the fields as they stand, line by line.
    const QList<QWidget*> order = {useDate,     kind,       fleet,        car,          driver,
                                   department,  user,       matter,       tolls,        parking,
                                   other,       explanation, remark,      fromPlace,    fromDate,
                                   fromHour,    fromMinute, startReading, destination,  moreDestinations,
                                   backPlace,   backDate,   backHour,     backMinute,   returnReading,
                                   saveButton,  exitButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Copy rules: the return place follows the departure place, the return
    // reading the start reading + 1.
    connect(fromPlace, &QLineEdit::textChanged, backPlace, &QLineEdit::setText);
    connect(startReading, &QLineEdit::textChanged, this, [this](const QString& text) {
        returnReading->setText(QString::number(text.toLongLong() + 1));
    });
    // A fleet narrows the car list to its cars; no fleet means every car.
    connect(fleet, &LookupBox::chosen, this, [this](const QString& f) {
        if (f.isEmpty()) {
            car->setList(LookupList::Car);
            return;
        }
        if (guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(LookupList::FleetCar, ss(f)); }))
            car->setList(LookupList::FleetCar);
    });
    connect(department, &LookupBox::chosen, this, [this](const QString& d) {
        guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(LookupList::Person, ss(d)); });
    });
    // Opening the user list shows the persons of the department shown.
    connect(user, &LookupBox::aboutToShowPopup, this, [this] {
        guarded(this, prompter_, ctx_.log,
                [&] { ctx_.lookups.load(LookupList::Person, ss(department->value())); });
    });
    connect(car, &LookupBox::chosen, this, &TfrmDD_In::carChosen);
    for (QLineEdit* e : {matter, fromPlace, destination, backPlace})
        e->installEventFilter(this);
    connect(moreDestinations, &QPushButton::clicked, this,
            [this] { guarded(this, prompter_, ctx_.log, [&] { openFinder(nullptr); }); });
    connect(saveButton, &QPushButton::clicked, this, &TfrmDD_In::BitBtn1Click);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    previewer = [this](const PageLayout& layout) { showPrintPreview(ctx_, prompter_, layout, this); };
    useDate->setDate(toQDate(ctx_.session.loginDate));
    keys_ = new EntryKeys(this, prompter_);
}

void TfrmDD_In::setFromApplication(const std::string& applicationNumber, const TripForm& prefill) {
    key_ = 0;
    fromApplication_ = true;
    sourceApplication_ = applicationNumber;
    fill(prefill);
}

void TfrmDD_In::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once per opening: a window restored after minimising is shown again
    // and must keep what was typed.
    if (initialised_)
        return;
    initialised_ = true;
    guarded(this, prompter_, ctx_.log, [&] {
        if (!fromApplication_) {
            if (key_ == 0)
                myNew();
            else
                myLoad();
        }
    });
    keys_->markClean();
}

void TfrmDD_In::done(int result) {
    initialised_ = false;
    // Documents saved before the user left with 退出 still count: the caller
    // refreshes its list.
    QDialog::done(savedSome_ ? QDialog::Accepted : result);
}

void TfrmDD_In::myNew() {
    key_ = 0;
    for (LookupBox* b : {kind, fleet, car, driver, department, user})
        b->setValue(QString());
    for (QLineEdit* e : {matter, tolls, parking, other, explanation, remark, fromPlace, startReading, destination,
                         backPlace, returnReading})
        e->clear();
    const QDate login = toQDate(ctx_.session.loginDate);
    useDate->setDate(login);
    fromDate->setDate(login);
    backDate->setDate(login);
    fromHour->setValue(9);
    fromMinute->setValue(0);
    backHour->setValue(10);
    backMinute->setValue(0);
    useDate->setFocus();
}

void TfrmDD_In::myLoad() {
    std::optional<TripForm> form;
    // A document that cannot be read leaves an empty form.
    guarded(this, prompter_, ctx_.log, [&] { form = loadTrip(ctx_.db, key_); });
    if (!form) {
        myNew();
        return;
    }
    fill(*form);
}

void TfrmDD_In::fill(const TripForm& f) {
    showStoredDate(useDate, toQDate(f.useDate));
    kind->setValue(qs(f.kind));
    fleet->setValue(qs(f.fleet));
    if (!f.fleet.empty()) {
        if (guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(LookupList::FleetCar, f.fleet); }))
            car->setList(LookupList::FleetCar);
    }
    car->setValue(qs(f.car));
    driver->setValue(qs(f.driver));
    department->setValue(qs(f.department));
    guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(LookupList::Person, f.department); });
    user->setValue(qs(f.user));
    matter->setText(qs(f.matter));
    tolls->setText(qs(f.tolls));
    parking->setText(qs(f.parking));
    other->setText(qs(f.other));
    explanation->setText(qs(f.explanation));
    remark->setText(qs(f.remark));
    fromPlace->setText(qs(f.fromPlace));
    showStoredDate(fromDate, toQDate(f.fromDate));
    fromHour->setValue(f.fromHour);
    startReading->setText(qs(f.startReading));
    destination->setText(qs(f.destination));
    backPlace->setText(qs(f.backPlace));
    showStoredDate(backDate, toQDate(f.backDate));
    backHour->setValue(f.backHour);
    returnReading->setText(qs(f.returnReading));
    fromMinute->setValue(f.fromMinute);
    backMinute->setValue(f.backMinute);
}

TripForm TfrmDD_In::readForm() const {
    TripForm f;
    f.useDate = fromQDate(useDate->date());
    f.kind = ss(kind->value());
    f.fleet = ss(fleet->value());
    f.car = ss(car->value());
    f.driver = ss(driver->value());
    f.department = ss(department->value());
    f.user = ss(user->value());
    f.matter = ss(matter->text());
    f.tolls = ss(tolls->text());
    f.parking = ss(parking->text());
    f.other = ss(other->text());
    f.explanation = ss(explanation->text());
    f.remark = ss(remark->text());
    f.fromPlace = ss(fromPlace->text());
    f.fromDate = fromQDate(fromDate->date());
    f.fromHour = fromHour->value();
    f.fromMinute = fromMinute->value();
    f.startReading = ss(startReading->text());
    f.destination = ss(destination->text());
    f.backPlace = ss(backPlace->text());
    f.backDate = fromQDate(backDate->date());
    f.backHour = backHour->value();
    f.backMinute = backMinute->value();
    f.returnReading = ss(returnReading->text());
    return f;
}

void TfrmDD_In::carChosen(const QString& chosen) {
    // Proposals are for new documents only.
    if (key_ != 0 || chosen.isEmpty())
        return;
    guarded(this, prompter_, ctx_.log, [&] {
        CarProposal p = proposeForCar(ctx_.db, ss(chosen));
        startReading->setText(qs(p.startReading));
        driver->setValue(qs(p.driver));
    });
}

QWidget* TfrmDD_In::widgetFor(TripField field) const {
    switch (field) {
    case TripField::Kind: return kind;
    case TripField::Fleet: return fleet;
    case TripField::Car: return car;
    case TripField::Driver: return driver;
    case TripField::Department: return department;
    case TripField::User: return user;
    case TripField::Matter: return matter;
    case TripField::FromPlace: return fromPlace;
    case TripField::StartReading: return startReading;
    case TripField::Destination: return destination;
    case TripField::BackPlace: return backPlace;
    case TripField::ReturnReading: return returnReading;
    case TripField::FromDate: return fromDate;
    case TripField::FromHour: return fromHour;
    case TripField::BackHour: return backHour;
    case TripField::Tolls: return tolls;
    case TripField::Parking: return parking;
    case TripField::Other: return other;
    case TripField::None: break;
    }
    return nullptr;
}

void TfrmDD_In::BitBtn1Click() {
    if (refuseUnacceptedField(this, prompter_))
        return;
    TripSaved saved;
    bool refused = false;
    const bool stored = guarded(this, prompter_, ctx_.log, [&] {
        try {
            saved = saveTrip(ctx_.db, ctx_.session, readForm(), key_, sourceApplication_);
        } catch (const TripError& e) {
            // A refusal of the form, not a failure: said and the field focused.
            refused = true;
            prompter_.message(this, QString::fromStdString(e.what()));
            if (QWidget* w = widgetFor(e.focus()))
                w->setFocus();
        }
    });
    if (!stored || refused)
        return;
    savedSome_ = true;
    if (key_ != 0) {
        prompter_.message(this, QStringLiteral("用车单 修改 保存成功！"));
        accept();
        return;
    }
    newNumber_ = saved.number;
    prompter_.message(this, QStringLiteral("用车单 新增 保存成功！"));
    guarded(this, prompter_, ctx_.log,
            [&] { previewer(PrintDD(ctx_.db, Filter().equals("theNum", newNumber_))); });
    if (prompter_.question(this, QStringLiteral("确认继续 新增用车单吗？"), QStringLiteral("信息提示"))) {
        // A further document entered here is an ordinary new one.
        sourceApplication_.clear();
        fromApplication_ = false;
        myNew();
        keys_->markClean();
    } else {
        accept();
    }
}

void TfrmDD_In::openFinder(QLineEdit* field) {
    const bool isMatter = field == matter;
    std::unique_ptr<NameFinderDialog> finder;
    if (isMatter)
        finder = std::make_unique<TfrmFindJT>(ctx_, prompter_, this);
    else
        finder = std::make_unique<TfrmFindAdd>(ctx_, prompter_, this);
    QString code;
    if (isMatter)
        code = "DD";
    else if (field == fromPlace)
        code = "1";
    else if (field == nullptr)
        code = "2"; // "选择更多目的地": append
    else if (field == backPlace)
        code = "3";
    else
        code = "4";
    finder->setTargetCode(code);
    finder->setSearchText(field ? field->text() : QString());
    FinderTargets targets;
    targets.departure = fromPlace;
    targets.destination = destination;
    targets.returnPlace = backPlace;
    targets.matter = matter;
    targets.departureDate = fromDate;
    targets.returnDate = backDate;
    targets.roadToll = tolls;
    targets.remark = remark;
    finder->setTargets(targets);
    finder->exec();
}

bool TfrmDD_In::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field) {
        const bool enter = event->type() == QEvent::KeyPress &&
                           (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        if (enter || event->type() == QEvent::MouseButtonDblClick) {
            guarded(this, prompter_, ctx_.log, [&] { openFinder(field); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace korvane
