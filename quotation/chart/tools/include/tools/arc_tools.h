// The arc tools: half an axis-parallel ellipse from anchor 1 with anchor 2 at its apex, and the
// radius arc, a line from anchor 1 to anchor 2 with semicircles at ratios of that radius.
#pragma once

#include "tools/draw_tool.h"

namespace chart_tools {

class CDrawLArc : public DrawTool {
  public:
    CDrawLArc(const ui::Rect& rect, DrawLineFigure* figure);
    int GetHandleCount() const override { return 2; }
    ui::Point GetHandle(int n) const override { return CornerHandle(n); }
    int GetHandleCursor(int hit) const override { return CornerCursor(hit); }
    CMathBreakLine Segment(int i) const override;
    void DrawShape(ui::DC* dc) override;
    int HitTest(int x, int y, bool startDrag) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override {
        return MoveCornerPair(hit, x, y, view);
    }
};

class CDrawLRadiusArc : public DrawTool {
  public:
    CDrawLRadiusArc(const ui::Rect& rect, DrawLineFigure* figure);
    RatioList ratios{};
    // Pixels between the box's corners after the last drag; kept and saved.
    double radius = 1.0;

    int GetHandleCount() const override { return CountRatios(ratios) + 3; }
    ui::Point GetHandle(int n) const override { return CornerHandle(n); }
    int GetHandleCursor(int hit) const override { return CornerCursor(hit); }
    CMathBreakLine Segment(int i) const override;
    void DrawShape(ui::DC* dc) override;
    int HitTest(int x, int y, bool startDrag) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override;
    void Serialize(base::Archive& ar) override;
};

}  // namespace chart_tools
