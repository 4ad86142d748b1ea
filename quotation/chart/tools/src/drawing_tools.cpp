/*
 * Turns menu commands into drawing tool objects and hooks the chart up to them.
 * InstallDrawingTools registers MakeDrawLine and the Gann tool maker, after which the chart can
 * create tools without knowing their classes.
 */
#include "tools/drawing_tools.h"

#include "figures/figure_drawings.h"
#include "tools/arc_tools.h"
#include "tools/fan_tools.h"
#include "tools/gann_tools.h"
#include "tools/parallel_tool.h"
#include "tools/ratio_tools.h"
#include "tools/regression_tools.h"
#include "tools/simple_tools.h"
#include "tools/text_tool.h"

namespace chart_tools {

// The caller owns the new tool. An unknown command gives null, so the result has to be tested. A
// new tool needs its case here as well as its command constant.
std::unique_ptr<CDrawLine> MakeDrawLine(int command, const ui::Rect& r, DrawLineFigure* f) {
    switch (command) {
        case kCmdSpeedLine: return std::make_unique<CDrawLSpeedLine>(r, f);
        case kCmdGannLine: return std::make_unique<CDrawLGannLine>(r, f);
        case kCmdTrendLine: return std::make_unique<CDrawLTrendLine>(r, f);
        case kCmdLongLine: return std::make_unique<CDrawLLongLine>(r, f);
        case kCmdParallelLine: return std::make_unique<CDrawLParallelLine>(r, f);
        case kCmdGoldenLine: return std::make_unique<CDrawLGoldenLine>(r, f);
        case kCmdWaveBandLine: return std::make_unique<CDrawLWaveBandLine>(r, f);
        case kCmdPercentLine: return std::make_unique<CDrawLPercentLine>(r, f);
        case kCmdRegressionLine: return std::make_unique<CDrawLRecursiveLine>(r, f);
        case kCmdRegressionStrip: return std::make_unique<CDrawLRecursiveStrip>(r, f);
        case kCmdRegressionChannel: return std::make_unique<CDrawLRecursiveChunnel>(r, f);
        case kCmdPeriodicLine: return std::make_unique<CDrawLPeriodicLine>(r, f);
        case kCmdFibonacciLine: return std::make_unique<CDrawLFibonacciLine>(r, f);
        case kCmdRect: return std::make_unique<CDrawLRect>(r, f);
        case kCmdArc: return std::make_unique<CDrawLArc>(r, f);
        case kCmdRadiusArc: return std::make_unique<CDrawLRadiusArc>(r, f);
        case kCmdText: return std::make_unique<CDrawLText>(r, f);
        // Both arrow commands share one class, which gets the command passed on to tell them
        // apart.
        case kCmdUpArrow:
        case kCmdDownArrow: return std::make_unique<CDrawLArrow>(r, f, command);
        default: return nullptr;
    }
}

void InstallDrawingTools() {
    SetDrawLineMaker(&MakeDrawLine);
    // The maker's address is handed over; it is a function-local static, so it stays valid until
    // the program ends.
    SetGannToolMaker(&GetGannTools());
}

}  // namespace chart_tools
