// The column widths of every list grid. A width the list description gives
// is the least width of its column; every column widens to fit its caption
// and the rows loaded so far, so that an 18-digit 身份证号, a card number or
// a purchase price is never cut. Run it after the rows are in the grid.
#pragma once

#include <vector>

class QTableView;

namespace korvane {

// given[i] is column i's width from the description, 0 where it is left
// open; columns past the end of given are open too. Hidden columns stay.
void fitColumns(QTableView* view, const std::vector<int>& given);

} // namespace korvane
