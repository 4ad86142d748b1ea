// The page frame's window factory of the quotation program: which piece makes each of the
// frame's program-wide windows.
#pragma once

#include <memory>

class FrameWindowFactory;

namespace quotation {

std::unique_ptr<FrameWindowFactory> MakeQuotationFrameWindows();

}  // namespace quotation
