// Dialog item helpers on raw handles: texts, numbers, check boxes and radio groups.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/text.h"
#include "dlg_internal.h"
#include "ui/message_queue.h"

namespace ui {

// These helpers look the control up by id and then read or change it through its window text or a
// message. A missing control is no error to handle separately: the setters return false and the
// getters return an empty text or zero. GetDlgItemInt needs its translated flag to tell a real 0
// from a failure.
bool SetDlgItemText(HWND dlg, int id, const std::string& text) {
    const HWND h = GetDlgItem(dlg, id);
    return h && SetWindowText(h, text);
}

std::string GetDlgItemText(HWND dlg, int id) {
    const HWND h = GetDlgItem(dlg, id);
    return h ? GetWindowText(h) : std::string();
}

UINT GetDlgItemInt(HWND dlg, int id, bool* translated, bool isSigned) {
    // Cleared first so that every early return below reports failure.
    if (translated) *translated = false;
    const HWND h = GetDlgItem(dlg, id);
    if (!h) return 0;
    const std::string t = GetWindowText(h);
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    std::size_t j = t.size();
    while (j > i && (t[j - 1] == ' ' || t[j - 1] == '\t')) --j;
    const std::string s = t.substr(i, j - i);
    if (s.empty()) return 0;
    bool neg = false;
    std::size_t k = 0;
    if (s[0] == '-' || s[0] == '+') {
        if (s[0] == '-') {
            if (!isSigned) return 0;
            neg = true;
        }
        k = 1;
    }
    if (k >= s.size()) return 0;
    unsigned long long v = 0;
    for (; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return 0;
        v = v * 10 + unsigned(s[k] - '0');
        // Checking after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit value cannot overflow however long the text is.
        if (v > 0xFFFFFFFFull) return 0;
    }
    if (isSigned) {
        // The negative range is one larger: "-2147483648" passes while "2147483648" fails. A
        // negative result is returned in two's complement, so "-5" gives 0xFFFFFFFB.
        if (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
        if (translated) *translated = true;
        return neg ? UINT(-static_cast<long long>(v)) : UINT(v);
    }
    if (translated) *translated = true;
    return UINT(v);
}

bool SetDlgItemInt(HWND dlg, int id, UINT value, bool isSigned) {
    const std::string t =
        isSigned ? std::to_string(static_cast<std::int32_t>(value)) : std::to_string(value);
    return SetDlgItemText(dlg, id, t);
}

bool CheckDlgButton(HWND dlg, int id, UINT check) {
    const HWND h = GetDlgItem(dlg, id);
    if (!h) return false;
    SendMessage(h, dlg::kBmSetCheck, check, 0);
    return true;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
    const HWND h = GetDlgItem(dlg, id);
    return h ? UINT(SendMessage(h, dlg::kBmGetCheck, 0, 0)) : 0;
}

bool CheckRadioButton(HWND dlg, int first, int last, int check) {
    if (first > last) return false;
    bool any = false;
    // Ids without a control are skipped. A check value outside the range clears the whole group.
    for (int id = first; id <= last; ++id) {
        const HWND h = GetDlgItem(dlg, id);
        if (!h) continue;
        any = true;
        SendMessage(h, dlg::kBmSetCheck, id == check ? 1 : 0, 0);
    }
    return any;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND h = GetDlgItem(dlg, id);
    return h ? SendMessage(h, message, wParam, lParam) : 0;
}

}  // namespace ui
