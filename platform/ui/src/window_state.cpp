// Window state: showing, minimising and maximising, enabling, and the window text.
#include <algorithm>

#include "core.h"
#include "ui/input.h"
#include "ui/system.h"

namespace ui::core {

// Showing and enabling look up the window record by handle, run their work through RunOnOwner and
// answer with the earlier state, not with success. ShowWindowImpl sends WM_SHOWWINDOW first, then
// changes show state and style bits, positions the window, and only at the end syncs the widget
// and activates. Style writes hold RegistryMutex, and the lock ends before a window procedure is
// called, since a handler may want the same non-recursive mutex. The text calls are plain messages
// to the window.
bool IsVisibleChain(const WindowData& d) {
    if (d.dead || !(d.style & WS_VISIBLE)) return false;
    if (d.parent) {
        auto p = Find(d.parent);
        return p && IsVisibleChain(*p);
    }
    return !d.messageOnly;
}

bool IsEnabledChain(const WindowData& d) {
    if (d.style & WS_DISABLED) return false;
    if (d.parent) {
        auto p = Find(d.parent);
        return p && IsEnabledChain(*p);
    }
    return true;
}

bool ShowWindowImpl(WindowData& d, int cmd) {
    if (d.dead) return false;
    const bool wasVisible = (d.style & WS_VISIBLE) != 0;
    const HWND hwnd = d.hwnd;
    ThreadQueue& q = Queue();
    if (cmd == SW_HIDE) {
        if (!wasVisible) return false;
        CallWindowProc(hwnd, WM_SHOWWINDOW, 0, 0);
        // The handler may have destroyed the window. It was visible before the call, so the answer
        // is still true.
        if (d.dead) return true;
        SetWindowPosImpl(d, 0, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE,
                         false);
        if (IsTopLevel(d) && q.active == hwnd) ActivateTopLevel(q, d.owner, WA_ACTIVE);
        return true;
    }
    const bool minimise =
        cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE;
    const bool maximise = cmd == SW_SHOWMAXIMIZED;
    const bool restore = cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT;
    // Children are not activated here. SW_SHOWMINIMIZED activates a top-level window, while
    // SW_MINIMIZE and the no-activate commands leave activation alone.
    const bool activate = IsTopLevel(d) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
                          cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE;
    if (!wasVisible) {
        CallWindowProc(hwnd, WM_SHOWWINDOW, 1, 0);
        if (d.dead) return false;
        EnsureWidget(d);
    }
    UINT showFlag = wasVisible ? 0 : SWP_SHOWWINDOW;
    const UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
    if (minimise && d.showState != SW_SHOWMINIMIZED) {
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            d.showState = SW_SHOWMINIMIZED;
            d.style = (d.style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        }
        // This call keeps position and size, so the WM_SIZE that reports the minimised state is
        // sent by hand after it.
        SetWindowPosImpl(d, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | keep | showFlag, false);
        CallWindowProc(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    } else if (maximise && d.showState != SW_SHOWMAXIMIZED) {
        Rect target;
        if (d.parent) {
            if (auto p = Find(d.parent)) target = ClientRectOf(*p);
        } else {
            GetWorkArea(&target);
        }
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            d.showState = SW_SHOWMAXIMIZED;
            d.style = (d.style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        }
        SetWindowPosImpl(d, 0, target.left, target.top, target.Width(), target.Height(),
                         keep | showFlag, false);
    } else if (restore && d.showState != SW_SHOWNORMAL) {
        const bool wasMin = d.showState == SW_SHOWMINIMIZED;
        Rect n = d.normalRect;
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            d.showState = SW_SHOWNORMAL;
            d.style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
        }
        SetWindowPosImpl(d, 0, n.left, n.top, n.Width(), n.Height(), keep | showFlag, false);
        // Coming back from minimised sends its own WM_SIZE; a client area of 300 by 200 packs to
        // 0x00C8012C. Restoring from maximised sends none from here.
        if (wasMin) {
            Rect c = ClientRectOf(d);
            CallWindowProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
        }
    } else if (showFlag) {
        // Reached by SW_SHOW, or by a command whose state the window already has: it only has to
        // become visible.
        SetWindowPosImpl(d, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | keep | showFlag, false);
    }
    if (d.dead) return wasVisible;
    SyncWidgetVisibility(d);
    if (activate) ActivateTopLevel(q, hwnd, WA_ACTIVE);
    return wasVisible;
}

}  // namespace ui::core

namespace ui {

using namespace core;

bool ShowWindow(HWND hwnd, int nCmdShow) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    bool was = false;
    RunOnOwner(d, [&] { was = ShowWindowImpl(*d, nCmdShow); });
    return was;
}

// Walks up the parents and takes the lock anew at each step. One hidden, dead or message-only
// ancestor makes the answer false, and so does a zero handle.
bool IsWindowVisible(HWND hwnd) {
    for (HWND h = hwnd; h;) {
        auto d = Find(h);
        if (!d) return false;
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (d->dead || !(d->style & WS_VISIBLE) || d->messageOnly) return false;
        h = d->parent;
    }
    return hwnd != 0;
}

bool IsIconic(HWND hwnd) {
    auto d = Find(hwnd);
    return d && d->showState == SW_SHOWMINIMIZED;
}

bool IsZoomed(HWND hwnd) {
    auto d = Find(hwnd);
    return d && d->showState == SW_SHOWMAXIMIZED;
}

bool EnableWindow(HWND hwnd, bool enable) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    bool wasDisabled = false;
    RunOnOwner(d, [&] {
        wasDisabled = (d->style & WS_DISABLED) != 0;
        // True when nothing would change: enabling an enabled window or disabling a disabled one
        // sends no WM_ENABLE.
        if (wasDisabled == !enable) return;
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            if (enable) {
                d->style &= ~WS_DISABLED;
            } else {
                d->style |= WS_DISABLED;
            }
        }
        ThreadQueue& q = Queue();
        // Focus and capture held by the window or a descendant are given up before WM_ENABLE, and
        // the style bit is already set when their handlers run.
        if (!enable && (q.focus == hwnd || IsChild(hwnd, q.focus))) SetFocus(0);
        if (!enable && (q.capture == hwnd || IsChild(hwnd, q.capture))) ReleaseCapture();
        CallWindowProc(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    });
    return wasDisabled;
}

// Looks at the window's own bit only; IsEnabledChain also asks the ancestors.
bool IsWindowEnabled(HWND hwnd) {
    auto d = Find(hwnd);
    return d && !d->dead && !(GetWindowStyle(hwnd) & WS_DISABLED);
}

bool SetWindowText(HWND hwnd, const std::string& text) {
    return SendMessage(hwnd, WM_SETTEXT, 0, PackPtr(text.c_str())) != 0;
}

int GetWindowText(HWND hwnd, char* buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    // Terminated first, so a window that writes nothing leaves an empty string.
    buffer[0] = 0;
    return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(maxCount), PackPtr(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

std::string GetWindowText(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    if (n <= 0) return {};
    // One extra byte holds the terminator: for "abc" n is 3, the buffer is 4 and the result is cut
    // back to 3. The second answer decides the length, as the text may change between the two
    // messages.
    std::string s(std::size_t(n) + 1, '\0');
    int got = GetWindowText(hwnd, s.data(), n + 1);
    s.resize(std::size_t(std::max(0, got)));
    return s;
}

}  // namespace ui
