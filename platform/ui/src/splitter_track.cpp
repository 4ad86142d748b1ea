// The static splitter: hit tests, dragging a bar with the mouse or the keys, the tracker.
#include <algorithm>

#include "ui/dc.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/splitter.h"

namespace ui {

namespace {

// Finds the splitter bar under a point, drags it with the mouse or the keys, and turns the place
// where it is dropped into new pane sizes. A hit code names a row bar, a column bar or a crossing,
// and selects the one or two rectangles that StartTracking shows. MoveTracker shifts them by
// inverting them off and on again, so a shown tracker must be inverted exactly once more to
// vanish. StopTracking ends the drag; when accepted it writes ideal sizes and lets RecalcLayout
// decide the real ones.
bool IsRowBar(int ht) {
    return ht >= SplitterWnd::vSplitterBar1 && ht <= SplitterWnd::vSplitterBar1 + 14;
}
bool IsColBar(int ht) {
    return ht >= SplitterWnd::hSplitterBar1 && ht <= SplitterWnd::hSplitterBar1 + 14;
}
bool IsCrossing(int ht) {
    // Crossings are numbered bar row * 15 + bar column. Sixteen rows or columns have 15 bars
    // between them, so both indices run from 0 to 14 and the last crossing is 15 * 14 + 14 = 224.
    return ht >= SplitterWnd::splitterIntersection1 &&
           ht <= SplitterWnd::splitterIntersection1 + 15 * 14 + 14;
}

// Inverts r (client coordinates of `hwnd`) on the window's image and on the images of its
// visible descendants that it crosses: the tracker runs over the panes, which cover the
// splitter's own image.
void InvertOnTree(HWND hwnd, const Rect& r) {
    if (r.IsRectEmpty()) return;
    {
        ClientDC dc(hwnd);
        dc.PatBlt(r.left, r.top, r.Width(), r.Height(), DSTINVERT);
    }
    for (HWND child : GetChildWindows(hwnd, true)) {
        if (!IsWindowVisible(child)) continue;
        Rect c;
        GetClientRect(child, &c);
        Point origin(0, 0);
        MapWindowPoints(child, hwnd, &origin, 1);
        // The rectangle is moved into the child's own coordinates. For a child at x = 100, a
        // tracker from 90 to 110 becomes -10 to 10, and the intersection leaves 0 to 10 to invert.
        Rect local = r;
        local.OffsetRect(-origin.x, -origin.y);
        Rect hit;
        if (!hit.IntersectRect(local, c)) continue;
        ClientDC dc(child);
        dc.PatBlt(hit.left, hit.top, hit.Width(), hit.Height(), DSTINVERT);
    }
}

}  // namespace

// Walks the current sizes from the inside edge and returns the code of the bar or crossing at
// `pt`, or noHit over a pane. While one pane is shown alone there are no bars to hit.
int SplitterWnd::HitTest(Point pt) const {
    if (!m_hWnd || m_singleRow >= 0 || m_nRows <= 0 || m_nCols <= 0) return noHit;
    Rect inside;
    GetInsideRect(inside);
    if (!inside.PtInRect(pt)) return noHit;
    int barCol = -1;
    int x = inside.left;
    for (int col = 0; col < m_nCols - 1; ++col) {
        x += std::max(0, m_colInfo[std::size_t(col)].nCurSize);
        if (pt.x < x) break;
        // The whole gap counts as the bar, border shares included. With the inside starting at 2,
        // a column of 100 and a gap of 7, x from 102 to 108 hits bar 0.
        if (pt.x < x + m_cxSplitterGap) {
            barCol = col;
            break;
        }
        x += m_cxSplitterGap;
    }
    int barRow = -1;
    int y = inside.top;
    for (int row = 0; row < m_nRows - 1; ++row) {
        y += std::max(0, m_rowInfo[std::size_t(row)].nCurSize);
        if (pt.y < y) break;
        if (pt.y < y + m_cySplitterGap) {
            barRow = row;
            break;
        }
        y += m_cySplitterGap;
    }
    // Tested before the single bars, since a crossing lies on both. Bar row 1 and bar column 2
    // give an offset of 17, which GetHitRect and StopTracking split again with / 15 and % 15.
    if (barRow >= 0 && barCol >= 0) return splitterIntersection1 + barRow * 15 + barCol;
    if (barRow >= 0) return vSplitterBar1 + barRow;
    if (barCol >= 0) return hSplitterBar1 + barCol;
    return noHit;
}

// Gives the bar as it is drawn, without the border shares that HitTest also accepts. The result is
// empty when the code names no bar of the present grid.
void SplitterWnd::GetHitRect(int ht, Rect& rect) const {
    Rect inside;
    GetInsideRect(inside);
    rect.SetRectEmpty();
    auto rowBar = [&](int row) {
        int y = inside.top;
        for (int r = 0; r < row; ++r)
            y += std::max(0, m_rowInfo[std::size_t(r)].nCurSize) + m_cySplitterGap;
        y += std::max(0, m_rowInfo[std::size_t(row)].nCurSize) + m_cyBorderShare;
        return Rect(inside.left, y, inside.right, y + m_cySplitter);
    };
    auto colBar = [&](int col) {
        int x = inside.left;
        for (int c = 0; c < col; ++c)
            x += std::max(0, m_colInfo[std::size_t(c)].nCurSize) + m_cxSplitterGap;
        x += std::max(0, m_colInfo[std::size_t(col)].nCurSize) + m_cxBorderShare;
        return Rect(x, inside.top, x + m_cxSplitter, inside.bottom);
    };
    if (IsRowBar(ht) && ht - vSplitterBar1 < m_nRows - 1) {
        rect = rowBar(ht - vSplitterBar1);
    } else if (IsColBar(ht) && ht - hSplitterBar1 < m_nCols - 1) {
        rect = colBar(ht - hSplitterBar1);
    } else if (IsCrossing(ht)) {
        const int row = (ht - splitterIntersection1) / 15;
        const int col = (ht - splitterIntersection1) % 15;
        if (row < m_nRows - 1 && col < m_nCols - 1) {
            Rect r = rowBar(row), c = colBar(col);
            // A crossing is as wide as the column bar and as high as the row bar.
            rect = Rect(c.left, r.top, c.right, r.bottom);
        }
    }
}

// Begins a drag from either the mouse or the keyboard. It may refuse, so callers look at
// m_bTracking afterwards to learn whether a drag is running.
void SplitterWnd::StartTracking(int ht) {
    if (ht == noHit || m_bTracking || !m_hWnd) return;
    GetInsideRect(m_rectLimit);
    m_bTracking2 = false;
    if (IsRowBar(ht)) {
        GetHitRect(ht, m_rectTracker);
    } else if (IsColBar(ht)) {
        GetHitRect(ht, m_rectTracker);
    } else if (IsCrossing(ht)) {
        // The row tracker and the column tracker move together.
        const int row = (ht - splitterIntersection1) / 15;
        const int col = (ht - splitterIntersection1) % 15;
        // In a crossing drag m_rectTracker is the row bar and m_rectTracker2 the column bar; in a
        // single drag m_rectTracker holds whichever bar is moved.
        GetHitRect(vSplitterBar1 + row, m_rectTracker);
        GetHitRect(hSplitterBar1 + col, m_rectTracker2);
        m_bTracking2 = true;
    } else {
        return;
    }
    if (m_rectTracker.IsRectEmpty()) return;
    m_htTrack = ht;
    // Zero suits a keyboard drag; OnLButtonDown replaces it once the drag has started.
    m_ptTrackOffset = Point(0, 0);
    HWND focus = ::ui::GetFocus();
    m_hWndFocusBefore = focus == m_hWnd ? 0 : focus;
    SetCapture();
    SetFocus();
    // Paint everything first: the tracker is drawn by inversion over what shows now.
    RedrawWindow(nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Set after the capture and focus calls, so messages that arrive during them find no drag to
    // cancel.
    m_bTracking = true;
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2) OnInvertTracker(m_rectTracker2);
    SetSplitCursor(ht);
}

void SplitterWnd::StopTracking(bool accept) {
    if (!m_bTracking) return;
    // Cleared first: releasing the capture comes back as WM_CAPTURECHANGED.
    m_bTracking = false;
    if (::ui::GetCapture() == m_hWnd) ReleaseCapture();
    // The second inversion brings back the picture under the tracker. It needs the rectangles and
    // m_bTracking2 as they were last drawn, so these are reset afterwards.
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2) OnInvertTracker(m_rectTracker2);
    const bool both = m_bTracking2;
    m_bTracking2 = false;
    // The window that had the focus may have been destroyed during the drag.
    if (m_hWndFocusBefore && ::ui::IsWindow(m_hWndFocusBefore)) ::ui::SetFocus(m_hWndFocusBefore);
    m_hWndFocusBefore = 0;
    const int ht = m_htTrack;
    m_htTrack = noHit;
    if (!accept) return;
    if (IsRowBar(ht)) {
        TrackRowSize(m_rectTracker.top, ht - vSplitterBar1);
    } else if (IsColBar(ht)) {
        TrackColumnSize(m_rectTracker.left, ht - hSplitterBar1);
    } else if (both) {
        // Both calls change ideal sizes alone; no pane moves until RecalcLayout, so the second
        // position is still measured against the old layout.
        TrackColumnSize(m_rectTracker2.left, (ht - splitterIntersection1) % 15);
        TrackRowSize(m_rectTracker.top, (ht - splitterIntersection1) / 15);
    }
    RecalcLayout();
    Invalidate();
}

// Turns the bar's position into a row height, measured from the top of the row's pane. With the
// pane's client area starting at 52, a bar dropped at 150 asks for 98.
void SplitterWnd::TrackRowSize(int y, int row) {
    if (row < 0 || row >= m_nRows) return;
    Point pt(0, y);
    if (Window* pane = GetPane(row, 0)) {
        MapWindowPoints(m_hWnd, pane->m_hWnd, &pt, 1);
    } else {
        // An empty cell has no window to measure from, so its top is summed from the rows and gaps
        // above it.
        Rect inside;
        GetInsideRect(inside);
        int top = inside.top;
        for (int r = 0; r < row; ++r)
            top += std::max(0, m_rowInfo[std::size_t(r)].nCurSize) + m_cySplitterGap;
        pt.y -= top;
    }
    RowColInfo& info = m_rowInfo[std::size_t(row)];
    info.nIdealSize = pt.y;
    if (pt.y < info.nMinSize) info.nIdealSize = 0;  // dragged below its minimum: hidden
}

void SplitterWnd::TrackColumnSize(int x, int col) {
    if (col < 0 || col >= m_nCols) return;
    Point pt(x, 0);
    if (Window* pane = GetPane(0, col)) {
        MapWindowPoints(m_hWnd, pane->m_hWnd, &pt, 1);
    } else {
        Rect inside;
        GetInsideRect(inside);
        int left = inside.left;
        for (int c = 0; c < col; ++c)
            left += std::max(0, m_colInfo[std::size_t(c)].nCurSize) + m_cxSplitterGap;
        pt.x -= left;
    }
    RowColInfo& info = m_colInfo[std::size_t(col)];
    info.nIdealSize = pt.x;
    // With a minimum of 50, a bar dropped at 30 stores 0 and the next layout gives the column no
    // width.
    if (pt.x < info.nMinSize) info.nIdealSize = 0;
}

void SplitterWnd::OnInvertTracker(const Rect& rect) {
    if (!m_hWnd) return;
    InvertOnTree(m_hWnd, rect);
}

// Moves the tracker by a distance from where it is now. Erasing, shifting and drawing stay
// together, and a position that the limit leaves unchanged is skipped.
void SplitterWnd::MoveTracker(int dx, int dy) {
    // The row tracker moves vertically, the column tracker horizontally, within the limit.
    if (IsRowBar(m_htTrack) || m_bTracking2) {
        int top = m_rectTracker.top + dy;
        top = std::min(top, m_rectLimit.bottom - m_cySplitter);
        // Applied after the upper bound, so the top edge wins when the area is lower than the bar.
        // For limits 2 to 202 and a bar of 7, top stays between 2 and 195.
        top = std::max(top, m_rectLimit.top);
        if (top != m_rectTracker.top) {
            OnInvertTracker(m_rectTracker);
            m_rectTracker.OffsetRect(0, top - m_rectTracker.top);
            OnInvertTracker(m_rectTracker);
        }
    }
    Rect& colTracker = m_bTracking2 ? m_rectTracker2 : m_rectTracker;
    if (IsColBar(m_htTrack) || m_bTracking2) {
        int left = colTracker.left + dx;
        left = std::min(left, m_rectLimit.right - m_cxSplitter);
        left = std::max(left, m_rectLimit.left);
        if (left != colTracker.left) {
            OnInvertTracker(colTracker);
            colTracker.OffsetRect(left - colTracker.left, 0);
            OnInvertTracker(colTracker);
        }
    }
}

// Starts at the first crossing, or at the first bar when the grid divides one way only. The result
// is also true when a drag was already running.
bool SplitterWnd::DoKeyboardSplit() {
    int ht;
    if (m_nRows > 1 && m_nCols > 1)
        ht = splitterIntersection1;
    else if (m_nRows > 1)
        ht = vSplitterBar1;
    else if (m_nCols > 1)
        ht = hSplitterBar1;
    else
        return false;
    StartTracking(ht);
    return m_bTracking;
}

void SplitterWnd::SetSplitCursor(int ht) {
    int id = IDC_ARROW;
    if (IsRowBar(ht))
        id = IDC_SIZENS;
    else if (IsColBar(ht))
        id = IDC_SIZEWE;
    else if (IsCrossing(ht))
        id = IDC_SIZEALL;
    SetCursor(LoadSystemCursor(id));
}

// ---- input

void SplitterWnd::OnMouseMove(UINT, Point pt) {
    if (!m_bTracking) {
        SetSplitCursor(HitTest(pt));
        return;
    }
    // The grabbed point keeps its place on the tracker.
    const Point target(pt.x - m_ptTrackOffset.x, pt.y - m_ptTrackOffset.y);
    const Rect& colTracker = m_bTracking2 ? m_rectTracker2 : m_rectTracker;
    // In a single drag both references are the same rectangle, and MoveTracker ignores the
    // distance across the bar's direction.
    MoveTracker(target.x - colTracker.left, target.y - m_rectTracker.top);
}

void SplitterWnd::OnLButtonDown(UINT, Point pt) {
    if (m_bTracking) return;
    StartTracking(HitTest(pt));
    if (m_bTracking) {
        const Rect& colTracker = m_bTracking2 ? m_rectTracker2 : m_rectTracker;
        // A bar at 102 pressed at 105 keeps an offset of 3, so moving the mouse to 125 puts the
        // bar at 122 and it does not jump.
        m_ptTrackOffset = Point(pt.x - colTracker.left, pt.y - m_rectTracker.top);
    }
}

void SplitterWnd::OnLButtonDblClk(UINT, Point) {
    // A static splitter neither splits nor joins on a double click.
    StopTracking(false);
}

void SplitterWnd::OnLButtonUp(UINT, Point) { StopTracking(true); }

void SplitterWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    if (!m_bTracking) {
        Window::OnKeyDown(vk, repeat, flags);
        return;
    }
    // A negative key state means the key is down: Control gives steps of one pixel for fine
    // placing.
    const int step = GetKeyState(VK_CONTROL) < 0 ? 1 : 16;
    switch (int(vk)) {
        case VK_RETURN:
            StopTracking(true);
            break;
        case VK_ESCAPE:
            StopTracking(false);
            break;
        case VK_LEFT:
            MoveTracker(-step, 0);
            break;
        case VK_RIGHT:
            MoveTracker(step, 0);
            break;
        case VK_UP:
            MoveTracker(0, -step);
            break;
        case VK_DOWN:
            MoveTracker(0, step);
            break;
        default:
            Window::OnKeyDown(vk, repeat, flags);
            break;
    }
}

// True stops further handling, which could replace the cursor that OnMouseMove chose. Other
// windows, and the time of a drag, go to the base class.
bool SplitterWnd::OnSetCursor(Window* wnd, int hitTest, UINT message) {
    // Over our own client area the mouse-move handler sets the cursor.
    if (hitTest == HTCLIENT && wnd && wnd->m_hWnd == m_hWnd && !m_bTracking) return true;
    return Window::OnSetCursor(wnd, hitTest, message);
}

void SplitterWnd::OnCaptureChanged(Window* wnd) {
    // Losing the capture in the middle of a drag cancels it, as no button release may reach this
    // window any more.
    if (m_bTracking && (!wnd || wnd->m_hWnd != m_hWnd)) StopTracking(false);
    Window::OnCaptureChanged(wnd);
}

void SplitterWnd::OnCancelMode() {
    // Does nothing when no drag is running, so it can be called on each cancel.
    StopTracking(false);
    Default();
}

}  // namespace ui
