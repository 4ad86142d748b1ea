// Test only: once the first page frame is up, opens from its menu commands the spot investment
// calculator, the futures calculator, the floating profit calculator and the memo browser in
// turn, writes to `report` what each shows (a line per window), takes a picture of each to
// `report`.<name>.png, closes it, and writes "done".
#pragma once

#include <string>

#include "ui/types.h"

void StartCalculatorsProbe(ui::HWND mainFrame, const std::string& report);
