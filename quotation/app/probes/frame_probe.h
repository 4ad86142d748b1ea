// Test only: once the first page frame is up and maximised, writes to `report` what the main
// frame shows of it (the restore and close buttons on the menu bar), a picture of the whole main
// frame to `report`.png, then presses the bar's restore button and reports the page again.
#pragma once

#include <string>

#include "ui/types.h"

void StartFrameProbe(ui::HWND mainFrame, const std::string& report);
