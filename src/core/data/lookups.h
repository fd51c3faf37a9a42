// The shared look-up lists behind every drop-down box: one list per kind,
// shared by all open windows. Reloading a list tells every listener, so that
// each box bound to it shows the new rows at once.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class Database;

enum class LookupList {
    Department, // DBComDepartment
    Person,     // DBComPerson: the persons of one department
    Car,        // DBComCar
    PersonAll,  // DBComPersonAll
    Driver,     // DBComDri
    PayType,    // DBComSType
    UseType,    // DBComSDType
    Expense,    // DBComSFY
    Oil,        // DBComOil
    CarType,    // DBComSCType
    RepairShop, // DBComSXLC
    Station,    // DBComSJYZ
    OpType,     // DBComSYType
    Guest,      // DBComSGuests
    FuelCard,   // DBComSCNum
    Fleet,      // DBComSFleet
    FleetCar,   // DBComCarCD: the cars of one fleet
};

inline constexpr std::size_t kLookupListCount = 17;

struct LookupDef {
    LookupList list;
    std::string_view loader;      // DBComDepartment ...
    std::string_view table;       // the table it reads
    std::string_view keyColumn;   // the column shown and returned
    std::string_view sql;         // with one ? when the list is filtered; no name order
    bool filtered;
    bool ordered;                 // ordered by the key as a name (pinyin order)
};

const std::array<LookupDef, kLookupListCount>& lookupDefs();

// The channel on which the programs of one server book tell each other
// which table's lists to reload.
inline constexpr std::string_view kListsChannel = "korvane_lists";
const LookupDef& lookupDef(LookupList list);

class LookupLists {
public:
    using Listener = std::function<void(LookupList)>;

    explicit LookupLists(Database& db);

    // Fills the list from the database (with the filter value for the person
    // and fleet-car lists) and tells the listeners.
    const std::vector<std::string>& load(LookupList list, std::string_view filter = {});
    // Reloads every list read from the table, keeping each list's filter,
    // and tells the other programs on a server book to do the same.
    void reloadTable(std::string_view table);
    // Reloads the lists whose tables another program changed since the
    // last look (a server book); returns the number of changes taken.
    std::size_t followOtherClerks();

    const std::vector<std::string>& rows(LookupList list) const;
    const std::string& filter(LookupList list) const;
    bool loaded(LookupList list) const;

    int subscribe(Listener listener);
    void unsubscribe(int id);

private:
    void reloadLists(std::string_view table);

    struct State {
        std::vector<std::string> rows;
        std::string filter;
        bool loaded = false;
    };
    Database& db_;
    std::array<State, kLookupListCount> state_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

// Orders Chinese names as the office expects (GBK order: the common
// characters by pinyin), other text by its bytes; the order the lists get
// from the database.
bool lessByGbk(const std::string& a, const std::string& b);

} // namespace korvane
