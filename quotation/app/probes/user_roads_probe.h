// Test only: roads a new user takes through the running program, each a named scenario of
// steps (open an instrument's page twice, a context-menu command, pages kept over a restart,
// ...); every step writes what the user sees to the report and pictures beside it.
#pragma once

#include <string>

#include "ui/types.h"

void StartUserRoadsProbe(ui::HWND mainFrame, const std::string& scenario, const std::string& report);
