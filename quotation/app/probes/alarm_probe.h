// Test only: the quote alarm as a user sets it up and sees it fire. Mode "set": once on line,
// opens "预警设置" by its menu command, adds AU9999 through the keyboard wizard's choice, gives
// it an upper break price of 1 in the break-price dialog, ticks "触发时弹出预警对话框", OK; then
// switches the alarm on by its menu command and waits for the alarm list window to show a hit
// of the simulator's pushes. Mode "check" (a later run): reports the alarm instruments as they
// were loaded, switches the alarm on and waits for a hit. Writes what it saw to `report`,
// pictures to report.<step>.png.
#pragma once

#include <string>

#include "ui/types.h"

void StartAlarmProbe(ui::HWND mainFrame, const std::string& mode, const std::string& report);
