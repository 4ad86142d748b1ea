// Small helpers for the menus of the quotation client.
#pragma once

#include "ui/menu.h"

// Deletes the items of `menu` from the last one down to `position` (by position) and returns how
// many went; 0 when the position is at or past the end, and 0 for no menu.
int DeleteMenuItemsFrom(ui::HMENU menu, int position);
