// Test only: once the main frame is on line, presses F12 ("交易委托") as a user does, then writes
// to `report` when the trading client it started reports its logged-in window (whether the
// docking bar holds it; a picture of the main frame to `report`.png) and when that window
// leaves again, and ends the program.
#pragma once

#include <string>

#include "ui/types.h"

void StartTradeProbe(ui::HWND mainFrame, const std::string& report);
