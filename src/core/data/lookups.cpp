/*
 * Holds the definitions of the look-up lists and a cached row set per list. load runs a list's
 * statement, stores its rows and filter, then calls every subscribed listener. reloadTable and
 * followOtherClerks both reload each list that reads a given table; the first also notifies other
 * programs on kListsChannel, the second takes the notifications received there. The constructor
 * starts listening on that channel.
 */
#include "core/data/lookups.h"

#include "core/db/database.h"
#include "core/db/textrules.h"

namespace korvane {

namespace {

using L = LookupList;

// Each entry's position must equal its enum value, because lookupDef indexes this array by the
// enum. The two filtered lists have one ? for the department or fleet name. Lists marked unordered
// sort by ID in their own SQL; the others get a name order appended by load.
constexpr std::array<LookupDef, kLookupListCount> kDefs{{
    {L::Department, "DBComDepartment", "SDepartment", "DName",
     "SELECT DName FROM SDepartment", false, true},
    {L::Person, "DBComPerson", "SPerson", "PName", "SELECT PName FROM SPerson WHERE DName = ?", true,
     true},
    {L::Car, "DBComCar", "SCar", "theNum", "SELECT theNum FROM SCar", false, true},
    {L::PersonAll, "DBComPersonAll", "SPerson", "PName", "SELECT PName FROM SPerson", false, true},
    {L::Driver, "DBComDri", "SDri", "DName", "SELECT DName FROM SDri", false, true},
    {L::PayType, "DBComSType", "SType", "DName", "SELECT DName FROM SType", false, true},
    {L::UseType, "DBComSDType", "SDType", "DName", "SELECT DName FROM SDType", false, true},
    {L::Expense, "DBComSFY", "SFY", "DName", "SELECT DName FROM SFY", false, true},
    {L::Oil, "DBComOil", "SOil", "theName", "SELECT theName FROM SOil ORDER BY ID", false, false},
    {L::CarType, "DBComSCType", "SCType", "theName", "SELECT theName FROM SCType ORDER BY ID", false, false},
    {L::RepairShop, "DBComSXLC", "SXLC", "theName", "SELECT theName FROM SXLC ORDER BY ID", false, false},
    {L::Station, "DBComSJYZ", "SJYZ", "theName", "SELECT theName FROM SJYZ ORDER BY ID", false, false},
    {L::OpType, "DBComSYType", "SYType", "theName", "SELECT theName FROM SYType ORDER BY ID", false, false},
    {L::Guest, "DBComSGuests", "SGuests", "theName", "SELECT theName FROM SGuests ORDER BY ID", false, false},
    {L::FuelCard, "DBComSCNum", "SCNum", "theNum", "SELECT theNum FROM SCNum ORDER BY ID", false, false},
    {L::Fleet, "DBComSFleet", "SFleet", "FName", "SELECT FName FROM SFleet ORDER BY ID", false, false},
    {L::FleetCar, "DBComCarCD", "SCar", "theNum", "SELECT theNum FROM SCar WHERE FName = ?", true,
     true},
}};

// The enum's values run 0 to 16 in declaration order, matching kLookupListCount.
std::size_t index(LookupList list) { return static_cast<std::size_t>(list); }

} // namespace

const std::array<LookupDef, kLookupListCount>& lookupDefs() { return kDefs; }

const LookupDef& lookupDef(LookupList list) { return kDefs[index(list)]; }

bool lessByGbk(const std::string& a, const std::string& b) { return compareNames(a, b) < 0; }

// Listening starts here so that notifications sent by other programs afterwards can be taken by
// followOtherClerks.
LookupLists::LookupLists(Database& db) : db_(db) { db_.listen(kListsChannel); }

const std::vector<std::string>& LookupLists::load(LookupList list, std::string_view filter) {
    const LookupDef& def = lookupDef(list);
    State& s = state_[index(list)];
    std::vector<std::string> rows;
    Params params;
    // The filter travels as a bound value, never pasted into the statement.
    if (def.filtered)
        params.emplace_back(filter);
    std::string sql(def.sql);
    // Example: Department becomes "SELECT DName FROM SDepartment ORDER BY " followed by
    // orderByName("DName").
    if (def.ordered)
        sql += " ORDER BY " + orderByName(def.keyColumn);
    Query q = db_.query(sql, params);
    while (q.next())
        rows.push_back(q.getText(0));
    // The rows are replaced only after the query has run; a query that throws leaves the old rows,
    // filter and loaded flag unchanged.
    s.rows = std::move(rows);
    s.filter = def.filtered ? std::string(filter) : std::string();
    s.loaded = true;
    // A listener may unsubscribe while being told; work on a copy.
    auto listeners = listeners_;
    // A listener subscribed during these calls is not called this time.
    for (auto& [id, fn] : listeners)
        fn(list);
    // The reference stays valid, but its contents change on the list's next load.
    return s.rows;
}

void LookupLists::reloadTable(std::string_view table) {
    // The local lists are reloaded before the message goes out.
    reloadLists(table);
    // The other clerks' programs reload theirs when they next look.
    db_.notify(kListsChannel, table);
}

std::size_t LookupLists::followOtherClerks() {
    // A message names a table; one that no list reads changes nothing.
    const auto tables = db_.takeNotifications(kListsChannel);
    for (const auto& table : tables)
        reloadLists(table);
    // Every message counts, including repeats and tables that no list reads.
    return tables.size();
}

void LookupLists::reloadLists(std::string_view table) {
    // Several definitions can read one table: SPerson feeds Person and PersonAll, SCar feeds Car
    // and FleetCar.
    for (const auto& def : kDefs) {
        if (def.table != table)
            continue;
        State& s = state_[index(def.list)];
        // A filtered list never loaded has no filter to reuse and stays unloaded; an unfiltered
        // list is loaded even if no window has asked for it yet.
        if (!def.filtered || s.loaded)
            load(def.list, s.filter);
    }
}

const std::vector<std::string>& LookupLists::rows(LookupList list) const { return state_[index(list)].rows; }

const std::string& LookupLists::filter(LookupList list) const { return state_[index(list)].filter; }

bool LookupLists::loaded(LookupList list) const { return state_[index(list)].loaded; }

// Ids start at 1 and only increase, so an id is not reused within one object.
int LookupLists::subscribe(Listener listener) {
    int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void LookupLists::unsubscribe(int id) {
    // An unknown id removes nothing.
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

} // namespace korvane
