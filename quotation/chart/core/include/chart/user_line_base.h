// The base of every user drawing tool on a chart figure: the tool's pen, its two anchor points in
// data coordinates, the open ends that reach to the plot's edge, the keyboard nudge step, and
// drawing, hit testing, moving, saving and per-tool profile defaults.
//
// The drawing-object fields it stands on (rectangle, style word) and the figure and view it is
// drawn in are given here as the narrow interfaces it needs; the drawing-object base and the
// figure are built with the chart object model and the figures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/types.h"

namespace base {
class Archive;
}

class CDrawLine;

// One anchor point: a data position and a value.
struct LineDataPoint {
    double position = 0;
    double value = 0;
};

// A straight segment between two screen points; `empty` means nothing is drawn.
struct LineSegment {
    ui::Point a;
    ui::Point b;
    bool empty = true;
};
// Whether the point lies within 3 pixels of the segment (outside both its x and its y range it
// never does).
bool SegmentHit(const LineSegment& segment, ui::Point p);
// The points (at most two) where the infinite line through a and b crosses the rectangle's edges.
int IntersectLineWithRect(ui::Point a, ui::Point b, const ui::Rect& rect, ui::Point out[2]);

// What a drawing asks of the figure it belongs to.
class DrawLineFigure {
  public:
    virtual ~DrawLineFigure() = default;
    virtual LineDataPoint ScreenToDataPoint(ui::Point p) = 0;
    virtual ui::Point DataPointToScreen(const LineDataPoint& d) = 0;
    // The figure's current high and low value.
    virtual void GetValueRange(double* high, double* low) const = 0;
    virtual ui::Rect GetPlotRect() const = 0;
    virtual ui::Rect GetAxisRect() const = 0;
    virtual bool IsCurrentDrawing(const CDrawLine* line) const = 0;
    virtual void Repaint(const ui::Rect& area) = 0;
};

// What a drawing asks of the view it is moved in.
class DrawLineView {
  public:
    virtual ~DrawLineView() = default;
    virtual void Repaint(const ui::Rect& area) = 0;
};

// Style bits of the drawing-object style word.
enum DrawLineStyle : uint32_t {
    kLineMarkHandles = 0x4,
    kLineHidden = 0x8,
    kLineLeftOpen = 0x1000,
    kLineRightOpen = 0x2000,
};

class CDrawLine {
  public:
    // With a figure, the anchor points are taken from the rectangle.
    CDrawLine(const ui::Rect& rect, DrawLineFigure* figure);
    virtual ~CDrawLine() = default;

    // ---- the drawing-object fields ----
    ui::Rect rect;  // (left, top) start point, (right, bottom) end point; not normalised
    uint32_t style = 0x1 | 0x2 | kLineMarkHandles;

    // ---- the line's own fields ----
    DrawLineFigure* figure = nullptr;
    int32_t penStyle = ui::PS_SOLID;
    int32_t penWidthX = 1;
    int32_t penWidthY = 0;
    ui::COLORREF colour = 0x0000FF;
    ui::Point lastHit{-1, -1};
    ui::Point dragOffset{-1, -1};
    LineDataPoint points[2];
    int32_t nudgeStep = 4;
    char toolText[32] = {};
    int32_t transient = 0;
    int32_t toolCommand = 0;
    int32_t valueHigh = 0;
    int32_t valueLow = 0;

    virtual int GetHandleCount() const { return 2; }
    virtual ui::Point GetHandle(int n) const;
    ui::Rect GetHandleRect(int n) const;
    void GetDisplayRect(ui::Rect* out) const;

    virtual void Draw(ui::DC* dc, const ui::Rect& clip);
    virtual void DrawTracker(ui::DC* dc, int state, const ui::Rect& clip);
    // A handle number, the negative number of a segment hit, or 0.
    virtual int HitTest(int x, int y, bool startDrag);
    virtual bool Intersects(const ui::Rect& area) const;
    virtual int MoveRect(const ui::Rect& newRect, DrawLineView* view);
    // Arrow keys move the line (with Ctrl only its end point); "+" and "-" change the step.
    virtual int OnViewKeyDown(int key, bool ctrl, DrawLineView* view);
    // One step of a drag with the hit code of HitTest: handle 1 moves the start point, any other
    // code the end point. 1 when the line moved.
    virtual int MoveHandleTo(int hit, int x, int y, DrawLineView* view);
    // The cursor of a hit code (a system cursor id), 0 for the figure's own.
    virtual int GetHandleCursor(int /*hit*/) const { return 0; }
    // A double click on the line or its "属性" command.
    virtual void OnDblClkHandle(int /*hit*/) {}
    // The drawing-object fields come first, written by the base (`SerializeBase`).
    virtual void Serialize(base::Archive& ar);
    virtual void SerializeBase(base::Archive&) {}

    virtual bool GetSegment(LineSegment* out, int n) const = 0;
    virtual void DrawShape(ui::DC* dc) = 0;
    // The shape in the inverse of the background with an exclusive-or pen (style 5: the tool's).
    virtual void DrawXor(ui::DC* dc, int penStyleOr5);

    void ReadLineSettings(std::string_view section);
    int WriteLineSettings(std::string_view section);
    void ReadPercentValues(std::string_view section, double* values, int count);
    void WritePercentValues(std::string_view section, const double* values, int count);

    // The screen segment of two data points within the figure's axis rectangle, open ends
    // extended to its edges.
    LineSegment GetExtendedSegment(const LineDataPoint& d1, const LineDataPoint& d2,
                                   uint32_t styleBits) const;

  protected:
    void TakeDataPoints();
};
