// Test only: once the first page's quote table shows prices, opens the chart page of a row with
// Enter as a user does, then zooms the K-line with the Up key, turns to the next instrument with
// the mouse wheel, switches to the intraday trend with F5 and puts its cursor on a minute with a
// click and the Left key, writing what each step shows and pictures of the main frame.
#pragma once

#include <string>

#include "ui/types.h"

// `report` is written once (pictures `report`-*.png beside it); row counts from 1.
void StartChartInputProbe(ui::HWND mainFrame, int row, const std::string& report);
