// The registers of people: the staff by department (SPerson, here) and the
// drivers (SDri, drivers.h). Both are kept the same way — an editor list with
// a details box, and a query (a list description over the register's
// columns: check-box filters, a count and a spreadsheet export) — so one
// roster description drives both; a register differs from the other only by
// its description.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/database.h"
#include "core/data/doclist.h"
#include "core/text/dates.h"
#include "core/text/refusal.h"

namespace korvane {

class LookupLists;

// What edits a column in the details box.
enum class RosterField {
    Text,       // one line of text
    Department, // the department pick list (DBComDepartment)
    Date,       // a plain field while browsing, a date picker while editing
    Memo,       // several lines of text
};

// One column of a register, in list order.
struct RosterColumn {
    std::string_view name;    // column of the table
    std::string_view caption; // grid caption, export heading, message word
    RosterField field = RosterField::Text;
    int length = 0;         // most characters the field takes
    int listWidth = 0;      // pixels in the editor and query lists; 0 = grid default
    int line = 0;           // line of the details box the field stands on
    double sheetWidth = 0;  // characters in the export
    bool sheetKept = false; // the export keeps the value as text
};

// A required column and the message when it is empty.
struct RosterCheck {
    std::string_view column;
    std::string_view message;
};

struct RosterDef {
    std::string_view table;
    std::string_view editorClass;    // TfrmPerson
    std::string_view editorCaption;  // "人员管理"
    std::string_view detailsCaption; // "人员信息"
    std::vector<RosterColumn> columns;
    // The name of a row: thePY holds its initials; "修改" and "删除" act only
    // on a row whose name is not empty.
    std::string_view nameColumn;
    std::vector<RosterCheck> required; // checked in this order
    std::vector<std::string_view> duplicateKey;
    std::string_view duplicateMessage;
    // ORDER BY of the two lists, names in pinyin order. Rows that tie keep
    // the order they were added in (ID), so a department's persons stand in
    // the table's order.
    std::string editorOrder;
    std::string queryOrder;
    std::string_view countCaption; // the query's "人员数量："
    std::string_view sheetTitle;   // after the organisation name, and the export file's title word
    bool numberCentred = false;    // the export's running number

    const RosterColumn* column(std::string_view name) const;
    // Place of the column in `columns`, -1 when it is none of them.
    int columnIndex(std::string_view name) const;
};

// The person register: TfrmPerson.
const RosterDef& personRoster();

// The query of a register as a list: its rows with ID > 0 in the query's
// order, every column under its caption and list width, the count, the
// export of every column (texts kept as the register says) after a running
// number, and the filters on two lines: the given ones, then the name (or
// its initials thePY), 职务, 联系方式, 身份证号, 地址 and 备注, a text no
// longer than its field.
DocKind rosterQueryKind(const RosterDef& def, std::vector<FilterRow> filters);
// "人员查询" (TfrmP_Q): by department, then as every register.
const DocKind& personQueryKind();

// What the user typed or chose, by column; a missing column is empty text.
using RosterValues = std::map<std::string, std::string, std::less<>>;

// One row of the editor's list: values aligned with the columns (null as
// empty text) and the pinyin initials.
struct RosterRow {
    std::int64_t id = 0;
    std::vector<std::string> values;
    std::string pinyin;

    bool operator==(const RosterRow&) const = default;
};

// A refusal to show, with the column whose field gets the focus, or the row
// as stored.
using RosterOutcome = Saved<RosterRow>;

// A stored date as the picker takes it: "2024-03-05", and also what earlier
// entries and sheets hold, "2024-3-5" or "2024/3/5". Nothing for any other
// text, the empty text included.
std::optional<Date> readStoredDate(std::string_view text);
// The message when a stored date of the column is no date: the column's
// caption, the text, and what to do.
std::string storedDateError(const RosterColumn& column, std::string_view text);

// The rules of one register on the book. Every stored change reloads the
// shared look-up lists read from the register's table.
class Roster {
public:
    Roster(Database& db, LookupLists& lists, const RosterDef& def);

    const RosterDef& def() const { return def_; }

    // The editor's list, in the editor's order.
    std::vector<RosterRow> list() const;
    RosterRow row(std::int64_t id) const;
    // Saving a new row: required columns in order, lengths and dates, the
    // duplicate test, pinyin initials, insert.
    RosterOutcome add(const RosterValues& values);
    // Saving a changed row: the same checks without the duplicate test.
    RosterOutcome modify(std::int64_t id, const RosterValues& values);
    void remove(std::int64_t id);

private:
    RosterOutcome check(const RosterValues& values, bool isNew) const;
    Params bindValues(const RosterValues& values) const;

    Database& db_;
    LookupLists& lists_;
    const RosterDef& def_;
};

} // namespace korvane
