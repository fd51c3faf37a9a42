// A read-only table model over a list statement that fetches its rows as the
// view scrolls, so a list of a million rows opens at once.
#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <vector>

#include "core/data/doclist.h"

namespace korvane {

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
    int columnOf(const QString& caption) const;
    // Reads every remaining row (for exports and tests).
    void fetchAll();

private:
    std::unique_ptr<ListCursor> cursor_;
    std::vector<ValueType> types_;
    std::vector<std::vector<Value>> rows_;
    bool failed_ = false;
};

} // namespace korvane
