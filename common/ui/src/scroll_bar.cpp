/*
 * Provides two scroll bars: a thin layer over the standard control that can redirect its scroll
 * messages, and a bar that draws itself from skin bitmaps. The skinned bar keeps its own range,
 * page and position, and derives every part's rectangle from them, for both drawing and hit
 * testing. Mouse and timer messages become scroll notifications to the owner. Arrow and page
 * clicks do not change the position; the owner has to answer with SBM_SETSCROLLINFO, which stores
 * the new position and redraws.
 */
#include "common/ui/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "common/ui/client_canvas.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/messages.h"

using namespace ui;

// ---------------------------------------------------------------------------------------------
// CTavScrollBar

void CTavScrollBar::OnLButtonDownNotify(UINT, Point) {}

int CTavScrollBar::SetScrollPos(int pos, bool redraw) { return ScrollBar::SetScrollPos(pos, redraw); }

void CTavScrollBar::SetScrollRange(int minPos, int maxPos, bool redraw) {
    ScrollBar::SetScrollRange(minPos, maxPos, redraw);
}

void CTavScrollBar::ShowScrollBar(bool show) { ScrollBar::ShowScrollBar(show); }

bool CTavScrollBar::SetScrollInfo(SCROLLINFO* info, bool redraw) {
    return ScrollBar::SetScrollInfo(info, redraw);
}

bool CTavScrollBar::EnableScrollBar(UINT arrows) { return ScrollBar::EnableScrollBar(arrows); }

LRESULT CTavScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        // The base class handles the press first, so the hook sees the bar after that handling.
        const LRESULT r = ScrollBar::WindowProc(message, wParam, lParam);
        OnLButtonDownNotify(UINT(wParam), Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return r;
    }
    return ScrollBar::WindowProc(message, wParam, lParam);
}

// Takes over the scroll messages passed back to the bar and sends them on to m_hNotifyWnd. They
// are reported as handled with result 0 even when no such window is set.
bool CTavScrollBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_HSCROLL && message != WM_VSCROLL)
        return ScrollBar::OnChildNotify(message, wParam, lParam, pResult);
    if (m_hNotifyWnd) {
        // The receiver is told the object, not the window; it does not use it.
        const WPARAM w = WPARAM((std::uint32_t(HIWORD(wParam)) << 16) | LOWORD(wParam));
        ui::SendMessage(m_hNotifyWnd, message, w, LPARAM(reinterpret_cast<std::intptr_t>(this)));
    }
    if (pResult) *pResult = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// CScrollBarEx

namespace {

// Only one bar can hold the mouse at a time, so one value serves them all.
int g_repeatPart = -1;

// Maps a part number to its index in m_hSkinBitmaps. The value -1 marks a part without an image,
// and two parts share image 2, the track. The order must match both the SBX_ part numbers and
// SetBitmaps.
constexpr int kImageOfPart[7] = {0, 1, -1, 2, 2, 3, 4};

void RegisterSkinClass() {
    static const bool done = [] {
        WindowClass wc;
        wc.name = CScrollBarEx::kClassName;
        // With this style a quick second press arrives as WM_LBUTTONDBLCLK, which WindowProc
        // treats like a first press.
        wc.style = CS_DBLCLKS;
        wc.cursor = LoadSystemCursor(IDC_ARROW);
        return RegisterClass(wc);
    }();
    (void)done;
}

Point PointOf(LPARAM lParam) { return Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }

}  // namespace

CScrollBarEx::CScrollBarEx() = default;

CScrollBarEx::~CScrollBarEx() {
    if (GetCapture() == this) ReleaseCapture();
}

bool CScrollBarEx::Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
    RegisterSkinClass();
    if (!Window::Create(kClassName, "", style | WS_CHILD, rect, parent, nID)) return false;
    // Called by hand so that the button sizes and the owner are set for a bar created directly, as
    // they are for a subclassed one.
    PreSubclassWindow();
    return true;
}

void CScrollBarEx::PreSubclassWindow() {
    m_nButtonWidth = 15;
    m_nButtonHeight = 15;
    // An owner chosen earlier is kept; the parent is only the default receiver of notifications.
    if (!m_pOwner) m_pOwner = GetParent();
    ScrollBar::PreSubclassWindow();
}

void CScrollBarEx::SetBitmaps(HBITMAP firstArrow, HBITMAP secondArrow, HBITMAP track,
                              HBITMAP thumb, HBITMAP gripper) {
    m_hSkinBitmaps[0] = firstArrow;
    m_hSkinBitmaps[1] = secondArrow;
    m_hSkinBitmaps[2] = track;
    m_hSkinBitmaps[3] = thumb;
    m_hSkinBitmaps[4] = gripper;
}

// One byte holds both values, the part in the high four bits and the state in the low four: part 4
// in state 2 is stored as 0x42. Both must therefore stay below 16.
void CScrollBarEx::GetHotState(int& part, int& state) const {
    part = m_hotState >> 4;
    state = m_hotState & 0xF;
}

// Returns true only when the part or state changed, which lets the mouse handlers skip needless
// redraws.
bool CScrollBarEx::SetHotState(int part, int state) {
    int p = 0, s = 0;
    GetHotState(p, s);
    if (p == part && s == state) return false;
    m_hotState = std::uint8_t((part << 4) | (state & 0xF));
    return true;
}

int CScrollBarEx::GetRepeatPart() { return g_repeatPart; }

bool CScrollBarEx::IsVertical() const { return (GetStyle() & SBS_VERT) != 0; }

int CScrollBarEx::MaxPosition() const {
    // The sum is done in 64 bits because nPage is unsigned and would otherwise turn a negative
    // result into a huge one. A range of 0..99 with page 10 gives 90.
    return int(std::int64_t(m_scrollInfo.nMax) - std::int64_t(m_scrollInfo.nPage) -
               m_scrollInfo.nMin + 1);
}

// Converts the scroll values to pixels along the bar, with offset counted from the end of the
// first button. A vertical bar 230 high with 15-pixel buttons has a track of 200. With range
// 0..99, page 10 and position 45, the thumb is 10 * 200 / 100 = 20 and the offset is 45 / 90 * 180
// = 90.
CScrollBarEx::Geometry CScrollBarEx::Measure() const {
    Rect c;
    GetClientRect(&c);
    Geometry g;
    g.track = IsVertical() ? c.Height() - 2 * m_nButtonHeight : c.Width() - 2 * m_nButtonWidth;
    // A bar too short for its two buttons has no track.
    if (g.track < 0) g.track = 0;
    const std::int64_t range = std::int64_t(m_scrollInfo.nMax) - m_scrollInfo.nMin + 1;
    if (range <= 0) {
        // An empty or inverted range has nothing to scroll: the thumb fills the track.
        g.thumb = g.track;
        g.offset = 0;
        return g;
    }
    const double t = double(m_scrollInfo.nPage) * g.track / double(range);
    // A page larger than the range would give a thumb longer than the track, so it is capped.
    g.thumb = int(std::min<double>(std::trunc(t), g.track));
    // The divisor is unsigned: a page larger than the range makes it huge and the offset 0.
    const std::uint32_t div = std::uint32_t(std::int64_t(m_scrollInfo.nMax) -
                                            m_scrollInfo.nMin - m_scrollInfo.nPage + 1);
    if (div == 0) {
        // The page covers the whole range exactly: the thumb is the track.
        g.thumb = g.track;
        g.offset = 0;
        return g;
    }
    const double o = double(std::int64_t(m_scrollInfo.nPos) - m_scrollInfo.nMin) / double(div) *
                     double(g.track - g.thumb);
    g.offset = std::clamp(int(std::trunc(o)), 0, std::max(0, g.track - g.thumb));
    return g;
}

// The page-before, thumb and page-after rectangles share their edges and together span the track's
// length, so a change to one must be matched in its neighbours. An unknown part gives an empty
// rectangle.
Rect CScrollBarEx::GetPartRect(int part) const {
    Rect c;
    GetClientRect(&c);
    const int W = c.Width(), H = c.Height(), bw = m_nButtonWidth, bh = m_nButtonHeight;
    const Geometry g = Measure();
    const int O = g.offset, T = g.thumb;
    if (!IsVertical()) {
        switch (part) {
            case SBX_ARROW_FIRST: return Rect(0, 0, bw, bh);
            case SBX_ARROW_SECOND: return Rect(W - bw, 0, W, bh);
            case SBX_TRACK: return Rect(bw, 0, W - bw, bh);
            case SBX_PAGE_BEFORE: return Rect(bw, 0, bw + O, bh);
            case SBX_THUMB: return Rect(bw + O, 0, bw + O + T, bh);
            case SBX_PAGE_AFTER: return Rect(bw + O + T, 0, W - bw, bh);
            default: return Rect();
        }
    }
    switch (part) {
        case SBX_ARROW_FIRST: return Rect(0, 0, W, bh);
        case SBX_ARROW_SECOND: return Rect(0, H - bh, W, H);
        case SBX_TRACK: return Rect(0, bh, W, H - bh);
        case SBX_PAGE_BEFORE: return Rect(0, bh, bw, bh + O);
        case SBX_THUMB: return Rect(0, bh + O, bw, bh + O + T);
        case SBX_PAGE_AFTER: return Rect(0, bh + O + T, bw, H - bh);
        default: return Rect();
    }
}

int CScrollBarEx::HitTest(Point point) const {
    if (GetPartRect(SBX_ARROW_FIRST).PtInRect(point)) return SBX_ARROW_FIRST;
    if (GetPartRect(SBX_ARROW_SECOND).PtInRect(point)) return SBX_ARROW_SECOND;
    if (GetPartRect(SBX_PAGE_BEFORE).PtInRect(point)) return SBX_PAGE_BEFORE;
    if (GetPartRect(SBX_PAGE_AFTER).PtInRect(point)) return SBX_PAGE_AFTER;
    // There is no "nothing hit" result: a point outside the four rectangles above counts as the
    // thumb.
    return SBX_THUMB;
}

// The frames of a bitmap lie side by side in equal widths. In a bitmap 60 wide with 4 frames,
// frame 2 covers x from 30 to 45. A frame number out of range falls back to frame 0, and an empty
// rectangle tells the caller there is nothing to draw.
Rect CScrollBarEx::GetImageRect(int part, int frame) const {
    if (part < 0 || part > SBX_GRIPPER || kImageOfPart[part] < 0) return Rect();
    const HBITMAP bmp = m_hSkinBitmaps[kImageOfPart[part]];
    if (!bmp) return Rect();
    const Size s = GetBitmapDimension(bmp);
    if (m_nFrameCount <= 1) return Rect(0, 0, s.cx, s.cy);
    const int fw = s.cx / m_nFrameCount;
    if (frame >= m_nFrameCount || frame < 0) frame = 0;
    return Rect(frame * fw, 0, frame * fw + fw, s.cy);
}

void CScrollBarEx::DrawThumb(DC& dc, DC& image, const Rect& thumb, int frame) {
    const HBITMAP bmp = m_hSkinBitmaps[3];
    const Rect src = GetImageRect(SBX_THUMB, frame);
    if (bmp && !src.IsRectEmpty() && !thumb.IsRectEmpty()) {
        image.SelectObject(bmp);
        // Two end pixels each side stay unstretched; the middle stretches one pixel slice.
        if (IsVertical()) {
            const int x = thumb.left, w = thumb.Width();
            dc.StretchBlt(x, thumb.top, w, 2, &image, src.left, src.top, src.Width(), 2, SRCCOPY);
            // A thumb 40 high gets 2 pixels of top edge, 36 of stretched middle and 2 of bottom
            // edge, so the border keeps its thickness at different thumb lengths.
            dc.StretchBlt(x, thumb.top + 2, w, thumb.Height() - 4, &image, src.left, src.top + 2,
                          src.Width(), 1, SRCCOPY);
            dc.StretchBlt(x, thumb.bottom - 2, w, 2, &image, src.left, src.bottom - 2,
                          src.Width(), 2, SRCCOPY);
        } else {
            const int y = thumb.top, h = thumb.Height();
            dc.StretchBlt(thumb.left, y, 2, h, &image, src.left, src.top, 2, src.Height(), SRCCOPY);
            dc.StretchBlt(thumb.left + 2, y, thumb.Width() - 4, h, &image, src.left + 2, src.top,
                          1, src.Height(), SRCCOPY);
            dc.StretchBlt(thumb.right - 2, y, 2, h, &image, src.right - 2, src.top, 2,
                          src.Height(), SRCCOPY);
        }
    }
    const HBITMAP grip = m_hSkinBitmaps[4];
    const Rect gsrc = GetImageRect(SBX_GRIPPER, frame);
    if (grip && !gsrc.IsRectEmpty() && !thumb.IsRectEmpty()) {
        image.SelectObject(grip);
        if (IsVertical()) {
            // The gripper is centred along the bar at its own length and stretched only across it.
            // A thumb at 50 with height 40 and a gripper 8 high puts it at 50 + 20 - 4 = 66.
            const int top = thumb.top + thumb.Height() / 2 - gsrc.Height() / 2;
            dc.StretchBlt(thumb.left, top, thumb.Width(), gsrc.Height(), &image, gsrc.left,
                          gsrc.top, gsrc.Width(), gsrc.Height(), SRCCOPY);
        } else {
            const int left = thumb.left + thumb.Width() / 2 - gsrc.Width() / 2;
            dc.StretchBlt(left, thumb.top, gsrc.Width(), thumb.Height(), &image, gsrc.left,
                          gsrc.top, gsrc.Width(), gsrc.Height(), SRCCOPY);
        }
    }
}

// Draws either the whole bar or, for a drag, just the track and thumb. The image DC is a scratch
// source into which one skin bitmap after another is selected; the caller must put its original
// bitmap back.
void CScrollBarEx::ComposeParts(DC& dc, DC& image, bool wholeBar, int dragOffset) {
    int hotPart = 0, hotState = 0;
    GetHotState(hotPart, hotState);
    // The state number doubles as the frame number in the bitmap; parts that are not hot use frame
    // 0.
    auto frameOf = [&](int part) { return part == hotPart ? hotState : 0; };
    auto stretch = [&](int part, const Rect& dst, int frame) {
        const HBITMAP bmp = m_hSkinBitmaps[kImageOfPart[part]];
        const Rect src = GetImageRect(part, frame);
        if (!bmp || src.IsRectEmpty() || dst.IsRectEmpty()) return;
        image.SelectObject(bmp);
        dc.StretchBlt(dst.left, dst.top, dst.Width(), dst.Height(), &image, src.left, src.top,
                      src.Width(), src.Height(), SRCCOPY);
    };
    const Rect track = GetPartRect(SBX_TRACK);
    if (wholeBar) {
        Rect c;
        GetClientRect(&c);
        dc.FillSolidRect(c, m_crBack);
        stretch(SBX_PAGE_BEFORE, c, 0);  // the track image under everything
        stretch(SBX_ARROW_FIRST, GetPartRect(SBX_ARROW_FIRST), frameOf(SBX_ARROW_FIRST));
        stretch(SBX_ARROW_SECOND, GetPartRect(SBX_ARROW_SECOND), frameOf(SBX_ARROW_SECOND));
        stretch(SBX_PAGE_BEFORE, GetPartRect(SBX_PAGE_BEFORE), frameOf(SBX_PAGE_BEFORE));
        stretch(SBX_PAGE_AFTER, GetPartRect(SBX_PAGE_AFTER), frameOf(SBX_PAGE_AFTER));
        DrawThumb(dc, image, GetPartRect(SBX_THUMB), frameOf(SBX_THUMB));
        return;
    }
    // A drag: the track anew with the thumb at the dragged pixel offset, pressed.
    dc.FillSolidRect(track, m_crBack);
    stretch(SBX_PAGE_BEFORE, track, 0);
    // Only the thumb's length is taken from Measure. Its place comes from dragOffset, so it
    // follows the mouse by pixels instead of jumping between scroll positions.
    const Geometry g = Measure();
    Rect thumb = IsVertical() ? Rect(track.left, track.top + dragOffset, track.left + m_nButtonWidth,
                                     track.top + dragOffset + g.thumb)
                              : Rect(track.left + dragOffset, track.top,
                                     track.left + dragOffset + g.thumb, track.top + m_nButtonHeight);
    DrawThumb(dc, image, thumb, SBX_STATE_PRESSED);
}

// Draws off-screen and copies the result to the window, so the layers are not seen being built up.
// Without a window or a valid canvas it does nothing.
void CScrollBarEx::Compose(bool wholeBar, int dragOffset) {
    if (!m_hWnd) return;
    Rect c;
    GetClientRect(&c);
    ClientDC wdc(m_hWnd);
    ClientCanvas canvas(&wdc, c.GetSize());
    if (!canvas.IsValid()) return;
    DC image;
    image.CreateCompatibleDC(&wdc);
    const HGDIOBJ old = image.GetCurrentBitmap();
    ComposeParts(canvas.dc(), image, wholeBar, dragOffset);
    // A bitmap can be selected into only one DC at a time and cannot be deleted while selected, so
    // the skin bitmap must be released before the DC goes away.
    image.SelectObject(old);
    // During a drag only the track changes.
    const Rect track = GetPartRect(SBX_TRACK);
    // In drag mode the button areas of the canvas were not drawn, so copying more than the track
    // would overwrite the buttons on screen.
    canvas.Present(wholeBar ? nullptr : &track);
}

void CScrollBarEx::Redraw() { Compose(true, 0); }

void CScrollBarEx::DrawDragging(int offset) { Compose(false, offset); }

void CScrollBarEx::Notify(int code, int pos, bool post) {
    if (!m_pOwner || !m_pOwner->m_hWnd) return;
    // WM_VSCROLL is WM_HSCROLL + 1 and SBS_VERT is 1, so adding the style bit picks the message
    // for the bar's direction.
    const UINT message = WM_HSCROLL | (GetStyle() & SBS_VERT);
    // The position travels in 16 bits: 70000 arrives as 4464. During a drag the full value can be
    // read as nTrackPos through SBM_GETSCROLLINFO.
    const WPARAM w = MAKEWPARAM(std::uint16_t(code), std::uint16_t(pos));
    if (post)
        m_pOwner->PostMessage(message, w, LPARAM(m_hWnd));
    else
        m_pOwner->SendMessage(message, w, LPARAM(m_hWnd));
}

// Turns a pressed part into a command for the owner. When the position is already at the limit,
// SB_TOP or SB_BOTTOM replaces the line or page command. The thumb sends nothing here; it reports
// through TrackThumb and EndThumbTrack.
void CScrollBarEx::SendScrollCommand(int part) {
    switch (part) {
        case SBX_ARROW_FIRST:
        case SBX_PAGE_BEFORE:
            Notify(m_scrollInfo.nPos == m_scrollInfo.nMin
                       ? SB_TOP
                       : (part == SBX_ARROW_FIRST ? SB_LINEUP : SB_PAGEUP),
                   0, false);
            break;
        case SBX_ARROW_SECOND:
        case SBX_PAGE_AFTER:
            Notify(m_scrollInfo.nPos == MaxPosition()
                       ? SB_BOTTOM
                       : (part == SBX_ARROW_SECOND ? SB_LINEDOWN : SB_PAGEDOWN),
                   0, false);
            break;
        default:
            break;
    }
}

void CScrollBarEx::DragThumbTo(Point point) {
    const bool vert = IsVertical();
    const int along = vert ? point.y : point.x;
    // The value -1 means no grab point is stored yet. The first move of a drag takes the capture
    // and records where on the thumb the mouse is, so the thumb does not jump to the pointer;
    // releasing the button resets it.
    if (m_nDragOffset == -1) {
        SetCapture();
        const Rect thumb = GetPartRect(SBX_THUMB);
        m_nDragOffset = along - (vert ? thumb.top : thumb.left);
    }
    const int d = along - m_nDragOffset - (vert ? m_nButtonHeight : m_nButtonWidth);
    const Geometry g = Measure();
    const int room = g.track - g.thumb;
    DrawDragging(std::clamp(d, 0, std::max(0, room)));
    int pos = m_scrollInfo.nMin;
    // With no room to move, the position stays at the minimum and the division by room is avoided.
    if (room > 0) {
        const std::uint32_t span = std::uint32_t(std::int64_t(m_scrollInfo.nMax) -
                                                 m_scrollInfo.nPage - m_scrollInfo.nMin + 1);
        const double v = double(d) / double(room) * double(span);
        // d is not limited to the track, so v can be far out of range. It is clamped before the
        // cast because converting a double that does not fit an int is undefined.
        pos = int(std::clamp<double>(std::trunc(v), -2147483648.0, 2147483647.0)) +
              m_scrollInfo.nMin;
    }
    pos = std::max(pos, m_scrollInfo.nMin);
    pos = std::min(pos, MaxPosition());
    TrackThumb(pos);
}

void CScrollBarEx::TrackThumb(int pos) {
    m_scrollInfo.nTrackPos = pos;
    // Posted, so the owner's scrolling work does not run inside the mouse handler. The final
    // SB_THUMBPOSITION is sent instead and has been handled when the call returns.
    Notify(SB_THUMBTRACK, pos, true);
}

void CScrollBarEx::EndThumbTrack() { Notify(SB_THUMBPOSITION, m_scrollInfo.nTrackPos, false); }

// Repeats a command while the mouse button is held. The first timer fires once as the initial
// delay and starts the faster repeat for any part but the thumb. The repeat goes on only while the
// button is down, the hot part is unchanged and the mouse is inside that part's current rectangle.
void CScrollBarEx::OnTimerTick(std::uintptr_t id) {
    int hotPart = 0, hotState = 0;
    GetHotState(hotPart, hotState);
    if (id == kTimerFirstRepeat) {
        KillTimer(kTimerFirstRepeat);
        // The timer id also serves as its interval in milliseconds.
        if (m_bPressed && hotPart != SBX_THUMB) SetTimer(kTimerRepeat, kTimerRepeat);
        g_repeatPart = hotPart;
    } else if (id == kTimerRepeat) {
        if (m_bPressed && hotPart == g_repeatPart) {
            if (GetPartRect(hotPart).PtInRect(m_ptMouse)) {
                SendScrollCommand(hotPart);
            } else {
                // A page repeat ends once the thumb has reached the mouse.
                KillTimer(kTimerRepeat);
                g_repeatPart = -1;
            }
        } else {
            KillTimer(kTimerRepeat);
            g_repeatPart = -1;
        }
    }
}

// Works from m_scrollInfo and the mouse state. Messages not handled here go straight to
// DefWindowProc, past the ScrollBar base class.
LRESULT CScrollBarEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case SBM_SETSCROLLINFO: {
            auto* in = reinterpret_cast<const SCROLLINFO*>(lParam);
            if (!in) return m_scrollInfo.nPos;
            // Page and range must be stored before the position, which is limited by MaxPosition.
            // A call that sets range 0..99, page 10 and position 95 together stores 90.
            if (in->fMask & SIF_PAGE) m_scrollInfo.nPage = in->nPage;
            if (in->fMask & SIF_RANGE) {
                m_scrollInfo.nMin = in->nMin;
                m_scrollInfo.nMax = in->nMax;
            }
            if (in->fMask & SIF_TRACKPOS) m_scrollInfo.nTrackPos = in->nTrackPos;
            if (in->fMask & SIF_POS) {
                int pos = in->nPos;
                if (pos < 0) pos = 0;
                if (pos > MaxPosition()) pos = MaxPosition();
                m_scrollInfo.nPos = pos;
            }
            // While dragging, the thumb is drawn at the mouse's pixel offset; a redraw from the
            // stored position would pull it away.
            if (wParam && !m_bDragging) Redraw();
            return m_scrollInfo.nPos;
        }
        case SBM_GETSCROLLINFO: {
            auto* out = reinterpret_cast<SCROLLINFO*>(lParam);
            if (!out) return 0;
            if (out->fMask & SIF_PAGE) out->nPage = m_scrollInfo.nPage;
            if (out->fMask & SIF_POS) out->nPos = m_scrollInfo.nPos;
            if (out->fMask & SIF_RANGE) {
                out->nMin = m_scrollInfo.nMin;
                out->nMax = m_scrollInfo.nMax;
            }
            if (out->fMask & SIF_TRACKPOS) out->nTrackPos = m_scrollInfo.nTrackPos;
            return 1;
        }
        case SBM_GETPOS:
            return m_scrollInfo.nPos;
        case WM_PAINT: {
            {
                // Constructed and destroyed only to validate the window, otherwise WM_PAINT would
                // keep coming. The drawing itself goes through a client DC in Redraw.
                PaintDC validate(m_hWnd);
            }
            Redraw();
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_TIMER:
            OnTimerTick(std::uintptr_t(wParam));
            return Window::DefWindowProc(message, wParam, lParam);
        case WM_MOUSEMOVE: {
            m_ptMouse = PointOf(lParam);
            if (m_bDragging) {
                DragThumbTo(m_ptMouse);
            } else {
                if (SetHotState(HitTest(m_ptMouse),
                                m_bPressed ? SBX_STATE_PRESSED : SBX_STATE_HOVER))
                    Redraw();
                // A tracking request ends when WM_MOUSELEAVE is delivered, which clears this flag
                // so that the next move asks again. Without the request the bar would stay
                // highlighted after the mouse has left.
                if (!m_bTrackingLeave) {
                    TRACKMOUSEEVENT tme;
                    tme.dwFlags = TME_HOVER | TME_LEAVE;
                    tme.hwndTrack = m_hWnd;
                    tme.dwHoverTime = 1;
                    m_bTrackingLeave = TrackMouseEvent(&tme);
                }
            }
            return 1;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            m_bPressed = true;
            m_ptMouse = PointOf(lParam);
            const int part = HitTest(m_ptMouse);
            // Only marks the drag; the capture is taken in DragThumbTo when the mouse first moves.
            if (part == SBX_THUMB) m_bDragging = true;
            if (SetHotState(part, SBX_STATE_PRESSED)) Redraw();
            SendScrollCommand(part);
            SetTimer(kTimerFirstRepeat, kTimerFirstRepeat);
            return 1;
        }
        case WM_LBUTTONUP:
            m_bPressed = false;
            if (m_bDragging) {
                ReleaseCapture();
                m_nDragOffset = -1;
                m_bDragging = false;
                // Must follow the clearing of m_bDragging: the owner usually answers with
                // SBM_SETSCROLLINFO, and that redraws only when no drag is on.
                EndThumbTrack();
            }
            [[fallthrough]];
        case WM_MOUSEHOVER:
            if (SetHotState(HitTest(PointOf(lParam)), SBX_STATE_HOVER)) Redraw();
            return 1;
        case WM_MOUSELEAVE: {
            m_bTrackingLeave = false;
            // This point lies outside all part rectangles, so a running repeat stops at its next
            // tick.
            m_ptMouse = Point(-1, -1);
            int part = 0, state = 0;
            GetHotState(part, state);
            if (SetHotState(part, SBX_STATE_NORMAL)) Redraw();
            return 1;
        }
        case WM_MOUSEWHEEL:
            // The wheel is consumed here; DefWindowProc would pass it on to the parent.
            return 1;
        default:
            return Window::DefWindowProc(message, wParam, lParam);
    }
}
