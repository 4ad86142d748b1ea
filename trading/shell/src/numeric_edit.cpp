/*
 * Provides a number field that filters keystrokes, and a composite control that pairs it with up
 * and down arrows. A typed character is judged against the limits before the edit receives it, and
 * arrow clicks pass the same limits in Step. Either route ends in a posted WM_CUT message, used
 * here as a change notice that travels from the edit to the composite and on to its parent. The
 * child windows must exist before text can be set or read.
 */
#include "trading/shell/numeric_edit.h"

#include <cstdlib>

#include "ui/message_queue.h"
#include "ui/system.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/system.h"
#include "ui/window.h"

namespace trading::shell {

// atof yields 0 for an empty text or a lone minus, so a half-typed number counts as zero in the
// checks.
double NumericTextValue(const std::string& text) { return std::atof(text.c_str()); }

KeyDecision DecideIntegerKey(const CNumCommn& rules, const std::string& text, int selStart,
                             int selEnd, unsigned ch) {
    KeyDecision d;
    if (ch == 8) {
        d.outcome = KeyOutcome::kInsert;
        return d;
    }
    if (ch == '-') {
        if (rules.MinusAllowed() && selStart == 0 && text.find('-') == std::string::npos)
            d.outcome = KeyOutcome::kInsert;
        return d;
    }
    if (ch < '0' || ch > '9') return d;
    // Keeps leading zeros out: with 0 in the field and the caret after it, typing 5 would give 05
    // and is refused, while at the front it gives 50.
    if (!text.empty() && text[0] == '0' && selStart != 0) return d;
    if (text.size() >= 2 && text.compare(0, 2, "-0") == 0 && selStart != 1) return d;
    // Builds the text as it would read after the key, replacing the selection: 120 with positions
    // 1 to 2 selected and 5 typed becomes 150.
    const std::string candidate =
        text.substr(0, size_t(selStart)) + char(ch) + text.substr(size_t(selEnd));
    if (rules.InRange(NumericTextValue(candidate))) d.outcome = KeyOutcome::kInsert;
    return d;
}

ui::LRESULT CNumEdit::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_CHAR) {
        int s = 0, e = 0;
        GetSel(s, e);
        const KeyDecision d = DecideIntegerKey(*this, GetWindowText(), s, e, unsigned(wParam));
        if (d.outcome != KeyOutcome::kInsert) return 0;
        // Posted, not sent, so the parent handles the notice after the base class below has put
        // the character into the text.
        ui::PostMessage(ui::GetParent(m_hWnd), ui::WM_CUT, kChangeFromIntegerInput, 0);
    }
    return ui::Edit::WindowProc(message, wParam, lParam);
}

CScrollEdit::CScrollEdit() { RegisterWindowClass(); }

void CScrollEdit::RegisterWindowClass() {
    static const bool done = [] {
        ui::WindowClass wc;
        wc.name = "ScrollEdit";
        wc.style = ui::CS_DBLCLKS;
        wc.brushIndex = ui::COLOR_WINDOW + 1;
        wc.cursor = ui::LoadCursor({}, ui::IDC_ARROW);
        wc.factory = [] { return std::unique_ptr<ui::Window>(new CScrollEdit); };
        return ui::RegisterClass(wc);
    }();
    (void)done;
}

void CScrollEdit::CreateChildren() {
    if (childrenCreated_ || !m_hWnd) return;
    ui::Rect r;
    GetClientRect(&r);
    edit_.CreateEx(ui::WS_EX_CLIENTEDGE, ui::WC_EDIT, "",
                   ui::WS_CHILD | ui::WS_VISIBLE | ui::ES_AUTOHSCROLL | ui::ES_RIGHT, r, this,
                   kNumericEditChildId);
    if (ui::Window* dlg = GetParent()) edit_.SetFont(dlg->GetFont());
    spin_.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::UDS_ALIGNRIGHT | ui::UDS_AUTOBUDDY |
                     ui::UDS_ARROWKEYS,
                 ui::Rect(0, 0, 0, 0), this, kNumericSpinChildId);
    spin_.SetBuddy(&edit_);
    // The position rests at 0 within -1 to 1, so one arrow click reports 1 or -1, which Step uses
    // as its delta; putting it back to 0 leaves room for the next click either way.
    spin_.SetRange(-1, 1);
    spin_.SetPos(0);
    childrenCreated_ = true;
}

void CScrollEdit::SetIntegerRange(LimitMode mode, double minimum, double maximum,
                                  bool selectAllOnClick) {
    CreateChildren();
    step = 1;
    kind = NumKind::kInteger;
    selectAllOnClick_ = selectAllOnClick;
    limitMode = mode;
    minValue = minimum;
    maxValue = maximum;
    // The edit checks typed digits against the same limits.
    edit_.CopyLimits(*this);
}

void CScrollEdit::SetText(const std::string& text) {
    if (childrenCreated_) edit_.SetWindowText(text);
}

std::string CScrollEdit::GetText() const {
    return childrenCreated_ ? edit_.GetWindowText() : std::string();
}

void CScrollEdit::Step(int delta) {
    if (!childrenCreated_) return;
    const double v = NumericTextValue(edit_.GetWindowText()) + delta * step;
    if (InRange(v)) {
        edit_.SetWindowText(std::to_string(int(v + 0.1)));
        ui::PostMessage(ui::GetParent(m_hWnd), ui::WM_CUT, kChangeFromIntegerInput, 0);
    }
    spin_.SetPos(0);
}

ui::LRESULT CScrollEdit::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_VSCROLL:
            // The high word is a signed position: without the 16-bit cast, -1 would arrive as
            // 65535.
            if (ui::LOWORD(wParam) != ui::SB_ENDSCROLL) Step(std::int16_t(ui::HIWORD(wParam)));
            return 0;
        case ui::WM_CUT:
            ui::PostMessage(ui::GetParent(m_hWnd), ui::WM_CUT, kChangeFromIntegerInput, 0);
            return 0;
        case ui::WM_LBUTTONUP:
            if (selectAllOnClick_ && childrenCreated_) {
                int s = 0, e = 0;
                edit_.GetSel(s, e);
                if (s == e) edit_.SetSel(0, -1);
            }
            break;
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

}  // namespace trading::shell
