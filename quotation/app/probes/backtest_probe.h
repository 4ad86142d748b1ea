// Test only: once the client is on line, asks its page frame what the formula library's tester
// asks (an instrument record, the price unit, one instrument's bars with a trading system's lines
// over the local day bars) and writes the answers.
#pragma once

#include <string>

#include "ui/types.h"

// Starts looking for the on-line state; `report` is written once.
void StartBacktestProbe(ui::HWND mainFrame, const std::string& code, const std::string& report);
