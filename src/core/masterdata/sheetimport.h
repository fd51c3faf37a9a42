// Filling a register from a spreadsheet in one go: the persons (TfrmP_D),
// the drivers (TfrmDri_D) and the cars (TfrmCar_D) here, the expense and
// refuel documents (TfrmFY_D, TfrmJY_D) with the rules of their own area.
//
// An import is all or nothing. Every row of the sheet is read and checked
// first; a sheet with a row that cannot be stored (a date that is no date,
// text in a number column, a missing heading) is refused with the list of
// all its problems and nothing of it is stored. Otherwise every row is
// stored in one transaction: rows whose key the book already holds are
// skipped (nothing is ever updated), and the departments, fuel cards, fleets
// and drivers that the stored rows name and the book lacks are added.
//
// What differs between the registers is data (SheetImportDef): the headings
// and their columns, how each value is read and cut, the key, the rows of
// other tables a stored row brings along. Walking the sheet, finding the
// headings, cutting texts and reading dates and numbers are shared. A
// document register stores each checked row through its own rules instead
// (numbered, its car looked up, its balances changed): SheetImportDef::storeRows.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/access/session.h"
#include "core/db/database.h"
#include "core/spreadsheet/reader.h"
#include "core/text/dates.h"

namespace korvane {

class LookupLists;

enum class ImportValueKind {
    Text,  // as read, cut to the column's GBK bytes
    Date,  // 'yyyy-MM-dd' (also yyyy/M/d and spreadsheet day numbers); empty: the login date
    Money, // an amount; empty: 0
    Reading, // an odometer reading: digits only, at most 10, within 32 bits; empty: 0
};

// One heading of the sheet and the column its values go to.
struct ImportColumn {
    std::string_view heading;
    std::string_view column;
    ImportValueKind kind = ImportValueKind::Text;
    int gbkBytes = 0; // a text's most bytes in GBK; 0: not cut
    bool required = false; // an empty value is a problem (a document's date), not the login date
};

// Where a value of a row added to another table comes from.
struct AddedValue {
    enum class From { Empty, LoginDate, Column, Pinyin };
    std::string_view column; // the target column
    From from = From::Empty;
    std::string_view source; // Column: the imported row's column it copies
};

// A row of another table that a stored row brings along when the book has
// none with its key: the department a person names, the fuel card, fleet
// and driver a car names.
struct ImportAddition {
    std::string_view sourceColumn; // the imported row's column holding the key
    std::string_view table;
    std::string_view keyColumn;
    std::vector<AddedValue> values; // besides the key
};

// What a register's own rules did with one checked row.
struct RowStored {
    bool stored = false; // false: left out (its car is not in the register, ...)
    std::vector<std::string_view> addedTo; // look-up tables a name was added to
};

// Stores one checked row inside the import's transaction: the values in the
// order of SheetImportDef::columns, dates as 'yyyy-MM-dd', amounts as Money,
// readings as whole numbers.
using StoreRow = std::function<RowStored(Database& db, const Session& session, const std::vector<Value>& values)>;

struct SheetImportDef {
    std::string_view windowClass;   // TfrmP_D
    std::string_view title;         // "人员导入"
    std::string_view sheetName;     // the worksheet read from a workbook
    std::vector<std::string_view> instructions; // the dialog's lines
    std::vector<int> gridWidths;    // of the first grid columns, in pixels
    std::string_view table;         // SPerson
    std::vector<ImportColumn> columns; // in the order they are stored
    std::string_view keyColumn;     // a row whose key is blank is skipped
    std::string_view pinyinColumn;  // thePY of the key, or empty
    bool trim = false;              // texts lose their blanks around first
    std::vector<ImportAddition> additions;
    // Set for a document register: gives, for each attempt of the import's
    // transaction, the rule that stores each checked row in place of the key
    // test, the insert and the additions above. The rule may keep what it
    // needs from row to row (the next document number).
    std::function<StoreRow()> storeRows;
    std::string_view doneBefore;    // "成功导入人员数据 "
    std::string_view doneAfter;     // " 条！"

    const ImportColumn* column(std::string_view name) const;
};

const SheetImportDef& personImport();
const SheetImportDef& driverImport();
const SheetImportDef& carImport();

// The sheet every import reads from a workbook, and the dialogs' instruction
// line naming the headings in their order ("部门名称、姓名、...").
inline constexpr std::string_view kImportSheetName = "Sheet1";
std::string importInstruction(std::string_view headingOrder);
// By the word korvane-admin takes: "persons", "drivers", "cars".
const SheetImportDef* sheetImportByName(std::string_view name);

// Something in the sheet that keeps it from being imported.
struct ImportProblem {
    std::size_t row = 0;  // as a spreadsheet program numbers it
    std::string heading;
    std::string value;
    std::string reason;

    bool operator==(const ImportProblem&) const = default;
};

// The reason of a heading the sheet lacks (the problem has no value).
inline constexpr const char* kMissingHeading = "缺少表头";

// "第 5 行“保险到期”：“2024-13-01”不是有效的日期", or for a missing
// heading "第 1 行：缺少表头“保险到期”".
std::string problemText(const ImportProblem& problem);

// The refusal of a sheet: how many problems, that nothing was stored, and
// one line per problem.
std::string problemsText(const std::vector<ImportProblem>& problems);

struct SheetImportResult {
    // Not empty: the sheet was refused and nothing was stored.
    std::vector<ImportProblem> problems;
    bool cancelled = false; // stopped by the caller; nothing was stored
    int stored = 0;         // rows of the register stored
    int skipped = 0;        // rows left out (blank key, key already there)
    // Rows added to other tables, in the order of the additions.
    std::vector<int> added;

    bool done() const { return problems.empty() && !cancelled; }
};

// "成功导入人员数据 3 条！"
std::string importDoneText(const SheetImportDef& def, int stored);

// Told how far the import has come: rows done of all; false stops it (the
// transaction is rolled back). Called now and then, not for every row.
using ImportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// A value read from a sheet as a date: 'yyyy-MM-dd', yyyy/M/d, yyyy-M-d,
// yyyyMMdd, a date followed by a time, or a spreadsheet day number (the
// 1900 system); 1900-01-01 to 2099-12-31. Nothing for any other text.
std::optional<Date> readSheetDate(std::string_view text);

// Checks every row of the sheet against the register and, when no row has a
// problem, stores the rows in one transaction. Empty dates become the login
// date; documents are entered by the session's user on its login date. The
// shared look-up lists of every table that got rows are reloaded (and the
// other clerks' programs told) after the commit; lists may be null.
SheetImportResult importSheet(Database& db, LookupLists* lists, const SheetImportDef& def, const SheetData& sheet,
                              const Session& session, const ImportProgress& progress = {});
// The same with only a login date (the master registers need no user).
SheetImportResult importSheet(Database& db, LookupLists* lists, const SheetImportDef& def, const SheetData& sheet,
                              const Date& loginDate, const ImportProgress& progress = {});

} // namespace korvane
