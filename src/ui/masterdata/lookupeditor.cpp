/*
 * Builds the generic reference-table editor from the descriptor named by windowClass and plugs it
 * into RowEditor through its overrides. readRows fills rows_ from LookupTable. fillRow and
 * showCurrent copy stored values into grid cells and edit fields. typedValues collects the fields
 * by column name, and store, remove and deleteRefusal forward to the table. buildDetails makes one
 * edit per non-hidden column in descriptor order and records its grid column in fieldColumns_.
 * field() and typedValues instead index fields_ by position in editColumns().
 */
#include "ui/masterdata/lookupeditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <exception>

#include "core/book/appcontext.h"
#include "core/schema/schema.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"

namespace korvane {

namespace {

// Longest amount text a money field takes ("-922337203685477.5808").
constexpr int kMoneyLength = 21;

// A grid column as wide as the text its field holds, within reason.
int defaultGridWidth(const LookupEditorDef& def, const LookupColumn& column) {
    // Example: a 20-character field gives 20*8+24 = 184; 5 characters gives 64, raised to 90; 50
    // gives 424, cut to 330.
    if (column.gridWidth > 0)
        return column.gridWidth;
    const int chars = columnWidth(def.table, column.name);
    return std::clamp(chars * 8 + 24, 90, 330);
}

} // namespace

LookupEditorWindow::LookupEditorWindow(AppContext& ctx, Prompter& prompter, std::string_view windowClass,
                                       QWidget* parent)
    : RowEditor(ctx, prompter, parent), def_(*findLookupEditor(windowClass)), table_(ctx.db, ctx.lookups, def_) {
    setObjectName(qs(std::string(def_.windowClass)));
    setWindowTitle(qs(std::string(def_.caption)));
    // A changed row stays where it stood.
    changedRowStaysInPlace_ = true;
    buildUi();
    refreshList();
    setState(State::Browse);
}

void LookupEditorWindow::buildUi() {
    // The grid: every column of the list query; thePY is kept but hidden.
    grid_ = new QTableWidget(this);
    setUpRecordGrid(grid_, 24);
    grid_->setColumnCount(static_cast<int>(def_.columns.size()));
    QStringList headers;
    for (const auto& c : def_.columns)
        headers << qs(std::string(c.caption.empty() ? c.name : c.caption));
    grid_->setHorizontalHeaderLabels(headers);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->horizontalHeader()->setHighlightSections(false);
    // One grid column per descriptor column, so grid column k is always descriptor column k.
    for (std::size_t i = 0; i < def_.columns.size(); ++i) {
        const int col = static_cast<int>(i);
        const LookupColumn& c = def_.columns[i];
        grid_->setColumnWidth(col, defaultGridWidth(def_, c));
        grid_->setColumnHidden(col, c.hidden);
        if (def_.isMoney(c.name))
            grid_->horizontalHeaderItem(col)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The remark takes what a maximised window leaves.
        if (c.name == "Remark")
            grid_->horizontalHeader()->setSectionResizeMode(col, QHeaderView::Stretch);
    }

    setUpEditor(grid_, buildDetails());
}

QWidget* LookupEditorWindow::buildDetails() {
    details_ = new QGroupBox(qs(std::string(def_.detailsCaption)), this);
    details_->setObjectName("GroupBox1");
    auto* g = new QGridLayout(details_);
    g->setContentsMargins(16, 12, 16, 12);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(10);

    // Example: with three fields besides Remark, their label/edit pairs fill columns 0–5, Remark
    // spans columns 1–5 (2*3-1), and column 6 stretches.
    int fieldCount = 0; // fields in the first row of a side-by-side box
    for (const LookupColumn* c : def_.editColumns())
        if (c->name != "Remark")
            ++fieldCount;
    for (std::size_t k = 0; k < def_.columns.size(); ++k) {
        const LookupColumn& c = def_.columns[k];
        if (c.hidden)
            continue;
        // i counts only created fields, not the descriptor index k, so hidden columns leave no
        // gaps in the layout.
        const int i = static_cast<int>(fields_.size()); // place among the fields
        auto* edit = new QLineEdit(details_);
        edit->setObjectName(qs(std::string(c.name)) + "Edit");
        const bool money = def_.isMoney(c.name);
        // Money fields take the longest amount text; the others are capped at the schema width of
        // their field.
        edit->setMaxLength(money ? kMoneyLength : columnWidth(def_.table, c.name));
        if (money)
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (c.editWidth > 0)
            edit->setFixedWidth(c.editWidth);
        auto* label = new QLabel(qs(std::string(c.caption)) + QStringLiteral("："), details_);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(edit);

        if (def_.layout == LookupLayout::Stacked) {
            g->addWidget(label, i, 0);
            g->addWidget(edit, i, 1, Qt::AlignLeft);
        } else if (c.name != "Remark") {
            g->addWidget(label, 0, 2 * i);
            g->addWidget(edit, 0, 2 * i + 1);
        } else {
            // The remark below the other fields, as wide as all of them.
            g->addWidget(label, 1, 0);
            g->addWidget(edit, 1, 1, 1, 2 * fieldCount - 1);
        }
        fields_.push_back(edit);
        fieldColumns_.push_back(static_cast<int>(k));

        // What is typed shows in the grid's row at once.
        const int gridColumn = static_cast<int>(k);
        // Typing is echoed only while editing with a current row; a missing cell is skipped, and
        // nothing is written back to the table here.
        connect(edit, &QLineEdit::textEdited, this, [this, gridColumn](const QString& text) {
            const int row = grid_->currentRow();
            if (state() != State::Browse && row >= 0)
                if (QTableWidgetItem* item = grid_->item(row, gridColumn))
                    item->setText(text);
        });
    }
    // The stretch column after the last pair absorbs spare width, so the fields keep their size at
    // the left.
    const int lastColumn = def_.layout == LookupLayout::Stacked ? 2 : 2 * fieldCount;
    g->setColumnStretch(lastColumn, 1);
    return details_;
}

// Linear search by name; the matching index in editColumns() selects the edit from fields_.
QLineEdit* LookupEditorWindow::field(std::string_view column) const {
    const std::vector<const LookupColumn*> cols = def_.editColumns();
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i]->name == column)
            return fields_[i];
    return nullptr;
}

void LookupEditorWindow::fillRow(int row, bool empty) {
    // Copies the stored row; an empty row, or one with fewer values than columns, gives blank
    // cells.
    const LookupRow values = empty ? LookupRow{} : rows_[static_cast<std::size_t>(row)];
    for (std::size_t i = 0; i < def_.columns.size(); ++i) {
        auto* item = new QTableWidgetItem(i < values.values.size() ? qs(values.values[i]) : QString());
        if (def_.isMoney(def_.columns[i].name))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(row, static_cast<int>(i), item);
    }
}

void LookupEditorWindow::refreshList() { reload(); }

void LookupEditorWindow::readRows() { rows_ = table_.list(); }

void LookupEditorWindow::showCurrent() {
    // In New state, and when there is no stored current row, all fields are cleared.
    const int row = state() == State::New ? -1 : currentStoredRow();
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(
            row >= 0 ? qs(rows_[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(fieldColumns_[i])])
                     : QString());
}

void LookupEditorWindow::clearFields() {
    for (QLineEdit* edit : fields_)
        edit->clear();
}

LookupValues LookupEditorWindow::typedValues() const {
    LookupValues values;
    const std::vector<const LookupColumn*> cols = def_.editColumns();
    for (std::size_t i = 0; i < cols.size(); ++i)
        values[std::string(cols[i]->name)] = ss(fields_[i]->text());
    return values;
}

Refusal LookupEditorWindow::store(int row, std::int64_t& id) {
    // A negative row adds a new record; otherwise the record with the stored id is modified. In
    // both cases the typed values are passed to keep with the id out-parameter.
    return keep(row, row < 0 ? table_.add(typedValues()) : table_.modify(at(row).id, typedValues()), id);
}

Refusal LookupEditorWindow::deleteRefusal(int row) {
    // Passes the row's first value, the same one isNamed tests.
    return table_.deleteRefusal(rows_[static_cast<std::size_t>(row)].values[0]);
}

// Always returns an empty Refusal unless table_.remove throws.
Refusal LookupEditorWindow::remove(std::int64_t id) {
    table_.remove(id);
    return {};
}

// nameField is fields_.front(), the first non-hidden column, so the descriptor needs at least one.
QWidget* LookupEditorWindow::firstField() const { return nameField(); }

QWidget* LookupEditorWindow::fieldOf(const std::string& column) const { return field(column); }

} // namespace korvane
