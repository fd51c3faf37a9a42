/*
 * Implements the repair-order entry form: a header of lookup fields, a fixed-size grid of part
 * lines, and money fields, all saved as one document. Every edit to a grid cell reaches settleRow
 * through itemChanged; settleRow rewrites the row from settleLine, then refreshes the parts fee
 * and the total. The settling_ flag keeps the form's own writes from starting that chain again.
 * Enter in the grid or in a cell editor is caught by the form's event filter and moves the cursor
 * along the row, or starts a part search on an untied name. After a new document is saved, its
 * print preview opens and the form clears for the next one.
 */
#include "ui/repairs/wxinwindow.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
#include "core/printing/printforms.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/entryfields.h"
#include "ui/data/entrykeys.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/lookupbox.h"
#include "ui/masterdata/finddialogs.h"
#include "ui/printing/printpreview.h"

namespace korvane {

namespace {

// Widths and headings cover only the visible columns, up to the one before the hidden PartId. The
// header loop in the constructor reads PartId entries from each array.
constexpr int kWidths[] = {30, 200, 40, 80, 60, 80, 80};
const char* const kHeadings[] = {"序号", "配件名称", "单位", "单价", "数量", "金额", "备注"};

// True only for a key press of Return or keypad Enter.
bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The cell editors of the grid: price and quantity take digits and '.';
// every key the clerk types reaches the row at once, so that the amount and
// the sums follow the typing.
class PartCellDelegate : public QStyledItemDelegate {
public:
    explicit PartCellDelegate(TfrmWX_In* form) : QStyledItemDelegate(form), form_(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        // Price and quantity cells take at most ten characters, each a digit or a dot; other
        // columns take any text.
        if (index.column() == TfrmWX_In::Price || index.column() == TfrmWX_In::Count) {
            e->setMaxLength(10);
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
        }
        // The form filters this editor too, so Enter ends the edit and moves to the next cell.
        e->installEventFilter(form_);
        // Remembers which cell the open editor belongs to. It is mutable because createEditor is
        // const.
        editing_ = index;
        // Each typed change is committed at once, which fires itemChanged and settles the row
        // while the clerk is still typing.
        connect(e, &QLineEdit::textEdited, this,
                [this, e] { const_cast<PartCellDelegate*>(this)->commitData(e); });
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* e = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // A row settled while its cell is typed in keeps the editor's text.
        if (e->text() != text && !e->isModified())
            e->setText(text);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // Cleared when the editor closes, so editing() is invalid whenever no cell is being typed
        // in.
        editing_ = QModelIndex();
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    // Gives the editor's text to its cell and closes it.
    void finish(QWidget* editor) {
        commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    QModelIndex editing() const { return editing_; }

protected:
    // Enter is the form's: it gives the text back itself and moves on.
    bool eventFilter(QObject* object, QEvent* event) override {
        // Enter goes on unhandled to the form's filter; every other key keeps the delegate's usual
        // handling.
        return isEnter(event) ? false : QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TfrmWX_In* form_;
    // A persistent index, so it stays on the same cell if the model changes while the editor is
    // open.
    mutable QPersistentModelIndex editing_;
};

TfrmWX_In::TfrmWX_In(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocumentForm(ctx, prompter, parent) {
    setObjectName("TfrmWX_In");
    setWindowTitle(QStringLiteral("维修单录入"));
    resize(760, 680);

    // A list that cannot be read stays empty; the form still opens.
    for (LookupList l : {LookupList::Fleet, LookupList::Car, LookupList::Driver, LookupList::RepairShop,
                         LookupList::PayType})
        guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(l); });

    auto* head = new QGroupBox(QStringLiteral("维修信息"), this);
    repairDate = entryDate(head, QStringLiteral("维修日期"));
    fleet = new LookupBox(ctx_.lookups, LookupList::Fleet, head);
    car = new LookupBox(ctx_.lookups, LookupList::Car, head);
    driver = new LookupBox(ctx_.lookups, LookupList::Driver, head);
    shop = new LookupBox(ctx_.lookups, LookupList::RepairShop, head);
    fleet->setFieldName(QStringLiteral("车队名称"));
    car->setFieldName(QStringLiteral("车牌号"));
    driver->setFieldName(QStringLiteral("驾驶员"));
    shop->setFieldName(QStringLiteral("修理厂"));
    odometer = entryNumber(head, false);
    auto* hg = new QGridLayout(head);
    putField(hg, 0, 0, QStringLiteral("维修日期："), repairDate);
    putField(hg, 0, 1, QStringLiteral("车队名称："), fleet);
    putField(hg, 0, 2, QStringLiteral("车  牌  号："), car);
    putField(hg, 1, 0, QStringLiteral("驾  驶  员："), driver);
    putField(hg, 1, 1, QStringLiteral("里程表数："), odometer);
    putField(hg, 1, 2, QStringLiteral("修  理  厂："), shop);
    for (int c : {1, 3, 5})
        hg->setColumnStretch(c, 1);

    auto* parts =
        new QGroupBox(QStringLiteral("配件信息 可以直接录入配件信息或录入配件名称首字母按回车..."), this);
    // The grid has exactly kRepairLineCount rows. Every loop in the form walks these rows, and
    // lines of a loaded document beyond them are not shown.
    grid = new QTableWidget(kRepairLineCount, ColumnCount, parts);
    grid->setObjectName("StringGrid1");
    delegate_ = new PartCellDelegate(this);
    grid->setItemDelegate(delegate_);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a cell opens its editor with that key. Double clicks are not an edit trigger here;
    // cellDoubleClicked handles them.
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
    // The form watches the grid's own keys to catch Enter when no editor is open.
    grid->installEventFilter(this);
    for (int c = 0; c < PartId; ++c) {
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(kHeadings[c])));
        grid->setColumnWidth(c, kWidths[c]);
    }
    grid->setColumnHidden(PartId, true);
    grid->setToolTip(QStringLiteral("亲，在 配件名称 处录入配件名称拼音首字母，按回车或鼠标双击..."));
    auto* pl = new QVBoxLayout(parts);
    pl->addWidget(grid);

    auto* money = new QGroupBox(QStringLiteral("金额信息"), this);
    partsFee = new QLineEdit(money);
    partsFee->setReadOnly(true);
    labour = entryNumber(money, true);
    total = new QLineEdit(money);
    total->setReadOnly(true);
    payMethod = new LookupBox(ctx_.lookups, LookupList::PayType, money);
    payMethod->setFieldName(QStringLiteral("付费方式"));
    remark = entryText(money, "UWX", "Remark");
    auto* mg = new QGridLayout(money);
    putField(mg, 0, 0, QStringLiteral("配  件  费："), partsFee);
    putField(mg, 0, 1, QStringLiteral("工  时  费："), labour);
    putField(mg, 0, 2, QStringLiteral("合计金额："), total);
    putField(mg, 1, 0, QStringLiteral("付费方式："), payMethod);
    putField(mg, 1, 1, QStringLiteral("备        注："), remark, 2);

    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName("BitBtn1");
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setObjectName("BitBtn2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addWidget(parts, 1);
    layout->addWidget(money);
    layout->addLayout(buttons);
    // The read-only partsFee and total are left out of the tab chain.
    const QList<QWidget*> order = {repairDate, fleet,  car,       driver, odometer,   shop,
                                   grid,       labour, payMethod, remark, saveButton, exitButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    FleetAndDepartment{fleet, car, nullptr, nullptr}.connectTo(this, ctx_, prompter_);
    connect(car, &LookupBox::chosen, this, [this](const QString& c) { carChosen(c); });
    // Writes made by the form run with settling_ set and are ignored, as is the hidden part id.
    // Any other cell change settles its row.
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!settling_ && item->column() != PartId)
            settleRow(item->row());
    });
    // On the name of a row not tied to a catalogue part, a double click searches parts. On the row
    // number or amount it does nothing, and elsewhere it opens the cell's editor.
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == Name && lineAt(row).partId == 0)
            myFindPJ(row);
        else if (column != RowNumber && column != Amount)
            grid->editItem(grid->item(row, column));
    });
    // Labour changes only the total; the parts fee stays.
    connect(labour, &QLineEdit::textChanged, this, [this] { myHJ(); });
    connect(saveButton, &QPushButton::clicked, this, &TfrmWX_In::BitBtn1Click);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    repairDate->setDate(toQDate(ctx_.session.loginDate));
    myStringLoad();
    finishFields();
}

void TfrmWX_In::setDocumentNumber(const std::string& number) {
    number_ = number;
    modifying_ = !number.empty();
}

// Depends on the number given by setDocumentNumber: a non-empty number loads that document, an
// empty one starts a blank form.
void TfrmWX_In::fillOnOpen() {
    if (modifying())
        myLoad();
    else
        myNew();
}

void TfrmWX_In::myStringLoad() {
    // Keeps itemChanged handling off while every cell gets a fresh item.
    settling_ = true;
    for (int r = 0; r < kRepairLineCount; ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem;
            if (c == RowNumber) {
                // Row r shows r + 1 after a space, e.g. row 0 shows " 1". The cell can be neither
                // selected nor edited.
                item->setText(QStringLiteral(" %1").arg(r + 1));
                item->setFlags(Qt::ItemIsEnabled);
            } else if (c == Amount) {
                // Computed: the clerk never types it.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            grid->setItem(r, c, item);
        }
    }
    settling_ = false;
    grid->setCurrentCell(0, Name);
}

void TfrmWX_In::myNew() {
    // Dropping the number puts the form back in new mode, so the next save adds a document.
    number_.clear();
    modifying_ = false;
    odometer->clear();
    partsFee->clear();
    labour->clear();
    total->clear();
    remark->clear();
    // Fleet is not in this list and keeps its value.
    for (LookupBox* b : {car, driver, payMethod, shop})
        b->setValue(QString());
    repairDate->setFocus();
    myStringLoad();
}

void TfrmWX_In::myLoad() {
    std::optional<RepairForm> f;
    // A document that cannot be read leaves an empty form.
    guarded(this, prompter_, ctx_.log, [&] { f = loadRepair(ctx_.db, number_); });
    if (!f) {
        myNew();
        return;
    }
    repairDate->setDate(toQDate(f->date));
    FleetAndDepartment{fleet, car, nullptr, nullptr}.show(this, ctx_, prompter_, f->fleet, f->car, {}, {});
    driver->setValue(qs(f->driver));
    odometer->setText(qs(f->odometer));
    shop->setValue(qs(f->shop));
    labour->setText(qs(f->labour));
    payMethod->setValue(qs(f->payMethod));
    remark->setText(qs(f->remark));
    // The grid is reset before the lines are written, and lines past kRepairLineCount are dropped.
    // The parts fee is then recomputed from the written rows, not read from the document.
    myStringLoad();
    for (std::size_t i = 0; i < f->lines.size() && i < static_cast<std::size_t>(kRepairLineCount); ++i)
        putLine(static_cast<int>(i), f->lines[i]);
    mySumMoney();
}

RepairLine TfrmWX_In::lineAt(int row) const {
    auto text = [&](int c) { return ss(grid->item(row, c) ? grid->item(row, c)->text() : QString()); };
    return {text(Name),
            text(Unit),
            text(Price),
            text(Count),
            text(Amount),
            text(Remark),
            text(PartId).empty() ? 0 : std::stoll(text(PartId))};
}

void TfrmWX_In::setCell(int row, int column, const QString& text) {
    QTableWidgetItem* item = grid->item(row, column);
    if (item->text() != text)
        item->setText(text);
}

void TfrmWX_In::putLine(int row, const RepairLine& l) {
    // Set so these writes are not taken as the clerk's edits and do not settle the row again.
    settling_ = true;
    setCell(row, Name, qs(l.name));
    setCell(row, Unit, qs(l.unit));
    setCell(row, Price, qs(l.price));
    setCell(row, Count, qs(l.count));
    setCell(row, Amount, qs(l.amount));
    setCell(row, Remark, qs(l.remark));
    setCell(row, PartId, l.partId ? QString::number(l.partId) : QString());
    settling_ = false;
}

// settleLine gets the row as typed and returns it as it should stand, which putLine writes back
// before the sums are refreshed. A failure shows one error and leaves the row as typed.
void TfrmWX_In::settleRow(int row) {
    guarded(this, prompter_, ctx_.log, [&] {
        putLine(row, settleLine(lineAt(row)));
        mySumMoney();
    });
}

void TfrmWX_In::mySumMoney() {
    // A sum beyond the range of amounts is shown as a failure.
    guarded(this, prompter_, ctx_.log, [&] {
        std::vector<RepairLine> lines;
        for (int r = 0; r < kRepairLineCount; ++r)
            lines.push_back(lineAt(r));
        // Only the parts fee is taken from sumRepair here, with no labour; myHJ then derives the
        // total.
        partsFee->setText(qs(sumRepair(lines, {}).partsFee.formatPlain()));
    });
    // Outside the guard, so the total is refreshed even when summing the lines failed.
    myHJ();
}

void TfrmWX_In::myHJ() {
    guarded(this, prompter_, ctx_.log, [&] {
        // An empty parts fee counts as zero; otherwise the shown text is parsed back.
        const Money parts = partsFee->text().isEmpty() ? Money{} : Money::parse(ss(partsFee->text()));
        // No lines are passed, so this total covers only what the labour text adds to the parts
        // fee.
        const RepairSums sums = sumRepair({}, ss(labour->text()));
        total->setText(qs((parts + sums.total).formatPlain()));
    });
}

void TfrmWX_In::goToCell(int row, int column) {
    // Enter past the last row stops here instead of leaving the grid.
    if (row >= kRepairLineCount)
        return;
    grid->setFocus();
    grid->setCurrentCell(row, column);
}

void TfrmWX_In::fillFromPart(int row, const PartLine& part) {
    RepairLine l = lineAt(row);
    l.name = part.name;
    l.unit = part.unit;
    l.price = part.price.formatPlain();
    l.count = std::to_string(part.quantity);
    l.amount = part.amount.formatPlain();
    l.partId = part.partId;
    // Name, unit, price, count, amount and id come from the catalogue, while the remark is kept
    // from the row. The cursor then lands on the count.
    putLine(row, l);
    mySumMoney();
    goToCell(row, Count);
}

void TfrmWX_In::myFindPJ(int row) {
    if (lineAt(row).partId != 0)
        return;
    // Ids of the parts already on the other rows go to the search along with the typed name.
    std::vector<std::int64_t> inDocument;
    for (int r = 0; r < kRepairLineCount; ++r)
        if (std::int64_t id = lineAt(r).partId)
            inDocument.push_back(id);
    std::vector<PartRow> found;
    if (!guarded(this, prompter_, ctx_.log,
                 [&] { found = korvane::myFindPJ(ctx_.db, lineAt(row).name, inDocument); }))
        return;
    // If nothing is found, the clerk types the unit by hand. One hit fills the row at once, and
    // several open the picker.
    if (found.empty()) {
        prompter_.message(this, QStringLiteral("配件 不存在，请直接录入配件信息！"));
        goToCell(row, Unit);
        return;
    }
    if (found.size() == 1) {
        fillFromPart(row, lineForPart(found.front()));
        return;
    }
    TfrmFindPJ finder(ctx_, prompter_, this);
    finder.setParts(std::move(found));
    finder.exec();
    if (finder.picked())
        fillFromPart(row, *finder.picked());
    else
        goToCell(row, Name);
}

void TfrmWX_In::gridEnter(int row, int column) {
    if (row < 0)
        return;
    const RepairLine l = lineAt(row);
    if (l.partId == 0 && column == Name) {
        // A typed name part or initials, or nothing (the whole catalogue):
        // the search.
        myFindPJ(row);
        return;
    }
    // A catalogue row skips unit and price, going name to count and count to amount. A typed row
    // goes name, unit, price, count, remark. Any other column jumps to the next row's name.
    switch (column) {
    case Name:
        goToCell(row, l.partId ? Count : Unit);
        break;
    case Unit:
        goToCell(row, Price);
        break;
    case Price:
        goToCell(row, Count);
        break;
    case Count:
        goToCell(row, l.partId ? Amount : Remark);
        break;
    default:
        goToCell(row + 1, Name);
        break;
    }
}

bool TfrmWX_In::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the grid itself, with no editor open, moves along the row and is swallowed.
    if (watched == grid && isEnter(event)) {
        gridEnter(grid->currentRow(), grid->currentColumn());
        return true;
    }
    // Enter in an open cell editor first gives its text to the cell, then moves on from that cell.
    // The index is copied before finish, because closing the editor clears it.
    if (isEnter(event) && qobject_cast<QLineEdit*>(watched) && delegate_->editing().isValid()) {
        const QModelIndex at = delegate_->editing();
        delegate_->finish(static_cast<QWidget*>(watched));
        gridEnter(at.row(), at.column());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmWX_In::carChosen(const QString& carNum) {
    // An empty car, or a car with no proposal, clears driver, odometer and shop. A failed lookup
    // shows an error and leaves them as they were.
    std::optional<RepairProposal> p;
    if (!carNum.isEmpty() &&
        !guarded(this, prompter_, ctx_.log, [&] { p = proposeForRepairCar(ctx_.db, ss(carNum)); }))
        return;
    driver->setValue(p ? qs(p->driver) : QString());
    odometer->setText(p ? qs(p->odometer) : QString());
    shop->setValue(p ? qs(p->shop) : QString());
}

RepairForm TfrmWX_In::readForm() const {
    RepairForm f;
    f.date = fromQDate(repairDate->date());
    f.fleet = ss(fleet->value());
    f.car = ss(car->value());
    f.driver = ss(driver->value());
    f.odometer = ss(odometer->text());
    f.shop = ss(shop->value());
    f.labour = ss(labour->text());
    f.payMethod = ss(payMethod->value());
    f.remark = ss(remark->text());
    // Every grid row is passed, empty ones included.
    for (int r = 0; r < kRepairLineCount; ++r)
        f.lines.push_back(lineAt(r));
    return f;
}

// Maps the field name of a refusal to the header widget that shows it. Names not listed give null,
// and the focus then stays where it is.
QWidget* TfrmWX_In::widgetFor(const std::string& column) const {
    const std::pair<const char*, QWidget*> fields[] = {
        {"FName", fleet},    {"CarNum", car}, {"DName", driver},
        {"CarLC", odometer}, {"MGS", labour}, {"MType", payMethod},
    };
    for (const auto& [name, widget] : fields)
        if (column == name)
            return widget;
    return nullptr;
}

void TfrmWX_In::BitBtn1Click() {
    // An open cell editor gives its text first.
    if (QWidget* editor = grid->indexWidget(delegate_->editing()))
        delegate_->finish(editor);
    if (refuseUnacceptedField(this, prompter_))
        return;
    Saved<RepairRow> saved;
    if (!guarded(this, prompter_, ctx_.log,
                 [&] { saved = saveRepair(ctx_.db, ctx_.session, readForm(), number_); }))
        return;
    // A refusal names a field. A line's field moves the cursor to that line's count, the lines as
    // a whole to the first name, and a header field to its widget.
    if (saved.refused()) {
        prompter_.message(this, qs(saved.message));
        if (auto line = lineOfField(saved.field))
            goToCell(static_cast<int>(*line), Count);
        else if (saved.field == kLinesField)
            goToCell(0, Name);
        else if (QWidget* w = widgetFor(saved.field))
            w->setFocus();
        return;
    }
    savedSome_ = true;
    if (modifying()) {
        prompter_.message(this, QStringLiteral("维修单 修改 保存成功！"));
        accept();
        return;
    }
    // The number is kept before myNew clears the form, and the preview prints that document.
    newNumber_ = saved.row.number;
    prompter_.message(this, QStringLiteral("维修单 新增 保存成功！"));
    // A failing preview shows an error, but the document stays saved and the form still clears.
    guarded(this, prompter_, ctx_.log, [&] { previewer(PrintWX(ctx_.db, newNumber_)); });
    // The next document at once, no question.
    myNew();
    // The emptied form then counts as unchanged.
    keys_->markClean();
}

} // namespace korvane
