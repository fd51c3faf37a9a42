// Repair documents: one visit of a car to a repair shop, a header with the
// fees and up to 99 spare-part lines. The entry grid's arithmetic (amount of
// a line, parts fee, parts count, total), the part search that never offers
// a part already in the document, the checks of a save in their order, and
// the save itself: header, old lines removed, lines written and hand-typed
// parts added to the catalogue, all in one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/access/session.h"
#include "core/db/database.h"
#include "core/masterdata/finders.h"
#include "core/text/dates.h"
#include "core/text/money.h"
#include "core/text/refusal.h"

namespace korvane {

// Rows of the entry grid.
inline constexpr int kRepairLineCount = 99;
// GBK bytes kept of a line's name, unit and remark.
inline constexpr std::size_t kPartNameBytes = 30;
inline constexpr std::size_t kPartUnitBytes = 4;
inline constexpr std::size_t kPartRemarkBytes = 50;

// One grid line as typed. A line counts when its name is not empty.
struct RepairLine {
    std::string name;
    std::string unit;
    std::string price;  // 单价, digits and '.'
    std::string count;  // 数量, digits and '.': a fraction is computed with but never stored
    std::string amount; // 金额, computed
    std::string remark;
    std::int64_t partId = 0; // the catalogue part (SPJ.ID); 0: typed by hand

    bool filled() const { return !name.empty(); }
    bool operator==(const RepairLine&) const = default;
};

// price × quantity of the typed texts; a text that is not a number counts
// as 0. Throws std::overflow_error beyond the range of Money.
Money lineAmount(const std::string& price, const std::string& count);

// The grid line after a key: without a name every cell is emptied (the part
// too); otherwise an empty price or quantity becomes "0" and the amount is
// computed, shown as a plain number ("37.5").
RepairLine settleLine(RepairLine line);

struct RepairSums {
    Money partsFee;   // sum of the filled lines' amounts
    Money partsCount; // sum of their quantities (a fraction while typing)
    Money total;      // parts fee + labour fee
};
// The sums of the filled lines, their amounts computed from price and
// quantity, with the labour fee (empty or not a number counts 0).
RepairSums sumRepair(const std::vector<RepairLine>& lines, const std::string& labour);

// The fields of the entry form as typed.
struct RepairForm {
    Date date{};          // WXDate
    std::string fleet;    // FName
    std::string car;      // CarNum
    std::string driver;   // DName
    std::string odometer; // CarLC
    std::string shop;     // theXLC
    std::string labour;   // MGS
    std::string payMethod; // MType
    std::string remark;
    std::vector<RepairLine> lines; // grid order; empty lines may stand anywhere
};

// The field a refusal about lines names: the grid, and the line (its index
// in RepairForm::lines) as "UWX_List:<index>".
inline constexpr std::string_view kLinesField = "UWX_List";
std::string lineField(std::size_t index);
// The index of a line field; nothing for any other field.
std::optional<std::size_t> lineOfField(const std::string& field);

// The checks of a save, in their order; the first refusal.
Refusal checkRepair(const RepairForm& form);

struct RepairRow {
    std::string number; // the document's number (new or kept)
    std::int64_t id = 0;
};

// Saves the form: a new document (numbered with NewNum) when number is
// empty, else the document with that number, its lines written anew.
// Everything in one transaction; nothing is written on a refusal.
Saved<RepairRow> saveRepair(Database& db, const Session& session, const RepairForm& form,
                            const std::string& number);

// The stored document with its lines in line order (names, units and
// remarks as cut), or nothing when no document has that number.
std::optional<RepairForm> loadRepair(Database& db, const std::string& number);

// The catalogue part of a hand-typed line (same name and unit), added with
// the line's price, remark and initials when there is none. The texts are
// the cut ones.
std::int64_t mySavePJ(Database& db, const std::string& name, const std::string& unit, Money price,
                      const std::string& remark);

// The catalogue parts whose name or initials contain the text (Latin case
// aside), those already in the document left out, ordered by name, unit
// and price.
std::vector<PartRow> myFindPJ(Database& db, const std::string& text, const std::vector<std::int64_t>& exclude);

// What choosing a car proposes: the driver, odometer and shop of the car's
// latest repair document, deleted documents included; nothing without one.
struct RepairProposal {
    std::string driver;
    std::string odometer;
    std::string shop;

    bool operator==(const RepairProposal&) const = default;
};
std::optional<RepairProposal> proposeForRepairCar(Database& db, const std::string& car);

} // namespace korvane
