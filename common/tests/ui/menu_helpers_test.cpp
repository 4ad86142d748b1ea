/*
 * Checks that DeleteMenuItemsFrom removes the tail of a popup menu from a given position and
 * returns how many items went. MenuOf builds the menus, and a table of cases covers positions
 * inside, at and past the end.
 */
#include "common/menu_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/test_driver.h"

namespace {

ui::HMENU MenuOf(int items) {
    ui::HMENU menu = ui::CreatePopupMenu();
    for (int i = 0; i < items; ++i)
        ui::AppendMenu(menu, ui::MF_STRING, 100 + i, "项" + std::to_string(i));
    return menu;
}

TEST(DeleteMenuItemsFrom, DeletesFromTheEndDownToThePosition) {
    ui::test::InitHeadless();
    struct Case {
        int items, from, deleted, left;
    } cases[] = {
        {5, 3, 2, 3},  // items 4 and 3 go
        {5, 7, 0, 5},  // past the end: nothing
        {5, 5, 0, 5},  // at the end: nothing
        {5, 0, 5, 0},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ui::HMENU menu = MenuOf(c.items);
        EXPECT_EQ(DeleteMenuItemsFrom(menu, c.from), c.deleted) << c.items << " from " << c.from;
        EXPECT_EQ(ui::GetMenuItemCount(menu), c.left);
        if (c.left > 0) {
            // Items are numbered from 100, so this shows that the front of the menu survived.
            EXPECT_EQ(ui::GetMenuItemID(menu, 0), 100u);
        }
        ui::DestroyMenu(menu);
    }
    // A zero menu handle counts as nothing deleted.
    EXPECT_EQ(DeleteMenuItemsFrom(0, 0), 0);
}

}  // namespace
