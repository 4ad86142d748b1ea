// The drawing tools of the charts as the program installs them: the maker of a tool by its
// drawing command, and the installer of the figures' tool maker and the Gann region's maker.
#pragma once

#include <memory>

#include "chart/user_line_base.h"
#include "ui/types.h"

namespace chart_tools {

// The tool of a drawing command (30095 to 30113), null for another command.
std::unique_ptr<CDrawLine> MakeDrawLine(int command, const ui::Rect& rect, DrawLineFigure* figure);

// Installs the drawing-line maker of the figures and the Gann tools of the Gann region.
void InstallDrawingTools();

}  // namespace chart_tools
