// The rubber-band area selection of a figure as a state machine over the view's mouse
// messages: outlines drawn with an exclusive-or pen (so drawing one twice leaves the picture as
// it was), drags that scroll or pan, and the zoom request at the end, with the request codes
// the technical panes expect.
#include <algorithm>
#include <cstdlib>

#include "chart/chart_view.h"
#include "figures/graphics.h"
#include "figures/minute_figure.h"
#include "figures/tech_kline.h"
#include "ui/keys.h"

namespace {

// These are style bits of the view, not part of selection_, so they survive when a new selection
// resets that structure.
constexpr uint32_t kPanMode = 0x8000;
constexpr uint32_t kPanMoved = 0x10000;
constexpr uint32_t kPanLeftPressed = 0x20000;

// The codes are objects because DragScroll and RequestZoom take them by address, with null
// standing for no code.
const uint8_t kCode5 = 5, kCode6 = 6, kCode9 = 9, kCode10 = 10, kCode12 = 12, kCode13 = 13;

}  // namespace

bool CQXMinuteFigure::InPanMode() const {
    CQXView* view = GetOwnView();
    return view && view->PageObjectTestStyle(kPanMode);
}

// Nothing is filled, so only the border pixels are inverted. The previous drawing mode is put back
// for whatever is drawn next.
void CQXMinuteFigure::XorOutline(ui::DC* dc, const ui::Rect& r) {
    if (!dc || r.IsRectNull()) return;
    ui::Pen pen(ui::PS_SOLID, 1, InverseBackgroundColour());
    ScopedSelect p(dc, pen.GetSafeHandle());
    ScopedSelect b(dc, ui::GetStockObject(ui::NULL_BRUSH));
    const int old = dc->SetROP2(ui::R2_XORPEN);
    dc->Rectangle(r);
    dc->SetROP2(old);
}

int CQXMinuteFigure::BeginSelection(int mode, int x, int y, const uint8_t* code) {
    ui::Rect bounds;
    if (!GetDragBounds(&bounds, x, y)) return 0;
    // A fresh structure drops the outline and state of the previous selection. The code is copied,
    // so the caller's byte need not outlive this call.
    selection_ = Selection{};
    selection_.active = true;
    selection_.mode = mode;
    selection_.hasCode = code != nullptr;
    selection_.code = code ? *code : 0;
    selection_.x0 = selection_.x = x;
    selection_.y0 = selection_.y = y;
    // State bit 2 marks an ordinary right-button area selection; EndSelection then sends code 13
    // instead of 12.
    if (mode == 2 && !(code && *code == kCodeStripZoom) && !InPanMode()) selection_.state = 2;
    return 1;
}

void CQXMinuteFigure::SelectionLeftPress(ui::DC* dc) {
    Selection& s = selection_;
    CQXView* view = GetOwnView();
    if (!s.active || s.mode != 2 || (figureKind_ & kFigureIntraday) || !dynamic_cast<CDrawTechKLine*>(this) ||
        (s.hasCode && s.code == kCodeStripZoom) || !view)
        return;
    if (!InPanMode()) {
        // A left press during a right drag switches to panning. The mode must be set before
        // EndSelection, which then takes its panning branch and requests no zoom for the outline.
        view->AddObjectStyle(kPanMode, true);
        DragScroll(2, s.x0, s.y0, s.x, s.y, &kCode5);
        EndSelection(dc, false);
    } else {
        // While this bit is set, mouse moves no longer pan, and EndSelection sends code 6.
        view->AddObjectStyle(kPanLeftPressed, true);
    }
}

void CQXMinuteFigure::SelectionMouseMove(int x, int y, unsigned buttons, ui::DC* dc) {
    Selection& s = selection_;
    if (!s.active) return;
    CQXView* view = GetOwnView();
    // The offsets count from the anchor x0, y0. Panning moves the anchor after each step, so there
    // they are single steps; an outline keeps it, so there they cover the whole drag.
    s.dx = x - s.x0;
    s.dy = y - s.y0;
    s.x = x;
    s.y = y;
    ui::Rect r(std::min(s.x0, x), std::min(s.y0, y), std::max(s.x0, x), std::max(s.y0, y));
    const bool moved = s.dx != 0 || s.dy != 0;
    const bool onlyRight = (buttons & (ui::MK_LBUTTON | ui::MK_RBUTTON)) == ui::MK_RBUTTON;
    const bool onlyLeft = (buttons & (ui::MK_LBUTTON | ui::MK_RBUTTON)) == ui::MK_LBUTTON;
    const bool pan = InPanMode();
    // The last outline must be drawn over before the new one appears, and the new one remembered,
    // or traces stay on the picture.
    auto outline = [&] {
        if (s.outlined) XorOutline(dc, s.last);
        XorOutline(dc, r);
        s.outlined = true;
        s.last = r;
    };
    if (s.mode == 2) {
        if (s.hasCode && s.code == kCodeStripZoom) {
            if (moved && onlyRight) {
                DragScroll(2, s.x0, s.y0, x, y, &s.code);
                s.x0 = x;
                s.y0 = y;
            }
        } else if (pan) {
            if (moved && onlyRight) {
                // Code 10 goes out once, before the first panning step with code 9; the bit
                // prevents a repeat.
                if (view && !view->PageObjectTestStyle(kPanMoved)) {
                    view->AddObjectStyle(kPanMoved, true);
                    DragScroll(2, s.x0, s.y0, x, y, &kCode10);
                }
                if (!(view && view->PageObjectTestStyle(kPanLeftPressed))) {
                    DragScroll(2, s.x0, s.y0, x, y, &kCode9);
                    s.x0 = x;
                    s.y0 = y;
                }
            }
        } else if (onlyRight) {
            outline();
        }
        return;
    }
    // The remaining modes follow the left button alone, so holding both buttons neither drags nor
    // outlines.
    if (s.hasCode && s.code == kCodeStripDrag) {
        if (moved && onlyLeft) {
            DragScroll(s.mode, s.x0, s.y0, x, y, &s.code);
            s.x0 = x;
            s.y0 = y;
        }
    } else if (pan) {
        if (moved && onlyLeft) {
            if (view && !view->PageObjectTestStyle(kPanMoved)) view->AddObjectStyle(kPanMoved, true);
            if (!(view && view->PageObjectTestStyle(kPanLeftPressed))) {
                DragScroll(s.mode, s.x0, s.y0, x, y, nullptr);
                s.x0 = x;
                s.y0 = y;
            }
        }
    } else if (onlyLeft) {
        outline();
    }
}

int CQXMinuteFigure::EndSelection(ui::DC* dc, bool escape) {
    Selection& s = selection_;
    if (!s.active) return 0;
    // Clearing this first makes a second call return 0 without touching the picture.
    s.active = false;
    if (escape) s.dx = 0;
    // The last outline goes: the picture is as it was.
    if (s.outlined) XorOutline(dc, s.last);
    CQXView* view = GetOwnView();
    if (view) view->SetDrawToolWord(0);
    if (view && view->PageObjectTestStyle(kPanLeftPressed)) DragScroll(s.mode, s.x0, s.y0, s.x, s.y, &kCode6);
    if (InPanMode()) {
        if (view) view->InvalidateObject(nullptr);
        s.state |= 4;
    } else if (s.dx != 0 || s.dy != 0) {
        int x0 = s.x0, y0 = s.y0, x = s.x, y = s.y;
        // Both coordinates are swapped so that x0 is the left end while each point stays whole: a
        // drag from (80, 10) to (30, 50) becomes (30, 50) to (80, 10), so y0 may exceed y.
        if (x < x0) {
            std::swap(x0, x);
            std::swap(y0, y);
        }
        if (s.mode == 2) {
            if (RequestZoom(x0, y0, x, y, (s.state & 2) ? &kCode13 : &kCode12)) {
                s.state |= 4;
                // After an accepted zoom, the view rectangle takes the outline's left and right
                // edges but keeps its full height.
                if ((s.state & 2) && !s.last.IsRectEmpty() && view) {
                    ui::Rect whole;
                    view->GetViewRect(&whole);
                    view->SetViewRect(ui::Rect(s.last.left, whole.top, s.last.right, whole.bottom));
                }
            }
        } else {
            RequestZoom(x0, y0, x, y, nullptr);
        }
    }
    // The result is 4 after panning or an accepted mode 2 zoom, otherwise 0; zooms of other modes
    // are not reported.
    return s.state & 4;
}
