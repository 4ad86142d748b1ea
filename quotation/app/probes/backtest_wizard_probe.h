// Test only: once the client is on line, opens the formula library's backtest sheet, walks its
// pages with a trading-system formula, runs it over one instrument and then over three, saves
// each result, and writes what each step showed to FILE (pictures FILE.<step>.png beside it).
#pragma once

#include <string>

#include "ui/types.h"

void StartBacktestWizardProbe(ui::HWND mainFrame, const std::string& report);
