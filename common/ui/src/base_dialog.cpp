/*
 * Dialog base that runs its own modal loop, so one object can be shown modally, modelessly, or
 * first shown and then held in a loop by a posted message. DoModal and ShowDialog both end up in
 * RunModalLoop, which m_nFlags steers and m_nModalResult answers. Between creation and WM_DESTROY
 * the control manager has the child controls subclassed. The help glyph lies over the non-client
 * area and is brought up to date after each paint, while help clicks there look up a text by the
 * dialog's help key.
 */
#include "common/ui/base_dialog.h"

#include <ui/dc.h>
#include <ui/input.h>
#include <ui/keys.h>
#include <ui/loop.h>
#include <ui/message_queue.h>
#include <ui/resources.h>

#include "common/ui/context_help.h"
#include "common/ui/data_tip.h"
#include "common/ui/dialog_pictures.h"
#include "common/ui/help_glyph.h"

namespace {
// The wParam values of WM_SETICON.
constexpr ui::UINT kIconBig = 1;
constexpr ui::UINT kIconSmall = 0;
}  // namespace

BEGIN_MESSAGE_MAP(CTavBaseDialog, ui::Dialog)
ON_WM_NCPAINT()
ON_WM_DESTROY()
UI_WM(ui::WM_NCLBUTTONDOWN,
      self->ShowContextHelp(static_cast<ui::UINT>(c.wParam), UI_POINT_ARG(c.lParam)))
UI_WM(ui::WM_NCHITTEST, c.result = self->OnNcHitTest(UI_POINT_ARG(c.lParam)))
UI_WM(ui::WM_HELP, c.result = self->OnHelpInfo(reinterpret_cast<void*>(c.lParam)))
ON_COMMAND(ui::IDHELP, OnHelpCommand)
ON_REGISTERED_MESSAGE(g_nOpenDataTipMessage, OnOpenDataTip)
UI_WM(ui::WM_NCACTIVATE, c.result = self->OnNcActivate(c.wParam != 0))
ON_WM_PAINT()
END_MESSAGE_MAP()

CTavBaseDialog::CTavBaseDialog() { GetOpenDataTipMessage(); }

CTavBaseDialog::CTavBaseDialog(ui::UINT nIDTemplate, ui::Window* pParentWnd)
    : ui::Dialog(nIDTemplate, pParentWnd) {
    // The template id doubles as the help id. Create fills it only while it is still 0, so an id
    // set earlier wins.
    m_nIDHelp = nIDTemplate;
    GetOpenDataTipMessage();
}

CTavBaseDialog::~CTavBaseDialog() {
    if (m_hWnd && IsWindow()) m_ctrlManager.UnsubclassChildren(m_hWnd);
}

bool CTavBaseDialog::Create(ui::UINT nIDTemplate, ui::Window* pParentWnd) {
    if (!m_nIDHelp) m_nIDHelp = nIDTemplate;
    return ui::Dialog::Create(nIDTemplate, pParentWnd);
}

// Unlike Create, this leaves m_nIDHelp alone, since a template in memory brings no id.
bool CTavBaseDialog::CreateIndirect(const ui::DialogTemplate& tmpl, ui::Window* pParentWnd,
                                    void* initParam) {
    return ui::Dialog::CreateIndirect(tmpl, pParentWnd, initParam);
}

void CTavBaseDialog::InitModalIndirect(const ui::DialogTemplate& tmpl, ui::Window* pParentWnd) {
    // Keeps a copy, so the caller's template may go away before DoModal, which prefers this one to
    // the resource.
    m_indirect = std::make_unique<ui::DialogTemplate>(tmpl);
    if (pParentWnd) m_pParentWnd = pParentWnd;
}

std::string CTavBaseDialog::GetHelpKey() const { return FormatHelpKey(m_nIDHelp); }

int CTavBaseDialog::RunModalLoop(ui::UINT flags) {
    bool idle = true;
    long idleCount = 0;
    bool showOnIdle = (flags & ui::MLF_SHOWONIDLE) && !(GetStyle() & ui::WS_VISIBLE);
    const ui::HWND parent = ui::GetParent(m_hWnd);
    m_nFlags |= ui::WF_MODALLOOP | ui::WF_CONTINUEMODAL;
    // Kept in a local because a handler may destroy the window during dispatch; the test after
    // dispatch needs the handle it had.
    const ui::HWND self = m_hWnd;
    auto show = [&] {
        ShowWindow(ui::SW_SHOWNORMAL);
        UpdateWindow();
        showOnIdle = false;
    };
    try {
        for (;;) {
            ui::MSG msg;
            // Idle work runs only while the queue is empty and ends when WM_KICKIDLE returns 0. If
            // the dialog answers 1, 1, 0, it gets counts 0, 1 and 2, and then the loop blocks in
            // GetMessage. The parent hears WM_ENTERIDLE just at count 0.
            while (idle && !ui::PeekMessage(&msg, 0, 0, 0, ui::PM_NOREMOVE)) {
                if (showOnIdle) show();
                if (!(flags & ui::MLF_NOIDLEMSG) && parent && idleCount == 0)
                    ui::SendMessage(parent, ui::WM_ENTERIDLE, ui::MSGF_DIALOGBOX, ui::LPARAM(self));
                if ((flags & ui::MLF_NOKICKIDLE) ||
                    !SendMessage(ui::WM_KICKIDLE, ui::MSGF_DIALOGBOX, idleCount++))
                    idle = false;
            }
            bool leave = false;
            do {
                if (!ui::GetMessage(&msg, 0, 0, 0)) {
                    // Posts the quit again so that the enclosing message loop ends too; -1 is
                    // returned whatever m_nModalResult holds.
                    ui::PostQuitMessage(0);
                    m_nFlags &= ~(ui::WF_MODALLOOP | ui::WF_CONTINUEMODAL);
                    return -1;
                }
                if (!ui::WalkPreTranslate(&msg)) {
                    ui::TranslateMessage(&msg);
                    ui::DispatchMessage(&msg);
                }
                if (!ui::IsWindow(self)) {
                    leave = true;
                    break;
                }
                // A busy queue may never reach the idle phase, so these messages also bring up a
                // dialog still waiting to be shown.
                if (showOnIdle &&
                    (msg.message == ui::WM_SYSTIMER || msg.message == ui::WM_SYSKEYDOWN))
                    show();
                if (!ContinueModal()) {
                    leave = true;
                    break;
                }
                // A message that counts as real input or work starts a new idle round from 0.
                if (!ui::IsIdleMessage(&msg)) {
                    idle = true;
                    idleCount = 0;
                }
            } while (ui::PeekMessage(&msg, 0, 0, 0, ui::PM_NOREMOVE));
            if (leave) break;
        }
    } catch (...) {
        // A handler's exception ends the loop with the result as it stands.
    }
    m_nFlags &= ~(ui::WF_MODALLOOP | ui::WF_CONTINUEMODAL);
    return m_nModalResult;
}

int CTavBaseDialog::DoModal() {
    const ui::DialogTemplate* tmpl =
        m_indirect ? m_indirect.get() : ui::FindDialogTemplate(m_nIDTemplate);
    // -1 also answers a call on a dialog whose window already exists.
    if (!tmpl || m_hWnd) return -1;
    const ui::DialogTemplate copy = *tmpl;
    const ui::HWND owner = FindModalOwner();
    bool reenable = false;
    // Only an owner that was enabled is disabled and later enabled again; one that somebody else
    // had disabled stays so.
    if (owner && ui::IsWindowEnabled(owner)) {
        ui::EnableWindow(owner, false);
        reenable = true;
    }
    m_nModalResult = -1;
    m_nFlags |= ui::WF_CONTINUEMODAL;
    try {
        // The continue flag is set before creation, so a dialog that clears it while being created
        // never enters the loop.
        if (CreateFromTemplate(copy, owner, nullptr) && (m_nFlags & ui::WF_CONTINUEMODAL)) {
            ui::UINT flags = ui::MLF_SHOWONIDLE;
            if (copy.style & ui::DS_NOIDLEMSG) flags |= ui::MLF_NOIDLEMSG;
            RunModalLoop(flags);
        }
        if (m_hWnd && IsWindow())
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         ui::SWP_HIDEWINDOW | ui::SWP_NOSIZE | ui::SWP_NOMOVE | ui::SWP_NOACTIVATE |
                             ui::SWP_NOZORDER);
    } catch (...) {
        // RunModalLoop catches what its handlers throw, so this covers creation and hiding.
        m_nModalResult = -1;
    }
    m_nFlags &= ~(ui::WF_CONTINUEMODAL | ui::WF_MODALLOOP);
    const ui::HWND self = m_hWnd;
    // The owner must be enabled before the dialog is destroyed; a disabled window can't take the
    // activation, which would pass to some other window.
    if (reenable && ui::IsWindow(owner)) ui::EnableWindow(owner, true);
    if (owner && ui::IsWindow(owner) && self && ui::GetActiveWindow() == self)
        ui::SetActiveWindow(owner);
    if (self && ui::IsWindow(self)) ui::DestroyWindow(self);
    return m_nModalResult;
}

int CTavBaseDialog::ShowDialog(int code) {
    // Without a window the code is ignored and the dialog runs modally, returning its result; the
    // other paths return 0.
    if (!m_hWnd || !IsWindow()) {
        m_nFlags = ui::WF_CONTINUEMODAL;
        return DoModal();
    }
    switch (code) {
        case kShowDialogCancel:
            m_bEndedByShowDialog = true;
            if (m_nFlags & ui::WF_CONTINUEMODAL)
                EndModalLoop(ui::IDCANCEL);
            else
                EndDialog(ui::IDCANCEL);
            return 0;
        case kShowDialogOK:
            m_bEndedByShowDialog = true;
            EndModalLoop(ui::IDOK);
            return 0;
        case ui::SW_HIDE:
        case ui::SW_MINIMIZE:
            m_nFlags &= ~(ui::WF_MODALLOOP | ui::WF_CONTINUEMODAL);
            ShowWindow(code);
            return 0;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            try {
                m_nFlags = ui::WF_CONTINUEMODAL;
                m_nModalResult = -1;
                ShowWindow(code);
                m_nFlags &= ~(ui::WF_MODALLOOP | ui::WF_CONTINUEMODAL);
                const ui::UINT message = GetOpenDataTipMessage();
                // Posted, so ShowDialog returns before the loop starts. The message number as
                // wParam tells OnOpenDataTip to run the loop, and lParam carries the loop flags.
                PostMessage(message, message, ui::MLF_NOIDLEMSG | ui::MLF_SHOWONIDLE);
                SetFocus();
            } catch (...) {
            }
            if (m_bEndedByShowDialog && m_hWnd && IsWindow()) DestroyWindow();
            return 0;
        default:
            return 0;
    }
}

// Ignores its argument and leaves m_nModalResult as it stands.
void CTavBaseDialog::LeaveModalLoop(int) {
    m_nFlags = 0;
    if (m_hWnd && IsWindow()) SendMessage(ui::WM_NULL);
}

// Serves two requests: with its own number as wParam it runs the modal loop and returns only when
// that ends; otherwise lParam is a packed string pointer that receives the help key, and returning
// it shows the request was answered.
ui::LRESULT CTavBaseDialog::OnOpenDataTip(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (wParam == GetOpenDataTipMessage()) {
        RunModalLoop(ui::UINT(lParam));
        return 0;
    }
    if (!lParam) return 0;
    *ui::UnpackPtr<std::string>(lParam) = GetHelpKey();
    return lParam;
}

bool CTavBaseDialog::PreTranslateMessage(ui::MSG* pMsg) {
    const bool f1 = pMsg->message == ui::WM_KEYF1 ||
                    (pMsg->message == ui::WM_KEYDOWN && pMsg->wParam == ui::VK_F1);
    // F1 is swallowed unless Shift is down, which the high bit of the key state tells.
    if (f1 && !(ui::GetKeyState(ui::VK_SHIFT) & 0x8000)) return true;
    if (m_hAccel && pMsg->message >= ui::WM_KEYDOWN && pMsg->message <= 0x109 &&
        ui::TranslateAccelerator(m_hWnd, m_hAccel, pMsg))
        return true;
    return ui::Dialog::PreTranslateMessage(pMsg);
}

bool CTavBaseDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    const ui::HICON icon = ui::LoadIcon(ui::GetResourceHandle(), kIconDialog);
    SendMessage(ui::WM_SETICON, kIconBig, ui::LPARAM(icon));
    SendMessage(ui::WM_SETICON, kIconSmall, ui::LPARAM(icon));
    m_ctrlManager.SubclassChildren(m_hWnd);
    UpdateHelpGlyph();
    return true;
}

void CTavBaseDialog::OnDestroy() {
    // WM_DESTROY reaches the dialog before its children are destroyed, so they can still be
    // released here.
    m_ctrlManager.UnsubclassChildren(m_hWnd);
    DataTipRequest hide;
    hide.hide = 1;
    ShowDataTip(hide);
    ui::Dialog::OnDestroy();
}

void CTavBaseDialog::OnOK() {
    // A nonzero flag marks a modeless dialog, which has to be destroyed, as there is no modal loop
    // to end.
    if (m_pModelessFlag && *m_pModelessFlag)
        DestroyWindow();
    else
        ui::Dialog::OnOK();
}

void CTavBaseDialog::OnCancel() {
    OnBeforeCancel();
    if (m_pModelessFlag && *m_pModelessFlag)
        DestroyWindow();
    else
        ui::Dialog::OnCancel();
}

void CTavBaseDialog::PostNcDestroy() {
    // The hook comes first, while the glyph and the object still exist.
    OnFinalDestroy();
    m_helpGlyph.reset();
    if (m_pModelessFlag && *m_pModelessFlag) {
        *m_pModelessFlag = 0;
        // A modeless dialog must therefore be allocated with new, and nothing may touch it
        // afterwards; the flag is already 0 for its holder.
        delete this;
    }
}

bool CTavBaseDialog::OnHelpInfo(void*) { return true; }
void CTavBaseDialog::OnHelpCommand() {}
ui::LRESULT CTavBaseDialog::OnNcHitTest(ui::Point) { return Default(); }
void CTavBaseDialog::OnFinalDestroy() {}
void CTavBaseDialog::OnBeforeCancel() {}

void CTavBaseDialog::ShowContextHelp(ui::UINT hitCode, ui::Point screen) {
    const bool contextHelp = (GetExStyle() & ui::WS_EX_CONTEXTHELP) != 0;
    // Other clicks need the default handling, which moves, sizes and closes the window.
    if (!IsHelpClick(m_hWnd, int(hitCode), screen, contextHelp)) {
        Default();
        return;
    }
    const std::string key = QueryHelpKey(m_hWnd);
    if (key.empty()) return;
    ShowContextHelpTip(screen, LookupHelpFileEntry(HelpIdFilePath(), "[" + key + "]"));
}

void CTavBaseDialog::UpdateHelpGlyph() {
    if (!m_hWnd) return;
    // WantsHelpGlyph is asked only until a glyph exists; after that the glyph is just updated.
    if (!m_helpGlyph) {
        if (!WantsHelpGlyph(m_hWnd)) return;
        m_helpGlyph = std::make_unique<CHelpGlyph>();
    }
    m_helpGlyph->Update(this);
}

void CTavBaseDialog::OnNcPaint() {
    // The default paints the frame first; the other way round it would cover the glyph.
    Default();
    UpdateHelpGlyph();
}

bool CTavBaseDialog::OnNcActivate(bool) {
    OnNcPaint();
    // True lets the activation change go ahead; false would block a deactivation.
    return true;
}

// The PaintDC draws nothing but validates the update region; without it WM_PAINT would keep
// coming.
void CTavBaseDialog::OnPaint() {
    { ui::PaintDC dc(m_hWnd); }
    UpdateHelpGlyph();
}
