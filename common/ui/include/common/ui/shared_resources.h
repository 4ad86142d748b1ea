// Everything the dialog base and the shared controls draw with or build from: their pictures, the
// print preview's bar and the path dialog. Each module that shows them registers them once into
// its own resources at start-up.
#pragma once

#include <ui/resources.h>

void RegisterCommonUiResources(ui::ResourceModule* module);
