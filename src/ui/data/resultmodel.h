// A read-only table model over a list statement that fetches its rows as the
// view scrolls, so a list of a million rows opens at once.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <exception>
#include <memory>
#include <vector>

#include "core/data/doclist.h"

namespace korvane {

class FailureLog;
class Prompter;

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // types: how each column is shown (missing entries are text).
    ResultModel(std::unique_ptr<ListCursor> cursor, std::vector<ValueType> types, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const Value& value(int row, int column) const;
    // Reads every remaining row (for exports and tests).
    void fetchAll();
    // Where a failure to read further rows is reported. The view asks for
    // rows while it paints, so the report waits for the next turn of the
    // event loop; the rows read so far stay and no more are asked for.
    void reportFailuresTo(QWidget* parent, Prompter& prompter, FailureLog& log);

private:
    void report(std::exception_ptr failure);

    std::unique_ptr<ListCursor> cursor_;
    std::vector<ValueType> types_;
    std::vector<std::vector<Value>> rows_;
    bool failed_ = false;
    bool reported_ = false;
    QPointer<QWidget> reportParent_;
    Prompter* prompter_ = nullptr;
    FailureLog* log_ = nullptr;
};

} // namespace korvane
