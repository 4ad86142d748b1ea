// The regression tools: a least-squares line through the closes of the bars between the anchors,
// the strip that adds lines through the highest high above and the lowest low below it, and the
// channel, the strip with its outer lines continued to the right. They fit only on K-line
// figures, and only while they are dragged.
#pragma once

#include "tools/draw_tool.h"

namespace chart_tools {

struct DataLine {
    LineDataPoint a;
    LineDataPoint b;
    bool IsZero() const { return a.position == 0 && a.value == 0 && b.position == 0 && b.value == 0; }
};

class CDrawLRecursiveLine : public DrawTool {
  public:
    CDrawLRecursiveLine(const ui::Rect& rect, DrawLineFigure* figure);
    // The fitted line, a copy of the anchors after the last fit.
    DataLine fitted;

    int GetHandleCount() const override { return 2; }
    ui::Point GetHandle(int n) const override;
    int GetHandleCursor(int hit) const override { return CornerCursor(hit); }
    CMathBreakLine Segment(int i) const override;
    void DrawShape(ui::DC* dc) override;
    int MoveRect(const ui::Rect& box, DrawLineView* view) override {
        return MoveRectKeepingSnapshot(box, view);
    }
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override;
    void Serialize(base::Archive& ar) override;
    int ShapeData(double* out) const override;
    virtual void RecalcFit();

  protected:
    CDrawLRecursiveLine(const ui::Rect& rect, DrawLineFigure* figure, std::string_view section);
    // The least-squares fit over the anchors' bars: false when none took place.
    bool Fit(int* first, int* last, double* slope, double* intercept);
};

class CDrawLRecursiveStrip : public CDrawLRecursiveLine {
  public:
    CDrawLRecursiveStrip(const ui::Rect& rect, DrawLineFigure* figure);
    double above = 0;
    double below = 0;
    DataLine upper;
    DataLine lower;

    CMathBreakLine Segment(int i) const override;
    void DrawShape(ui::DC* dc) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override;
    void Serialize(base::Archive& ar) override;
    int ShapeData(double* out) const override;
    void RecalcFit() override;

  protected:
    CDrawLRecursiveStrip(const ui::Rect& rect, DrawLineFigure* figure, std::string_view section);
    // The flag word of the outer lines.
    uint32_t outerFlags_ = 0;
};

class CDrawLRecursiveChunnel : public CDrawLRecursiveStrip {
  public:
    CDrawLRecursiveChunnel(const ui::Rect& rect, DrawLineFigure* figure);
};

}  // namespace chart_tools
