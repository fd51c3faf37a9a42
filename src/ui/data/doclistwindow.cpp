/*
 * Lists the documents of one described kind (a DocKind): a filter group built from the
 * description's filter rows, a query button, optional Excel, print and action buttons, a result
 * grid with an optional detail grid, and a footer with the count and totals. runQuery refuses
 * while a date field is not accepted, then turns the ticked rows into a Filter and has myRef swap
 * a new ResultModel into the grid. Only after that query are the list buttons, and the actions
 * that wait for it, enabled. Described actions run only through handlers given to onAction, and
 * modifying runs only through modifyHandler.
 */
#include "ui/data/doclistwindow.h"

#include <QRadioButton>

#include <algorithm>

#include <QComboBox>
#include <QItemSelectionModel>

#include <QButtonGroup>

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/book/appcontext.h"
#include "ui/base/prompter.h"
#include "core/data/docexport.h"
#include "ui/data/dateedit.h"
#include "ui/data/editorbar.h"
#include "ui/data/exporting.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/gridcolumns.h"
#include "ui/data/lookupbox.h"
#include "ui/data/resultmodel.h"
#include "ui/base/guard.h"
#include "ui/printing/printpreview.h"
#include "ui/data/entryfields.h"

namespace korvane {

namespace {

// Reads the field's date, not its text. runQuery refuses first while any date field shows a text
// that is not accepted, so a refused text is never sent as the last valid date.
std::string dateText(const QDateEdit* e) { return ss(e->date().toString("yyyy-MM-dd")); }

// The caption given as the name is what a refusal of an unaccepted date calls the field.
QDateEdit* dateEdit(QWidget* parent, const QDate& start, const QString& name) {
    auto* e = new DateEdit(start, parent);
    e->setFieldName(name);
    e->setMinimumWidth(120);
    e->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return e;
}

} // namespace

// The button column runs query, Excel, print, the described action buttons and then exit. The body
// runs filters and buttons, the grid, the detail grid if there is one, and the footer;
// addUnderGrid depends on the footer staying last.
DocListWindow::DocListWindow(AppContext& ctx, Prompter& prompter, DocKind kind, const QString& caption,
                             QWidget* parent)
    : QWidget(parent), ctx_(ctx), prompter_(prompter), kind_(std::move(kind)) {
    setWindowTitle(caption);
    auto* group = new QGroupBox(QStringLiteral("查询条件"), this);
    buildFilters(group);

    query_ = new QPushButton(qs(std::string(kind_.queryCaption)), this);
    query_->setObjectName("BitBtn1");
    exit_ = new QPushButton(QStringLiteral("退出"), this);
    exit_->setObjectName("BitBtn2");
    auto* buttons = new QVBoxLayout;
    buttons_ = buttons;
    buttons->addWidget(query_);
    const ListOffers& offers = kind_.offers;
    // Every list button starts disabled; runQuery enables export and print once a query has
    // succeeded.
    auto listButton = [&](const QString& text, void (DocListWindow::*run)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName("BitBtn3");
        b->setEnabled(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, run);
        return b;
    };
    if (offers.exportList)
        export_ = listButton(QStringLiteral("Excel"), &DocListWindow::exportList);
    if (offers.printListed)
        print_ = listButton(QStringLiteral("打印"), &DocListWindow::printList);
    // The actions are copied into their handlers' connections: nothing
    // refers into a description that might not outlive the window.
    for (const ListAction& a : kind_.actions) {
        // An action without a button may still get a menu item in the loop further down.
        if (!a.button)
            continue;
        auto* b = new QPushButton(qs(std::string(a.buttonCaption.empty() ? a.caption : a.buttonCaption)), this);
        b->setEnabled(false);
        buttons->addWidget(b);
        // Keyed by the action id, so enableActions and actionButtonFor can find the button again.
        actionButtons_[std::string(a.id)] = b;
        connect(b, &QPushButton::clicked, this, [this, a] { runAction(a); });
    }
    buttons->addWidget(exit_);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(group, 1);
    top->addLayout(buttons);

    grid_ = new QTableView(this);
    setUpRecordGrid(grid_, 22);

    auto* footer = new QHBoxLayout;
    count_ = new QLabel(qs(std::string(kind_.countCaption)), this);
    footer->addWidget(count_);
    // totalLabels_ gets one entry per described total, with nullptr for those the footer does not
    // show, so index i here is index i of kind_.totals in myRef.
    for (const auto& t : kind_.totals) {
        // A total the footer does not show is there for the export only.
        if (!t.inFooter) {
            totalLabels_.push_back(nullptr);
            continue;
        }
        auto* label = new QLabel(qs(std::string(t.caption)) + QStringLiteral("："), this);
        totalLabels_.push_back(label);
        footer->addSpacing(16);
        footer->addWidget(label);
    }
    footer->addStretch();

    auto* layout = new QVBoxLayout(this);
    body_ = layout;
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    // A detail grid exists only when the description has a detail pane at construction;
    // refreshDetail writes into it.
    if (kind_.detail) {
        detailGrid_ = new QTableView(this);
        detailGrid_->setObjectName("detailGrid");
        setUpRecordGrid(detailGrid_, 22);
        layout->addWidget(detailGrid_, 1);
    }
    layout->addLayout(footer);

    menu_ = new QMenu(this);
    // Without a row id there is no current document to print, modify or
    // delete.
    if (rowsHaveIds()) {
        if (!offers.printCurrent.empty())
            menu_->addAction(qs(std::string(offers.printCurrent)), this, &DocListWindow::printCurrent);
        if (offers.modify)
            menu_->addAction(QStringLiteral("修改 &M"), this, &DocListWindow::modifyCurrent);
        if (offers.remove)
            menu_->addAction(QStringLiteral("删除 &D"), this, &DocListWindow::deleteCurrent);
        // A double-click before the first query does nothing, because there are no rows to modify
        // yet.
        if (offers.doubleClickModifies)
            connect(grid_, &QTableView::doubleClicked, this, [this] {
                if (queried_)
                    modifyCurrent();
            });
    }
    // Menu items of actions start disabled; enableActions turns them on under the same rule as the
    // buttons.
    for (const ListAction& a : kind_.actions)
        if (a.menu) {
            if (a.separatorBefore)
                menu_->addSeparator();
            QAction* item = menu_->addAction(qs(std::string(a.caption)), this, [this, a] { runAction(a); });
            item->setEnabled(false);
            actionItems_[std::string(a.id)] = item;
        }
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The context menu opens only after a query and only when it has at least one item.
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (queried_ && !menu_->isEmpty())
            menu_->popup(grid_->viewport()->mapToGlobal(pos));
    });

    connect(query_, &QPushButton::clicked, this, &DocListWindow::runQuery);
    connect(exit_, &QPushButton::clicked, this, [this] { closeWindow(this); });
}

// The footer layout is the last item of body_. With a detail grid the items are top, grid, detail
// and footer, so the widget is inserted at index 3, just before the footer.
void DocListWindow::addUnderGrid(QWidget* widget) {
    // Below the grid and its detail pane, above the footer (the last item).
    body_->insertWidget(body_->count() - 1, widget);
}

// Builds one Row per described filter: a tick box in front of a holder with the control. Every
// control ticks its row as soon as the clerk changes it, so a filter that is touched is also
// applied.
void DocListWindow::buildFilters(QWidget* group) {
    auto* grid = new QGridLayout(group);
    const QDate login = toQDate(ctx_.session.loginDate);
    const QDate monthBefore = toQDate(rangeStart(ctx_.session.loginDate));
    LookupBox* carBox = nullptr;
    LookupBox* personBox = nullptr;
    QCheckBox* personTick = nullptr;
    std::vector<std::pair<LookupBox*, QCheckBox*>> departments, fleets;

    // At least one cell per line, so a filtersPerLine of zero or less gives one filter per line
    // and the modulo and division below never divide by zero.
    const int perLine = std::max(1, kind_.filtersPerLine);
    int cell = 0;
    for (const FilterRow& f : kind_.filters) {
        Row row;
        row.box = new QCheckBox(qs(std::string(f.caption)), group);
        // The caption without spaces names the field in refusals.
        const QString caption = row.box->text().remove(QLatin1Char(' '));
        QCheckBox* tick = row.box;
        auto* holder = new QWidget(group);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        switch (f.kind) {
        case FilterKind::DateRange: {
            // DateStart::Login runs a range from the login date to three months after it. Any
            // other start runs from rangeStart of the login date up to the login date.
            const bool ahead = f.start == DateStart::Login;
            auto* from = dateEdit(holder, ahead ? login : monthBefore, caption);
            row.to = dateEdit(holder, ahead ? toQDate(addMonths(ctx_.session.loginDate, 3)) : login, caption);
            h->addWidget(from);
            h->addWidget(new QLabel(QStringLiteral("至："), holder));
            h->addWidget(row.to);
            h->addStretch();
            row.control = from;
            for (QDateEdit* e : {from, row.to})
                connect(e, &QDateEdit::dateChanged, tick, [tick] { tick->setChecked(true); });
            break;
        }
        case FilterKind::Date: {
            auto* e = dateEdit(holder, f.start == DateStart::Login ? login : monthBefore, caption);
            h->addWidget(e);
            h->addStretch();
            row.control = e;
            connect(e, &QDateEdit::dateChanged, tick, [tick] { tick->setChecked(true); });
            break;
        }
        case FilterKind::Lookup: {
            const LookupDef& def = lookupDef(f.list);
            // Filtered lists are loaded later, when a parent value is chosen (a department or a
            // fleet). The other lists load now, and the box is built whether or not the load
            // succeeds.
            if (!def.filtered)
                guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(f.list); });
            auto* box = new LookupBox(ctx_.lookups, f.list, holder);
            box->setFieldName(caption);
            box->setMinimumWidth(120);
            h->addWidget(box);
            row.control = box;
            connect(box, &LookupBox::chosen, tick, [tick] { tick->setChecked(true); });
            if (f.list == LookupList::Car)
                carBox = box;
            if (f.list == LookupList::Person) {
                personBox = box;
                personTick = tick;
            }
            if (f.list == LookupList::Department)
                departments.emplace_back(box, tick);
            if (f.list == LookupList::Fleet)
                fleets.emplace_back(box, tick);
            break;
        }
        case FilterKind::Text:
        case FilterKind::NameOrInitials: {
            auto* e = new QLineEdit(holder);
            if (f.maxLength > 0)
                e->setMaxLength(f.maxLength);
            h->addWidget(e);
            row.control = e;
            connect(e, &QLineEdit::textEdited, tick, [tick] { tick->setChecked(true); });
            break;
        }
        case FilterKind::Choice: {
            auto* box = new QComboBox(holder);
            box->setEditable(true);
            for (std::string_view item : f.choices)
                box->addItem(qs(std::string(item)));
            box->setCurrentText(qs(std::string(f.startValue)));
            h->addWidget(box);
            row.control = box;
            connect(box, &QComboBox::editTextChanged, tick, [tick] { tick->setChecked(true); });
            break;
        }
        // For radios the row's control is the holder itself, and row.radios keeps the group so
        // that filterValues and setFilterValue can find the checked button.
        case FilterKind::Radio: {
            auto* buttons = new QButtonGroup(holder);
            for (std::size_t i = 0; i < f.choices.size(); ++i) {
                const std::string_view label = i < f.captions.size() ? f.captions[i] : f.choices[i];
                auto* radio = new QRadioButton(qs(std::string(label)), holder);
                radio->setProperty("filterValue", qs(std::string(f.choices[i])));
                radio->setChecked(f.choices[i] == f.startValue);
                buttons->addButton(radio);
                h->addWidget(radio);
                // A click is a query: the pair is the window's main choice.
                connect(radio, &QRadioButton::clicked, this, [this, tick] {
                    tick->setChecked(true);
                    runQuery();
                });
            }
            h->addStretch();
            row.control = holder;
            row.radios = buttons;
            break;
        }
        }
        // A look-up, text or drop-down field of the description's width
        // stands at the left of its cell.
        const bool dateOrRadio =
            f.kind == FilterKind::DateRange || f.kind == FilterKind::Date || f.kind == FilterKind::Radio;
        // Date and radio rows keep their natural width. Other controls get the fixed width, with a
        // stretch after them.
        if (kind_.filterWidth > 0 && !dateOrRadio) {
            row.control->setFixedWidth(kind_.filterWidth);
            h->addStretch();
        }
        if (!f.option.empty()) {
            // The option decides the row: ticking it ticks the row, clearing
            // it clears the row.
            row.option = new QCheckBox(qs(std::string(f.option)), holder);
            h->addWidget(row.option);
            connect(row.option, &QCheckBox::toggled, tick, [tick](bool on) { tick->setChecked(on); });
        }
        // An alwaysOn row is ticked and its box disabled, so the clerk can never clear it.
        if (f.tickedAtOpen || f.alwaysOn)
            tick->setChecked(true);
        if (f.alwaysOn)
            tick->setEnabled(false);
        // A date range takes three cells, capped at perLine, and a span that would cross the end
        // of a line starts a new line. With perLine 3, cell 4 (column 1) and span 3: 4 % 3 + 3 = 4
        // > 3, so cell moves on to 6, the start of the next line. Each cell uses two grid columns,
        // tick and holder; the holder spans span*2-1 of them.
        const int span = std::min(f.kind == FilterKind::DateRange ? 3 : 1, perLine);
        if (cell % perLine + span > perLine)
            cell += perLine - cell % perLine;
        grid->addWidget(row.box, cell / perLine, (cell % perLine) * 2);
        grid->addWidget(holder, cell / perLine, (cell % perLine) * 2 + 1, 1, span * 2 - 1);
        cell += span;
        rows_.push_back(row);
    }
    // The column after the last used one (perLine*2) takes the spare width, so fixed-width fields
    // stay at the left.
    if (kind_.filterWidth > 0)
        grid->setColumnStretch(perLine * 2, 1);
    // Choosing a department loads its persons into the person box, if the
    // window has one; choosing a fleet narrows the car list to the fleet's
    // cars.
    for (auto [box, tick] : departments) {
        // Without a person box the department boxes get no handler at all.
        if (!personBox)
            break;
        // Loads the persons of the chosen department, then clears the person box so that no person
        // from the former list stays chosen.
        connect(box, &LookupBox::chosen, this, [this, personBox](const QString& dept) {
            guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(LookupList::Person, ss(dept)); });
            personBox->setValue(QString());
        });
    }
    for (auto [box, tick] : fleets) {
        // An emptied fleet box gives every car again.
        connect(box, &LookupBox::chosen, this, [this, carBox](const QString& fleet) {
            if (!carBox)
                return;
            if (fleet.isEmpty()) {
                carBox->setList(LookupList::Car);
                return;
            }
            // The car box switches to the fleet's cars only if loading them succeeded; otherwise
            // it keeps its current list.
            if (guarded(this, prompter_, ctx_.log,
                        [&] { ctx_.lookups.load(LookupList::FleetCar, ss(fleet)); }))
                carBox->setList(LookupList::FleetCar);
        });
    }
    (void)personTick;
}

// Gives one value per row, in rows_ order, which is the order of kind_.filters, for buildFilter. A
// radio row with no checked button gives empty text. A date row gives its date as both text and
// from, and a range also sets to.
std::vector<FilterValue> DocListWindow::filterValues() const {
    std::vector<FilterValue> values;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        FilterValue v;
        v.ticked = row.box->isChecked();
        v.option = row.option && row.option->isChecked();
        if (auto* box = qobject_cast<LookupBox*>(row.control))
            v.text = ss(box->value());
        else if (auto* choice = qobject_cast<QComboBox*>(row.control))
            v.text = ss(choice->currentText());
        else if (row.radios) {
            if (QAbstractButton* chosen = row.radios->checkedButton())
                v.text = ss(chosen->property("filterValue").toString());
        } else if (auto* edit = qobject_cast<QLineEdit*>(row.control))
            v.text = ss(edit->text());
        else if (auto* date = qobject_cast<QDateEdit*>(row.control)) {
            v.text = dateText(date);
            v.from = v.text;
            if (row.to)
                v.to = dateText(row.to);
        }
        values.push_back(std::move(v));
    }
    return values;
}

// rows_.at throws for a row index out of range. A date is parsed as "yyyy-MM-dd", and a stored
// date outside the field's range is shown marked by showStoredDate. The row is always ticked, even
// for an empty value.
void DocListWindow::setFilterValue(int row, const QString& value) {
    Row& r = rows_.at(static_cast<std::size_t>(row));
    if (auto* box = qobject_cast<LookupBox*>(r.control))
        box->setValue(value);
    else if (auto* choice = qobject_cast<QComboBox*>(r.control))
        choice->setCurrentText(value);
    else if (r.radios) {
        for (QAbstractButton* b : r.radios->buttons())
            b->setChecked(b->property("filterValue").toString() == value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(r.control))
        edit->setText(value);
    else if (auto* date = qobject_cast<QDateEdit*>(r.control))
        showStoredDate(date, QDate::fromString(value, QStringLiteral("yyyy-MM-dd")));
    r.box->setChecked(true);
}

// Does nothing while an export runs, because that export writes the filter it began with.
void DocListWindow::runQuery() {
    if (exporting_ || refuseUnacceptedField(this, prompter_))
        return;
    // A failed query leaves the last result, its description and its filter.
    DocKind previousKind = kind_;
    Filter previous = filter_;
    // kind_ is replaced by queryKind() before the filter is built, so the filter and the result
    // follow that description.
    kind_ = queryKind();
    filter_ = buildFilter(kind_, filterValues());
    // Restoring both keeps the grid, the footer and later export or print in agreement with the
    // last result that succeeded.
    if (!guarded(this, prompter_, ctx_.log, [&] { myRef(); })) {
        kind_ = std::move(previousKind);
        filter_ = previous;
        return;
    }
    queried_ = true;
    for (QPushButton* b : {export_, print_})
        if (b)
            b->setEnabled(true);
    enableActions();
    // listShown is emitted only after a query that succeeded.
    emit listShown();
}

// Runs both from onAction and from runQuery, so an action becomes usable whichever of the two
// happens last.
void DocListWindow::enableActions() {
    // An action the window gave no handler would do nothing: descriptionFaults
    // cannot see that (the handlers are the window's), so it stays disabled.
    for (const ListAction& a : kind_.actions) {
        const bool enabled = actionHandlers_.count(a.id) && (queried_ || !a.afterFirstQuery);
        if (auto b = actionButtons_.find(a.id); b != actionButtons_.end())
            b->second->setEnabled(enabled);
        if (auto item = actionItems_.find(a.id); item != actionItems_.end())
            item->second->setEnabled(enabled);
    }
}

void DocListWindow::myRef() {
    // The list, or one row per key of a grouped list.
    const std::vector<ResultColumn> columns = resultColumns(kind_);
    std::vector<ValueType> types;
    std::vector<int> widths;
    for (const auto& c : columns) {
        types.push_back(c.type);
        widths.push_back(c.width);
    }
    // The totals are read by their own call, for the whole filter, not only for the rows the grid
    // has fetched so far.
    auto cursor = openList(ctx_.db, kind_, filter_);
    Totals totals = listTotals(ctx_.db, kind_, filter_);
    auto* model = new ResultModel(std::move(cursor), std::move(types), this);
    model->reportFailuresTo(this, prompter_, ctx_.log);
    QAbstractItemModel* old = grid_->model();
    grid_->setModel(model);
    // The old model is deleted only after the grid holds the new one, so the view never points at
    // a deleted model.
    delete old;
    model_ = model;
    for (std::size_t i = 0; i < columns.size(); ++i)
        grid_->setColumnHidden(static_cast<int>(i), columns[i].hidden);
    fitColumns(grid_, widths);
    // setModel gives the grid a new selection model, so the detail connection is made again on
    // every refresh.
    if (detailGrid_)
        connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { guarded(this, prompter_, ctx_.log, [this] { refreshDetail(); }); });
    // Selecting the first row gives currentId and the detail pane a row to work on.
    if (model->rowCount() > 0)
        grid_->selectRow(0);
    if (detailGrid_)
        refreshDetail();

    // texts holds the count, then the shown totals in order, and shown advances only past a shown
    // label. For totals shown, hidden, shown, texts[1] goes to label 0 and texts[2] to label 2.
    const std::vector<std::string> texts = footerTexts(kind_, totals);
    count_->setText(qs(texts.front()));
    for (std::size_t i = 0, shown = 1; i < kind_.totals.size(); ++i)
        if (totalLabels_[i])
            totalLabels_[i]->setText(qs(texts[shown++]));
    // The footer's labels take the width of their new texts at once, not
    // only once the event loop lays the window out again.
    layout()->activate();
}

// Reads the details of currentId(), which is 0 when the list is empty or has no ids.
void DocListWindow::refreshDetail() {
    const DetailPane& pane = *kind_.detail;
    std::vector<ValueType> types;
    std::vector<int> widths;
    for (const auto& c : pane.columns) {
        types.push_back(c.type);
        widths.push_back(c.width);
    }
    auto cursor = openDetail(ctx_.db, kind_, currentId());
    auto* model = new ResultModel(std::move(cursor), std::move(types), this);
    model->reportFailuresTo(this, prompter_, ctx_.log);
    QAbstractItemModel* old = detailGrid_->model();
    detailGrid_->setModel(model);
    delete old;
    detailModel_ = model;
    fitColumns(detailGrid_, widths);
}

bool DocListWindow::hasRows() const { return model_ && model_->rowCount() > 0; }

// -1 when the description has no row id; this is what rowsHaveIds, and so the print, modify and
// delete entries, depend on.
int DocListWindow::idColumn() const { return kind_.hasRowId() ? resultColumnOf(kind_, kind_.source.idColumn) : -1; }

bool DocListWindow::rowsHaveIds() const { return idColumn() >= 0; }

// Falls back to row 0 when the grid has no current index, which matches the row myRef selects.
std::int64_t DocListWindow::currentId() const {
    if (!hasRows() || !rowsHaveIds())
        return 0;
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
    return model_->value(row, idColumn()).toInt();
}

// Empty when there are no rows or when expr is no column of the result.
QString DocListWindow::currentValue(std::string_view expr) const {
    if (!hasRows())
        return {};
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
    const int col = resultColumnOf(kind_, expr);
    return col < 0 ? QString() : qs(model_->value(row, col).toText());
}

// A second handler for the same id replaces the first. Enabling runs at once, so the item is
// usable as soon as the rules allow.
void DocListWindow::onAction(std::string_view id, std::function<bool(std::int64_t)> handler) {
    actionHandlers_[std::string(id)] = std::move(handler);
    enableActions();
}

QPushButton* DocListWindow::actionButtonFor(std::string_view id) const {
    auto it = actionButtons_.find(id);
    return it == actionButtons_.end() ? nullptr : it->second;
}

// Checks in order: rows after the first query if the action needs them, then the session right the
// action names, then a registered handler. Any failure returns silently.
void DocListWindow::runAction(const ListAction& action) {
    if (action.afterFirstQuery && (!queried_ || !hasRows()))
        return;
    const Session& s = ctx_.session;
    using R = ListAction::Right;
    if ((action.right == R::Modify && !s.rightModify) || (action.right == R::Delete && !s.rightDelete) ||
        (action.right == R::Export && !s.rightExport))
        return;
    auto handler = actionHandlers_.find(action.id);
    if (handler == actionHandlers_.end())
        return;
    const std::int64_t id = currentId();
    guarded(this, prompter_, ctx_.log, [&] {
        // A handler returns true when it changed data; the list is then read again and the same
        // document selected.
        if (handler->second(id)) {
            myRef();
            selectDocument(id);
        }
    });
}

// Needs rows with ids, the modify right and a modifyHandler. modifyRefusal is asked first, and a
// refused document only shows its message.
void DocListWindow::modifyCurrent() {
    if (!hasRows() || !rowsHaveIds() || !ctx_.session.rightModify || !modifyHandler)
        return;
    const std::int64_t id = currentId();
    guarded(this, prompter_, ctx_.log, [&] {
        if (const Refusal refusal = modifyRefusal(ctx_.db, kind_, id); refusal.refused()) {
            prompter_.message(this, qs(refusal.message));
            return;
        }
        if (modifyHandler(id)) {
            myRef();
            selectDocument(id);
        }
    });
}

void DocListWindow::selectDocument(std::int64_t id) {
    if (!model_ || !rowsHaveIds())
        return;
    // The saved document stays the current row, wherever the list puts it
    // now (the rows are read on until it is found).
    const int idCol = idColumn();
    // Reads on with fetchMore until the id is found. The loop stops when the model cannot fetch
    // more, or when a fetch adds no rows, so it always ends.
    for (int row = 0;; ++row) {
        if (row >= model_->rowCount()) {
            if (!model_->canFetchMore({}))
                return;
            model_->fetchMore({});
            if (row >= model_->rowCount())
                return;
        }
        if (model_->value(row, idCol).toInt() == id) {
            grid_->selectRow(row);
            grid_->scrollTo(model_->index(row, 0));
            return;
        }
    }
}

// The refusal is asked before the confirmation, so a refused document shows its message without
// asking. softDelete may still refuse, which shows the message and leaves the list as it is.
void DocListWindow::deleteCurrent() {
    if (!hasRows() || !rowsHaveIds() || !ctx_.session.rightDelete)
        return;
    const std::int64_t id = currentId();
    Refusal refusal;
    if (!guarded(this, prompter_, ctx_.log, [&] { refusal = deleteRefusal(ctx_.db, kind_, id); }))
        return;
    if (!refusal.refused() && !confirmDelete(prompter_, this))
        return;
    guarded(this, prompter_, ctx_.log, [&] {
        if (!refusal.refused())
            refusal = softDelete(ctx_.db, kind_, id);
        if (refusal.refused()) {
            prompter_.message(this, qs(refusal.message));
            return;
        }
        myRef();
    });
}

void DocListWindow::exportList() {
    // An export is allowed after a query even when the query found no rows.
    if (exporting_ || (!hasRows() && !queried_))
        return;
    // Without the export right, only a description that offers export to everyone may export.
    if (!ctx_.session.rightExport && !kind_.offers.exportForEveryone)
        return;
    // The rows the export will write, not the rows the grid fetched so far.
    std::int64_t rows = 0;
    if (!guarded(this, prompter_, ctx_.log, [&] { rows = listCount(ctx_.db, kind_, filter_); }))
        return;
    // The export shows its progress between batches, and the window takes
    // no new query meanwhile; it writes the filter as it was when it began.
    exporting_ = true;
    query_->setEnabled(false);
    // The filter is copied into the lambda, so the export writes the filter as it was when the
    // export began.
    runExport(ctx_, prompter_, this, std::string(kind_.exportTitle), rows,
              [this, filter = filter_](const std::filesystem::path& file,
                                       const std::function<bool(std::int64_t)>& progress) {
                  exportDocumentList(ctx_.db, kind_, filter, ctx_.session.organisation.name, file, progress);
              });
    exporting_ = false;
    query_->setEnabled(true);
}

// Throws std::invalid_argument when the description's print code names no printable document kind.
PageLayout DocListWindow::printLayout(const Filter& filter) const {
    auto kind = documentKindFromCode(kind_.printKind);
    if (!kind)
        throw std::invalid_argument("没有该单据的打印格式");
    return printDocuments(ctx_.db, *kind, filter);
}

void DocListWindow::printList() {
    if (!hasRows())
        return;
    std::int64_t documents = 0;
    if (!guarded(this, prompter_, ctx_.log, [&] { documents = listCount(ctx_.db, kind_, filter_); }))
        return;
    // The document count goes to mayPrintDocuments first, which may stop a large print before the
    // preview is built.
    if (!mayPrintDocuments(prompter_, this, documents))
        return;
    printWithPreview(ctx_, prompter_, this, [this](Database&) { return printLayout(filter_); });
}

void DocListWindow::printCurrent() {
    if (!hasRows() || !rowsHaveIds())
        return;
    // The document of the current row, by its id (the hidden last column).
    const Filter one = currentOnlyFilter(kind_, currentId());
    printWithPreview(ctx_, prompter_, this, [this, one](Database&) { return printLayout(one); });
}

} // namespace korvane
