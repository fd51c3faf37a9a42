// The document list windows (management, query, print, approval, use) of
// every document family share one construction: a DocKind describes one
// list as data, these services run its statements, and the one window
// (ui/data/doclistwindow) shows it. A description says
//   - the source: a document table (live rows, ID), a master table (cars,
//     persons, drivers) with its own live rule or none, or a fixed join
//     without a row id (repair lines of live repairs); then fixed
//     conditions, the order;
//   - the list columns (expression, caption, width, display type, hidden);
//     a row id, when the source has one, is selected last and hidden, and
//     only then can a window modify, delete or print the current row;
//   - the filter rows: date range, date, look-up list, text, a drop-down of
//     fixed items with a start value, a radio pair that queries on a click,
//     a name or its pinyin initials; ticked at open or not; how many stand
//     on a line and how wide their fields are;
//   - the totals of the footer (or of the export's 合计 row only), the
//     count caption, the export's title and columns, the printed form;
//   - what the window offers (modify, delete, double click, export, print
//     the listed documents or the current one), extra actions (button, menu
//     item, right, before or after the first query; the window gives
//     handlers), guards before modify and delete, a deletion's side effects
//     (run in its transaction), a detail pane of the current row, a grouped
//     form (which the window and the export then show instead of the list).
// Parts refer to each other by expression, never by caption;
// descriptionFaults() finds a reference that names nothing. The vehicle-use
// lists (vehicleuse/ddkind.cpp) are a whole description in some sixty lines
// of data; tests/ui/list_description_test.cpp shows every capability on a
// small one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/lookups.h"
#include "core/db/database.h"
#include "core/db/filter.h"
#include "core/text/dates.h"
#include "core/text/money.h"
#include "core/text/refusal.h"

namespace korvane {

struct ExportAppendix; // core/data/docexport.h

// How a value of a list column is shown.
enum class ValueType {
    Text,
    Int,
    Money, // ten-thousandths, shown with two decimals
    Rate,  // ten-thousandths, shown exactly as stored (cost per kilometre)
};

struct ListColumn {
    std::string_view expr;    // SQL expression over the table; other parts refer to the column by it
    std::string_view caption; // the Chinese alias the grid shows
    int width = 0;            // pixels; 0 = the grid's default
    ValueType type = ValueType::Text;
    bool hidden = false;      // selected (for the window's own use) but not shown
};

struct TotalColumn {
    std::string_view expr;    // expression inside Sum(): the expression of the list column it sums
    std::string_view caption; // the footer label
    ValueType type = ValueType::Money;
    bool inFooter = true;     // false: only the export's 合计 row shows it
    int width = 0;            // pixels of its column in a grouped list; 0: the grid's default
};

enum class FilterKind {
    DateRange,      // two date pickers: from login date minus a month to login date
    Date,           // one date picker
    Lookup,         // a look-up list: column = value
    Text,           // a text: column contains the value
    Choice,         // an editable drop-down with fixed items and a start value: column = value
    Radio,          // a pair of buttons, each a value: column = value; a click ticks and queries
    NameOrInitials, // a text: column or column2 (the pinyin initials) contains it, Latin case aside
};

// Where a date filter starts: a date range from a month before the login
// date to the login date, or from the login date to three months later
// (the reminders' due dates); a single date on either day.
enum class DateStart { MonthBeforeLogin, Login };

struct FilterRow {
    std::string_view caption; // the check box
    FilterKind kind;
    std::string_view column;
    LookupList list = LookupList::Department; // Lookup only
    DateStart start = DateStart::MonthBeforeLogin; // DateRange, Date
    std::vector<std::string_view> choices = {};    // Choice: the items; Radio: the values of its buttons
    std::vector<std::string_view> captions = {};   // Radio: the buttons' captions (empty: the values)
    std::string_view startValue = {};              // Choice: shown at open; Radio: the button chosen at open
    std::string_view column2 = {};                 // NameOrInitials: the initials column
    bool tickedAtOpen = false;
    int maxLength = 0;                             // Text, NameOrInitials: most characters typed; 0 = any
    bool alwaysOn = false;                         // ticked and cannot be unticked: the row always applies
    // A check box beside the control (the refuel statistics' "加油卡"):
    // ticking it ticks the row, clearing it clears the row, and while it is
    // ticked the row applies optionCondition (literal SQL) instead of its
    // own test of the value.
    std::string_view option = {};
    std::string_view optionCondition = {};
};

// One column of the spreadsheet export: the list column it writes, named by
// its expression (never by a caption), its heading (empty: the list
// column's caption); text-kept columns stay text in the sheet, and a total
// column shows in the 合计 row the total of the same expression.
struct ExportColumn {
    std::string_view column;
    bool textKept = false;
    bool total = false;
    std::string_view heading = {};
    double width = 0; // characters; 0 = as wide as its longest text
};

// A refusal shown before a document is modified or deleted ("申请单 已经
// 审核，不能删除！", no field), not refused when the change is allowed.
using DocGuard = std::function<Refusal(Database& db, std::int64_t id)>;
// What deleting a document changes besides its flag (a card refuel gives its
// amount back to the card), run in the deletion's transaction.
using DocSideEffect = std::function<void(Database& db, std::int64_t id)>;

// An action of a list window besides modify, delete, export and print
// (审核, 取消审核, 用车): a button and/or a context-menu item, enabled once
// the list was queried (or from the start), allowed by a right of the user.
// The window that shows the list gives it its handler, by id; an action
// without a handler stays disabled.
struct ListAction {
    enum class Right { None, Modify, Delete, Export };
    std::string_view id;
    std::string_view caption;
    bool button = true;
    bool menu = true;
    Right right = Right::None;
    bool afterFirstQuery = true; // false: enabled at open; its handler may get no document (id 0)
    std::string_view buttonCaption = {}; // the button's text when it differs from the menu item's ("审核")
    bool separatorBefore = false;        // a line above its menu item
};

// What a list window offers besides "查询", "退出" and the actions: a
// management window modifies and deletes the current document (and opens
// it on a double click), a query window exports, a print window prints the
// listed documents or the current one.
struct ListOffers {
    bool modify = false;              // "修改 &M" in the context menu (the window's modifyHandler)
    bool remove = false;              // "删除 &D" in the context menu
    bool doubleClickModifies = false; // a double click on a row is "修改 &M"
    bool exportList = false;          // "Excel": the listed documents to a spreadsheet
    bool printListed = false;         // "打印": the forms of the listed documents
    std::string_view printCurrent;    // the context item printing the current document; empty: none
    bool exportForEveryone = false;   // "Excel" without asking for the export right (most reports)
};

// The pane under the grid that lists what belongs to the current row (the
// spare-part lines of a repair): read again after each query and whenever
// the current row changes.
struct DetailPane {
    std::string_view from;      // table
    std::string_view condition; // literal SQL with one ? for the current row's id
    std::string_view order;
    std::vector<ListColumn> columns;
};

// The grouped form of a list (reports and statistics): one row per value of
// the key columns, with the number of documents and each total, the rows
// ordered by one total, largest first, or by the keys.
struct Grouping {
    std::vector<std::string_view> keys; // list column expressions
    std::string_view countCaption;      // the heading of the number of documents
    std::string_view orderByTotal;      // a total's expression; empty when ordered by the keys
    bool orderByKeys = false;           // the rows in the order of their keys (months read in turn)
    int countWidth = 0;                 // pixels of the number's column; 0: the grid's default
    // The footer's count (and the 合计 cell of an export column of the
    // number marked as a total) is the number of documents, not of rows.
    bool countsDocuments = false;
    // The export's 合计 row writes 0 for a sum over no rows, as the footer
    // shows it, instead of leaving the cell empty.
    bool emptyTotalsAsZero = false;
};

// Where the rows of a list come from; every part is literal SQL of the
// program.
struct ListSource {
    std::string_view from;          // a table, or a fixed join of tables
    std::string_view liveCondition; // the rows a list ever shows; empty: every row
    std::string_view idColumn;      // the row id; empty: the rows have none
};

// A document table: a deleted document keeps its row, flagged theDel = '是'.
constexpr ListSource documentTable(std::string_view table) { return {table, "theDel = '否'", "ID"}; }

struct DocKind {
    ListSource source;
    // Conditions every row of the window meets besides being live, literal
    // SQL of the program ("theSH = '是'"); they come before the filter rows.
    std::vector<std::string_view> conditions;
    std::string_view order = "theNum DESC";
    std::string_view printKind;           // DD ...: the form it prints on
    std::vector<FilterRow> filters;       // in the order their pieces are appended
    int filtersPerLine = 4;               // filter rows side by side in the window
    int filterWidth = 0;                  // pixels of a filter's field; 0: as wide as its cell
    std::vector<ListColumn> columns;      // without the row id, which a list selects last
    std::vector<TotalColumn> totals;
    std::string_view countCaption;        // "用车记录："
    std::string_view exportTitle;         // "用车表"
    std::string_view queryCaption = "查询"; // the button that runs the filter ("统计" in a report)
    std::vector<ExportColumn> exportColumns;
    bool exportNumberCentred = true;      // the export's running number
    // Columns the export writes after its own, worked out from more than the
    // listed rows (the refuel report's consumption per car); none: nothing.
    std::shared_ptr<const ExportAppendix> exportAppendix;
    std::vector<ListAction> actions;      // in the order of their buttons and menu items
    std::optional<DetailPane> detail;
    std::optional<Grouping> grouping;
    DocGuard modifyGuard;                 // none: every document may be modified
    DocGuard deleteGuard;                 // none: every document may be deleted
    DocSideEffect onDelete;               // none: the flag is all a deletion changes
    ListOffers offers;                    // the window's buttons and menu items; what acts on
                                          // the current row needs rows with an id

    bool hasRowId() const { return !source.idColumn.empty(); }
};

// The value a filter row was given; empty rows are not ticked.
struct FilterValue {
    bool ticked = false;
    std::string text; // lookup value, text, or the single date
    std::string from; // range
    std::string to;   // range
    bool option = false; // the row's option box is ticked
};

// The kind as a window that offers these shows it (one description shown
// by its management, query and print windows).
DocKind offering(DocKind kind, ListOffers offers);

// The references between the parts of a kind (export columns and totals to
// list columns, actions and the detail pane to a row id) as a list of
// faults, empty when every reference holds.
std::vector<std::string> descriptionFaults(const DocKind& kind);

// The position of the filter row on that column, or -1.
int filterRowOf(const DocKind& kind, std::string_view column);

// The kind's fixed conditions, then the filter of the ticked rows in the
// kind's order: every statement of the window (list, totals, count, export,
// print) runs on it.
Filter buildFilter(const DocKind& kind, const std::vector<FilterValue>& values);

// "SELECT <columns>, <id> FROM <from> WHERE (<live>) <filter> ORDER BY <order>";
// without a row id the columns alone, without a live condition the filter
// alone (and no WHERE when that is empty too).
std::string listSql(const DocKind& kind, const Filter& filter);

// The footer: the number of matching live rows (of a grouped list: its
// rows, one per key) and each total; a sum over no rows is empty.
struct Totals {
    std::int64_t count = 0;
    std::vector<std::optional<std::int64_t>> sums;
};
Totals listTotals(Database& db, const DocKind& kind, const Filter& filter);
// The grouped statement: the keys (as their list captions), count(*) and
// every total (as its caption) of the live documents of the filter, grouped
// by the keys, ordered by the grouping's total descending, then the keys
// (or by the keys alone).
std::string groupedSql(const DocKind& kind, const Filter& filter);

// The expression of the grouped form's number of documents; an export
// column names it to write that number.
inline constexpr std::string_view kGroupCount = "count(*)";

// One column of what a window's query gives: a list column and the row id,
// or, for a grouped list, the keys, the number of documents and the totals.
// Windows and the export find a column by its expression.
struct ResultColumn {
    std::string_view expr;
    std::string_view caption;
    ValueType type = ValueType::Text;
    bool hidden = false;
    int width = 0;
};
std::vector<ResultColumn> resultColumns(const DocKind& kind);
// The position of the column with that expression in resultColumns(), or -1.
int resultColumnOf(const DocKind& kind, std::string_view expr);
// The statement a window and the export read: the grouped one when the
// kind has a grouping, otherwise the list.
std::string querySql(const DocKind& kind, const Filter& filter);

// "SELECT <columns> FROM <from> WHERE (<condition>) ORDER BY <order>": the
// detail pane's rows of the row with the id bound to the condition.
std::string detailSql(const DetailPane& pane);

// The number of rows the filter lists (what an export will write).
std::int64_t listCount(Database& db, const DocKind& kind, const Filter& filter);
// The statement behind listTotals: count(*) and each Sum(), same filter;
// of a grouped list that does not count documents, over its grouped rows.
std::string totalsSql(const DocKind& kind, const Filter& filter);

// The footer's texts as a window shows them: the count caption with the
// count, then "<caption>：<total>" of every total the footer shows (a sum
// over no rows is a zero of its column's kind).
std::vector<std::string> footerTexts(const DocKind& kind, const Totals& totals);

// The filter rows as a window shows them when it opens on that login date:
// the rows ticked at open (and those that always apply) with their start
// values, date ranges and dates on their start days.
std::vector<FilterValue> openingFilterValues(const DocKind& kind, const Date& login);

// Shows a value of a list column.
std::string displayValue(const Value& v, ValueType type, bool thousands = false);
// A rate (cost per kilometre) as lists and grids show it: every stored
// decimal, and at least two, so that it lines up with the amounts beside it
// ("0.00", "0.80", "0.125").
std::string rateText(Money rate);

// Flags the document as deleted (the row stays) with the kind's side
// effects, in one transaction, once the kind's guard allows it. Returns the
// guard's refusal, nothing changed then; not refused when deleted. Only a
// list of a document table deletes.
Refusal softDelete(Database& db, const DocKind& kind, std::int64_t id);
// The kind's refusal to modify the document, not refused when allowed.
Refusal modifyRefusal(Database& db, const DocKind& kind, std::int64_t id);
// The kind's refusal to delete the document, not refused when allowed
// (asked before the delete question; softDelete asks again inside its
// transaction).
Refusal deleteRefusal(Database& db, const DocKind& kind, std::int64_t id);

// Reads the rows of a list statement a batch at a time, so that a list of a
// million documents opens at once.
class ListCursor {
public:
    ListCursor(Database& db, std::string_view sql, const Params& params);
    const std::vector<std::string>& columns() const { return columns_; }
    // Names the columns as the description captions them: a server folds
    // the unquoted Latin letters of an alias to lower case ("etc费").
    void nameColumns(std::vector<std::string> names);
    // Up to n more rows; fewer (or none) at the end.
    std::vector<std::vector<Value>> fetch(std::size_t n);
    bool atEnd() const { return atEnd_; }

private:
    Query query_;
    std::vector<std::string> columns_;
    bool atEnd_ = false;
};

// The rows a window lists (querySql of the filter), read as it scrolls.
std::unique_ptr<ListCursor> openList(Database& db, const DocKind& kind, const Filter& filter);
// The detail pane's rows of the row with that id.
std::unique_ptr<ListCursor> openDetail(Database& db, const DocKind& kind, std::int64_t id);
// The filter of the one row with that id (the current document of a
// print window); only a list with a row id has one.
Filter currentOnlyFilter(const DocKind& kind, std::int64_t id);

// The first day of the default date range: the login date minus a month.
Date rangeStart(const Date& login);

} // namespace korvane
