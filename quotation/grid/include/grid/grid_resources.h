// The strings of the grid in a resource module: the names of the built-in columns (string id =
// column id) and the profile names of the grid sizes.
#pragma once

#include "ui/resources.h"

void RegisterGridResources(ui::HINSTANCE module);
