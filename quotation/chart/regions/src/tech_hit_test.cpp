// The mouse over the technical-analysis region's panes: the pane figure under the pointer is the
// hover figure; a press puts the cursor (with the cross-hair) on the bar there, a drag moves it,
// and with the cross-hair on the cursor follows the pointer. Drawings on a figure keep their own
// handles (negative codes), which go to that figure.
#include "regions/tech_analysis.h"

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "figures/tech_kline.h"

namespace {

// The cursor over the panes.
constexpr int kPaneHandleCursor = 28550;
// The page's current object is being dragged: the cursor stays where it is.
constexpr uint32_t kStyleObjectDrag = 0x10000;

}  // namespace

CDrawTechKLine* CCutTechAnalysis::TakeHoverFigure(ui::Point point) {
    CDrawTechKLine* hover = hoverId_ ? FindFigure(hoverId_) : nullptr;
    // A pane's base figure only: the figures drawn over it are never hovered.
    if (!hover || hover->IsOverlayFigure() || !hover->GetRect().PtInRect(point))
        hover = FigureAtPoint(point);
    hoverId_ = hover ? hover->GetId() : 0;
    return hover;
}

int CCutTechAnalysis::HitTest(int x, int y, CQXView* view, int press) {
    CDrawTechKLine* hover = TakeHoverFigure(ui::Point(x, y));
    if (!hover) return 0;
    CQXView* v = view ? view : view_;
    uint64_t& options = GetPublicData()->chartOptions;
    if (press) {
        SetInteractMode(1);
        const int bar = hover->HitTest(x, y, v, 1);
        if (bar >= 1) {
            options |= kChartOptionCrosshair;
            MoveCursorTo(bar - 1, y, v);
        }
        return bar;
    }
    const int hit = hover->HitTest(x, y, v, v && v->GetDrawToolWord() ? GetInteractMode() : 0);
    if (hit != 0 || !v || v->GetDrawToolWord()) return hit;
    // A point hit: the bar under the pointer, which the cross-hair follows while it is on and
    // the page's current object is not being dragged.
    const int bar = hover->HitTestValue(x, y, 1);
    if (bar < 0) return 0;
    const bool dragging = v->PageObjectTestStyle(kStyleObjectDrag);
    if ((options & kChartOptionCrosshair) && !dragging && GetInteractMode() != 0)
        MoveCursorTo(bar, y, v);
    return bar + 1;
}

void CCutTechAnalysis::MoveHandleTo(int handle, int x, int y, CQXView* view) {
    CDrawTechKLine* hover = hoverId_ ? FindFigure(hoverId_) : nullptr;
    if (!hover) return;
    CQXView* v = view ? view : view_;
    if (handle < 0) {
        hover->MoveHandleTo(handle, x, y, v);
        return;
    }
    const int bar = hover->HitTest(x, y, v, 1);
    if (bar < 1 || !(GetPublicData()->chartOptions & kChartOptionCrosshair)) return;
    // On the cursor's own bar only the horizontal line follows.
    MoveCursorTo(bar == cursor_ + 1 ? cursor_ : bar - 1, y, v);
}

int CCutTechAnalysis::GetHandleCursor(int handle) const {
    if (handle < 0) {
        const CDrawTechKLine* hover = hoverId_ ? FindFigure(hoverId_) : nullptr;
        return hover ? hover->GetHandleCursor(handle) : 0;
    }
    return kPaneHandleCursor;
}
