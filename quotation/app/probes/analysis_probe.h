// Test only: once on line makes the user block "贵金属" of three gold instruments, opens the
// formula library's block statistics, runs its columns over the local day bars and writes the
// rows to `report` (picture `report`.statistics.png), double-clicks the first row's first
// column cell and writes the chart window's member lines (picture `report`.chart.png), then
// opens the linkage analysis and writes its columns and rows (picture `report`.linkage.png),
// and closes the program.
#pragma once

#include <string>

#include "ui/types.h"

void StartAnalysisProbe(ui::HWND mainFrame, const std::string& report);
