// A trip form that passes every check, for the core tests that save trips.
#pragma once

#include "core/vehicleuse/ddentry.h"

namespace korvane::testing {

// An official trip on 2014-05-01 with every field, by car 京A1.
inline TripForm validTrip() {
    TripForm f;
    f.useDate = f.fromDate = f.backDate = Date{2014, 5, 1};
    f.kind = "公出";
    f.fleet = "一队";
    f.car = "京A1";
    f.driver = "王师傅";
    f.department = "办公室";
    f.user = "张三";
    f.matter = "开会";
    f.fromPlace = "本单位";
    f.destination = "北京，天津";
    f.backPlace = "本单位";
    f.startReading = "100";
    f.returnReading = "150";
    f.tolls = "10";
    f.parking = "5";
    return f;
}

} // namespace korvane::testing
