// The menu tree of the main window, described once. The main window's menu
// and toolbar, the permission catalogue (SMenu) and the visibility rules all
// come from this table.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// How a menu item opens its window.
enum class OpenMode {
    None,      // separators
    Child,     // a new MDI child window on every click
    Modal,     // a new modal dialog on every click
    CloseMain, // closes the main window (asks first)
    HelpUrl,   // opens the user-manual address in the browser
    SiteUrl,   // opens the vendor's web address in the browser
};

struct MenuItem {
    std::string_view caption;     // "用户管理 &U"; "-" for a separator
    std::string_view windowClass; // "TfrmUser"; empty when the item opens no window
    OpenMode mode = OpenMode::None;
    bool startVisible = false;    // visible before the login's rights are applied

    bool isSeparator() const { return caption == "-"; }
};

struct TopMenu {
    std::string_view caption; // "文件【&F】"
    bool startVisible = false;
    bool inCatalogue = true;  // the help menu is not under permission control
    std::vector<MenuItem> items;
};

// The whole menu bar in order; the order numbers the permission catalogue.
const std::vector<TopMenu>& menuTree();

// "TTII": top-menu index and item index, two digits each, separators counted.
std::string menuNumber(int top, int item);

// The catalogue name of an item: the top caption up to "【", a blank, and the
// item caption up to its first blank ("文件 用户管理", "文件 -").
std::string catalogueName(std::string_view topCaption, std::string_view itemCaption);

struct CatalogueEntry {
    std::string mnum;
    std::string mname;
};

// One entry per item of the permission-controlled menus, in menu order.
std::vector<CatalogueEntry> permissionCatalogue();

// A toolbar button and the menu item whose handler it shares.
struct ToolbarButton {
    std::string_view caption;
    std::string_view mnum;   // the menu item; empty for "帮助"
    std::string_view icon;   // a short name for the picture
};

const std::vector<ToolbarButton>& toolbarButtons();

// What a login makes visible, from the menu numbers granted to the user.
class MenuVisibility {
public:
    explicit MenuVisibility(const std::set<std::string>& granted);
    bool topVisible(int top) const;
    bool itemVisible(int top, int item) const;
    // Visible item by its number "TTII" (an item is reachable only while its
    // top menu is visible too).
    bool visible(std::string_view mnum) const;

private:
    std::set<std::string> granted_;
};

// Locates an item by number; false when there is no such item.
bool findMenuItem(std::string_view mnum, int& top, int& item);

} // namespace korvane
