// The frame windows' factory of the quotation program.
#pragma once

#include <memory>

#include "frame/frame_windows.h"

namespace quotation {

std::unique_ptr<FrameWindowFactory> MakeQuotationFrameWindows();

}  // namespace quotation
