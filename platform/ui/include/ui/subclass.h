// Whether code of the application has taken a window's messages: a window made from a system
// or custom class is driven by its class's own object until an object subclasses or attaches
// it (the framework's "permanent wrapper" test of control managers).
#pragma once

#include "ui/types.h"

namespace ui {

// True when an object subclassed or attached the window, false while only the class's own
// behaviour (or no object) takes its messages, and for a dead handle.
bool IsWindowWrapped(HWND hwnd);

}  // namespace ui
