// Test only: the colour schemes of the system settings. Once on line opens a second page, then
// the settings sheet on its colour page, chooses the scheme SCHEME there and confirms; writes the
// share of each open page's pixels in the scheme's background colour before and after, with
// pictures. With SCHEME "-" only notes what the first page shows (the run after a restart).
#pragma once

#include <string>

#include "ui/types.h"

void StartSchemesProbe(ui::HWND mainFrame, const std::string& scheme, const std::string& report);
