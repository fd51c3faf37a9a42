/*
 * Checks the menu catalogue, the toolbar and MenuVisibility against fixed expectations. The
 * catalogue holds 97 entries numbered from "0000" to "1128". Each entry's name is built by
 * catalogueName and its number by menuNumber. Toolbar buttons that carry a number must find a real
 * item through findMenuItem. MenuVisibility, built from a set of granted numbers, decides which
 * items and top menus show.
 */
#include <gtest/gtest.h>

#include "core/access/menu.h"

using namespace korvane;

TEST(MenuTree, CatalogueNumbersAndNames) {
    auto catalogue = permissionCatalogue();
    ASSERT_EQ(catalogue.size(), 97u);
    EXPECT_EQ(catalogue.front().mnum, "0000");
    EXPECT_EQ(catalogue.back().mnum, "1128");
    EXPECT_EQ(catalogue.back().mname, "基础设置 客户设置");
    // The expected names join the top caption and the item caption with one space, dropping the
    // bracketed accelerator and the trailing " &J". A "-" caption passes through unchanged.
    EXPECT_EQ(catalogueName("提醒【&T】", "驾照到期提前 &J"), "提醒 驾照到期提前");
    EXPECT_EQ(catalogueName("文件【&F】", "-"), "文件 -");
    // Top index 3 and item index 12 each become two zero-padded digits, giving "0312".
    EXPECT_EQ(menuNumber(3, 12), "0312");
}

TEST(MenuTree, ToolbarButtonsShareExistingItems) {
    ASSERT_EQ(toolbarButtons().size(), 17u);
    for (const auto& b : toolbarButtons()) {
        // A button with an empty number has no menu item behind it, so there is nothing to look
        // up.
        if (b.mnum.empty())
            continue;
        int top = 0, item = 0;
        ASSERT_TRUE(findMenuItem(b.mnum, top, item)) << b.caption;
        // The index found must name a command, not a separator line.
        EXPECT_FALSE(menuTree()[top].items[item].isSeparator()) << b.caption;
    }
}

TEST(MenuVisibility, GrantedItemsAndTheirTopMenus) {
    struct Case {
        std::set<std::string> granted;
        const char* mnum;
        bool visible;
    } cases[] = {
        {{"0802"}, "0802", true},   {{"0802"}, "0800", false}, {{"0802"}, "0801", false},
        {{"0802"}, "0803", false},  {{}, "0802", false},
        // Start-visible items show whenever their top menu shows.
        {{}, "0501", false},        {{"0503"}, "0501", true},  {{}, "1007", false},
        {{"1000"}, "1007", true},   {{"1000"}, "1002", false},
        // The file menu and its exit item always show.
        {{}, "0009", true},         {{}, "0000", false},       {{"0000"}, "0000", true},
        {{"9999"}, "9999", false},  {{"12"}, "12", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mnum);
        // Numbers outside the catalogue, such as "9999" or "12", stay hidden even when they are
        // granted.
        EXPECT_EQ(MenuVisibility(c.granted).visible(c.mnum), c.visible);
    }
}

TEST(MenuVisibility, TopMenusWithoutGrantsStayHidden) {
    MenuVisibility v({"0802"});
    for (int top = 0; top < static_cast<int>(menuTree().size()); ++top) {
        // With only "0802" granted, top 8 shows because of that grant, top 0 because of the file
        // menu's exit item, and top 12 because help needs no grant.
        bool expected = top == 0 || top == 8 || top == 12;
        EXPECT_EQ(v.topVisible(top), expected) << menuTree()[top].caption;
    }
    // The help menu is outside the catalogue and always complete.
    for (int i = 0; i < static_cast<int>(menuTree()[12].items.size()); ++i)
        EXPECT_TRUE(v.itemVisible(12, i));
}
