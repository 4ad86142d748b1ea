// Windows: handles, classes, the Window object with its message map, creation and destruction,
// geometry, visibility, text, timers, and the calls on raw handles.
//
// A window belongs to the thread that created it; its messages run there. Handles are 32-bit,
// positive and never reused in a run; 0 is none. A window may carry a chain of objects: the
// object that created it or subclassed it last gets every message first, and its default
// processing (DefWindowProc) passes the message to the object below, and finally to the layer's
// default behaviour.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/runtime_class.h"
#include "ui/commctrl.h"
#include "ui/gdi.h"
#include "ui/message_map.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/surface.h"
#include "ui/types.h"

namespace ui {

class Window;

// ---------------------------------------------------------------------------------------------
// Command targets and update handlers

// What OnCmdMsg reports instead of calling, when asked whether a handler exists.
struct HandlerInfo {
    CmdTarget* target = nullptr;
    const MessageMapEntry* entry = nullptr;
};

// The extra record of OnCmdMsg for a WM_NOTIFY route (nCode = MAKELONG(code, WM_NOTIFY)).
struct NotifyInfo {
    NMHDR* nmhdr = nullptr;
    LRESULT* pResult = nullptr;
};
constexpr int MakeNotifyCode(int code) {
    return int(std::uint32_t(std::uint16_t(code)) | (std::uint32_t(WM_NOTIFY) << 16));
}

// Base of everything that has a message map and takes commands: windows, documents, templates
// and the application. A runtime-class object, so that frames, views and documents can be made
// by class name.
class CmdTarget : public base::Object {
    BASE_RUNTIME_CLASS_ABSTRACT(CmdTarget, base::Object)
    CmdTarget() = default;
    CmdTarget(const CmdTarget&) = delete;
    CmdTarget& operator=(const CmdTarget&) = delete;
    virtual ~CmdTarget() = default;

    // Looks the command up in the own map chain: nCode is CN_COMMAND, CN_UPDATE_COMMAND_UI
    // (pExtra a CmdUI*), a control notification code, or MakeNotifyCode(code) (pExtra a
    // NotifyInfo*). With pHandlerInfo it only reports the handler. Routing classes override it.
    virtual bool OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo);

  protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;
    friend const MessageMapEntry* FindMessageEntry(const MessageMap*, UINT);
    friend class Window;
};

// State handed to update handlers. The base records what the handler asked for; menus, bar
// buttons and panes derive from it and apply the state.
class CmdUI {
  public:
    virtual ~CmdUI() = default;
    virtual void Enable(bool on = true);
    virtual void SetCheck(int check = 1);  // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(bool on = true);
    virtual void SetText(const std::string& text);  // GBK
    void ContinueRouting() { m_bContinueRouting = true; }

    // Routes the update through target; with disableIfNoHandler an item that has neither an
    // update handler nor a command handler is disabled. Returns true when a handler ran.
    bool DoUpdate(CmdTarget* target, bool disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    Window* m_pOther = nullptr;  // the bar or control the item sits on, if any
    bool m_bEnableChanged = false;
    bool m_bContinueRouting = false;

    // What was asked (read by tests and simple owners).
    bool m_enabled = true;
    int m_check = 0;
    bool m_radio = false;
    bool m_textSet = false;
    std::string m_text;
};

// ---------------------------------------------------------------------------------------------
// Window classes

using TIMERPROC = void (*)(HWND hwnd, UINT message, std::uintptr_t idEvent, std::uint32_t time);

struct WindowClass {
    std::string name;         // compared without case
    std::uint32_t style = 0;  // CS_*
    // Background: a system colour index + 1 (COLOR_3DFACE + 1), or brushColor when brushIndex
    // is -1; 0 = no brush (WM_ERASEBKGND leaves the background alone).
    int brushIndex = 0;
    COLORREF brushColor = 0;
    HCURSOR cursor = 0;  // 0 = none: the window sets the cursor itself
    HICON icon = 0;
    // Makes the object behind every window of the class (a control's own behaviour, a custom
    // class created by name from a template). The window owns it and deletes it after
    // WM_NCDESTROY. Null: plain windows.
    std::function<std::unique_ptr<Window>()> factory;
};

// Registers or replaces a class. False for an empty name.
bool RegisterClass(const WindowClass& wc);
bool UnregisterClass(const std::string& name);
// The class or null. The pointer stays valid until the class is replaced or unregistered.
const WindowClass* FindClass(const std::string& name);
// Name of the class of plain Window objects created without a class name.
extern const char* const kDefaultWindowClass;  // "UiWindow"

// ---------------------------------------------------------------------------------------------
// The Window object

class Window : public CmdTarget {
    BASE_RUNTIME_CLASS_ABSTRACT(Window, CmdTarget)
    Window();
    ~Window() override;  // destroys a window that is still alive

    HWND m_hWnd = 0;
    UINT m_nFlags = 0;  // WF_MODALLOOP, WF_CONTINUEMODAL
    int m_nModalResult = -1;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object that gets the window's messages; for a window without one, a temporary
    // wrapper kept until the window dies. Null for a dead or foreign handle.
    static Window* FromHandle(HWND hwnd);
    // The object only if one receives the window's messages (no temporary wrapper).
    static Window* FromHandlePermanent(HWND hwnd);

    // Creation. rect is in the parent's client coordinates for a child, screen coordinates for
    // a top-level window. For a child, nIDorMenu is its control id.
    bool CreateEx(std::uint32_t dwExStyle, const char* className, const char* windowName,
                  std::uint32_t dwStyle, int x, int y, int cx, int cy, HWND hwndParent,
                  std::uintptr_t nIDorMenu, void* lpParam = nullptr);
    bool CreateEx(std::uint32_t dwExStyle, const char* className, const char* windowName,
                  std::uint32_t dwStyle, const Rect& rect, Window* parentOrOwner, UINT nID,
                  void* lpParam = nullptr);
    // A child window (WS_CHILD is added).
    virtual bool Create(const char* className, const char* windowName, std::uint32_t dwStyle,
                        const Rect& rect, Window* parent, UINT nID, void* lpParam = nullptr);
    // A window that only takes messages and timers: no widget, never shown.
    bool CreateMessageOnly(const char* className = nullptr, const char* windowName = nullptr);
    virtual bool DestroyWindow();

    // Attach maps the handle to this object without taking its messages; SubclassWindow routes
    // the messages to this object first, the previous object or behaviour becoming its default.
    bool Attach(HWND hwnd);
    HWND Detach();
    bool SubclassWindow(HWND hwnd);
    bool SubclassDlgItem(UINT nID, Window* parent);
    HWND UnsubclassWindow();

    // Message processing; override to take part.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled (for handlers with cracked arguments).
    LRESULT Default();
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A reflected notification reaching the child that caused it.
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual bool PreTranslateMessage(MSG* pMsg);
    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow() {}
    // Last call for a window; self-deleting objects delete themselves here.
    virtual void PostNcDestroy() {}

    // Modal loop (see ui/loop.h for the flags' meaning).
    int RunModalLoop(UINT dwFlags = 0);
    virtual bool ContinueModal();
    virtual void EndModalLoop(int nResult);

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  bool deep = true) const;

    // Styles.
    std::uint32_t GetStyle() const;
    std::uint32_t GetExStyle() const;
    bool ModifyStyle(std::uint32_t remove, std::uint32_t add, UINT nFlags = 0);
    bool ModifyStyleEx(std::uint32_t remove, std::uint32_t add, UINT nFlags = 0);
    std::string GetClassName() const;

    // Relations.
    Window* GetParent() const;
    Window* SetParent(Window* newParent);
    Window* GetOwner() const;
    void SetOwner(Window* owner);
    Window* GetTopLevelParent() const;
    Window* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    Window* GetWindow(UINT nCmd) const;
    bool IsChild(const Window* wnd) const;

    // Geometry.
    void GetWindowRect(Rect* rect) const;
    void GetClientRect(Rect* rect) const;
    void ClientToScreen(Point* pt) const;
    void ClientToScreen(Rect* rect) const;
    void ScreenToClient(Point* pt) const;
    void ScreenToClient(Rect* rect) const;
    void MoveWindow(int x, int y, int cx, int cy, bool repaint = true);
    void MoveWindow(const Rect& rect, bool repaint = true);
    bool SetWindowPos(const Window* insertAfter, int x, int y, int cx, int cy, UINT flags);
    bool GetWindowPlacement(WINDOWPLACEMENT* wp) const;
    bool SetWindowPlacement(const WINDOWPLACEMENT* wp);
    void BringWindowToTop();
    void CenterWindow(Window* alternateOwner = nullptr);

    // State.
    bool ShowWindow(int nCmdShow);
    bool IsWindowVisible() const;
    bool IsIconic() const;
    bool IsZoomed() const;
    bool EnableWindow(bool enable = true);
    bool IsWindowEnabled() const;
    Window* SetFocus();
    static Window* GetFocus();
    Window* SetCapture();
    static Window* GetCapture();
    Window* SetActiveWindow();

    // Text (GBK) and font.
    void SetWindowText(const std::string& text);
    int GetWindowText(char* buffer, int maxCount) const;
    void GetWindowText(std::string& text) const;
    std::string GetWindowText() const;
    int GetWindowTextLength() const;
    void SetFont(HFONT font, bool redraw = true);
    HFONT GetFont() const;

    // Child controls by id (texts GBK); any window with children, not only dialogs.
    void SetDlgItemText(int nID, const std::string& text);
    int GetDlgItemText(int nID, std::string& text) const;  // answers the length in bytes
    std::string GetDlgItemText(int nID) const;
    void SetDlgItemInt(int nID, UINT value, bool bSigned = true);
    UINT GetDlgItemInt(int nID, bool* pTranslated = nullptr, bool bSigned = true) const;
    void CheckDlgButton(int nID, UINT nCheck);
    UINT IsDlgButtonChecked(int nID) const;
    void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck);
    int GetCheckedRadioButton(int nIDFirst, int nIDLast) const;  // 0 when none is checked
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // The window's own scroll bars (SB_HORZ, SB_VERT, or SB_CTL for a scroll-bar control).
    bool SetScrollInfo(int nBar, const SCROLLINFO* info, bool redraw = true);
    // Fills the parts of `info` named by `mask`.
    bool GetScrollInfo(int nBar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
    int SetScrollPos(int nBar, int pos, bool redraw = true);  // answers the previous position
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int minPos, int maxPos, bool redraw = true);
    void GetScrollRange(int nBar, int* minPos, int* maxPos) const;
    void ShowScrollBar(int nBar, bool show = true);
    bool EnableScrollBar(int nBar, UINT arrows = ESB_ENABLE_BOTH);

    // Drawing outside WM_PAINT: a DC of the client area, given back with ReleaseDC. Null for a
    // dead window.
    DC* GetDC();
    DC* GetWindowDC();
    int ReleaseDC(DC* dc);

    // Painting.
    void Invalidate(bool erase = true);
    void InvalidateRect(const Rect* rect, bool erase = true);
    void ValidateRect(const Rect* rect);
    void UpdateWindow();
    bool RedrawWindow(const Rect* rect = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    bool GetUpdateRect(Rect* rect, bool erase = false);
    void SetRedraw(bool redraw = true);
    void ScrollWindow(int dx, int dy, const Rect* scrollRect = nullptr,
                      const Rect* clipRect = nullptr);

    // Timers: WM_TIMER(id) to this window, or the callback.
    std::uintptr_t SetTimer(std::uintptr_t nIDEvent, UINT elapse, TIMERPROC proc = nullptr);
    bool KillTimer(std::uintptr_t nIDEvent);

    bool IsWindow() const;

  protected:
    // Handlers of the usual messages; each does the default processing. Derived handlers call
    // them for the default (Window::OnSize(type, cx, cy)).
    int OnCreate(CREATESTRUCT*) { return int(Default()); }
    void OnDestroy() { Default(); }
    void OnClose() { Default(); }
    void OnPaint() { Default(); }
    void OnNcPaint() { Default(); }
    bool OnEraseBkgnd(DC*) { return Default() != 0; }
    void OnSize(UINT, int, int) { Default(); }
    void OnMove(int, int) { Default(); }
    void OnTimer(std::uintptr_t) { Default(); }
    void OnShowWindow(bool, UINT) { Default(); }
    void OnEnable(bool) { Default(); }
    void OnSetFocus(Window*) { Default(); }
    void OnKillFocus(Window*) { Default(); }
    void OnCaptureChanged(Window*) { Default(); }
    void OnActivate(UINT, Window*, bool) { Default(); }
    int OnMouseActivate(Window*, UINT, UINT) { return int(Default()); }
    bool OnSetCursor(Window*, int, UINT) { return Default() != 0; }
    LRESULT OnNcHitTest(Point) { return Default(); }
    UINT OnGetDlgCode() { return UINT(Default()); }
    void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
    void OnWindowPosChanging(WINDOWPOS*) { Default(); }
    void OnWindowPosChanged(WINDOWPOS*) { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    void OnSysColorChange() { Default(); }
    void OnContextMenu(Window*, Point) { Default(); }
    void OnHScroll(UINT, UINT, Window*) { Default(); }
    void OnVScroll(UINT, UINT, Window*) { Default(); }
    void OnDrawItem(int, DRAWITEMSTRUCT*) { Default(); }
    void OnMeasureItem(int, MEASUREITEMSTRUCT*) { Default(); }
    bool OnCopyData(Window*, COPYDATASTRUCT*) { return Default() != 0; }
    void OnMouseMove(UINT, Point) { Default(); }
    void OnLButtonDown(UINT, Point) { Default(); }
    void OnLButtonUp(UINT, Point) { Default(); }
    void OnLButtonDblClk(UINT, Point) { Default(); }
    void OnRButtonDown(UINT, Point) { Default(); }
    void OnRButtonUp(UINT, Point) { Default(); }
    void OnRButtonDblClk(UINT, Point) { Default(); }
    void OnMButtonDown(UINT, Point) { Default(); }
    void OnMButtonUp(UINT, Point) { Default(); }
    void OnMouseHover(UINT, Point) { Default(); }
    void OnMouseLeave() { Default(); }
    bool OnMouseWheel(UINT, short, Point) { return Default() != 0; }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void OnKeyUp(UINT, UINT, UINT) { Default(); }
    void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
    void OnSysKeyUp(UINT, UINT, UINT) { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    void OnSysChar(UINT, UINT, UINT) { Default(); }

    // Reflects the current message to the child `child` (OnChildNotify); true if it handled.
    static bool ReflectChildNotify(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                                   LRESULT* pResult);
    bool ReflectLastMsg(HWND child, LRESULT* pResult = nullptr);

  private:
    friend struct WindowAccess;
    Window* m_super = nullptr;    // the object below this one in the window's chain
    bool m_attachedOnly = false;  // Attach()ed: mapped, but takes no messages
};

// ---------------------------------------------------------------------------------------------
// Calls on raw handles (any thread unless noted; changes run on the owning thread)

HWND CreateWindowEx(std::uint32_t dwExStyle, const char* className, const char* windowName,
                    std::uint32_t dwStyle, int x, int y, int cx, int cy, HWND hwndParent,
                    std::uintptr_t nIDorMenu, void* lpParam = nullptr);
bool DestroyWindow(HWND hwnd);  // owning thread only
bool IsWindow(HWND hwnd);       // thread-safe
// The owning thread (Linux thread id) or 0; the process id through *pid when given.
std::uint32_t GetWindowThreadProcessId(HWND hwnd, std::uint32_t* pid = nullptr);
std::uint32_t GetCurrentThreadId();
// The process slot in the handles this process makes (bits 22-30).
unsigned GetHandleProcessSlot();

// Layer default processing of a message.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Hands a message to the window's chain of objects on the current thread.
LRESULT CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

std::string GetClassName(HWND hwnd);
std::uint32_t GetWindowStyle(HWND hwnd);
std::uint32_t GetWindowExStyle(HWND hwnd);
std::intptr_t GetWindowLongPtr(HWND hwnd, int index);
std::intptr_t SetWindowLongPtr(HWND hwnd, int index, std::intptr_t value);
// Also child <-> pop-up and frame changes with SWP_FRAMECHANGED in nFlags.
bool ModifyStyle(HWND hwnd, std::uint32_t remove, std::uint32_t add, UINT nFlags = 0);
bool ModifyStyleEx(HWND hwnd, std::uint32_t remove, std::uint32_t add, UINT nFlags = 0);
bool AdjustWindowRectEx(Rect* rect, std::uint32_t style, bool menu, std::uint32_t exStyle);

HWND GetParent(HWND hwnd);  // parent of a child, owner of a top-level window (as Windows)
HWND GetAncestor(HWND hwnd, UINT flags);
HWND SetParent(HWND hwnd, HWND newParent);  // 0 makes a pop-up and keeps the owner
HWND GetOwner(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT nCmd);
HWND GetTopWindow(HWND hwnd);  // first child in z-order; 0 = first top-level window
bool IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND parent, int nID);
int GetDlgCtrlID(HWND hwnd);
std::vector<HWND> GetChildWindows(HWND parent, bool deep = false);  // z-order, top first
std::vector<HWND> GetTopLevelWindows();                             // of this process
// The process's main window (replaceable).
HWND GetMainWindow();
void SetMainWindow(HWND hwnd);

bool GetWindowRect(HWND hwnd, Rect* rect);  // screen coordinates
bool GetClientRect(HWND hwnd, Rect* rect);  // origin 0, 0
bool ClientToScreen(HWND hwnd, Point* pt);
bool ScreenToClient(HWND hwnd, Point* pt);
int MapWindowPoints(HWND from, HWND to, Point* pts, int count);  // 0 = screen
bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool repaint = true);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp);
bool BringWindowToTop(HWND hwnd);
// The deepest visible window at a screen point (children included), or 0.
HWND WindowFromPoint(Point screen);
HWND ChildWindowFromPoint(HWND parent, Point client);

bool ShowWindow(HWND hwnd, int nCmdShow);  // answers whether it was visible
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool EnableWindow(HWND hwnd, bool enable);  // answers whether it was disabled
bool IsWindowEnabled(HWND hwnd);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND hwnd);

bool SetWindowText(HWND hwnd, const std::string& text);
int GetWindowText(HWND hwnd, char* buffer, int maxCount);
std::string GetWindowText(HWND hwnd);
int GetWindowTextLength(HWND hwnd);

// Painting (ui/surface.h has BeginPaint, GetDC and the surfaces).
bool InvalidateRect(HWND hwnd, const Rect* rect, bool erase);
bool ValidateRect(HWND hwnd, const Rect* rect);
bool UpdateWindow(HWND hwnd);
bool RedrawWindow(HWND hwnd, const Rect* rect, UINT flags);
bool GetUpdateRect(HWND hwnd, Rect* rect, bool erase);
// Copies the update region into rgn (client coordinates); NULLREGION, SIMPLEREGION,
// COMPLEXREGION, or RGN_ERROR for a dead window or a handle that is no region.
int GetUpdateRgn(HWND hwnd, HRGN rgn, bool erase);
bool ScrollWindowEx(HWND hwnd, int dx, int dy, const Rect* scrollRect, const Rect* clipRect,
                    Rect* updateRect, UINT flags);

// Timers of the calling thread. A window timer with an existing (window, id) is replaced and
// re-armed; a window-less timer always gets a fresh id. Fails (0) for a window of another
// thread.
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t nIDEvent, UINT elapse, TIMERPROC proc);
bool KillTimer(HWND hwnd, std::uintptr_t nIDEvent);

// Calls for another process's windows (installed by the cross-process channel).
struct ForeignWindowHooks {
    bool (*isWindow)(HWND hwnd) = nullptr;
    // Answers false when the window could not be reached or did not answer within timeoutMs
    // (0xFFFFFFFF: the channel's own limit).
    bool (*send)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                 LRESULT* result) = nullptr;
    bool (*post)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
};
void SetForeignWindowHooks(const ForeignWindowHooks& hooks);

// A dialog's control seen through its wrapper class (ui::Edit, ui::ComboBox, ...) for the length
// of a scope, instead of casting the generic window that GetDlgItem answers to a class it is not.
// The wrapper only holds the handle (its calls are messages to it): it is not mapped, so any
// number of them may look at one control at once.
template <class T>
class DlgItemRef {
  public:
    DlgItemRef(const Window* parent, int id) {
        if (parent) ctl_.m_hWnd = GetDlgItem(parent->m_hWnd, id);
    }
    ~DlgItemRef() { ctl_.m_hWnd = 0; }
    DlgItemRef(const DlgItemRef&) = delete;
    DlgItemRef& operator=(const DlgItemRef&) = delete;
    T* operator->() { return &ctl_; }
    T& operator*() { return ctl_; }
    explicit operator bool() const { return ctl_.m_hWnd != 0; }

  private:
    T ctl_;
};

}  // namespace ui
