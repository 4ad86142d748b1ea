// Test only: once the client is on line, runs the formula library's condition selection twice,
// a formula condition and then the saved combined condition named in the report's request, as a
// user does in its dialog, and writes the result block each run wrote and what the page showed.
#pragma once

#include <string>

#include "ui/types.h"

// `report` is written once (pictures of the dialog beside it).
void StartSelectionProbe(ui::HWND mainFrame, const std::string& combinedName, const std::string& report);
