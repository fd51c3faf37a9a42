/*
 * Holds the fixed list of cleaning groups and deletes every row of a group's tables inside
 * runTransaction.
 */
#include "core/maintenance/clean.h"

#include <string>

namespace korvane {

const std::vector<CleanGroup>& cleanGroups() {
    // A function-local static, built once on first call and kept until exit. Its string_views
    // point at literals, so they never dangle.
    static const std::vector<CleanGroup> groups{
        {"申请单", "您正在清空 全部 申请单 数据，请谨慎操作！", {"USQ"}},
        {"用车单", "您正在清空 全部 用车单 数据，请谨慎操作！", {"UDD"}},
        {"费用单", "您正在清空 全部 费用单 数据，请谨慎操作！", {"UFY"}},
        // The spare parts exist through the repairs: they go with them.
        {"维修单", "您正在清空 全部 维修单 数据，请谨慎操作！", {"UWX", "UWX_List", "SPJ"}},
        {"加油单", "您正在清空 全部 加油单 数据，请谨慎操作！", {"UJY"}},
        {"储值单", "您正在清空 全部 储值单 数据，请谨慎操作！", {"UCZ"}},
        {"营运单", "您正在清空 全部  营运单 数据，请谨慎操作！", {"UYY"}},
        {"车辆信息", "您正在清空 全部 车辆信息 数据，请谨慎操作！", {"SCar"}, true},
        {"驾驶员信息", "您正在清空 全部 驾驶员信息 数据，请谨慎操作！", {"SDri"}, true},
        // Departments are the persons' own list.
        {"人员信息", "您正在清空 全部 人员信息 数据，请谨慎操作！", {"SPerson", "SDepartment"}, true},
    };
    return groups;
}

void emptyGroup(Database& db, const CleanGroup& group) {
    runTransaction(db, [&] {
        // Tables are emptied in their listed order. A failing DELETE throws out of the lambda, so
        // the later tables are not touched.
        for (std::string_view table : group.tables)
            db.execute("DELETE FROM " + std::string(table));
    });
}

} // namespace korvane
