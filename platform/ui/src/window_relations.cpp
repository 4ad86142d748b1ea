// Window relations and styles: class, styles and window words, parent and owner, children in
// z-order, control ids and the main window.
#include <algorithm>
#include <atomic>

#include "core.h"
#include "ui/system.h"

namespace ui::core {

// Keeps the tree of parents and owners, the z-order lists and the style words of windows, and
// answers queries about them. A window sits either in its parent's children or in TopLevels(),
// front entry topmost, unless it is message-only. Style writes from SetWindowLongPtr, ModifyStyle
// and ModifyStyleEx meet in ChangeStyle, which calls SetParent when WS_CHILD flips; SetParent
// moves the window between the lists. List edits happen under RegistryMutex(), which is not
// recursive, and Find may take it too, so lookups and calls that lock come before or after a
// locked block.
COLORREF ClassBrushColor(const WindowData& d, bool* has) {
    *has = true;
    if (d.brushIndex == -1) return d.brushColor;
    // The index is one-based, leaving zero free for "no brush": 6 reads system color 5.
    if (d.brushIndex > 0) return GetSysColor(d.brushIndex - 1);
    *has = false;
    // A usable color is still returned, so only the flag tells the caller that the class has no
    // brush.
    return GetSysColor(COLOR_WINDOW);
}

// Removing the child first keeps it in the list once, so linking it again just moves it in the
// z-order. Only the list changes: the caller holds the registry lock and sets the child's own
// parent field, as SetParent does.
void LinkChild(WindowData& parent, HWND child, bool atTop) {
    auto& c = parent.children;
    c.erase(std::remove(c.begin(), c.end(), child), c.end());
    if (atTop) {
        c.insert(c.begin(), child);
    } else {
        c.push_back(child);
    }
}

}  // namespace ui::core

namespace ui {

using namespace core;

void Window::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, bool deep) const {
    // The loop walks a copy of the child list, so a handler may add or remove children meanwhile;
    // children added during the walk are not visited.
    for (HWND h : GetChildWindows(m_hWnd, false)) {
        ui::SendMessage(h, message, wParam, lParam);
        if (deep) {
            if (Window* w = FromHandle(h))
                w->SendMessageToDescendants(message, wParam, lParam, true);
        }
    }
}

// FindOwn yields nothing for a window of another thread, so a call from there leaves the owner
// unchanged. A null owner clears the link.
void Window::SetOwner(Window* owner) {
    if (auto d = FindOwn(m_hWnd)) {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        d->owner = owner ? owner->m_hWnd : 0;
    }
}

std::string GetClassName(HWND hwnd) {
    auto d = Find(hwnd);
    return d ? d->className : std::string();
}

std::uint32_t GetWindowStyle(HWND hwnd) {
    // Find comes before the lock because a cache miss takes the same mutex and would deadlock.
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
    // Styles are handled before the lock below, since these calls take it themselves. Removing all
    // bits and adding the value amounts to replacement: 0x5 with the value 0x3 gives (0x5 & 0) |
    // 0x3 = 0x3.
    switch (index) {
        case GWL_STYLE: {
            std::uint32_t old = GetWindowStyle(hwnd);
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
            // Only a window without a parent takes the new owner; a child keeps its links, and
            // moving it is the job of SetParent.
            if (!d->parent) d->owner = HWND(value);
            break;
        default:
            break;
    }
    return old;
}

namespace {

bool ChangeStyle(HWND hwnd, bool ex, std::uint32_t remove, std::uint32_t add, UINT nFlags) {
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    bool changed = false;
    // The lambda captures locals by reference, so it has to finish before RunOnOwner returns.
    RunOnOwner(d, [&] {
        const std::uint32_t old = ex ? d->exStyle : d->style;
        // Removal precedes addition, so a bit in both masks ends up set: 0x0C with remove 0x04 and
        // add 0x01 gives 0x09. An equal result sends no messages and returns false.
        std::uint32_t now = (old & ~remove) | add;
        if (now == old) return;
        STYLESTRUCT ss{old, now};
        const WPARAM which = WPARAM(std::intptr_t(ex ? GWL_EXSTYLE : GWL_STYLE));
        CallWindowProc(hwnd, WM_STYLECHANGING, which, PackPtr(&ss));
        // The WM_STYLECHANGING handler may have edited the structure, so its value is the one
        // applied from here on.
        now = ss.styleNew;
        if (!ex && ((old ^ now) & WS_CHILD)) {
            // Child <-> pop-up: the window moves across the top-level boundary.
            std::lock_guard<std::mutex> lock(RegistryMutex());
            // The old visibility stays for now, because SetParent reads WS_VISIBLE to decide about
            // the widget. The lock ends with this block, as SetParent takes it again.
            d->style = now & ~WS_VISIBLE;
            d->style |= old & WS_VISIBLE;
        }
        if (!ex && ((old ^ now) & WS_CHILD)) {
            if (now & WS_CHILD) {
                HWND newParent = d->owner;
                if (newParent) SetParent(hwnd, newParent);
            } else if (d->parent) {
                // The root must be found while the parent link still exists; SetParent clears it,
                // and the former root then becomes the owner.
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
        if (!ex && ((old ^ now) & WS_DISABLED)) EnableWindow(hwnd, !(now & WS_DISABLED));
        if (!ex && ((old ^ now) & WS_VISIBLE))
            ShowWindowImpl(*d, (now & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
        // Read back, since the enabling and showing calls above may have altered the style;
        // WM_STYLECHANGED reports what is really stored.
        ss.styleNew = ex ? d->exStyle : d->style;
        CallWindowProc(hwnd, WM_STYLECHANGED, which, PackPtr(&ss));
        if (IsTopLevel(*d)) SyncWidgetTitle(*d);
    });
    // Runs even when the style stayed the same. The fixed flags rule out moving, sizing,
    // restacking and activation, leaving just the effect of nFlags.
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

// GA_PARENT gives the direct parent. Otherwise parent links are climbed to the root, and
// GA_ROOTOWNER goes on along owners: from a button in a dialog owned by a frame, GA_ROOT gives the
// dialog and GA_ROOTOWNER the frame.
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

// Returns the previous parent, so 0 means either a refusal or a window that had no parent.
HWND SetParent(HWND hwnd, HWND newParent) {
    auto d = Find(hwnd);
    if (!d || d->dead) return 0;
    std::shared_ptr<WindowData> np = newParent ? Find(newParent) : nullptr;
    if (newParent && (!np || np->dead)) return 0;
    HWND old = d->parent;
    RunOnOwner(d, [&] {
        // Measured before any link changes, to put the window back at the same screen position
        // afterwards.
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
            Point o = ClientOriginOnScreen(*np);
            // A child's rect is relative to the parent's client area: screen origin (300,200)
            // under a client origin of (100,50) becomes (200,150).
            p.Offset(-o.x, -o.y);
        }
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            d->rect.OffsetRect(p.x - d->rect.left, p.y - d->rect.top);
            if (d->showState == SW_SHOWNORMAL) d->normalRect = d->rect;
        }
        // The widget is rebuilt for the new place in the tree, and only if the window is visible
        // or its new parent already has one.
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
    // The pointer refers to the live list, so it is valid only while the lock is held.
    // Message-only windows have no siblings.
    const std::vector<HWND>* list = p ? &p->children : (d->messageOnly ? nullptr : &TopLevels());
    if (!list || list->empty()) return 0;
    auto it = std::find(list->begin(), list->end(), hwnd);
    switch (nCmd) {
        case GW_HWNDFIRST:
            return list->front();
        case GW_HWNDLAST:
            return list->back();
        case GW_HWNDNEXT:
            // With the order A, B, C, the next of B is C and the next of C is 0.
            return (it == list->end() || it + 1 == list->end()) ? 0 : *(it + 1);
        case GW_HWNDPREV:
            return (it == list->end() || it == list->begin()) ? 0 : *(it - 1);
        default:
            return 0;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (hwnd == 0) {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        return TopLevels().empty() ? 0 : TopLevels().front();
    }
    return GetWindow(hwnd, GW_CHILD);
}

// Climbs parent links at any depth and ignores owners. The comparison starts at the parent, so a
// window is not its own child.
bool IsChild(HWND parent, HWND hwnd) {
    if (!parent) return false;
    for (HWND h = hwnd;;) {
        auto d = Find(h);
        if (!d || !d->parent) return false;
        if (d->parent == parent) return true;
        h = d->parent;
    }
}

// Searches direct children only; among equal ids the topmost live one wins.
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
    // Without WS_CHILD the field is not taken as a control id.
    if (!d || !(d->style & WS_CHILD)) return 0;
    return int(d->idOrMenu);
}

// Each child is followed by its own subtree: A, A1, B. The list is copied so that the lock is free
// again when the recursion takes it.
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

// Just a handle, which does not keep the window alive.
std::atomic<HWND> g_mainWindow{0};

}  // namespace

HWND GetMainWindow() { return g_mainWindow.load(); }

void SetMainWindow(HWND hwnd) { g_mainWindow = hwnd; }

}  // namespace ui
