/*
 * Builds the car management window as a row editor: a grid listing every car column plus a hidden
 * ID column, and a details group with one plain line edit per column, three columns to a line.
 * Date and pick-list columns put their plain edit and a date picker or lookup box in a stacked
 * widget, and myBool flips the page whenever the editor state is shown, so browsing shows stored
 * text and typing shows the pickers. The overrides carry rows between the CarRegister and the
 * widgets: readRows, fillRow and showCurrent show them, and enterModify loads the pickers. store
 * passes the typed values to the register, and afterSave renames the pictures after a plate
 * change. A context menu opens the picture windows for the current car, and TfrmCar_Q is the
 * shared list window over the car query.
 */
#include "ui/masterdata/carwindows.h"

#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "core/book/appcontext.h"
#include "core/text/dates.h"
#include "core/text/money.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/dateedit.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/gridcolumns.h"
#include "ui/data/lookupbox.h"
#include "ui/masterdata/picturewindows.h"
#include "ui/data/entryfields.h"

namespace korvane {

namespace {

// Fixed width of every detail control except the remark, which spans instead.
constexpr int kFieldWidth = 160;
// Each field takes two layout columns, label then control, so three fields use layout columns 0 to
// 5.
constexpr int kFieldsPerLine = 3;

// The widths the car list gives its columns (0: left open).
std::vector<int> carGridWidths() {
    // Collected in carColumns() order, so entry i belongs to grid column i; gridFilled hands these
    // to fitColumns after each fill.
    std::vector<int> widths;
    for (const CarColumn& c : carColumns())
        widths.push_back(c.gridWidth);
    return widths;
}

// Returned as a QDateEdit so it can sit in dates_; the caller passes the column caption as the
// field name.
QDateEdit* datePickerIn(QWidget* parent, const QString& name) {
    auto* e = new DateEdit(parent);
    e->setFieldName(name);
    return e;
}

// What a field shows of a stored value: amounts with two decimals unless
// that would hide a stored decimal (a field must give back what it got).
QString fieldText(const CarColumn& c, const std::string& stored) {
    // Only money columns are reformatted; every other kind is shown exactly as stored.
    if (c.kind != CarValueKind::Money)
        return qs(stored);
    // If the grid text parses to the same amount as the stored text, it is used; if the amounts
    // differ or parsing throws MoneyParseError, the stored text is returned as it is. For example,
    // a stored 12.345 whose two-decimal text no longer equals it keeps 12.345.
    const std::string shown = carGridText(c, stored);
    try {
        if (Money::parseOrZero(shown) == Money::parseOrZero(stored))
            return qs(shown);
    } catch (const MoneyParseError&) {
    }
    return qs(stored);
}

} // namespace

// ---- TfrmCar_M -------------------------------------------------------------

TfrmCar_M::TfrmCar_M(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : RowEditor(ctx, prompter, parent), register_(ctx.db, ctx.lookups) {
    setObjectName("TfrmCar_M");
    setWindowTitle(QStringLiteral("车辆管理"));
    buildUi();
    // The four lists the pick lists draw from are loaded before the first Ref; a failure here is
    // handled by guarded and construction still goes on.
    guarded(this, prompter_, ctx_.log, [&] {
        for (LookupList list :
             {LookupList::CarType, LookupList::FuelCard, LookupList::Fleet, LookupList::Driver})
            ctx_.lookups.load(list);
    });
    // Rows are read before the Browse state is set, so the window opens on the stored cars in the
    // browse display.
    Ref();
    setState(State::Browse);
}

void TfrmCar_M::buildUi() {
    const auto& cols = carColumns();
    grid_ = new QTableWidget(this);
    setUpRecordGrid(grid_, 22);
    // One column per car column plus a trailing ID column at index cols.size(); fillRow writes the
    // row id there and the column is hidden below.
    grid_->setColumnCount(static_cast<int>(cols.size()) + 1);
    QStringList headers;
    for (const auto& c : cols)
        headers << qs(std::string(c.caption));
    headers << QStringLiteral("ID");
    grid_->setHorizontalHeaderLabels(headers);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->horizontalHeader()->setHighlightSections(false);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const int col = static_cast<int>(i);
        // A width of 0 leaves the column to fitColumns in gridFilled.
        if (cols[i].gridWidth > 0)
            grid_->setColumnWidth(col, cols[i].gridWidth);
        // Money headers are right-aligned to match the money cells that fillRow right-aligns.
        if (isMoneyKind(cols[i].kind))
            grid_->horizontalHeaderItem(col)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    grid_->setColumnHidden(static_cast<int>(cols.size()), true);

    setUpEditor(grid_, buildDetails(), {.styleIcons = true});

    menu_ = new QMenu(this);
    // The picture windows read the image folder and the book.
    auto guardedAction = [this](void (TfrmCar_M::*click)()) {
        return [this, click] { guarded(this, prompter_, ctx_.log, [&] { (this->*click)(); }); };
    };
    menu_->addAction(QStringLiteral("图片管理 &I"), this, guardedAction(&TfrmCar_M::I1Click))
        ->setObjectName("I1");
    menu_->addAction(QStringLiteral("查看图片 &V"), this, guardedAction(&TfrmCar_M::V1Click))
        ->setObjectName("V1");
    menu_->addAction(QStringLiteral("图片列表 &L"), this, guardedAction(&TfrmCar_M::L1Click))
        ->setObjectName("L1");
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport, not from the grid.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(grid_->viewport()->mapToGlobal(pos)); });
}

QWidget* TfrmCar_M::buildDetails() {
    details_ = new QGroupBox(QStringLiteral("车辆信息"), this);
    details_->setObjectName("GroupBox1");
    auto* g = new QGridLayout(details_);
    g->setContentsMargins(16, 12, 16, 12);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    const auto& cols = carColumns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const CarColumn& c = cols[i];
        const int line = static_cast<int>(i) / kFieldsPerLine;
        const int place = static_cast<int>(i) % kFieldsPerLine;
        const QString name = qs(std::string(c.name));

        auto* edit = new QLineEdit(details_);
        edit->setObjectName(name + "Edit");
        // This is only the starting limit; showCurrent widens it when a stored text is longer.
        edit->setMaxLength(c.editLength);
        if (isMoneyKind(c.kind))
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The balance changes only through the fuel-card documents.
        if (c.name == "YYE")
            edit->setReadOnly(true);
        // fields_ gets an edit for every column, so its indexes match carColumns() for field(),
        // showCurrent and typedValues.
        fields_.push_back(edit);

        QWidget* control = edit;
        QStackedWidget* stack = nullptr;
        // Page 0 of the stack is the plain edit and page 1 the picker; myBool chooses between
        // them.
        if (c.kind == CarValueKind::Date || c.kind == CarValueKind::Pick) {
            stack = new QStackedWidget(details_);
            stack->addWidget(edit);
            // The plain edit of a date or list column only displays; typed values come from its
            // picker.
            edit->setReadOnly(true);
            QWidget* picker = nullptr;
            if (c.kind == CarValueKind::Date) {
                auto* date = datePickerIn(stack, qs(std::string(c.caption)));
                date->setObjectName(name + "Picker");
                // typedValues and fieldOf look in dates_ and lists_ first, so a column found here
                // is read from its picker, never from its plain edit.
                dates_[std::string(c.name)] = date;
                picker = date;
            } else {
                auto* box = new LookupBox(ctx_.lookups, c.list, stack);
                box->setObjectName(name + "Box");
                box->setFieldName(qs(std::string(c.caption)));
                lists_[std::string(c.name)] = box;
                picker = box;
            }
            stack->addWidget(picker);
            // Both pages share one fixed height, so flipping between browse and edit display does
            // not shift the layout.
            stack->setFixedHeight(std::max(edit->sizeHint().height(), picker->sizeHint().height()));
            control = stack;
        }
        // Pushed for every column, null when there is no picker, keeping stacks_ aligned with
        // fields_; myBool skips the nulls.
        stacks_.push_back(stack);

        auto* label = new QLabel(qs(std::string(c.caption)) + QStringLiteral("："), details_);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(edit);
        g->addWidget(label, line, place * 2);
        if (c.name == "Remark") {
            // The remark takes the rest of its line.
            g->addWidget(control, line, place * 2 + 1, 1, (kFieldsPerLine - place) * 2 - 1);
        } else {
            control->setFixedWidth(kFieldWidth);
            g->addWidget(control, line, place * 2 + 1);
        }
    }
    // The empty layout column after the last field takes all spare width, so the fixed-width
    // controls stay packed to the left.
    g->setColumnStretch(kFieldsPerLine * 2, 1);
    return details_;
}

QLineEdit* TfrmCar_M::field(std::string_view column) const {
    const int i = carColumnIndex(column);
    // An unknown column name gives nullptr rather than an index into fields_.
    return i < 0 ? nullptr : fields_[static_cast<std::size_t>(i)];
}

QDateEdit* TfrmCar_M::datePicker(std::string_view column) const {
    auto it = dates_.find(column);
    return it == dates_.end() ? nullptr : it->second;
}

LookupBox* TfrmCar_M::pickList(std::string_view column) const {
    auto it = lists_.find(column);
    return it == lists_.end() ? nullptr : it->second;
}

void TfrmCar_M::fillRow(int row, bool empty) {
    // An empty row uses a default CarRow, so every cell is blank and the id is 0.
    const CarRow car = empty ? CarRow{} : rows_[static_cast<std::size_t>(row)];
    const auto& cols = carColumns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        // A row with fewer values than columns shows blanks for the missing ones.
        const std::string value = i < car.values.size() ? car.values[i] : std::string();
        auto* item = new QTableWidgetItem(qs(carGridText(cols[i], value)));
        if (isMoneyKind(cols[i].kind))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(row, static_cast<int>(i), item);
    }
    grid_->setItem(row, static_cast<int>(cols.size()),
                   new QTableWidgetItem(car.id ? QString::number(car.id) : QString()));
}

void TfrmCar_M::Ref() { reload(); }

void TfrmCar_M::gridFilled() { fitColumns(grid_, carGridWidths()); }

void TfrmCar_M::myBool(bool display) {
    browseDisplay_ = display;
    for (QStackedWidget* stack : stacks_)
        if (stack)
            stack->setCurrentIndex(display ? 0 : 1);
}

// The plate is the first stored value; while a new car is typed there is no stored plate, so the
// result is empty even when a row is current.
QString TfrmCar_M::currentPlate() const {
    const int row = currentStoredRow();
    if (state() == State::New || row < 0)
        return {};
    return qs(rows_[static_cast<std::size_t>(row)].values[0]);
}

void TfrmCar_M::showCurrent() {
    const int row = currentStoredRow();
    // With no stored current row every field is cleared.
    const bool stored = row >= 0;
    const auto& cols = carColumns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const QString text =
            stored ? fieldText(cols[i], rows_[static_cast<std::size_t>(row)].values[i]) : QString();
        // A stored text longer than the field takes is shown whole, never cut.
        fields_[i]->setMaxLength(std::max(cols[i].editLength, static_cast<int>(text.size())));
        fields_[i]->setText(text);
        fields_[i]->setCursorPosition(0);
    }
}

CarValues TfrmCar_M::typedValues() const {
    CarValues values;
    const auto& cols = carColumns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const std::string name(cols[i].name);
        // A date is written as yyyy-MM-dd and a list value as the box gives it; only columns
        // without a picker use the text of their plain edit.
        if (QDateEdit* date = datePicker(name))
            values[name] = ss(date->date().toString("yyyy-MM-dd"));
        else if (LookupBox* box = pickList(name))
            values[name] = ss(box->value());
        else
            values[name] = ss(fields_[i]->text());
    }
    return values;
}

QWidget* TfrmCar_M::fieldOf(const std::string& column) const {
    // The picker, when the column has one, is the widget that takes input; otherwise the plain
    // edit.
    if (QDateEdit* date = datePicker(column))
        return date;
    if (LookupBox* box = pickList(column))
        return box;
    return field(column);
}

void TfrmCar_M::clearFields() {
    for (QLineEdit* edit : fields_)
        edit->clear();
    // The pick lists keep what they last showed.
    const QDate login = toQDate(ctx_.session.loginDate);
    for (auto& [name, date] : dates_)
        date->setDate(login);
}

bool TfrmCar_M::enterModify(int row) {
    const CarRow& car = rows_[static_cast<std::size_t>(row)];
    // Every stored date must be a date before the pickers can show it.
    std::map<std::string, QDate> dates;
    // All stored dates are checked before any picker is touched, so a bad date leaves every picker
    // as it was; the error names the text and the column caption and the modify is refused.
    for (auto& [name, picker] : dates_) {
        const std::string& text = car.value(name);
        auto d = parseDate(text);
        if (!d) {
            prompter_.error(this, QStringLiteral("'%1' 不是有效的日期（%2）")
                                      .arg(qs(text), qs(std::string(carColumn(name).caption))));
            return false;
        }
        dates[name] = toQDate(*d);
    }
    for (auto& [name, picker] : dates_)
        showStoredDate(picker, dates[name]);
    for (auto& [name, box] : lists_)
        box->setValue(qs(car.value(name)));
    return true;
}

Refusal TfrmCar_M::store(int row, std::int64_t& id) {
    // The stored plate of this very row is the old plate of a rename.
    const CarOutcome outcome =
        row < 0 ? register_.add(typedValues()) : register_.modify(rows_[static_cast<std::size_t>(row)].id, typedValues());
    id = outcome.id;
    // Kept until afterSave, which renames the pictures only when renamedFrom_ is not empty.
    renamedFrom_ = outcome.renamedFrom;
    renamedTo_ = outcome.renamedTo;
    return outcome;
}

void TfrmCar_M::afterSave() {
    // The pictures follow the plate once the rename is stored.
    if (renamedFrom_.empty())
        return;
    // An empty error text means the rename succeeded; any other text is shown after the failure
    // message.
    const std::string error = renamePictures(ctx_.home.imageDir(), renamedFrom_, renamedTo_);
    if (!error.empty())
        prompter_.error(this, QStringLiteral("车辆图片改名 失败！\n") + qs(error));
}

Refusal TfrmCar_M::remove(std::int64_t id) {
    // Any failure is left to propagate from register_.remove; the refusal returned here is always
    // empty.
    register_.remove(id);
    return {};
}

void TfrmCar_M::I1Click() {
    // Only while browsing, with rows present and a current stored car (id not 0).
    if (state() != State::Browse || rows_.empty() || currentId() == 0)
        return;
    TfrmPic_M dialog(ctx_, prompter_, ss(currentPlate()), this);
    runDialog(dialog);
}

void TfrmCar_M::V1Click() {
    if (state() != State::Browse || rows_.empty() || currentId() == 0)
        return;
    const std::string plate = ss(currentPlate());
    // The viewer gets the plate and the picture file found for it in the image folder.
    TfrmPic_V dialog(qs(plate), pictureFiles(ctx_.home.imageDir(), plate).picture, this);
    runDialog(dialog);
}

void TfrmCar_M::L1Click() {
    if (state() != State::Browse || rows_.empty())
        return;
    TfrmPic_List dialog(ctx_, prompter_, this);
    // The list window is handed the same runDialog, so the windows it opens are shown the same way
    // as this one.
    dialog.runDialog = runDialog;
    runDialog(dialog);
}

// ---- TfrmCar_Q -------------------------------------------------------------

TfrmCar_Q::TfrmCar_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, carQueryKind(), QStringLiteral("车辆查询"), parent) {
    setObjectName("TfrmCar_Q");
}

// The first field to take input is the edit of the theNum column.
QWidget* TfrmCar_M::firstField() const { return field("theNum"); }

} // namespace korvane
