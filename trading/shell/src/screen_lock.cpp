/*
 * Puts a maximised, topmost dialog in front of the trading window until the login password is
 * entered again. Open creates and maximises it, and the size message that follows places the
 * controls. A correct password notifies the listener and destroys the dialog, while leaving
 * destroys it and asks the parent to close. The soft keyboard is a separate window tracked by
 * keyboard_, so moving or ending the dialog closes it too.
 */
#include "trading/shell/screen_lock.h"

#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"

namespace trading::shell {

namespace {

constexpr ui::UINT kLockTemplate = 178;

ui::DialogTemplate LockTemplate() {
    ui::DialogTemplate t =
        ShellTemplate(kLockTemplate, "", ui::WS_POPUP | ui::DS_SETFONT, 300, 200);
    // Every item starts at 0,0 because OnSize computes the real positions; only the widths and
    // heights given here count.
    t.items = {
        ui::LText("请输入登录密码解锁：", kLockPrompt, 0, 0, 90, 10),
        ui::EditText(kLockPassword, 0, 0, 80, 13, ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
        ui::PushButton("......", kLockKeyboard, 0, 0, 22, 13),
        ui::DefPushButton("确定", ui::IDOK, 0, 0, 36, 13),
        ui::PushButton("退出", ui::IDCANCEL, 0, 0, 36, 13, 0, ui::WS_VISIBLE),
        ui::PushButton("_", kLockMinimise, 0, 0, 14, 12),
    };
    return t;
}

}  // namespace

BEGIN_MESSAGE_MAP(CUnlock, CBaseDialog)
ON_COMMAND(ui::IDCANCEL, OnLeave)
ON_COMMAND(kLockMinimise, OnMinimise)
ON_COMMAND(kLockKeyboard, OnKeyboard)
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_PAINT()
ON_MESSAGE(kKeyboardClosedMessage, OnKeyboardClosed)
END_MESSAGE_MAP()

namespace {
constexpr ui::COLORREF kLockBackground = ui::RGB(0xD8, 0xE0, 0xEC);
}  // namespace

bool CUnlock::Open(ui::Window* parent) {
    SetBackgroundColor(kLockBackground);
    if (!CreateIndirect(LockTemplate(), parent)) return false;
    ShowWindow(ui::SW_SHOWMAXIMIZED);
    return true;
}

bool CUnlock::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    password_.SubclassDlgItem(kLockPassword, this);
    password_.SetFilter(FilterMode::kAny, 16);
    password_.SetLimitText(16);
    GetDlgItem(ui::IDCANCEL)->ShowWindow(ui::SW_SHOW);
    // The two flags make the zero position and size ignored, so this changes just the stacking
    // order.
    ui::SetWindowPos(m_hWnd, ui::HWND_TOPMOST, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
    return true;
}

void CUnlock::OnSize(ui::UINT, int cx, int cy) {
    ui::Window* prompt = GetDlgItem(kLockPrompt);
    // A size message can arrive before the controls exist, and then there is nothing to place.
    if (!prompt) return;
    auto sizeOf = [](ui::Window* w) {
        ui::Rect r;
        w->GetWindowRect(&r);
        return r;
    };
    const ui::Rect pr = sizeOf(prompt);
    // With a client 1000 wide and a prompt 200 wide, x0 is 400. The row below starts at the same x
    // and advances by each control's width plus 2.
    const int x0 = (cx - pr.Width()) / 2;
    const int y0 = (cy - pr.Height()) / 2 - 50;
    prompt->SetWindowPos(nullptr, x0, y0, 0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER);
    int x = x0;
    const int y1 = y0 + pr.Height() + 10;
    for (int id : {int(kLockPassword), int(kLockKeyboard), int(ui::IDOK), int(ui::IDCANCEL)}) {
        ui::Window* w = GetDlgItem(id);
        const ui::Rect r = sizeOf(w);
        w->SetWindowPos(nullptr, x, y1, 0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER);
        x += r.Width() + 2;
    }
    ui::Window* minimise = GetDlgItem(kLockMinimise);
    minimise->SetWindowPos(nullptr, cx - sizeOf(minimise).Width() - 3, 3, 0, 0,
                           ui::SWP_NOSIZE | ui::SWP_NOZORDER);
    Default();
}

void CUnlock::OnOK() {
    const std::string typed = GetDlgItemText(kLockPassword);
    // Zero means the password matches. Any other result keeps the dialog open for another try.
    if (SessionManager().CheckPassword(typed) != 0) {
        ui::MessageBox(m_hWnd, "密码错误!", "", ui::MB_OK);
        return;
    }
    keyboard_.Close();
    if (listener_) listener_->OnUnlock();
    DestroyWindow();
}

void CUnlock::OnLeave() {
    if (ui::MessageBox(m_hWnd, "确认退出交易？", "系统退出提示",
                       ui::MB_YESNO | ui::MB_ICONINFORMATION) != ui::IDYES)
        return;
    // The parent must be read before DestroyWindow, after which m_hWnd no longer names a window.
    // WM_CLOSE is posted, not sent, so the parent handles it after this handler has returned.
    const ui::HWND parent = ui::GetParent(m_hWnd);
    keyboard_.Close();
    DestroyWindow();
    ui::PostMessage(parent, ui::WM_CLOSE, 0, 0);
}

void CUnlock::OnMinimise() {
    const ui::HWND parent = ui::GetParent(m_hWnd);
    if (parent) ui::ShowWindow(parent, ui::SW_MINIMIZE);
}

void CUnlock::OnMove(int, int) {
    // The keyboard is positioned under the edit once, when it opens, so it would stay behind if
    // the dialog moved.
    keyboard_.Close();
    Default();
}

void CUnlock::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, kLockBackground);
}

ui::LRESULT CUnlock::OnKeyboardClosed(ui::WPARAM, ui::LPARAM) {
    // The keyboard sends this message just before it destroys itself, so the slot drops the handle
    // instead of closing the window again.
    keyboard_.Forget();
    return 1;
}

}  // namespace trading::shell
