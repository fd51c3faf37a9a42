#include "ui/data/gridcolumns.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <algorithm>

namespace korvane {

namespace {

// Room around a cell's text, as the header gives its captions.
constexpr int kCellMargin = 8;

} // namespace

void fitColumns(QTableView* view, const std::vector<int>& given) {
    if (!view->model())
        return;
    const int columns = view->model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        if (view->isColumnHidden(c))
            continue;
        const int least = c < static_cast<int>(given.size()) ? given[static_cast<std::size_t>(c)] : 0;
        // As wide as the caption and the widest loaded cell.
        view->resizeColumnToContents(c);
        view->setColumnWidth(c, std::max(least, view->columnWidth(c) + kCellMargin));
    }
}

} // namespace korvane
