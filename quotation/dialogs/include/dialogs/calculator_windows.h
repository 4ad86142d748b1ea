// The frame windows this module makes: the progress windows, the spot investment, futures and
// floating profit calculators, the period ranking and the memo browser. They are laid over the
// program's other frame windows, which keep everything else.
#pragma once

#include <memory>

#include "frame/frame_windows.h"

std::unique_ptr<FrameWindowFactory> WithCalculatorWindows(std::unique_ptr<FrameWindowFactory> others);
