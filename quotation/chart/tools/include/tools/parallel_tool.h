// The parallel line: a main line through both anchors and a parallel through a third handle the
// user drags to any distance, with further parallels at ratios of that distance.
#pragma once

#include "tools/draw_tool.h"

namespace chart_tools {

class CDrawLParallelLine : public DrawTool {
  public:
    static constexpr int kDefaultDistance = 20;
    CDrawLParallelLine(const ui::Rect& rect, DrawLineFigure* figure);
    RatioList ratios{};
    // Signed pixels of the parallel from the main line.
    int32_t distance = kDefaultDistance;
    // Where the parallel's handle was last placed, in data coordinates; (-1, -1) until then.
    LineDataPoint handlePoint{-1, -1};

    int GetHandleCount() const override { return CountRatios(ratios) + 3; }
    ui::Point GetHandle(int n) const override;
    int GetHandleCursor(int hit) const override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    CMathBreakLine Segment(int i) const override;
    void DrawShape(ui::DC* dc) override;
    int MoveRect(const ui::Rect& box, DrawLineView* view) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override;
    int OnViewKeyDown(int key, bool ctrl, DrawLineView* view) override;
    void Serialize(base::Archive& ar) override;
    int ShapeData(double* out) const override;

  private:
    CMathLine MainLine() const;
    CMathLine Perpendicular() const;
};

}  // namespace chart_tools
