// MDI: the client window that holds the child frames (one active child, activation messages,
// next/previous, maximised children, cascade and tile, the window list of the "Window" menu),
// the MDI frame around it and the child frames.
//
// The client is a window class of our own on the window core ("MDIClient"): its children are
// ordinary child windows, so activation, z-order and geometry are the core's and work without
// a display.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame_internal.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/message_queue.h"
#include "ui/print_preview.h"
#include "ui/resources.h"
#include "ui/system.h"
#include "ui/win_app.h"

namespace ui {

// Runs an MDI workspace by messages. The frame's MDI methods send WM_MDI requests to the client
// window, which holds the child list and the active child and carries them out. On a change of
// activation the client sends WM_MDIACTIVATE to the child that loses it and then to the one that
// gains it, and their handlers switch the views and the frame's menu. CreateChild enters a child
// in the client's list, and activation requests for windows outside that list are ignored. A child
// being destroyed reports to the client, which picks a successor.
const char* const kMDIClientClass = "MDIClient";

namespace {

// Caps the items RefreshWindowMenu adds, so the number in front of a title stays a single digit.
// Children past the ninth visible one get no entry but can still be reached by cycling or
// clicking.
constexpr int kMaxWindowListItems = 9;

// The client of an MDI frame: keeps the children in creation order (the window list's order)
// and the active one.
void SyncMaximisedButtons(MDIFrameWnd* f);

// Works on handles and checks them with IsWindow around calls that run handlers, since a handler
// may destroy a child or activate another one. The active handle is 0 or was found in the child
// list before it was stored, and ChildGone takes a dying child out of both.
class MDIClientWnd : public Window {
    // The children are kept apart from the core's z-order: this order changes only by appending
    // and erasing, so window list numbers do not jump when a child is raised.
    BASE_RUNTIME_CLASS_ABSTRACT(MDIClientWnd, Window)
    std::vector<HWND> children;  // creation order
    // 0 while no child is active. It is set before the newly active child is notified, so a
    // handler that asks for the active child already gets the new one.
    HWND active = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Adding a child twice leaves one entry. The child may still be hidden at this point, and the
    // menu then leaves it out until a later refresh.
    void AddChild(HWND child) {
        if (std::find(children.begin(), children.end(), child) == children.end())
            children.push_back(child);
        RefreshWindowMenu();
    }
    void ChildGone(HWND child);
    void Activate(HWND child);
    void Next(HWND from, bool previous);
    void Maximize(HWND child);
    void Restore(HWND child);
    void Cascade(UINT flags);
    void Tile(UINT flags);
    void IconArrange();
    HMENU SetMenus(HMENU frameMenu, HMENU windowMenu);
    void RefreshWindowMenu();

    // Whether the frame (the client's top-level window) is the active window; true without
    // any active window, as before anything was shown.
    bool FrameIsActive() const {
        const HWND active = ::ui::GetActiveWindow();
        return !active || active == ::ui::GetAncestor(m_hWnd, GA_ROOT);
    }
    // Returns null when the parent is not an MDIFrameWnd. Callers must check, because the client
    // class by itself does not force a particular parent.
    MDIFrameWnd* Frame() const {
        Window* w = Window::FromHandlePermanent(::ui::GetParent(m_hWnd));
        return w && w->IsKindOf(MDIFrameWnd::StaticClass()) ? static_cast<MDIFrameWnd*>(w)
                                                            : nullptr;
    }
    // Children in z-order (top first) that take part in arranging and cycling.
    std::vector<HWND> Arrangeable(bool skipDisabled = false) const {
        std::vector<HWND> out;
        for (HWND h : GetChildWindows(m_hWnd, false)) {
            // The client may have child windows that were not made as MDI children; these are not
            // cycled or arranged.
            if (std::find(children.begin(), children.end(), h) == children.end()) continue;
            if (!::ui::IsWindowVisible(h)) continue;
            if (skipDisabled && !::ui::IsWindowEnabled(h)) continue;
            out.push_back(h);
        }
        return out;
    }
    Rect Client() const {
        Rect r;
        GetClientRect(&r);
        return r;
    }
    // Title and menu bar buttons both depend on which child is active and whether it is maximised,
    // so they are refreshed together.
    void UpdateTitle() {
        if (MDIFrameWnd* f = Frame()) {
            f->OnUpdateFrameTitle(true);
            SyncMaximisedButtons(f);
        }
    }
};

// The frame's bar carries the restore and close buttons of its maximised active child.
void SyncMaximisedButtons(MDIFrameWnd* f) {
    // Without a menu bar there is nowhere to put the buttons. Passing 0 further down takes them
    // away when no maximised child is active.
    if (!f->m_hWnd || !::ui::GetMenu(f->m_hWnd)) return;
    bool maximised = false;
    MDIChildWnd* child = f->MDIGetActive(&maximised);
    ::ui::SetMenuBarChildButtons(f->m_hWnd, child && maximised ? child->m_hWnd : 0);
}

// The checked way from a handle to the client object. It gives null for 0 or for a window of
// another class, so callers can pass m_hWndMDIClient before the client exists.
MDIClientWnd* ClientOf(HWND client) {
    Window* w = Window::FromHandlePermanent(client);
    return w && w->IsKindOf(MDIClientWnd::StaticClass()) ? static_cast<MDIClientWnd*>(w) : nullptr;
}

// May be called for each new frame; the class is registered the first time and found after that.
// The factory makes the MDIClientWnd object that belongs to a window created by class name.
void RegisterClientClass() {
    if (FindClass(kMDIClientClass)) return;
    WindowClass wc;
    wc.name = kMDIClientClass;
    wc.brushIndex = -1;
    wc.brushColor = RGB(128, 128, 128);  // the application workspace
    wc.factory = [] { return std::unique_ptr<Window>(new MDIClientWnd); };
    RegisterClass(wc);
}

// One caption plus one frame height, so that a window shifted by this much leaves the caption of
// the one behind it readable.
int CascadeStep() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }

// A maximised child's window reaches past the client area by its caption and borders, so that
// only its client area shows; the frame shows its title and menu instead.
Rect MaximisedChildRect(HWND client, HWND child) {
    Rect r;
    ::ui::GetClientRect(client, &r);
    // The outer rectangle is computed from the child's own styles, with the maximise and minimise
    // bits masked out. For a child with a 4 pixel border and a 20 pixel caption, a client of 600
    // by 400 gives left -4, top -24, right 604 and bottom 404.
    const std::uint32_t style = std::uint32_t(::ui::GetWindowLongPtr(child, GWL_STYLE));
    const std::uint32_t exStyle = std::uint32_t(::ui::GetWindowLongPtr(child, GWL_EXSTYLE));
    ::ui::AdjustWindowRectEx(&r, style & ~(WS_MAXIMIZE | WS_MINIMIZE), false, exStyle);
    return r;
}

// Removes the window list (the items from AFX_IDM_FIRST_MDICHILD on and the separator before
// them) from a pop-up.
void RemoveWindowList(HMENU popup) {
    if (!popup || !IsMenu(popup)) return;
    auto isListItem = [popup](int i) {
        // GetMenuItemID gives UINT(-1) for an item that opens a submenu. As an unsigned value that
        // would pass the comparison, so it is excluded by name.
        const UINT id = GetMenuItemID(popup, i);
        return id >= AFX_IDM_FIRST_MDICHILD && id != UINT(-1);
    };
    int first = -1;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        if (isListItem(i)) {
            first = i;
            break;
        }
    }
    if (first < 0) return;
    // Runs backwards because deleting by position moves the later items up; going forwards would
    // skip the item after each deleted one.
    for (int i = GetMenuItemCount(popup) - 1; i >= first; --i) {
        if (isListItem(i)) DeleteMenu(popup, UINT(i), MF_BYPOSITION);
    }
    // The separator goes only if it is now the last item, which is how RefreshWindowMenu left it.
    // With other items after the list it stays, as it then still divides something.
    const int sep = first - 1;
    if (sep >= 0 && sep == GetMenuItemCount(popup) - 1 &&
        (GetMenuState(popup, UINT(sep), MF_BYPOSITION) & MF_SEPARATOR)) {
        DeleteMenu(popup, UINT(sep), MF_BYPOSITION);
    }
}

// The entry point for requests sent by the frame and the children. WM_MDIACTIVATE has two
// meanings: sent to the client it asks for the child in wParam to be activated, while sent to a
// child it reports a change that has taken place.
LRESULT MDIClientWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MDIACTIVATE:
            Activate(HWND(wParam));
            return 0;
        case WM_MDINEXT:
            Next(HWND(wParam), lParam != 0);
            return 0;
        case WM_MDIGETACTIVE:
            // lParam carries a packed pointer to an int of the sender, or 0 if the sender does not
            // want the maximised state. The pointer is written during the call and not kept.
            if (lParam) {
                *UnpackPtr<int>(lParam) = active && ::ui::IsZoomed(active) ? 1 : 0;
            }
            return LRESULT(active);
        case WM_MDIMAXIMIZE:
            Maximize(HWND(wParam));
            return 0;
        case WM_MDIRESTORE:
            Restore(HWND(wParam));
            return 0;
        case WM_MDICASCADE:
            Cascade(UINT(wParam));
            return 1;
        case WM_MDITILE:
            Tile(UINT(wParam));
            return 1;
        case WM_MDIICONARRANGE:
            IconArrange();
            return 0;
        case WM_MDIDESTROY:
            // Destroys only windows in the child list. The list itself is updated by the child's
            // OnDestroy through ChildGone, not here.
            if (std::find(children.begin(), children.end(), HWND(wParam)) != children.end())
                ::ui::DestroyWindow(HWND(wParam));
            return 0;
        case WM_MDISETMENU:
            return LRESULT(SetMenus(HMENU(wParam), HMENU(lParam)));
        case WM_MDIREFRESHMENU:
            RefreshWindowMenu();
            return LRESULT(::ui::GetMenu(::ui::GetParent(m_hWnd)));
        case WM_SIZE: {
            // The base handling comes first; the children are then fitted to the new client size.
            const LRESULT r = Window::WindowProc(message, wParam, lParam);
            // A maximised child keeps covering the whole client area.
            for (HWND h : children) {
                if (::ui::IsZoomed(h)) {
                    const Rect c = MaximisedChildRect(m_hWnd, h);
                    ::ui::SetWindowPos(h, 0, c.left, c.top, c.Width(), c.Height(),
                                       SWP_NOZORDER | SWP_NOACTIVATE);
                }
            }
            return r;
        }
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}

// Moves activation in a fixed order: raise, record, tell the old child, hand on the maximised
// state, tell the new child, move the focus, refresh menu and title. Messages in between run
// foreign handlers, hence the repeated checks that the child exists and is still the active one.
void MDIClientWnd::Activate(HWND child) {
    if (!child || std::find(children.begin(), children.end(), child) == children.end()) return;
    if (!::ui::IsWindow(child)) return;
    // A stale handle counts as no previous child, so no messages go to a window that is gone.
    const HWND old = active && ::ui::IsWindow(active) ? active : 0;
    ::ui::BringWindowToTop(child);
    // The child has already been raised here, so activating the active child still brings it to
    // the front but sends no second notification.
    if (child == old) return;
    // Read before any message is sent, because the old child's handlers could change its state.
    const bool wasMaximised = old && ::ui::IsZoomed(old);
    // Stored before the old child hears of it. If that child's handler activates a third one, the
    // nested call changes this value, and the check after the messages ends the outer call instead
    // of overriding the newer choice.
    active = child;
    if (old) {
        // The captions show which child is the active one.
        ::ui::SendMessage(old, WM_NCACTIVATE, 0, 0);
        ::ui::SendMessage(old, WM_MDIACTIVATE, WPARAM(old), LPARAM(child));
        if (active != child) return;  // the handler activated another one
    }
    // A maximised child hands its state on.
    if (wasMaximised && !::ui::IsZoomed(child) && ::ui::IsWindowVisible(child)) {
        ::ui::ShowWindow(child, SW_SHOWMAXIMIZED);
        if (::ui::IsWindow(old)) ::ui::ShowWindow(old, SW_RESTORE);
    }
    if (!::ui::IsWindow(child)) return;
    // Inside a frame that is not the active window the new child shows inactive until the
    // frame is activated (the frame's WM_NCACTIVATE passes it on).
    ::ui::SendMessage(child, WM_NCACTIVATE, FrameIsActive() ? 1 : 0, 0);
    ::ui::SendMessage(child, WM_MDIACTIVATE, WPARAM(old), LPARAM(child));
    if (active == child && ::ui::IsWindow(child)) {
        // The focus follows while it is in the frame (or nowhere).
        Window* focus = Window::GetFocus();
        // Focus in a window outside this frame is left where it is, so activating a child does not
        // pull the keyboard away from another top-level window.
        const HWND frame = ::ui::GetParent(m_hWnd);
        const HWND f = focus ? focus->m_hWnd : 0;
        if (!f || f == frame || ::ui::IsChild(frame, f)) {
            // Focus already on the child or inside it stays, so a control the user has just
            // clicked is not deprived of it.
            if (!::ui::IsChild(child, f) && f != child) {
                if (Window* c = Window::FromHandle(child)) c->SetFocus();
            }
        }
    }
    RefreshWindowMenu();
    UpdateTitle();
}

// Called from the child's OnDestroy while its window still exists, which is why its zoom state can
// be read and it can still be sent WM_MDIACTIVATE. For a child that is not the active one only the
// list, menu and title change.
void MDIClientWnd::ChildGone(HWND child) {
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return;
    // Erased before a successor is sought and before messages go out, so handlers that look
    // through the list no longer meet the dying child.
    children.erase(it);
    if (active == child) {
        const bool wasMaximised = ::ui::IsZoomed(child);
        HWND next = 0;
        // The next child by its own visible bit: while a print preview hides the client area
        // no child counts as visible through its parents.
        for (HWND h : GetChildWindows(m_hWnd, false)) {
            // The dying window is still among the client's child windows here and has to be passed
            // over. The first match is the topmost remaining child.
            if (h == child || std::find(children.begin(), children.end(), h) == children.end())
                continue;
            if (!(GetWindowLongPtr(h, GWL_STYLE) & WS_VISIBLE)) continue;
            next = h;
            break;
        }
        // Cleared so that nobody asking during the dying child's deactivation gets that child
        // back. The message names the successor, or 0, from which the child's handler decides
        // whether the frame's own menu has to return.
        active = 0;
        ::ui::SendMessage(child, WM_MDIACTIVATE, WPARAM(child), LPARAM(next));
        if (next && ::ui::IsWindow(next)) {
            // The successor takes over the maximised state, so closing one of several maximised
            // documents leaves the next one filling the client too.
            if (wasMaximised && !::ui::IsZoomed(next)) ::ui::ShowWindow(next, SW_SHOWMAXIMIZED);
            active = next;
            ::ui::BringWindowToTop(next);
            ::ui::SendMessage(next, WM_NCACTIVATE, FrameIsActive() ? 1 : 0, 0);
            ::ui::SendMessage(next, WM_MDIACTIVATE, WPARAM(child), LPARAM(next));
            if (Window* c = Window::FromHandle(next)) {
                Window* focus = Window::GetFocus();
                // Takes the focus only if nothing has it or the dying child does; focus elsewhere
                // in the application is left alone.
                if (!focus || focus->m_hWnd == child || ::ui::IsChild(child, focus->m_hWnd))
                    c->SetFocus();
            }
        }
    }
    RefreshWindowMenu();
    UpdateTitle();
}

// Cycles through the visible children by z-order. With A on top, then B and C, a forward step
// brings B up and sends A to the bottom, giving B, C, A; a backward step brings C up, giving C, A,
// B. Repeated steps in one direction therefore reach all of them.
void MDIClientWnd::Next(HWND from, bool previous) {
    std::vector<HWND> z = Arrangeable();
    if (z.size() < 2) return;
    // The sender may name the child to start from; 0 means the active one.
    const HWND cur = from ? from : active;
    auto it = std::find(z.begin(), z.end(), cur);
    // The starting child can be missing from the list when it is hidden. The topmost visible child
    // is then activated, whichever direction was asked for.
    if (it == z.end()) {
        Activate(z.front());
        return;
    }
    if (previous) {
        // The bottom child comes to the top.
        Activate(z.back());
        return;
    }
    // The child below comes up and the current one goes to the bottom.
    auto nextIt = std::next(it);
    const HWND next = nextIt == z.end() ? z.front() : *nextIt;
    Activate(next);
    // Has to follow the activation, which raises the next child. The check is needed because
    // handlers run by the activation may have destroyed the current child.
    if (::ui::IsWindow(cur))
        ::ui::SetWindowPos(cur, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The others are restored first, so that Activate finds no maximised predecessor whose state would
// have to be handed on.
void MDIClientWnd::Maximize(HWND child) {
    if (std::find(children.begin(), children.end(), child) == children.end()) return;
    for (HWND h : children) {
        if (h != child && ::ui::IsZoomed(h)) ::ui::ShowWindow(h, SW_RESTORE);
    }
    ::ui::ShowWindow(child, SW_SHOWMAXIMIZED);
    Activate(child);
    UpdateTitle();
}

void MDIClientWnd::Restore(HWND child) {
    if (std::find(children.begin(), children.end(), child) == children.end()) return;
    ::ui::ShowWindow(child, SW_RESTORE);
    // The frame's title and menu bar buttons depend on the zoom state, which has just changed
    // without a change of activation.
    UpdateTitle();
}

// Maximised children are restored first, since they would otherwise keep covering the client.
// Minimised and hidden ones keep their places, as do disabled ones if the flag asks for it.
void MDIClientWnd::Cascade(UINT flags) {
    for (HWND h : children) {
        if (::ui::IsZoomed(h)) ::ui::ShowWindow(h, SW_RESTORE);
    }
    std::vector<HWND> z = Arrangeable((flags & MDITILE_SKIPDISABLED) != 0);
    z.erase(std::remove_if(z.begin(), z.end(), [](HWND h) { return ::ui::IsIconic(h); }), z.end());
    if (z.empty()) return;
    const Rect c = Client();
    const int d = std::max(1, CascadeStep());
    // As many steps as keep each window at least half the client area; then it starts over.
    const int room = std::min(c.Width(), c.Height()) / 2;
    // With a client of 600 by 400 and a step of 30, room is 200 and perRun is 200 / 30 + 1 = 7.
    // The last of seven windows is shifted by 180, which leaves a height of 220, still above half
    // of 400.
    const int perRun = std::max(1, room / d + 1);
    const int n = int(z.size());
    // The size depends on the steps really used. Three windows in that client get 540 by 340 and
    // sit at 0, 30 and 60, so the last one ends exactly at the client's right and bottom edges.
    const int steps = std::min(n, perRun);
    const int cx = std::max(1, c.Width() - (steps - 1) * d);
    const int cy = std::max(1, c.Height() - (steps - 1) * d);
    // The bottom child first, the top (active) one last and frontmost.
    for (int i = 0; i < n; ++i) {
        const HWND h = z[std::size_t(n - 1 - i)];
        // Starts again at the top left after perRun windows; with perRun 7 the eighth window has k
        // = 0.
        const int k = i % perRun;
        ::ui::SetWindowPos(h, HWND_TOP, c.left + k * d, c.top + k * d, cx, cy, SWP_NOACTIVATE);
    }
    UpdateTitle();
}

// Restores maximised children and leaves out minimised ones, as Cascade does, then divides the
// client into lines without gaps. The z-order decides the places, with the topmost child in the
// first cell, and is not changed.
void MDIClientWnd::Tile(UINT flags) {
    for (HWND h : children) {
        if (::ui::IsZoomed(h)) ::ui::ShowWindow(h, SW_RESTORE);
    }
    std::vector<HWND> z = Arrangeable((flags & MDITILE_SKIPDISABLED) != 0);
    z.erase(std::remove_if(z.begin(), z.end(), [](HWND h) { return ::ui::IsIconic(h); }), z.end());
    const int n = int(z.size());
    if (n == 0) return;
    const Rect c = Client();
    // Horizontal: wide windows one above the other, in floor(sqrt(n)) columns; vertical:
    // the same turned (tall windows side by side). Extra windows go to the last lines.
    const bool horz = (flags & MDITILE_HORIZONTAL) != 0;
    // Five windows give 2 lines, nine give 3. The lower bound of 1 keeps the divisions below
    // defined.
    const int lines = std::max(1, int(std::floor(std::sqrt(double(n)))));
    int placed = 0;
    for (int line = 0; line < lines; ++line) {
        const int inLine = n / lines + (line >= lines - n % lines ? 1 : 0);
        for (int j = 0; j < inLine; ++j, ++placed) {
            Rect r;
            if (horz) {
                // Multiplying before dividing makes one cell's right edge the next one's left
                // edge, so rounding leaves no gap. A width of 100 in 3 lines gives the edges 0,
                // 33, 66 and 100.
                r.left = c.left + line * c.Width() / lines;
                r.right = c.left + (line + 1) * c.Width() / lines;
                r.top = c.top + j * c.Height() / inLine;
                r.bottom = c.top + (j + 1) * c.Height() / inLine;
            } else {
                r.top = c.top + line * c.Height() / lines;
                r.bottom = c.top + (line + 1) * c.Height() / lines;
                r.left = c.left + j * c.Width() / inLine;
                r.right = c.left + (j + 1) * c.Width() / inLine;
            }
            ::ui::SetWindowPos(z[std::size_t(placed)], 0, r.left, r.top, r.Width(), r.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    UpdateTitle();
}

// Lays the visible minimised children in rows from the bottom left, in creation order, and starts
// a new row above when the next strip would pass the right edge.
void MDIClientWnd::IconArrange() {
    const Rect c = Client();
    const int w = 160;
    const int h = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    int x = c.left;
    int y = c.bottom - h;
    for (HWND child : children) {
        if (!::ui::IsIconic(child) || !::ui::IsWindowVisible(child)) continue;
        // The second condition keeps a client narrower than one strip from moving up before
        // anything stands in the row; it then gets one strip per row.
        if (x + w > c.right && x > c.left) {
            x = c.left;
            y -= h;
        }
        ::ui::SetWindowPos(child, 0, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        x += w;
    }
}

// Exchanges the frame's menu bar, the pop-up holding the window list, or both; 0 leaves the
// respective one as it is. Returns the bar shown before the call, or 0 without an MDI frame. The
// menus remain the caller's to destroy.
HMENU MDIClientWnd::SetMenus(HMENU frameMenu, HMENU windowMenu) {
    MDIFrameWnd* frame = Frame();
    if (!frame) return 0;
    const HMENU old = ::ui::GetMenu(frame->m_hWnd);
    // The list is taken out of the old pop-up while the frame still refers to it. Otherwise a menu
    // switched away would keep stale child entries.
    if (windowMenu || frameMenu) RemoveWindowList(frame->m_hMenuWindow);
    // During a print preview the frame shows no menu; the preview's end puts the one that is
    // due then.
    if (frameMenu && frameMenu != old && !IsFramePreviewMode(frame))
        ::ui::SetMenu(frame->m_hWnd, frameMenu);
    // Updated even when the bar was not exchanged because of a preview, so the list is already in
    // the right pop-up once that bar is shown.
    if (windowMenu) frame->m_hMenuWindow = windowMenu;
    RefreshWindowMenu();
    return old;
}

// Rebuilds the list from nothing, so it can be called after any change and repeated calls do not
// pile up entries. Hidden children are left out, and the active one is checked.
void MDIClientWnd::RefreshWindowMenu() {
    MDIFrameWnd* frame = Frame();
    if (!frame) return;
    const HMENU popup = frame->m_hMenuWindow;
    if (!popup || !IsMenu(popup)) return;
    RemoveWindowList(popup);
    std::vector<HWND> listed;
    for (HWND h : children) {
        if (::ui::IsWindow(h) && ::ui::IsWindowVisible(h)) listed.push_back(h);
    }
    if (!listed.empty()) {
        // No separator in an otherwise empty pop-up, where it would stand at the top with nothing
        // to divide.
        if (GetMenuItemCount(popup) > 0) AppendMenu(popup, MF_SEPARATOR, 0);
        for (int i = 0; i < int(listed.size()) && i < kMaxWindowListItems; ++i) {
            // Gives "&1 Title" for the first child, so the digit serves as the menu's access key.
            // The command ID counts from the same zero-based index, and OnMDIWindowListCmd relies
            // on that.
            const std::string text =
                "&" + std::to_string(i + 1) + " " + ::ui::GetWindowText(listed[i]);
            AppendMenu(popup, MF_STRING | (listed[i] == active ? MF_CHECKED : 0),
                       AFX_IDM_FIRST_MDICHILD + UINT(i), text);
        }
    }
    if (::ui::GetMenu(frame->m_hWnd)) ::ui::DrawMenuBar(frame->m_hWnd);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// MDIFrameWnd

MDIFrameWnd::MDIFrameWnd() = default;
MDIFrameWnd::~MDIFrameWnd() = default;

BEGIN_MESSAGE_MAP(MDIFrameWnd, FrameWnd)
ON_COMMAND_EX_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_ARRANGE, OnMDIWindowCmd)
ON_COMMAND_EX_RANGE(ID_WINDOW_CASCADE, ID_WINDOW_CASCADE, OnMDIWindowCmd)
ON_COMMAND_EX_RANGE(ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
ON_COMMAND_EX_RANGE(ID_WINDOW_TILE_VERT, ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
ON_COMMAND_RANGE(AFX_IDM_FIRST_MDICHILD, AFX_IDM_FIRST_MDICHILD + 0xFE, OnMDIWindowListCmd)
ON_MESSAGE(WM_NCACTIVATE, OnNcActivateMessage)
END_MESSAGE_MAP()

LRESULT MDIFrameWnd::OnNcActivateMessage(WPARAM wParam, LPARAM lParam) {
    // The active child is drawn active only while its frame is the active window.
    if (MDIChildWnd* child = MDIGetActive(); child && child->IsWindow())
        child->SendMessage(WM_NCACTIVATE, wParam, 0);
    return DefWindowProc(WM_NCACTIVATE, wParam, lParam);
}

// Creates the client with an empty rectangle and stores its handle only on success; until then the
// MDI methods find no client and do nothing. Without a given pop-up the one for the window list is
// looked up in the frame's default menu.
bool MDIFrameWnd::CreateClient(CREATESTRUCT*, HMENU windowMenu) {
    RegisterClientClass();
    const HWND client = CreateWindowEx(WS_EX_CLIENTEDGE, kMDIClientClass, nullptr,
                                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
                                       0, 0, 0, m_hWnd, AFX_IDW_PANE_FIRST);
    if (!client) return false;
    m_hWndMDIClient = client;
    m_hMenuWindow = windowMenu ? windowMenu : GetWindowMenuPopup(m_hMenuDefault);
    return true;
}

bool MDIFrameWnd::OnCreateClient(CREATESTRUCT* cs, CreateContext*) { return CreateClient(cs, 0); }

// Finds the pop-up by its contents, not its title: the rightmost one holding a command from the
// window range. Only direct items of the bar's pop-ups are examined, and 0 means there is none.
HMENU MDIFrameWnd::GetWindowMenuPopup(HMENU menuBar) {
    if (!menuBar || !IsMenu(menuBar)) return 0;
    for (int i = GetMenuItemCount(menuBar) - 1; i >= 0; --i) {
        const HMENU popup = GetSubMenu(menuBar, i);
        if (!popup) continue;
        for (int j = 0; j < GetMenuItemCount(popup); ++j) {
            const UINT id = GetMenuItemID(popup, j);
            if (id >= AFX_IDM_WINDOW_FIRST && id <= AFX_IDM_WINDOW_LAST) return popup;
        }
    }
    return 0;
}

// Asks the client by message instead of keeping a copy in the frame. Without a client or an active
// MDIChildWnd it returns null and sets the flag to false, so callers may use the flag without
// testing the pointer.
MDIChildWnd* MDIFrameWnd::MDIGetActive(bool* maximised) const {
    int max = 0;
    const HWND h = m_hWndMDIClient
                       ? HWND(::ui::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, PackPtr(&max)))
                       : 0;
    Window* w = h ? Window::FromHandlePermanent(h) : nullptr;
    MDIChildWnd* child =
        w && w->IsKindOf(MDIChildWnd::StaticClass()) ? static_cast<MDIChildWnd*>(w) : nullptr;
    if (maximised) *maximised = child && max != 0;
    return child;
}

void MDIFrameWnd::MDIActivate(Window* child) {
    if (child && m_hWndMDIClient)
        ::ui::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, WPARAM(child->m_hWnd), 0);
}

void MDIFrameWnd::MDINext(bool previous) {
    // The 0 in wParam makes the client step from its active child.
    if (m_hWndMDIClient) ::ui::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, previous ? 1 : 0);
}

void MDIFrameWnd::MDICascade(UINT type) {
    if (m_hWndMDIClient) ::ui::SendMessage(m_hWndMDIClient, WM_MDICASCADE, type, 0);
}

void MDIFrameWnd::MDITile(UINT type) {
    if (m_hWndMDIClient) ::ui::SendMessage(m_hWndMDIClient, WM_MDITILE, type, 0);
}

void MDIFrameWnd::MDIIconArrange() {
    if (m_hWndMDIClient) ::ui::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
}

void MDIFrameWnd::MDIMaximize(Window* child) {
    if (child && m_hWndMDIClient)
        ::ui::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, WPARAM(child->m_hWnd), 0);
}

void MDIFrameWnd::MDIRestore(Window* child) {
    if (child && m_hWndMDIClient)
        ::ui::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, WPARAM(child->m_hWnd), 0);
}

HMENU MDIFrameWnd::MDISetMenu(HMENU frameMenu, HMENU windowMenu) {
    // 0 can mean that there is no client or that the frame had no menu, so it does not tell
    // whether the exchange took place.
    if (!m_hWndMDIClient) return 0;
    return HMENU(
        ::ui::SendMessage(m_hWndMDIClient, WM_MDISETMENU, WPARAM(frameMenu), LPARAM(windowMenu)));
}

// Brings activation into line with the focus: if the focus has moved into a child that is not the
// active one, that child is activated.
void MDIFrameWnd::OnIdleUpdateCmdUI() {
    FrameWnd::OnIdleUpdateCmdUI();
    MDIClientWnd* client = ClientOf(m_hWndMDIClient);
    Window* focus = Window::GetFocus();
    if (!client || !focus || !focus->m_hWnd) return;
    for (HWND h : client->children) {
        if (h != client->active && (focus->m_hWnd == h || ::ui::IsChild(h, focus->m_hWnd))) {
            client->Activate(h);
            // Leaves the loop at once, because the activation runs handlers that may change the
            // list being walked.
            return;
        }
    }
}

bool MDIFrameWnd::OnMDIWindowCmd(UINT nID) {
    switch (nID) {
        case ID_WINDOW_ARRANGE:
            MDIIconArrange();
            return true;
        case ID_WINDOW_CASCADE:
            MDICascade();
            return true;
        case ID_WINDOW_TILE_HORZ:
            MDITile(MDITILE_HORIZONTAL);
            return true;
        case ID_WINDOW_TILE_VERT:
            MDITile(MDITILE_VERTICAL);
            return true;
        default:
            return false;
    }
}

void MDIFrameWnd::OnUpdateMDIWindowCmd(CmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

// Must pick children by the same test and in the same order as RefreshWindowMenu, or a menu item
// would activate the wrong window. The ID AFX_IDM_FIRST_MDICHILD + 2 stands for the third visible
// child.
void MDIFrameWnd::OnMDIWindowListCmd(UINT nID) {
    MDIClientWnd* client = ClientOf(m_hWndMDIClient);
    if (!client) return;
    std::vector<HWND> listed;
    for (HWND h : client->children) {
        if (::ui::IsWindow(h) && ::ui::IsWindowVisible(h)) listed.push_back(h);
    }
    const std::size_t index = nID - AFX_IDM_FIRST_MDICHILD;
    // The command range is wider than the list, and a child may have gone since the menu was
    // built.
    if (index >= listed.size()) return;
    // Activation raises a child but does not undo its minimised state, so that is done first.
    if (::ui::IsIconic(listed[index])) ::ui::ShowWindow(listed[index], SW_RESTORE);
    client->Activate(listed[index]);
}

// The active child sees a command before the frame does, so a document's handlers win over the
// frame's for the same ID.
bool MDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo) {
    if (MDIChildWnd* child = MDIGetActive()) {
        // The earlier marker is put back instead of being cleared, so a command routed from within
        // a handler does not end the outer routing's mark.
        const FrameWnd* saved = GetFrameRoutedFromParent();
        SetFrameRoutedFromParent(child);
        const bool done = child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        SetFrameRoutedFromParent(saved);
        if (done) return true;
    }
    return FrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

FrameWnd* MDIFrameWnd::GetActiveFrame() {
    MDIChildWnd* child = MDIGetActive();
    return child ? static_cast<FrameWnd*>(child) : this;
}

// With an active child its answer counts even if it is null; the frame's own document is asked for
// only when no child is active.
Document* MDIFrameWnd::GetActiveDocument() {
    if (MDIChildWnd* child = MDIGetActive()) return child->GetActiveDocument();
    return FrameWnd::GetActiveDocument();
}

// Does nothing for a frame without FWS_ADDTOTITLE. An application title "App" and a maximised
// child "Doc" give "App - [Doc]"; otherwise the base class builds the title from the active
// child's document or from none.
void MDIFrameWnd::OnUpdateFrameTitle(bool addToTitle) {
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    bool maximised = false;
    MDIChildWnd* child = MDIGetActive(&maximised);
    if (addToTitle && child && maximised) {
        // The maximised child has no caption of its own to show: the frame shows its title.
        const std::string text = m_strTitle + " - [" + child->GetWindowText() + "]";
        // Compared first because this runs on many changes, and an unchanged caption need not be
        // set again.
        if (GetWindowText() != text) SetWindowText(text);
        return;
    }
    Document* doc = child ? child->GetActiveDocument() : nullptr;
    if (addToTitle && doc) {
        UpdateFrameTitleForDocument(doc->GetTitle().c_str());
    } else {
        UpdateFrameTitleForDocument(nullptr);
    }
}

// The active child's table takes the place of the frame's; the two are not merged. A child that
// loaded none leaves the frame's in force.
HACCEL MDIFrameWnd::GetDefaultAccelerator() {
    if (MDIChildWnd* child = MDIGetActive(); child && child->m_hAccelShared)
        return child->m_hAccelShared;
    return m_hAccelTable;
}

bool MDIFrameWnd::PreTranslateMessage(MSG* pMsg) { return FrameWnd::PreTranslateMessage(pMsg); }

void MDIFrameWnd::RecalcLayout(bool notify) { FrameWnd::RecalcLayout(notify); }

// ---------------------------------------------------------------------------------------------
// MDIChildWnd

MDIChildWnd::MDIChildWnd() = default;

MDIChildWnd::~MDIChildWnd() {
    if (m_hWnd && IsWindow()) {
        // Keeps the window's destruction from deleting this object, which is already being
        // destroyed.
        m_bDeleteOnDestroy = false;
        DestroyWindow();
    }
    // Comes after the window is gone: OnDestroy compares the frame's menu with this one and takes
    // it off the frame, which needs the handle to be still valid.
    if (m_hMenuShared && IsMenu(m_hMenuShared)) DestroyMenu(m_hMenuShared);
    m_hMenuShared = 0;
    if (m_hAccelShared) DestroyAcceleratorTable(m_hAccelShared);
    m_hAccelShared = 0;
}

BEGIN_MESSAGE_MAP(MDIChildWnd, FrameWnd)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_MOUSEACTIVATE()
ON_WM_SYSCOMMAND()
ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivateMessage)
ON_MESSAGE(WM_SETTEXT, OnSetTextMessage)
END_MESSAGE_MAP()

bool MDIChildWnd::LoadFrame(UINT nIDResource, std::uint32_t style, Window* parent,
                            CreateContext* ctx) {
    // One resource ID serves for the help ID, title string, menu, accelerators and icon. A failed
    // creation returns false with the menu and accelerators still held; the destructor frees them,
    // and a second attempt uses them again.
    m_nIDHelp = nIDResource;
    std::string full;
    LoadString(nIDResource, &full);
    SplitResourceString(full, 0, &m_strTitle);
    // A menu that is already set is kept and not loaded over, since the old handle would otherwise
    // be lost.
    if (!m_hMenuShared) m_hMenuShared = LoadMenu(nullptr, nIDResource);
    if (!m_hAccelShared) m_hAccelShared = LoadAccelerators(nullptr, nIDResource);
    MDIFrameWnd* frame = nullptr;
    // A parent of another kind is passed on as null, and CreateChild then tries the application's
    // main window.
    if (parent && parent->IsKindOf(MDIFrameWnd::StaticClass()))
        frame = static_cast<MDIFrameWnd*>(parent);
    if (!CreateChild(m_strTitle.c_str(), style, nullptr, frame, ctx)) return false;
    if (HICON icon = LoadIcon(GetResourceHandle(), nIDResource)) {
        SendMessage(WM_SETICON, 1, LPARAM(icon));
        SendMessage(WM_SETICON, 0, LPARAM(icon));
    }
    // With a context the initial update is not sent from here.
    if (!ctx) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, true);
    return true;
}

bool MDIChildWnd::CreateChild(const char* title, std::uint32_t style, const Rect* rect,
                              MDIFrameWnd* parent, CreateContext* ctx) {
    // Falls back on the application's main window if that is an MDI frame. Without a frame that
    // already has its client, creation fails.
    if (!parent) {
        WinApp* app = GetApp();
        Window* main = app ? app->m_pMainWnd : nullptr;
        if (main && main->IsKindOf(MDIFrameWnd::StaticClass()))
            parent = static_cast<MDIFrameWnd*>(main);
    }
    if (!parent || !parent->m_hWndMDIClient) return false;
    MDIClientWnd* client = ClientOf(parent->m_hWndMDIClient);
    if (!client) return false;
    if (title) m_strTitle = title;
    // The child is created hidden and unmaximised; the wish is kept here for ActivateFrame, which
    // carries it out when the child is first shown.
    m_bCreateMaximized = (style & WS_MAXIMIZE) != 0;
    style =
        (style & ~(WS_POPUP | WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE)) | WS_CHILD | WS_CLIPSIBLINGS;
    Rect r;
    if (rect) {
        r = *rect;
    } else {
        // New children step down from the top left, three quarters of the client's size.
        Rect c;
        ::ui::GetClientRect(parent->m_hWndMDIClient, &c);
        // For a client of 800 by 600 and a step of 30 the size is 600 by 450, room is min(200,
        // 150) = 150 and steps is 6. The fourth child has k = 3 and starts at 90, 90; the seventh
        // is back at 0, 0.
        const int d = std::max(1, CascadeStep());
        const int cx = std::max(100, c.Width() * 3 / 4);
        const int cy = std::max(80, c.Height() * 3 / 4);
        const int room = std::max(0, std::min(c.Width() - cx, c.Height() - cy));
        const int steps = std::max(1, room / d + 1);
        const int k = int(client->children.size()) % steps;
        r = Rect(k * d, k * d, k * d + cx, k * d + cy);
    }
    // The flag is put back whether or not the creation worked, so a successful child has its
    // normal ownership again.
    const bool deleteOnDestroy = m_bDeleteOnDestroy;
    m_bDeleteOnDestroy = false;  // a failed creation leaves the object to the caller
    const bool made = CreateEx(0, nullptr, m_strTitle.c_str(), style, r.left, r.top, r.Width(),
                               r.Height(), parent->m_hWndMDIClient, 0, ctx);
    m_bDeleteOnDestroy = deleteOnDestroy;
    if (!made) return false;
    // Entered only after a successful creation. Until then the client ignores requests to activate
    // this child, including those made while the window is being created.
    client->AddChild(m_hWnd);
    return true;
}

// Goes up two levels, because a child's direct parent is the client and the frame is the client's
// parent. Returns null outside such a nesting.
MDIFrameWnd* MDIChildWnd::GetMDIFrame() const {
    const HWND client = ::ui::GetParent(m_hWnd);
    Window* w = client ? Window::FromHandlePermanent(::ui::GetParent(client)) : nullptr;
    return w && w->IsKindOf(MDIFrameWnd::StaticClass()) ? static_cast<MDIFrameWnd*>(w) : nullptr;
}

void MDIChildWnd::MDIActivate() {
    if (MDIFrameWnd* f = GetMDIFrame()) f->MDIActivate(this);
}

void MDIChildWnd::MDIDestroy() {
    if (MDIFrameWnd* f = GetMDIFrame(); f && f->m_hWndMDIClient) {
        ::ui::SendMessage(f->m_hWndMDIClient, WM_MDIDESTROY, WPARAM(m_hWnd), 0);
    } else {
        DestroyWindow();
    }
}

void MDIChildWnd::MDIMaximize() {
    if (MDIFrameWnd* f = GetMDIFrame()) f->MDIMaximize(this);
}

void MDIChildWnd::MDIRestore() {
    if (MDIFrameWnd* f = GetMDIFrame()) f->MDIRestore(this);
}

// With -1 it chooses the show command itself: maximised if the active child is maximised or the
// child was created so, normal if hidden, restored if minimised. A child already visible in normal
// state keeps -1 and is just raised and activated.
void MDIChildWnd::ActivateFrame(int nCmdShow) {
    MDIFrameWnd* frame = GetMDIFrame();
    if (nCmdShow == -1) {
        bool maximised = false;
        if (frame) frame->MDIGetActive(&maximised);
        if (maximised || m_bCreateMaximized || IsZoomed()) {
            nCmdShow = SW_SHOWMAXIMIZED;
        } else if (!IsWindowVisible()) {
            nCmdShow = SW_SHOWNORMAL;
        } else if (IsIconic()) {
            nCmdShow = SW_RESTORE;
        }
    }
    // Used up at the first showing, so a later activation does not maximise a child the user has
    // restored.
    m_bCreateMaximized = false;
    // Kept in a local because showing the window runs handlers that may destroy it, after which
    // the members can no longer be relied on.
    const HWND self = m_hWnd;
    if (nCmdShow == SW_SHOWMAXIMIZED && frame) {
        if (!IsWindowVisible()) ShowWindow(SW_SHOWNORMAL);
        // Goes through the client and not straight to ShowWindow, so that the other children are
        // restored and this one becomes active.
        frame->MDIMaximize(this);
    } else if (nCmdShow != -1) {
        ShowWindow(nCmdShow);
    }
    if (!::ui::IsWindow(self)) return;
    BringWindowToTop();
    MDIActivate();
    // The list leaves out hidden children, and this one may just have been shown. Activation alone
    // does not refresh it if the child was the active one already.
    if (frame) ::ui::SendMessage(frame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

// Sets the child's caption first, because a maximised child's caption is then read into the
// frame's title. A document "Doc" with m_nWindow 2 gives "Doc:2"; 0 adds no number.
void MDIChildWnd::OnUpdateFrameTitle(bool addToTitle) {
    MDIFrameWnd* frame = GetMDIFrame();
    if (GetStyle() & FWS_ADDTOTITLE) {
        if (addToTitle) {
            Document* doc = GetActiveDocument();
            std::string text = doc ? doc->GetTitle() : m_strTitle;
            if (m_nWindow > 0) text += ":" + std::to_string(m_nWindow);
            // Setting the text makes OnSetTextMessage rebuild the window list, which the
            // comparison spares when nothing has changed.
            if (GetWindowText() != text) SetWindowText(text);
        }
    }
    if (frame) frame->OnUpdateFrameTitle(addToTitle);
}

// Both children involved get the same pair of handles. On a change from A to B, A finds B in
// lParam and is deactivated, while B finds itself there and is activated.
LRESULT MDIChildWnd::OnMDIActivateMessage(WPARAM wParam, LPARAM lParam) {
    const HWND deactivated = HWND(wParam);
    const HWND activated = HWND(lParam);
    const bool activate = activated == m_hWnd;
    OnMDIActivate(activate, activated ? Window::FromHandle(activated) : nullptr,
                  deactivated ? Window::FromHandle(deactivated) : nullptr);
    return 0;
}

// The view is deactivated before the menus change and activated after them, so the new view's
// handler finds the frame's menu already switched.
void MDIChildWnd::OnMDIActivate(bool activate, Window* activated, Window*) {
    MDIFrameWnd* frame = GetMDIFrame();
    View* view = GetActiveView();
    if (!activate && view) view->OnActivateView(false, view, view);
    if (frame) {
        // An activated child shows its own menu, or the frame's default if it has none. When
        // another child takes over, the one losing activation leaves the menu alone, as the
        // successor sets it next; this avoids a needless switch to the default in between.
        if (activate) {
            if (m_hMenuShared) {
                frame->MDISetMenu(m_hMenuShared, frame->GetWindowMenuPopup(m_hMenuShared));
            } else if (frame->m_hMenuDefault &&
                       ::ui::GetMenu(frame->m_hWnd) != frame->m_hMenuDefault) {
                frame->MDISetMenu(frame->m_hMenuDefault,
                                  frame->GetWindowMenuPopup(frame->m_hMenuDefault));
            }
        } else if (!activated && frame->m_hMenuDefault) {
            // No child stays active: the frame's own menu comes back.
            frame->MDISetMenu(frame->m_hMenuDefault,
                              frame->GetWindowMenuPopup(frame->m_hMenuDefault));
        }
    }
    // Read again and not reused, since the handlers run in between may have changed the active
    // view.
    view = GetActiveView();
    if (activate && view) view->OnActivateView(true, view, view);
}

// A click anywhere in the child activates it, unless the base handling answers that the click must
// not activate.
int MDIChildWnd::OnMouseActivate(Window* top, UINT hitTest, UINT message) {
    const int r = Window::OnMouseActivate(top, hitTest, message);
    if (r == int(MA_NOACTIVATE) || r == int(MA_NOACTIVATEANDEAT)) return r;
    MDIActivate();
    return r;
}

void MDIChildWnd::OnSysCommand(UINT nID, LPARAM lParam) {
    // The low four bits of a system command are used by the system itself and have to be masked
    // off before comparing.
    switch (nID & 0xFFF0) {
        case SC_MAXIMIZE:
            MDIMaximize();
            return;
        case SC_RESTORE:
            // Only a maximised child is restored through the client; a minimised one goes on to
            // the base handling.
            if (IsZoomed()) {
                MDIRestore();
                return;
            }
            break;
        case SC_CLOSE:
            SendMessage(WM_CLOSE);
            return;
        default:
            break;
    }
    Window::OnSysCommand(nID, lParam);
}

// Catches changes of state that did not come through the client's Maximize or Restore, and brings
// the other children, the geometry and the frame's title into line.
void MDIChildWnd::OnSize(UINT type, int cx, int cy) {
    FrameWnd::OnSize(type, cx, cy);
    MDIFrameWnd* f = GetMDIFrame();
    if (!f) return;
    // A minimised child becomes a caption strip in the row of icons at the bottom.
    if (type == SIZE_MINIMIZED) f->MDIIconArrange();
    if (type == SIZE_MAXIMIZED) {
        // One maximised child at a time, also when a child is maximised by ShowWindow or a
        // stored placement.
        if (MDIClientWnd* client = ClientOf(f->m_hWndMDIClient)) {
            // A copy, because restoring a child runs its handlers, and these may change the
            // client's list during the loop.
            const std::vector<HWND> others = client->children;
            for (HWND h : others) {
                if (h != m_hWnd && ::ui::IsWindow(h) && ::ui::IsZoomed(h))
                    ::ui::ShowWindow(h, SW_RESTORE);
            }
            Rect now;
            ::ui::GetWindowRect(m_hWnd, &now);
            // The window rectangle is in screen coordinates and the target in client coordinates,
            // so the corners are converted before comparing.
            Point corners[2] = {Point(now.left, now.top), Point(now.right, now.bottom)};
            ::ui::MapWindowPoints(0, f->m_hWndMDIClient, corners, 2);
            const Rect target = MaximisedChildRect(f->m_hWndMDIClient, m_hWnd);
            // Moves the window only if it is out of place. The move can bring another WM_SIZE
            // here, and the comparison then ends the chain once the rectangle fits.
            if (corners[0].x != target.left || corners[0].y != target.top ||
                corners[1].x != target.right || corners[1].y != target.bottom)
                ::ui::SetWindowPos(m_hWnd, 0, target.left, target.top, target.Width(), target.Height(),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    f->OnUpdateFrameTitle(true);
    SyncMaximisedButtons(f);
}

LRESULT MDIChildWnd::OnSetTextMessage(WPARAM, LPARAM) {
    // The text has to be stored first, as the window list and title below read it back from the
    // window.
    const LRESULT r = Default();
    // The window list and a maximised child's title in the frame show the new text.
    if (MDIFrameWnd* f = GetMDIFrame()) {
        if (f->m_hWndMDIClient) ::ui::SendMessage(f->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
        bool maximised = false;
        // Only the maximised active child appears by its caption in the frame's title, so other
        // children cause no title change.
        if (f->MDIGetActive(&maximised) == this && maximised) f->OnUpdateFrameTitle(true);
    }
    return r;
}

// Runs while the handle is valid, which GetMDIFrame needs. The client goes first: a successor with
// its own menu has replaced this child's by the time the checks below look at the frame.
void MDIChildWnd::OnDestroy() {
    if (MDIFrameWnd* f = GetMDIFrame()) {
        if (MDIClientWnd* client = ClientOf(f->m_hWndMDIClient)) client->ChildGone(m_hWnd);
        // The frame must not keep showing this child's menu.
        if (m_hMenuShared && ::ui::GetMenu(f->m_hWnd) == m_hMenuShared && f->m_hMenuDefault)
            f->MDISetMenu(f->m_hMenuDefault, f->GetWindowMenuPopup(f->m_hMenuDefault));
        // Reached with this menu still shown if the frame has no default menu or did not take it.
        // The bar is then removed, since the destructor destroys this menu.
        if (m_hMenuShared && ::ui::GetMenu(f->m_hWnd) == m_hMenuShared) ::ui::SetMenu(f->m_hWnd, 0);
        // The window list's pop-up may belong to this child's menu and would go with it;
        // forgetting it keeps later refreshes away from a dead handle.
        if (f->m_hMenuWindow && f->m_hMenuWindow == f->GetWindowMenuPopup(m_hMenuShared))
            f->m_hMenuWindow = 0;
    }
    FrameWnd::OnDestroy();
}

void MDIChildWnd::OnClose() {
    // The last page frame of a document closes the document with it (FrameWnd's close).
    FrameWnd::OnClose();
}

// Here the message is not translated a second time with the child's table, which the frame's
// GetDefaultAccelerator already hands out.
bool MDIChildWnd::PreTranslateMessage(MSG*) {
    // The MDI frame translates the active child's accelerators.
    return false;
}

}  // namespace ui
