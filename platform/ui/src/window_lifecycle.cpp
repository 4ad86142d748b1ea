// Windows: creation and destruction in the framework's order, and the chain of objects that
// takes a window's messages.
#include <algorithm>

#include "core.h"
#include "ui/system.h"

namespace ui::core {

namespace {

std::vector<Window*> Chain(const WindowData& d) {
    std::vector<Window*> out;
    // Lists the objects from the one that gets messages first down to the last in line.
    for (Window* w = d.object; w; w = WindowAccess::Super(w)) out.push_back(w);
    return out;
}

void Unlink(WindowData& d, Window* obj) {
    // The top object is replaced by the next one below it; an object further down is cut out by
    // joining its neighbours. Removing B from A, B, C makes C the super of A. An object that is
    // not in the chain leaves it unchanged.
    if (d.object == obj) {
        d.object = WindowAccess::Super(obj);
    } else {
        for (Window* w = d.object; w; w = WindowAccess::Super(w)) {
            if (WindowAccess::Super(w) == obj) {
                WindowAccess::SetSuper(w, WindowAccess::Super(obj));
                break;
            }
        }
    }
    WindowAccess::SetSuper(obj, nullptr);
    if (d.attached == obj) d.attached = nullptr;
}

void SendDestroyTree(const std::shared_ptr<WindowData>& d) {
    d->destroying = true;
    // The parent hears WM_DESTROY before its children, so they still exist while its handler runs.
    CallWindowProc(d->hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> kids;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        kids = d->children;
    }
    for (HWND k : kids) {
        // Handlers may have destroyed some children in the meantime, so each handle is looked up
        // again and those already on their way out are skipped.
        if (auto kd = Find(k); kd && !kd->destroying) {
            if (kd->style & WS_VISIBLE) {
                std::lock_guard<std::mutex> lock(RegistryMutex());
                kd->style &= ~WS_VISIBLE;
            }
            SendDestroyTree(kd);
        }
    }
}

void FinalizeTree(const std::shared_ptr<WindowData>& d) {
    std::vector<HWND> kids;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        kids = d->children;
    }
    // Here the children go first, the reverse of the WM_DESTROY pass, so a window gets
    // WM_NCDESTROY after its whole subtree is finished.
    for (HWND k : kids) {
        if (auto kd = Find(k); kd && !kd->dead) FinalizeTree(kd);
    }
    // This must come before dead is set, because CallWindowProc drops messages to dead windows.
    CallWindowProc(d->hwnd, WM_NCDESTROY, 0, 0);
    ThreadQueue& q = Queue();
    // Timers, mouse tracking and the last mouse window must not keep naming a handle that is about
    // to leave the registry.
    RemoveTimersOf(q, d->hwnd);
    if (q.track.hwnd == d->hwnd) q.track = MouseTrack{};
    if (q.lastMouseWindow == d->hwnd) q.lastMouseWindow = 0;
    std::shared_ptr<WindowData> parent = d->parent ? Find(d->parent) : nullptr;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (parent) {
            auto& c = parent->children;
            c.erase(std::remove(c.begin(), c.end(), d->hwnd), c.end());
        }
        d->dead = true;
    }
    Unregister(d->hwnd);
    DropWidget(*d);
    if (GetMainWindow() == d->hwnd) SetMainWindow(0);
    // The depth counts the Deliver calls for this window still on the stack. Taking its objects
    // apart now would pull them from under a running handler, so the last Deliver to leave does it
    // instead.
    if (d->dispatchDepth > 0) {
        d->finalPending = true;  // the window's own handler is still running
    } else {
        FinishDeferredFinal(*d);
    }
}

}  // namespace

void FinishDeferredFinal(WindowData& d) {
    d.finalPending = false;
    // The chain has to be copied before the loop below cuts the links it is built from.
    std::vector<Window*> chain = Chain(d);
    // The owned objects move into locals, so they outlive the PostNcDestroy calls and no longer
    // hang on d.
    std::unique_ptr<Window> owned = std::move(d.ownedObject);
    std::unique_ptr<Window> temp = std::move(d.tempWrapper);
    Window* attached = d.attached;
    d.object = nullptr;
    d.attached = nullptr;
    for (Window* w : chain) {
        // With the handle cleared, the destructor of an object that deletes itself in
        // PostNcDestroy returns at once and does not try to destroy the window again.
        w->m_hWnd = 0;
        WindowAccess::SetSuper(w, nullptr);
    }
    if (attached) attached->m_hWnd = 0;
    if (temp) temp->m_hWnd = 0;
    // Top first; an object may delete itself here.
    for (Window* w : chain) w->PostNcDestroy();
    owned.reset();
}

void RunOnOwner(const std::shared_ptr<WindowData>& d, const std::function<void()>& fn) {
    // On the owning thread the function runs directly; from any other thread it is handed over
    // with SendTask.
    if (d->tid == GetCurrentThreadId()) {
        fn();
        return;
    }
    SendTask(d, fn);
}

}  // namespace ui::core

namespace ui {

using namespace core;

namespace {

HWND CreateCore(Window* obj, std::uint32_t exStyle, const char* className, const char* windowName,
                std::uint32_t style, int x, int y, int cx, int cy, HWND hwndParent,
                std::uintptr_t idOrMenu, void* param) {
    EnsureApplication();
    // A null or empty class name selects the default class.
    std::string cname = className && *className ? className : kDefaultWindowClass;
    const WindowClass* cls = FindClass(cname);
    if (!cls) return 0;
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hMenu = idOrMenu;
    cs.hwndParent = hwndParent;
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.style = style;
    cs.lpszName = windowName;
    cs.lpszClass = cname.c_str();
    cs.dwExStyle = exStyle;
    if (obj) {
        // An object that already stands for a window cannot be used to create another.
        if (obj->m_hWnd) return 0;
        // PreCreateWindow may edit cs or refuse the creation. From here on cs counts and not the
        // arguments, or its changes would be lost.
        if (!obj->PreCreateWindow(cs)) return 0;
    }
    auto d = std::make_shared<WindowData>();
    d->messageOnly = cs.hwndParent == HWND_MESSAGE;
    std::shared_ptr<WindowData> parent;
    if (!d->messageOnly) {
        if (cs.style & WS_CHILD) {
            // A child needs a living parent. For other windows the given handle names an owner and
            // is raised to its root, so passing a control makes the control's top-level window the
            // owner.
            parent = Find(cs.hwndParent);
            if (!parent || parent->dead) return 0;
        } else if (cs.hwndParent) {
            HWND root = GetAncestor(cs.hwndParent, GA_ROOT);
            d->owner = root ? root : cs.hwndParent;
        }
    }
    if (!d->messageOnly && !(cs.style & WS_CHILD)) {
        // Top-level windows choose their place when asked to.
        Size screen = GetScreenSize();
        // The marker in x or cx settles the matching y or cy as well; the marker in y or cy alone
        // is not looked at.
        if (cs.x == CW_USEDEFAULT) {
            cs.x = 40;
            cs.y = 40;
        }
        if (cs.cx == CW_USEDEFAULT) {
            // The default is three quarters of the screen with a lower limit: 1920 by 1080 gives
            // 1440 by 810, while a width of 240 would give 180 and is raised to 200.
            cs.cx = std::max(200, screen.cx * 3 / 4);
            cs.cy = std::max(150, screen.cy * 3 / 4);
        }
    } else {
        if (cs.x == CW_USEDEFAULT) cs.x = cs.y = 0;
        if (cs.cx == CW_USEDEFAULT) cs.cx = cs.cy = 0;
    }
    const HWND hwnd = AllocateHandle();
    if (!hwnd) return 0;
    d->hwnd = hwnd;
    d->tid = GetCurrentThreadId();
    d->queue = QueueRef();
    d->className = cls->name;
    d->classStyle = cls->style;
    d->brushIndex = cls->brushIndex;
    d->brushColor = cls->brushColor;
    d->classCursor = cls->cursor;
    d->iconBig = d->iconSmall = cls->icon;
    // The show bits are held back so that the window stays hidden during its creation messages;
    // ShowWindowImpl applies them at the end from cs.style.
    d->style = cs.style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    d->exStyle = cs.dwExStyle;
    d->frameStyle = d->style;
    d->frameExStyle = d->exStyle;
    d->parent = parent ? parent->hwnd : 0;
    d->idOrMenu = cs.hMenu;
    d->rect = Rect(cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy));
    d->normalRect = d->rect;
    std::function<std::unique_ptr<Window>()> factory = cls->factory;
    // Registration comes before the first message, because CallWindowProc finds the window by its
    // handle.
    Register(d);
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (parent) {
            LinkChild(*parent, hwnd, false);  // new children go to the bottom (tab order)
        } else if (!d->messageOnly) {
            TopLevels().insert(TopLevels().begin(), hwnd);
        }
    }
    if (factory) {
        // The object made by the class becomes the base of the chain. A caller's object is put
        // above it next, sees messages first and passes the rest down through its super link.
        d->ownedObject = factory();
        if (d->ownedObject) {
            d->ownedObject->m_hWnd = hwnd;
            d->object = d->ownedObject.get();
        }
    }
    if (obj) {
        obj->m_hWnd = hwnd;
        WindowAccess::SetSuper(obj, d->object);
        d->object = obj;
    }
    if (parent && parent->widget) EnsureWidget(*d);

    const LPARAM lcs = PackPtr(&cs);
    if (CallWindowProc(hwnd, WM_NCCREATE, 0, lcs) == 0 ||
        CallWindowProc(hwnd, WM_CREATE, 0, lcs) == -1) {
        // Zero from WM_NCCREATE or -1 from WM_CREATE refuses the window. The full teardown runs,
        // so the caller's object gets its destroy messages and PostNcDestroy too.
        DestroyWindow(hwnd);
        return 0;
    }
    // A creation handler may have destroyed the window while still reporting success.
    if (d->dead) return 0;
    const Rect c = ClientRectOf(*d);
    // The first size and position are announced explicitly, since the rectangle was set directly
    // and not through SetWindowPosImpl.
    CallWindowProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
    Point origin = ClientOriginOnScreen(*d);
    if (parent) {
        Point po = ClientOriginOnScreen(*parent);
        // WM_MOVE carries the client origin relative to the parent's client area, or to the screen
        // for a window without a parent.
        origin.Offset(-po.x, -po.y);
    }
    CallWindowProc(hwnd, WM_MOVE, 0, MAKELPARAM(std::uint16_t(origin.x), std::uint16_t(origin.y)));
    if (d->dead) return 0;
    // WS_MAXIMIZE wins over WS_MINIMIZE, and either one shows the window even without WS_VISIBLE.
    if (cs.style & WS_MAXIMIZE) {
        ShowWindowImpl(*d, SW_SHOWMAXIMIZED);
    } else if (cs.style & WS_MINIMIZE) {
        ShowWindowImpl(*d, SW_SHOWMINIMIZED);
    } else if (cs.style & WS_VISIBLE) {
        ShowWindowImpl(*d, SW_SHOW);
    }
    return d->dead ? 0 : hwnd;
}

}  // namespace

Window::Window() = default;

Window::~Window() {
    if (!m_hWnd) return;
    auto d = Find(m_hWnd);
    if (!d) return;
    // This has to be read before Unlink, which clears the very pointers it compares.
    const bool primary = d->object == this || d->attached == this;
    // Leaving the chain first keeps the destroy messages sent below from reaching an object whose
    // derived part is already gone.
    Unlink(*d, this);
    if (d->tempWrapper.get() == this) return;
    const HWND h = m_hWnd;
    m_hWnd = 0;
    // An object from lower in the chain only drops out and leaves the window alive, and so does
    // one deleted on a thread that does not own the window.
    if (primary && !d->dead && d->tid == GetCurrentThreadId() && d->attached != this) {
        ui::DestroyWindow(h);
    }
}

Window* Window::FromHandle(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d || d->dead) return nullptr;
    // Objects that receive messages come first, then an attached one. Only when there is neither
    // is a wrapper made; it is kept with the window data and reused, so the caller must not delete
    // it.
    if (d->object) return d->object;
    if (d->attached) return d->attached;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (!d->tempWrapper) {
        d->tempWrapper = std::make_unique<Window>();
        d->tempWrapper->m_hWnd = hwnd;
    }
    return d->tempWrapper.get();
}

Window* Window::FromHandlePermanent(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d || d->dead) return nullptr;
    // No wrapper is made here, so null can also mean a living window without an object of its own.
    return d->object ? d->object : d->attached;
}

bool Window::CreateEx(std::uint32_t dwExStyle, const char* className, const char* windowName,
                      std::uint32_t dwStyle, int x, int y, int cx, int cy, HWND hwndParent,
                      std::uintptr_t nIDorMenu, void* lpParam) {
    return CreateCore(this, dwExStyle, className, windowName, dwStyle, x, y, cx, cy, hwndParent,
                      nIDorMenu, lpParam) != 0;
}

bool Window::CreateEx(std::uint32_t dwExStyle, const char* className, const char* windowName,
                      std::uint32_t dwStyle, const Rect& rect, Window* parentOrOwner, UINT nID,
                      void* lpParam) {
    return CreateEx(dwExStyle, className, windowName, dwStyle, rect.left, rect.top, rect.Width(),
                    rect.Height(), parentOrOwner ? parentOrOwner->m_hWnd : 0, nID, lpParam);
}

bool Window::Create(const char* className, const char* windowName, std::uint32_t dwStyle,
                    const Rect& rect, Window* parent, UINT nID, void* lpParam) {
    // WS_CHILD is always added, so this overload needs a living parent.
    return CreateEx(0, className, windowName, dwStyle | WS_CHILD, rect, parent, nID, lpParam);
}

bool Window::CreateMessageOnly(const char* className, const char* windowName) {
    return CreateEx(0, className, windowName, 0, 0, 0, 0, 0, HWND_MESSAGE, 0);
}

bool Window::Attach(HWND hwnd) {
    auto d = FindOwn(hwnd);
    // Either side being taken already is a failure: this object must have no window and the window
    // no attached object.
    if (!d || d->dead || m_hWnd || d->attached) return false;
    // Attaching does not join the message chain: Deliver looks only at object, so the window's
    // messages do not come here.
    d->attached = this;
    m_hWnd = hwnd;
    m_attachedOnly = true;
    return true;
}

HWND Window::Detach() {
    HWND h = m_hWnd;
    // The window itself lives on; only the link to this object is removed, and the caller gets the
    // handle back.
    if (auto d = Find(h)) Unlink(*d, this);
    m_hWnd = 0;
    m_attachedOnly = false;
    return h;
}

bool Window::SubclassWindow(HWND hwnd) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead || m_hWnd) return false;
    // The previous top object becomes the super, so messages this object does not handle still
    // reach it. The hook runs last, when handle and links are in place.
    m_super = d->object;
    d->object = this;
    m_hWnd = hwnd;
    PreSubclassWindow();
    return true;
}

bool Window::SubclassDlgItem(UINT nID, Window* parent) {
    if (!parent) return false;
    HWND item = ui::GetDlgItem(parent->m_hWnd, int(nID));
    return item && SubclassWindow(item);
}

HWND Window::UnsubclassWindow() { return Detach(); }

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // A true result from OnWndMsg means that it handled the message and filled in result;
    // otherwise the message goes down the chain.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT Window::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Each super gets its full WindowProc and may pass the message on in turn; the last object in
    // the chain calls the system-wide default.
    if (m_super) return m_super->WindowProc(message, wParam, lParam);
    return ui::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT Window::Default() {
    const MSG* m = GetCurrentMessage();
    if (!m) return 0;
    // Passes on the message as it was delivered, so changes a handler made to its own copies of
    // the parameters have no effect here.
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

bool Window::PreTranslateMessage(MSG*) { return false; }

bool Window::PreCreateWindow(CREATESTRUCT&) { return true; }

bool Window::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void Window::EndModalLoop(int nResult) {
    m_nModalResult = nResult;
    // The flag is cleared with the first call, so a repeated call still replaces the result but
    // posts no second wake-up.
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        ui::PostMessage(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
    }
}

HWND CreateWindowEx(std::uint32_t dwExStyle, const char* className, const char* windowName,
                    std::uint32_t dwStyle, int x, int y, int cx, int cy, HWND hwndParent,
                    std::uintptr_t nIDorMenu, void* lpParam) {
    return CreateCore(nullptr, dwExStyle, className, windowName, dwStyle, x, y, cx, cy, hwndParent,
                      nIDorMenu, lpParam);
}

bool DestroyWindow(HWND hwnd) {
    auto d = FindOwn(hwnd);
    // A second call from inside a destroy handler ends here, since the flag is set before any
    // message goes out.
    if (!d || d->destroying || d->dead) return false;
    d->destroying = true;
    ThreadQueue& q = Queue();
    // Owned windows go first.
    std::vector<HWND> owned;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // Every other top-level window is collected under the lock, and the owner is checked later
        // without it. Destroying one window can take others along, so each handle is looked up
        // again.
        for (HWND t : TopLevels()) {
            if (t == hwnd) continue;
            owned.push_back(t);
        }
    }
    for (HWND t : owned) {
        auto td = Find(t);
        if (td && td->owner == hwnd && !td->destroying) DestroyWindow(t);
    }
    // Hiding comes first, so the window is off the screen before its contents are torn down.
    if (d->style & WS_VISIBLE) {
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            d->style &= ~WS_VISIBLE;
        }
        SyncWidgetVisibility(*d);
    }
    // Capture, focus and activation are given up before WM_DESTROY, with activation passing to the
    // owner if it still exists.
    ReleaseCaptureFor(q, hwnd);
    ResetFocusFor(q, hwnd);
    if (q.active == hwnd) {
        q.active = 0;
        if (d->owner && IsWindow(d->owner)) ActivateTopLevel(q, d->owner, WA_ACTIVE);
    }
    // The whole tree first gets WM_DESTROY from the top down, then WM_NCDESTROY from the bottom
    // up. The shared pointer d keeps the data valid after FinalizeTree removes the handle.
    SendDestroyTree(d);
    FinalizeTree(d);
    return true;
}

LRESULT CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = FindOwn(hwnd);
    // The result is 0 for a dead window, which callers cannot tell from a handler's own 0. The
    // shared pointer also keeps the data alive until Deliver has left its scope.
    if (!d || d->dead) return 0;
    return core::Deliver(*d, message, wParam, lParam);
}

}  // namespace ui

namespace ui::core {

LRESULT Deliver(WindowData& d, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = d.hwnd;
    ThreadQueue& q = Queue();
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = q.lastTime;
    m.pt = q.lastPos;
    struct Scope {
        ThreadQueue& q;
        WindowData& d;
        int savedWait;
        Scope(ThreadQueue& q_, WindowData& d_, const MSG* m)
            : q(q_), d(d_), savedWait(q_.ourWaitDepth) {
            // The pointer refers to the local m above, which is valid because the destructor
            // removes it before this function returns.
            q.current.push_back(m);
            q.ourWaitDepth = 0;  // a toolkit loop inside the handler must drain our queue
            ++d.dispatchDepth;
        }
        ~Scope() {
            --d.dispatchDepth;
            q.ourWaitDepth = savedWait;
            q.current.pop_back();
            // If a handler at depth 1 destroys its window, WM_DESTROY raises the depth to 2 and
            // back, and the teardown is put off. It runs here once the outer handler returns and
            // the depth reaches 0.
            if (d.dispatchDepth == 0 && d.finalPending) FinishDeferredFinal(d);
        }
    } scope(q, d, &m);
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        d.lastMouseMsg = message;
        d.lastMouseW = wParam;
        d.lastMouseL = lParam;
    }
    // The top object is read for each message, so a subclass added by an earlier handler is
    // already in effect. A window without objects goes straight to the default.
    Window* obj = d.object;
    return obj ? obj->WindowProc(message, wParam, lParam)
               : DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace ui::core
