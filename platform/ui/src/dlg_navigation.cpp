// The dialog manager's keys: Tab order, arrow groups, mnemonics, Enter and Esc, and the focus
// moves they make.
#include <cctype>
#include <vector>

#include "dlg_internal.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"

namespace ui {

namespace dlg {

void NoteFocus(HWND dlgHwnd, HWND focus);  // dlg_dialog.cpp
void SetDlgFocus(HWND dlg, HWND ctl);

namespace {

// A child window whose own controls take part in the dialog's navigation.
bool IsControlParent(HWND h) { return (GetWindowExStyle(h) & WS_EX_CONTROLPARENT) != 0; }

// Visible and enabled by its own bits and those of its parents up to (not including) dlg, so
// that a dialog still hidden (during WM_INITDIALOG) has its tab stops.
bool Usable(HWND dlg, HWND h) {
    for (HWND w = h; w && w != dlg; w = GetParent(w)) {
        const std::uint32_t s = GetWindowStyle(w);
        if (!(s & WS_VISIBLE) || (s & WS_DISABLED)) return false;
        if (!(s & WS_CHILD)) return false;
    }
    return true;
}

// The controls of a dialog in navigation order: children in z-order, control parents entered.
void Flatten(HWND parent, std::vector<HWND>* out) {
    for (HWND h : GetChildWindows(parent, false)) {
        if (IsControlParent(h)) {
            Flatten(h, out);
        } else {
            out->push_back(h);
        }
    }
}

// The group around ctl among its siblings: [first, last] in z-order.
std::vector<HWND> GroupOf(HWND ctl) {
    const HWND parent = GetParent(ctl);
    const std::vector<HWND> kids = GetChildWindows(parent, false);
    int at = -1;
    for (int i = 0; i < int(kids.size()); ++i) {
        if (kids[i] == ctl) at = i;
    }
    if (at < 0) return {ctl};
    int start = at;
    while (start > 0 && !(GetWindowStyle(kids[start]) & WS_GROUP)) --start;
    int end = at + 1;
    while (end < int(kids.size()) && !(GetWindowStyle(kids[end]) & WS_GROUP)) ++end;
    return std::vector<HWND>(kids.begin() + start, kids.begin() + end);
}

bool IsRadio(HWND h) { return (DlgCode(h) & DLGC_RADIOBUTTON) != 0; }
bool IsChecked(HWND h) { return SendMessage(h, kBmGetCheck, 0, 0) == 1; }

// Tabbing into a radio group lands on its checked button.
HWND CheckedRadioOfGroup(HWND dlg, HWND radio) {
    if (IsChecked(radio)) return radio;
    for (HWND h : GroupOf(radio)) {
        if (Usable(dlg, h) && IsRadio(h) && IsChecked(h)) return h;
    }
    return radio;
}

bool WantsChars(LRESULT code) { return (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) != 0; }

// Acts on a mnemonic; false when no control has it.
bool DoMnemonic(HWND dlg, int ch) {
    ch = std::tolower(ch & 0xFF);
    if (!ch || ch >= 0x80) return false;
    std::vector<HWND> all;
    Flatten(dlg, &all);
    if (all.empty()) return false;
    const HWND focus = GetFocus();
    int start = 0;
    for (int i = 0; i < int(all.size()); ++i) {
        if (all[i] == focus) start = i + 1;
    }
    for (int k = 0; k < int(all.size()); ++k) {
        const int i = (start + k) % int(all.size());
        const HWND h = all[i];
        if (!Usable(dlg, h)) continue;
        const LRESULT code = DlgCode(h);
        const bool isStatic = (code & DLGC_STATIC) != 0;
        if (isStatic && !(code & DLGC_BUTTON) && (GetWindowStyle(h) & kSsNoPrefix)) continue;
        if (MnemonicOf(GetWindowText(h)) != ch) continue;
        if (isStatic) {
            // A label hands the focus to the next control that is not a label.
            for (int j = 1; j < int(all.size()); ++j) {
                const HWND n = all[(i + j) % int(all.size())];
                if (!Usable(dlg, n) || (DlgCode(n) & DLGC_STATIC)) continue;
                SetDlgFocus(dlg, IsRadio(n) ? CheckedRadioOfGroup(dlg, n) : n);
                return true;
            }
            return true;
        }
        if (IsPushButtonCode(code)) {
            SendMessage(h, kBmClick, 0, 0);
        } else if (code & DLGC_BUTTON) {
            SetDlgFocus(dlg, h);
            if (!(IsRadio(h) && IsChecked(h))) SendMessage(h, kBmClick, 0, 0);
        } else {
            SetDlgFocus(dlg, h);
        }
        return true;
    }
    return false;
}

void PressDefault(HWND dlg) {
    const std::uint32_t dw = std::uint32_t(SendMessage(dlg, DM_GETDEFID, 0, 0));
    if (HIWORD(dw) == DC_HASDEFID) {
        const int id = LOWORD(dw);
        const HWND def = GetDlgItem(dlg, id);
        if (def && !IsWindowEnabled(def)) {
            MessageBeep();
            return;
        }
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(std::uint16_t(id), kBnClicked), LPARAM(def));
        return;
    }
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, kBnClicked), LPARAM(GetDlgItem(dlg, IDOK)));
}

}  // namespace

void SetDlgFocus(HWND dlg, HWND ctl) {
    if (!ctl) return;
    SetFocus(ctl);
    if (GetFocus() != ctl) return;
    if (DlgCode(ctl) & DLGC_HASSETSEL) SendMessage(ctl, kEmSetSel, 0, LPARAM(-1));
    NoteFocus(dlg, ctl);
}

}  // namespace dlg

using namespace dlg;

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, bool previous) {
    std::vector<HWND> all;
    Flatten(dlg, &all);
    const int n = int(all.size());
    if (!n) return 0;
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (all[i] == ctl) at = i;
    }
    if (at < 0) at = previous ? 0 : n - 1;  // from the start
    for (int k = 1; k <= n; ++k) {
        const int i = previous ? (at - k + n * 2) % n : (at + k) % n;
        const HWND h = all[i];
        if (!Usable(dlg, h) || !(GetWindowStyle(h) & WS_TABSTOP)) continue;
        return IsRadio(h) ? CheckedRadioOfGroup(dlg, h) : h;
    }
    return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, bool previous) {
    if (!ctl) return GetNextDlgTabItem(dlg, 0, previous);
    const std::vector<HWND> g = GroupOf(ctl);
    const int n = int(g.size());
    int at = 0;
    for (int i = 0; i < n; ++i) {
        if (g[i] == ctl) at = i;
    }
    for (int k = 1; k < n; ++k) {
        const int i = previous ? (at - k + n * 2) % n : (at + k) % n;
        if (Usable(dlg, g[i])) return g[i];
    }
    return ctl;
}

bool IsDialogMessage(HWND dlg, MSG* msg) {
    if (!dlg || !msg || !IsWindow(dlg)) return false;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return false;
    const HWND focus = GetFocus();
    // The focus may have moved by a click: the default button follows it.
    if (focus && IsChild(dlg, focus)) NoteFocus(dlg, focus);
    switch (msg->message) {
        case WM_KEYDOWN: {
            const int vk = int(msg->wParam);
            const HWND from = (focus && IsChild(dlg, focus)) ? focus : 0;
            LRESULT code = DlgCode(msg->hwnd == dlg ? 0 : msg->hwnd, msg);
            bool wantAll = (code & DLGC_WANTALLKEYS) != 0;
            // A multi-line edit takes Enter only with ES_WANTRETURN, and never Esc.
            if (wantAll && (code & DLGC_HASSETSEL)) {
                if (vk == VK_ESCAPE) wantAll = false;
                if (vk == VK_RETURN && !(GetWindowStyle(msg->hwnd) & kEsWantReturn))
                    wantAll = false;
            }
            if (wantAll) break;
            switch (vk) {
                case VK_TAB: {
                    if (code & DLGC_WANTTAB) break;
                    if (GetKeyState(VK_CONTROL) < 0) break;  // Ctrl+Tab belongs to sheets
                    const bool back = GetKeyState(VK_SHIFT) < 0;
                    if (HWND next = GetNextDlgTabItem(dlg, from, back)) SetDlgFocus(dlg, next);
                    return true;
                }
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN: {
                    if (code & DLGC_WANTARROWS) break;
                    if (!from) return true;
                    const bool back = vk == VK_LEFT || vk == VK_UP;
                    const HWND next = GetNextDlgGroupItem(dlg, from, back);
                    if (next && next != from) {
                        SetDlgFocus(dlg, next);
                        // An arrow onto a radio button checks it, as a click would.
                        if (GetFocus() == next && IsRadio(next) && !IsChecked(next))
                            SendMessage(next, kBmClick, 0, 0);
                    }
                    return true;
                }
                case VK_RETURN:
                    PressDefault(dlg);
                    return true;
                case VK_ESCAPE:
                    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, kBnClicked),
                                LPARAM(GetDlgItem(dlg, IDCANCEL)));
                    return true;
                default:
                    break;
            }
            break;
        }
        case WM_CHAR: {
            const LRESULT code = DlgCode(msg->hwnd == dlg ? 0 : msg->hwnd, msg);
            if (WantsChars(code) && msg->hwnd != dlg) break;
            const int ch = int(msg->wParam);
            if (ch == '\t' || ch == '\r' || ch == 0x1B || ch == ' ') break;
            if (DoMnemonic(dlg, ch)) return true;
            break;
        }
        case WM_SYSCHAR:
            if (DoMnemonic(dlg, int(msg->wParam))) return true;
            break;
        default:
            break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return true;
}

bool EndDialog(HWND dlg, int result) {
    if (auto* d = dynamic_cast<Dialog*>(Window::FromHandlePermanent(dlg))) {
        d->EndDialog(result);
        return true;
    }
    return false;
}

}  // namespace ui
