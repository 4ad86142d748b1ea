// The side quote tables of a chart page's right side as the program installs them.
#pragma once

#include "regions/side_forms.h"

namespace chart_forms {

// The maker of the right-bottom panels' quote tables.
SideFormMaker& GetSideFormTables();
// Installs it as the panels' maker.
void InstallSideForms();

}  // namespace chart_forms
