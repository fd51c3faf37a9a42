/*
 * A register editor built from a RosterDef: a grid with one column per register column plus a
 * hidden pinyin column, and a details box with one edit widget per column, chosen by the column's
 * field kind. The overrides below are the RowEditor hooks. readRows fills rows_ from roster_,
 * fillRow and showCurrent copy a row into the grid and the fields, and store and remove write
 * through roster_. While not browsing, typed text is mirrored into the current grid row; loading_
 * stops that mirroring while code fills the fields itself. TfrmPerson and TfrmP_Q bind the editor
 * and the shared list window to the person register and query.
 */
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
#include "ui/data/entryfields.h"

namespace korvane {

namespace {

// The minimum width of every field widget in the details box.
constexpr int kFieldWidth = 160;
// A memo field is fixed to this many text lines.
constexpr int kMemoLines = 3;

// A list column as wide as its text, unless the register sets a width.
int listWidth(const RosterColumn& c) {
    if (c.listWidth > 0)
        return c.listWidth;
    // Without a given width, 7 pixels per character plus 10, kept within 80..200. For example,
    // length 20 gives 150, length 40 gives 290 and is cut to 200, and length 0 gives 10 and is
    // raised to 80.
    return std::clamp(c.length * 7 + 10, 80, 200);
}

// The widths the register gives its list columns (0: fit the content).
std::vector<int> givenWidths(const RosterDef& def) {
    // One entry per register column, in column order; the hidden pinyin column gets none.
    std::vector<int> widths;
    for (const RosterColumn& c : def.columns)
        widths.push_back(c.listWidth);
    return widths;
}

} // namespace

// ---- the editor -------------------------------------------------------------

RosterEditorWindow::RosterEditorWindow(AppContext& ctx, Prompter& prompter, const RosterDef& def,
                                       QWidget* parent)
    : RowEditor(ctx, prompter, parent), def_(def), roster_(ctx.db, ctx.lookups, def) {
    setObjectName(qs(std::string(def_.editorClass)));
    setWindowTitle(qs(std::string(def_.editorCaption)));
    // The posted row stays in place; the list is not read again.
    changedRowStaysInPlace_ = true;
    // buildUi must run before Ref, because the reload fills grid_ and the fields that buildUi
    // creates.
    buildUi();
    // The department list is loaded at most once, and only when some column is a department;
    // failures go to the prompter and the log.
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
    // These widths hold until gridFilled refits the columns after each fill.
    for (std::size_t i = 0; i < def_.columns.size(); ++i)
        grid_->setColumnWidth(static_cast<int>(i), listWidth(def_.columns[i]));
    grid_->setColumnHidden(columnCount - 1, true);

    // The grid's columns are set before the details box is built and handed over with it.
    setUpEditor(grid_, buildDetails());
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
    // How many fields of each line are already placed, giving each next field its slot.
    std::vector<int> placed(perLine.size(), 0);
    // A one-line field's height, taken from a throwaway QLineEdit and used for every label.
    const int lineHeight = QLineEdit().sizeHint().height();

    for (std::size_t k = 0; k < def_.columns.size(); ++k) {
        const RosterColumn& c = def_.columns[k];
        Field f;
        f.column = &c;
        f.gridColumn = static_cast<int>(k);
        // The lambdas capture this int, not f, because f is a local that is copied into fields_.
        const int gridColumn = f.gridColumn;
        QWidget* widget = nullptr;
        switch (c.field) {
        case RosterField::Text: {
            f.line = new QLineEdit(details_);
            f.line->setMaxLength(c.length);
            // textEdited fires only on user edits, so setText in showCurrent does not mirror.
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
            // A read-only field that shows the stored text as it is, even when it is no valid
            // date.
            f.line = new QLineEdit(f.stack);
            f.line->setReadOnly(true);
            auto* picker = new DateEdit(f.stack);
            picker->setFieldName(qs(std::string(c.caption)));
            f.picker = picker;
            f.stack->addWidget(f.line);
            f.stack->addWidget(f.picker);
            // The stack takes the taller of its two pages, so switching pages does not change the
            // height of the line.
            f.stack->setFixedHeight(std::max(f.line->sizeHint().height(), f.picker->sizeHint().height()));
            // dateChanged also fires on setDate; mirror ignores it while loading_ is set or while
            // browsing.
            connect(f.picker, &QDateEdit::dateChanged, this,
                    [this, gridColumn](const QDate& d) { mirror(gridColumn, d.toString("yyyy-MM-dd")); });
            widget = f.stack;
            break;
        }
        case RosterField::Memo: {
            f.memo = new QPlainTextEdit(details_);
            // Tab moves the focus instead of typing a tab.
            f.memo->setTabChangesFocus(true);
            const int lineHeight = f.memo->fontMetrics().lineSpacing();
            // Three line spacings plus both frames plus 8 pixels; for example, spacing 16 and
            // frame 1 give 48+2+8 = 58.
            f.memo->setFixedHeight(lineHeight * kMemoLines + 2 * f.memo->frameWidth() + 8);
            QPlainTextEdit* memo = f.memo;
            const int length = c.length;
            // textChanged fires on setPlainText as well, so fills are mirrored only when loading_
            // is clear.
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, length, gridColumn] {
                // The field takes at most what its column holds.
                QString text = memo->toPlainText();
                // A length of 0 means no limit. For example, with length 5 a pasted 8-character
                // text is cut to 5; the blocker keeps setPlainText from re-entering this handler,
                // and the cursor goes back to the end because setPlainText resets it.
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
        // The widget is named after the register column, with "Edit" added.
        widget->setObjectName(qs(std::string(c.name)) + "Edit");
        widget->setMinimumWidth(kFieldWidth);

        // Labels as high as a one-line field and everything at the top of
        // its line, so that a line with a memo stays level.
        auto* label = new QLabel(qs(std::string(c.caption)) + QStringLiteral("："), details_);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFixedHeight(lineHeight);
        // A date label points at the picker, not at the stack.
        label->setBuddy(f.memo     ? static_cast<QWidget*>(f.memo)
                        : f.picker ? static_cast<QWidget*>(f.picker)
                                   : widget);

        const std::size_t line = static_cast<std::size_t>(c.line);
        const int place = placed[line]++;
        const bool last = place == perLine[line] - 1;
        // Labels sit in even grid columns and fields in odd ones. For example, with widest 3, the
        // only field of a one-field line has place 0 and span 2*3-1 = 5, so it covers columns
        // 1..5, up to the last field column of the widest line.
        const int span = last ? 2 * (widest - place) - 1 : 1;
        g->addWidget(label, c.line, 2 * place, Qt::AlignTop | Qt::AlignRight);
        g->addWidget(widget, c.line, 2 * place + 1, 1, span, Qt::AlignTop);
        // fields_[k] matches def_.columns[k] and grid column k.
        fields_.push_back(f);
    }
    // Field columns share the extra width; the empty column after the widest line's last field,
    // 2*widest, takes a double share.
    for (int i = 0; i < widest; ++i)
        g->setColumnStretch(2 * i + 1, 1);
    g->setColumnStretch(2 * widest, 2);
    return details_;
}

// A linear search by column name; the first match, or null.
const RosterEditorWindow::Field* RosterEditorWindow::fieldFor(std::string_view column) const {
    for (const Field& f : fields_)
        if (f.column->name == column)
            return &f;
    return nullptr;
}

QLineEdit* RosterEditorWindow::lineEdit(std::string_view column) const {
    const Field* f = fieldFor(column);
    return f ? f->line : nullptr;
}

LookupBox* RosterEditorWindow::lookupBox(std::string_view column) const {
    const Field* f = fieldFor(column);
    return f ? f->box : nullptr;
}

QDateEdit* RosterEditorWindow::datePicker(std::string_view column) const {
    const Field* f = fieldFor(column);
    return f ? f->picker : nullptr;
}

QPlainTextEdit* RosterEditorWindow::memoEdit(std::string_view column) const {
    const Field* f = fieldFor(column);
    return f ? f->memo : nullptr;
}

// Lookups and memos are their own editors; a date edits in the picker outside browse and shows in
// the plain field while browsing; a text uses its line. firstField and fieldOf go through here.
QWidget* RosterEditorWindow::editor(std::string_view column) const {
    const Field* f = fieldFor(column);
    if (!f)
        return nullptr;
    if (f->box)
        return f->box;
    if (f->memo)
        return f->memo;
    if (f->picker && state() != State::Browse)
        return f->picker;
    return f->line;
}

// An empty row is id 0 with one empty string per column and no pinyin; a row with fewer values
// than columns shows empty cells for the rest.
void RosterEditorWindow::fillRow(int row, bool empty) {
    const RosterRow values =
        empty ? RosterRow{0, std::vector<std::string>(def_.columns.size()), {}} : rows_[static_cast<std::size_t>(row)];
    for (std::size_t i = 0; i < def_.columns.size(); ++i)
        grid_->setItem(row, static_cast<int>(i),
                       new QTableWidgetItem(i < values.values.size() ? qs(values.values[i]) : QString()));
    grid_->setItem(row, static_cast<int>(def_.columns.size()), new QTableWidgetItem(qs(values.pinyin)));
}

void RosterEditorWindow::Ref() { reload(); }

// After each fill, the columns are fitted with the register's own widths.
void RosterEditorWindow::gridFilled() { fitColumns(grid_, givenWidths(def_)); }

bool RosterEditorWindow::isNamed(int row) const {
    // The name column's index comes from the definition; a row counts as named when that value is
    // not empty.
    return !rows_[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(def_.columnIndex(def_.nameColumn))]
                .empty();
}

void RosterEditorWindow::showCurrent() {
    // A new row has no stored row, so every field is filled with empty text.
    const int current = state() == State::New ? -1 : currentStoredRow();
    const RosterRow* row = current < 0 ? nullptr : &rows_[static_cast<std::size_t>(current)];
    loading_ = true;
    for (const Field& f : fields_) {
        const QString text = row ? qs(row->values[static_cast<std::size_t>(f.gridColumn)]) : QString();
        // Date columns have a line, so they take that branch; the picker is set in enterModify.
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
    // Every date picker is set to the session's login date.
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
    // Mirroring is skipped while fields are filled by code, while browsing, and when no row is
    // current.
    if (loading_ || state() == State::Browse || row < 0)
        return;
    if (QTableWidgetItem* item = grid_->item(row, gridColumn))
        item->setText(text);
}

void RosterEditorWindow::stateShown(State state) {
    const bool browse = state == State::Browse;
    // Date columns show the plain field while browsing and the picker otherwise.
    for (const Field& f : fields_)
        if (f.stack)
            f.stack->setCurrentWidget(browse ? static_cast<QWidget*>(f.line) : f.picker);
    // The new row shows the date the picker proposes.
    if (state == State::New)
        for (const Field& f : fields_)
            if (f.picker)
                mirror(f.gridColumn, f.picker->date().toString("yyyy-MM-dd"));
}

// The picker is checked before the line because a date column has both.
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

// Only lookup and date fields are refilled here; text and memo fields keep what showCurrent put
// there.
bool RosterEditorWindow::enterModify(int row) {
    // A stored date that is no date: the picker offers the login date, and
    // the user chooses the right one or cancels.
    dateErrors_.clear();
    loading_ = true;
    for (const Field& f : fields_) {
        const std::string& stored = rows_[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(f.gridColumn)];
        if (f.box) {
            f.box->setValue(qs(stored));
        } else if (f.picker) {
            const std::optional<Date> d = readStoredDate(stored);
            showStoredDate(f.picker, toQDate(d ? *d : ctx_.session.loginDate));
            if (!d)
                dateErrors_ << qs(storedDateError(*f.column, stored));
        }
    }
    loading_ = false;
    return true;
}

// The errors collected in enterModify are shown one at a time once modify is entered.
void RosterEditorWindow::modifyEntered(int) {
    for (const QString& e : dateErrors_)
        prompter_.error(this, e);
}

Refusal RosterEditorWindow::store(int row, std::int64_t& id) {
    // A negative row means a new record, which is added; otherwise the record at that row is
    // changed by its id. keep receives the roster's result and id.
    return keep(row, row < 0 ? roster_.add(typedValues()) : roster_.modify(at(row).id, typedValues()), id);
}

Refusal RosterEditorWindow::remove(std::int64_t id) {
    // A remove is never refused here.
    roster_.remove(id);
    return {};
}

// ---- the person windows -----------------------------------------------------

TfrmPerson::TfrmPerson(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : RosterEditorWindow(ctx, prompter, personRoster(), parent) {}

// The person query in the shared list window, with its own window name.
TfrmP_Q::TfrmP_Q(AppContext& ctx, Prompter& prompter, QWidget* parent)
    : DocListWindow(ctx, prompter, personQueryKind(), QStringLiteral("人员查询"), parent) {
    setObjectName("TfrmP_Q");
}

} // namespace korvane
