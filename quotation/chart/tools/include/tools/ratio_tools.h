// The ratio line tools: vertical lines at periods (periodic, Fibonacci) and horizontal lines at
// ratios of a price range (percent, wave band, golden section). All are open on both sides, so
// every line spans the plot; their ratio lists come from their settings sections.
#pragma once

#include <algorithm>

#include "tools/draw_tool.h"

namespace chart_tools {

// Vertical lines at x1, x2 and x1 + (x2 - x1) * r for the entries from the second on.
class CDrawLPeriodicLine : public DrawTool {
  public:
    CDrawLPeriodicLine(const ui::Rect& rect, DrawLineFigure* figure);
    RatioList ratios{};
    int ShapeData(double* out) const override {
        std::copy(ratios.begin(), ratios.end(), out);
        return kRatioCount;
    }

    int GetHandleCount() const override { return CountRatios(ratios); }
    ui::Point GetHandle(int n) const override { return CornerHandle(n); }
    int GetHandleCursor(int hit) const override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    CMathBreakLine Segment(int i) const override;
    void DrawShape(ui::DC* dc) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override {
        return MoveCornerPair(hit, x, y, view);
    }
    void Serialize(base::Archive& ar) override;

  protected:
    CDrawLPeriodicLine(const ui::Rect& rect, DrawLineFigure* figure, std::string_view section,
                       const RatioList& defaults);
    // The label of line i, empty for none.
    virtual std::string LabelOf(int i) const;
};

// One bar per period: lines at the Fibonacci bar counts after anchor 1.
class CDrawLFibonacciLine : public CDrawLPeriodicLine {
  public:
    CDrawLFibonacciLine(const ui::Rect& rect, DrawLineFigure* figure);
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override;

  protected:
    std::string LabelOf(int i) const override;
};

// Horizontal lines at y1, y2 and y1 + r * (y2 - y1), with ratio handles on the diagonal.
class CDrawLPercentLine : public DrawTool {
  public:
    CDrawLPercentLine(const ui::Rect& rect, DrawLineFigure* figure);
    RatioList ratios{};
    int ShapeData(double* out) const override {
        std::copy(ratios.begin(), ratios.end(), out);
        return kRatioCount;
    }

    int GetHandleCount() const override { return CountRatios(ratios) + 3; }
    ui::Point GetHandle(int n) const override;
    int GetHandleCursor(int hit) const override;
    CMathBreakLine Segment(int i) const override;
    void DrawShape(ui::DC* dc) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override;
    void Serialize(base::Archive& ar) override;

  protected:
    CDrawLPercentLine(const ui::Rect& rect, DrawLineFigure* figure, std::string_view section,
                      const RatioList& defaults);
    // Where on the diagonal the line of ratio r crosses it; (-1, -1) when it does not.
    ui::Point RatioHandle(double r) const;
    bool LabelsShown() const;
    // Lines 1 to `lines` with their labels before (or after) the line.
    void DrawLines(ui::DC* dc, int lines, bool labelFirst, const char* format, double scale);
    // The first ratio handle's number (4, the golden line 3).
    int firstRatioHandle_ = 4;
};

class CDrawLWaveBandLine : public CDrawLPercentLine {
  public:
    CDrawLWaveBandLine(const ui::Rect& rect, DrawLineFigure* figure);
    void DrawShape(ui::DC* dc) override;
};

class CDrawLGoldenLine : public CDrawLPercentLine {
  public:
    CDrawLGoldenLine(const ui::Rect& rect, DrawLineFigure* figure);
    int GetHandleCount() const override { return CountRatios(ratios) + 2; }
    int GetHandleCursor(int hit) const override;
    void DrawShape(ui::DC* dc) override;
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override;
};

}  // namespace chart_tools
