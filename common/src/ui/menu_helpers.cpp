/*
 * Cuts a menu down to its first entries, deleting from the bottom up so that positions still to
 * visit do not shift.
 */
#include "common/menu_helpers.h"

int DeleteMenuItemsFrom(ui::HMENU menu, int position) {
    if (menu == 0 || position < 0) return 0;
    const int count = ui::GetMenuItemCount(menu);
    int deleted = 0;
    for (int i = count - 1; i >= position; --i) {
        if (ui::DeleteMenu(menu, static_cast<ui::UINT>(i), ui::MF_BYPOSITION)) ++deleted;
    }
    return deleted;
}
