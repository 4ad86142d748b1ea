// The keyboard wizard window: layout, the key protocol, pin and close, and the focus timer.
#include "formula_manager/keyboard_wizard_window.h"

#include "base/text.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/library_pictures.h"
#include "formula_manager/manager_ids.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/system.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Runs a small popup in which typed text filters a list and Enter picks an entry, with focus
// passing between the edit box, the list and the host window. The edit box offers most key presses
// to its parent through kMsgWizardKey, and OnWizardKey decides whether they edit text, move in the
// list, choose or dismiss. Text changes reach the list as EN_CHANGE or directly from TypeFromList.
// The style_ bits are shared state: the pinned bit stops Place and the timer's focus check, and
// keeps the window up after Enter or Escape. CreateWizard must succeed before the other calls have
// child windows to work on.
enum WizardControl : int { kIdWizardList = 101, kIdWizardEdit = 102, kIdPin = 103, kIdClose = 104 };
constexpr int kCaptionHeight = 15;
constexpr int kButtonSize = 15;
constexpr int kEditHeight = 22;
constexpr std::uintptr_t kTimerId = 1;
// OnTimer polls at this interval, so a loss of focus or a minimized parent can go unnoticed for up
// to 800 ms.
constexpr UINT kTimerMs = 800;

// Leaves focus where it is when no host window is set or its handle no longer names a window.
void FocusHost() {
    if (HWND host = GetHostWindow(); host != 0 && ui::IsWindow(host)) ui::SetFocus(host);
}

}  // namespace

// The scan runs forward because a trail byte can also be below 0x80, so the last byte alone does
// not show where its character starts. For bytes 41 D6 D0, last goes 0 then 1, and erase(1) leaves
// 41. A lead byte with nothing after it counts as one character.
void RemoveLastCharacter(std::string* text) {
    if (text->empty()) return;
    // Walk from the start: a lead byte of 0x80 or above takes the byte after it with it.
    size_t last = 0;
    for (size_t i = 0; i < text->size();) {
        last = i;
        i += (static_cast<unsigned char>((*text)[i]) >= 0x80 && i + 1 < text->size()) ? 2 : 1;
    }
    text->erase(last);
}

// --- CInPlaceEdit ---

void CInPlaceEdit::Enter() {
    // The text is saved before the box is cleared, because hiding the wizard also empties the box;
    // entered() still returns it afterwards.
    entered_ = GetWindowText();
    SetWindowText("");
}

// Caret keys and Delete go straight to the edit control, Backspace is handled here, and other keys
// are first offered to the wizard. The cast below relies on the parent being a CWndKeyboard.
LRESULT CInPlaceEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    Window* wizard = GetParent();
    if (message == WM_KEYDOWN && wizard != nullptr) {
        switch (wParam) {
            case VK_END:
            case VK_HOME:
            case VK_LEFT:
            case VK_RIGHT:
            case VK_DELETE:
                return Edit::WindowProc(message, wParam, lParam);
            case VK_BACK: {
                std::string text = GetWindowText();
                // Backspace in an empty box dismisses the wizard and gives focus to the result
                // window, if that still exists.
                if (text.empty()) {
                    static_cast<CWndKeyboard*>(wizard)->ShowWizard(SW_HIDE);
                    HWND result = GetWizardResultWindow();
                    if (result != 0 && ui::IsWindow(result)) ui::SetFocus(result);
                    return 0;
                }
                // A whole character goes, never half of a double-byte one.
                RemoveLastCharacter(&text);
                SetWindowText(text);
                // Replacing the whole text loses the caret position, so it is put back at the end.
                SetSel(int(text.size()), int(text.size()));
                wizard->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_CHANGE),
                                    LPARAM(m_hWnd));
                return 0;
            }
            default:
                // A nonzero reply lets the edit control process the key itself; zero swallows it.
                // Enter is swallowed whatever the reply.
                if (wizard->SendMessage(kMsgWizardKey, wParam, PackPtr(this)) != 0 &&
                    wParam != VK_RETURN) {
                    return Edit::WindowProc(message, wParam, lParam);
                }
                // The WM_CHAR already queued for Enter is removed, so it is not delivered after
                // the choice has been made.
                if (wParam == VK_RETURN) {
                    MSG next;
                    ui::PeekMessage(&next, m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE);
                }
                return 0;
        }
    }
    // Both keys were dealt with as WM_KEYDOWN; passing their characters on would make the control
    // act on them a second time.
    if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_BACK)) return 0;
    return Edit::WindowProc(message, wParam, lParam);
}

// --- CWndKeyboard ---

CWndKeyboard::CWndKeyboard() = default;

// DestroyWindow sends WM_DESTROY, which calls list_.Stop() again, so Stop must tolerate repeated
// calls.
CWndKeyboard::~CWndKeyboard() {
    list_.Stop();
    if (GetSafeHwnd() != 0) DestroyWindow();
}

bool CWndKeyboard::CreateWizard(HWND host) {
    if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, "键盘精灵", WS_POPUP | WS_BORDER | WS_THICKFRAME, 0, 0,
                  0, 0, host, 0)) {
        return false;
    }
    style_ |= kWizardLayout | kWizardTimerOnly;
    {
        // The bitmap calls stay inside this scope, as they do in ShowPinFace, so that
        // LibraryResources is in effect while they run.
        ResourceScope resources(LibraryResources());
        pin_.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, Rect(0, 0, 14, 14), this, kIdPin);
        pin_.SetBitmaps(kBmpWizardUnpinned);
        pin_.SetTooltipText("总是显示");
        close_.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, Rect(0, 0, 15, 15), this, kIdClose);
        close_.SetBitmaps(kBmpWizardClose);
        close_.SetTooltipText("关闭");
    }
    list_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
                     LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_TABSTOP,
                 Rect(0, 0, 10, 10), this, kIdWizardList);
    edit_.CreateEx(WS_EX_CLIENTEDGE, WC_EDIT, "",
                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_WANTRETURN | ES_AUTOHSCROLL | ES_UPPERCASE,
                   Rect(0, 0, 10, 10), this, kIdWizardEdit);
    edit_.SendMessage(EM_LIMITTEXT, 8);
    const Size preferred = list_.GetPreferredSize();
    // The list's preferred size sets the window size, with the caption strip and edit row added to
    // its height.
    SetWindowPos(nullptr, 0, 0, preferred.cx + 4, kCaptionHeight + preferred.cy + kEditHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    SetTimer(kTimerId, kTimerMs, nullptr);
    ShowWindow(SW_HIDE);
    return true;
}

// Stacks caption strip, list and edit box. With a client height of 200, the list covers 15 to 178
// and the edit box 179 to 200, leaving a one-pixel gap. The clamp keeps the list height from going
// negative in a very short window.
void CWndKeyboard::Layout() {
    Rect client;
    GetClientRect(&client);
    list_.MoveWindow(0, kCaptionHeight, client.Width(),
                     std::max(0, client.Height() - kCaptionHeight - kEditHeight));
    edit_.MoveWindow(0, client.Height() - kEditHeight + 1, client.Width(), kEditHeight - 1);
    pin_.MoveWindow(0, 0, 14, 14);
    close_.MoveWindow(client.Width() - kButtonSize, 0, kButtonSize, kButtonSize);
}

void CWndKeyboard::ShowPinFace() {
    ResourceScope resources(LibraryResources());
    pin_.SetBitmaps((style_ & kWizardPinned) ? kBmpWizardPinned : kBmpWizardUnpinned);
    pin_.Invalidate();
}

void CWndKeyboard::Paint() {
    PaintDC dc(m_hWnd);
    Rect client;
    GetClientRect(&client);
    Rect strip(kButtonSize, 0, client.Width() - kButtonSize, kCaptionHeight);
    dc.FillSolidRect(Rect(0, 0, client.Width(), kCaptionHeight), GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 255));
    HGDIOBJ old = dc.SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    strip.OffsetRect(0, -1);
    dc.DrawText("键盘精灵", &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The previous font goes back before the PaintDC is released at the end of the function.
    dc.SelectObject(old);
}

// Returns 1 only when visibility changes. A hide request empties the edit box even if the window
// is already hidden, so the next showing starts blank.
int CWndKeyboard::ShowWizard(int show) {
    const bool visible = IsWindowVisible();
    if (show == SW_HIDE) {
        edit_.SetWindowText("");
        if (!visible) return 0;
    } else if (visible) {
        return 0;
    }
    ShowWindow(show);
    return 1;
}

// Unpinning hides the window and so clears the typed text; pinning leaves both alone.
void CWndKeyboard::TogglePin() {
    if (style_ & kWizardPinned) {
        style_ &= ~kWizardPinned;
        ShowWizard(SW_HIDE);
    } else {
        style_ |= kWizardPinned;
    }
    ShowPinFace();
    edit_.SetFocus();
}

// Each anchor bit keeps one edge of rect and takes the window's current size from there: 1 left, 2
// top, 4 right, 8 bottom. An axis with no bit takes its extent from rect. For a 180 by 250 window,
// anchor 12 and rect (300, 400, 500, 420) give (320, 170, 500, 420). A pinned window stays put,
// and a rect starting at 0,0 is ignored.
void CWndKeyboard::Place(const Rect& rect, uint16_t anchor) {
    if (style_ & kWizardPinned) return;
    if (rect.left == 0 && rect.top == 0) return;
    Rect now;
    GetWindowRect(&now);
    const int w = now.Width(), h = now.Height();
    Rect r = rect;
    if (anchor & 1) {
        r.right = r.left + w;
        if (r.left < 0) r = Rect(0, r.top, w, r.bottom);
    }
    if (anchor & 2) r.bottom = r.top + h;
    if (anchor & 4) {
        r.left = r.right - w;
        // A left edge below zero is moved to 0 with the width kept: right 100 and width 180 give
        // -80, which becomes 0 to 180.
        if (r.left < 0) r = Rect(0, r.top, w, r.bottom);
    }
    if (anchor & 8) {
        r.top = r.bottom - h;
        if (r.top < 0) r = Rect(r.left, 0, r.right, h);
    }
    if (r != now) MoveWindow(r);
}

// Applies a character to the edit box's text while focus is elsewhere, then moves focus there so
// that typing continues in the box.
void CWndKeyboard::TypeFromList(WPARAM code) {
    std::string text = edit_.GetWindowText();
    if (code == VK_BACK) {
        RemoveLastCharacter(&text);
    } else if (code > 127) {
        // A double-byte character arrives as two codes. The first is held in pendingLead_ and
        // nothing changes on screen; the second completes the pair, and -1 marks that none is
        // waiting.
        if (pendingLead_ < 0) {
            pendingLead_ = int(code & 0xFF);
            return;
        }
        text += char(pendingLead_);
        text += char(code & 0xFF);
        pendingLead_ = -1;
    } else {
        text += base::ToUpperText(std::string(1, char(code)));
    }
    edit_.SetWindowText(text);
    edit_.SetFocus();
    edit_.SetSel(int(text.size()), int(text.size()));
    list_.SetSearchText(text);
}

// For keys from the edit box, the result tells it whether to process the key itself. Keys from
// elsewhere take the second switch, where ordinary characters are added to the text by
// TypeFromList.
LRESULT CWndKeyboard::OnWizardKey(WPARAM key, HWND from) {
    const bool fromEdit = from == edit_.GetSafeHwnd();
    if (key == VK_ESCAPE) {
        edit_.SetWindowText("");
        // Focus leaves before the window is hidden; a pinned wizard stays visible and takes it
        // back.
        FocusHost();
        if (style_ & kWizardPinned) edit_.SetFocus();
        else ShowWizard(SW_HIDE);
        return 1;
    }
    if (fromEdit) {
        switch (key) {
            case VK_RETURN:
                edit_.Enter();
                if (!(style_ & kWizardPinned)) ShowWizard(SW_HIDE);
                list_.Choose(edit_.entered());
                return 1;
            case VK_PRIOR:
            case VK_NEXT:
            case VK_UP:
            case VK_DOWN:
                if (list_.GetCount() == 0) return 0;
                list_.SetFocus();
                // The key is replayed to the list so that the first press already moves the
                // selection, and the zero result keeps the edit box from acting on it too.
                list_.SendMessage(WM_KEYDOWN, key, 0);
                return 0;
            default:
                return 1;
        }
    }
    switch (key) {
        case VK_RETURN: {
            // The text is read before Enter() clears the box, and is chosen only after an unpinned
            // wizard has been hidden.
            std::string entered = edit_.GetWindowText();
            edit_.Enter();
            if (!(style_ & kWizardPinned)) ShowWizard(SW_HIDE);
            list_.Choose(entered);
            return 1;
        }
        case 10:
        case 11:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_UP:
        case VK_DOWN:
            return 0;
        case VK_LEFT:
        case VK_RIGHT:
            edit_.SetFocus();
            return 0;
        default:
            TypeFromList(key);
            return 1;
    }
}

void CWndKeyboard::OnTimer() {
    if (!IsWindowVisible()) return;
    if (Window* parent = GetParent(); parent != nullptr && parent->IsIconic()) {
        ShowWizard(SW_HIDE);
        FocusHost();
        return;
    }
    if ((style_ & kWizardLayout) && (style_ & kWizardHideOnLeave) && !(style_ & kWizardPinned)) {
        // Focus on the wizard or one of its four children counts as still inside. A null focus
        // matches none of them, so it counts as having left.
        const HWND focus = ui::GetFocus();
        if (focus != m_hWnd && focus != list_.GetSafeHwnd() && focus != edit_.GetSafeHwnd() &&
            focus != pin_.GetSafeHwnd() && focus != close_.GetSafeHwnd()) {
            ShowWizard(SW_HIDE);
        }
    }
}

LRESULT CWndKeyboard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kMsgWizardKey:
            return OnWizardKey(wParam, UnpackPtr<Window>(lParam) ? UnpackPtr<Window>(lParam)->GetSafeHwnd() : 0);
        case WM_SIZE:
            Layout();
            return 0;
        case WM_DRAWITEM:
            if (auto* item = UnpackPtr<DRAWITEMSTRUCT>(lParam); item != nullptr) {
                if (item->CtlID != UINT(kIdWizardList)) break;  // the buttons draw themselves
                list_.DrawRow(item);
                return 1;
            }
            break;
        case WM_MEASUREITEM:
            // Matching on the control id matters because a fixed-height owner-drawn list asks for
            // its row height while it is still being created.
            if (auto* item = UnpackPtr<MEASUREITEMSTRUCT>(lParam);
                item != nullptr && item->CtlID == UINT(kIdWizardList)) {
                list_.MeasureRow(item);
                return 1;
            }
            break;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_TIMER:
            if (wParam == kTimerId) OnTimer();
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kIdPin) {
                TogglePin();
                return 0;
            }
            if (LOWORD(wParam) == kIdClose) {
                ShowWizard(SW_HIDE);
                FocusHost();
                // Closing also unpins, so the next showing can be positioned by Place again.
                style_ &= ~kWizardPinned;
                ShowPinFace();
                return 0;
            }
            if (LOWORD(wParam) == kIdWizardEdit && HIWORD(wParam) == EN_CHANGE) {
                // Each edit notification refreshes the search, including the one the Backspace
                // handler sends itself.
                list_.SetSearchText(edit_.GetWindowText());
                return 0;
            }
            break;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                if (style_ & kWizardPinned) {
                    edit_.SetWindowText("");
                    edit_.SetFocus();
                } else {
                    FocusHost();
                    ShowWizard(SW_HIDE);
                }
                return 0;
            }
            break;
        case WM_CHAR:
            // Characters that reach the wizard window itself are treated as if typed in the list,
            // so they still end up in the edit box.
            OnWizardKey(wParam, list_.GetSafeHwnd());
            return 0;
        case WM_LBUTTONDOWN:
            // The whole client area moves the window, as its caption would.
        {
            Point screen(short(LOWORD(lParam)), short(HIWORD(lParam)));
            // WM_NCLBUTTONDOWN carries screen coordinates, while the click arrives in client ones.
            ClientToScreen(&screen);
            PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
            return 0;
        }
        case WM_DESTROY:
            // The timer is killed while the window handle is still valid, and the message then
            // continues to the base class.
            KillTimer(kTimerId);
            list_.Stop();
            break;
        default:
            break;
    }
    return Window::WindowProc(message, wParam, lParam);
}
