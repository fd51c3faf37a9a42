/*
 * Shows a list cursor's rows as a read-only table and reads them in batches of kBatch. The
 * constructor reads the first batch. The view's canFetchMore and fetchMore calls then append
 * further batches as it scrolls, until the cursor ends or a read fails. data() formats each cell
 * by its column's type and right-aligns columns that are not text. A failure, whether reading a
 * batch or formatting a cell, goes to report(), which queues at most one message per model, and
 * only once reportFailuresTo() has said where.
 */
#include "ui/data/resultmodel.h"

#include <QTimer>
#include <QWidget>

#include "ui/base/guard.h"
#include "ui/base/prompter.h"

namespace korvane {

namespace {

// Rows asked of the cursor per read; a list of 600 rows comes in as 256, 256 and then at most 88.
constexpr std::size_t kBatch = 256;

} // namespace

ResultModel::ResultModel(std::unique_ptr<ListCursor> cursor, std::vector<ValueType> types, QObject* parent)
    : QAbstractTableModel(parent), cursor_(std::move(cursor)), types_(std::move(types)) {
    // resize pads missing types with Text and drops extra ones, so data() can index types_ by any
    // column; two types for five columns leave columns 2 to 4 as text.
    types_.resize(cursor_->columns().size(), ValueType::Text);
    // This first read is outside fetchMore's failure handling, so a throw here leaves the
    // constructor.
    rows_ = cursor_->fetch(kBatch);
}

int ResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cursor_->columns().size());
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const ValueType type = types_[static_cast<std::size_t>(index.column())];
    if (role == Qt::DisplayRole) {
        try {
            return qs(displayValue(value(index.row(), index.column()), type));
        } catch (...) {
            // data() is const, but report() sets reported_ and queues the message; the cell then
            // shows empty.
            const_cast<ResultModel*>(this)->report(std::current_exception());
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && type != ValueType::Text)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return qs(cursor_->columns()[static_cast<std::size_t>(section)]);
    // The vertical header numbers rows from 1.
    return section + 1;
}

bool ResultModel::canFetchMore(const QModelIndex& parent) const {
    // Once failed_ is set, the view is never offered more rows, so the failed statement is not
    // asked again.
    return !parent.isValid() && !failed_ && !cursor_->atEnd();
}

void ResultModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    std::vector<std::vector<Value>> more;
    try {
        more = cursor_->fetch(kBatch);
    } catch (...) {
        // The statement failed (its book changed under it, the file went
        // away): the rows read so far stay; the next query reads afresh.
        failed_ = true;
        report(std::current_exception());
        return;
    }
    // beginInsertRows needs at least one row, so an empty batch inserts nothing.
    if (more.empty())
        return;
    const int first = static_cast<int>(rows_.size());
    // With 256 rows held and 256 arriving, rows 256 to 511 are announced.
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    for (auto& r : more)
        rows_.push_back(std::move(r));
    endInsertRows();
}

const Value& ResultModel::value(int row, int column) const {
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void ResultModel::reportFailuresTo(QWidget* parent, Prompter& prompter, FailureLog& log) {
    // The QPointer turns null if the parent is destroyed before a queued report runs.
    reportParent_ = parent;
    prompter_ = &prompter;
    log_ = &log;
}

void ResultModel::report(std::exception_ptr failure) {
    // One report per list: a cell that cannot be shown is asked for on
    // every paint.
    if (!prompter_ || !log_ || reported_)
        return;
    // Set before queuing, so any later failure of this list is dropped.
    reported_ = true;
    // No box may open from inside a paint: the report is queued.
    QTimer::singleShot(0, this, [this, failure] {
        // Passing this as context drops the call if the model is gone; guarded() sees the rethrown
        // failure as its own and shows and logs it.
        guarded(reportParent_.data(), *prompter_, *log_, [&] { std::rethrow_exception(failure); });
    });
}

void ResultModel::fetchAll() {
    // The loop stops at the cursor's end or at the first failed read, which sets failed_.
    while (canFetchMore({}))
        fetchMore({});
}

} // namespace korvane
