// The block dialogs as the program opens them: one installer for the seams the pages keep, and
// the runners the frame's window factory calls.
#pragma once

#include <cstdint>
#include <memory>

#include "frame/frame_windows.h"

namespace ui {
class Window;
}

// Registers the templates in the program's resources, hands the instrument selection to the
// pages' menu commands and page definitions and the common tab pages dialog to the table windows.
void InstallBlockDialogs();

// The block manager modally over parent (none allowed) in the mode; its result.
int RunBlockManagerDialog(ui::Window* parent, int mode);
// The range selection modally over the asking window in the mode; its result.
int RunIncludedStocksDialog(ui::Window* asking, int mode);
int RunBlockCalculationDialog();
int RunBlockBatchDialog();
// The page frame's instrument selection: switch (0x200) or overlay (0x100) for the market class.
int RunFrameInstrumentSelection(ui::Window* frame, uint16_t mode, uint16_t marketFilter);
std::unique_ptr<BlockIncludeDialog> MakeBlockIncludeDialogWindow(ui::Window* parent);
