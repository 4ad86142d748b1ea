/*
 * Edits a number under rules for its form, decimals and range, either alone or in a field with a
 * spin button. Typed characters go through DecidePriceKey, which touches no window: it refuses the
 * key, lets the edit control insert it, or supplies a new text and caret. Changes are posted to
 * the parent as WM_CUT with kChangeFromPriceInput. CScrollEditEx is that parent for its own edit
 * and passes the message on to its parent. One of its Setup methods has to be called once the
 * window exists, since they create the children.
 */
#include "trading/shell/price_edit.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "ui/clipboard.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/system.h"
#include "ui/window.h"

namespace trading::shell {

namespace {

bool IsDigitChar(unsigned ch) { return ch >= '0' && ch <= '9'; }

// The accepted forms: no "0" followed by anything but a point, and not more decimals than the
// rules allow.
bool FormAcceptable(const CNumCommn& rules, const std::string& text) {
    if (text.size() > 1 && text[0] == '0' && text[1] != '.') return false;
    if (rules.kind == NumKind::kDecimal) {
        const size_t dot = text.find('.');
        // With 2 decimals allowed, 1.23 has 4 - 1 - 1 = 2 and passes, while 1.234 has 3 and fails.
        if (dot != std::string::npos && int(text.size() - dot - 1) > rules.decimals) return false;
    }
    return true;
}

}  // namespace

std::string FormatNumericValue(const CNumCommn& rules, double value) {
    char buf[64];
    if (rules.kind == NumKind::kInteger)
        std::snprintf(buf, sizeof buf, "%d", int(value + 0.1));
    else
        std::snprintf(buf, sizeof buf, "%.*f", int(rules.decimals), value);
    return buf;
}

// The clipboard text is not inserted as it stands but read as a number and formatted anew. A value
// out of range becomes minValue, not the nearer limit: with 1 to 100 enforced, 250 gives 1.
std::string PastedNumericText(const CNumCommn& rules, const std::string& clipboard) {
    double v = NumericTextValue(clipboard);
    if (!rules.InRange(v)) v = rules.minValue;
    return FormatNumericValue(rules, v);
}

// Decides from the text, the selection and the key alone. Returning d untouched leaves the default
// outcome, which is how unfit keys are turned down.
KeyDecision DecidePriceKey(const CNumCommn& rules, bool backspaceWritesZero,
                           const std::string& text, int selStart, int selEnd, unsigned ch) {
    KeyDecision d;
    const double current = NumericTextValue(text);
    if (ch == 8) {
        // Backspace deletes normally if zeros aren't wanted, and also while the value is already
        // out of range, so that such a text can still be cleared.
        if (!backspaceWritesZero || !rules.InRange(current)) {
            d.outcome = KeyOutcome::kInsert;
            return d;
        }
        std::string t = text;
        int caret = selStart;
        if (selStart == selEnd) {
            // The character before the caret becomes 0 and a point is stepped over: in 12.34 with
            // the caret at 3, the point at 2 is skipped, the text becomes 10.34 and the caret goes
            // to 1.
            int at = selStart - 1;
            if (at >= 0 && t[size_t(at)] == '.') --at;
            if (at < 0) return d;
            t[size_t(at)] = '0';
            caret = at;
        } else {
            // A selection is zeroed digit by digit but keeps its point, so the length and the
            // decimals stay as they were.
            for (int i = selStart; i < selEnd && i < int(t.size()); ++i)
                if (t[size_t(i)] != '.') t[size_t(i)] = '0';
        }
        if (!rules.InRange(NumericTextValue(t))) return d;
        d.outcome = KeyOutcome::kChanged;
        d.text = t;
        d.caret = caret;
        return d;
    }
    const bool point = ch == '.' && rules.kind == NumKind::kDecimal;
    const bool minus = ch == '-' && rules.MinusAllowed();
    if (!IsDigitChar(ch) && !point && !minus) return d;
    // Point and minus are judged by place and number only: a point not at the start, a minus only
    // there, and each just once. The range isn't tested, since a lone minus isn't a finished
    // number.
    if (point) {
        if (selStart != 0 && text.find('.') == std::string::npos) d.outcome = KeyOutcome::kInsert;
        return d;
    }
    if (minus) {
        if (selStart == 0 && text.find('-') == std::string::npos) d.outcome = KeyOutcome::kInsert;
        return d;
    }
    // The text as it would be after a normal insertion, which replaces the selection: in 12.34
    // with the 2 selected, typing 5 gives 15.34.
    const std::string candidate =
        text.substr(0, size_t(selStart)) + char(ch) + text.substr(size_t(selEnd));
    const bool formOk = FormAcceptable(rules, candidate);
    if (formOk && rules.InRange(NumericTextValue(candidate))) {
        d.outcome = KeyOutcome::kInsert;
        return d;
    }
    // If the digit can't be inserted, it overwrites the one after the caret, stepping over a
    // point. With 100 as the enforced maximum, typing 7 at 2 in 12.34 would give 127.34, so the
    // text becomes 12.74 and the caret goes to 4.
    if (selStart < int(text.size())) {
        size_t at = size_t(selStart);
        if (rules.kind == NumKind::kDecimal && text[at] == '.') ++at;
        if (at >= text.size()) return d;
        std::string over = text;
        over[at] = char(ch);
        if (rules.InRange(NumericTextValue(over))) {
            d.outcome = KeyOutcome::kChanged;
            d.text = over;
            d.caret = int(at) + 1;
            return d;
        }
    }
    // While the value is out of range, a well-formed digit is let in even if the result is out of
    // range too. With an enforced minimum of 100, 1 has to be able to grow to 12 before it can
    // reach 120.
    if (!rules.InRange(current) && formOk) d.outcome = KeyOutcome::kInsert;
    return d;
}

void CPriceEdit::SetDecimalRange(LimitMode mode, int decimalCount, double tick, double minimum,
                                 double maximum) {
    kind = NumKind::kDecimal;
    limitMode = mode;
    minValue = minimum;
    maxValue = maximum;
    decimals = std::int16_t(decimalCount);
    // A tick of practically 0 is replaced by one unit of the last decimal: 2 decimals give a step
    // of 0.01.
    step = std::fabs(tick) < 1e-10 ? std::pow(10.0, -decimalCount) : tick;
}

void CPriceEdit::SetIntegerRange(LimitMode mode, double minimum, double maximum) {
    kind = NumKind::kInteger;
    limitMode = mode;
    minValue = minimum;
    maxValue = maximum;
    step = 1;
}

// Posted and not sent, so the parent handles it after the current message is finished and reads
// the new text.
void CPriceEdit::Notify() {
    ui::PostMessage(ui::GetParent(m_hWnd), ui::WM_CUT, kChangeFromPriceInput, 0);
}

// A count of 0 selects everything. Otherwise the last characters are selected: a count of 3 in
// 12.34 starts at 5 - 3 = 2 and takes .34. A text shorter than the count is selected whole.
void CPriceEdit::SelectTail() {
    const int n = GetWindowTextLength();
    const int from = selectCount_ == 0 ? 0 : std::max(0, n - selectCount_);
    SetSel(from, n);
}

ui::LRESULT CPriceEdit::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_CHAR: {
            int s = 0, e = 0;
            GetSel(s, e);
            const KeyDecision d =
                DecidePriceKey(*this, backspaceWritesZero_, GetWindowText(), s, e, unsigned(wParam));
            if (d.outcome == KeyOutcome::kRefused) return 0;
            if (d.outcome == KeyOutcome::kChanged) {
                SetWindowText(d.text);
                // Setting the text moves an edit control's caret to the start, so the caret has to
                // be placed afterwards.
                SetSel(d.caret, d.caret);
                Notify();
                return 0;
            }
            // The control does the insertion itself; only after that may the parent be told.
            const ui::LRESULT r = ui::Edit::WindowProc(message, wParam, lParam);
            Notify();
            return r;
        }
        case ui::WM_PASTE: {
            std::string clip;
            if (ui::OpenClipboard(m_hWnd)) {
                clip = ui::GetClipboardText().value_or(std::string());
                ui::CloseClipboard();
            }
            SetWindowText(PastedNumericText(*this, clip));
            Notify();
            return 0;
        }
        case ui::WM_LBUTTONDOWN: {
            // The base class goes first, as its click handling places the caret and would undo the
            // selection.
            const ui::LRESULT r = ui::Edit::WindowProc(message, wParam, lParam);
            // Only the first click after gaining the focus selects; later ones place the caret as
            // usual. WM_KILLFOCUS resets this.
            if (!firstClickDone_) {
                firstClickDone_ = true;
                SelectTail();
            }
            return r;
        }
        case ui::WM_KILLFOCUS:
            firstClickDone_ = false;
            break;
        default:
            break;
    }
    return ui::Edit::WindowProc(message, wParam, lParam);
}

// Takes presses on the spin button away from it: the upper half steps up, the lower half down.
class CScrollEditEx::SpinPress : public ui::Window {
  public:
    explicit SpinPress(CScrollEditEx& owner) : owner_(owner) {}
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        // The second of two quick presses arrives as a double click, so it has to count as a step
        // too.
        if (message == ui::WM_LBUTTONDOWN || message == ui::WM_LBUTTONDBLCLK) {
            ui::Rect r;
            GetClientRect(&r);
            const int y = std::int16_t(ui::HIWORD(std::uintptr_t(lParam)));
            const int delta = y > r.Height() / 2 ? -1 : 1;
            // Delta travels in an unsigned 16-bit half: -1 is sent as 0xFFFF, and the signed cast
            // in CScrollEditEx::WindowProc turns it back into -1.
            owner_.PostMessage(ui::WM_VSCROLL,
                               ui::MAKEWPARAM(ui::SB_THUMBPOSITION, std::uint16_t(delta)),
                               ui::LPARAM(m_hWnd));
            return 0;
        }
        return ui::Window::WindowProc(message, wParam, lParam);
    }

  private:
    CScrollEditEx& owner_;
};

CScrollEditEx::CScrollEditEx() { RegisterWindowClass(); }
CScrollEditEx::~CScrollEditEx() = default;

void CScrollEditEx::RegisterWindowClass() {
    // The static makes the registration run once, however many controls are constructed.
    static const bool done = [] {
        ui::WindowClass wc;
        wc.name = "ScrollEditEx";
        wc.style = ui::CS_DBLCLKS;
        wc.brushIndex = ui::COLOR_WINDOW + 1;
        wc.cursor = ui::LoadCursor({}, ui::IDC_ARROW);
        wc.factory = [] { return std::unique_ptr<ui::Window>(new CScrollEditEx); };
        return ui::RegisterClass(wc);
    }();
    (void)done;
}

void CScrollEditEx::CreateChildren() {
    // Both Setup methods call this, so a repeated call must do nothing. Without a window the flag
    // stays false and a later call can still create the children.
    if (childrenCreated_ || !m_hWnd) return;
    ui::Rect r;
    GetClientRect(&r);
    ui::LOGFONT lf{};
    // At least 1, because a height of 0 would make GDI pick its default size.
    lf.lfHeight = std::max(1, r.Height() - 2);
    lf.lfWeight = ui::FW_HEAVY;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
    font_.CreateFontIndirect(lf);
    edit_.CreateEx(ui::WS_EX_CLIENTEDGE, ui::WC_EDIT, "",
                   ui::WS_CHILD | ui::WS_VISIBLE | ui::ES_AUTOHSCROLL | ui::ES_RIGHT, r, this,
                   kNumericEditChildId);
    edit_.SetFont(font_.handle());
    spin_.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::UDS_ALIGNRIGHT | ui::UDS_AUTOBUDDY |
                     ui::UDS_ARROWKEYS,
                 ui::Rect(0, 0, 0, 0), this, kNumericSpinChildId);
    spin_.SetBuddy(&edit_);
    // The position rests at 0 with room for one step either way; Step puts it back there each
    // time.
    spin_.SetRange(-1, 1);
    spin_.SetPos(0);
    press_ = std::make_unique<SpinPress>(*this);
    press_->SubclassWindow(spin_.m_hWnd);
    childrenCreated_ = true;
}

void CScrollEditEx::SetupDecimal(LimitMode mode, int decimals, double step, int selectCount,
                                 double minimum, double maximum, bool backspaceWritesZero) {
    CreateChildren();
    edit_.SetDecimalRange(mode, decimals, step, minimum, maximum);
    edit_.SetBackspaceWritesZero(backspaceWritesZero);
    // The point is selected too when the count reaches into the integer part.
    edit_.SetSelectCount(selectCount > decimals ? selectCount + 1 : selectCount);
}

void CScrollEditEx::SetupInteger(LimitMode mode, int selectCount, double minimum, double maximum,
                                 bool backspaceWritesZero) {
    CreateChildren();
    edit_.SetIntegerRange(mode, minimum, maximum);
    edit_.SetBackspaceWritesZero(backspaceWritesZero);
    edit_.SetSelectCount(selectCount);
}

void CScrollEditEx::SetText(const std::string& text, bool asNumber) {
    if (!childrenCreated_) return;
    if (asNumber)
        edit_.SetValue(NumericTextValue(text));
    else
        edit_.SetWindowText(text);
}

std::string CScrollEditEx::GetText() const {
    return childrenCreated_ ? edit_.GetWindowText() : std::string();
}

double CScrollEditEx::GetValue() const { return NumericTextValue(GetText()); }

void CScrollEditEx::Enable(bool on) {
    if (!childrenCreated_) return;
    edit_.EnableWindow(on);
    spin_.EnableWindow(on);
}

// Moves by delta steps if the result is in range and otherwise leaves the value alone instead of
// clamping it. With a step of 0.01, 1.23 and -1 give 1.22.
void CScrollEditEx::Step(int delta) {
    if (!childrenCreated_) return;
    const double v = GetValue() + delta * edit_.step;
    if (edit_.InRange(v)) {
        edit_.SetValue(v);
        edit_.SetFocus();
        edit_.SelectTail();
        // Posted to this window itself, so a step is reported along the same path as typing in the
        // edit.
        PostMessage(ui::WM_CUT, kChangeFromPriceInput, 0);
    }
    spin_.SetPos(0);
}

ui::LRESULT CScrollEditEx::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_VSCROLL:
            // The high word is the new position, which equals the step because the spin rests at
            // 0.
            if (ui::LOWORD(wParam) != ui::SB_ENDSCROLL) Step(std::int16_t(ui::HIWORD(wParam)));
            return 0;
        case ui::WM_CUT:
            ui::PostMessage(ui::GetParent(m_hWnd), ui::WM_CUT, wParam, lParam);
            return 0;
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

}  // namespace trading::shell
