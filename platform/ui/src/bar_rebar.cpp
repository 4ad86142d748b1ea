// The rebar: bands holding bars and controls, laid out in rows. It draws nothing of its own;
// its bands paint themselves.
#include <algorithm>

#include "bar_internal.h"
#include "ui/surface.h"

namespace ui {

namespace {
constexpr int kGripper = 8;     // room for a band's gripper
constexpr int kBandGap = 2;     // between bands and rows with RBS_BANDBORDERS
constexpr int kBandInsetY = 1;  // above and below a band's child
}  // namespace

ReBar::ReBar() { m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0; }

ReBar::~ReBar() = default;

bool ReBar::Create(Window* parent, std::uint32_t ctrlStyle, std::uint32_t style, UINT nID) {
    // Stored before the window is made, since a WM_SIZE during creation runs LayoutBands, which
    // reads it for the gap.
    m_ctrlStyle = ctrlStyle;
    return CreateBar(nullptr, style, parent, nID);
}

// Takes a live window other than the rebar itself, moves it under the rebar if needed and appends
// a band. The bands are laid out at once, so the child is in place on return.
bool ReBar::AddBar(Window* bar, const char* text, std::uint32_t bandStyle) {
    if (!IsWindow() || !bar || !bar->IsWindow() || bar == this) return false;
    if (bar->GetParent() != this) ui::SetParent(bar->m_hWnd, m_hWnd);
    if (auto* cb = dynamic_cast<ControlBar*>(bar)) {
        // A bar in a band is laid out by the band, not by the frame.
        cb->m_dwStyle &= ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_FLOATING);
        cb->m_dwStyle |= CBRS_ALIGN_TOP;
        if (!cb->m_pDockSite) cb->m_pDockSite = m_pDockSite;
    }
    Band b;
    b.child = bar->m_hWnd;
    b.text = text ? text : "";
    b.style = bandStyle;
    m_bands.push_back(b);
    Rect r;
    GetClientRect(&r);
    LayoutBands(r.Width(), true);
    return true;
}

Window* ReBar::GetBandChild(int index) const {
    if (index < 0 || index >= GetBandCount()) return nullptr;
    return Window::FromHandle(m_bands[std::size_t(index)].child);
}

// Both steps matter: the flag makes LayoutBands pass over the band, while ShowWindow hides the
// child itself. The band keeps its index either way.
void ReBar::ShowBand(int index, bool show) {
    if (index < 0 || index >= GetBandCount()) return;
    Band& b = m_bands[std::size_t(index)];
    b.style = show ? (b.style & ~RBBS_HIDDEN) : (b.style | RBBS_HIDDEN);
    if (ui::IsWindow(b.child)) ui::ShowWindow(b.child, show ? SW_SHOWNA : SW_HIDE);
    Rect r;
    GetClientRect(&r);
    LayoutBands(r.Width(), true);
    Invalidate();
}

void ReBar::GetBandRect(int index, Rect* rect) const {
    if (!rect) return;
    *rect = Rect();
    if (index >= 0 && index < GetBandCount()) *rect = m_bands[std::size_t(index)].rect;
}

// Places bands left to right, wraps them into rows and returns the total height. At width 300
// without gaps, two untitled bands with grippers and children of 200 by 24 and 150 by 24 need 208
// and 158, so the second wraps to y 26 and the result is 52. The band rectangles are rewritten
// even when apply is false; only the children stay put.
int ReBar::LayoutBands(int width, bool apply) {
    const int gap = (m_ctrlStyle & RBS_BANDBORDERS) ? kBandGap : 0;
    int x = 0, y = 0, rowHeight = 0;
    for (Band& b : m_bands) {
        b.rect = Rect();
        // Hidden bands and those whose child has died keep the empty rectangle and take no room.
        if ((b.style & RBBS_HIDDEN) || !ui::IsWindow(b.child)) continue;
        Size size;
        // A control bar is asked for the size it wants; any other window keeps the size it has
        // now.
        if (auto* cb = dynamic_cast<ControlBar*>(Window::FromHandlePermanent(b.child))) {
            size = cb->CalcFixedLayout(false, true);
        } else {
            Rect wr;
            ui::GetWindowRect(b.child, &wr);
            size = wr.GetSize();
        }
        int lead = (b.style & RBBS_FIXEDSIZE) ? 0 : kGripper;
        if (!b.text.empty()) lead += bars::BarTextWidth(b.text) + 4;
        const int w = lead + size.cx;
        // The test on x keeps the first band of a row from wrapping, so one wider than the rebar
        // doesn't leave an empty row above it. A width of 0 turns off wrapping by width, but not
        // RBBS_BREAK.
        if (x > 0 && ((b.style & RBBS_BREAK) || (width > 0 && x + w > width))) {
            y += rowHeight + gap;
            x = 0;
            rowHeight = 0;
        }
        b.rect = Rect(x, y, x + w, y + size.cy + 2 * kBandInsetY);
        if (apply) {
            ui::MoveWindow(b.child, x + lead, y + kBandInsetY, size.cx, size.cy, true);
        }
        // Each row is as tall as its tallest band; the next row starts below that.
        rowHeight = std::max(rowHeight, b.rect.Height());
        x += w + gap;
    }
    return y + rowHeight;
}

Size ReBar::CalcFixedLayout(bool stretch, bool horz) {
    Rect r;
    GetClientRect(&r);
    int width = r.Width();
    if (stretch && horz) {
        // The height depends on how many rows the bands need, so a stretched rebar measures with
        // its parent's width, the one it is about to get, not its current one.
        if (Window* p = GetParent()) {
            Rect pr;
            p->GetClientRect(&pr);
            width = pr.Width();
        }
    }
    // Measures only; the children move when the resulting WM_SIZE lays the bands out for real.
    const int height = LayoutBands(width, false);
    int cx = 0;
    for (const Band& b : m_bands) cx = std::max(cx, int(b.rect.right));
    return Size(stretch ? 32767 : cx, height);
}

void ReBar::UpdateItems(CmdTarget* target, bool disableIfNoHandler) {
    // Bars in bands are descendants of the frame and get the idle update themselves.
    UpdateChildControls(target, disableIfNoHandler);
}

LRESULT ReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            // Nothing of its own: the bands paint themselves.
            ValidateRect(nullptr);
            return 0;
        case WM_SIZE:
            // The low word of lParam is the new client width, which may change where rows break.
            LayoutBands(LOWORD(lParam), true);
            break;
        default:
            break;
    }
    return ControlBar::WindowProc(message, wParam, lParam);
}

}  // namespace ui
