#include "ui/masterdata/personwindows.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableWidget>

#include <algorithm>
#include <exception>

#include "core/book/appcontext.h"
#include "ui/base/guard.h"
#include "ui/base/prompter.h"
#include "ui/data/dateedit.h"
#include "ui/data/fieldcheck.h"
#include "ui/data/gridcolumns.h"
#include "ui/data/lookupbox.h"

namespace korvane {

namespace {

constexpr int kFieldWidth = 160;
constexpr int kMemoLines = 3;

// A list column as wide as its text, unless the register sets a width.
int listWidth(const RosterColumn& c) {
    if (c.listWidth > 0)
        return c.listWidth;
    return std::clamp(c.length * 7 + 10, 80, 200);
}

QDate toQDate(const Date& d) {
    return QDate(d.year, d.month, d.day);
}

// The widths the register gives its list columns (0: fit the content).
std::vector<int> givenWidths(const RosterDef& def) {
    std::vector<int> widths;
    for (const RosterColumn& c : def.columns)
        widths.push_back(c.listWidth);
    return widths;
}

} // namespace

// ---- the editor -------------------------------------------------------------

RosterEditorWindow::RosterEditorWindow(AppContext& ctx, Prompter& prompter, const RosterDef& def,
                                       QWidget* parent)
    : QWidget(parent), ctx_(ctx), prompter_(prompter), def_(def), roster_(ctx.db, ctx.lookups, def) {
    setObjectName(qs(std::string(def_.editorClass)));
    setWindowTitle(qs(std::string(def_.editorCaption)));
    buildUi();
    FormCreate();
}

void RosterEditorWindow::FormCreate() {
    for (const RosterColumn& c : def_.columns)
        if (c.field == RosterField::Department) {
            guarded(this, prompter_, ctx_.log, [&] { ctx_.lookups.load(LookupList::Department); });
            break;
        }
    Ref();
    setState(State::Browse);
}

void RosterEditorWindow::buildUi() {
    // The grid: every column of the list; thePY is kept but hidden.
    const int columnCount = static_cast<int>(def_.columns.size()) + 1;
    grid_ = new QTableWidget(this);
    setUpRecordGrid(grid_, 24);
    grid_->setColumnCount(columnCount);
    QStringList headers;
    for (const RosterColumn& c : def_.columns)
        headers << qs(std::string(c.caption));
    headers << QStringLiteral("thePY");
    grid_->setHorizontalHeaderLabels(headers);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->horizontalHeader()->setHighlightSections(false);
    for (std::size_t i = 0; i < def_.columns.size(); ++i)
        grid_->setColumnWidth(static_cast<int>(i), listWidth(def_.columns[i]));
    grid_->setColumnHidden(columnCount - 1, true);

    QWidget* details = buildDetails();

    bar_ = new EditorBar(grid_, details, publishedCommands(this), this);
    layOutEditor(this, grid_, details, bar_);
    connect(bar_, &EditorBar::browsedTo, this, [this] { showCurrent(); });
}

QWidget* RosterEditorWindow::buildDetails() {
    details_ = new QGroupBox(qs(std::string(def_.detailsCaption)), this);
    details_->setObjectName("GroupBox1");
    auto* g = new QGridLayout(details_);
    g->setContentsMargins(16, 12, 16, 12);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(10);

    // Fields of one line stand side by side; the last field of a shorter
    // line reaches to the end of the longest one.
    int widest = 0;
    std::vector<int> perLine;
    for (const RosterColumn& c : def_.columns) {
        if (c.line >= static_cast<int>(perLine.size()))
            perLine.resize(static_cast<std::size_t>(c.line) + 1, 0);
        widest = std::max(widest, ++perLine[static_cast<std::size_t>(c.line)]);
    }
    std::vector<int> placed(perLine.size(), 0);
    const int lineHeight = QLineEdit().sizeHint().height();

    for (std::size_t k = 0; k < def_.columns.size(); ++k) {
        const RosterColumn& c = def_.columns[k];
        Field f;
        f.column = &c;
        f.gridColumn = static_cast<int>(k);
        const int gridColumn = f.gridColumn;
        QWidget* widget = nullptr;
        switch (c.field) {
        case RosterField::Text: {
            f.line = new QLineEdit(details_);
            f.line->setMaxLength(c.length);
            connect(f.line, &QLineEdit::textEdited, this,
                    [this, gridColumn](const QString& text) { mirror(gridColumn, text); });
            widget = f.line;
            break;
        }
        case RosterField::Department: {
            f.box = new LookupBox(ctx_.lookups, LookupList::Department, details_);
            f.box->setFieldName(qs(std::string(c.caption)));
            connect(f.box, &LookupBox::chosen, this,
                    [this, gridColumn](const QString& text) { mirror(gridColumn, text); });
            widget = f.box;
            break;
        }
        case RosterField::Date: {
            // The stored text while browsing, a picker while editing, in
            // the same place.
            f.stack = new QStackedWidget(details_);
            f.line = new QLineEdit(f.stack);
            f.line->setReadOnly(true);
            auto* picker = new DateEdit(f.stack);
            picker->setFieldName(qs(std::string(c.caption)));
            f.picker = picker;
            f.stack->addWidget(f.line);
            f.stack->addWidget(f.picker);
            f.stack->setFixedHeight(std::max(f.line->sizeHint().height(), f.picker->sizeHint().height()));
            connect(f.picker, &QDateEdit::dateChanged, this,
                    [this, gridColumn](const QDate& d) { mirror(gridColumn, d.toString("yyyy-MM-dd")); });
            widget = f.stack;
            break;
        }
        case RosterField::Memo: {
            f.memo = new QPlainTextEdit(details_);
            f.memo->setTabChangesFocus(true);
            const int lineHeight = f.memo->fontMetrics().lineSpacing();
            f.memo->setFixedHeight(lineHeight * kMemoLines + 2 * f.memo->frameWidth() + 8);
            QPlainTextEdit* memo = f.memo;
            const int length = c.length;
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, length, gridColumn] {
                // The field takes at most what its column holds.
                QString text = memo->toPlainText();
                if (length > 0 && text.size() > length) {
                    text.truncate(length);
                    QSignalBlocker block(memo);
                    memo->setPlainText(text);
                    memo->moveCursor(QTextCursor::End);
                }
                mirror(gridColumn, text);
            });
            widget = f.memo;
            break;
        }
        }
        widget->setObjectName(qs(std::string(c.name)) + "Edit");
        widget->setMinimumWidth(kFieldWidth);

        // Labels as high as a one-line field and everything at the top of
        // its line, so that a line with a memo stays level.
        auto* label = new QLabel(qs(std::string(c.caption)) + QStringLiteral("："), details_);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFixedHeight(lineHeight);
        label->setBuddy(f.memo     ? static_cast<QWidget*>(f.memo)
                        : f.picker ? static_cast<QWidget*>(f.picker)
                                   : widget);

        const std::size_t line = static_cast<std::size_t>(c.line);
        const int place = placed[line]++;
        const bool last = place == perLine[line] - 1;
        const int span = last ? 2 * (widest - place) - 1 : 1;
        g->addWidget(label, c.line, 2 * place, Qt::AlignTop | Qt::AlignRight);
        g->addWidget(widget, c.line, 2 * place + 1, 1, span, Qt::AlignTop);
        fields_.push_back(f);
    }
    for (int i = 0; i < widest; ++i)
        g->setColumnStretch(2 * i + 1, 1);
    g->setColumnStretch(2 * widest, 2);
    return details_;
}

const RosterEditorWindow::Field* RosterEditorWindow::fieldOf(std::string_view column) const {
    for (const Field& f : fields_)
        if (f.column->name == column)
            return &f;
    return nullptr;
}

QLineEdit* RosterEditorWindow::lineEdit(std::string_view column) const {
    const Field* f = fieldOf(column);
    return f ? f->line : nullptr;
}

LookupBox* RosterEditorWindow::lookupBox(std::string_view column) const {
    const Field* f = fieldOf(column);
    return f ? f->box : nullptr;
}

QDateEdit* RosterEditorWindow::datePicker(std::string_view column) const {
    const Field* f = fieldOf(column);
    return f ? f->picker : nullptr;
}

QPlainTextEdit* RosterEditorWindow::memoEdit(std::string_view column) const {
    const Field* f = fieldOf(column);
    return f ? f->memo : nullptr;
}

QWidget* RosterEditorWindow::editor(std::string_view column) const {
    const Field* f = fieldOf(column);
    if (!f)
        return nullptr;
    if (f->box)
        return f->box;
    if (f->memo)
        return f->memo;
    if (f->picker && state_ != State::Browse)
        return f->picker;
    return f->line;
}

void RosterEditorWindow::fillRow(int row, const RosterRow& values) {
    for (std::size_t i = 0; i < def_.columns.size(); ++i)
        grid_->setItem(row, static_cast<int>(i),
                       new QTableWidgetItem(i < values.values.size() ? qs(values.values[i]) : QString()));
    grid_->setItem(row, static_cast<int>(def_.columns.size()), new QTableWidgetItem(qs(values.pinyin)));
}

void RosterEditorWindow::Ref() {
    reload(0);
}

void RosterEditorWindow::reload(std::int64_t selectId) {
    if (!guarded(this, prompter_, ctx_.log, [&] { rows_ = roster_.list(); }))
        rows_.clear();
    int current = rows_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (selectId != 0 && rows_[i].id == selectId)
            current = static_cast<int>(i);
    bar_->fillGrid(
        static_cast<int>(rows_.size()),
        [this](int row) { fillRow(row, rows_[static_cast<std::size_t>(row)]); }, current);
    fitColumns(grid_, givenWidths(def_));
    if (current >= 0)
        grid_->scrollToItem(grid_->item(current, 0));
    showCurrent();
}

const RosterRow* RosterEditorWindow::currentRow() const {
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

std::int64_t RosterEditorWindow::currentId() const {
    const RosterRow* row = currentRow();
    return state_ == State::New || !row ? 0 : row->id;
}

void RosterEditorWindow::showCurrent() {
    const RosterRow* row = state_ == State::New ? nullptr : currentRow();
    loading_ = true;
    for (const Field& f : fields_) {
        const QString text = row ? qs(row->values[static_cast<std::size_t>(f.gridColumn)]) : QString();
        if (f.box) {
            // A department renamed since shows and stays as stored.
            f.box->setValue(text);
        } else if (f.memo) {
            f.memo->setPlainText(text);
        } else if (f.line) {
            f.line->setText(text);
        }
    }
    loading_ = false;
}

void RosterEditorWindow::clearFields() {
    loading_ = true;
    const QDate login = toQDate(ctx_.session.loginDate);
    for (const Field& f : fields_) {
        if (f.box)
            f.box->setValue(QString());
        if (f.memo)
            f.memo->clear();
        if (f.line)
            f.line->clear();
        if (f.picker)
            f.picker->setDate(login);
    }
    loading_ = false;
}

void RosterEditorWindow::mirror(int gridColumn, const QString& text) {
    // What is typed shows in the grid's row at once.
    const int row = grid_->currentRow();
    if (loading_ || state_ == State::Browse || row < 0)
        return;
    if (QTableWidgetItem* item = grid_->item(row, gridColumn))
        item->setText(text);
}

void RosterEditorWindow::setState(State state) {
    state_ = state;
    bar_->setState(state);
    const bool browse = state == State::Browse;
    for (const Field& f : fields_)
        if (f.stack)
            f.stack->setCurrentWidget(browse ? static_cast<QWidget*>(f.line) : f.picker);
}

RosterValues RosterEditorWindow::typedValues() const {
    RosterValues values;
    for (const Field& f : fields_) {
        QString text;
        if (f.box)
            text = f.box->value();
        else if (f.picker)
            text = f.picker->date().toString("yyyy-MM-dd");
        else if (f.memo)
            text = f.memo->toPlainText();
        else
            text = f.line->text();
        values[std::string(f.column->name)] = ss(text);
    }
    return values;
}

void RosterEditorWindow::refuse(const RosterOutcome& outcome) {
    prompter_.message(this, qs(outcome.message));
    if (QWidget* w = editor(outcome.focusColumn))
        w->setFocus();
}

void RosterEditorWindow::ButNewClick() {
    if (state_ != State::Browse)
        return;
    state_ = State::New;
    bar_->appendNewRow([this](int row) {
        fillRow(row, RosterRow{0, std::vector<std::string>(def_.columns.size()), {}});
    });
    clearFields();
    setState(State::New);
    // The new row shows the date the picker proposes.
    for (const Field& f : fields_)
        if (f.picker)
            mirror(f.gridColumn, f.picker->date().toString("yyyy-MM-dd"));
    editor(def_.columns.front().name)->setFocus();
}

void RosterEditorWindow::ButMedClick() {
    if (state_ != State::Browse || !ctx_.session.rightModify)
        return;
    const RosterRow* row = currentRow();
    const int nameIndex = def_.columnIndex(def_.nameColumn);
    if (!row || row->values[static_cast<std::size_t>(nameIndex)].empty())
        return;
    setState(State::Modify);
    QStringList errors;
    loading_ = true;
    for (const Field& f : fields_) {
        const std::string& stored = row->values[static_cast<std::size_t>(f.gridColumn)];
        if (f.box) {
            f.box->setValue(qs(stored));
        } else if (f.picker) {
            const std::optional<Date> d = readStoredDate(stored);
            showStoredDate(f.picker, toQDate(d ? *d : ctx_.session.loginDate));
            if (!d)
                errors << qs(storedDateError(*f.column, stored));
        }
    }
    loading_ = false;
    editor(def_.columns.front().name)->setFocus();
    // A stored date that is no date: the picker offers the login date, and
    // the user chooses the right one or cancels.
    for (const QString& e : errors)
        prompter_.error(this, e);
}

void RosterEditorWindow::ButSaveClick() {
    if (state_ != State::New)
        return;
    if (refuseUnacceptedField(this, prompter_))
        return;
    RosterOutcome outcome;
    if (!guarded(this, prompter_, ctx_.log, [&] { outcome = roster_.add(typedValues()); }))
        return;
    if (!outcome.stored()) {
        refuse(outcome);
        return;
    }
    state_ = State::Browse;
    reload(outcome.row.id);
    setState(State::Browse);
}

void RosterEditorWindow::ButSaveEditClick() {
    if (state_ != State::Modify)
        return;
    const int row = grid_->currentRow();
    const RosterRow* current = currentRow();
    if (!current)
        return;
    if (refuseUnacceptedField(this, prompter_))
        return;
    RosterOutcome outcome;
    if (!guarded(this, prompter_, ctx_.log, [&] { outcome = roster_.modify(current->id, typedValues()); }))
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

void RosterEditorWindow::ButCanClick() {
    if (state_ == State::New) {
        state_ = State::Browse;
        bar_->removeNewRow();
    } else if (state_ == State::Modify) {
        state_ = State::Browse;
        if (const RosterRow* row = currentRow())
            fillRow(grid_->currentRow(), *row);
    } else {
        return;
    }
    setState(State::Browse);
    showCurrent();
    grid_->setFocus();
}

void RosterEditorWindow::ButDelClick() {
    if (state_ != State::Browse || !ctx_.session.rightDelete)
        return;
    const RosterRow* row = currentRow();
    const int nameIndex = def_.columnIndex(def_.nameColumn);
    if (!row || row->values[static_cast<std::size_t>(nameIndex)].empty())
        return;
    if (!confirmDelete(prompter_, this))
        return;
    const int at = grid_->currentRow();
    if (!guarded(this, prompter_, ctx_.log, [&] { roster_.remove(row->id); }))
        return;
    reload(0);
    // The row that took the deleted one's place becomes current.
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(std::min(at, grid_->rowCount() - 1), 0);
}

void RosterEditorWindow::ButExiClick() {
    closeWindow(this);
}

// ---- the person windows -----------------------------------------------------

TfrmPerson::TfrmPerson(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : RosterEditorWindow(ctx, prompter, personRoster(), parent) {}

TfrmP_Q::TfrmP_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, personQueryKind(), Role::Query, QStringLiteral("人员查询"), parent) {
    setObjectName("TfrmP_Q");
}

} // namespace korvane
