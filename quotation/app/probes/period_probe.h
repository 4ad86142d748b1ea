// Test only: once the first page's quote table shows prices, opens the chart page of its first
// row with Enter, then chooses the five-minute period as the chart menu does (the command to
// the main window) and writes the period the chart shows before and after, with pictures.
#pragma once

#include <string>

#include "ui/types.h"

// `report` is written once (then `report`.<step>.png beside it).
void StartPeriodProbe(ui::HWND mainFrame, const std::string& report);
