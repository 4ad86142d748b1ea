// The floating tip and the title text object.
#include "figures/draw_tip.h"

#include <algorithm>

#include "base/live_objects.h"
#include "chart/base_dc.h"
#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "figures/graphics.h"
#include "ui/input.h"

namespace {

// Paints a small text tip that fits itself to its text, and a plain title text. A delayed tip is
// hidden when it is moved, shown by a timer if the cursor has stayed at the same point, and hidden
// again by a second timer. The timer callbacks are static and get back to the tip through its key,
// which serves as the timer id. Draw also settles the geometry: it writes the measured rectangle
// back to rect_, where the next move or draw finds it.
constexpr ui::COLORREF kAxisTipFill = 0xFF0000;
constexpr ui::COLORREF kTipFill = 0xFFA850;
constexpr ui::COLORREF kTipText = 0xFFFFFF;

// The cast gives null when the key belongs to an object of another type, so callers must test the
// result.
CDrawTip* FindTip(std::uintptr_t id) {
    return dynamic_cast<CDrawTip*>(base::LookupLive<CQXBase>(uint32_t(id)));
}

}  // namespace

CDrawTip::CDrawTip(const ui::Rect& rect) : CQXDrawObj(rect) {}

// A pending show or hide timer carries this key, so it is stopped with the tip.
CDrawTip::~CDrawTip() {
    if (timerWindow_) ui::KillTimer(timerWindow_, GetRequesterKey());
}

// A null view means erase: the old rectangle is filled with the background colour, nothing moves
// and the result is 0.
int CDrawTip::MoveRect(const ui::Rect& rect, CQXView* view) {
    if (!view) {
        CQXView* own = GetOwnView();
        if (own && own->GetSafeHwnd()) {
            ui::ClientDC client(own->GetSafeHwnd());
            CQXBaseDC dc;
            dc.Attach(&client);
            own->PrepareDC(&dc, nullptr);
            dc.FillSolidRect(rect_, GetPublicData()->GetColor(kColorBackground));
        }
        return 0;
    }
    ui::Rect r = rect;
    if (TestStyle(kTipDelayed)) {
        SetView(view);
        if (ui::HWND hwnd = view->GetSafeHwnd()) {
            ui::GetCursorPos(&rest_);
            ShowObject(false, nullptr);
            timerWindow_ = hwnd;
            // Setting a timer again with the same window and id replaces the pending one, so each
            // move restarts the delay and also cancels a pending hide.
            ui::SetTimer(hwnd, GetRequesterKey(), kTipShowDelayMs, &CDrawTip::OnShowTimer);
        }
        // The shift keeps the tip clear of the given point: a left top of (100, 50) becomes (110,
        // 60).
        r.OffsetRect(10, 10);
    }
    rect_ = r;
    invalid_ = r;
    view->InvalidateObject(this);
    return 1;
}

void CDrawTip::OnShowTimer(ui::HWND hwnd, ui::UINT, std::uintptr_t id, std::uint32_t) {
    if (!hwnd) return;
    // Window timers repeat until killed, so each callback stops its own first to act as a
    // one-shot.
    ui::KillTimer(hwnd, id);
    // A tip deleted meanwhile is not found by its key.
    if (CDrawTip* tip = FindTip(id)) {
        ui::Point now;
        ui::GetCursorPos(&now);
        // The cursor must be at exactly the point saved by MoveRect; one pixel of movement leaves
        // the tip hidden.
        if (now == tip->rest_) tip->ShowObject(true, tip->GetOwnView());
    }
    ui::SetTimer(hwnd, id, kTipHideDelayMs, &CDrawTip::OnHideTimer);
}

void CDrawTip::OnHideTimer(ui::HWND hwnd, ui::UINT, std::uintptr_t id, std::uint32_t) {
    if (!hwnd) return;
    ui::KillTimer(hwnd, id);
    if (CDrawTip* tip = FindTip(id)) tip->ShowObject(false, tip->GetOwnView());
}

void CDrawTip::Draw(ui::DC* dc, const ui::Rect&) {
    if (!dc || !IsVisible() || text_.empty()) return;
    ScopedSelect font(dc, GetPublicData()->GetFont(2013));
    const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
    const bool axis = TestStyle(kTipVerticalAxis | kTipHorizontalAxis) != 0;
    const ui::UINT single = axis ? ui::UINT(ui::DT_SINGLELINE) : 0u;
    ui::Rect m = rect_;
    // Only measures: left and top stay, while right and bottom grow or shrink to the text.
    dc->DrawText(text_, &m, ui::DT_CALCRECT | ui::DT_WORDBREAK | single);
    ui::UINT format = ui::DT_WORDBREAK | ui::DT_LEFT;
    if (TestStyle(kTipHorizontalAxis)) {
        // Text too tall for the rectangle is mirrored above its top edge: top 100 and a measured
        // bottom of 120 give 80..100. Storing it in rect_ keeps the next draw from flipping it
        // again, since the bottoms then agree.
        if (rect_.bottom < m.bottom) {
            m.bottom = 2 * m.top - m.bottom;
            m.NormalizeRect();
            rect_ = m;
        }
        format = (GetPublicData()->chartOptions & 0x100000) ? ui::DT_LEFT : ui::DT_RIGHT;
    }
    if (TestStyle(kTipVerticalAxis)) {
        if (TestStyle(kTipRightAligned)) {
            // Lines up the right edges, after which the overflow test below can't hold.
            m.OffsetRect(rect_.right - m.right, 0);
            format = ui::DT_RIGHT;
        }
        // Text too wide is mirrored to the left: left 200 and a measured right of 260 give
        // 140..200.
        if (rect_.right < m.right) {
            m.right = 2 * m.left - m.right;
            m.NormalizeRect();
            rect_ = m;
        }
    }
    dc->FillSolidRect(m, axis ? kAxisTipFill : kTipFill);
    ColorProperty border;
    if (ColorProperty* item = GetPublicData()->GetColorItem(21)) border = *item;
    ui::Pen pen = ItemPen(border);
    {
        ScopedSelect select(dc, pen.GetSafeHandle());
        if (TestStyle(kTipVerticalAxis)) {
            dc->MoveTo(m.left, m.top);
            dc->LineTo(m.left, m.bottom);
            dc->LineTo(m.right, m.bottom);
            // Ends one pixel above the top because LineTo leaves out its end point. The vertical
            // axis tip has three sides and stays open at the top.
            dc->LineTo(m.right, m.top - 1);
        } else if (TestStyle(kTipHorizontalAxis)) {
            dc->MoveTo(m.left, m.top);
            dc->LineTo(m.right, m.top);
            dc->MoveTo(m.left, m.bottom);
            dc->LineTo(m.right, m.bottom);
        }
    }
    const ui::COLORREF old = dc->SetTextColor(kTipText);
    dc->DrawText(text_, &m, format | single);
    dc->SetTextColor(old);
    rect_ = m;
    dc->SetBkMode(oldMode);
}

// The colour is held by pointer, so it must outlive this object, and a change to it shows at the
// next draw.
CDrawTitle::CDrawTitle(const ui::Rect& rect, std::string_view text, const ui::COLORREF* colour,
                       ui::UINT format)
    : CQXDrawObj(rect), text_(text), colour_(colour), format_(format) {}

void CDrawTitle::Draw(ui::DC* dc, const ui::Rect&) {
    if (!dc) return;
    ScopedSelect font(dc, GetPublicData()->GetFont(2004));
    const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
    const ui::COLORREF old = dc->SetTextColor(colour_ ? *colour_ : dc->GetTextColor());
    // DrawText may change the rectangle it is given, so it works on a copy.
    ui::Rect r = rect_;
    dc->DrawText(text_, &r, format_);
    dc->SetTextColor(old);
    dc->SetBkMode(oldMode);
}

void CDrawTitle::SetText(std::string_view text, CQXView* view) {
    text_ = text;
    invalid_ = rect_;
    if (view) view->InvalidateObject(this);
}
