// What every user drawing tool shares on top of the drawing-line base: its screen segments
// (extended on open sides and clipped to the plot), the hit test of handles and segments, the
// drag kinds, its settings section and the property sheet, and access to the figure's view.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "chart/user_line_base.h"
#include "tools/line_geometry.h"

class CQXView;
class CQXMinuteFigure;

namespace chart_tools {

// The drawing commands of the tools.
enum ToolCommand : int {
    kCmdSpeedLine = 30095,
    kCmdGannLine = 30096,
    kCmdTrendLine = 30097,
    kCmdLongLine = 30098,
    kCmdParallelLine = 30099,
    kCmdGoldenLine = 30100,
    kCmdWaveBandLine = 30101,
    kCmdPercentLine = 30102,
    kCmdRegressionLine = 30103,
    kCmdRegressionStrip = 30104,
    kCmdRegressionChannel = 30105,
    kCmdPeriodicLine = 30106,
    kCmdFibonacciLine = 30107,
    kCmdRect = 30108,
    kCmdArc = 30109,
    kCmdRadiusArc = 30110,
    kCmdText = 30111,
    kCmdUpArrow = 30112,
    kCmdDownArrow = 30113,
};

inline constexpr int kRatioCount = 12;
// A number of a stored drawing as an integer, truncated and kept within a billion either way.
inline int ToInt(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(v < -1e9 ? -1e9 : v > 1e9 ? 1e9 : v);
}
using RatioList = std::array<double, kRatioCount>;
// The number of positive entries.
int CountRatios(const RatioList& ratios);

// The view option that hides the labels of the horizontal ratio lines.
inline constexpr uint32_t kViewOptionNoLineLabels = 0x200000;

// What the property sheet edits and hands back.
struct LineProperties {
    int32_t penStyle = 0;
    int32_t penWidth = 1;
    uint32_t colour = 0;
};
// The property sheet "属性" of a drawing: edits the pen in place; true when confirmed.
class LinePropertySheet {
  public:
    virtual ~LinePropertySheet() = default;
    virtual bool Edit(std::string_view section, LineProperties* properties) = 0;
};
// The process's sheet (set with the tools); null: double clicks open nothing.
void SetLinePropertySheet(LinePropertySheet* sheet);
LinePropertySheet* GetLinePropertySheet();

// The repaints of a tool that moves on its own (not in a drag of the figure's).
class FigureRepaintSide : public DrawLineView {
  public:
    explicit FigureRepaintSide(CDrawLine* line) : line_(line) {}
    void Repaint(const ui::Rect& area) override {
        if (line_->figure) line_->figure->Repaint(area);
    }

  private:
    CDrawLine* line_;
};

class DrawTool : public CDrawLine {
  public:
    DrawTool(const ui::Rect& rect, DrawLineFigure* figure, std::string_view section);

    std::string_view Section() const { return section_; }

    // The screen segment i of the tool, extended and clipped; empty for none.
    virtual CMathBreakLine Segment(int i) const = 0;
    // The screen segment of two data points: open ends (flag 0x1000 the first, 0x2000 the
    // second) reach the plot's border; an end outside the plot is cut back to it; empty when
    // neither end lies in the plot.
    CMathBreakLine MakeSegment(const LineDataPoint& a, const LineDataPoint& b,
                               uint32_t flags) const;

    bool GetSegment(LineSegment* out, int n) const override;
    int HitTest(int x, int y, bool startDrag) override;
    void OnDblClkHandle(int hit) override;

    // The view the tool's figure is shown in, or null.
    CQXView* View() const;
    CQXMinuteFigure* Figure() const;

    // The numbers besides the anchors, box and style that the tool's shape follows (its ratios,
    // fitted lines): at most kShapeData, the count given back.
    static constexpr int kShapeData = 16;
    virtual int ShapeData(double* /*out*/) const { return 0; }

  protected:
    // Tools whose handles and segments follow from their anchors, box, style and ratios alone
    // keep them between hit tests while those stay as they are.
    void SetShapeCached(bool cached) { shapeCached_ = cached; }
    // Whether a handle point lies within 3 pixels of the point (borders included).
    static bool NearHandle(ui::Point handle, ui::Point p);
    // The box after a drag step of a corner (1 and 2) or of the whole box (negative); false for
    // another hit code.
    bool CornerPairBox(int hit, int x, int y, ui::Rect* box);
    // Moves the box by the mouse's movement since the last mouse point, which becomes the point.
    void OffsetByDrag(ui::Rect* box, int x, int y);
    // The drag kinds: both corners or the whole box ...
    int MoveCornerPair(int hit, int x, int y, DrawLineView* view);
    // ... corners, or the box put at the point less the click offset ...
    int MoveByOffset(int hit, int x, int y, DrawLineView* view);
    // ... the eight handles of the box ...
    int MoveBoxHandle(int hit, int x, int y, DrawLineView* view);
    // ... or only the whole box, for every handle.
    int MoveWhole(int hit, int x, int y, DrawLineView* view);
    // Takes the anchors from the box without the scale snapshot.
    int MoveRectKeepingSnapshot(const ui::Rect& box, DrawLineView* view);
    // Draws the segment from its first to its second point.
    static void DrawSegment(ui::DC* dc, const CMathBreakLine& s);
    // Selects a pen through the print-aware context when there is one.
    static ui::HGDIOBJ SelectPen(ui::DC* dc, ui::HPEN pen);
    // Handles 1 and 2: the box's corners; others (-1, -1).
    ui::Point CornerHandle(int n) const;
    // The eight handles of the box.
    ui::Point BoxHandle(int n) const;
    void SerializeRatios(base::Archive& ar, RatioList* ratios);
    LineDataPoint A() const { return points[0]; }
    LineDataPoint B() const { return points[1]; }
    // The cursors of two-handle tools: 1 and 2 the corner arrows, negative the move.
    static int CornerCursor(int hit);

  private:
    struct ShapeKey {
        ui::Point a, b;
        ui::Rect axis, box;
        uint32_t style = 0;
        LineDataPoint points[2];
        bool current = false;
        int count = 0;
        double data[kShapeData] = {};
        bool SameAs(const ShapeKey& o) const;
    };
    struct CachedSegment {
        CMathBreakLine line;
        ui::Rect reach;  // where a point can hit it
    };
    // Makes the cache current; false when the tool has no figure.
    bool RefreshShape();
    ShapeKey MakeShapeKey() const;
    std::string_view section_;
    bool shapeCached_ = false;
    bool shapeValid_ = false;
    ShapeKey shapeKey_;
    std::vector<ui::Point> handles_;
    std::vector<CachedSegment> segments_;
    ui::Rect reach_;  // all handles and segments
};

}  // namespace chart_tools
