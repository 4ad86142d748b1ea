// Test only: once the client is on line, types a text on the active page, writes what the
// formula library and its keyboard wizard made of it, and a picture of the wizard over the
// main frame, then presses Enter and writes which instrument the page took.
#pragma once

#include <string>

#include "ui/types.h"

// Starts looking for the on-line state; `report` is written once (then `report`.png beside it).
void StartWizardProbe(ui::HWND mainFrame, const std::string& text, const std::string& report);
