// Frame windows: creation from a resource, layout, title, status text, menus, accelerators,
// command routing and the end of the main frame. The parts that talk to views and documents
// are in frame_view.cpp.
#include <mutex>

#include "frame_internal.h"
#include "ui/control_bars.h"
#include "ui/frame.h"
#include "ui/message_queue.h"
#include "ui/print_preview.h"
#include "ui/resources.h"
#include "ui/win_app.h"

namespace ui {

namespace {

// While an MDI frame offers a command to its active child, the child does not hand it on to
// the frame and the application itself: the frame goes on after it.
thread_local const FrameWnd* t_routedFromParent = nullptr;

void InstallLayoutHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        SetRecalcLayoutHandler([](Window* w) {
            if (w && w->IsKindOf(FrameWnd::StaticClass())) {
                static_cast<FrameWnd*>(w)->RecalcLayout();
            } else if (w) {
                RepositionBars(w, 0, 0xFFFF, AFX_IDW_PANE_FIRST);
            }
        });
    });
}

}  // namespace

struct FrameAccess {
    static void SetRoutedFromParent(const FrameWnd* f) { t_routedFromParent = f; }
    static const FrameWnd* RoutedFromParent() { return t_routedFromParent; }
};

void SetFrameRoutedFromParent(const FrameWnd* child) { FrameAccess::SetRoutedFromParent(child); }
const FrameWnd* GetFrameRoutedFromParent() { return FrameAccess::RoutedFromParent(); }

std::string FrameString(UINT id) {
    std::string text;
    if (LoadString(id, &text) && !text.empty()) return text;
    switch (id) {
        case AFX_IDS_IDLEMESSAGE:
            return "就绪";
        case AFX_IDS_OPENFILE:
            return "打开";
        case AFX_IDS_SAVEFILE:
            return "另存为";
        case AFX_IDS_ALLFILTER:
            return "所有文件 (*.*)";
        case AFX_IDS_UNTITLED:
            return "无标题";
        case AFX_IDP_FAILED_TO_CREATE_DOC:
            return "建立空文档失败。";
        default:
            return {};
    }
}

bool SplitResourceString(const std::string& full, int index, std::string* part) {
    if (part) part->clear();
    if (index < 0) return false;
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t nl = full.find('\n', start);
        if (nl == std::string::npos) return false;
        start = nl + 1;
    }
    if (start > full.size()) return false;
    const std::size_t end = full.find('\n', start);
    if (part) part->assign(full, start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

FrameWnd* FindParentFrame(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (HWND h = hwnd; h && (GetWindowStyle(h) & WS_CHILD);) {
        h = GetParent(h);
        if (!h) break;
        Window* w = Window::FromHandlePermanent(h);
        if (w && w->IsKindOf(FrameWnd::StaticClass())) return static_cast<FrameWnd*>(w);
    }
    return nullptr;
}

FrameWnd* FindParentFrame(const Window* wnd) {
    return wnd ? FindParentFrame(wnd->m_hWnd) : nullptr;
}

void RepositionFrameBars(FrameWnd* frame) {
    if (frame && frame->IsWindow()) RepositionBars(frame, 0, 0xFFFF, AFX_IDW_PANE_FIRST);
}

// ---------------------------------------------------------------------------------------------
// FrameWnd

FrameWnd::FrameWnd() { InstallLayoutHandler(); }

FrameWnd::~FrameWnd() {
    m_bDeleteOnDestroy = false;  // being deleted already
    if (m_hWnd && IsWindow()) DestroyWindow();
    if (m_hMenuDefault && IsMenu(m_hMenuDefault)) DestroyMenu(m_hMenuDefault);
    if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
}

BEGIN_MESSAGE_MAP(FrameWnd, Window)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMessage)
ON_MESSAGE(WM_RECALCPARENT, OnRecalcParent)
ON_MESSAGE(WM_NCDESTROY, OnNcDestroyMessage)
END_MESSAGE_MAP()

bool FrameWnd::LoadFrame(UINT nIDResource, std::uint32_t style, Window* parent,
                         CreateContext* ctx) {
    m_nIDHelp = nIDResource;
    std::string full;
    LoadString(nIDResource, &full);
    SplitResourceString(full, 0, &m_strTitle);
    HMENU menu = 0;
    if (!(style & WS_CHILD)) {
        menu = LoadMenu(nullptr, nIDResource);
        m_hMenuDefault = menu;
    }
    if (!m_hAccelTable) m_hAccelTable = LoadAccelerators(nullptr, nIDResource);
    if (!CreateFrame(m_strTitle.c_str(), style, nullptr, parent, menu, 0, ctx)) {
        if (menu) DestroyMenu(menu);
        return false;
    }
    if (HICON icon = LoadIcon(GetResourceHandle(), nIDResource)) {
        SendMessage(WM_SETICON, 1, LPARAM(icon));
        SendMessage(WM_SETICON, 0, LPARAM(icon));
    }
    // Without a context nothing else starts the frame's panes.
    if (!ctx) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, true);
    return true;
}

bool FrameWnd::CreateFrame(const char* title, std::uint32_t style, const Rect* rect, Window* parent,
                           HMENU menu, std::uint32_t exStyle, CreateContext* ctx) {
    if (title) m_strTitle = title;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    if (rect) {
        x = rect->left;
        y = rect->top;
        cx = rect->Width();
        cy = rect->Height();
    }
    const HWND hwndParent = parent ? parent->m_hWnd : 0;
    const std::uintptr_t idOrMenu = (style & WS_CHILD) ? 0 : menu;
    // The frame keeps the menu as its default one (the MDI client finds its "Window" pop-up
    // there while the frame is created).
    if (menu && !(style & WS_CHILD)) m_hMenuDefault = menu;
    // The menu bar goes on first, so that the first layout already sees the smaller client.
    // A creation that fails (WM_CREATE refused) leaves the object to the caller.
    const bool deleteOnDestroy = m_bDeleteOnDestroy;
    m_bDeleteOnDestroy = false;
    const bool made = CreateEx(exStyle, nullptr, m_strTitle.c_str(), style & ~WS_VISIBLE, x, y, cx,
                               cy, hwndParent, idOrMenu, ctx);
    m_bDeleteOnDestroy = deleteOnDestroy;
    if (!made) {
        if (m_hMenuDefault == menu) m_hMenuDefault = 0;  // the caller keeps its menu
        return false;
    }
    if (menu && !(style & WS_CHILD)) ::ui::SetMenu(m_hWnd, menu);
    if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
    return IsWindow();
}

int FrameWnd::OnCreate(CREATESTRUCT* cs) {
    return OnCreateHelper(cs, cs ? static_cast<CreateContext*>(cs->lpCreateParams) : nullptr);
}

int FrameWnd::OnCreateHelper(CREATESTRUCT* cs, CreateContext* ctx) {
    if (Default() == -1) return -1;
    if (!OnCreateClient(cs, ctx)) return -1;
    RecalcLayout();
    return 0;
}

bool FrameWnd::OnCreateClient(CREATESTRUCT*, CreateContext* ctx) {
    if (ctx && ctx->m_pNewViewClass) return CreateView(ctx, AFX_IDW_PANE_FIRST) != nullptr;
    return true;
}

FrameWnd* FrameWnd::GetActiveFrame() { return this; }

FrameWnd* FrameWnd::GetParentFrame() const { return FindParentFrame(this); }

FrameWnd* FrameWnd::GetTopLevelFrame() {
    FrameWnd* f = this;
    while (FrameWnd* p = f->GetParentFrame()) f = p;
    return f;
}

void FrameWnd::RecalcLayout(bool) {
    if (m_bInRecalcLayout || !IsWindow()) return;
    m_bInRecalcLayout = true;
    m_nIdleFlags &= ~(kIdleLayout | kIdleNotify);
    RepositionFrameBars(this);
    m_bInRecalcLayout = false;
}

void FrameWnd::DelayRecalcLayout(bool notify) {
    m_nIdleFlags |= kIdleLayout | (notify ? kIdleNotify : 0);
}

void FrameWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1) {
        if (!IsWindowVisible()) {
            nCmdShow = SW_SHOWNORMAL;
        } else if (IsIconic()) {
            nCmdShow = SW_RESTORE;
        }
    }
    if (nCmdShow != -1) ShowWindow(nCmdShow);
    BringWindowToTop();
}

void FrameWnd::UpdateFrameTitleForDocument(const char* docName) {
    std::string text;
    const bool hasDoc = docName != nullptr;
    std::string doc = hasDoc ? docName : "";
    if (hasDoc && m_nWindow > 0) doc += ":" + std::to_string(m_nWindow);
    if (GetStyle() & FWS_PREFIXTITLE) {
        if (hasDoc) text = doc + " - ";
        text += m_strTitle;
    } else {
        text = m_strTitle;
        if (hasDoc) text += " - " + doc;
    }
    if (GetWindowText() != text) SetWindowText(text);
}

void FrameWnd::SetMessageText(const char* text) {
    SendMessage(WM_SETMESSAGESTRING, 0, PackPtr(text ? text : ""));
}

void FrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID, 0); }

void FrameWnd::GetMessageString(UINT nID, std::string& message) const {
    std::string full;
    if (!LoadString(nID, &full)) full = FrameString(nID);
    SplitResourceString(full, 0, &message);
}

Window* FrameWnd::GetMessageBar() {
    if (!IsWindow()) return nullptr;
    if (ControlBar* bar = FrameGetControlBar(this, AFX_IDW_STATUS_BAR)) return bar;
    if (Window* w = GetDlgItem(AFX_IDW_STATUS_BAR)) return w;
    if (FrameWnd* parent = GetParentFrame()) return parent->GetMessageBar();
    return nullptr;
}

LRESULT FrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    std::string text;
    if (lParam) {
        text = UnpackPtr<const char>(lParam);
    } else if (wParam) {
        GetMessageString(UINT(wParam), text);
    }
    m_lastMessage = text;
    if (Window* bar = GetMessageBar()) {
        if (bar->IsKindOf(StatusBar::StaticClass())) {
            static_cast<StatusBar*>(bar)->SetPaneText(0, text);
        } else {
            bar->SetWindowText(text);
        }
    }
    return 0;
}

ControlBar* FrameWnd::GetControlBar(UINT nID) { return FrameGetControlBar(this, nID); }

void FrameWnd::ShowControlBar(ControlBar* bar, bool show, bool delay) {
    if (bar) FrameShowControlBar(this, bar, show, delay);
}

void FrameWnd::EnableDocking(std::uint32_t dockStyle) { FrameEnableDocking(this, dockStyle); }

void FrameWnd::DockControlBar(ControlBar* bar, UINT dockBarId, const Rect* rect) {
    if (bar) FrameDockControlBar(this, bar, dockBarId, rect);
}

void FrameWnd::FloatControlBar(ControlBar* bar, Point screenPos, std::uint32_t style) {
    if (bar) FrameFloatControlBar(this, bar, screenPos, style);
}

void FrameWnd::SaveBarState(const std::string& profileKey) { FrameSaveBarState(this, profileKey); }

void FrameWnd::LoadBarState(const std::string& profileKey) { FrameLoadBarState(this, profileKey); }

bool FrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo) {
    // Offered by the MDI frame: taken here, so that commands sent from the handlers route
    // fully again.
    const bool viaParent = GetFrameRoutedFromParent() == this;
    if (viaParent) SetFrameRoutedFromParent(nullptr);
    // The active view first: it hands on to its document, the document to its template.
    if (Window* view = m_pViewActiveWnd; view && m_hViewActive && ::ui::IsWindow(m_hViewActive)) {
        if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return true;
    }
    if (Window::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return true;
    if (FrameWnd* parent = GetParentFrame()) {
        // A child frame of an MDI frame: when the frame is routing through us, it goes on
        // itself; a command that reached the child directly goes on to the frame's own map and
        // the application, not back to the active child.
        if (viaParent) return false;
        return parent->FrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    WinApp* app = GetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

HACCEL FrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

bool FrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg) return false;
    // A print preview covers the page: its accelerators are off meanwhile.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && !IsFramePreviewMode(this)) {
        const HACCEL accel = GetDefaultAccelerator();
        if (accel && TranslateAccelerator(m_hWnd, accel, pMsg)) return true;
    }
    return false;
}

void FrameWnd::OnInitMenuPopup(Menu* popup, UINT, bool sysMenu) {
    if (sysMenu || !popup || !popup->m_hMenu) return;
    const HMENU menu = popup->m_hMenu;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n && i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        if (state == kMenuStateError || (state & (MF_SEPARATOR | MF_POPUP))) continue;
        const UINT id = GetMenuItemID(menu, i);
        if (id == 0 || id == UINT(-1)) continue;
        MenuCmdUI ui(menu, UINT(i));
        ui.m_nID = id;
        // System commands and the window list (0xF000 and up) are never disabled for want of
        // a handler.
        ui.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}

LRESULT FrameWnd::OnIdleUpdateCmdUIMessage(WPARAM, LPARAM) {
    OnIdleUpdateCmdUI();
    return 0;
}

void FrameWnd::OnIdleUpdateCmdUI() {
    if (m_nIdleFlags & kIdleLayout) RecalcLayout((m_nIdleFlags & kIdleNotify) != 0);
    if (m_nIdleFlags & kIdleTitle) {
        m_nIdleFlags &= ~kIdleTitle;
        OnUpdateFrameTitle(true);
    }
}

LRESULT FrameWnd::OnRecalcParent(WPARAM, LPARAM) {
    RecalcLayout();
    return 0;
}

void FrameWnd::OnSize(UINT type, int, int) {
    Default();
    if (type != SIZE_MINIMIZED) RecalcLayout();
}

void FrameWnd::OnSetFocus(Window* old) {
    // An MDI frame passes the focus on to its active child (and so to the child's view).
    if (FrameWnd* active = GetActiveFrame(); active && active != this && active->IsWindow()) {
        active->SetFocus();
        return;
    }
    if (m_pViewActiveWnd && m_hViewActive && ::ui::IsWindow(m_hViewActive)) {
        m_pViewActiveWnd->SetFocus();
        return;
    }
    Window::OnSetFocus(old);
}

void FrameWnd::OnDestroy() {
    m_pViewActive = nullptr;
    m_pViewActiveWnd = nullptr;
    m_hViewActive = 0;
    Default();
}

LRESULT FrameWnd::OnNcDestroyMessage(WPARAM, LPARAM) {
    // The application's main frame is gone: its loop ends.
    if (WinApp* app = FindAppOfMainWindow(this)) {
        app->m_pMainWnd = nullptr;
        if (app->IsRunning()) PostQuitMessage(0);
    }
    return Default();
}

void FrameWnd::PostNcDestroy() {
    if (m_bDeleteOnDestroy) delete this;
}

}  // namespace ui
