// The star chart's axis choices in its chart menu.
#pragma once

#include "ui/menu.h"

// Replaces each axis placeholder (29190 "X可选", 29211 "Y可选") in the sub-menus of `menu` by up
// to 20 entries, one for each field the profile's "星空图X" / "星空图Y" offers under its
// command; a placeholder with no field to offer stays. Menus without them are left alone.
void FillStarAxisMenus(ui::Menu* menu);
