// Data exchange and validation: the context, the exchange of texts, numbers, checks, radio
// groups, combo and list selections, control attachment, and the range validators.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/numbers.h"
#include "base/text.h"
#include "dlg_internal.h"
#include "ui/ddx.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"

namespace ui {

namespace ddx_text {
const char* const kParseInt = "请输入一个整数。";
const char* const kParseUInt = "请输入一个非负整数。";
const char* const kParseReal = "请输入一个数字。";
// Both bounds are strings, so the same sentence serves integer and real ranges; callers format the
// bounds first.
const char* const kRangeFormat = "请输入 %s 到 %s 之间的数值。";
const char* const kMaxBytes = "输入的内容不能超过 %d 个字节。";
const char* const kInternalError = "数据交换出错。";
}  // namespace ddx_text

// ---- the context

DataExchange::DataExchange(Window* pDlgWnd, bool bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

// Looks up the control and remembers it as the one that Fail will send the focus to, so every
// exchange starts here or in PrepareEditCtrl. A missing dialog or control throws, which UpdateData
// reports as an internal error.
HWND DataExchange::PrepareCtrl(int nIDC) {
    const HWND h = m_pDlgWnd ? GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : 0;
    if (!h) throw NotSupportedException();
    m_idLastControl = h;
    // Cleared each time, so that a check box following an edit field is not treated as an edit.
    m_bEditLastControl = false;
    return h;
}

HWND DataExchange::PrepareEditCtrl(int nIDC) {
    const HWND h = PrepareCtrl(nIDC);
    // Must come after PrepareCtrl, which clears the flag.
    m_bEditLastControl = true;
    return h;
}

// Does not return: it throws in either direction, so code after a call to it runs only for valid
// input.
void DataExchange::Fail() {
    if (m_bSaveAndValidate && m_idLastControl && IsWindow(m_idLastControl)) {
        const HWND dlg = m_pDlgWnd ? m_pDlgWnd->m_hWnd : 0;
        if (dlg) {
            // The nonzero lParam says that wParam is a control handle, not a direction. Going
            // through the dialog lets it do its own focus handling; plain SetFocus is the fallback
            // when there is no dialog window.
            SendMessage(dlg, WM_NEXTDLGCTL, WPARAM(m_idLastControl), 1);
        } else {
            SetFocus(m_idLastControl);
        }
        // Selects from 0 to the end, so typing replaces the rejected text.
        if (m_bEditLastControl) SendMessage(m_idLastControl, dlg::kEmSetSel, 0, LPARAM(-1));
    }
    // Caught in UpdateData, which then returns false. Variables stored by earlier exchanges of the
    // same pass keep their new values.
    throw UserException();
}

// ---- Dialog::UpdateData

bool Dialog::UpdateData(bool bSaveAndValidate) {
    if (!m_hWnd || !IsWindow()) return false;
    DataExchange dx(this, bSaveAndValidate);
    try {
        // The same DoDataExchange serves both directions; the flag in dx decides whether controls
        // are read or filled.
        DoDataExchange(&dx);
        return true;
    } catch (const UserException&) {
        return false;  // already reported, the focus is on the control
    } catch (...) {
        // Anything but a UserException ends here, including the NotSupportedException for a
        // missing control.
        MessageBox(m_hWnd, ddx_text::kInternalError, "", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
}

namespace {

std::string Trimmed(const std::string& t) {
    std::size_t i = 0, j = t.size();
    while (i < j && (t[i] == ' ' || t[i] == '\t')) ++i;
    while (j > i && (t[j - 1] == ' ' || t[j - 1] == '\t')) --j;
    return t.substr(i, j - i);
}

// Decimal integer in [lo, hi]; false for anything else.
bool ParseInteger(const std::string& text, long long lo, unsigned long long hi, long long* out) {
    // Accepts blanks and tabs around the number and one leading sign; *out is written only on
    // success.
    const std::string s = Trimmed(text);
    if (s.empty()) return false;
    std::size_t k = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        k = 1;
    }
    // A sign alone is not a number.
    if (k >= s.size()) return false;
    unsigned long long v = 0;
    for (; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        // Checked before multiplying, so v * 10 + 9 can never wrap round: the largest v let
        // through is 1844674407370955160, which gives at most 18446744073709551609.
        if (v > (std::numeric_limits<unsigned long long>::max() - 9) / 10) return false;
        v = v * 10 + unsigned(s[k] - '0');
    }
    if (neg) {
        // With a lower bound of zero or more, the only negative input accepted is a minus zero.
        if (lo >= 0) return v == 0 ? (*out = 0, true) : false;
        // Gets the magnitude of lo without negating it directly, which would overflow for the
        // smallest long long. For lo = -32768: -(lo + 1) is 32767, plus 1 is 32768. An input of
        // exactly that magnitude yields lo itself.
        const unsigned long long mag = static_cast<unsigned long long>(-(lo + 1)) + 1;
        if (v > mag) return false;
        *out = v == mag ? lo : -static_cast<long long>(v);
        return true;
    }
    // Only the upper bound is tested for non-negative input, so callers pass a lo of zero or less.
    if (v > hi) return false;
    *out = static_cast<long long>(v);
    return true;
}

bool ParseReal(const std::string& text, double* out) {
    const std::string s = Trimmed(text);
    if (s.empty()) return false;
    std::size_t used = 0;
    const double v = base::StrToD(s, &used);
    // The whole text must be consumed, so "12abc" is refused, and so are infinities and NaN.
    if (used != s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Callers show the message before calling Fail, so the focus moves to the control after the box is
// closed.
void Prompt(DataExchange* pDX, const std::string& text) {
    const HWND owner = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->m_hWnd : 0;
    MessageBox(owner, text, "", MB_OK | MB_ICONEXCLAMATION);
}

template <class T>
void TextInteger(DataExchange* pDX, int nIDC, T& value, const char* failText) {
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        SetWindowText(h, std::to_string(value));
        return;
    }
    long long v = 0;
    // The limits of T are the bounds, which makes the cast below lossless. For a short, 40000
    // fails in the same way as letters do.
    if (!ParseInteger(GetWindowText(h), static_cast<long long>(std::numeric_limits<T>::min()),
                      static_cast<unsigned long long>(std::numeric_limits<T>::max()), &v)) {
        Prompt(pDX, failText);
        // Fail throws, so a rejected input leaves the variable as it was.
        pDX->Fail();
    }
    value = static_cast<T>(v);
}

template <class T>
void TextReal(DataExchange* pDX, int nIDC, T& value, int digits) {
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        // Formats with the number of decimal digits the type holds reliably, so a float 0.1
        // appears as 0.1 and not as 0.100000001.
        SetWindowText(h, base::Format("%.*g", digits, double(value)));
        return;
    }
    double v = 0;
    // The second test matters for float: 1e39 is a finite double but too large for a float, and
    // must be refused before the cast.
    if (!ParseReal(GetWindowText(h), &v) || std::fabs(v) > double(std::numeric_limits<T>::max())) {
        Prompt(pDX, ddx_text::kParseReal);
        pDX->Fail();
    }
    value = static_cast<T>(v);
}

template <class T>
void Range(DataExchange* pDX, T value, T lo, T hi, const std::string& loText,
           const std::string& hiText) {
    // Ranges are checked only when saving; filling the controls never complains.
    if (!pDX->m_bSaveAndValidate) return;
    // Both ends are inclusive.
    if (value >= lo && value <= hi) return;
    Prompt(pDX, base::FormatDynamic(ddx_text::kRangeFormat, loText.c_str(), hiText.c_str()));
    pDX->Fail();
}

std::string ItemText(HWND h, UINT lenMsg, UINT textMsg, int index) {
    const LRESULT n = SendMessage(h, lenMsg, WPARAM(index), 0);
    // A negative length is the control's error answer, for example for a bad index, and gives an
    // empty string.
    if (n < 0) return {};
    // One byte more than the length, for the terminator the control writes.
    std::string buf(std::size_t(n) + 1, '\0');
    SendMessage(h, textMsg, WPARAM(index), PackPtr(buf.data()));
    // Cuts at the terminator, because the reported length may be larger than the text actually
    // delivered.
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

}  // namespace

// ---- texts

void DDX_Text(DataExchange* pDX, int nIDC, std::string& value) {
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // Any text is accepted here; a length limit is the job of DDV_MaxChars.
        value = GetWindowText(h);
    } else {
        SetWindowText(h, value);
    }
}

void DDX_Text(DataExchange* pDX, int nIDC, int& value) {
    TextInteger(pDX, nIDC, value, ddx_text::kParseInt);
}
void DDX_Text(DataExchange* pDX, int nIDC, unsigned& value) {
    // The lower bound is zero for this type, so -5 brings up the message about a non-negative
    // integer.
    TextInteger(pDX, nIDC, value, ddx_text::kParseUInt);
}
void DDX_Text(DataExchange* pDX, int nIDC, short& value) {
    TextInteger(pDX, nIDC, value, ddx_text::kParseInt);
}
void DDX_Text(DataExchange* pDX, int nIDC, unsigned char& value) {
    // Works like TextInteger, except that the failure message names the range 0 to 255.
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        SetWindowText(h, std::to_string(unsigned(value)));
        return;
    }
    long long v = 0;
    if (!ParseInteger(GetWindowText(h), 0, 255, &v)) {
        Prompt(pDX, base::FormatDynamic(ddx_text::kRangeFormat, "0", "255"));
        pDX->Fail();
    }
    value = static_cast<unsigned char>(v);
}
void DDX_Text(DataExchange* pDX, int nIDC, long long& value) {
    TextInteger(pDX, nIDC, value, ddx_text::kParseInt);
}
void DDX_Text(DataExchange* pDX, int nIDC, float& value) { TextReal(pDX, nIDC, value, FLT_DIG); }
void DDX_Text(DataExchange* pDX, int nIDC, double& value) { TextReal(pDX, nIDC, value, DBL_DIG); }

// ---- checks and radio groups

void DDX_Check(DataExchange* pDX, int nIDC, int& value) {
    const HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = int(SendMessage(h, dlg::kBmGetCheck, 0, 0));
    } else {
        // Values outside 0 to 2 are shown as unchecked.
        SendMessage(h, dlg::kBmSetCheck, WPARAM(value < 0 || value > 2 ? 0 : value), 0);
    }
}

// nIDC names the first button of the group. The walk starts at it and ends at the next child with
// WS_GROUP. With first button A, a label, B, C and then a new group, a checked B gives value 1.
void DDX_Radio(DataExchange* pDX, int nIDC, int& value) {
    const HWND first = pDX->PrepareCtrl(nIDC);
    const HWND parent = GetParent(first);
    const std::vector<HWND> kids = GetChildWindows(parent, false);
    // Stays -1 when no button of the group is checked.
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    bool started = false;
    for (HWND h : kids) {
        // Tested before WS_GROUP, since the first button normally carries that style itself and
        // must not end its own group.
        if (h == first) {
            started = true;
        } else if (!started) {
            continue;
        } else if (GetWindowStyle(h) & WS_GROUP) {
            break;  // the next group begins
        }
        // Other controls inside the group are skipped without using up an index.
        if (!(dlg::DlgCode(h) & DLGC_RADIOBUTTON)) continue;
        if (pDX->m_bSaveAndValidate) {
            // The first checked button wins.
            if (value == -1 && SendMessage(h, dlg::kBmGetCheck, 0, 0) != 0) value = index;
        } else {
            // Every button is set or cleared, so a value of -1 leaves the whole group unchecked.
            SendMessage(h, dlg::kBmSetCheck, index == value ? 1 : 0, 0);
        }
        ++index;
    }
}

// ---- combo and list boxes

void DDX_CBIndex(DataExchange* pDX, int nIDC, int& index) {
    const HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        index = int(SendMessage(h, dlg::kCbGetCurSel, 0, 0));
    } else {
        // An index of -1 clears the selection; reading gives -1 back when nothing is selected.
        SendMessage(h, dlg::kCbSetCurSel, WPARAM(index), 0);
    }
}

namespace {
void CBString(DataExchange* pDX, int nIDC, std::string& value, bool exact) {
    const HWND h = pDX->PrepareCtrl(nIDC);
    // A drop-down list has no edit field, so its text must come from the selected item; the other
    // types are read through the window text, which may be something typed.
    const bool list = (GetWindowStyle(h) & dlg::kCbsTypeMask) == dlg::kCbsDropDownList;
    if (pDX->m_bSaveAndValidate) {
        if (list) {
            const int sel = int(SendMessage(h, dlg::kCbGetCurSel, 0, 0));
            value = sel >= 0 ? ItemText(h, dlg::kCbGetLbTextLen, dlg::kCbGetLbText, sel) : "";
        } else {
            value = GetWindowText(h);
        }
        return;
    }
    const LPARAM text = PackPtr(value.c_str());
    LRESULT found = -1;
    if (exact) {
        // The exact search only finds the item, so selecting it is a separate step. Starting at -1
        // searches the list from its beginning.
        found = SendMessage(h, dlg::kCbFindStringExact, WPARAM(-1), text);
        if (found >= 0) SendMessage(h, dlg::kCbSetCurSel, WPARAM(found), 0);
    } else {
        // Finds and selects in one step, matching by prefix: a value "Ab" can select the item
        // "Abc".
        found = SendMessage(h, dlg::kCbSelectString, WPARAM(-1), text);
    }
    // An editable combo shows a text that is not in its list.
    if (found < 0 && !list) SetWindowText(h, value);
}

void LBString(DataExchange* pDX, int nIDC, std::string& value, bool exact) {
    const HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        const int sel = int(SendMessage(h, dlg::kLbGetCurSel, 0, 0));
        value = sel >= 0 ? ItemText(h, dlg::kLbGetTextLen, dlg::kLbGetText, sel) : "";
        return;
    }
    const LPARAM text = PackPtr(value.c_str());
    if (exact) {
        const LRESULT found = SendMessage(h, dlg::kLbFindStringExact, WPARAM(-1), text);
        // Sent even without a match: found is then -1, which clears the selection. The prefix
        // variant below leaves the selection unchanged when nothing matches.
        SendMessage(h, dlg::kLbSetCurSel, WPARAM(found), 0);
    } else {
        SendMessage(h, dlg::kLbSelectString, WPARAM(-1), text);
    }
}
}  // namespace

void DDX_CBString(DataExchange* pDX, int nIDC, std::string& value) {
    CBString(pDX, nIDC, value, false);
}
void DDX_CBStringExact(DataExchange* pDX, int nIDC, std::string& value) {
    CBString(pDX, nIDC, value, true);
}

void DDX_LBIndex(DataExchange* pDX, int nIDC, int& index) {
    const HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        index = int(SendMessage(h, dlg::kLbGetCurSel, 0, 0));
    } else {
        SendMessage(h, dlg::kLbSetCurSel, WPARAM(index), 0);
    }
}
void DDX_LBString(DataExchange* pDX, int nIDC, std::string& value) {
    LBString(pDX, nIDC, value, false);
}
void DDX_LBStringExact(DataExchange* pDX, int nIDC, std::string& value) {
    LBString(pDX, nIDC, value, true);
}

// ---- controls

void DDX_Control(DataExchange* pDX, int nIDC, Window& rControl) {
    // The exchange runs many times in a dialog's life, but attaching happens once; an already
    // attached control is left alone.
    if (rControl.m_hWnd) return;
    const HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h)) throw NotSupportedException();
}

// ---- validation

void DDV_MaxChars(DataExchange* pDX, const std::string& value, int nBytes) {
    // When filling, the limit is handed to the edit control, so longer typing is stopped early. It
    // goes to the last prepared control, so this call must directly follow the text exchange of
    // the same field.
    if (!pDX->m_bSaveAndValidate) {
        if (pDX->m_idLastControl && pDX->m_bEditLastControl)
            SendMessage(pDX->m_idLastControl, dlg::kEmLimitText, WPARAM(std::max(0, nBytes)), 0);
        return;
    }
    // The limit counts bytes, so a limit of 10 admits five double-byte characters.
    if (int(value.size()) <= nBytes) return;
    Prompt(pDX, base::FormatDynamic(ddx_text::kMaxBytes, nBytes));
    pDX->Fail();
}

// Like the other range checks, it has no control argument: Fail sends the focus to the last
// prepared control, so call it right after the exchange of that value.
void DDV_MinMaxInt(DataExchange* pDX, int value, int minVal, int maxVal) {
    Range(pDX, value, minVal, maxVal, std::to_string(minVal), std::to_string(maxVal));
}
void DDV_MinMaxUInt(DataExchange* pDX, unsigned value, unsigned minVal, unsigned maxVal) {
    Range(pDX, value, minVal, maxVal, std::to_string(minVal), std::to_string(maxVal));
}
void DDV_MinMaxShort(DataExchange* pDX, short value, short minVal, short maxVal) {
    Range(pDX, value, minVal, maxVal, std::to_string(minVal), std::to_string(maxVal));
}
void DDV_MinMaxByte(DataExchange* pDX, unsigned char value, unsigned char minVal,
                    unsigned char maxVal) {
    Range(pDX, value, minVal, maxVal, std::to_string(unsigned(minVal)),
          std::to_string(unsigned(maxVal)));
}
void DDV_MinMaxLongLong(DataExchange* pDX, long long value, long long minVal, long long maxVal) {
    Range(pDX, value, minVal, maxVal, std::to_string(minVal), std::to_string(maxVal));
}
void DDV_MinMaxFloat(DataExchange* pDX, float value, float minVal, float maxVal) {
    // The bounds are written with the same precision as the field itself, so the message matches
    // what the user sees there.
    Range(pDX, value, minVal, maxVal, base::Format("%.*g", FLT_DIG, double(minVal)),
          base::Format("%.*g", FLT_DIG, double(maxVal)));
}
void DDV_MinMaxDouble(DataExchange* pDX, double value, double minVal, double maxVal) {
    Range(pDX, value, minVal, maxVal, base::Format("%.*g", DBL_DIG, minVal),
          base::Format("%.*g", DBL_DIG, maxVal));
}

}  // namespace ui
