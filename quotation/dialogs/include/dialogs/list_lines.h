// Moving a line of a list box one place up or down with its item data, as the indicator pages
// order their lines.
#pragma once

#include "ui/controls.h"

// Exchanges the selected line with the one above (`up`) or below, and selects it where it went;
// false when there is no selection or it is already first (last).
bool MoveListLine(ui::ListBox& list, bool up);
