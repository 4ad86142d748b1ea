// The frame windows' factory of the program (frame/frame_windows.h): which piece makes each
// window the page frame drives.
#pragma once

#include <memory>

class FrameWindowFactory;

std::unique_ptr<FrameWindowFactory> MakeQuotationFrameWindows();
