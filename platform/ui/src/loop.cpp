// Message loops: main loop with idle work, one-message pumps, the modal loop and the capture
// sub-loop.
#include "ui/loop.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <map>

#include "core.h"
#include "ui/input.h"

namespace ui {

using namespace core;

namespace {

// Takes messages off the calling thread's queue and sees each one handled. A message normally goes
// to the input filters if it is input, then to the windows from its target upwards, then to the
// application hook, and is translated and dispatched when none of them takes it. The hooks are
// shared by all threads behind one mutex and are copied out before being called, while the idle
// state is kept per thread. Loops that run inside another loop post the quit message again when
// they meet it, so that the loop around them ends too.
struct Hooks {
    std::mutex mu;
    std::map<int, std::function<bool(MSG*)>> filters;
    int nextId = 1;
    std::function<bool(MSG*)> appPreTranslate;
    std::function<bool(long)> idle;
};
// Built on first use, so a static initialiser in another source file can register a filter, and
// never freed, so late calls at exit still find it.
Hooks& H() {
    static Hooks* h = new Hooks;
    return *h;
}

// Filters run in order of registration, as the map is sorted by rising id, and the first to return
// true ends the walk. They are called on a copy without the lock, so a filter may add or remove
// filters; one removed meanwhile can still run once from the copy.
bool RunFilters(MSG* msg) {
    std::vector<std::function<bool(MSG*)>> fs;
    {
        std::lock_guard<std::mutex> lock(H().mu);
        for (auto& [id, f] : H().filters) fs.push_back(f);
    }
    for (auto& f : fs) {
        if (f(msg)) return true;
    }
    return false;
}

// Mouse position of the last move that restarted idling.
thread_local Point t_lastIdlePos{-32768, -32768};
thread_local UINT t_lastIdleMsg = 0;

// Takes one message and handles it. False on WM_QUIT (then *quitCode is set).
bool PumpOne(int* quitCode, MSG* taken) {
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) {
        if (quitCode) *quitCode = int(msg.wParam);
        if (taken) *taken = msg;
        return false;
    }
    // Copied before the walk, which gets a pointer and may change the message; callers judge
    // idling by what was fetched.
    if (taken) *taken = msg;
    // A key taken here is never translated, so no character message follows from it.
    if (!WalkPreTranslate(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

bool Pending() {
    MSG m;
    return PeekMessage(&m, 0, 0, 0, PM_NOREMOVE);
}

}  // namespace

bool WalkPreTranslate(MSG* msg) {
    if (IsInputMessage(msg->message) && RunFilters(msg)) return true;
    for (HWND h = msg->hwnd; h;) {
        if (Window* w = Window::FromHandlePermanent(h)) {
            if (w->PreTranslateMessage(msg)) return true;
        }
        // The first window that is not a child is the last one asked. GetParent would give a
        // popup's owner, which has no say in the popup's keys.
        if (!(GetWindowStyle(h) & WS_CHILD)) break;
        h = GetParent(h);
    }
    std::function<bool(MSG*)> app;
    {
        std::lock_guard<std::mutex> lock(H().mu);
        app = H().appPreTranslate;
    }
    return app && app(msg);
}

// Ids count up from 1 and are not handed out again, so removing a stale id does nothing.
int AddInputFilter(std::function<bool(MSG*)> filter) {
    std::lock_guard<std::mutex> lock(H().mu);
    const int id = H().nextId++;
    H().filters[id] = std::move(filter);
    return id;
}

void RemoveInputFilter(int id) {
    std::lock_guard<std::mutex> lock(H().mu);
    H().filters.erase(id);
}

void SetAppPreTranslateHook(std::function<bool(MSG*)> hook) {
    std::lock_guard<std::mutex> lock(H().mu);
    H().appPreTranslate = std::move(hook);
}

void SetIdleHook(std::function<bool(long)> hook) {
    std::lock_guard<std::mutex> lock(H().mu);
    H().idle = std::move(hook);
}

// Call once per message, as it records the move. A WM_MOUSEMOVE at (10,20) gives true, the same
// again false, and one at (11,20) true, so repeated moves without motion do not restart idle work.
bool IsIdleMessage(const MSG* msg) {
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
        if (msg->message == t_lastIdleMsg && msg->pt == t_lastIdlePos) return false;
        t_lastIdlePos = msg->pt;
        t_lastIdleMsg = msg->message;
        return true;
    }
    return msg->message != WM_PAINT && msg->message != WM_SYSTIMER;
}

// Blocks until a message comes. After false the quit message is back in the queue, so the caller
// must leave its loop.
bool PumpMessage() {
    int code = 0;
    if (PumpOne(&code, nullptr)) return true;
    PostQuitMessage(code);  // for the loop outside
    return false;
}

int RunMessageLoop() {
    bool idle = true;
    long count = 0;
    for (;;) {
        // The hook gets 0, 1, 2 and so on for as long as it returns true and the queue stays
        // empty. Once it returns false, PumpOne below blocks until a message arrives.
        while (idle && !Pending()) {
            std::function<bool(long)> hook;
            {
                std::lock_guard<std::mutex> lock(H().mu);
                hook = H().idle;
            }
            if (!hook || !hook(count++)) idle = false;
        }
        do {
            int code = 0;
            MSG taken;
            if (!PumpOne(&code, &taken)) return code;
            if (IsIdleMessage(&taken)) {
                idle = true;
                count = 0;
            }
        } while (Pending());
    }
}

int PumpPending() {
    ThreadQueue& q = Queue();
    if (q.pump) {
        ++q.ourWaitDepth;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        --q.ourWaitDepth;
        // processEvents leaves deferred deletions waiting, so they are sent by hand, and only at
        // handler depth zero, where no Qt handler further up the stack can still be using the
        // object.
        if (InQtHandlerDepth() == 0)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int n = 0;
    MSG m;
    // The cap ends the call even when handlers keep posting new messages.
    while (n < 100000 && TakeNext(q, &m, 0, 0, 0, true, false)) {
        ++n;
        if (!WalkPreTranslate(&m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    return n;
}

// A negative timeout waits without limit. With 0 the condition is tested once and no message is
// taken. A quit message ends the wait with false.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    ThreadQueue& q = Queue();
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    // A timer of the layer's own bounds the wait.
    std::uintptr_t timer = 0;
    // WaitForWork takes no deadline, so the timer's message is what wakes it for the time check.
    if (timeoutMs >= 0)
        timer = SetTimer(0, 0, UINT(std::max(1, timeoutMs)),
                         [](HWND, UINT, std::uintptr_t, std::uint32_t) {});
    bool ok = false;
    for (;;) {
        // Tested ahead of the deadline, so a condition met late still counts as success.
        if (done()) {
            ok = true;
            break;
        }
        if (timeoutMs >= 0 && Clock::now() >= deadline) break;
        // A send from another thread is served inside TakeNext and is no message of its own:
        // when one ran, the condition is checked again before the wait.
        const std::uint64_t served = q.sendsServed;
        MSG m;
        if (TakeNext(q, &m, 0, 0, 0, true, true)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(int(m.wParam));
                break;
            }
            if (!WalkPreTranslate(&m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            continue;
        }
        if (q.sendsServed != served) continue;
        WaitForWork(q);
    }
    if (timer) KillTimer(0, timer);
    return ok;
}

// Returns the window's modal result, or -1 when there is no such window, it was destroyed, or the
// quit message came.
int RunModalLoop(HWND hwnd, UINT flags) {
    Window* w = Window::FromHandlePermanent(hwnd);
    if (!w) return -1;
    bool idle = true;
    long idleCount = 0;
    bool showWindow = (flags & MLF_SHOWONIDLE) && !(GetWindowStyle(hwnd) & WS_VISIBLE);
    const HWND parent = GetParent(hwnd);
    w->m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    // The handle must still lead to the same object. Check this before each use of w, since any
    // handler may have destroyed the window.
    auto alive = [&] { return IsWindow(hwnd) && Window::FromHandlePermanent(hwnd) == w; };
    int result = -1;
    bool quit = false;
    try {
        for (;;) {
            while (idle && !Pending()) {
                if (showWindow) {
                    ShowWindow(hwnd, SW_SHOWNORMAL);
                    UpdateWindow(hwnd);
                    showWindow = false;
                }
                // The count is 0 only in the first round after a message, so the parent hears of
                // each idle spell once.
                if (!(flags & MLF_NOIDLEMSG) && parent && idleCount == 0) {
                    SendMessage(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(hwnd));
                }
                if ((flags & MLF_NOKICKIDLE) ||
                    !SendMessage(hwnd, WM_KICKIDLE, MSGF_DIALOGBOX, LPARAM(idleCount++))) {
                    idle = false;
                }
                if (!alive() || !w->ContinueModal()) goto done;
            }
            do {
                int code = 0;
                MSG taken;
                if (!PumpOne(&code, &taken)) {
                    PostQuitMessage(code);  // the outer loops end too
                    quit = true;
                    goto done;
                }
                if (showWindow &&
                    (taken.message == WM_SYSTIMER || taken.message == WM_SYSKEYDOWN)) {
                    ShowWindow(hwnd, SW_SHOWNORMAL);
                    UpdateWindow(hwnd);
                    showWindow = false;
                }
                if (!alive() || !w->ContinueModal()) goto done;
                if (IsIdleMessage(&taken)) {
                    idle = true;
                    idleCount = 0;
                }
            } while (Pending());
        }
    } catch (...) {
        // A handler's exception ends the loop with the result so far.
    }
done:
    if (alive()) {
        w->m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        result = w->m_nModalResult;
    }
    return quit ? -1 : result;
}

// Hands back input only while the capture holds. Other messages are dispatched here without
// pre-translation, and input taken by a filter is not returned.
bool GetInputMessage(HWND capture, MSG* msg) {
    ThreadQueue& q = Queue();
    for (;;) {
        // Served before the capture test, because a sent message may release the capture.
        ServeSends(q);
        if (GetCapture() != capture || !capture) return false;
        MSG m;
        if (TakeNext(q, &m, 0, 0, 0, true, true)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(int(m.wParam));
                return false;
            }
            if (IsInputMessage(m.message)) {
                if (RunFilters(&m)) continue;
                *msg = m;
                return true;
            }
            DispatchMessage(&m);
            continue;
        }
        WaitForWork(q);
    }
}

}  // namespace ui
