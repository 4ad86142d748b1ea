// Test only: once on line, opens a second page and switches between the two through the main
// frame's page tabs, writing which page each step shows and its picture.
#pragma once

#include <string>

#include "ui/types.h"

void StartTabsProbe(ui::HWND mainFrame, const std::string& report);
