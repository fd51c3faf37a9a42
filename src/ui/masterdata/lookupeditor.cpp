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
    if (column.gridWidth > 0)
        return column.gridWidth;
    const int chars = columnWidth(def.table, column.name);
    return std::clamp(chars * 8 + 24, 90, 330);
}

} // namespace

LookupEditorWindow::LookupEditorWindow(AppContext& ctx, Prompter& prompter, std::string_view windowClass,
                                       QWidget* parent)
    : QWidget(parent), ctx_(ctx), prompter_(prompter), def_(*findLookupEditor(windowClass)),
      table_(ctx.db, ctx.lookups, def_) {
    setObjectName(qs(std::string(def_.windowClass)));
    setWindowTitle(qs(std::string(def_.caption)));
    buildUi();
    FormCreate();
}

void LookupEditorWindow::FormCreate() {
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

    QWidget* details = buildDetails();

    bar_ = new EditorBar(grid_, details, publishedCommands(this), this);
    layOutEditor(this, grid_, details, bar_);
    connect(bar_, &EditorBar::browsedTo, this, [this] { showCurrent(); });
}

QWidget* LookupEditorWindow::buildDetails() {
    details_ = new QGroupBox(qs(std::string(def_.detailsCaption)), this);
    details_->setObjectName("GroupBox1");
    auto* g = new QGridLayout(details_);
    g->setContentsMargins(16, 12, 16, 12);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(10);

    int fieldCount = 0; // fields in the first row of a side-by-side box
    for (const LookupColumn* c : def_.editColumns())
        if (c->name != "Remark")
            ++fieldCount;
    for (std::size_t k = 0; k < def_.columns.size(); ++k) {
        const LookupColumn& c = def_.columns[k];
        if (c.hidden)
            continue;
        const int i = static_cast<int>(fields_.size()); // place among the fields
        auto* edit = new QLineEdit(details_);
        edit->setObjectName(qs(std::string(c.name)) + "Edit");
        const bool money = def_.isMoney(c.name);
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
        connect(edit, &QLineEdit::textEdited, this, [this, gridColumn](const QString& text) {
            const int row = grid_->currentRow();
            if (state_ != State::Browse && row >= 0)
                if (QTableWidgetItem* item = grid_->item(row, gridColumn))
                    item->setText(text);
        });
    }
    const int lastColumn = def_.layout == LookupLayout::Stacked ? 2 : 2 * fieldCount;
    g->setColumnStretch(lastColumn, 1);
    return details_;
}

QLineEdit* LookupEditorWindow::field(std::string_view column) const {
    const std::vector<const LookupColumn*> cols = def_.editColumns();
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i]->name == column)
            return fields_[i];
    return nullptr;
}

void LookupEditorWindow::fillRow(int row, const LookupRow& values) {
    for (std::size_t i = 0; i < def_.columns.size(); ++i) {
        auto* item = new QTableWidgetItem(i < values.values.size() ? qs(values.values[i]) : QString());
        if (def_.isMoney(def_.columns[i].name))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(row, static_cast<int>(i), item);
    }
}

void LookupEditorWindow::refreshList() {
    if (!guarded(this, prompter_, ctx_.log, [&] { rows_ = table_.list(); }))
        rows_.clear();
    bar_->fillGrid(
        static_cast<int>(rows_.size()),
        [this](int row) { fillRow(row, rows_[static_cast<std::size_t>(row)]); }, rows_.empty() ? -1 : 0);
    showCurrent();
}

std::int64_t LookupEditorWindow::currentId() const {
    const int row = grid_->currentRow();
    if (state_ == State::New || row < 0 || row >= static_cast<int>(rows_.size()))
        return 0;
    return rows_[static_cast<std::size_t>(row)].id;
}

void LookupEditorWindow::showCurrent() {
    const int row = grid_->currentRow();
    const bool stored = row >= 0 && row < static_cast<int>(rows_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(
            stored
                ? qs(rows_[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(fieldColumns_[i])])
                : QString());
}

void LookupEditorWindow::setState(State state) {
    state_ = state;
    bar_->setState(state);
}

LookupValues LookupEditorWindow::typedValues() const {
    LookupValues values;
    const std::vector<const LookupColumn*> cols = def_.editColumns();
    for (std::size_t i = 0; i < cols.size(); ++i)
        values[std::string(cols[i]->name)] = ss(fields_[i]->text());
    return values;
}

void LookupEditorWindow::refuse(const LookupOutcome& outcome) {
    prompter_.message(this, qs(outcome.message));
    if (QLineEdit* edit = field(outcome.focusColumn))
        edit->setFocus();
}

void LookupEditorWindow::ButNewClick() {
    if (state_ != State::Browse)
        return;
    state_ = State::New;
    bar_->appendNewRow([this](int row) { fillRow(row, LookupRow{}); });
    setState(State::New);
    for (QLineEdit* edit : fields_)
        edit->clear();
    nameField()->setFocus();
}

void LookupEditorWindow::ButMedClick() {
    if (state_ != State::Browse || !ctx_.session.rightModify)
        return;
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()) ||
        rows_[static_cast<std::size_t>(row)].values[0].empty())
        return;
    setState(State::Modify);
    nameField()->setFocus();
}

void LookupEditorWindow::ButSaveClick() {
    if (state_ != State::New)
        return;
    LookupOutcome outcome;
    if (!guarded(this, prompter_, ctx_.log, [&] { outcome = table_.add(typedValues()); }))
        return;
    if (!outcome.stored()) {
        refuse(outcome);
        return;
    }
    state_ = State::Browse;
    refreshList();
    setState(State::Browse);
}

void LookupEditorWindow::ButSaveEditClick() {
    if (state_ != State::Modify)
        return;
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    LookupOutcome outcome;
    if (!guarded(this, prompter_, ctx_.log,
                 [&] { outcome = table_.modify(rows_[static_cast<std::size_t>(row)].id, typedValues()); }))
        return;
    if (!outcome.stored()) {
        refuse(outcome);
        return;
    }
    // The posted row stays in place; the list is not read again.
    rows_[static_cast<std::size_t>(row)] = outcome.row;
    fillRow(row, outcome.row);
    setState(State::Browse);
    showCurrent();
}

void LookupEditorWindow::ButCanClick() {
    if (state_ == State::New) {
        state_ = State::Browse;
        bar_->removeNewRow();
    } else if (state_ == State::Modify) {
        state_ = State::Browse;
        const int row = grid_->currentRow();
        if (row >= 0 && row < static_cast<int>(rows_.size()))
            fillRow(row, rows_[static_cast<std::size_t>(row)]);
    } else {
        return;
    }
    setState(State::Browse);
    showCurrent();
    grid_->setFocus();
}

void LookupEditorWindow::ButDelClick() {
    if (state_ != State::Browse || !ctx_.session.rightDelete)
        return;
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    const LookupRow current = rows_[static_cast<std::size_t>(row)];
    if (current.values[0].empty())
        return;
    bool leave = false;
    guarded(this, prompter_, ctx_.log, [&] {
        const std::string refusal = table_.deleteRefusal(current.values[0]);
        if (!refusal.empty()) {
            prompter_.message(this, qs(refusal));
            leave = true;
            return;
        }
        if (!confirmDelete(prompter_, this)) {
            leave = true;
            return;
        }
        table_.remove(current.id);
    });
    if (!leave)
        refreshList();
}

void LookupEditorWindow::ButExiClick() {
    closeWindow(this);
}

} // namespace korvane
