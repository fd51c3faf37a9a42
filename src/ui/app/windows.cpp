/*
 * Maps each window class name used by the menu tree to a factory that creates that window from the
 * application context, the prompter and a parent. The map is built once, on the first lookup, and
 * findWindowFactory is the only way to reach it. A name without an entry gives null, which the
 * main window uses both to disable the item and to refuse to open it.
 */
#include "ui/app/windows.h"

#include <map>
#include <string>

#include "ui/access/changepasswindow.h"
#include "ui/access/levelwindow.h"
#include "ui/access/userwindow.h"
#include "ui/costs/costimportwindows.h"
#include "ui/costs/costwindows.h"
#include "ui/costs/czinwindow.h"
#include "ui/costs/fyinwindow.h"
#include "ui/costs/jyinwindow.h"
#include "ui/maintenance/aboutwindow.h"
#include "ui/maintenance/maintenancewindows.h"
#include "ui/reminders/reminderwindows.h"
#include "ui/reports/drivingreport.h"
#include "ui/reports/reportwindows.h"
#include "ui/statistics/statisticwindows.h"
#include "ui/vehicleuse/ddinwindow.h"
#include "ui/vehicleuse/ddwindows.h"
#include "ui/vehicleuse/sqinwindow.h"
#include "ui/vehicleuse/sqwindows.h"
#include "ui/vehicleuse/yyinwindow.h"
#include "ui/vehicleuse/yywindows.h"
#include "ui/masterdata/lookupeditors.h"
#include "ui/repairs/wxinwindow.h"
#include "ui/repairs/wxwindows.h"
#include "ui/repairs/ybwindows.h"
#include "ui/masterdata/carwindows.h"
#include "ui/masterdata/deptwindow.h"
#include "ui/masterdata/driverwindows.h"
#include "ui/masterdata/importwindows.h"
#include "ui/masterdata/personwindows.h"

namespace korvane {

namespace {

// make<W> turns any window class with a (context, prompter, parent) constructor into a
// WindowFactory. The lambda captures nothing, so each factory is a stateless callable.
template <typename W>
WindowFactory make() {
    return [](AppContext& ctx, Prompter& prompter, QWidget* parent) -> QWidget* {
        return new W(ctx, prompter, parent);
    };
}

// The function-local static is built on the first call and reused after that. std::less<> lets a
// string_view key be looked up without building a std::string.
const std::map<std::string, WindowFactory, std::less<>>& factories() {
    // Keys must match the windowClass strings of the menu tree exactly, case included. A name that
    // matches no key leaves its menu item disabled.
    static const std::map<std::string, WindowFactory, std::less<>> all{
        {"TfrmUser", make<TfrmUser>()},
        {"TfrmChangePass", make<TfrmChangePass>()},
        {"TfrmAbout", make<TfrmAbout>()},
        {"TfrmBackup", make<TfrmBackup>()},
        {"TfrmRecover", make<TfrmRecover>()},
        {"TfrmClean", make<TfrmClean>()},
        {"TfrmBImage", make<TfrmBImage>()},
        {"TfrmDD_In", make<TfrmDD_In>()},
        {"TfrmDD_M", make<TfrmDD_M>()},
        {"TfrmDD_Q", make<TfrmDD_Q>()},
        {"TfrmDD_P", make<TfrmDD_P>()},
        {"TfrmSQ_In", make<TfrmSQ_In>()},
        {"TfrmSQ_M", make<TfrmSQ_M>()},
        {"TfrmSQ_S", make<TfrmSQ_S>()},
        {"TfrmSQ_U", make<TfrmSQ_U>()},
        {"TfrmSQ_Q", make<TfrmSQ_Q>()},
        {"TfrmSQ_P", make<TfrmSQ_P>()},
        {"TfrmBB_XC", make<TfrmBB_XC>()},
        {"TfrmBB_DD", make<TfrmBB_DD>()},
        {"TfrmBB_FY", make<TfrmBB_FY>()},
        {"TfrmBB_WX", make<TfrmBB_WX>()},
        {"TfrmBB_JY", make<TfrmBB_JY>()},
        {"TfrmBB_YY", make<TfrmBB_YY>()},
        {"TfrmBB_YB", make<TfrmBB_YB>()},
        {"TfrmTJ_DD", make<TfrmTJ_DD>()},
        {"TfrmTJ_FY", make<TfrmTJ_FY>()},
        {"TfrmTJ_WX", make<TfrmTJ_WX>()},
        {"TfrmTJ_JY", make<TfrmTJ_JY>()},
        {"TfrmTJ_YY", make<TfrmTJ_YY>()},
        {"TfrmTJ_YB", make<TfrmTJ_YB>()},
        {"TfrmTX_NJ", make<TfrmTX_NJ>()},
        {"TfrmTX_BX", make<TfrmTX_BX>()},
        {"TfrmTX_BY", make<TfrmTX_BY>()},
        {"TfrmTX_YY", make<TfrmTX_YY>()},
        {"TfrmTX_JZ", make<TfrmTX_JZ>()},
        {"TfrmYY_In", make<TfrmYY_In>()},
        {"TfrmYY_M", make<TfrmYY_M>()},
        {"TfrmYY_Q", make<TfrmYY_Q>()},
        {"TfrmYY_P", make<TfrmYY_P>()},
        {"TfrmFY_In", make<TfrmFY_In>()},
        {"TfrmFY_M", make<TfrmFY_M>()},
        {"TfrmFY_Q", make<TfrmFY_Q>()},
        {"TfrmFY_P", make<TfrmFY_P>()},
        {"TfrmFY_D", make<TfrmFY_D>()},
        {"TfrmJY_In", make<TfrmJY_In>()},
        {"TfrmJY_M", make<TfrmJY_M>()},
        {"TfrmJY_Q", make<TfrmJY_Q>()},
        {"TfrmJY_P", make<TfrmJY_P>()},
        {"TfrmJY_D", make<TfrmJY_D>()},
        {"TfrmCZ_In", make<TfrmCZ_In>()},
        {"TfrmCZ_M", make<TfrmCZ_M>()},
        {"TfrmCZ_Q", make<TfrmCZ_Q>()},
        {"TfrmCZ_P", make<TfrmCZ_P>()},
        {"TfrmWX_In", make<TfrmWX_In>()},
        {"TfrmWX_M", make<TfrmWX_M>()},
        {"TfrmWX_Q", make<TfrmWX_Q>()},
        {"TfrmWX_MX", make<TfrmWX_MX>()},
        {"TfrmWX_P", make<TfrmWX_P>()},
        {"TfrmYB_In", make<TfrmYB_In>()},
        {"TfrmYB_M", make<TfrmYB_M>()},
        {"TfrmYB_Q", make<TfrmYB_Q>()},
        {"TfrmYB_P", make<TfrmYB_P>()},
        {"TfrmSType", make<TfrmSType>()},
        {"TfrmSAdd", make<TfrmSAdd>()},
        {"TfrmSDType", make<TfrmSDType>()},
        {"TfrmSJT", make<TfrmSJT>()},
        {"TfrmSFY", make<TfrmSFY>()},
        {"TfrmSOil", make<TfrmSOil>()},
        {"TfrmSCType", make<TfrmSCType>()},
        {"TfrmSPJ", make<TfrmSPJ>()},
        {"TfrmSXLC", make<TfrmSXLC>()},
        {"TfrmSJYZ", make<TfrmSJYZ>()},
        {"TfrmSCNum", make<TfrmSCNum>()},
        {"TfrmSYType", make<TfrmSYType>()},
        {"TfrmSGuests", make<TfrmSGuests>()},
        {"TfrmSFleet", make<TfrmSFleet>()},
        {"TfrmDepartment", make<TfrmDepartment>()},
        {"TfrmDept", make<TfrmDept>()},
        {"TfrmCar_M", make<TfrmCar_M>()},
        {"TfrmCar_Q", make<TfrmCar_Q>()},
        {"TfrmPerson", make<TfrmPerson>()},
        {"TfrmP_Q", make<TfrmP_Q>()},
        {"TfrmDri", make<TfrmDri>()},
        {"TfrmDri_Q", make<TfrmDri_Q>()},
        {"TfrmP_D", make<TfrmP_D>()},
        {"TfrmDri_D", make<TfrmDri_D>()},
        {"TfrmCar_D", make<TfrmCar_D>()},
    };
    // Returned by reference: the static map lives for the whole program and is never changed after
    // it is built.
    return all;
}

} // namespace

const WindowFactory* findWindowFactory(std::string_view windowClass) {
    // factories() is called twice, but both calls return the same static map, so the comparison
    // with end uses iterators of one map.
    auto it = factories().find(windowClass);
    // The pointer is to the map's own entry. It stays valid for the program's life because the map
    // is never modified.
    return it == factories().end() ? nullptr : &it->second;
}

} // namespace korvane
