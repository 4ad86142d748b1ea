// Test only: once on line opens the formula library's alarm manager as the menu does and writes
// its condition rows to `report`. With `start`, starts the alarms and waits for the first hit,
// then writes the hit rows, whether the alarm sound plays and how long the hit took, a picture
// of the manager to `report`.png, and closes the main frame with the manager still open (the
// program ends as a user ends it). Without `start` it writes the rows it finds (the ones kept
// from an earlier run) and closes likewise.
#pragma once

#include <string>

#include "ui/types.h"

void StartConditionAlarmProbe(ui::HWND mainFrame, bool start, const std::string& report);
