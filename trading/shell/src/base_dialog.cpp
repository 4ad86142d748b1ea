/*
 * Supplies what dialogs of the shell build on: a template with a common font, a dialog that paints
 * itself and its static and button controls in one colour, and an edit box that vets typed
 * characters. The dialog keeps background_ and brush_ in step, because OnPaint fills with the
 * colour while OnCtlColor hands out the brush. The edit box passes its text, selection and limits
 * to FilterAccepts; an accepted character goes to the default handling first, and then the parent
 * is told.
 */
#include "trading/shell/base_dialog.h"

#include "ui/dc.h"
#include "ui/message_queue.h"
#include "ui/system.h"

namespace trading::shell {

ui::DialogTemplate ShellTemplate(ui::UINT id, const std::string& caption, std::uint32_t style,
                                 int cx, int cy) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = style;
    t.cx = cx;
    t.cy = cy;
    t.fontFace = "宋体";
    t.pointSize = 9;
    return t;
}

CBaseDialog::CBaseDialog() : background_(ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT)) {
    brush_.CreateSolidBrush(background_);
}

void CBaseDialog::SetBackgroundColor(ui::COLORREF color) {
    background_ = color;
    // The old brush is released first, so that the wrapper is free to own the new one.
    brush_.DeleteObject();
    brush_.CreateSolidBrush(color);
}

BEGIN_MESSAGE_MAP(CBaseDialog, ui::Dialog)
ON_MESSAGE(ui::WM_CTLCOLORDLG, OnCtlColor)
ON_MESSAGE(ui::WM_CTLCOLORSTATIC, OnCtlColor)
ON_MESSAGE(ui::WM_CTLCOLORBTN, OnCtlColor)
ON_WM_PAINT()
END_MESSAGE_MAP()

ui::LRESULT CBaseDialog::OnCtlColor(ui::WPARAM wParam, ui::LPARAM) {
    if (auto* dc = reinterpret_cast<ui::DC*>(wParam)) dc->SetBkColor(background_);
    // The system paints with this brush after the handler has returned, so it has to be a member;
    // a local brush would be gone by then.
    return static_cast<ui::LRESULT>(brush_.GetSafeHandle());
}

void CBaseDialog::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, background_);
}

namespace {
constexpr unsigned kCtrlA = 0x01;
bool IsDigit(unsigned ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(unsigned ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
}  // namespace

// Judges ch against the text as it stands before the key takes effect. A negative lengthLimit
// means no limit.
bool FilterAccepts(FilterMode mode, int integerDigits, int decimalDigits, int lengthLimit,
                   const std::string& text, int selStart, int selEnd, unsigned ch) {
    // Backspace, and Ctrl+A (select all), which types nothing.
    if (ch == 8 || ch == kCtrlA) return true;
    const bool replacing = selEnd > selStart;
    bool pass = false;
    switch (mode) {
        case FilterMode::kDigits:
            pass = IsDigit(ch);
            break;
        case FilterMode::kAny:
            pass = true;
            break;
        case FilterMode::kLettersAndDigits:
            pass = IsDigit(ch) || IsLetter(ch);
            break;
        case FilterMode::kWholeNumber:
            if (!IsDigit(ch)) return false;
            // With the caret behind a leading zero no digit is taken, so "0" cannot grow into
            // "05".
            if (selStart > 0 && !text.empty() && text[0] == '0') return false;
            pass = static_cast<int>(text.size()) < integerDigits || replacing;
            break;
        case FilterMode::kDecimal: {
            if (ch == '.') {
                pass = text.find('.') == std::string::npos && selStart != 0;
                break;
            }
            if (!IsDigit(ch)) return false;
            const size_t dot = text.find('.');
            const size_t dotPos = dot == std::string::npos ? text.size() : dot;
            const std::string integer = text.substr(0, dotPos);
            // The caret is right of the point: with "12.3" and selStart 3, dotPos is 2 and one
            // decimal is counted, so a decimalDigits of 2 lets another in. A caret at or before
            // the point is judged by the integer rules below.
            if (dot != std::string::npos && selStart > static_cast<int>(dotPos)) {
                pass = static_cast<int>(text.size() - dotPos - 1) < decimalDigits;
                break;
            }
            if (selStart > 0 && !integer.empty() && integer[0] == '0') return false;
            pass = static_cast<int>(integer.size()) < integerDigits || replacing;
            break;
        }
    }
    if (!pass) return false;
    return lengthLimit < 0 || static_cast<int>(text.size()) < lengthLimit;
}

BEGIN_MESSAGE_MAP(CFilterEdit, ui::Edit)
ON_WM_CHAR()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void CFilterEdit::OnChar(ui::UINT ch, ui::UINT, ui::UINT) {
    int start = 0, end = 0;
    GetSel(start, end);
    if (!FilterAccepts(mode_, integerDigits_, decimalDigits_, limit_, GetWindowText(), start, end,
                       ch))
        return;
    Default();
    ui::PostMessage(ui::GetParent(m_hWnd), kFilterEditChangedMessage, 0, 0);
}

void CFilterEdit::OnRButtonDown(ui::UINT, ui::Point) {
    if (!blockMenu_) Default();
}

}  // namespace trading::shell
