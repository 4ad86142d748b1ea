// Test only: once the first page's quote table shows prices, focuses a row and presses Enter as
// a user does, waits for the chart page that opens to show the instrument's bars, and writes
// what it shows and a picture of the main frame.
#pragma once

#include <string>

#include "ui/types.h"

// `report` is written once (then `report`.png beside it); row counts from 1 (the first data row).
void StartChartProbe(ui::HWND mainFrame, int row, const std::string& report);
