/*
 * Divides a window into two panes with a draggable bar, side by side when vertical and stacked
 * otherwise. The split is remembered as the size of one pane, leftWidth_ or bottomHeight_, and
 * turned into a bar position whenever Layout runs. Dragging draws an inverted tracker and moves
 * the panes on release. One pane can also fill the whole area without losing the remembered split.
 * Create reads that size from the application profile and OnDestroy writes it back.
 */
#include "trading/shell/splitter.h"

#include <algorithm>
#include <cstdio>

#include "ui/commctrl.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"
#include "ui/system.h"
#include "ui/win_app.h"

namespace trading::shell {

int ClampSplit(int position, int size, int firstMin, int secondMin) {
    // The first pane's minimum is applied last and wins when both do not fit: with size 100 and
    // minimums 80 and 60, every position gives 80.
    return std::max(std::min(position, size - secondMin), firstMin);
}

// Returns the size that gets remembered: the left pane's when vertical, the bottom pane's
// otherwise. Rules 0 and 1 measure value from the first and second pane. With size 400, value 100
// and rule 0, the left width is 100 but the bottom height is 300.
int DefaultSplit(bool vertical, int rule, int value, int size, int firstMin, int secondMin) {
    if (vertical) {
        switch (rule) {
            case 3:
                return 2 * firstMin;
            case 0:
                return value;
            case 1:
                return size - value;
            default:
                return size / 2;
        }
    }
    switch (rule) {
        case 3:
            return 2 * secondMin;
        case 1:
            return value;
        case 0:
            return size - value;
        default:
            return size / 2;
    }
}

BEGIN_MESSAGE_MAP(CSSplitter, ui::Window)
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

std::string CSSplitter::Section() const {
    char section[64];
    std::snprintf(section, sizeof section, "%s%d", vertical_ ? "splt\\init_v" : "splt\\init_h",
                  id_);
    return section;
}

int CSSplitter::ClientSize() const {
    ui::Rect c;
    GetClientRect(&c);
    return vertical_ ? c.Width() : c.Height();
}

bool CSSplitter::Create(std::uint32_t style, ui::Window* parent, ui::Window* first,
                        ui::Window* second, int id, const ui::Rect& rect, int firstMin,
                        int secondMin) {
    id_ = id;
    // The horizontal flag wins if both are set, and neither flag also gives a horizontal splitter.
    vertical_ = (style & kSplitHorizontal) == 0 && (style & kSplitVertical) != 0;
    if (!ui::Window::Create(nullptr, "", ui::WS_VISIBLE | ui::SS_NOTIFY, rect, parent,
                            static_cast<ui::UINT>(id)))
        return false;
    first_ = first;
    second_ = second;
    firstMin_ = firstMin;
    secondMin_ = secondMin;
    // The panes live in the splitter; their owner (for notifications) stays the parent.
    for (ui::Window* pane : {first_, second_})
        if (pane && pane->m_hWnd) ui::SetParent(pane->m_hWnd, m_hWnd);
    const int size = ClientSize();
    const int fallback =
        DefaultSplit(vertical_, defaultRule_, defaultValue_, size, firstMin_, secondMin_);
    int stored = fallback;
    if (ui::WinApp* app = ui::GetApp())
        stored =
            app->GetProfileInt(Section(), vertical_ ? "VertSplitPos" : "HorizSplitPos", fallback);
    if (vertical_) {
        leftWidth_ = stored;
        // The remembered width is one less than the bar position, and OnLButtonUp uses the same
        // offset in reverse. In the horizontal case, size 300 and position 200 correspond to a
        // bottom height of 99.
        Layout(leftWidth_ + 1);
    } else {
        bottomHeight_ = stored;
        Layout(size - 1 - bottomHeight_);
    }
    return true;
}

void CSSplitter::Layout(int position) {
    ui::Rect c;
    GetClientRect(&c);
    if (vertical_) {
        // This is the area that reacts to the mouse. It reaches a full bar width to each side of
        // the position, so it is twice as wide as the gap left between the panes.
        bar_ =
            ui::Rect(position - kSplitterBarWidth, c.top, position + kSplitterBarWidth, c.bottom);
        const int half = kSplitterBarWidth / 2;
        // The max calls here and below stop a pane from getting a negative size when the window is
        // smaller than the split needs.
        if (first_) first_->MoveWindow(c.left, c.top, std::max(0, position - half), c.Height());
        if (second_)
            second_->MoveWindow(position - half + kSplitterBarWidth, c.top,
                                std::max(0, c.right - (position - half + kSplitterBarWidth)),
                                c.Height());
        return;
    }
    bar_ = ui::Rect(0, position - kSplitterBarWidth, c.right, position + kSplitterBarWidth);
    const int bottomTop = position + 1;
    if (second_)
        second_->MoveWindow(c.left, bottomTop, c.Width(), std::max(0, c.bottom - bottomTop));
    if (first_)
        first_->MoveWindow(c.left, c.top, c.Width(), std::max(0, bottomTop - kSplitterBarWidth));
}

void CSSplitter::SetMinSize(int size, bool first) {
    (first ? firstMin_ : secondMin_) = size;
    if (!m_hWnd) return;
    ui::Rect c;
    GetClientRect(&c);
    // Replays the current size so that OnSize applies the new minimum at once.
    SendMessage(ui::WM_SIZE, ui::SIZE_RESTORED, ui::MAKELPARAM(c.Width(), c.Height()));
}

void CSSplitter::ShowOnly(bool first) {
    ui::Window* shown = first ? first_ : second_;
    ui::Window* hidden = first ? second_ : first_;
    if (!shown || (first ? topOnly_ : bottomOnly_)) return;
    topOnly_ = first;
    bottomOnly_ = !first;
    // An empty bar contains no point, so no drag can start while one pane is shown. The remembered
    // sizes stay untouched for ShowBoth.
    bar_ = ui::Rect();
    if (hidden) hidden->ShowWindow(ui::SW_HIDE);
    shown->ShowWindow(ui::SW_SHOW);
    ui::Rect c;
    GetClientRect(&c);
    shown->MoveWindow(c);
}

void CSSplitter::ShowBottomOnly() {
    if (!second_) return;
    ShowOnly(false);
}

void CSSplitter::ShowTopOnly() {
    if (!second_) return;
    ShowOnly(true);
}

void CSSplitter::EndTopOnly() {
    // Unlike ShowBoth, this leaves a view that shows just the second pane as it is.
    if (!topOnly_) return;
    ShowBoth();
}

void CSSplitter::ShowBoth() {
    if (!topOnly_ && !bottomOnly_) return;
    topOnly_ = bottomOnly_ = false;
    for (ui::Window* pane : {first_, second_})
        if (pane) pane->ShowWindow(ui::SW_SHOW);
    Layout(vertical_ ? ClampSplit(1 + leftWidth_, ClientSize(), firstMin_, secondMin_)
                     : ClientSize() - 1 - bottomHeight_);
}

void CSSplitter::SwapPanes() {
    if (vertical_ && second_) {
        ui::Rect r;
        second_->GetClientRect(&r);
        // The right pane is about to become the left one, so its width is taken over and it keeps
        // its size. In a horizontal splitter the bottom height stays and the new bottom pane
        // adopts it.
        leftWidth_ = r.Width();
    }
    std::swap(first_, second_);
    std::swap(firstMin_, secondMin_);
    ui::Rect c;
    GetClientRect(&c);
    // Posted, so the new layout is applied when the message queue is next processed, not during
    // this call.
    PostMessage(ui::WM_SIZE, ui::SIZE_RESTORED, ui::MAKELPARAM(c.Width(), c.Height()));
    Invalidate();
}

void CSSplitter::OnSize(ui::UINT, int cx, int cy) {
    Default();
    ui::Rect c(0, 0, cx, cy);
    if (topOnly_ || bottomOnly_) {
        ui::Window* pane = topOnly_ ? first_ : second_;
        if (pane) pane->MoveWindow(c);
        return;
    }
    if (vertical_) {
        // The clamped position is not stored, so a pane squeezed by a small window gets its width
        // back. With leftWidth_ 199, a second minimum of 100 and a small first minimum, a width of
        // 250 puts the bar at 150, and 400 returns it to 200.
        Layout(ClampSplit(1 + leftWidth_, cx, firstMin_, secondMin_));
    } else {
        Layout(ClampSplit(cy - 1 - bottomHeight_, cy, firstMin_, secondMin_));
    }
}

ui::Rect CSSplitter::TrackerAt(int position) const {
    ui::Rect c;
    GetClientRect(&c);
    return vertical_ ? ui::Rect(position - kSplitterBarWidth / 2, c.top,
                                position - kSplitterBarWidth / 2 + kSplitterBarWidth, c.bottom)
                     : ui::Rect(c.left, position - kSplitterBarWidth / 2, c.right,
                                position - kSplitterBarWidth / 2 + kSplitterBarWidth);
}

void CSSplitter::InvertTracker() {
    // Inverting draws it and inverting again erases it.
    ui::ClientDC dc(m_hWnd);
    ui::Brush face;
    face.CreateSolidBrush(ui::GetSysColor(ui::COLOR_3DFACE));
    const ui::HGDIOBJ old = dc.SelectObject(face);
    const ui::Rect r = TrackerAt(trackPos_);
    dc.PatBlt(r.left, r.top, r.Width(), r.Height(), ui::PATINVERT);
    // The brush must be out of the device context before it is destroyed at the end of this scope.
    dc.SelectObject(old);
}

void CSSplitter::OnLButtonDown(ui::UINT, ui::Point point) {
    if (!bar_.PtInRect(point)) return;
    dragging_ = true;
    dragStart_ = vertical_ ? point.x : point.y;
    trackPos_ = dragStart_;
    InvertTracker();
    // Capture keeps move and release messages coming when the pointer leaves the splitter. The old
    // focus is saved before SetFocus, which is needed so that Escape reaches OnKeyDown.
    SetCapture();
    focusBefore_ = ui::GetFocus();
    SetFocus();
}

void CSSplitter::OnMouseMove(ui::UINT, ui::Point point) {
    if (bar_.PtInRect(point) || dragging_)
        ui::SetCursor(ui::LoadCursor(
            nullptr, static_cast<ui::UINT>(vertical_ ? ui::IDC_SIZEWE : ui::IDC_SIZENS)));
    if (!dragging_) return;
    // The first call erases the tracker at its old place and the second draws it at the new one,
    // so trackPos_ may change just between them. An unpaired call would leave a stripe on screen.
    InvertTracker();
    trackPos_ = ClampSplit(vertical_ ? point.x : point.y, ClientSize(), firstMin_, secondMin_);
    InvertTracker();
}

void CSSplitter::OnLButtonUp(ui::UINT, ui::Point point) {
    if (!dragging_) return;
    const int size = ClientSize();
    const int position = ClampSplit(vertical_ ? point.x : point.y, size, firstMin_, secondMin_);
    // Erases the tracker where it was last drawn, before the panes are moved over that area.
    InvertTracker();
    dragging_ = false;
    Layout(position);
    if (vertical_) {
        leftWidth_ = position - 1;
    } else {
        bottomHeight_ = size - 1 - position;
    }
    ui::ReleaseCapture();
}

void CSSplitter::OnKeyDown(ui::UINT key, ui::UINT, ui::UINT) {
    if (key == ui::VK_ESCAPE && dragging_) {
        // The panes stay where they were.
        InvertTracker();
        ui::ReleaseCapture();
        if (focusBefore_ && ui::IsWindow(focusBefore_)) ui::SetFocus(focusBefore_);
        dragging_ = false;
    }
}

void CSSplitter::OnDestroy() {
    Default();
    if (ui::WinApp* app = ui::GetApp()) {
        // The size is written unless the pane it describes is shown alone: the first for vertical
        // splitters, the second for horizontal ones. The keys must match those read in Create.
        if (vertical_ && first_ && !topOnly_)
            app->WriteProfileInt(Section(), "VertSplitPos", leftWidth_);
        if (!vertical_ && second_ && !bottomOnly_)
            app->WriteProfileInt(Section(), "HorizSplitPos", bottomHeight_);
    }
}

}  // namespace trading::shell
