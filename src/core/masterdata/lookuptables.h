// The fifteen small reference tables (payment methods, addresses, ... fleets,
// departments) and their editors, described once. The editor window, its
// checks, its delete guards and the look-up lists it refreshes all come from
// this table; a member differs from another only by its row here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/database.h"
#include "core/text/refusal.h"

namespace korvane {

class LookupLists;

// One column of a member's list query, in query order.
struct LookupColumn {
    std::string_view name;    // column of the table
    std::string_view caption; // display caption; empty for thePY
    int gridWidth = 0;        // pixels; 0 leaves the grid's own width
    bool hidden = false;      // not shown in the grid and not edited (thePY)
    int editWidth = 0;        // pixels of the edit field; 0 for a hidden column
};

// A delete is refused while a row of another table names the value.
struct LookupGuard {
    std::string_view table;   // SCar
    std::string_view column;  // FName
    std::string_view message; // "该 车队 下有 车辆 记录，不能删除！"
};

// The card columns whose balance the cars carrying the card take over
// (SCar.YYE where SCar.YNum is the card number).
struct CarBalanceLink {
    std::string_view numberColumn;  // theNum
    std::string_view balanceColumn; // theYE
};

// The published name of a member's list refresh.
enum class RefreshMethod { Ref, myRef };

// How the edit fields stand in the details box: one under the other, or the
// fields before the remark side by side with the remark below them.
enum class LookupLayout { Stacked, SideBySide };

struct LookupEditorDef {
    std::string_view windowClass;    // TfrmSType
    std::string_view menuItem;       // "付费方式 &M" under "基础设置【&B】"
    std::string_view caption;        // window caption
    std::string_view detailsCaption; // caption of the details box
    std::string_view table;
    std::vector<LookupColumn> columns;      // the first one is the name column
    std::vector<std::string_view> required; // checked in this order
    std::vector<std::string_view> duplicateKey;
    std::string_view duplicateMessage;
    std::optional<LookupGuard> deleteGuard;
    bool writesPinyin = false; // thePY = initials of the name
    RefreshMethod refresh = RefreshMethod::Ref;
    LookupLayout layout = LookupLayout::Stacked;
    // A changed card balance is written to every car carrying the card.
    std::optional<CarBalanceLink> carBalance;

    const LookupColumn& nameColumn() const { return columns.front(); }
    const LookupColumn* column(std::string_view name) const;
    // The shown and edited columns, in query order (all but thePY).
    std::vector<const LookupColumn*> editColumns() const;
    // A money column (price, balance): shown exactly with at least two
    // decimals, typed text parsed exactly.
    bool isMoney(std::string_view column) const;
    // "<caption> 不能为空！请重新录入！"
    std::string requiredMessage(std::string_view column) const;
};

// All fifteen members, in the order of the main menu.
const std::vector<LookupEditorDef>& lookupEditors();
const LookupEditorDef* findLookupEditor(std::string_view windowClass);

// What the user typed, by column. A missing column counts as empty text.
using LookupValues = std::map<std::string, std::string, std::less<>>;

// One row of the list, every value in its display form (money exactly, with
// at least two decimals; null as empty text), aligned with the member's
// columns.
struct LookupRow {
    std::int64_t id = 0;
    std::vector<std::string> values;

    bool operator==(const LookupRow&) const = default;
};

// The result of a save: a refusal to show (with the field that gets the
// focus) or the row as stored.
using LookupOutcome = Saved<LookupRow>;

// The rules of one member on the book. Every change that is stored reloads
// the shared look-up lists read from the member's table.
class LookupTable {
public:
    LookupTable(Database& db, LookupLists& lists, const LookupEditorDef& def);

    const LookupEditorDef& def() const { return def_; }

    // The list query: the table's rows in their natural order.
    std::vector<LookupRow> list() const;
    // Saving a new row: required fields in order, values, duplicate test,
    // pinyin initials, insert.
    LookupOutcome add(const LookupValues& values);
    // Saving a changed row: the same checks without the duplicate test. The
    // fuel-card member writes the balance to the cars in the same transaction.
    LookupOutcome modify(std::int64_t id, const LookupValues& values);
    // The guard's refusal for deleting the row of that name, or empty.
    Refusal deleteRefusal(std::string_view name) const;
    void remove(std::int64_t id);

private:
    LookupOutcome check(const LookupValues& values, bool isNew) const;
    Params bindValues(const LookupValues& values) const;
    LookupRow rowOf(std::int64_t id) const;

    Database& db_;
    LookupLists& lists_;
    const LookupEditorDef& def_;
};

} // namespace korvane
