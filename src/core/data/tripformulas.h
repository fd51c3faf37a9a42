// The computed amounts of a trip (vehicle-use and operation documents) as
// SQL expressions over one document row. Lists, totals, exports and printed
// forms all read these, so each formula exists once. Amounts are counts of
// ten-thousandths: the cost per kilometre (M_CB) times the kilometres is an
// amount of the same scale.
#pragma once

#include <vector>

#include "core/data/doclist.h"

namespace korvane::trip {

// A reading or amount that was never stored counts as 0, as the entry form
// would have saved it.
// Kilometres driven: the return reading less the start reading.
#define KORVANE_TRIP_DISTANCE "(COALESCE(FCount,0)-COALESCE(BCount,0))"
#define KORVANE_TRIP_RUNNING_COST "(" KORVANE_TRIP_DISTANCE "*COALESCE(M_CB,0))"
#define KORVANE_TRIP_USE_COSTS "COALESCE(M_GL,0)+COALESCE(M_TC,0)+COALESCE(M_QT,0)"
#define KORVANE_TRIP_OPERATION_COSTS                                                                   \
    "(" KORVANE_TRIP_USE_COSTS "+COALESCE(M_RY,0)+COALESCE(M_XC,0)+COALESCE(M_ETC,0)+COALESCE(M_WB,0)" \
    "+COALESCE(M_ZS,0)+COALESCE(M_CY,0)+" KORVANE_TRIP_RUNNING_COST ")"

inline constexpr const char* kDistance = KORVANE_TRIP_DISTANCE;
// What the kilometres cost at the car's cost per kilometre.
inline constexpr const char* kRunningCost = KORVANE_TRIP_RUNNING_COST;
// A vehicle-use document: tolls, parking and other costs plus the running cost.
inline constexpr const char* kVehicleUseTotal = "(" KORVANE_TRIP_USE_COSTS "+" KORVANE_TRIP_RUNNING_COST ")";
// An operation document's costs: every cost column plus the running cost,
// and its profit: the freight less those costs.
inline constexpr const char* kOperationCosts = KORVANE_TRIP_OPERATION_COSTS;
inline constexpr const char* kOperationProfit = "(COALESCE(M_YF,0)-" KORVANE_TRIP_OPERATION_COSTS ")";

#undef KORVANE_TRIP_DISTANCE
#undef KORVANE_TRIP_RUNNING_COST
#undef KORVANE_TRIP_USE_COSTS
#undef KORVANE_TRIP_OPERATION_COSTS

// The fifteen sums of an operation list, report or statistic, in their
// order: the footer shows ten, the five further costs are summed for the
// export's 合计 row only; the amounts' columns are `width` pixels wide in a
// grouped list (the kilometres and minutes keep the grid's default).
inline std::vector<TotalColumn> operationTotals(int width = 0) {
    using V = ValueType;
    return {
        {"M_YF", "运费", V::Money, true, width},
        {"M_RY", "燃油费", V::Money, true, width},
        {"M_GL", "路桥费", V::Money, true, width},
        {"M_TC", "停车费", V::Money, true, width},
        {"M_XC", "洗车费", V::Money, false, width},
        {"M_ETC", "ETC费", V::Money, false, width},
        {"M_WB", "维保费", V::Money, false, width},
        {"M_ZS", "住宿费", V::Money, false, width},
        {"M_CY", "餐饮费", V::Money, false, width},
        {"M_QT", "其它费用", V::Money, true, width},
        {kDistance, "里程数", V::Int},
        {kRunningCost, "成本费", V::Money, true, width},
        {kOperationCosts, "合计", V::Money, true, width},
        {kOperationProfit, "利润", V::Money, true, width},
        {"DMin", "用时分钟", V::Int},
    };
}

} // namespace korvane::trip
