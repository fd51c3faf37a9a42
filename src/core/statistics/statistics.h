// The statistics: the live documents of one family counted and summed per
// value of one chosen item (car, driver, department, month, year ...), over
// a filter of the family's list kind. A statistic describes the window as
// data; statisticKind() turns it, for the chosen item, into a grouped list
// of the list engine, which the window, its footer and its export read.
#pragma once

#include <string_view>
#include <vector>

#include "core/data/doclist.h"

namespace korvane {

// One item the rows can be grouped by: its heading and its expression.
// Months and years are the first 7 and 4 characters of the stored
// 'yyyy-mm-dd' date.
struct StatisticItem {
    std::string_view caption;  // "加油月份"
    std::string_view expr;     // "substr(JYDate, 1, 7)"
    bool period = false;       // a month or a year: the chart draws a line, not bars
};

struct Statistic {
    std::string_view windowClass; // TfrmTJ_JY ...
    std::string_view caption;     // "加油统计"
    std::string_view table;       // UJY
    std::vector<FilterRow> filters;
    std::vector<StatisticItem> items; // the drop-down "统计的项", in its order
    std::string_view defaultItem;     // the caption of the item a text matching none keeps
    std::string_view countCaption;    // "加油次数": the number of documents
    std::string_view footerCount;     // "加油次数：", its footer label
    int countWidth = 80;
    // The sums in the order of their columns; those not in the footer are
    // computed for the export's 合计 row only.
    std::vector<TotalColumn> totals;
    std::string_view exportTitle; // "加油统计表"
    std::string_view chartTotal;  // the expression of the sum the chart draws per group
};

// The six statistics in the order of their menu items.
const std::vector<Statistic>& statistics();
const Statistic* findStatistic(std::string_view windowClass);

// The item of that caption, or the default item when no item has exactly
// that caption.
const StatisticItem& statisticItem(const Statistic& s, std::string_view itemCaption);

// The grouped list of the statistic by the chosen item: one row per value
// of the item in the order of the values, the number of documents and the
// sums; its footer and export 合计 row show every total, 0 for a sum over
// no rows.
DocKind statisticKind(const Statistic& s, std::string_view itemCaption);

} // namespace korvane
