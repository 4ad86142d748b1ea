// Input state: key tables, capture, focus, activation, mouse tracking and the cursor.
#include "ui/input.h"

#include <QApplication>
#include <algorithm>
#include <atomic>

#include "core.h"
#include "nonclient.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace ui::core {
namespace {

// Pointer position and clip rectangle shared by the threads; mu guards the fields.
struct Pointer {
    std::mutex mu;
    Point last;
    bool clipped = false;
    // Holds a meaningful rectangle only while clipped is true.
    Rect clip;
};
Pointer& P() {
    // Never freed, so it stays usable for code that runs while the program exits.
    static Pointer* p = new Pointer;
    return *p;
}

std::atomic<int> g_cursorCount{0};
std::atomic<HCURSOR> g_cursor{0};

bool InTree(HWND root, HWND h) { return h && (h == root || IsChild(root, h)); }

// WM_MOUSEHOVER once the pointer rested for the hover time (restarted by every move).
void ScheduleHover(ThreadQueue& q, HWND h, WPARAM keys, LPARAM where) {
    auto& ts = q.timers;
    // Internal timer 1 is the hover timer. Removing the old one first keeps a single hover pending
    // in the queue.
    ts.erase(std::remove_if(ts.begin(), ts.end(),
                            [](const Timer& t) { return t.internal && t.id == 1; }),
             ts.end());
    Timer t;
    t.id = 1;
    t.due = Clock::now() + std::chrono::milliseconds(q.track.hoverMs);
    ThreadQueue* qp = &q;
    // Tracking may have moved or been cancelled since, so this is tested when the timer fires. The
    // flag is cleared before posting: one request gives one hover.
    t.internal = [qp, h, keys, where] {
        if (qp->track.hwnd == h && (qp->track.flags & TME_HOVER)) {
            qp->track.flags &= ~TME_HOVER;
            ui::PostMessage(h, WM_MOUSEHOVER, keys, where);
        }
    };
    ts.push_back(std::move(t));
    ArmQtTimer(q);
}

}  // namespace

int CursorShowCount() { return g_cursorCount.load(); }

// The key state shared by the threads, read and written under AsyncKeysMutex. Each ThreadQueue has
// its own table besides, which GetKeyState reads.
KeyTable& AsyncKeys() {
    static KeyTable* t = new KeyTable;
    return *t;
}
std::mutex& AsyncKeysMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

void SetLastCursorPos(Point screen) {
    std::lock_guard<std::mutex> lock(P().mu);
    P().last = screen;
}

Point LastCursorPos() {
    std::lock_guard<std::mutex> lock(P().mu);
    return P().last;
}

Point ClampToClip(Point p) {
    std::lock_guard<std::mutex> lock(P().mu);
    if (!P().clipped) return p;
    const Rect& c = P().clip;
    // Right and bottom are exclusive: a clip from 0 to 100 lets x go up to 99. The inner max keeps
    // the bounds in order, as std::clamp requires.
    p.x = std::clamp(p.x, c.left, std::max(c.left, c.right - 1));
    p.y = std::clamp(p.y, c.top, std::max(c.top, c.bottom - 1));
    return p;
}

// Works on the message in place: it may get another window, turn into a WM_NC* message, or become
// WM_NULL. Handlers run inside the SendMessage calls, so the queue's state can change between the
// steps.
void OnMouseMessageTaken(ThreadQueue& q, MSG& msg) {
    const bool move = msg.message == WM_MOUSEMOVE;
    const bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                      msg.message == WM_MBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK ||
                      msg.message == WM_RBUTTONDBLCLK || msg.message == WM_MBUTTONDBLCLK;
    // The wheel takes no part in tracking, hit testing or activation.
    if (msg.message == WM_MOUSEWHEEL) return;
    // The window under the pointer leaves tracking when another one takes the pointer.
    if (q.lastMouseWindow != msg.hwnd) {
        // While the mouse is captured no leave is sent. Otherwise the whole request is dropped, a
        // pending hover included, and the window must ask again.
        if (q.track.hwnd && q.track.hwnd == q.lastMouseWindow && (q.track.flags & TME_LEAVE) &&
            !q.capture) {
            ui::PostMessage(q.track.hwnd, WM_MOUSELEAVE, 0, 0);
            q.track = MouseTrack{};
        }
        q.lastMouseWindow = msg.hwnd;
    }
    // Stays so under capture and for button releases, which therefore remain client messages.
    LRESULT ncHit = HTCLIENT;
    if (!q.capture && (move || down)) {
        // The hit test takes the screen point. The casts keep the low 16 bits of each coordinate,
        // so negative ones on a screen to the left survive.
        LRESULT hit = ui::SendMessage(msg.hwnd, WM_NCHITTEST, 0,
                                      MAKELPARAM(std::uint16_t(msg.pt.x), std::uint16_t(msg.pt.y)));
        // A transparent window passes the pointer to the one beneath (its parent).
        for (int guard = 0; hit == HTTRANSPARENT && guard < 32; ++guard) {
            HWND parent = ui::GetParent(msg.hwnd);
            if (!parent || !(ui::GetWindowStyle(msg.hwnd) & WS_CHILD)) break;
            Point c = msg.pt;
            ui::ScreenToClient(parent, &c);
            msg.hwnd = parent;
            // The client point has to be worked out again for the parent; msg.pt is a screen point
            // and stays.
            msg.lParam = MAKELPARAM(std::uint16_t(c.x), std::uint16_t(c.y));
            q.lastMouseWindow = parent;
            hit = ui::SendMessage(parent, WM_NCHITTEST, 0,
                                  MAKELPARAM(std::uint16_t(msg.pt.x), std::uint16_t(msg.pt.y)));
        }
        ncHit = hit;
        // Comes after the search for the window, so that the one really hit chooses the cursor.
        ui::SendMessage(msg.hwnd, WM_SETCURSOR, WPARAM(msg.hwnd),
                        MAKELPARAM(std::uint16_t(std::int16_t(hit)), std::uint16_t(msg.message)));
        if (down) {
            HWND top = ui::GetAncestor(msg.hwnd, GA_ROOT);
            // Child windows hear of every click, also inside the active window: that is how a
            // view or pane becomes the active one of its frame.
            if (top && (top != q.active || msg.hwnd != top)) {
                LRESULT ma = ui::SendMessage(
                    msg.hwnd, WM_MOUSEACTIVATE, WPARAM(top),
                    MAKELPARAM(std::uint16_t(std::int16_t(hit)), std::uint16_t(msg.message)));
                // Activation happens before the click is delivered, so the handler of the click
                // finds its window active.
                if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && top != q.active)
                    ActivateTopLevel(q, top, WA_CLICKACTIVE);
                if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) {
                    msg.message = WM_NULL;  // eaten
                    return;
                }
            }
        }
    }
    // The frame and caption of a child are non-client: the mouse there makes WM_NC* messages
    // with the hit code and the screen point.
    if (ncHit != HTCLIENT && ncHit != HTNOWHERE && ncHit != HTERROR) {
        if (auto d = Find(msg.hwnd); d && HasOwnCaption(*d)) {
            // The WM_NC* mouse messages stand in the same order as the client ones:
            // WM_LBUTTONDOWN, 0x201, becomes 0x201 - 0x200 + 0xA0 = 0xA1, WM_NCLBUTTONDOWN.
            msg.message = msg.message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
            msg.wParam = WPARAM(ncHit);
            msg.lParam = MAKELPARAM(std::uint16_t(msg.pt.x), std::uint16_t(msg.pt.y));
            return;
        }
    }
    if (move && q.track.hwnd == msg.hwnd && (q.track.flags & TME_HOVER)) {
        ScheduleHover(q, msg.hwnd, msg.wParam, msg.lParam);
    }
}

void ReleaseCaptureFor(ThreadQueue& q, HWND dying) {
    // Also covers a captured child of the dying window. ReleaseCapture works on Queue(), so q must
    // be that same queue.
    if (InTree(dying, q.capture)) ui::ReleaseCapture();
}

void ResetFocusFor(ThreadQueue& q, HWND dying) {
    if (!InTree(dying, q.focus)) return;
    HWND next = 0;
    // A dying child hands the focus to its parent; a top-level window leaves it to nobody.
    if (ui::GetWindowStyle(dying) & WS_CHILD) next = ui::GetParent(dying);
    ui::SetFocus(next);
}

void ActivateTopLevel(ThreadQueue& q, HWND hwnd, UINT how) {
    if (hwnd == q.active) return;
    const HWND old = q.active;
    // Set before any message goes out: handlers see the new state, and a nested call for the same
    // window returns at once.
    q.active = hwnd;
    if (old && ui::IsWindow(old)) {
        if (InTree(old, q.capture)) ui::ReleaseCapture();
        ui::SendMessage(old, WM_NCACTIVATE, 0, 0);
        // The high word tells whether the window is minimized, and lParam names the window on the
        // other side of the change.
        ui::SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, ui::IsIconic(old) ? 1 : 0),
                        LPARAM(hwnd));
    }
    // The handlers of the old window may have destroyed this one or activated another; it is then
    // not told that it became active.
    if (hwnd && ui::IsWindow(hwnd) && q.active == hwnd) {
        ui::SendMessage(hwnd, WM_NCACTIVATE, 1, 0);
        ui::SendMessage(hwnd, WM_ACTIVATE,
                        MAKEWPARAM(std::uint16_t(how), ui::IsIconic(hwnd) ? 1 : 0), LPARAM(old));
        if (auto d = Find(hwnd);
            d && d->widget && d->widget->isVisible() && !d->widget->isActiveWindow()) {
            d->widget->activateWindow();
        }
    }
}

}  // namespace ui::core

namespace ui {

using namespace core;

short GetKeyState(int vk) {
    if (vk <= 0 || vk > 255) return 0;
    const std::uint8_t v = Queue().keys.keys[vk];
    // A key held down makes the result negative, and the low bit carries the toggle: 0x81 gives
    // 0xFF81, 0x01 gives 1.
    return short(((v & 0x80) ? 0xFF80 : 0) | (v & 0x01));
}

short GetAsyncKeyState(int vk) {
    if (vk <= 0 || vk > 255) return 0;
    std::lock_guard<std::mutex> lock(AsyncKeysMutex());
    // Only the down bit is reported here, not the toggle.
    return (AsyncKeys().keys[vk] & 0x80) ? short(0x8000) : 0;
}

// Forces one key up or down in the queue's table and in the shared one, until the destructor puts
// both back.
KeyStateOverride::KeyStateOverride(int vk, bool down) : vk_(vk & 0xFF), saved_(0) {
    ThreadQueue& q = Queue();
    std::lock_guard<std::mutex> lock(AsyncKeysMutex());
    // The queue's byte goes into the high half and the shared one into the low half: 0x01 and 0x80
    // are kept as 0x0180.
    saved_ = (q.keys.keys[vk_] << 8) | AsyncKeys().keys[vk_];
    if (down) {
        // Only the down bit changes; the toggle bit stays.
        q.keys.keys[vk_] |= 0x80;
        AsyncKeys().keys[vk_] |= 0x80;
    } else {
        q.keys.keys[vk_] &= ~0x80;
        AsyncKeys().keys[vk_] &= ~0x80;
    }
}

// Writes to Queue() again, so the object must end on the thread that made it. Overrides of the
// same key must end in reverse order, since whole bytes are put back.
KeyStateOverride::~KeyStateOverride() {
    ThreadQueue& q = Queue();
    std::lock_guard<std::mutex> lock(AsyncKeysMutex());
    q.keys.keys[vk_] = std::uint8_t(saved_ >> 8);
    AsyncKeys().keys[vk_] = std::uint8_t(saved_ & 0xFF);
}

HWND SetCapture(HWND hwnd) {
    ThreadQueue& q = Queue();
    const HWND old = q.capture;
    if (hwnd) {
        auto d = FindOwn(hwnd);
        // A refused window changes nothing, and the caller gets the current holder back.
        if (!d || d->dead) return old;
    }
    if (old == hwnd) return old;
    // The state changes before the message below, so a handler of WM_CAPTURECHANGED that asks
    // GetCapture sees the new holder.
    q.capture = hwnd;
    if (auto od = Find(old); od && od->widget) od->widget->releaseMouse();
    if (auto nd = Find(hwnd); nd && nd->widget && nd->widget->isVisible()) nd->widget->grabMouse();
    if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    return old;
}

bool ReleaseCapture() {
    ThreadQueue& q = Queue();
    const HWND old = q.capture;
    if (!old) return true;
    // Cleared first, so that a handler calling ReleaseCapture again finds nothing to do.
    q.capture = 0;
    if (auto od = Find(old); od && od->widget) od->widget->releaseMouse();
    if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture() { return Queue().capture; }

HWND SetFocus(HWND hwnd) {
    ThreadQueue& q = Queue();
    const HWND old = q.focus;
    if (hwnd) {
        auto d = FindOwn(hwnd);
        // A disabled window, or one that IsEnabledChain rejects, gets no focus. The result 0 can
        // also mean that nobody had it before.
        if (!d || d->dead || !IsEnabledChain(*d)) return 0;
        const HWND top = GetAncestor(hwnd, GA_ROOT);
        if (top && top != q.active && !d->messageOnly) {
            q.focus = hwnd;  // activation must not move the focus elsewhere
            ActivateTopLevel(q, top, WA_ACTIVE);
            // Put back so that the steps below still see a change and send both focus messages.
            q.focus = old;
        }
    }
    if (old == hwnd) {
        // The window kept the focus, but the toolkit's may have gone to a menu bar (Esc out of
        // a menu leaves it there): it comes back, or the next keys would reach the menu bar.
        if (hwnd && IsWindow(hwnd))
            if (auto d = Find(hwnd); d && d->widget && !d->widget->hasFocus())
                d->widget->setFocus(Qt::OtherFocusReason);
        return old;
    }
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    q.focus = hwnd;
    // The handler of WM_KILLFOCUS may have destroyed the window.
    if (hwnd && IsWindow(hwnd)) {
        if (auto d = Find(hwnd); d && d->widget) d->widget->setFocus(Qt::OtherFocusReason);
        SendMessage(hwnd, WM_SETFOCUS, WPARAM(old), 0);
    }
    return old;
}

HWND GetFocus() { return Queue().focus; }

HWND GetActiveWindow() { return Queue().active; }

HWND SetActiveWindow(HWND hwnd) {
    ThreadQueue& q = Queue();
    const HWND old = q.active;
    // A child stands for its top-level window. Passing 0 deactivates the current window without
    // activating another.
    HWND top = hwnd ? GetAncestor(hwnd, GA_ROOT) : 0;
    if (hwnd && !FindOwn(top)) return 0;
    ActivateTopLevel(q, top, WA_ACTIVE);
    return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }
bool SetForegroundWindow(HWND hwnd) {
    // The former active window may be 0 on success too, so the second test decides that case.
    return SetActiveWindow(hwnd) != 0 || GetActiveWindow() == hwnd;
}

bool TrackMouseEvent(TRACKMOUSEEVENT* tme) {
    if (!tme) return false;
    ThreadQueue& q = Queue();
    if (tme->dwFlags & TME_CANCEL) {
        // Clears only the kinds named: TME_CANCEL with TME_LEAVE lets a hover go on.
        if (q.track.hwnd == tme->hwndTrack) q.track.flags &= ~(tme->dwFlags & ~TME_CANCEL);
        return true;
    }
    auto d = FindOwn(tme->hwndTrack);
    if (!d || d->dead) return false;
    // The queue tracks one window at a time. A new window replaces the old request, while further
    // flags for the same one add up.
    if (q.track.hwnd != tme->hwndTrack) q.track = MouseTrack{};
    q.track.hwnd = tme->hwndTrack;
    q.track.flags |= tme->dwFlags & (TME_HOVER | TME_LEAVE);
    // The default is 400 ms; a time of 0 is raised to 1.
    q.track.hoverMs =
        tme->dwHoverTime == HOVER_DEFAULT ? 400 : std::max<std::uint32_t>(1, tme->dwHoverTime);
    // Not over the window: the leave comes at once.
    if ((tme->dwFlags & TME_LEAVE) && q.lastMouseWindow != tme->hwndTrack) {
        q.track.flags &= ~TME_LEAVE;
        PostMessage(tme->hwndTrack, WM_MOUSELEAVE, 0, 0);
    }
    // The hover time starts now, so a pointer that is already at rest needs no further move.
    if (tme->dwFlags & TME_HOVER) {
        Point c = LastCursorPos();
        ScreenToClient(tme->hwndTrack, &c);
        ScheduleHover(q, tme->hwndTrack, 0, MAKELPARAM(std::uint16_t(c.x), std::uint16_t(c.y)));
    }
    return true;
}

bool GetCursorPos(Point* pt) {
    if (!pt) return false;
    *pt = ClampToClip(LastCursorPos());
    return true;
}

// The coordinates are not used and the pointer stays where it is. A mouse move at the last known
// position is queued instead, so the window there gets a fresh hit test and cursor.
bool SetCursorPos(int, int) {
    ThreadQueue& q = Queue();
    const Point at = ClampToClip(LastCursorPos());
    // A captured mouse sends the move to its holder, even if the pointer is over another window.
    HWND target = q.capture ? q.capture : WindowFromPoint(at);
    if (!target || !FindOwn(target)) return true;
    Point c = at;
    ScreenToClient(target, &c);
    MSG m;
    m.hwnd = target;
    m.message = WM_MOUSEMOVE;
    unsigned mk = 0;
    if (GetAsyncKeyState(VK_LBUTTON)) mk |= MK_LBUTTON;
    if (GetAsyncKeyState(VK_RBUTTON)) mk |= MK_RBUTTON;
    if (GetAsyncKeyState(VK_SHIFT)) mk |= MK_SHIFT;
    if (GetAsyncKeyState(VK_CONTROL)) mk |= MK_CONTROL;
    m.wParam = mk;
    m.lParam = MAKELPARAM(std::uint16_t(c.x), std::uint16_t(c.y));
    m.time = GetTickCount();
    m.pt = at;
    PostInput(m);
    return true;
}

bool ClipCursor(const Rect* rect) {
    std::lock_guard<std::mutex> lock(P().mu);
    // A null or empty rectangle lifts the clip. It limits the points that ClampToClip returns.
    P().clipped = rect != nullptr && !rect->IsRectEmpty();
    if (P().clipped) P().clip = *rect;
    return true;
}

bool GetClipCursor(Rect* rect) {
    if (!rect) return false;
    std::lock_guard<std::mutex> lock(P().mu);
    if (P().clipped) {
        *rect = P().clip;
    } else {
        // Without a clip the answer is the whole screen.
        Size s = GetScreenSize();
        *rect = Rect(0, 0, s.cx, s.cy);
    }
    return true;
}

namespace {
constexpr int kSystemCursors[] = {
    IDC_ARROW,  IDC_IBEAM,  IDC_WAIT,    IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE,    IDC_SIZENESW,
    IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO,    IDC_HAND,    IDC_APPSTARTING, IDC_HELP};
}

HCURSOR LoadSystemCursor(int id) {
    for (int c : kSystemCursors) {
        // The handle of a system cursor is its id, which lets GetSystemCursorId find it again by
        // comparing.
        if (c == id) return HCURSOR(id);
    }
    return 0;
}

int GetSystemCursorId(HCURSOR cursor) {
    for (int c : kSystemCursors) {
        if (HCURSOR(c) == cursor) return c;
    }
    return 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
    // Swapped in one step, so two threads setting cursors cannot both get the same former one
    // back.
    const HCURSOR old = g_cursor.exchange(cursor);
    ApplyCursor(cursor);
    return old;
}

HCURSOR GetCursor() { return g_cursor.load(); }

int ShowCursor(bool show) {
    // Calls are counted: two hides need two shows to get back to the same number. The new count is
    // returned.
    const int n = show ? ++g_cursorCount : --g_cursorCount;
    return n;
}

WaitCursor::WaitCursor() : previous_(SetCursor(LoadSystemCursor(IDC_WAIT))) {}
// If no cursor was set before, the arrow comes back. Nested objects unwind in reverse order, so
// the outermost restores the first cursor.
WaitCursor::~WaitCursor() { SetCursor(previous_ ? previous_ : LoadSystemCursor(IDC_ARROW)); }

bool GetLastMouseMessage(HWND hwnd, UINT* message, WPARAM* wParam, LPARAM* lParam) {
    auto d = FindOwn(hwnd);
    // False until a mouse message was stored for the window. Null outputs are skipped.
    if (!d || !d->lastMouseMsg) return false;
    if (message) *message = d->lastMouseMsg;
    if (wParam) *wParam = d->lastMouseW;
    if (lParam) *lParam = d->lastMouseL;
    return true;
}

void MessageBeep(unsigned) {
    // The beep belongs to QApplication; with another kind of application object, or none, nothing
    // sounds.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace ui
