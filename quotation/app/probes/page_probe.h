// Test only: once the first pages are up, optionally makes a new page named `name` through the
// page-naming dialog (a picture of the dialog to `report`.dialog.png), then writes the open
// pages (title, entry name, which is active) to `report` and a picture of the main frame to
// `report`.png.
#pragma once

#include <string>

#include "ui/types.h"

void StartPageProbe(ui::HWND mainFrame, const std::string& name, const std::string& report);
