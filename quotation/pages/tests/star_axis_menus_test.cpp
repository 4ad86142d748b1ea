// The star chart menu's axis sub-menus offer the profile's fields in place of the placeholders.
#include "pages/star_axis_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/app_profile.h"
#include "common/app_directory.h"
#include "pages_fixture.h"
#include "ui/menu.h"

namespace pagestest {
namespace {

using StarAxisMenusTest = PagesTest;

std::vector<std::pair<ui::UINT, std::string>> Items(const ui::Menu& menu) {
    std::vector<std::pair<ui::UINT, std::string>> items;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        std::string text;
        menu.GetMenuString(ui::UINT(i), text, ui::MF_BYPOSITION);
        items.emplace_back(menu.GetMenuItemID(i), text);
    }
    return items;
}

ui::Menu* SubMenuWith(ui::Menu* menu, const std::string& text) {
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        std::string t;
        menu->GetMenuString(ui::UINT(i), t, ui::MF_BYPOSITION);
        if (t == text) return menu->GetSubMenu(i);
    }
    return nullptr;
}

// Entries reading 0 or naming no field are left out, the last command (29209) counts; a section
// without fields keeps its placeholder.
TEST_F(StarAxisMenusTest, ThePlaceholdersGiveWayToTheProfilesFields) {
    base::AppProfile* profile = GetApplicationProfile();
    profile->WriteProfileInt("星空图X", "29190", 11151);
    profile->WriteProfileInt("星空图X", "29191", 0);
    profile->WriteProfileInt("星空图X", "29192", 1);  // no such field
    profile->WriteProfileInt("星空图X", "29193", 11174);
    profile->WriteProfileInt("星空图X", "29209", 10049);
    profile->WriteProfileInt("星空图X", "29210", 10050);  // beyond the 20 entries
    ui::Menu bar;
    ASSERT_TRUE(bar.LoadMenu(26039));
    ui::Menu* menu = bar.GetSubMenu(0);
    ASSERT_NE(menu, nullptr);
    FillStarAxisMenus(menu);
    ui::Menu* x = SubMenuWith(menu, "选择X轴");
    ui::Menu* y = SubMenuWith(menu, "选择Y轴");
    ASSERT_TRUE(x && y);
    using Item = std::pair<ui::UINT, std::string>;
    EXPECT_EQ(Items(*x), (std::vector<Item>{{29190, "总股本(万)"}, {29193, "固定资产"}, {29209, "现价"}}));
    EXPECT_EQ(Items(*y), (std::vector<Item>{{29211, "Y可选"}}));

    // A menu without the placeholders stays as it was.
    ui::Menu other;
    ASSERT_TRUE(other.LoadMenu(24601));
    const auto before = Items(*other.GetSubMenu(0));
    FillStarAxisMenus(other.GetSubMenu(0));
    EXPECT_EQ(Items(*other.GetSubMenu(0)), before);
}

}  // namespace
}  // namespace pagestest
