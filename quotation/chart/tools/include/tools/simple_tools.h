// The four simple drawing tools: the trend line (a segment), the long line (through both anchors
// from border to border), the rectangle and the up and down arrows.
#pragma once

#include "tools/draw_tool.h"

namespace chart_tools {

class CDrawLTrendLine : public DrawTool {
  public:
    CDrawLTrendLine(const ui::Rect& rect, DrawLineFigure* figure,
                    std::string_view section = "trendline");
    int GetHandleCount() const override { return 2; }
    ui::Point GetHandle(int n) const override;
    int GetHandleCursor(int hit) const override { return CornerCursor(hit); }
    CMathBreakLine Segment(int i) const override;
    void DrawShape(ui::DC* dc) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override {
        return MoveCornerPair(hit, x, y, view);
    }
};

class CDrawLLongLine : public CDrawLTrendLine {
  public:
    CDrawLLongLine(const ui::Rect& rect, DrawLineFigure* figure);
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override {
        return MoveByOffset(hit, x, y, view);
    }
};

class CDrawLRect : public DrawTool {
  public:
    CDrawLRect(const ui::Rect& rect, DrawLineFigure* figure, std::string_view section = "dwrect");
    int GetHandleCount() const override { return 8; }
    ui::Point GetHandle(int n) const override { return BoxHandle(n); }
    int GetHandleCursor(int hit) const override;
    // The edges: 1 top, 3 right, 5 bottom, 7 left.
    CMathBreakLine Segment(int i) const override;
    void DrawShape(ui::DC* dc) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override {
        return MoveBoxHandle(hit, x, y, view);
    }
};

class CDrawLArrow : public CDrawLRect {
  public:
    static constexpr int kWidth = 12;
    static constexpr int kHeight = 18;
    // 30112 the up arrow, any other command the down arrow.
    CDrawLArrow(const ui::Rect& rect, DrawLineFigure* figure, int command);
    bool IsUp() const { return toolCommand == kCmdUpArrow; }
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    void DrawShape(ui::DC*) override {}
    int HitTest(int x, int y, bool startDrag) override;
    int GetHandleCursor(int hit) const override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override {
        return MoveWhole(hit, x, y, view);
    }
    // The filled arrow in the box.
    void DrawArrow(ui::DC* dc);
};

}  // namespace chart_tools
