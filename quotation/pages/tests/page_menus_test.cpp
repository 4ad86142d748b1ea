/*
 * Checks the menu helpers of a page on real popup menus built in memory: finding an item or
 * sub-menu by its text, filling the indicator menus within their command ids, and flattening a
 * menu tree into a list of entries. Each test builds its own menus and compares positions, ids and
 * texts.
 */
#include "pages/page_menus.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ui/menu.h"
#include "ui/test_driver.h"

namespace {

// The headless ui is set up once, ahead of the first test, because the tests create menus.
class PageMenusTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
};

TEST_F(PageMenusTest, ItemsAreFoundByTheirText) {
    ui::Menu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(ui::MF_STRING, 30020, "返回\tEsc");
    ui::Menu blocks;
    blocks.CreatePopupMenu();
    blocks.AppendMenu(ui::MF_STRING, 26258, "自选板块");
    // Detach hands the popup over to the outer menu, so the local object no longer owns it. The
    // spaces, dots and shortcut in the text are there to make the lookups work for their match.
    menu.AppendMenu(ui::MF_POPUP, std::uintptr_t(blocks.Detach()), "  加入到板块...\tCtrl+Z ");
    menu.AppendMenu(ui::MF_STRING, 30007, "全屏显示");
    EXPECT_EQ(FindMenuItemByText(menu, "加入到板块", true, false), 1);
    EXPECT_EQ(FindMenuItemByText(menu, "全屏显示", true, false), 2);
    // The answer is the position within the sub-menu, not the position 1 of the popup that holds
    // it.
    EXPECT_EQ(FindMenuItemByText(menu, "自选板块", false, true), 0);  // inside the sub-menu
    EXPECT_EQ(FindMenuItemByText(menu, "没有", false, true), -1);
    EXPECT_EQ(FindSubMenuByText(menu, "加入到板块"), nullptr);  // equality only
    // Equality still overlooks the spaces at both ends and the case of the letters, but the dots
    // and the shortcut have to be given.
    EXPECT_NE(FindSubMenuByText(menu, "加入到板块...\tctrl+z"), nullptr);
}

TEST_F(PageMenusTest, IndicatorIdsStayInTheirRanges) {
    std::vector<std::pair<std::string, std::string>> indicators;
    for (int i = 0; i < 45; ++i) indicators.push_back({"MA" + std::to_string(i), "均线"});
    ui::Menu common;
    common.CreatePopupMenu();
    FillCommonIndicatorMenu(&common, indicators);
    ASSERT_EQ(common.GetMenuItemCount(), kMaxCommonIndicators);
    EXPECT_EQ(common.GetMenuItemID(kMaxCommonIndicators - 1), 28856u);
    // Columns hold 15 items: position 14 ends the first and position 15 opens the second.
    EXPECT_TRUE(common.GetMenuState(15, ui::MF_BYPOSITION) & ui::MF_MENUBARBREAK);
    EXPECT_FALSE(common.GetMenuState(14, ui::MF_BYPOSITION) & ui::MF_MENUBARBREAK);
    std::string text;
    common.GetMenuString(0, text, ui::MF_BYPOSITION);
    EXPECT_EQ(text, "MA0 均线");

    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i) names.push_back("组合" + std::to_string(i));
    ui::Menu unions;
    unions.CreatePopupMenu();
    FillIndicatorCombinationMenu(&unions, names);
    // One other item stands ahead of the combinations, so the last of them is at position
    // kMaxIndicatorCombinations.
    ASSERT_EQ(unions.GetMenuItemCount(), 1 + kMaxIndicatorCombinations);
    EXPECT_EQ(unions.GetMenuItemID(kMaxIndicatorCombinations), 28877u);
    // 28877 gives index 19, which puts index 0 at 28858. 28878 would be index 20, beyond the
    // menu's range although 25 names exist, and 28860 is index 2, too high for a list of two.
    EXPECT_EQ(IndicatorCombinationIndex(28877, 25), 19);
    EXPECT_EQ(IndicatorCombinationIndex(28878, 25), -1);
    EXPECT_EQ(IndicatorCombinationIndex(28860, 2), -1);
}

TEST_F(PageMenusTest, FlattenedMenusKeepOrderParentsAndWholeCharacters) {
    ui::Menu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(ui::MF_STRING | ui::MF_GRAYED, 29805, "备忘录...");
    menu.AppendMenu(ui::MF_SEPARATOR, 0, std::string());
    ui::Menu look;
    look.CreatePopupMenu();
    look.AppendMenu(ui::MF_STRING | ui::MF_GRAYED, 28403, "分时走势");
    // 40 two-byte characters: cut to 31 whole ones in 63 bytes.
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "量";
    look.AppendMenu(ui::MF_STRING, 28404, longText);
    menu.AppendMenu(ui::MF_POPUP, std::uintptr_t(look.Detach()), "查看");
    std::vector<OutMenuInfo> entries;
    ASSERT_TRUE(CollectMenuEntries(&entries, &menu, 0, true));
    ASSERT_EQ(entries.size(), 4u);  // the greyed top item is left out, the inner one kept
    EXPECT_STREQ(entries[0].text, "-");
    EXPECT_EQ(int(entries[0].id), 0);
    EXPECT_STREQ(entries[1].text, "查看");
    EXPECT_EQ(int(entries[1].id), -1);
    EXPECT_EQ(int(entries[1].parent), -1);
    EXPECT_EQ(int(entries[2].id), 28403);
    // The popup is entry 1 of the list but third in the menu, because the greyed item that was
    // left out still counts.
    EXPECT_EQ(int(entries[2].parent), 3);
    // A 63rd byte would be the first half of the 32nd character, so the text ends at 62.
    EXPECT_EQ(std::strlen(entries[3].text), 62u);
    EXPECT_FALSE(CollectMenuEntries(&entries, nullptr, 0, false));
}

}  // namespace
