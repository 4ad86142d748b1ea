// The fan tools: rays from anchor 1. The Gann line draws the box of its anchors with ratio
// divisions, two fans and the diagonal; the speed line the line through both anchors and one
// ray per ratio. Both are open on their right side only.
#pragma once

#include <algorithm>

#include "tools/draw_tool.h"

namespace chart_tools {

class CDrawLGannLine : public DrawTool {
  public:
    CDrawLGannLine(const ui::Rect& rect, DrawLineFigure* figure);
    RatioList ratios{};
    int ShapeData(double* out) const override {
        std::copy(ratios.begin(), ratios.end(), out);
        return kRatioCount;
    }

    int GetHandleCount() const override { return 4 * CountRatios(ratios) + 5; }
    ui::Point GetHandle(int n) const override { return CornerHandle(n); }
    int GetHandleCursor(int hit) const override;
    CMathBreakLine Segment(int i) const override;
    void DrawShape(ui::DC* dc) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override;
    void Serialize(base::Archive& ar) override;

  protected:
    CDrawLGannLine(const ui::Rect& rect, DrawLineFigure* figure, std::string_view section,
                   const RatioList& defaults);
};

class CDrawLSpeedLine : public CDrawLGannLine {
  public:
    CDrawLSpeedLine(const ui::Rect& rect, DrawLineFigure* figure);
    int GetHandleCursor(int hit) const override { return CornerCursor(hit); }
    CMathBreakLine Segment(int i) const override;
    void DrawShape(ui::DC* dc) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override {
        return MoveCornerPair(hit, x, y, view);
    }
};

}  // namespace chart_tools
