// The computed amounts of a trip (vehicle-use and operation documents) as
// SQL expressions over one document row. Lists, totals, exports and printed
// forms all read these, so each formula exists once. Amounts are counts of
// ten-thousandths: the cost per kilometre (M_CB) times the kilometres is an
// amount of the same scale.
#pragma once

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

} // namespace korvane::trip
