// What a drag group asks of the chart figures it holds: the scale and its flag word, scrolling of
// technical panes, the pane's current indicator and the figure's option word. The figures
// implement this next to their CQXBase root; a member without it has none of these.
#pragma once

#include <cstdint>

class CQXView;
class CExpression;

// The price scale of a figure.
class FigureScale {
  public:
    virtual ~FigureScale() = default;
    virtual uint32_t GetFlags() const = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    virtual void SetScaleKind(int kind) = 0;
    // Back to the scale computed from the figure's data.
    virtual void Reset() = 0;
};

// Option-word bit flipped for a whole group; the formula flag of the same value marks formulas
// drawn over the main chart.
inline constexpr uint16_t kFigureOptionFlag8 = 0x0008;
inline constexpr int32_t kFormulaOverMainChart = 0x0008;

// Commands a drag group passes on to its technical panes when they scroll.
enum class FigureScrollCommand : int {
    None = 0,
    FirstIndex = 7,   // every pane follows the first visible index
    ShiftFree = 8,    // panes that are not overlays shift their free scales
    ShiftOther = 11,  // as ShiftFree, for the second shift command
};

class ChartFigure {
  public:
    virtual ~ChartFigure() = default;
    // The figure's scale, null when it has none.
    virtual FigureScale* GetScale() { return nullptr; }
    // An intraday (minute) figure.
    virtual bool IsMinuteFigure() const { return false; }
    // A technical pane, and whether it is drawn over another pane.
    virtual bool IsTechKLine() const { return false; }
    virtual bool IsOverlay() const { return false; }
    virtual void ScrollTo(CQXView*, intptr_t /*argument*/, FigureScrollCommand) {}
    // The formula of the pane's current indicator, null when none.
    virtual const CExpression* GetCurrentFormula() const { return nullptr; }
    // The first data field of the pane's current indicator object (its kind bits); false when
    // the pane has no indicator.
    virtual bool GetIndicatorKind(uint32_t* /*kind*/) const { return false; }
    virtual uint16_t GetOptionWord() const { return 0; }
    virtual void SetOptionWord(uint16_t) {}
};
