// Windows: creation and destruction in the framework's order, the object chain, geometry,
// styles, relations, visibility, enabling and text.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "core.h"
#include "ui/input.h"
#include "ui/loop.h"
#include "ui/system.h"

namespace ui::core {
namespace {

// Caption and borders that the style asks for.
Rect FrameBands(std::uint32_t style, std::uint32_t exStyle) {
    Rect r;
    int b = 0;
    // The widest kind of frame wins, and its width applies to all four sides; the kinds are not
    // added together.
    if (style & WS_THICKFRAME) {
        b = GetSystemMetrics(SM_CXFRAME);
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        b = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (style & WS_BORDER) {
        b = GetSystemMetrics(SM_CXBORDER);
    }
    r = Rect(b, b, b, b);
    // WS_CAPTION consists of two bits that also mean a border and a dialog frame, so both must be
    // present; testing for either would give a caption to a window that just has a border.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        r.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION)
                                              : GetSystemMetrics(SM_CYCAPTION);
    }
    return r;
}

// Both edge styles may be set, and their widths then add up.
Rect EdgeBands(std::uint32_t exStyle) {
    int e = 0;
    if (exStyle & WS_EX_CLIENTEDGE) e += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) e += GetSystemMetrics(SM_CXBORDER);
    return Rect(e, e, e, e);
}

// The rectangles added here are insets: each side holds a width, not a coordinate.
Rect Add(const Rect& a, const Rect& b) {
    return Rect(a.left + b.left, a.top + b.top, a.right + b.right, a.bottom + b.bottom);
}

// An owned pop-up counts as top-level, because an owner is not a parent.
bool IsTopLevel(const WindowData& d) { return d.parent == 0 && !d.messageOnly; }

// Objects of a window's chain, top first.
std::vector<Window*> Chain(const WindowData& d);

}  // namespace

// The frame of a top-level window is counted here and that of a child in InnerInsets. Callers that
// need the whole distance from the window's edge to its client area add both, and no band is
// counted twice.
Rect FrameInsets(const WindowData& d) {
    if (!IsTopLevel(d)) return {};
    return FrameBands(d.frameStyle, d.frameExStyle);
}

// Measures with frameStyle and frameExStyle, not with the current styles: a changed border or
// scroll bar takes room only after a SetWindowPosImpl with SWP_FRAMECHANGED has copied the styles
// over.
Rect InnerInsets(const WindowData& d) {
    if (d.messageOnly) return {};
    Rect r = EdgeBands(d.frameExStyle);
    if (!IsTopLevel(d)) r = Add(r, FrameBands(d.frameStyle, d.frameExStyle));
    r = Add(r, d.ncExtra);
    if (d.frameStyle & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
    if (d.frameStyle & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return r;
}

// The client rectangle starts at (0, 0) and does not go below zero size. A child 200 wide with
// borders of 2 and a vertical bar of 17 has insets of 2 and 19, so its client width is 179.
Rect ClientRectOf(const WindowData& d) {
    Rect a = Add(FrameInsets(d), InnerInsets(d));
    int w = std::max(0, d.rect.Width() - a.left - a.right);
    int h = std::max(0, d.rect.Height() - a.top - a.bottom);
    return Rect(0, 0, w, h);
}

// A child's rect is relative to its parent's client area and a top-level window's to the screen,
// so the origins are summed up the parents. A top-level window at (100, 100) with insets 4 and 24
// has its client at (104, 124); a borderless child at (10, 10) in it starts at (114, 134).
Point ClientOriginOnScreen(const WindowData& d) {
    Rect a = Add(FrameInsets(d), InnerInsets(d));
    Point p(d.rect.left + a.left, d.rect.top + a.top);
    if (d.parent) {
        if (auto pd = Find(d.parent)) {
            Point o = ClientOriginOnScreen(*pd);
            p.Offset(o.x, o.y);
        }
    }
    return p;
}

// brushIndex -1 selects the class's own colour, and a positive value is a system colour index plus
// one, which leaves 0 for no brush. In that case has becomes false, though a usable colour is
// still returned.
COLORREF ClassBrushColor(const WindowData& d, bool* has) {
    *has = true;
    if (d.brushIndex == -1) return d.brushColor;
    if (d.brushIndex > 0) return GetSysColor(d.brushIndex - 1);
    *has = false;
    return GetSysColor(COLOR_WINDOW);
}

// True when the window and all its ancestors are visible. A parent that can no longer be found
// counts as hidden, and so does a message-only window.
bool IsVisibleChain(const WindowData& d) {
    if (d.dead || !(d.style & WS_VISIBLE)) return false;
    if (d.parent) {
        auto p = Find(d.parent);
        return p && IsVisibleChain(*p);
    }
    return !d.messageOnly;
}

// A disabled ancestor disables the window here, unlike IsWindowEnabled, which looks at the
// window's own bit.
bool IsEnabledChain(const WindowData& d) {
    if (d.style & WS_DISABLED) return false;
    if (d.parent) {
        auto p = Find(d.parent);
        return p && IsEnabledChain(*p);
    }
    return true;
}

namespace {

// Starts at the object that sees messages first and follows the links to the ones it passes them
// on to. The result is a copy of the order, so it stays usable when the links are cut.
std::vector<Window*> Chain(const WindowData& d) {
    std::vector<Window*> out;
    for (Window* w = d.object; w; w = WindowAccess::Super(w)) out.push_back(w);
    return out;
}

// Takes one object out of the chain and joins its neighbours, so that the others go on receiving
// messages. With A above B above C, removing B makes C the next after A; removing A makes B the
// first. An attached object is outside the chain and is cleared separately.
void Unlink(WindowData& d, Window* obj) {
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

// Removing the handle first keeps it listed once. The front of the list is the top of the stacking
// order. Callers hold the registry lock.
void LinkChild(WindowData& parent, HWND child, bool atTop) {
    auto& c = parent.children;
    c.erase(std::remove(c.begin(), c.end(), child), c.end());
    if (atTop) {
        c.insert(c.begin(), child);
    } else {
        c.push_back(child);
    }
}

// Places hwnd in a sibling list by an insert-after value.
void Reorder(std::vector<HWND>& list, HWND hwnd, HWND after) {
    // A window that is not in the list is left out. The old entry is erased before the neighbour
    // is searched, as erasing shifts the positions: in A, B, C, placing A after B first leaves B,
    // C and then gives B, A, C. A neighbour that is not a sibling puts the window on top.
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return;
    list.erase(it);
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        list.insert(list.begin(), hwnd);
    } else if (after == HWND_BOTTOM) {
        list.push_back(hwnd);
    } else {
        auto at = std::find(list.begin(), list.end(), after);
        list.insert(at == list.end() ? list.begin() : at + 1, hwnd);
    }
}

// WM_DESTROY goes from the parent down, so a parent's handler still finds its children. The flag
// set first makes a DestroyWindow call from such a handler return false instead of starting a
// second destruction.
void SendDestroyTree(const std::shared_ptr<WindowData>& d) {
    d->destroying = true;
    CallWindowProc(d->hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> kids;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // The list is copied and the lock released before messages go out: handlers may change the
        // children, and they may call functions that take this same non-recursive mutex.
        kids = d->children;
    }
    for (HWND k : kids) {
        if (auto kd = Find(k); kd && !kd->destroying) {
            if (kd->style & WS_VISIBLE) {
                std::lock_guard<std::mutex> lock(RegistryMutex());
                // Just the bit is cleared: children going down with their parent get no
                // WM_SHOWWINDOW.
                kd->style &= ~WS_VISIBLE;
            }
            SendDestroyTree(kd);
        }
    }
}

// The second pass runs from the children up, so a parent gets WM_NCDESTROY after all its children
// have. It is the window's last message, because CallWindowProc refuses a window marked dead.
void FinalizeTree(const std::shared_ptr<WindowData>& d) {
    std::vector<HWND> kids;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        kids = d->children;
    }
    for (HWND k : kids) {
        if (auto kd = Find(k); kd && !kd->dead) FinalizeTree(kd);
    }
    CallWindowProc(d->hwnd, WM_NCDESTROY, 0, 0);
    ThreadQueue& q = Queue();
    // The thread's queue remembers windows by handle; timers, mouse tracking and the last mouse
    // window are cleared so that none of them points to a handle that is gone.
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
    // Finishing may delete the window's object, which must not happen while one of its methods is
    // on the stack. When handlers are still running, the outermost CallWindowProc for this window
    // does it on its way out.
    if (d->dispatchDepth > 0) {
        d->finalPending = true;  // the window's own handler is still running
    } else {
        FinishDeferredFinal(*d);
    }
}

}  // namespace

// Cuts the objects loose from the window before it calls any of them. The chain is copied first
// because PostNcDestroy may delete an object, and its link could not be read afterwards.
void FinishDeferredFinal(WindowData& d) {
    d.finalPending = false;
    std::vector<Window*> chain = Chain(d);
    std::unique_ptr<Window> owned = std::move(d.ownedObject);
    std::unique_ptr<Window> temp = std::move(d.tempWrapper);
    Window* attached = d.attached;
    d.object = nullptr;
    d.attached = nullptr;
    for (Window* w : chain) {
        // With the handle cleared, the destructor of an object that deletes itself returns at once
        // and does not try to destroy the window again.
        w->m_hWnd = 0;
        WindowAccess::SetSuper(w, nullptr);
    }
    if (attached) attached->m_hWnd = 0;
    if (temp) temp->m_hWnd = 0;
    // Top first; an object may delete itself here.
    for (Window* w : chain) w->PostNcDestroy();
    // The object made by the class factory can be part of the chain, so it is freed after its
    // PostNcDestroy has run.
    owned.reset();
}

// Window state is changed on the thread that owns the window. Callers capture their locals by
// reference and read results from them afterwards, so fn must have finished when this returns.
void RunOnOwner(const std::shared_ptr<WindowData>& d, const std::function<void()>& fn) {
    if (d->tid == GetCurrentThreadId()) {
        fn();
        return;
    }
    SendTask(d, fn);
}

// The shared path for moving, sizing, restacking, showing and hiding. The request goes to the
// window first, then the data changes under the lock, then surface and widget follow, and last the
// window hears what came of it. With fromToolkit the geometry is not sent back to the widget.
bool SetWindowPosImpl(WindowData& d, HWND after, int x, int y, int cx, int cy, UINT flags,
                      bool fromToolkit) {
    if (d.dead) return false;
    WINDOWPOS wp{d.hwnd, after, x, y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING)) {
        // The handler may rewrite the request, so from here on position, size, neighbour and flags
        // come from wp and not from the arguments. It may also destroy the window, hence the test
        // that follows.
        CallWindowProc(d.hwnd, WM_WINDOWPOSCHANGING, 0,
                       LPARAM(reinterpret_cast<std::intptr_t>(&wp)));
        if (d.dead) return false;
    }
    flags = wp.flags;
    // The old geometry must be taken before the data changes, as the later steps compare against
    // it.
    const Rect oldRect = d.rect;
    const Rect oldClient = ClientRectOf(d);
    const Rect oldInner = InnerInsets(d);
    Rect nr = oldRect;
    if (!(flags & SWP_NOMOVE)) {
        nr.OffsetRect(wp.x - nr.left, wp.y - nr.top);
    }
    if (!(flags & SWP_NOSIZE)) {
        nr.right = nr.left + std::max(0, wp.cx);
        nr.bottom = nr.top + std::max(0, wp.cy);
    }
    std::shared_ptr<WindowData> parent = d.parent ? Find(d.parent) : nullptr;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        d.rect = nr;
        // This is where a changed style begins to take room: the insets are computed from these
        // copies.
        if (flags & SWP_FRAMECHANGED) {
            d.frameStyle = d.style;
            d.frameExStyle = d.exStyle;
        }
        // The normal rectangle follows only in the normal state. ShowWindowImpl changes showState
        // before it calls here, so a maximised size does not overwrite the place to restore to.
        if (d.showState == SW_SHOWNORMAL) d.normalRect = nr;
        if (!(flags & SWP_NOZORDER)) {
            if (wp.hwndInsertAfter == HWND_TOPMOST) d.exStyle |= WS_EX_TOPMOST;
            if (wp.hwndInsertAfter == HWND_NOTOPMOST) d.exStyle &= ~WS_EX_TOPMOST;
            if (parent) {
                Reorder(parent->children, d.hwnd, wp.hwndInsertAfter);
            } else if (IsTopLevel(d)) {
                Reorder(TopLevels(), d.hwnd, wp.hwndInsertAfter);
            }
        }
        if (flags & SWP_SHOWWINDOW) d.style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW) d.style &= ~WS_VISIBLE;
    }
    const Rect newClient = ClientRectOf(d);
    const Rect newInner = InnerInsets(d);
    const bool clientSized = newClient.GetSize() != oldClient.GetSize();
    const bool clientMoved =
        nr.TopLeft() != oldRect.TopLeft() || newInner.TopLeft() != oldInner.TopLeft();
    // A frame change renews the surface even at equal size, since the bands around the client area
    // may look different.
    if (clientSized || (flags & SWP_FRAMECHANGED)) {
        ResizeSurface(d, oldClient.GetSize(), newClient.GetSize(), !(flags & SWP_NOREDRAW));
    }
    if (!fromToolkit) SyncWidgetGeometry(d);
    if (!(flags & SWP_NOZORDER)) SyncWidgetStacking(d);
    if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
        // Nothing of a window that was hidden can be relied on to be painted, so showing it
        // invalidates the whole client area.
        if (flags & SWP_SHOWWINDOW) InvalidateClient(d, QRegion(ToQRect(newClient)), true);
        SyncWidgetVisibility(d);
    }
    if (flags & SWP_FRAMECHANGED) {
        // The children sit inside the client area, which may have moved in the widget.
        std::vector<HWND> kids;
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            kids = d.children;
        }
        for (HWND k : kids) {
            if (auto kd = Find(k)) SyncWidgetGeometry(*kd);
        }
        UpdateWidget(d, Rect(-10000, -10000, 10000, 10000));
    }
    // Reports the outcome and not the request: a move to the place the window already had carries
    // SWP_NOMOVE, and an unchanged size SWP_NOSIZE, so handlers can skip work.
    WINDOWPOS done{d.hwnd, wp.hwndInsertAfter, nr.left, nr.top, nr.Width(), nr.Height(), flags};
    if (nr.GetSize() == oldRect.GetSize()) done.flags |= SWP_NOSIZE;
    if (nr.TopLeft() == oldRect.TopLeft()) done.flags |= SWP_NOMOVE;
    if (!clientSized) done.flags |= SWP_NOCLIENTSIZE;
    if (!clientMoved) done.flags |= SWP_NOCLIENTMOVE;
    CallWindowProc(d.hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(reinterpret_cast<std::intptr_t>(&done)));
    return true;
}

// Turns a show command into a change of state, place and visibility. The result is whether the
// window was visible before, not whether the call succeeded. Handlers run in between and may
// destroy the window, so d.dead is tested after them.
bool ShowWindowImpl(WindowData& d, int cmd) {
    if (d.dead) return false;
    const bool wasVisible = (d.style & WS_VISIBLE) != 0;
    const HWND hwnd = d.hwnd;
    ThreadQueue& q = Queue();
    if (cmd == SW_HIDE) {
        if (!wasVisible) return false;
        CallWindowProc(hwnd, WM_SHOWWINDOW, 0, 0);
        if (d.dead) return true;
        SetWindowPosImpl(d, 0, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE,
                         false);
        // Hiding the active top-level window hands the activation to its owner.
        if (IsTopLevel(d) && q.active == hwnd) ActivateTopLevel(q, d.owner, WA_ACTIVE);
        return true;
    }
    const bool minimise =
        cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE;
    const bool maximise = cmd == SW_SHOWMAXIMIZED;
    const bool restore = cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT;
    // Children are not activated by showing them, nor are windows shown by the commands meant to
    // leave the activation where it is.
    const bool activate = IsTopLevel(d) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
                          cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE;
    if (!wasVisible) {
        CallWindowProc(hwnd, WM_SHOWWINDOW, 1, 0);
        if (d.dead) return false;
        // A window can exist without a widget until it is first shown; from here on it needs one.
        EnsureWidget(d);
    }
    // The visible bit is not set here: the flag travels with whichever SetWindowPosImpl call the
    // branches below make.
    UINT showFlag = wasVisible ? 0 : SWP_SHOWWINDOW;
    const UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
    if (minimise && d.showState != SW_SHOWMINIMIZED) {
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            d.showState = SW_SHOWMINIMIZED;
            d.style = (d.style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        }
        // Minimising leaves the rectangle alone. No size changes, so WM_SIZE is sent explicitly to
        // tell the window of its new state.
        SetWindowPosImpl(d, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | keep | showFlag, false);
        CallWindowProc(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    } else if (maximise && d.showState != SW_SHOWMAXIMIZED) {
        // A child fills its parent's client area, a top-level window the work area of the screen.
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
        // A minimised window kept its rectangle, so restoring may change no size at all; the
        // explicit WM_SIZE tells it that it is back.
        if (wasMin) {
            Rect c = ClientRectOf(d);
            CallWindowProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
        }
    } else if (showFlag) {
        SetWindowPosImpl(d, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | keep | showFlag, false);
    }
    if (d.dead) return wasVisible;
    SyncWidgetVisibility(d);
    if (activate) ActivateTopLevel(q, hwnd, WA_ACTIVE);
    return wasVisible;
}

// The insets are stored first and the frame change applies them, which also places the children's
// widgets again.
void SetNonClientExtra(HWND hwnd, const Rect& extra) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead) return;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        d->ncExtra = extra;
    }
    SetWindowPosImpl(*d, 0, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED,
                     false);
}

}  // namespace ui::core

namespace ui {

using namespace core;

namespace {

// Both ways of creating a window end here. obj is the object to bind to the window, or null for a
// window that just has what its class provides. The data is registered, the objects are linked,
// and then WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE are sent before the window is shown.
// Returns 0 on failure, also when a handler destroyed the window on the way.
HWND CreateCore(Window* obj, std::uint32_t exStyle, const char* className, const char* windowName,
                std::uint32_t style, int x, int y, int cx, int cy, HWND hwndParent,
                std::uintptr_t idOrMenu, void* param) {
    EnsureApplication();
    // This string must live as long as cs, whose class name points into it.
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
        // An object stands for one window at a time. PreCreateWindow may change cs, so the code
        // after it reads cs and not the arguments.
        if (obj->m_hWnd) return 0;
        if (!obj->PreCreateWindow(cs)) return 0;
    }
    auto d = std::make_shared<WindowData>();
    d->messageOnly = cs.hwndParent == HWND_MESSAGE;
    std::shared_ptr<WindowData> parent;
    if (!d->messageOnly) {
        // A child needs a live parent. For other windows the given handle names an owner, and it
        // is replaced by its root: passing a button of a dialog makes the dialog's top-level
        // window the owner.
        if (cs.style & WS_CHILD) {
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
        // Asking for the default x sets y as well, and the default width also sets the height,
        // whatever was passed for them. On a 1920 x 1080 screen the default size is 1440 x 810.
        if (cs.x == CW_USEDEFAULT) {
            cs.x = 40;
            cs.y = 40;
        }
        if (cs.cx == CW_USEDEFAULT) {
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
    // The bits for visible, maximised and minimised are held back, so WM_CREATE runs in a hidden
    // window in the normal state; ShowWindowImpl applies them at the end.
    d->style = cs.style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    d->exStyle = cs.dwExStyle;
    d->frameStyle = d->style;
    d->frameExStyle = d->exStyle;
    d->parent = parent ? parent->hwnd : 0;
    d->idOrMenu = cs.hMenu;
    d->rect = Rect(cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy));
    d->normalRect = d->rect;
    std::function<std::unique_ptr<Window>()> factory = cls->factory;
    // Must come before the first message, because CallWindowProc finds the window by its handle.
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
        // The class's own object belongs to the window data and forms the bottom of the chain.
        d->ownedObject = factory();
        if (d->ownedObject) {
            d->ownedObject->m_hWnd = hwnd;
            d->object = d->ownedObject.get();
        }
    }
    if (obj) {
        obj->m_hWnd = hwnd;
        // The caller's object goes on top of the class's object, so messages it does not handle
        // reach the class's behaviour through DefWindowProc.
        WindowAccess::SetSuper(obj, d->object);
        d->object = obj;
    }
    // Under a parent that already has a widget the child gets its own now; otherwise it waits
    // until EnsureWidget is called when it is shown.
    if (parent && parent->widget) EnsureWidget(*d);

    const LPARAM lcs = LPARAM(reinterpret_cast<std::intptr_t>(&cs));
    // A zero from WM_NCCREATE or -1 from WM_CREATE cancels the creation. Destroying the window
    // also runs PostNcDestroy, so an object that deletes itself there, as View does, no longer
    // exists when the call returns.
    if (CallWindowProc(hwnd, WM_NCCREATE, 0, lcs) == 0 ||
        CallWindowProc(hwnd, WM_CREATE, 0, lcs) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (d->dead) return 0;
    const Rect c = ClientRectOf(*d);
    CallWindowProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
    Point origin = ClientOriginOnScreen(*d);
    if (parent) {
        Point po = ClientOriginOnScreen(*parent);
        // WM_MOVE carries the client origin relative to the parent's client area. The casts keep
        // the low 16 bits, so -5 travels as 0xFFFB and must be read as a signed value.
        origin.Offset(-po.x, -po.y);
    }
    CallWindowProc(hwnd, WM_MOVE, 0, MAKELPARAM(std::uint16_t(origin.x), std::uint16_t(origin.y)));
    if (d->dead) return 0;
    // The state is applied once, and maximised takes precedence over minimised.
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

// ---- CmdUI

void CmdUI::Enable(bool on) {
    m_enabled = on;
    // Records that a handler decided about enabling, whichever way, so that DoUpdate does not
    // decide in its place.
    m_bEnableChanged = true;
}
void CmdUI::SetCheck(int check) { m_check = check; }
void CmdUI::SetRadio(bool on) {
    m_radio = on;
    // A radio mark is also a check mark; clearing one clears the other.
    m_check = on ? 1 : 0;
}
void CmdUI::SetText(const std::string& text) {
    m_text = text;
    // Separates a text set to empty from a text that was not set.
    m_textSet = true;
}

// Asks the target for its update handler. If there is none, the item is enabled exactly when some
// handler for the command itself exists. The result tells whether an update handler ran, not
// whether the item is enabled.
bool CmdUI::DoUpdate(CmdTarget* target, bool disableIfNoHandler) {
    if (!target) return false;
    // Cleared first because one CmdUI may serve several updates, and a decision for an earlier
    // item must not count.
    m_bEnableChanged = false;
    const bool ran = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!ran && disableIfNoHandler && !m_bEnableChanged) {
        // Passing a HandlerInfo makes this a question whether a handler exists; the command is not
        // run.
        HandlerInfo info;
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return ran;
}

// ---- Window

Window::Window() = default;

// Handles an object that goes before its window. The first object of the chain, or the attached
// one, takes the window with it when it dies on the owning thread; an object further down just
// leaves the chain.
Window::~Window() {
    if (!m_hWnd) return;
    auto d = Find(m_hWnd);
    if (!d) return;
    // Must be read before Unlink, which changes both fields.
    const bool primary = d->object == this || d->attached == this;
    // By now the derived parts of the object are gone, so it must leave the chain before
    // DestroyWindow sends messages.
    Unlink(*d, this);
    // A temporary wrapper merely stands in for a window and does not destroy it.
    if (d->tempWrapper.get() == this) return;
    const HWND h = m_hWnd;
    m_hWnd = 0;
    if (primary && !d->dead && d->tid == GetCurrentThreadId() && d->attached != this) {
        ui::DestroyWindow(h);
    }
}

// Prefers the object that handles the window's messages, then an attached one. A window with
// neither gets a temporary wrapper, kept in its data and reused by later calls. The wrapper dies
// with the window, so its pointer must not be kept longer.
Window* Window::FromHandle(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d || d->dead) return nullptr;
    if (d->object) return d->object;
    if (d->attached) return d->attached;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (!d->tempWrapper) {
        d->tempWrapper = std::make_unique<Window>();
        d->tempWrapper->m_hWnd = hwnd;
    }
    return d->tempWrapper.get();
}

// Unlike FromHandle this makes no wrapper, so null can also mean a live window without an object.
Window* Window::FromHandlePermanent(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d || d->dead) return nullptr;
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

// WS_CHILD is added, so creation fails without a live parent.
bool Window::Create(const char* className, const char* windowName, std::uint32_t dwStyle,
                    const Rect& rect, Window* parent, UINT nID, void* lpParam) {
    return CreateEx(0, className, windowName, dwStyle | WS_CHILD, rect, parent, nID, lpParam);
}

bool Window::CreateMessageOnly(const char* className, const char* windowName) {
    return CreateEx(0, className, windowName, 0, 0, 0, 0, 0, HWND_MESSAGE, 0);
}

bool Window::DestroyWindow() { return m_hWnd && ui::DestroyWindow(m_hWnd); }

// Gives the object the handle without putting it in the message chain: it can operate the window
// but does not see its messages. For those there is SubclassWindow. A window takes one attached
// object at a time.
bool Window::Attach(HWND hwnd) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead || m_hWnd || d->attached) return false;
    d->attached = this;
    m_hWnd = hwnd;
    m_attachedOnly = true;
    return true;
}

// The window lives on and the rest of its chain stays joined. Once the handle is cleared,
// destroying this object no longer destroys the window.
HWND Window::Detach() {
    HWND h = m_hWnd;
    if (auto d = Find(h)) Unlink(*d, this);
    m_hWnd = 0;
    m_attachedOnly = false;
    return h;
}

// Puts this object on top of the chain, where it sees messages before the objects already there.
// An object that has a handle is refused, as it has just one link to the next.
bool Window::SubclassWindow(HWND hwnd) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead || m_hWnd) return false;
    m_super = d->object;
    d->object = this;
    m_hWnd = hwnd;
    // Called after the links are set, so an override can already query the window.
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
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Passes a message one step down the chain, where the next object may handle it in turn; after the
// last object it goes to the default procedure.
LRESULT Window::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_super) return m_super->WindowProc(message, wParam, lParam);
    return ui::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Repeats the message being handled with the parameters it arrived with, not with values a handler
// has changed since. CallWindowProc records that message; without one the result is 0.
LRESULT Window::Default() {
    const MSG* m = GetCurrentMessage();
    if (!m) return 0;
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

bool Window::PreTranslateMessage(MSG*) { return false; }
bool Window::PreCreateWindow(CREATESTRUCT&) { return true; }

bool Window::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

// The result is stored before the loop is released. A loop waiting for input would not notice the
// cleared flag by itself, so a message without meaning is posted. When no loop runs, just the
// result changes.
void Window::EndModalLoop(int nResult) {
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        ui::PostMessage(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
    }
}

int Window::RunModalLoop(UINT dwFlags) { return ui::RunModalLoop(m_hWnd, dwFlags); }

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ui::SendMessage(m_hWnd, message, wParam, lParam);
}
bool Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ui::PostMessage(m_hWnd, message, wParam, lParam);
}
// Each child gets the message before its own descendants do. The handles are a copy taken
// beforehand, and FromHandle returns null for a child that the message destroyed.
void Window::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, bool deep) const {
    for (HWND h : GetChildWindows(m_hWnd, false)) {
        ui::SendMessage(h, message, wParam, lParam);
        if (deep) {
            if (Window* w = FromHandle(h))
                w->SendMessageToDescendants(message, wParam, lParam, true);
        }
    }
}

std::uint32_t Window::GetStyle() const { return GetWindowStyle(m_hWnd); }
std::uint32_t Window::GetExStyle() const { return GetWindowExStyle(m_hWnd); }
bool Window::ModifyStyle(std::uint32_t remove, std::uint32_t add, UINT nFlags) {
    return ui::ModifyStyle(m_hWnd, remove, add, nFlags);
}
bool Window::ModifyStyleEx(std::uint32_t remove, std::uint32_t add, UINT nFlags) {
    return ui::ModifyStyleEx(m_hWnd, remove, add, nFlags);
}
std::string Window::GetClassName() const { return ui::GetClassName(m_hWnd); }

Window* Window::GetParent() const { return FromHandle(ui::GetParent(m_hWnd)); }
// Null makes the window top-level. The former parent is returned.
Window* Window::SetParent(Window* newParent) {
    return FromHandle(ui::SetParent(m_hWnd, newParent ? newParent->m_hWnd : 0));
}
Window* Window::GetOwner() const { return FromHandle(ui::GetOwner(m_hWnd)); }
void Window::SetOwner(Window* owner) {
    if (auto d = FindOwn(m_hWnd)) {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        d->owner = owner ? owner->m_hWnd : 0;
    }
}
Window* Window::GetTopLevelParent() const { return FromHandle(GetAncestor(m_hWnd, GA_ROOT)); }
Window* Window::GetDlgItem(int nID) const { return FromHandle(ui::GetDlgItem(m_hWnd, nID)); }
int Window::GetDlgCtrlID() const { return ui::GetDlgCtrlID(m_hWnd); }
int Window::SetDlgCtrlID(int nID) { return int(SetWindowLongPtr(m_hWnd, GWL_ID, nID)); }
Window* Window::GetWindow(UINT nCmd) const { return FromHandle(ui::GetWindow(m_hWnd, nCmd)); }
bool Window::IsChild(const Window* wnd) const { return wnd && ui::IsChild(m_hWnd, wnd->m_hWnd); }

void Window::GetWindowRect(Rect* rect) const { ui::GetWindowRect(m_hWnd, rect); }
void Window::GetClientRect(Rect* rect) const { ui::GetClientRect(m_hWnd, rect); }
void Window::ClientToScreen(Point* pt) const { ui::ClientToScreen(m_hWnd, pt); }
void Window::ClientToScreen(Rect* rect) const {
    Point a = rect->TopLeft(), b = rect->BottomRight();
    ui::ClientToScreen(m_hWnd, &a);
    ui::ClientToScreen(m_hWnd, &b);
    *rect = Rect(a.x, a.y, b.x, b.y);
}
void Window::ScreenToClient(Point* pt) const { ui::ScreenToClient(m_hWnd, pt); }
void Window::ScreenToClient(Rect* rect) const {
    Point a = rect->TopLeft(), b = rect->BottomRight();
    ui::ScreenToClient(m_hWnd, &a);
    ui::ScreenToClient(m_hWnd, &b);
    *rect = Rect(a.x, a.y, b.x, b.y);
}
void Window::MoveWindow(int x, int y, int cx, int cy, bool repaint) {
    ui::MoveWindow(m_hWnd, x, y, cx, cy, repaint);
}
void Window::MoveWindow(const Rect& r, bool repaint) {
    ui::MoveWindow(m_hWnd, r.left, r.top, r.Width(), r.Height(), repaint);
}
bool Window::SetWindowPos(const Window* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // No neighbour means handle 0, which puts the window on top unless SWP_NOZORDER is given.
    return ui::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : 0, x, y, cx, cy, flags);
}
bool Window::GetWindowPlacement(WINDOWPLACEMENT* wp) const {
    return ui::GetWindowPlacement(m_hWnd, wp);
}
bool Window::SetWindowPlacement(const WINDOWPLACEMENT* wp) {
    return ui::SetWindowPlacement(m_hWnd, wp);
}
void Window::BringWindowToTop() { ui::BringWindowToTop(m_hWnd); }
// Centres over the given window, or else over the parent of a child or the owner of a top-level
// window. A hidden or minimised reference gives no useful place, so the work area is used then. A
// window 200 wide over one from 100 to 900 gets its left edge at 400.
void Window::CenterWindow(Window* alternateOwner) {
    Rect me, around;
    GetWindowRect(&me);
    HWND ref = alternateOwner ? alternateOwner->m_hWnd : 0;
    if (!ref) ref = (GetStyle() & WS_CHILD) ? ui::GetParent(m_hWnd) : ui::GetOwner(m_hWnd);
    if (ref && ui::IsWindowVisible(ref) && !ui::IsIconic(ref)) {
        ui::GetWindowRect(ref, &around);
    } else {
        GetWorkArea(&around);
    }
    Point c = around.CenterPoint();
    Point p(c.x - me.Width() / 2, c.y - me.Height() / 2);
    // The place was worked out on the screen, but a child is positioned in its parent's client
    // area.
    if (GetStyle() & WS_CHILD) ui::ScreenToClient(ui::GetParent(m_hWnd), &p);
    SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Window::ShowWindow(int nCmdShow) { return ui::ShowWindow(m_hWnd, nCmdShow); }
bool Window::IsWindowVisible() const { return ui::IsWindowVisible(m_hWnd); }
bool Window::IsIconic() const { return ui::IsIconic(m_hWnd); }
bool Window::IsZoomed() const { return ui::IsZoomed(m_hWnd); }
bool Window::EnableWindow(bool enable) { return ui::EnableWindow(m_hWnd, enable); }
bool Window::IsWindowEnabled() const { return ui::IsWindowEnabled(m_hWnd); }
Window* Window::SetFocus() { return FromHandle(ui::SetFocus(m_hWnd)); }
Window* Window::GetFocus() { return FromHandle(ui::GetFocus()); }
Window* Window::SetCapture() { return FromHandle(ui::SetCapture(m_hWnd)); }
Window* Window::GetCapture() { return FromHandle(ui::GetCapture()); }
Window* Window::SetActiveWindow() { return FromHandle(ui::SetActiveWindow(m_hWnd)); }

void Window::SetWindowText(const std::string& text) { ui::SetWindowText(m_hWnd, text); }
int Window::GetWindowText(char* buffer, int maxCount) const {
    return ui::GetWindowText(m_hWnd, buffer, maxCount);
}
void Window::GetWindowText(std::string& text) const { text = ui::GetWindowText(m_hWnd); }
std::string Window::GetWindowText() const { return ui::GetWindowText(m_hWnd); }
int Window::GetWindowTextLength() const { return ui::GetWindowTextLength(m_hWnd); }
void Window::SetFont(HFONT font, bool redraw) {
    SendMessage(WM_SETFONT, WPARAM(font), redraw ? 1 : 0);
}
HFONT Window::GetFont() const { return HFONT(SendMessage(WM_GETFONT)); }

void Window::Invalidate(bool erase) { ui::InvalidateRect(m_hWnd, nullptr, erase); }
void Window::InvalidateRect(const Rect* rect, bool erase) {
    ui::InvalidateRect(m_hWnd, rect, erase);
}
void Window::ValidateRect(const Rect* rect) { ui::ValidateRect(m_hWnd, rect); }
void Window::UpdateWindow() { ui::UpdateWindow(m_hWnd); }
bool Window::RedrawWindow(const Rect* rect, UINT flags) {
    return ui::RedrawWindow(m_hWnd, rect, flags);
}
bool Window::GetUpdateRect(Rect* rect, bool erase) {
    return ui::GetUpdateRect(m_hWnd, rect, erase);
}
void Window::SetRedraw(bool redraw) { SendMessage(WM_SETREDRAW, redraw ? 1 : 0); }
void Window::ScrollWindow(int dx, int dy, const Rect* scrollRect, const Rect* clipRect) {
    // Children move along when the whole client area scrolls, but stay put when just a part of it
    // does.
    ui::ScrollWindowEx(m_hWnd, dx, dy, scrollRect, clipRect, nullptr,
                       SW_INVALIDATE | SW_ERASE | (scrollRect ? 0 : SW_SCROLLCHILDREN));
}

std::uintptr_t Window::SetTimer(std::uintptr_t nIDEvent, UINT elapse, TIMERPROC proc) {
    return ui::SetTimer(m_hWnd, nIDEvent, elapse, proc);
}
bool Window::KillTimer(std::uintptr_t nIDEvent) { return ui::KillTimer(m_hWnd, nIDEvent); }
bool Window::IsWindow() const { return ui::IsWindow(m_hWnd); }

// ---- calls on handles

HWND CreateWindowEx(std::uint32_t dwExStyle, const char* className, const char* windowName,
                    std::uint32_t dwStyle, int x, int y, int cx, int cy, HWND hwndParent,
                    std::uintptr_t nIDorMenu, void* lpParam) {
    return CreateCore(nullptr, dwExStyle, className, windowName, dwStyle, x, y, cx, cy, hwndParent,
                      nIDorMenu, lpParam);
}

// Order matters: owned windows go first, then the window is hidden and gives up capture, focus and
// activation, then WM_DESTROY runs down the tree and WM_NCDESTROY up. A second call for the same
// window, for instance from its own WM_DESTROY handler, returns false.
bool DestroyWindow(HWND hwnd) {
    auto d = FindOwn(hwnd);
    if (!d || d->destroying || d->dead) return false;
    d->destroying = true;
    ThreadQueue& q = Queue();
    // Owned windows go first.
    std::vector<HWND> owned;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // All other top-level windows are collected under the lock, and their owners checked
        // outside it, as destroying one sends messages. Each is looked up again, because an
        // earlier destruction may have taken it along.
        for (HWND t : TopLevels()) {
            if (t == hwnd) continue;
            owned.push_back(t);
        }
    }
    for (HWND t : owned) {
        auto td = Find(t);
        if (td && td->owner == hwnd && !td->destroying) DestroyWindow(t);
    }
    if (d->style & WS_VISIBLE) {
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            d->style &= ~WS_VISIBLE;
        }
        SyncWidgetVisibility(*d);
    }
    ReleaseCaptureFor(q, hwnd);
    ResetFocusFor(q, hwnd);
    if (q.active == hwnd) {
        q.active = 0;
        // The activation goes back to the owner, if that still exists.
        if (d->owner && IsWindow(d->owner)) ActivateTopLevel(q, d->owner, WA_ACTIVE);
    }
    SendDestroyTree(d);
    FinalizeTree(d);
    return true;
}

// Delivers one message to the first object of the chain, or to the default procedure for a window
// without objects. The message is recorded on the thread's stack, where Default finds it. A dead
// window, or one that FindOwn does not return, yields 0.
LRESULT CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead) return 0;
    ThreadQueue& q = Queue();
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = q.lastTime;
    m.pt = q.lastPos;
    // The destructor undoes the bookkeeping on all ways out, an exception included. Nested
    // messages stack up, and each puts back the wait depth it found.
    struct Scope {
        ThreadQueue& q;
        WindowData& d;
        int savedWait;
        Scope(ThreadQueue& q_, WindowData& d_, const MSG* m)
            : q(q_), d(d_), savedWait(q_.ourWaitDepth) {
            q.current.push_back(m);
            q.ourWaitDepth = 0;  // a toolkit loop inside the handler must drain our queue
            ++d.dispatchDepth;
        }
        ~Scope() {
            --d.dispatchDepth;
            q.ourWaitDepth = savedWait;
            q.current.pop_back();
            // When the window was destroyed inside its own handler, the outermost call finishes
            // the work here. The shared pointer d was declared before this scope and so outlives
            // it, which keeps the data valid.
            if (d.dispatchDepth == 0 && d.finalPending) FinishDeferredFinal(d);
        }
    } scope(q, *d, &m);
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        d->lastMouseMsg = message;
        d->lastMouseW = wParam;
        d->lastMouseL = lParam;
    }
    Window* obj = d->object;
    return obj ? obj->WindowProc(message, wParam, lParam)
               : DefWindowProc(hwnd, message, wParam, lParam);
}

std::string GetClassName(HWND hwnd) {
    auto d = Find(hwnd);
    return d ? d->className : std::string();
}

std::uint32_t GetWindowStyle(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d) return 0;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return d->style;
}

std::uint32_t GetWindowExStyle(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d) return 0;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return d->exStyle;
}

std::intptr_t GetWindowLongPtr(HWND hwnd, int index) {
    auto d = Find(hwnd);
    if (!d) return 0;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    switch (index) {
        case GWL_STYLE:
            return std::intptr_t(d->style);
        case GWL_EXSTYLE:
            return std::intptr_t(d->exStyle);
        case GWL_ID:
            return std::intptr_t(d->idOrMenu);
        case GWLP_HWNDPARENT:
            // One index serves both relations: the parent if there is one, otherwise the owner.
            return std::intptr_t(d->parent ? d->parent : d->owner);
        case GWLP_USERDATA:
            return d->userData;
        default:
            return 0;
    }
}

std::intptr_t SetWindowLongPtr(HWND hwnd, int index, std::intptr_t value) {
    auto d = Find(hwnd);
    if (!d || d->dead) return 0;
    switch (index) {
        case GWL_STYLE: {
            std::uint32_t old = GetWindowStyle(hwnd);
            // Removing all bits and adding the value replaces the whole style, with the usual
            // style messages. This happens before the lock below is taken, since ModifyStyle takes
            // the same mutex itself.
            ModifyStyle(hwnd, 0xFFFFFFFFu, std::uint32_t(value), 0);
            return std::intptr_t(old);
        }
        case GWL_EXSTYLE: {
            std::uint32_t old = GetWindowExStyle(hwnd);
            ModifyStyleEx(hwnd, 0xFFFFFFFFu, std::uint32_t(value), 0);
            return std::intptr_t(old);
        }
        default:
            break;
    }
    std::lock_guard<std::mutex> lock(RegistryMutex());
    std::intptr_t old = 0;
    switch (index) {
        case GWL_ID:
            old = std::intptr_t(d->idOrMenu);
            d->idOrMenu = std::uintptr_t(value);
            break;
        case GWLP_USERDATA:
            old = d->userData;
            d->userData = value;
            break;
        case GWLP_HWNDPARENT:
            old = std::intptr_t(d->owner);
            // This changes just the owner of a window without a parent; moving a child elsewhere
            // is left to SetParent.
            if (!d->parent) d->owner = HWND(value);
            break;
        default:
            break;
    }
    return old;
}

namespace {
// Shared by both kinds of style. Runs on the owning thread, lets the window adjust the new style,
// stores it, and reports the outcome. The result is whether a change was made.
bool ChangeStyle(HWND hwnd, bool ex, std::uint32_t remove, std::uint32_t add, UINT nFlags) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    bool changed = false;
    RunOnOwner(d, [&] {
        const std::uint32_t old = ex ? d->exStyle : d->style;
        // A bit that is both removed and added ends up set. If nothing changes, no messages are
        // sent, though the frame update asked for by nFlags still takes place.
        std::uint32_t now = (old & ~remove) | add;
        if (now == old) return;
        STYLESTRUCT ss{old, now};
        const WPARAM which = WPARAM(std::intptr_t(ex ? GWL_EXSTYLE : GWL_STYLE));
        CallWindowProc(hwnd, WM_STYLECHANGING, which, LPARAM(reinterpret_cast<std::intptr_t>(&ss)));
        // The handler of WM_STYLECHANGING may have rewritten the new style.
        now = ss.styleNew;
        if (!ex && ((old ^ now) & WS_CHILD)) {
            // Child <-> pop-up: the window moves across the top-level boundary.
            std::lock_guard<std::mutex> lock(RegistryMutex());
            d->style = now & ~WS_VISIBLE;
            d->style |= old & WS_VISIBLE;
        }
        if (!ex && ((old ^ now) & WS_CHILD)) {
            if (now & WS_CHILD) {
                // A window that becomes a child moves into its former owner; without an owner it
                // stays where it is.
                HWND newParent = d->owner;
                if (newParent) SetParent(hwnd, newParent);
            } else if (d->parent) {
                // The root must be found while the parent link still exists, as SetParent cuts it.
                // It becomes the owner of the new top-level window.
                HWND owner = GetAncestor(d->parent, GA_ROOT);
                SetParent(hwnd, 0);
                std::lock_guard<std::mutex> lock(RegistryMutex());
                d->owner = owner;
            }
        }
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            if (ex) {
                d->exStyle = now;
            } else {
                // Visibility and enabling go through their own calls.
                d->style = (now & ~(WS_VISIBLE | WS_DISABLED)) | (old & (WS_VISIBLE | WS_DISABLED));
            }
        }
        changed = true;
        // These two bits were stored with their old values on purpose: EnableWindow and
        // ShowWindowImpl do nothing when the state already matches, and their messages and focus
        // changes would be lost.
        if (!ex && ((old ^ now) & WS_DISABLED)) EnableWindow(hwnd, !(now & WS_DISABLED));
        if (!ex && ((old ^ now) & WS_VISIBLE))
            ShowWindowImpl(*d, (now & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
        // Handlers are told the style the window really ended up with.
        ss.styleNew = ex ? d->exStyle : d->style;
        CallWindowProc(hwnd, WM_STYLECHANGED, which, LPARAM(reinterpret_cast<std::intptr_t>(&ss)));
        if (IsTopLevel(*d)) SyncWidgetTitle(*d);
    });
    // With SWP_FRAMECHANGED among the flags the new style also counts in the client area; without
    // it just the stored style has changed.
    if (nFlags) {
        SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    }
    return changed;
}
}  // namespace

bool ModifyStyle(HWND hwnd, std::uint32_t remove, std::uint32_t add, UINT nFlags) {
    return ChangeStyle(hwnd, false, remove, add, nFlags);
}

bool ModifyStyleEx(HWND hwnd, std::uint32_t remove, std::uint32_t add, UINT nFlags) {
    return ChangeStyle(hwnd, true, remove, add, nFlags);
}

// Turns a wanted client rectangle into the window rectangle around it; scroll bars are not allowed
// for. A client of 300 x 200 at (0, 0) with a border of 4 and a caption of 20 becomes (-4, -24) to
// (304, 204).
bool AdjustWindowRectEx(Rect* rect, std::uint32_t style, bool menu, std::uint32_t exStyle) {
    if (!rect) return false;
    Rect a = Add(FrameBands(style, exStyle), EdgeBands(exStyle));
    if (menu) a.top += GetSystemMetrics(SM_CYMENU);
    rect->left -= a.left;
    rect->top -= a.top;
    rect->right += a.right;
    rect->bottom += a.bottom;
    return true;
}

// For a window that is not a child this returns the owner. GetAncestor with GA_PARENT gives the
// real parent alone.
HWND GetParent(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d) return 0;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (d->style & WS_CHILD) return d->parent;
    return d->owner;
}

HWND GetOwner(HWND hwnd) {
    auto d = Find(hwnd);
    if (!d) return 0;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return d->parent ? 0 : d->owner;
}

// Climbs the parents until a window has none, which may be the starting window itself.
// GA_ROOTOWNER goes on from there along the owners.
HWND GetAncestor(HWND hwnd, UINT flags) {
    auto d = Find(hwnd);
    if (!d) return 0;
    if (flags == GA_PARENT) return d->parent;
    HWND h = hwnd;
    for (;;) {
        auto cur = Find(h);
        if (!cur || !cur->parent) break;
        h = cur->parent;
    }
    if (flags == GA_ROOTOWNER) {
        for (;;) {
            auto cur = Find(h);
            if (!cur || !cur->owner) break;
            h = cur->owner;
        }
    }
    return h;
}

// Moves a window between parents, or to and from the top level, without moving it on the screen.
// Returns the former parent; 0 stands both for a failure and for a window that had none.
HWND SetParent(HWND hwnd, HWND newParent) {
    auto d = Find(hwnd);
    if (!d || d->dead) return 0;
    std::shared_ptr<WindowData> np = newParent ? Find(newParent) : nullptr;
    if (newParent && (!np || np->dead)) return 0;
    HWND old = d->parent;
    RunOnOwner(d, [&] {
        // The place on the screen must be read before the links change, as it is computed through
        // the old parent.
        const Point oldOrigin = [&] {
            Rect r;
            GetWindowRect(hwnd, &r);
            return r.TopLeft();
        }();
        std::shared_ptr<WindowData> op = old ? Find(old) : nullptr;
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            if (op) {
                auto& c = op->children;
                c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
            } else {
                auto& tl = TopLevels();
                tl.erase(std::remove(tl.begin(), tl.end(), hwnd), tl.end());
            }
            d->messageOnly = false;
            if (np) {
                d->parent = newParent;
                d->style = (d->style | WS_CHILD) & ~WS_POPUP;
                // The window goes on top of its new siblings, whereas a newly created child goes
                // to the bottom.
                LinkChild(*np, hwnd, true);
            } else {
                d->parent = 0;
                d->style = (d->style & ~WS_CHILD) | WS_POPUP;
                TopLevels().insert(TopLevels().begin(), hwnd);
            }
            d->frameStyle = d->style;
        }
        // Same place on the screen.
        Point p = oldOrigin;
        if (np) {
            // A window at (300, 200) on the screen, put into a client area that starts at (100,
            // 50), gets the position (200, 150).
            Point o = ClientOriginOnScreen(*np);
            p.Offset(-o.x, -o.y);
        }
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            d->rect.OffsetRect(p.x - d->rect.left, p.y - d->rect.top);
            if (d->showState == SW_SHOWNORMAL) d->normalRect = d->rect;
        }
        // The widget made for the old place is dropped and a new one made for the new place, if
        // the window is visible or its parent has a widget.
        DropWidget(*d);
        if ((d->style & WS_VISIBLE) || (np && np->widget)) EnsureWidget(*d);
        SyncWidgetVisibility(*d);
    });
    return old;
}

HWND GetWindow(HWND hwnd, UINT nCmd) {
    auto d = Find(hwnd);
    if (!d) return 0;
    std::shared_ptr<WindowData> p = d->parent ? Find(d->parent) : nullptr;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (nCmd == GW_CHILD) return d->children.empty() ? 0 : d->children.front();
    if (nCmd == GW_OWNER) return d->parent ? 0 : d->owner;
    // Siblings are the parent's children or, without a parent, the top-level windows; a
    // message-only window has none. The list runs from top to bottom, so the next window is the
    // one beneath.
    const std::vector<HWND>* list = p ? &p->children : (d->messageOnly ? nullptr : &TopLevels());
    if (!list || list->empty()) return 0;
    auto it = std::find(list->begin(), list->end(), hwnd);
    switch (nCmd) {
        case GW_HWNDFIRST:
            return list->front();
        case GW_HWNDLAST:
            return list->back();
        case GW_HWNDNEXT:
            return (it == list->end() || it + 1 == list->end()) ? 0 : *(it + 1);
        case GW_HWNDPREV:
            return (it == list->end() || it == list->begin()) ? 0 : *(it - 1);
        default:
            return 0;
    }
}

// Handle 0 stands for the desktop and gives the topmost top-level window.
HWND GetTopWindow(HWND hwnd) {
    if (hwnd == 0) {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        return TopLevels().empty() ? 0 : TopLevels().front();
    }
    return GetWindow(hwnd, GW_CHILD);
}

// Looks through all levels of parents but does not follow owners. A window is not its own child.
bool IsChild(HWND parent, HWND hwnd) {
    if (!parent) return false;
    for (HWND h = hwnd;;) {
        auto d = Find(h);
        if (!d || !d->parent) return false;
        if (d->parent == parent) return true;
        h = d->parent;
    }
}

// Searches the direct children only, and the first match in stacking order wins. Ids are compared
// as int, so an id of -1 that FormView passes through an unsigned type is still found as -1.
HWND GetDlgItem(HWND parent, int nID) {
    auto d = Find(parent);
    if (!d) return 0;
    std::vector<HWND> kids;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        kids = d->children;
    }
    for (HWND k : kids) {
        auto kd = Find(k);
        if (kd && !kd->dead && int(kd->idOrMenu) == nID) return k;
    }
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    auto d = Find(hwnd);
    // In other windows this field holds a menu, so they report no id.
    if (!d || !(d->style & WS_CHILD)) return 0;
    return int(d->idOrMenu);
}

// With deep, each child is followed directly by its own descendants. The list is a copy, so a
// handle in it may be gone by the time it is used.
std::vector<HWND> GetChildWindows(HWND parent, bool deep) {
    std::vector<HWND> out;
    auto d = Find(parent);
    if (!d) return out;
    std::vector<HWND> kids;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        kids = d->children;
    }
    for (HWND k : kids) {
        out.push_back(k);
        if (deep) {
            auto sub = GetChildWindows(k, true);
            out.insert(out.end(), sub.begin(), sub.end());
        }
    }
    return out;
}

std::vector<HWND> GetTopLevelWindows() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return TopLevels();
}

namespace {
// Atomic, so that it can be read without the registry lock. FinalizeTree resets it when this
// window goes.
std::atomic<HWND> g_mainWindow{0};
}
HWND GetMainWindow() { return g_mainWindow.load(); }
void SetMainWindow(HWND hwnd) { g_mainWindow = hwnd; }

// The stored rectangle of a child is relative to its parent's client area and is moved to screen
// coordinates here.
bool GetWindowRect(HWND hwnd, Rect* rect) {
    auto d = Find(hwnd);
    if (!d || !rect) return false;
    Rect r;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        r = d->rect;
    }
    if (d->parent) {
        if (auto p = Find(d->parent)) {
            Point o = ClientOriginOnScreen(*p);
            r.OffsetRect(o.x, o.y);
        }
    }
    *rect = r;
    return true;
}

bool GetClientRect(HWND hwnd, Rect* rect) {
    auto d = Find(hwnd);
    if (!d || !rect) return false;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    *rect = ClientRectOf(*d);
    return true;
}

bool ClientToScreen(HWND hwnd, Point* pt) {
    auto d = Find(hwnd);
    if (!d || !pt) return false;
    Point o = ClientOriginOnScreen(*d);
    pt->Offset(o.x, o.y);
    return true;
}

bool ScreenToClient(HWND hwnd, Point* pt) {
    auto d = Find(hwnd);
    if (!d || !pt) return false;
    Point o = ClientOriginOnScreen(*d);
    pt->Offset(-o.x, -o.y);
    return true;
}

// Handle 0 stands for the screen, whose origin is (0, 0). From a client at (100, 50) to one at
// (30, 20) the points move by (70, 30), and the result packs 70 into the low word and 30 into the
// high word.
int MapWindowPoints(HWND from, HWND to, Point* pts, int count) {
    Point a, b;
    if (from) ClientToScreen(from, &a);
    if (to) ClientToScreen(to, &b);
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (int i = 0; i < count; ++i) pts[i].Offset(dx, dy);
    return int(std::uint32_t(std::uint16_t(dx)) | (std::uint32_t(std::uint16_t(dy)) << 16));
}

bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool repaint) {
    return SetWindowPos(hwnd, 0, x, y, cx, cy,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    bool ok = false;
    RunOnOwner(d, [&] {
        ok = SetWindowPosImpl(*d, insertAfter, x, y, cx, cy, flags, false);
        // Showing activates a top-level window unless the flags forbid it. The check is made here
        // because SetWindowPosImpl leaves the activation alone.
        if (ok && (flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) && IsTopLevel(*d)) {
            ActivateTopLevel(Queue(), hwnd, WA_ACTIVE);
        }
    });
    return ok;
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
    auto d = Find(hwnd);
    if (!d || !wp) return false;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = 0;
    wp->showCmd = (d->style & WS_VISIBLE) ? std::uint32_t(d->showState) : SW_HIDE;
    wp->ptMinPosition = Point(-1, -1);
    wp->ptMaxPosition = Point(-1, -1);
    // This is the place to restore to, which differs from the current one while the window is
    // maximised or minimised.
    wp->rcNormalPosition = d->normalRect;
    return true;
}

bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
    auto d = Find(hwnd);
    if (!d || d->dead || !wp) return false;
    RunOnOwner(d, [&] {
        const Rect& n = wp->rcNormalPosition;
        // In the normal state the rectangle applies at once; otherwise it is stored for the next
        // restore, and the window does not move yet.
        if (d->showState == SW_SHOWNORMAL) {
            SetWindowPosImpl(*d, 0, n.left, n.top, n.Width(), n.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE, false);
        } else {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            d->normalRect = n;
        }
        int cmd = int(wp->showCmd);
        if (cmd == SW_HIDE) {
            ShowWindowImpl(*d, SW_HIDE);
        } else if (cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE) {
            ShowWindowImpl(*d, SW_SHOWMINIMIZED);
        } else if (cmd == SW_SHOWMAXIMIZED) {
            ShowWindowImpl(*d, SW_SHOWMAXIMIZED);
        } else {
            ShowWindowImpl(*d, SW_SHOWNORMAL);
        }
    });
    return true;
}

// Changes the order but not the activation, which SetWindowPos links to SWP_SHOWWINDOW.
bool BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {
// Children are tried from the top down, so where siblings overlap the upper one is chosen, and the
// search goes on inside it. Hidden children are passed over, disabled ones are not.
HWND DeepestAt(HWND hwnd, Point screen) {
    for (HWND k : GetChildWindows(hwnd, false)) {
        auto kd = Find(k);
        if (!kd || !(kd->style & WS_VISIBLE)) continue;
        Rect r;
        GetWindowRect(k, &r);
        if (r.PtInRect(screen)) return DeepestAt(k, screen);
    }
    return hwnd;
}
}  // namespace

HWND WindowFromPoint(Point screen) {
    for (HWND t : GetTopLevelWindows()) {
        auto d = Find(t);
        // A minimised window keeps its rectangle and would otherwise be found where it is no
        // longer seen.
        if (!d || !IsVisibleChain(*d) || d->showState == SW_SHOWMINIMIZED) continue;
        Rect r;
        GetWindowRect(t, &r);
        if (r.PtInRect(screen)) return DeepestAt(t, screen);
    }
    return 0;
}

// Looks at direct children only, and unlike WindowFromPoint also finds hidden ones. Returns the
// parent where no child lies, and 0 outside its client area.
HWND ChildWindowFromPoint(HWND parent, Point client) {
    Rect c;
    if (!GetClientRect(parent, &c) || !c.PtInRect(client)) return 0;
    Point s = client;
    ClientToScreen(parent, &s);
    for (HWND k : GetChildWindows(parent, false)) {
        Rect r;
        GetWindowRect(k, &r);
        if (r.PtInRect(s)) return k;
    }
    return parent;
}

bool ShowWindow(HWND hwnd, int nCmdShow) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    bool was = false;
    RunOnOwner(d, [&] { was = ShowWindowImpl(*d, nCmdShow); });
    return was;
}

// Takes the lock anew for each level, so it is free again when the next ancestor is looked up.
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

// The result is whether the window was disabled before, not whether the call succeeded.
bool EnableWindow(HWND hwnd, bool enable) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    bool wasDisabled = false;
    RunOnOwner(d, [&] {
        wasDisabled = (d->style & WS_DISABLED) != 0;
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
        // A disabled window must not go on receiving keys or captured mouse input, even through
        // one of its children.
        if (!enable && (q.focus == hwnd || IsChild(hwnd, q.focus))) SetFocus(0);
        if (!enable && (q.capture == hwnd || IsChild(hwnd, q.capture))) ReleaseCapture();
        CallWindowProc(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    });
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    auto d = Find(hwnd);
    return d && !d->dead && !(GetWindowStyle(hwnd) & WS_DISABLED);
}

bool SetWindowText(HWND hwnd, const std::string& text) {
    // The text goes as a message, so a window that keeps its text elsewhere can handle it.
    return SendMessage(hwnd, WM_SETTEXT, 0,
                       LPARAM(reinterpret_cast<std::intptr_t>(text.c_str()))) != 0;
}

int GetWindowText(HWND hwnd, char* buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    // Leaves a valid empty string if the window does not answer the message.
    buffer[0] = 0;
    return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(maxCount),
                           LPARAM(reinterpret_cast<std::intptr_t>(buffer))));
}

int GetWindowTextLength(HWND hwnd) { return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

std::string GetWindowText(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    if (n <= 0) return {};
    // The extra place is for the terminating zero. The string is then cut to what was really
    // copied, since the text can change between the two messages.
    std::string s(std::size_t(n) + 1, '\0');
    int got = GetWindowText(hwnd, s.data(), n + 1);
    s.resize(std::size_t(std::max(0, got)));
    return s;
}

}  // namespace ui
