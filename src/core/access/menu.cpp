/*
 * Holds the main window's menu bar as one table and derives everything else from item positions.
 * menuNumber turns a (top, item) index pair into the number that permissionCatalogue,
 * toolbarButtons, findMenuItem and MenuVisibility share. Inserting, removing or reordering any
 * item, separators included, therefore renumbers every later item in that menu and invalidates
 * stored grants and toolbar numbers.
 */
#include "core/access/menu.h"

#include <cstdio>

namespace korvane {

namespace {

using M = OpenMode;

// Separators here start hidden and still take up an item index, so each one gets a catalogue
// number.
MenuItem sep() { return {"-", "", M::None, false}; }
// Items stay hidden until their number is granted unless shown is passed as true.
MenuItem child(std::string_view caption, std::string_view cls, bool shown = false) {
    return {caption, cls, M::Child, shown};
}
MenuItem modal(std::string_view caption, std::string_view cls, bool shown = false) {
    return {caption, cls, M::Modal, shown};
}

// Vector order is the numbering: 0 is the file menu, 10 reports, 11 basic settings, 12 help. Help
// alone has inCatalogue false.
std::vector<TopMenu> buildTree() {
    return {
        {"文件【&F】", true, true,
         {child("用户管理 &U", "TfrmUser"), modal("修改密码 &S", "TfrmChangePass"), sep(),
          modal("数据备份 &B", "TfrmBackup"), modal("数据恢复 &R", "TfrmRecover"), modal("数据清空 &C", "TfrmClean"),
          sep(), modal("更换背景 &G", "TfrmBImage"), sep(), {"退出 &X", "", M::CloseMain, true}}},
        {"申请【&A】", false, true,
         {modal("申请单录入 &I", "TfrmSQ_In"), child("申请单管理 &M", "TfrmSQ_M"), child("申请单审核 &E", "TfrmSQ_S"),
          child("申请单用车 &U", "TfrmSQ_U"), child("申请单查询 &Q", "TfrmSQ_Q"), child("申请单打印 &P", "TfrmSQ_P")}},
        {"用车【&U】", false, true,
         {modal("用车单录入 &I", "TfrmDD_In"), child("用车单管理 &M", "TfrmDD_M"), child("用车单查询 &Q", "TfrmDD_Q"),
          child("用车单打印 &P", "TfrmDD_P")}},
        {"费用【&W】", false, true,
         {modal("费用单录入 &I", "TfrmFY_In"), modal("费用单导入 &D", "TfrmFY_D"), child("费用单管理 &M", "TfrmFY_M"),
          child("费用单查询 &Q", "TfrmFY_Q"), child("费用单打印 &P", "TfrmFY_P")}},
        {"维修【&S】", false, true,
         {modal("维修单录入 &I", "TfrmWX_In"), child("维修单管理 &M", "TfrmWX_M"), child("维修单查询 &Q", "TfrmWX_Q"),
          child("维修单明细查询 &D", "TfrmWX_MX"), child("维修单打印 &P", "TfrmWX_P")}},
        {"加油【&Y】", false, true,
         {modal("加油单录入 &I", "TfrmJY_In"), modal("加油单导入 &D", "TfrmJY_D", true),
          child("加油单管理 &M", "TfrmJY_M"), child("加油单查询 &Q", "TfrmJY_Q"), child("加油单打印 &P", "TfrmJY_P")}},
        {"储值【&A】", false, true,
         {modal("加油卡储值录入 &I", "TfrmCZ_In"), child("加油卡储值管理 &M", "TfrmCZ_M"),
          child("加油卡储值查询 &Q", "TfrmCZ_Q"), child("加油卡储值打印 &P", "TfrmCZ_P")}},
        {"营运【&I】", false, true,
         {modal("营运单录入 &I", "TfrmYY_In"), child("营运单管理 &M", "TfrmYY_M"), child("营运单查询 &Q", "TfrmYY_Q"),
          child("营运单打印 &P", "TfrmYY_P")}},
        {"油补【&A】", false, true,
         {modal("油补单录入 &I", "TfrmYB_In"), child("油补单管理 &M", "TfrmYB_M"), child("油补单查询 &Q", "TfrmYB_Q"),
          child("油补单打印 &P", "TfrmYB_P")}},
        {"提醒【&T】", false, true,
         {child("年检到期提醒 &N", "TfrmTX_NJ"), child("保险到期提醒 &B", "TfrmTX_BX"),
          child("保养到期提醒 &Y", "TfrmTX_BY"), child("营运到期提醒 &I", "TfrmTX_YY"), sep(),
          child("驾照到期提前 &J", "TfrmTX_JZ")}},
        {"报表【&R】", false, true,
         {child("行车报表 &X", "TfrmBB_XC"), sep(), child("用车报表 &U", "TfrmBB_DD"), child("费用报表 &W", "TfrmBB_FY"),
          child("维修报表 &S", "TfrmBB_WX"), child("加油报表 &J", "TfrmBB_JY"), child("营运报表 &Y", "TfrmBB_YY"),
          child("油补报表 &B", "TfrmBB_YB", true), sep(), child("用车统计 &A", "TfrmTJ_DD"),
          child("费用统计 &B", "TfrmTJ_FY"), child("维修统计 &C", "TfrmTJ_WX"), child("加油统计 &D", "TfrmTJ_JY"),
          child("营运统计 &E", "TfrmTJ_YY"), child("油补统计 &F", "TfrmTJ_YB")}},
        {"基础设置【&B】", false, true,
         {modal("单位设置 &A", "TfrmDept"), child("部门设置 &B", "TfrmDepartment"), child("车队设置 &C", "TfrmSFleet"),
          sep(), child("人员管理 &D", "TfrmPerson"), child("人员查询 &E", "TfrmP_Q"), modal("人员导入 &F", "TfrmP_D"),
          sep(), child("驾驶员管理 &G", "TfrmDri"), child("驾驶员查询 &H", "TfrmDri_Q"),
          modal("驾驶员导入 &I", "TfrmDri_D"), sep(), child("车辆管理 &J", "TfrmCar_M"),
          child("车辆查询 &K", "TfrmCar_Q"), modal("车辆导入 &L", "TfrmCar_D"), sep(),
          child("付费方式 &M", "TfrmSType"), child("地址管理 &N", "TfrmSAdd"), child("用车类型 &O", "TfrmSDType"),
          child("具体事宜 &P", "TfrmSJT"), child("费用设置 &Q", "TfrmSFY"), child("油品设置 &R", "TfrmSOil"),
          child("车辆类型 &S", "TfrmSCType"), child("配件管理 &T", "TfrmSPJ"), child("修理厂设置 &U", "TfrmSXLC"),
          child("加油站设置 &V", "TfrmSJYZ"), child("加油卡设置 &W", "TfrmSCNum"), child("营运类型 &X", "TfrmSYType"),
          child("客户设置 &Y", "TfrmSGuests")}},
        {"帮助【&H】", true, false,
         {{"帮助 &H", "", M::HelpUrl, true}, {"-", "", M::None, true}, {"Korvane网站 &W", "", M::SiteUrl, true},
          {"-", "", M::None, true}, {"关于 &A", "TfrmAbout", M::Modal, true}}},
    };
}

} // namespace

const std::vector<TopMenu>& menuTree() {
    // A function-local static, built on first use; every caller shares the one instance, and its
    // string_views point into literals that live for the whole program.
    static const std::vector<TopMenu> tree = buildTree();
    return tree;
}

// For indices 0 to 99 this gives four zero-padded digits: (11, 4) gives "1104", people management,
// because index 3 of that menu is a separator.
std::string menuNumber(int top, int item) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d", top, item);
    return buf;
}

// find returns npos when the mark is absent, and substr(0, npos) keeps the whole caption, so "-"
// stays "-".
std::string catalogueName(std::string_view topCaption, std::string_view itemCaption) {
    std::string_view top = topCaption.substr(0, topCaption.find("【"));
    std::string_view item = itemCaption.substr(0, itemCaption.find(' '));
    return std::string(top) + " " + std::string(item);
}

std::vector<CatalogueEntry> permissionCatalogue() {
    std::vector<CatalogueEntry> entries;
    const auto& tree = menuTree();
    // Raw indices are used, so a skipped top menu leaves a gap in the numbers instead of shifting
    // later menus.
    for (std::size_t t = 0; t < tree.size(); ++t) {
        if (!tree[t].inCatalogue)
            continue;
        for (std::size_t i = 0; i < tree[t].items.size(); ++i)
            entries.push_back({menuNumber(static_cast<int>(t), static_cast<int>(i)),
                               catalogueName(tree[t].caption, tree[t].items[i].caption)});
    }
    return entries;
}

const std::vector<ToolbarButton>& toolbarButtons() {
    // Each mnum must equal the menuNumber of the item whose handler the button shares: "0009" is
    // exit in the file menu, "1002" the trip report after the separator at index 1.
    static const std::vector<ToolbarButton> buttons{
        {"申请单", "0100", "apply"},     {"用车单", "0200", "trip"},        {"费用单", "0300", "expense"},
        {"维修单", "0400", "repair"},    {"加油单", "0500", "refuel"},      {"营运单", "0700", "operation"},
        {"油补单", "0800", "subsidy"},   {"行车报表", "1000", "driving"},   {"用车报表", "1002", "report"},
        {"费用报表", "1003", "report"},  {"维修报表", "1004", "report"},    {"加油报表", "1005", "report"},
        {"人员管理", "1104", "person"},  {"驾驶员", "1108", "driver"},      {"车辆管理", "1112", "car"},
        {"帮助", "", "help"},            {"退出", "0009", "exit"},
    };
    return buttons;
}

// Only exactly four ASCII digits parse. top and item are written before the range test, so they
// hold values even when false is returned.
bool findMenuItem(std::string_view mnum, int& top, int& item) {
    if (mnum.size() != 4)
        return false;
    for (char c : mnum)
        if (c < '0' || c > '9')
            return false;
    top = (mnum[0] - '0') * 10 + (mnum[1] - '0');
    item = (mnum[2] - '0') * 10 + (mnum[3] - '0');
    const auto& tree = menuTree();
    // Numbers inside the help menu fail here, so visible() reports every help item hidden although
    // that menu starts visible.
    return top < static_cast<int>(tree.size()) && tree[static_cast<std::size_t>(top)].inCatalogue &&
           item < static_cast<int>(tree[static_cast<std::size_t>(top)].items.size());
}

// Copies the set, so later changes to the caller's set have no effect.
MenuVisibility::MenuVisibility(const std::set<std::string>& granted) : granted_(granted) {}

bool MenuVisibility::topVisible(int top) const {
    const auto& tree = menuTree();
    if (top < 0 || top >= static_cast<int>(tree.size()))
        return false;
    const TopMenu& menu = tree[static_cast<std::size_t>(top)];
    // Otherwise a top menu appears only when one of its items is granted; an item's startVisible
    // does not count, so "0501" stays unreachable until something in the refuel menu is granted.
    if (menu.startVisible)
        return true;
    for (std::size_t i = 0; i < menu.items.size(); ++i)
        if (granted_.count(menuNumber(top, static_cast<int>(i))))
            return true;
    return false;
}

bool MenuVisibility::itemVisible(int top, int item) const {
    const auto& tree = menuTree();
    if (top < 0 || top >= static_cast<int>(tree.size()))
        return false;
    const TopMenu& menu = tree[static_cast<std::size_t>(top)];
    if (item < 0 || item >= static_cast<int>(menu.items.size()))
        return false;
    // A separator in a controlled menu shows only when its own number is granted.
    return menu.items[static_cast<std::size_t>(item)].startVisible || granted_.count(menuNumber(top, item)) > 0;
}

bool MenuVisibility::visible(std::string_view mnum) const {
    int top = 0;
    int item = 0;
    if (!findMenuItem(mnum, top, item))
        return false;
    // itemVisible alone ignores whether the enclosing top menu is shown.
    return topVisible(top) && itemVisible(top, item);
}

} // namespace korvane
