// The Dialog class: creation from a template, the modal run with the owner disabled, the
// dialog's default processing (close, default button, focus kept across activation, colours).
#include <algorithm>

#include "dlg_internal.h"
#include "ui/dc.h"
#include "ui/ddx.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/loop.h"
#include "ui/menu.h"
#include "ui/message_queue.h"
#include "ui/system.h"

namespace ui {

// Turns a DialogTemplate into a live window with its controls and keeps the focus and the default
// button look in step afterwards. Both the modeless Create and the modal DoModal end in
// CreateFromTemplate, which builds the window hidden, sends WM_INITDIALOG, sets the focus and
// places the window. Two members carry the default button: m_defId is the dialog's own choice, and
// m_defShown is the button that currently wears the look. FollowFocus moves that look when the
// focus moves, and m_lastFocus lets RestoreFocus bring the focus back after the window was
// inactive or hidden.
const char* const kDialogClass = "#32770";

namespace {

// Windows of the dialog class behave as dialogs only through a Dialog object; the class itself
// gives the face colour and the arrow.
const bool g_dialogClassRegistered = [] {
    // Registration runs as the initializer of a namespace-scope constant, so it happens during
    // static initialization; the bool mainly gives the call a place to run.
    WindowClass wc;
    wc.name = kDialogClass;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.brushIndex = COLOR_3DFACE + 1;
    wc.cursor = 32512;
    return RegisterClass(wc);
}();

// The dialog itself counts as inside and a null handle does not. Callers that mean a control add
// their own test against the dialog's handle.
bool IsInside(HWND dlg, HWND h) { return h && (h == dlg || IsChild(dlg, h)); }

}  // namespace

// Focus moves and the default button look, shared with the navigation code.
struct DialogAccess {
    static void FollowFocus(Dialog& d, HWND focus);
    static void RestoreFocus(Dialog& d);
};

namespace dlg {
// Defined in dlg_navigation.cpp.
void SetDlgFocus(HWND dlg, HWND ctl);
}  // namespace dlg

// ---- message map

BEGIN_MESSAGE_MAP(Dialog, Window)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOKCommand)
ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

Dialog::Dialog() = default;

// No window is made here. The help id starts as the template id; Create and InitModalIndirect fill
// it in only while it is still zero.
Dialog::Dialog(UINT nIDTemplate, Window* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// Derived parts of the object are already gone at this point, so messages sent while the window is
// destroyed reach Dialog's overrides and not those of a subclass.
Dialog::~Dialog() {
    if (m_hWnd && IsWindow()) DestroyWindow();
}

// An unknown template id returns false before any member has changed.
bool Dialog::Create(UINT nIDTemplate, Window* pParentWnd) {
    const DialogTemplate* t = FindDialogTemplate(nIDTemplate);
    if (!t) return false;
    m_nIDTemplate = nIDTemplate;
    if (!m_nIDHelp) m_nIDHelp = nIDTemplate;
    return CreateIndirect(*t, pParentWnd, nullptr);
}

// A null parent keeps the one given earlier, for example to the constructor. The main window
// stands in as owner for a popup, but not for a WS_CHILD template, where it would become the
// parent.
bool Dialog::CreateIndirect(const DialogTemplate& tmpl, Window* pParentWnd, void* initParam) {
    if (pParentWnd) m_pParentWnd = pParentWnd;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : 0;
    if (!owner && !(tmpl.style & WS_CHILD)) owner = GetMainWindow();
    return CreateFromTemplate(tmpl, owner, initParam);
}

// Stores a private copy, so the caller's template may go away before DoModal. DoModal prefers this
// copy to a lookup by m_nIDTemplate.
bool Dialog::InitModalIndirect(const DialogTemplate& tmpl, Window* pParentWnd) {
    m_modalTemplate = std::make_shared<DialogTemplate>(tmpl);
    if (pParentWnd) m_pParentWnd = pParentWnd;
    if (!m_nIDHelp) m_nIDHelp = tmpl.id;
    return true;
}

// Shared last step of modeless and modal creation. It returns false if the object already has a
// window, and also if the dialog is destroyed by one of its own handlers on the way.
bool Dialog::CreateFromTemplate(const DialogTemplate& tmpl, HWND owner, void* initParam) {
    if (m_hWnd) return false;
    auto t = std::make_shared<DialogTemplate>(tmpl);
    // Font and units first: every size below depends on them.
    m_font = tmpl.fontFace.empty()
                 ? HFONT(GetStockObject(SYSTEM_FONT))
                 : dlg::CachedFont(tmpl.fontFace, tmpl.pointSize, tmpl.weight, tmpl.italic);
    m_baseUnits = tmpl.fontFace.empty() ? dlg::SystemBaseUnits() : GetFontBaseUnits(m_font);
    // Template units are quarters of the base width and eighths of the base height, rounded down.
    // With base units of 6 by 13, a 50 by 14 button becomes 50*6/4 = 75 by 14*13/8 = 22 pixels.
    auto px = [&](int v) { return v * m_baseUnits.cx / 4; };
    auto py = [&](int v) { return v * m_baseUnits.cy / 8; };

    const bool child = (tmpl.style & WS_CHILD) != 0;
    // Visibility is held back until the controls, the focus and the position are settled; the
    // original style bit is looked at again at the end.
    std::uint32_t style = tmpl.style & ~WS_VISIBLE;
    std::uint32_t exStyle = tmpl.exStyle;
    if (tmpl.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (tmpl.style & DS_SYSMODAL) exStyle |= WS_EX_TOPMOST;
    if (tmpl.style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
    if (tmpl.style & DS_CONTEXTHELP) exStyle |= WS_EX_CONTEXTHELP;

    // cx, cy give the client area; x, y the window's top left.
    Rect r(0, 0, px(tmpl.cx), py(tmpl.cy));
    // Growing the rectangle around the client area pushes its left and top below zero. The offset
    // further down subtracts them, so the outer corner lands on the template position: with left
    // -3 and a target of 30, the shift is 33.
    if (!child) AdjustWindowRectEx(&r, style, tmpl.menuId != 0, exStyle);
    Point at(px(tmpl.x), py(tmpl.y));
    // Template positions count from the owner's client area unless DS_ABSALIGN makes them screen
    // positions.
    if (!child && !(tmpl.style & DS_ABSALIGN) && owner) ui::ClientToScreen(owner, &at);
    r.OffsetRect(at.x - r.left, at.y - r.top);
    // The same object can create a window again after the last one is gone, so the result, default
    // button and focus memory of the earlier run are cleared first.
    m_nModalResult = -1;
    m_defId = 0;
    m_defShown = 0;
    m_lastFocus = 0;
    m_endedModeless = false;
    m_initParam = initParam;
    if (!CreateEx(exStyle, kDialogClass, tmpl.caption.c_str(), style, r.left, r.top, r.Width(),
                  r.Height(), owner, child ? std::uintptr_t(tmpl.id) : 0, initParam)) {
        return false;
    }
    m_template = t;
    // Messages sent from here on can run handlers that destroy the dialog. The handle is kept in a
    // local so that the IsWindow checks below still test the window that was created.
    const HWND self = m_hWnd;
    SendMessage(WM_SETFONT, WPARAM(m_font), 0);
    if (tmpl.menuId) {
        if (HMENU menu = LoadMenu(nullptr, tmpl.menuId)) SetMenu(self, menu);
    }
    for (const DialogItemTemplate& it : tmpl.items) {
        // The id goes through 32 unsigned bits so that a negative one is not sign-extended: -1 is
        // passed as 0xFFFFFFFF even where pointers have 64 bits.
        const HWND h = CreateWindowEx(it.exStyle, it.className.c_str(), it.text.c_str(),
                                      it.style | WS_CHILD, px(it.x), py(it.y), px(it.cx), py(it.cy),
                                      self, std::uintptr_t(std::uint32_t(it.id)));
        if (!ui::IsWindow(self)) return false;
        if (!h) {
            // DS_NOFAILCREATE accepts a dialog with a control missing; otherwise one failed
            // control takes the whole dialog down.
            if (tmpl.style & DS_NOFAILCREATE) continue;
            DestroyWindow();
            return false;
        }
        ui::SendMessage(h, WM_SETFONT, WPARAM(m_font), 0);
        // The first button that has the default style and also reports itself as default wins.
        // Later ones do not replace it.
        if (!m_defShown && dlg::ButtonType(h) == dlg::kBsDefPushButton &&
            (dlg::DlgCode(h) & DLGC_DEFPUSHBUTTON)) {
            m_defShown = h;
            m_defId = UINT(std::uint32_t(it.id));
        }
    }
    OnItemsCreated();
    if (!ui::IsWindow(self)) return false;
    const HWND first = GetNextDlgTabItem(self, 0, false);
    const LRESULT focusIt = SendMessage(WM_INITDIALOG, WPARAM(first),
                                        LPARAM(reinterpret_cast<std::intptr_t>(initParam)));
    if (!ui::IsWindow(self)) return false;
    // A nonzero answer leaves the focus to this code, zero means the handler placed it. The tab
    // item is looked up again because the handler may have disabled or hidden the first one.
    if (focusIt) {
        const HWND target = GetNextDlgTabItem(self, 0, false);
        if (target) dlg::SetDlgFocus(self, target);
    }
    if (!child) {
        if (tmpl.style & DS_CENTER) {
            CenterWindow();
        } else {
            // Keep a top-level dialog on the screen.
            Rect w, work;
            GetWindowRect(&w);
            GetWorkArea(&work);
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires, so an oversized dialog is aligned to the left and top. With a
            // work area from 0 to 1024 and a width of 400, a left edge of 900 becomes 624.
            int x = std::clamp(w.left, work.left, std::max(work.left, work.right - w.Width()));
            int y = std::clamp(w.top, work.top, std::max(work.top, work.bottom - w.Height()));
            if (x != w.left || y != w.top)
                SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if ((tmpl.style & WS_VISIBLE) && ui::IsWindow(self)) ShowWindow(SW_SHOWNORMAL);
    return ui::IsWindow(self);
}

// Goes up to the root window, because disabling just a child would leave the frame around it open
// to input.
HWND Dialog::FindModalOwner() const {
    HWND h = m_pParentWnd ? m_pParentWnd->m_hWnd : 0;
    if (!h && !m_bNoDefaultOwner) h = GetMainWindow();
    if (!h || !ui::IsWindow(h)) return 0;
    const HWND top = GetAncestor(h, GA_ROOT);
    return top ? top : h;
}

// Returns the value given to EndDialog, or -1 when the template is unknown, a window already
// exists or creation fails.
int Dialog::DoModal() {
    std::shared_ptr<const DialogTemplate> t = m_modalTemplate;
    if (!t) {
        const DialogTemplate* found = FindDialogTemplate(m_nIDTemplate);
        if (!found) return -1;
        t = std::make_shared<DialogTemplate>(*found);
    }
    if (m_hWnd) return -1;
    const HWND owner = FindModalOwner();
    bool reenable = false;
    // An owner that is already disabled, say by an outer modal run, is not recorded and so stays
    // disabled when this run ends.
    if (owner && ui::IsWindowEnabled(owner)) {
        ui::EnableWindow(owner, false);
        reenable = true;
    }
    m_nModalResult = -1;
    // Set before creation so that an EndDialog called from OnInitDialog takes the modal path. The
    // flag is tested again before the loop is entered.
    m_nFlags |= WF_CONTINUEMODAL;
    try {
        if (CreateFromTemplate(*t, owner, m_initParam) && (m_nFlags & WF_CONTINUEMODAL)) {
            UINT flags = MLF_SHOWONIDLE;
            if (t->style & DS_NOIDLEMSG) flags |= MLF_NOIDLEMSG;
            RunModalLoop(flags);
        }
    } catch (...) {
        m_nModalResult = -1;
    }
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    const HWND self = m_hWnd;
    if (self && ui::IsWindow(self)) {
        ui::SetWindowPos(self, 0, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // The owner has to be enabled before it is activated, and both come before the dialog is
    // destroyed. Destroying the active window while its owner is disabled would let the system
    // activate some other window.
    if (reenable && ui::IsWindow(owner)) ui::EnableWindow(owner, true);
    if (owner && ui::IsWindow(owner) && (GetActiveWindow() == self || GetActiveWindow() == 0)) {
        ui::SetActiveWindow(owner);
    }
    if (self && ui::IsWindow(self)) ui::DestroyWindow(self);
    return m_nModalResult;
}

// In a modal run this ends the loop, and DoModal destroys the window later. A modeless dialog is
// just hidden and its window goes on existing.
void Dialog::EndDialog(int nResult) {
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) {
        EndModalLoop(nResult);
        return;
    }
    m_nModalResult = nResult;
    m_endedModeless = true;
    if (m_hWnd && IsWindow()) ShowWindow(SW_HIDE);
}

// Returning true makes CreateFromTemplate set the initial focus; an override that sets it itself
// returns false. A failed exchange ends the dialog with -1.
bool Dialog::OnInitDialog() {
    if (!UpdateData(false)) {
        EndDialog(-1);
        return false;
    }
    return true;
}

// When the exchange from the controls fails, the dialog stays open and the user can correct the
// input.
void Dialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::DoDataExchange(DataExchange*) {}

LRESULT Dialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog() ? 1 : 0; }

// With a zero lParam, wParam gives the direction: 0 forward, 1 back. GotoDlgCtrl passes 1 in
// lParam, which makes wParam the target's handle.
void Dialog::NextDlgCtrl() const { ui::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void Dialog::PrevDlgCtrl() const { ui::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void Dialog::GotoDlgCtrl(Window* pWndCtrl) {
    if (pWndCtrl) SendMessage(WM_NEXTDLGCTL, WPARAM(pWndCtrl->m_hWnd), 1);
}
void Dialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID, 0); }
// The low word is the button id and the high word DC_HASDEFID; the value is 0 when there is no
// default.
std::uint32_t Dialog::GetDefID() const {
    return std::uint32_t(ui::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}
void Dialog::MapDialogRect(Rect* rect) const { ui::MapDialogRect(m_hWnd, rect); }
bool Dialog::IsDialogMessage(MSG* pMsg) { return ui::IsDialogMessage(m_hWnd, pMsg); }

bool Dialog::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg) return false;
    const bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                       (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    if (!input) return false;
    // A child dialog (page, form) leaves the keys to the dialog around it, which navigates
    // into it.
    if ((GetStyle() & WS_CHILD) && (GetExStyle() & WS_EX_CONTROLPARENT)) return false;
    // The owners' accelerators come before the dialog's keys (a modeless dialog over a frame);
    // a disabled owner (a modal run) takes none.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && !(GetStyle() & WS_CHILD)) {
        // The depth limit ends the walk even if the owner chain is circular.
        int depth = 0;
        for (HWND o = ui::GetOwner(m_hWnd); o && depth < 16; o = ui::GetOwner(o), ++depth) {
            if (!ui::IsWindowEnabled(o)) break;
            if (Window* w = Window::FromHandlePermanent(o); w && w->PreTranslateMessage(pMsg))
                return true;
        }
    }
    return IsDialogMessage(pMsg);
}

bool Dialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo) {
    if (Window::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return true;
    // Ids from 0xF000 up belong to system commands and are not routed to the owner, nor are
    // control notifications other than commands.
    if ((nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) || nID >= 0xF000) return false;
    // Commands the dialog does not handle go on to its owner (a frame's command ids).
    HWND owner = (GetStyle() & WS_CHILD) ? ui::GetParent(m_hWnd) : ui::GetOwner(m_hWnd);
    if (Window* w = Window::FromHandlePermanent(owner)) {
        return w->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    return false;
}

// ---- the dialog's default processing

void DialogAccess::FollowFocus(Dialog& d, HWND focus) {
    const HWND self = d.m_hWnd;
    // Focus on the dialog itself or outside it leaves the look where it is.
    if (!IsInside(self, focus) || focus == self) return;
    // A push button with the focus shows the default look; elsewhere the dialog's own default
    // button has it.
    HWND want = 0;
    // A button nested in a child page does not count, as its parent is not this dialog. Suppose OK
    // is the default: focus on Cancel moves the look to Cancel, and focus on an edit field brings
    // it back to OK.
    if (GetParent(focus) == self && dlg::IsPushButtonCode(dlg::DlgCode(focus))) {
        want = focus;
    } else if (d.m_defId) {
        want = GetDlgItem(self, int(d.m_defId));
        if (want && !dlg::IsPushButtonCode(dlg::DlgCode(want))) want = 0;
    }
    if (want == d.m_defShown) return;
    // The style is taken back only from a live button that still has the default type, so a button
    // whose type was changed meanwhile is left alone.
    if (d.m_defShown && IsWindow(d.m_defShown) &&
        dlg::ButtonType(d.m_defShown) == dlg::kBsDefPushButton) {
        SendMessage(d.m_defShown, dlg::kBmSetStyle, dlg::kBsPushButton, 1);
    }
    d.m_defShown = want;
    if (want && dlg::ButtonType(want) == dlg::kBsPushButton) {
        SendMessage(want, dlg::kBmSetStyle, dlg::kBsDefPushButton, 1);
    }
}

void DialogAccess::RestoreFocus(Dialog& d) {
    const HWND self = d.m_hWnd;
    const HWND now = GetFocus();
    if (IsInside(self, now) && now != self) return;
    HWND target = d.m_lastFocus;
    // The remembered control may have been destroyed, disabled or hidden since; the first tab item
    // then takes its place.
    if (!target || !IsChild(self, target) || !IsWindowEnabled(target) ||
        !(GetWindowStyle(target) & WS_VISIBLE)) {
        target = GetNextDlgTabItem(self, 0, false);
    }
    if (target) dlg::SetDlgFocus(self, target);
}

LRESULT Dialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE: {
            // Closing becomes a Cancel command, so OnCancel decides what happens and the window is
            // not destroyed behind its back. A disabled Cancel button refuses with a beep; without
            // such a button the command is still posted.
            const HWND cancel = ui::GetDlgItem(m_hWnd, IDCANCEL);
            if (cancel && !ui::IsWindowEnabled(cancel)) {
                MessageBeep();
                return 0;
            }
            PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, dlg::kBnClicked), LPARAM(cancel));
            return 0;
        }
        case WM_SYSCOMMAND:
            // The low four bits of wParam are used by the system, so 0xF063 has to be read as
            // 0xF060.
            if ((UINT(wParam) & 0xFFF0) == SC_CLOSE && !IsSystemCloseEnabled(m_hWnd)) return 0;
            break;
        case DM_GETDEFID: {
            // A focused push button is reported ahead of m_defId, in line with the look that
            // FollowFocus gives it.
            const HWND focus = ui::GetFocus();
            if (focus && ui::GetParent(focus) == m_hWnd &&
                dlg::IsPushButtonCode(dlg::DlgCode(focus))) {
                return MAKELONG(std::uint16_t(ui::GetDlgCtrlID(focus)), DC_HASDEFID);
            }
            if (m_defId) return MAKELONG(std::uint16_t(m_defId), DC_HASDEFID);
            return 0;
        }
        case DM_SETDEFID:
            m_defId = UINT(wParam);
            // FollowFocus does nothing when no control inside has the focus; the block after it
            // covers that case.
            DialogAccess::FollowFocus(*this, ui::GetFocus() ? ui::GetFocus() : m_hWnd);
            if (!IsInside(m_hWnd, ui::GetFocus()) || ui::GetFocus() == m_hWnd) {
                // No focus inside yet: the look goes to the new default at once.
                HWND want = ui::GetDlgItem(m_hWnd, int(m_defId));
                if (want != m_defShown) {
                    if (m_defShown && ui::IsWindow(m_defShown))
                        ui::SendMessage(m_defShown, dlg::kBmSetStyle, dlg::kBsPushButton, 1);
                    m_defShown = want;
                    if (want && dlg::IsPushButtonCode(dlg::DlgCode(want)))
                        ui::SendMessage(want, dlg::kBmSetStyle, dlg::kBsDefPushButton, 1);
                }
            }
            return 1;
        case WM_NEXTDLGCTL: {
            HWND target = 0;
            if (LOWORD(std::uint32_t(lParam))) {
                target = HWND(wParam);
            } else {
                HWND from = ui::GetFocus();
                // From outside the dialog the search starts over at the first or last tab item. A
                // target that is not inside the dialog is ignored.
                if (!IsInside(m_hWnd, from)) from = 0;
                target = GetNextDlgTabItem(m_hWnd, from, wParam != 0);
            }
            if (target && IsInside(m_hWnd, target)) dlg::SetDlgFocus(m_hWnd, target);
            return 0;
        }
        case WM_ACTIVATE:
            // The focus is remembered on the way out and restored on the way in. WM_SHOWWINDOW
            // does the same saving when the dialog is hidden.
            if (LOWORD(std::uint32_t(wParam)) == WA_INACTIVE) {
                const HWND f = ui::GetFocus();
                if (f && ui::IsChild(m_hWnd, f)) m_lastFocus = f;
            } else {
                DialogAccess::RestoreFocus(*this);
            }
            return 0;
        case WM_SETFOCUS:
            DialogAccess::RestoreFocus(*this);
            return 0;
        case WM_SHOWWINDOW:
            if (!wParam) {
                const HWND f = ui::GetFocus();
                if (f && ui::IsChild(m_hWnd, f)) m_lastFocus = f;
            }
            break;
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORMSGBOX:
            // wParam carries a pointer to a DC object here, not a device context handle. The
            // result is a colour index plus one, the same form as the class brush.
            if (auto* dc = reinterpret_cast<DC*>(wParam)) {
                dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
                dc->SetBkColor(GetSysColor(COLOR_3DFACE));
            }
            return LRESULT(COLOR_3DFACE + 1);
        case WM_INITDIALOG:
            return 1;
        default:
            break;
    }
    return Window::DefWindowProc(message, wParam, lParam);
}

namespace dlg {
// The navigation code tells the dialog object where the focus went.
void NoteFocus(HWND dlgHwnd, HWND focus) {
    // A handle without a permanent window object, or one whose object is not a Dialog, is ignored.
    if (auto* d = dynamic_cast<Dialog*>(Window::FromHandlePermanent(dlgHwnd))) {
        DialogAccess::FollowFocus(*d, focus);
    }
}
}  // namespace dlg

}  // namespace ui
