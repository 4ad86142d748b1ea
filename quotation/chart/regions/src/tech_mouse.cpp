// Mouse input of the technical-analysis region.
#include "regions/tech_analysis.h"
#include "compact_view.h"

#include "figures/analysis_object.h"
#include "chart/chart_view.h"
#include "figures/tech_kline.h"
#include "chart/public_data.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/window.h"

CDrawTechKLine* CCutTechAnalysis::FigureAtPoint(ui::Point point) const {
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get()))
            if (figure->IsVisible() && !figure->IsOverlayFigure() && figure->GetRect().PtInRect(point))
                return figure;
    return nullptr;
}

int CCutTechAnalysis::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    const ui::Point point(x, y);
    for (const auto& f : Figures())
        if (f->IsVisible() && f->GetRect().PtInRect(point) && f->OnLButtonDblClk(flags, x, y, view))
            return 1;
    CDrawTechKLine* hover = FigureAtPoint(point);
    if (!hover) return 0;
    if (dynamic_cast<const CTechAnalysisKLine*>(hover->GetAnalysisObj())) return 1;
    // One indicator shown alone below the K-line, and the panes it replaced brought back.
    if (!savedPaneNames_.empty()) {
        PaneLayout saved = std::move(savedPaneNames_);
        savedPaneNames_.clear();
        SetPaneLayout(1, std::move(saved));
        return 1;
    }
    PaneLayout layout = GetPaneLayout();
    const std::string alone = IndicatorNameOf(hover);
    savedPaneNames_.assign(layout.begin() + (layout.empty() ? 0 : 1), layout.end());
    SetPaneLayout(1, {{alone}});
    return 1;
}

namespace {

// The band at the top of a pane that inserts a dropped figure, and the foot of the last pane.
constexpr int kDropBand = 20;
// A figure chosen by the right click's own selection.
constexpr uint32_t kStyleRightSelected = 0x100000;
// The indicator's state bits that make its right-button release its own.
constexpr uint32_t kFormulaStateBits = 0xE0000000u;

}  // namespace

int CCutTechAnalysis::HitTestDropTarget(int x, int y, int dragged, bool* insert) const {
    if (insert) *insert = false;
    const CDrawTechKLine* figure = FindFigure(uint32_t(dragged));
    if (!figure) return -1;
    const ui::Point point(x, y);
    const int m = int(panes_.size());
    auto baseOf = [this](int i) -> const CDrawTechKLine* {
        const std::vector<uint32_t>& ids = panes_[size_t(i)]->MemberIds();
        return ids.empty() ? nullptr : FindFigure(ids.front());
    };
    auto header = [&](int i) {
        // Above this pane, or above the one over it when the figure comes from higher up.
        int target = i;
        const CDrawTechKLine* base = baseOf(i);
        if (base && figure->GetRect().top >= base->GetRect().top && i > 0) target = i - 1;
        const CDrawTechKLine* at = baseOf(target);
        if (!at) return -1;
        if (insert) *insert = true;
        return int(at->GetId());
    };
    for (int i = 0; i < m; ++i) {
        const CDrawTechKLine* base = baseOf(i);
        if (!base) continue;
        const ui::Rect r = base->GetRect();
        if (!r.PtInRect(point)) continue;
        const bool inHeader = y < r.top + kDropBand;
        if (i == 0) return inHeader ? kDropFirstPaneHeader : int(base->GetId());
        if (i == m - 1) {
            if (inHeader) return header(i);
            if (y >= r.bottom - kDropBand) return kDropLastPaneFoot;
            return int(base->GetId());
        }
        if (base == figure) return int(base->GetId());
        return inHeader ? header(i) : int(base->GetId());
    }
    return -1;
}

namespace {

// One of the chart's drag cursors; the standard ones stand in for a cursor without a picture.
void ShowDragCursor(int slot) {
    ui::HCURSOR cursor = GetPublicData()->cursors[slot];
    if (!cursor)
        cursor = ui::LoadSystemCursor(slot == kCursorSlotOutside ? ui::IDC_NO : ui::IDC_SIZEALL);
    ui::SetCursor(cursor);
}

// The cursor of a drop target: outside, the dragged figure's own pane, a new pane or a join.
int DropCursorSlot(int target, int dragged, bool insert, bool inside) {
    if (!inside || target == -1) return kCursorSlotOutside;
    if (target == dragged) return kCursorSlotDrag;
    if (insert || target == kDropFirstPaneHeader || target == kDropLastPaneFoot)
        return kCursorSlotInsert;
    return kCursorSlotJoin;
}

}  // namespace

int CCutTechAnalysis::DragFigure(int id, int x, int y) {
    CQXView* v = view_;
    if (!IsVisible() || !v || !v->GetSafeHwnd()) return 0;
    const ui::HWND hwnd = v->GetSafeHwnd();
    ShowDragCursor(kCursorSlotDrag);
    ui::SetCapture(hwnd);
    ui::Rect bounds;
    v->GetViewRect(&bounds);
    bool moved = false;
    ui::Point last(x, y);
    ui::MSG msg;
    while (ui::GetCapture() == hwnd && ui::GetMessage(&msg, 0, 0, 0)) {
        if (msg.message == ui::WM_LBUTTONUP || msg.message == ui::WM_RBUTTONDOWN ||
            (msg.message == ui::WM_KEYDOWN && msg.wParam == ui::WPARAM(ui::VK_ESCAPE)))
            break;
        if (msg.message == ui::WM_KEYDOWN) continue;
        if (msg.message != ui::WM_MOUSEMOVE) {
            ui::DispatchMessage(&msg);
            continue;
        }
        ui::Point at(ui::GET_X_LPARAM(msg.lParam), ui::GET_Y_LPARAM(msg.lParam));
        v->DeviceToLogicalPoint(&at);
        if (at != ui::Point(x, y)) moved = true;
        last = at;
        bool insert = false;
        const int target = HitTestDropTarget(at.x, at.y, id, &insert);
        ShowDragCursor(DropCursorSlot(target, id, insert, bounds.PtInRect(at)));
    }
    if (ui::GetCapture() == hwnd) ui::ReleaseCapture();
    if (!moved) return 0;
    if (!bounds.PtInRect(last)) {
        // Dragged out of the view: deleted at once.
        DeleteFigureById(id, 0);
    } else {
        bool insert = false;
        const int target = HitTestDropTarget(last.x, last.y, id, &insert);
        if (target == -1 || target == id) return 0;
        if (!JoinFigureToPane(id, target, insert)) return 0;
    }
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return 1;
}

int CCutTechAnalysis::OnLButtonDown(unsigned flags, int x, int y, CQXView* view) {
    if (CCutRegion::OnLButtonDown(flags, x, y, view)) return 1;
    ClearFigureSelection();
    const ui::Point point(x, y);
    CQXDrawObj* box = GetTitleBox();
    const bool inBox = box && box->IsVisible() && box->GetRect().PtInRect(point);
    CDrawTechKLine* hit = FigureAtPoint(point);
    // A press on a pane's selected drawing is the drawing's (the page drags it); else the pane
    // under the point takes it.
    bool claimed = false;
    for (const auto& object : Figures()) {
        auto* f = dynamic_cast<CDrawTechKLine*>(object.get());
        if (f && f->IsVisible() && f->IsOnCurrentLine(x, y)) {
            claimed = true;
            break;
        }
    }
    bool handled = false;
    if (!claimed && hit && !inBox) {
        uint8_t code = kCodeAllowSelection;
        if (hit->OnPaneLButtonDown(int(flags), x, y, &code)) {
            handled = true;
            if (code == kCodeCornerIcon) return 1;
            if (code == kCodeAxisOrTitle || code == kCodeExtraRect) {
                // The corner where the time axis meets the value axis chooses the period.
                if (displayMode_ != 1 && InCornerBox(hit, point)) OpenPeriodMenu(hit, point);
            } else {
                invalid_ = rect_;
                if (view_) view_->InvalidateObject(this);
                // A press on an indicator's line picks the pane up.
                const CTechAnalysisObj* indicator = hit->GetAnalysisObj();
                if (indicator && !(indicator->GetCaption().flags & kIndicationFlags) &&
                    DragFigure(int(hit->GetId()), x, y))
                    return 1;
            }
        }
    }
    // The other panes let their drawings go.
    for (const auto& object : Figures())
        if (auto* f = dynamic_cast<CDrawTechKLine*>(object.get()); f && f != hit)
            f->DeselectLineOutside(x, y);
    if (!claimed && !handled && hit && !inBox) {
        // The pane's own click: along the time axis it drags the strip.
        uint8_t code = InTimeAxisBand(point) ? kCodeStripDrag : kCodeAllowSelection;
        hit->OnPaneLButtonDown(int(flags), x, y, &code);
    }
    // A click on a value axis makes its pane the current one; the main pane's axis stands for
    // the lowest pane.
    CDrawTechKLine* axisFigure = nullptr;
    if (hit && hit->Scale()) {
        const uint32_t side =
            (GetPublicData()->chartOptions & kOptionAxisRight) ? kScaleRightMargin : kScaleLeftMargin;
        if (hit->Scale()->GetSideRect(side).PtInRect(point)) axisFigure = hit;
    }
    if (axisFigure) {
        const CDragObjManager* pane = FindPaneOfFigure(axisFigure->GetId(), nullptr);
        if (pane && pane == FindPaneOfFigure(kMainPaneId, nullptr) && bottom_) axisFigure = bottom_;
        MarkCurrentFigure(axisFigure);
    } else {
        invalid_ = rect_;
        if (view_) view_->InvalidateObject(this);
    }
    return handled ? 1 : 0;
}

int CCutTechAnalysis::OnRButtonDown(unsigned, int x, int y, CQXView* view) {
    CQXView* v = view ? view : view_;
    ClearFigureSelection();
    contextFigure_ = 0;
    lastMousePoint_ = ui::Point(x, y);
    CDrawTechKLine* figure = FigureAtPoint(lastMousePoint_);
    if (!figure) return 0;
    contextFigure_ = figure->GetId();
    // No click kind yet: only the figure's areas and lines take it.
    uint8_t code = kCodeLinePicked;
    const bool handled = figure->OnPaneRButtonDown(0, x, y, v, &code) != 0;
    if (!handled) {
        // The figure's own right click: in the time-axis band it zooms by the strip.
        code = InTimeAxisBand(lastMousePoint_) ? kCodeStripZoom : kCodeAllowSelection;
        if (figure->OnPaneRButtonDown(0, x, y, v, &code)) {
            if (code == kCodeRightConsumed && v && v->GetSafeHwnd()) {
                // The figure's menu comes with the button's release, which it asked for.
                ui::Point device(x, y);
                v->LogicalToDevicePoint(&device);
                ui::PostMessage(v->GetSafeHwnd(), ui::WM_RBUTTONUP, 0,
                                ui::MAKELPARAM(uint16_t(device.x), uint16_t(device.y)));
            } else if (code == kCodeRightSelection) {
                figure->AddStyle(kStyleRightSelected);
            }
        }
    }
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return handled ? 1 : 0;
}

int CCutTechAnalysis::OnRButtonUp(unsigned flags, int x, int y, CQXView* view) {
    CQXView* v = view ? view : view_;
    auto selected = [](CDrawTechKLine* f) { return f->Scale() && f->Scale()->GetSelectedLine() != -1; };
    CDrawTechKLine* context = contextFigure_ ? FindFigure(contextFigure_) : nullptr;
    if (!context) {
        for (const auto& object : Figures()) {
            auto* f = dynamic_cast<CDrawTechKLine*>(object.get());
            if (!f || !f->IsVisible()) continue;
            uint8_t code = kCodeAllowSelection;
            if (f->OnPaneRButtonUp(selected(f) ? 1 : int(flags), x, y, v, &code) ||
                code == kCodeAxisOrTitle || code == kCodeExtraRect)
                return 1;
        }
        return 0;
    }
    if (!context->IsVisible()) return 0;
    const CTechAnalysisObj* indicator = context->GetAnalysisObj();
    const bool chosen = selected(context) ||
                        (indicator && (uint32_t(indicator->GetFormulaType()) & kFormulaStateBits));
    uint8_t code = kCodeAllowSelection;
    return context->OnPaneRButtonUp(chosen ? 1 : int(flags), x, y, v, &code) ? 1 : 0;
}

int CCutTechAnalysis::DoLineCommand(CQXView* view, int command, int force) {
    if (command == 0) return 0;
    for (const auto& object : Figures()) {
        auto* f = dynamic_cast<CDrawTechKLine*>(object.get());
        if (f && f->IsVisible() && f->DoLineCommand(view ? view : view_, command, force)) return 1;
    }
    return 0;
}

namespace {

constexpr int kMenuNetValue = 26034;
constexpr int kMenuPeriods = 26033;
constexpr int kMenuChart = 24400;
constexpr int kMenuChartCompact = 31900;
constexpr int kMenuChartCompactStyled = 24410;
// The time-axis band keeps its rightmost pixels (the period label) for the default cursor.
constexpr int kPeriodLabelWidth = 100;
constexpr unsigned kTimeAxisCursor = 28563;
constexpr uint32_t kPagePanStyle = 0x8000;

}  // namespace

bool CCutTechAnalysis::InTimeAxisBand(ui::Point point) const {
    if (!bottom_) return false;
    const ui::Rect r = bottom_->GetRect();
    const ui::Rect band(r.left, bottom_->Scale()->GetScaleRect().bottom + 1, r.right, r.bottom);
    return band.PtInRect(point);
}

int CCutTechAnalysis::GetContextMenuId(int x, int y) {
    if (displayMode_ == 1) return kMenuNetValue;
    if (InTimeAxisBand(ui::Point(x, y))) return kMenuPeriods;
    // Small pages have short menus of their own over the panes.
    if (FigureAtPoint(ui::Point(x, y)) && IsCompactView(view_))
        return view_->PageObjectTestStyle(kPageStyleCompactBits) ? kMenuChartCompactStyled
                                                                  : kMenuChartCompact;
    return kMenuChart;
}

int CCutTechAnalysis::OnSetCursor(unsigned flags, int x, int y, CQXView* view) {
    if (CCutRegion::OnSetCursor(flags, x, y, view)) return 1;
    // A panning page keeps its own cursor.
    if (view_ && view_->TopRegionHasStyle(kPagePanStyle)) return 0;
    const ui::Point point(x, y);
    if (!InTimeAxisBand(point) || x >= bottom_->GetRect().right - kPeriodLabelWidth) return 0;
    ui::HCURSOR cursor = ui::LoadCursor(ui::GetResourceHandle(), kTimeAxisCursor);
    if (!cursor) cursor = ui::LoadCursor(nullptr, ui::IDC_HAND);
    ui::SetCursor(cursor);
    return 1;
}

namespace {

// Bands of the page a tool dragged over lands in: the title band above the panes and the time
// axis at the bottom of the region.
constexpr int kTitleBand = 20;
constexpr int kTimeAxisBand = 24;
constexpr int16_t kColorHighlight = 21;

}  // namespace

int CCutTechAnalysis::HitTestPaneAt(ui::Point point, bool highlight, int previous, ui::DC* dc) {
    int result = -1;
    bool byState = false;
    const CQXBase* found = nullptr;
    if (point.y < kTitleBand) {
        result = kDropFirstPaneHeader;
    } else if (point.y > rect_.bottom - kTimeAxisBand) {
        result = kDropLastPaneFoot;
    } else {
        for (CQXBase* child : children_) {
            if (!child || child->GetState(4) || !child->GetRect().PtInRect(point)) continue;
            found = child;
            if (child->GetState(1)) {
                byState = true;
                break;
            }
        }
        if (found) result = int(found->GetId());
    }
    if (found && highlight && dc && !found->GetRect().IsRectEmpty()) {
        ui::Rect frame = found->GetRect();
        frame.left += 70;
        frame.right -= 2;
        if (!byState) frame.bottom -= 20;
        const ui::COLORREF colour = GetPublicData()->GetColor(kColorHighlight);
        dc->Draw3dRect(frame, colour, colour);
    } else if (view_) {
        invalid_ = rect_;
        view_->InvalidateObject(this);
    }
    if (previous != -1 && previous != result && view_) {
        invalid_ = rect_;
        view_->InvalidateObject(this);
    }
    return result;
}

int CCutTechAnalysis::HitTestPane(int highlight, int previous) {
    if (!view_ || !view_->GetSafeHwnd()) return -1;
    ui::Point point;
    ui::GetCursorPos(&point);
    ui::ScreenToClient(view_->GetSafeHwnd(), &point);
    view_->DeviceToLogicalPoint(&point);
    ui::ClientDC dc(view_->GetSafeHwnd());
    return HitTestPaneAt(point, highlight != 0, previous, &dc);
}

// A double click on the region's handle: a figure's own handle (below 1) is the figure's; the
// open maintenance dialog takes the region's bars when the cursor is on one; otherwise the
// cross-hair is switched.
void CCutTechAnalysis::OnDblClkHandle(int handle, CQXView* view) {
    if (handle < 1) {
        if (auto* hover = dynamic_cast<CQXDrawObj*>(GetHoverFigure())) {
            hover->OnDblClkHandle(handle, view);
            return;
        }
    }
    if (cursor_ >= 0 && GetMaintenanceDialog()) {
        NotifyMaintenanceDialog(this);
        return;
    }
    uint64_t& options = GetPublicData()->chartOptions;
    if (options & kChartOptionCrosshair) {
        MoveCursorTo(-1, -1, view);
        SetInteractMode(0);
        PlaceTitleBox(false, ui::Rect());
        options &= ~kChartOptionCrosshair;
        if (CQXDrawObj* box = GetTitleBox(); box && view) view->InvalidateObject(box);
        return;
    }
    SetInteractMode(1);
    cursor_ = -1;
    if (displayMode_ != 1 && displayMode_ != 2) PlaceTitleBox(true, ui::Rect());
    options |= kChartOptionCrosshair;
    // Nudge the pointer so the cross-hair is drawn at once.
    ui::Point pt;
    if (ui::GetCursorPos(&pt)) ui::SetCursorPos(pt.x, pt.y + 1);
}

