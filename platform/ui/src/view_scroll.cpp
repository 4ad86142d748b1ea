// The scroll view: an area larger than the window in text mapping, scroll bars shown where the
// area exceeds the client area, scrolling by bars, wheel and program, and the viewport origin
// moved so that OnDraw draws in the area's coordinates.
#include <algorithm>

#include "ui/commctrl.h"
#include "ui/dc.h"
#include "ui/doc_view.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui {

namespace {

// Lines per wheel notch, as the desktop's default.
constexpr int kWheelScrollLines = 3;

// The upper bound is applied first and the lower bound last, so lo wins when hi lies below it:
// Clamp(5, 0, -3) gives 0.
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

BEGIN_MESSAGE_MAP(ScrollView, View)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() = default;

// Stores the area and its steps, then lets UpdateBars fit the bars and the position to them.
// Negative sizes count as zero. A page or line step of zero is derived: an area 1000 wide with
// neither given gets a page of 100 and a line of 10.
void ScrollView::SetScrollSizes(int mapMode, Size total, const Size& page, const Size& line) {
    // Text mapping only: one logical unit is one pixel.
    (void)mapMode;
    // While m_nMapMode is 0, UpdateBars and OnPrepareDC do nothing, so setting the mode is what
    // switches them on. The old mode is kept because a change of mode needs a full repaint.
    const int oldMode = m_nMapMode;
    m_nMapMode = MM_TEXT;
    m_totalLog = Size(std::max(0, total.cx), std::max(0, total.cy));
    m_totalDev = m_totalLog;
    m_pageDev = Size(std::max(0, page.cx), std::max(0, page.cy));
    m_lineDev = Size(std::max(0, line.cx), std::max(0, line.cy));
    if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
    // Before the window exists the sizes are just kept; the WM_SIZE sent during creation brings
    // them to UpdateBars through OnSize.
    if (m_hWnd) {
        UpdateBars();
        if (oldMode != m_nMapMode) Invalidate(true);
    }
}

Point ScrollView::GetScrollPosition() const {
    // Text mapping: logical and device positions are the same.
    return m_ptScroll;
}

Point ScrollView::GetDeviceScrollPosition() const { return m_ptScroll; }

void ScrollView::GetDeviceScrollSizes(int& mapMode, Size& total, Size& page, Size& line) const {
    mapMode = m_nMapMode;
    total = m_totalDev;
    page = m_pageDev;
    line = m_lineDev;
}

// cx is the width a vertical bar takes from the client area, cy the height a horizontal bar takes.
void ScrollView::GetScrollBarSizes(Size& sizeSb) const {
    sizeSb = Size(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
}

// Adds back the room of the bars now shown, so that UpdateBars decides from the same size whatever
// its last decision was. A client 183 wide beside a 17 wide bar counts as 200. The result is false
// when no room would remain beside the bars.
bool ScrollView::GetTrueClientSize(Size& size, Size& sizeSb) const {
    Rect rc;
    GetClientRect(&rc);
    size = Size(rc.Width(), rc.Height());
    GetScrollBarSizes(sizeSb);
    // The client area as it would be without the bars shown now.
    const std::uint32_t style = GetStyle();
    if (style & WS_VSCROLL) size.cx += sizeSb.cx;
    if (style & WS_HSCROLL) size.cy += sizeSb.cy;
    return size.cx > sizeSb.cx && size.cy > sizeSb.cy;
}

// With an area of 195 x 500, a client of 200 x 300 and bars of 17, the height needs a vertical
// bar; that leaves 183 of width, so the horizontal bar is needed too. The visible part is then 183
// x 283 and the furthest position (12, 217).
void ScrollView::UpdateBars() {
    // Changing the bars changes the client area, which can lead through OnSize back to here; the
    // flag ends such a nested run at once.
    if (m_bInsideUpdate || !m_hWnd || m_nMapMode == 0) return;
    m_bInsideUpdate = true;

    Size client, sb;
    GetTrueClientSize(client, sb);
    bool needH = m_totalDev.cx > client.cx;
    bool needV = m_totalDev.cy > client.cy;
    // One bar takes room that may make the other one needed.
    if (needH && !needV) needV = m_totalDev.cy > client.cy - sb.cy;
    if (needV && !needH) needH = m_totalDev.cx > client.cx - sb.cx;
    Size avail = client;
    if (needV) avail.cx -= sb.cx;
    if (needH) avail.cy -= sb.cy;
    avail.cx = std::max(0, avail.cx);
    avail.cy = std::max(0, avail.cy);

    const Point maxPos(std::max(0, m_totalDev.cx - avail.cx),
                       std::max(0, m_totalDev.cy - avail.cy));
    // An axis that loses its bar returns to 0, since the user would have no bar to bring the
    // hidden part back with.
    Point pos(needH ? Clamp(m_ptScroll.x, 0, maxPos.x) : 0,
              needV ? Clamp(m_ptScroll.y, 0, maxPos.y) : 0);

    const std::uint32_t bars = GetStyle() & (WS_HSCROLL | WS_VSCROLL);
    const std::uint32_t want = (needH ? WS_HSCROLL : 0) | (needV ? WS_VSCROLL : 0);
    // The two masks touch just the bars that differ. SWP_FRAMECHANGED is needed because the client
    // area is measured with the frame's copy of the style, which SetWindowPosImpl renews under
    // that flag.
    if (bars != want) ModifyStyle(bars & ~want, want & ~bars, SWP_FRAMECHANGED);

    auto setBar = [&](int bar, bool need, int total, int page, int at) {
        if (!need) return;
        SCROLLINFO si;
        si.fMask = SIF_PAGE | SIF_RANGE | SIF_POS;
        si.nMin = 0;
        // The range includes its end: 500 pixels are 0 to 499, and with a page of 283 the thumb
        // stops at 217, which equals maxPos.
        si.nMax = std::max(0, total - 1);
        si.nPage = UINT(page);
        si.nPos = at;
        ui::SetScrollInfo(m_hWnd, bar, &si, true);
    };
    setBar(SB_HORZ, needH, m_totalDev.cx, avail.cx, pos.x);
    setBar(SB_VERT, needV, m_totalDev.cy, avail.cy, pos.y);

    if (pos.x != m_ptScroll.x || pos.y != m_ptScroll.y) {
        const Point old = m_ptScroll;
        m_ptScroll = pos;
        // Pixels move against the position: going from 0 to 30 shifts them by -30. The new
        // position is stored first so that painting already uses the new origin.
        ScrollWindow(old.x - pos.x, old.y - pos.y);
    }
    m_bInsideUpdate = false;
}

// Without a window just negative values are cut off, and UpdateBars limits the rest later. With
// one, an axis without a bar stays at 0.
void ScrollView::ScrollToPosition(Point pt) {
    if (!m_hWnd) {
        m_ptScroll = Point(std::max(0, pt.x), std::max(0, pt.y));
        return;
    }
    Rect rc;
    GetClientRect(&rc);
    const std::uint32_t style = GetStyle();
    const int maxX = (style & WS_HSCROLL) ? std::max(0, m_totalDev.cx - rc.Width()) : 0;
    const int maxY = (style & WS_VSCROLL) ? std::max(0, m_totalDev.cy - rc.Height()) : 0;
    const Point pos(Clamp(pt.x, 0, maxX), Clamp(pt.y, 0, maxY));
    if (pos.x == m_ptScroll.x && pos.y == m_ptScroll.y) return;
    const Point old = m_ptScroll;
    m_ptScroll = pos;
    if (style & WS_HSCROLL) ui::SetScrollPos(m_hWnd, SB_HORZ, pos.x, true);
    if (style & WS_VSCROLL) ui::SetScrollPos(m_hWnd, SB_VERT, pos.y, true);
    ScrollWindow(old.x - pos.x, old.y - pos.y);
}

// Tells whether the position changes after clamping. With doScroll false it answers this without
// moving anything.
bool ScrollView::OnScrollBy(Size sizeScroll, bool doScroll) {
    if (!m_hWnd) return false;
    const std::uint32_t style = GetStyle();
    // Nothing scrolls along an axis without a bar.
    if (!(style & WS_HSCROLL)) sizeScroll.cx = 0;
    if (!(style & WS_VSCROLL)) sizeScroll.cy = 0;
    Rect rc;
    GetClientRect(&rc);
    const int maxX = std::max(0, m_totalDev.cx - rc.Width());
    const int maxY = std::max(0, m_totalDev.cy - rc.Height());
    // The sum is formed in 64 bits so that a large step cannot overflow before it is clamped.
    const long long wantX = (long long)m_ptScroll.x + sizeScroll.cx;
    const long long wantY = (long long)m_ptScroll.y + sizeScroll.cy;
    const int x = int(std::max(0LL, std::min<long long>(wantX, maxX)));
    const int y = int(std::max(0LL, std::min<long long>(wantY, maxY)));
    if (x == m_ptScroll.x && y == m_ptScroll.y) return false;
    if (doScroll) {
        const Point old = m_ptScroll;
        m_ptScroll = Point(x, y);
        if (x != old.x) ui::SetScrollPos(m_hWnd, SB_HORZ, x, true);
        if (y != old.y) ui::SetScrollPos(m_hWnd, SB_VERT, y, true);
        ScrollWindow(old.x - x, old.y - y);
    }
    return true;
}

// The low byte holds the horizontal code, the next byte the vertical one, and 0xFF leaves an axis
// alone. A line down arrives from OnVScroll as 0x01FF: x stays, y grows by one line step.
bool ScrollView::OnScroll(UINT nScrollCode, UINT nPos, bool doScroll) {
    auto step = [](int code, int cur, int line, int page, int track) -> long long {
        switch (code) {
            case SB_TOP:
                // A target far outside the area; OnScrollBy clamps it to the start, and the one
                // for SB_BOTTOM to the end.
                return -(1LL << 31);
            case SB_BOTTOM:
                return 1LL << 31;
            case SB_LINEUP:
                return (long long)cur - line;
            case SB_LINEDOWN:
                return (long long)cur + line;
            case SB_PAGEUP:
                return (long long)cur - page;
            case SB_PAGEDOWN:
                return (long long)cur + page;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION:
                return track;
            default:
                return cur;
        }
    };
    const int hCode = int(nScrollCode & 0xFF);
    const int vCode = int((nScrollCode >> 8) & 0xFF);
    long long x = m_ptScroll.x, y = m_ptScroll.y;
    if (hCode != 0xFF) x = step(hCode, m_ptScroll.x, m_lineDev.cx, m_pageDev.cx, int(nPos));
    if (vCode != 0xFF) y = step(vCode, m_ptScroll.y, m_lineDev.cy, m_pageDev.cy, int(nPos));
    const auto delta = [](long long to, int from) {
        // From position 100 the target of SB_TOP is more than an int can hold away, so the step is
        // cut to 30 bits, still enough to reach either end.
        return int(std::max<long long>(-(1LL << 30), std::min<long long>(to - from, 1LL << 30)));
    };
    const bool moved = OnScrollBy(Size(delta(x, m_ptScroll.x), delta(y, m_ptScroll.y)), doScroll);
    if (moved && doScroll) UpdateWindow();
    return moved;
}

void ScrollView::OnPrepareDC(DC* pDC, PrintInfo* pInfo) {
    if (pDC && m_nMapMode != 0) {
        pDC->SetMapMode(MM_TEXT);
        // A printed page starts at the area's origin; the screen shows the scrolled part.
        if (pDC->IsPrinting()) {
            pDC->SetViewportOrg(0, 0);
        } else {
            // At position (0, 100) a point drawn at y = 120 appears at client y = 20.
            pDC->SetViewportOrg(-m_ptScroll.x, -m_ptScroll.y);
        }
    }
    View::OnPrepareDC(pDC, pInfo);
}

void ScrollView::OnInitialUpdate() { View::OnInitialUpdate(); }

void ScrollView::OnSize(UINT nType, int cx, int cy) {
    View::OnSize(nType, cx, cy);
    // Enlarging a window scrolled to its end lowers the furthest position, so the content is
    // pulled back into view here.
    UpdateBars();
}

void ScrollView::OnHScroll(UINT nSBCode, UINT nPos, Window* pScrollBar) {
    // A scroll-bar control among the children is not ours.
    if (pScrollBar) {
        Default();
        return;
    }
    OnScroll(nSBCode | 0xFF00u, nPos);
}

void ScrollView::OnVScroll(UINT nSBCode, UINT nPos, Window* pScrollBar) {
    if (pScrollBar) {
        Default();
        return;
    }
    OnScroll((nSBCode << 8) | 0xFFu, nPos);
}

// The vertical bar takes the wheel if there is one, else the horizontal bar. False means that the
// wheel was not used.
bool ScrollView::OnMouseWheel(UINT nFlags, short zDelta, Point) {
    // Shift and Ctrl with the wheel mean something else (zoom, pages) to other windows.
    if (nFlags & (MK_SHIFT | MK_CONTROL)) return false;
    const std::uint32_t style = GetStyle();
    const bool hasV = (style & WS_VSCROLL) != 0;
    const bool hasH = (style & WS_HSCROLL) != 0;
    if (!hasV && !hasH) return false;
    // A turn away from the user is positive and scrolls back, hence the sign. One notch of 120
    // gives 3 lines, half a notch 1, as the division drops the rest. The step is then held to one
    // page.
    const int toScroll = int((long long)-zDelta * kWheelScrollLines / WHEEL_DELTA);
    bool moved;
    if (hasV) {
        const int d = Clamp(toScroll * m_lineDev.cy, -m_pageDev.cy, m_pageDev.cy);
        moved = OnScrollBy(Size(0, d), true);
    } else {
        const int d = Clamp(toScroll * m_lineDev.cx, -m_pageDev.cx, m_pageDev.cx);
        moved = OnScrollBy(Size(d, 0), true);
    }
    if (moved) UpdateWindow();
    return moved;
}

}  // namespace ui
