// The pictures of the chart pages, drawn in code and registered under their ids in a module's
// resources: the cursors of the display settings and the strip of formula and region icons.
#pragma once

#include <ui/resources.h>

enum ChartPictureId : ui::UINT {
    kCursorChartZoom = 28541,       // magnifier
    kCursorChartSplitHorz = 28542,  // moving a vertical splitter
    kCursorChartSplitVert = 28543,  // moving a horizontal splitter
    kCursorChartMove = 28544,       // moving an object
    kCursorChartPen = 28545,        // drawing a line
    kCursorChartPick = 28546,       // picking an object
    kCursorTablePoint = 28550,      // a quote table's cell that acts on a click
    kCursorChartCross = 28558,      // cross-hair
    kCursorChartHand = 28559,       // panning
    kBmpChartImageStrip = 28601,    // 119 cells of 16 x 17, mask colour 0x808000
};

inline constexpr int kChartStripCells = 119;
inline constexpr int kChartStripCellWidth = 16;
inline constexpr int kChartStripHeight = 17;

// Registers the pictures in `module`, with the dialog base's pictures the pages share (the
// list drag cursors among them).
void RegisterChartPictures(ui::ResourceModule* module);
