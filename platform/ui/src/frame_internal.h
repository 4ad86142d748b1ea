// Shared between the frame sources.
#pragma once

#include "ui/frame.h"

namespace ui {

// While an MDI frame offers a command to its active child (the child then does not hand it on
// to the frame and the application itself).
void SetFrameRoutedFromParent(const FrameWnd* child);
const FrameWnd* GetFrameRoutedFromParent();

}  // namespace ui
