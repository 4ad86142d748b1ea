// Test only: once the first page's quote table shows prices, opens the chart page of a row with
// Enter, puts the K-line's cursor on a past day with Left and enters it, then writes what the
// history window shows, steps it back a day with Page Up and hides it with Esc, with pictures of
// the history window.
#pragma once

#include <string>

#include "ui/types.h"

// `report` is written once (pictures `report`-*.png beside it); row counts from 1.
void StartDayReviewProbe(ui::HWND mainFrame, int row, const std::string& report);
