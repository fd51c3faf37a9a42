// The find dialogs' queries (addresses, matters, spare parts) and the table
// of target codes: which field of the calling entry form receives a picked
// name, whether it replaces or is appended, and where the focus goes next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/money.h"

namespace korvane {

class Database;

// ---- queries

struct FoundName {
    std::string name;
    std::string remark;

    bool operator==(const FoundName&) const = default;
};

// Rows of SAdd / SJT whose name or pinyin initials contain the search text
// (matched literally: %, _ and quotes are plain characters), in the table's
// natural order. An empty search text gives every row.
std::vector<FoundName> findAddresses(Database& db, std::string_view search);
std::vector<FoundName> findMatters(Database& db, std::string_view search);

struct PartRow {
    std::int64_t id = 0;
    std::string name;
    std::string unit;
    Money price;
    std::string remark;

    bool operator==(const PartRow&) const = default;
};

// Spare parts (SPJ) by name or pinyin initials, as the part finder lists them.
std::vector<PartRow> findParts(Database& db, std::string_view search);

// What a picked part puts on the current line of a repair document: name,
// unit and price, quantity 1, the amount of one piece, and the part's ID
// (kept in the line's thePID).
struct PartLine {
    std::string name;
    std::string unit;
    Money price;
    int quantity = 1;
    Money amount;
    std::int64_t partId = 0;

    bool operator==(const PartLine&) const = default;
};

PartLine lineForPart(const PartRow& part);

// ---- target codes

enum class FinderKind { Address, Matter };

// The entry form that opened a finder.
enum class EntryForm { VehicleUse, Operation, Application };

// The field that receives the picked name.
enum class TargetField { Departure, Destination, ReturnPlace, Matter };

// The field that gets the focus after the pick.
enum class TargetFocus { DepartureDate, ReturnPlace, ReturnDate, RoadToll, Remark };

struct TargetRule {
    std::string_view code; // "1" ... "12", "DD", "SQ"
    FinderKind finder;
    EntryForm form;
    TargetField field;
    bool append; // join to the field's text with "，" instead of replacing it
    TargetFocus focus;
};

// Every target code of both finders.
const std::vector<TargetRule>& targetRules();
// The rule of a code, or null for a code the finder does not know.
const TargetRule* findTargetRule(FinderKind finder, std::string_view code);
// The address code of a form's field ("1" departure ... "4" destination,
// replacing), and its "选择更多目的地" code ("2", "6", "10").
std::string_view addressCode(EntryForm form, TargetField field, bool append);
// The matter code of a form ("DD", "SQ"); empty for the operation entry,
// which has no matter field.
std::string_view matterCode(EntryForm form);

// The field's new text: the picked name, or for an appending rule the field
// text + "，" + the name (just the name when the field is empty). An empty
// pick (an empty list) leaves an appending field as it was.
std::string applyPick(const TargetRule& rule, std::string_view current, std::string_view picked);

} // namespace korvane
