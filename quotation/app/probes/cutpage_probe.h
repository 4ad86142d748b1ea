// Test only: once the first page's quote table shows prices, opens the chart page of its first
// row with Enter as a user does, then presses Esc on the chart and writes which page each step
// shows, with a picture of the main frame after each.
#pragma once

#include <string>

#include "ui/types.h"

// `report` is written once (then `report`.<step>.png beside it).
void StartCutPageProbe(ui::HWND mainFrame, const std::string& report);
