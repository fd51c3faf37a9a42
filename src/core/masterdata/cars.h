// The car register SCar: the management list, the saves with their checks,
// the plate rename that the documents follow, and the car query described
// as a list. Windows only collect what the user typed and show what
// these services return.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/doclist.h"
#include "core/data/lookups.h"
#include "core/db/database.h"
#include "core/text/refusal.h"

namespace korvane {

// How a car column is kept and shown.
enum class CarValueKind {
    Text,  // a plain text field
    Date,  // 'yyyy-MM-dd'; a date picker in the edit display
    Pick,  // a text chosen in a pick list in the edit display
    Money, // ten-thousandths, shown with two decimals
    Rate,  // ten-thousandths, shown exactly (cost per kilometre)
};

struct CarColumn {
    std::string_view name;    // column of SCar
    std::string_view caption; // grid heading and alias of the list query
    int gridWidth = 0;        // pixels; 0 leaves the grid's default
    int editLength = 0;       // the most characters the window's field takes
    CarValueKind kind = CarValueKind::Text;
    LookupList list = LookupList::CarType; // Pick only
};

// The twenty shown columns of the management list, in list order; every
// list selects ID after them.
const std::vector<CarColumn>& carColumns();
// Position of a column in carColumns(), or -1.
int carColumnIndex(std::string_view name);
const CarColumn& carColumn(std::string_view name);
bool isMoneyKind(CarValueKind kind);
// ValueType of the shared list model for a car column.
ValueType carValueType(const CarColumn& column);

// The document tables whose CarNum follows a plate rename, in the order
// they are changed. Other document tables keep the old plate.
const std::vector<std::string_view>& carRenameTables();

inline constexpr const char* kCarPlateRequired = "车牌号 不能为空！请重新录入！";
inline constexpr const char* kCarPlateDuplicate = "车牌号 添加重复！";
inline constexpr const char* kCarCountCaption = "车辆数量：";
inline constexpr const char* kCarExportTitle = "车辆信息";

// What the user typed, by column name. A missing column counts as empty.
using CarValues = std::map<std::string, std::string, std::less<>>;

// One car as stored, values aligned with carColumns(): texts as they are,
// amounts exactly (no trailing zero decimals), null as empty text.
struct CarRow {
    std::int64_t id = 0;
    std::vector<std::string> values;

    const std::string& value(std::string_view column) const;
    bool operator==(const CarRow&) const = default;
};

// How the management grid shows a stored value: amounts with two decimals,
// the cost per kilometre exactly, everything else as it is.
std::string carGridText(const CarColumn& column, const std::string& value);

// The result of a save: a refusal to show (with the column whose field gets
// the focus) or the ID of the stored row.
struct CarOutcome : Refusal {
    std::int64_t id = 0;
    // After a stored plate rename: the old and the new plate (the car's
    // picture files follow it once the change is committed), else empty.
    std::string renamedFrom;
    std::string renamedTo;

    bool stored() const { return !refused(); }
};

class CarRegister {
public:
    CarRegister(Database& db, LookupLists& lists);

    // The management list: every car, ordered by plate.
    std::vector<CarRow> list() const;
    std::optional<CarRow> find(std::int64_t id) const;

    // Saving a new car: plate required and not yet used, amounts checked,
    // empty amounts stored as 0. The fuel-card balance is never typed: a new
    // car starts with 0.
    CarOutcome add(const CarValues& values);

    // Saving a changed car: the same checks without the duplicate test. When
    // the plate differs from the stored one, CarNum of the tables of
    // carRenameTables() follows it; the documents and the car row change in
    // one transaction, so a failure leaves everything as before. The car
    // keeps its fuel-card balance (0 when it had none).
    CarOutcome modify(std::int64_t id, const CarValues& values);

    void remove(std::int64_t id);

private:
    CarOutcome check(const CarValues& values, bool isNew) const;

    Database& db_;
    LookupLists& lists_;
};

// Sets CarNum from the old plate to the new one in the tables of
// carRenameTables(), one statement per table, in their order.
void renameCarInDocuments(Database& db, std::string_view oldPlate, std::string_view newPlate);

// ---- the car query (TfrmCar_Q)

// The car query as a list: the cars with ID > 0 under the nine conditions
// of "查询条件" (texts match when the column contains them, lists when it
// equals the choice), the twenty columns in plate order, the count, and the
// export (organisation name + "车辆信息" over columns A to U; engine and
// frame numbers, the five dates and the card number stay text; no 合计).
const DocKind& carQueryKind();

} // namespace korvane
