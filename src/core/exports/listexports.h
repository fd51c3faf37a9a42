// The exports of the list windows without a window: every window that has
// an "Excel" command is found here by its class, its filter rows are given
// by their captions, and the list is written by the same statements and the
// same sheet as the window's (docexport), or as text (grid and footer), so
// that an office can make its monthly reports from a scheduled job.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/doclist.h"
#include "core/reports/driving.h"

namespace korvane {

struct ExportableList {
    std::string_view windowClass; // TfrmDD_Q ...
    std::string_view caption;     // the window's caption
    const DocKind* kind;
};

// Every list window with an export, in the order of the menu.
const std::vector<ExportableList>& exportableLists();
const ExportableList* findExportableList(std::string_view windowClass);

// A request's filter: the first date range of the list from..to (a missing
// end keeps the window's), and filter rows by caption (blanks in a caption
// do not matter: "车牌号" is the row "车  牌  号") with their values — a
// date range's value is "yyyy-MM-dd..yyyy-MM-dd", a date's "yyyy-MM-dd", a
// radio pair's one of its values or captions, and a row with an option box
// ticks it when the value is the option's caption ("付费方式=加油卡"). Every named row is ticked;
// the rest are as the window opens on the login date.
struct ListRequest {
    std::optional<Date> from;
    std::optional<Date> to;
    std::vector<std::pair<std::string, std::string>> filters;
    Date login = today();
};

// A request that does not fit the list (a caption it has no row of, a date
// that is no date, a range where the list has none).
class ListRequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The filter rows' values the request gives. Throws ListRequestError.
std::vector<FilterValue> requestedFilterValues(const DocKind& kind, const ListRequest& request);

// The filter rows' captions without blanks, for a refusal that lists them.
std::string filterCaptions(const DocKind& kind);

// The list as text: a line of headings, a line per row, an empty line and
// the footer, cells separated by tabs (a tab or line break inside a value
// becomes a space).
std::string listText(Database& db, const DocKind& kind, const Filter& filter);

// A cell of a text table: tabs and line breaks become spaces.
std::string tableCell(std::string_view text);

// The driving report's window class and caption: it is no list, but
// exports like one.
inline constexpr std::string_view kDrivingReportClass = "TfrmBB_XC";
inline constexpr std::string_view kDrivingReportCaption = "行车报表";

// The driving report's filter from a request: the dates of --from/--to or
// of "行车日期=yyyy-MM-dd..yyyy-MM-dd", the car of "车牌号=...". Throws
// ListRequestError for another caption or a value that does not fit.
DrivingFilter drivingFilterOf(const ListRequest& request);

// The driving report as text: per section its caption, headings, rows and
// footer, an empty line after each.
std::string drivingReportText(const DrivingReport& report);

} // namespace korvane
