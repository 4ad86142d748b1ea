// Test only: once on line, works the block dialogs as a user does: a new block made in the block
// manager gets an instrument, the page shows the block's table, a second instrument added in the
// manager shows in that table at once, and the instrument selection opens from the page frame.
#pragma once

#include <string>

#include "ui/types.h"

void StartBlocksProbe(ui::HWND mainFrame, const std::string& report);
