/*
 * Runs the find dialogs' searches over SAdd, SJT and SPJ through a Filter on the name or initials.
 * It also holds the fourteen target rules, built once, which map each finder code to its entry
 * form, its field, replace or append, and the next focus. The lookups scan that table linearly.
 * applyPick then computes the field's new text from the chosen rule.
 */
#include "core/masterdata/finders.h"

#include "core/db/database.h"
#include "core/db/filter.h"

namespace korvane {

namespace {

// Name or initials contain the text; no condition for an empty text.
Filter nameOrInitials(std::string_view nameColumn, std::string_view search) {
    Filter f;
    if (!search.empty())
        f.nameOrInitials(nameColumn, search);
    return f;
}

// Both name finders search the DName column and read columns 0 and 1 as name and remark.
std::vector<FoundName> findNames(Database& db, std::string_view selectFrom, std::string_view search) {
    Filter f = nameOrInitials("DName", search);
    std::vector<FoundName> out;
    // The constant condition gives the Filter's text a WHERE clause to follow; an empty search
    // adds no condition, so every row is returned.
    Query q = db.query(std::string(selectFrom) + " WHERE 1 = 1" + f.sql(), f.params());
    while (q.next())
        out.push_back({q.getText(0), q.getText(1)});
    return out;
}

using T = TargetField;
using F = TargetFocus;
using E = EntryForm;

// The four address codes of each entry form, in code order; the operation
// and application forms repeat the vehicle-use ones four and eight higher.
std::vector<TargetRule> buildRules() {
    static const char* const kAddressCodes[] = {"1", "2", "3", "4",  "5",  "6",
                                                "7", "8", "9", "10", "11", "12"};
    struct Slot {
        T field;
        bool append;
        F focus;
    };
    const Slot slots[] = {
        {T::Departure, false, F::DepartureDate},
        {T::Destination, true, F::ReturnPlace},
        {T::ReturnPlace, false, F::ReturnDate},
        {T::Destination, false, F::ReturnPlace},
    };
    const E forms[] = {E::VehicleUse, E::Operation, E::Application};
    std::vector<TargetRule> rules;
    // Form f and slot s get code f*4+s+1. For example, the Operation form (f=1) with the appending
    // Destination slot (s=1) gets "6".
    for (int f = 0; f < 3; ++f)
        for (int s = 0; s < 4; ++s)
            rules.push_back({kAddressCodes[f * 4 + s], FinderKind::Address, forms[f], slots[s].field,
                             slots[s].append, slots[s].focus});
    // The Operation form gets no matter rule, so matterCode returns empty for it.
    rules.push_back({"DD", FinderKind::Matter, E::VehicleUse, T::Matter, false, F::RoadToll});
    rules.push_back({"SQ", FinderKind::Matter, E::Application, T::Matter, false, F::Remark});
    return rules;
}

} // namespace

std::vector<FoundName> findAddresses(Database& db, std::string_view search) {
    return findNames(db, "SELECT DName, Remark FROM SAdd", search);
}

std::vector<FoundName> findMatters(Database& db, std::string_view search) {
    return findNames(db, "SELECT DName, Remark FROM SJT", search);
}

std::vector<PartRow> findParts(Database& db, std::string_view search) {
    Filter f = nameOrInitials("theName", search);
    std::vector<PartRow> out;
    Query q =
        db.query("SELECT ID, theName, theUnit, thePrice, Remark FROM SPJ WHERE 1 = 1" + f.sql(), f.params());
    while (q.next())
        out.push_back({q.getInt(0), q.getText(1), q.getText(2), q.getMoney(3), q.getText(4)});
    return out;
}

PartLine lineForPart(const PartRow& part) {
    // The amount equals the price because the quantity starts at 1.
    return {part.name, part.unit, part.price, 1, part.price, part.id};
}

const std::vector<TargetRule>& targetRules() {
    static const std::vector<TargetRule> rules = buildRules();
    return rules;
}

// Returns the first rule whose finder and code match, or null when none does.
const TargetRule* findTargetRule(FinderKind finder, std::string_view code) {
    for (const auto& r : targetRules())
        if (r.finder == finder && r.code == code)
            return &r;
    return nullptr;
}

// The VehicleUse Destination has two rules, and append picks between them: false gives "4", true
// gives "2".
std::string_view addressCode(EntryForm form, TargetField field, bool append) {
    for (const auto& r : targetRules())
        if (r.finder == FinderKind::Address && r.form == form && r.field == field && r.append == append)
            return r.code;
    return {};
}

std::string_view matterCode(EntryForm form) {
    for (const auto& r : targetRules())
        if (r.finder == FinderKind::Matter && r.form == form)
            return r.code;
    return {};
}

std::string applyPick(const TargetRule& rule, std::string_view current, std::string_view picked) {
    // A replacing rule returns the pick even when it is empty. With append, current "A" and pick
    // "B" give "A，B".
    if (!rule.append)
        return std::string(picked);
    if (picked.empty())
        return std::string(current);
    if (current.empty())
        return std::string(picked);
    return std::string(current) + "，" + std::string(picked);
}

} // namespace korvane
