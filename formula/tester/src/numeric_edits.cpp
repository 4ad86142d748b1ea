// The number edits, the range edit, the stepping spin, the joined spin edit and the parameter
// spin edit.
#include "formula_tester/numeric_edits.h"

#include <cmath>
#include <cstdlib>

#include "base/text.h"
#include "formula/formula_text.h"
#include "formula/value.h"
#include "formula_manager/host_channel.h"
#include "ui/commctrl.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/system.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Provides number entry from an edit that filters typing, a spin that steps it and a parent window
// that joins the two. A spin notification reaches CTavSpin::Step, which reads the buddy edit, adds
// the step and writes the result back. The edit's EN_UPDATE then sends the parent a registered
// message, which ends in OnEditUpdate. In CSpinEditEx that call copies the number into the bound
// value and notifies the next parent up.
enum SpinEditChild : UINT { kIdChildEdit = 1, kIdChildSpin = 2 };
constexpr int kPageSteps = 10;
constexpr int kSpinPositionSpan = 1000;

double TextNumber(const std::string& text) { return std::atof(text.c_str()); }

}  // namespace

// ---- rules

bool IsNumberText(std::string_view text) {
    // Unfinished input has to pass or it could not be typed: empty text, a lone sign and a lone
    // point are all accepted, and atof reads them as 0.
    if (text.empty()) return true;
    const char first = text[0];
    if (!(std::isdigit(static_cast<unsigned char>(first)) || first == '+' || first == '-' ||
          first == '.'))
        return false;
    int points = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') ++points;
        // A sign is accepted in first place and nowhere else, so "-1" passes and "1-2" does not.
        if (i > 0 && (c == '+' || c == '-')) return false;
    }
    return points <= 1;
}

bool IsNumberKey(unsigned ch) {
    // Backspace arrives as a character message too, so it must be let through for deleting to
    // work.
    return (ch >= '0' && ch <= '9') || ch == VK_BACK || ch == '+' || ch == '-' || ch == '.';
}

double PowerOfTen(int exponent) {
    const bool negative = exponent < 0;
    // Adding 1 before negating avoids overflow for the smallest int; -3 becomes 2 and then 3.
    unsigned n = negative ? unsigned(-(exponent + 1)) + 1u : unsigned(exponent);
    double result = 1.0, base = 10.0;
    // Squares the base for each bit of the exponent. For 5, binary 101, the result takes 10, skips
    // 100 and takes 10000, giving 100000.
    while (n != 0) {
        if (n & 1u) result *= base;
        base *= base;
        n >>= 1;
    }
    return negative ? 1.0 / result : result;
}

std::string FormatEditNumber(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    // The doubled percent sign survives the first formatting, so 2 decimals produce the format
    // "%0.2f".
    const std::string format = base::Format("%%0.%df", decimals);
    // Half a unit of the next place up, so that 2.4999999 shows as 2.5.
    const double nudged = value + 0.5 * PowerOfTen(-(decimals + 1));
    return TrimNumberText(base::FormatDynamic(format.c_str(), nudged));
}

double BoundedValue(double value, double minimum, double maximum, bool wrap) {
    // Wrapping lands on the opposite limit and does not carry the excess: in 0 to 100, 103 becomes
    // 0.
    if (value > maximum) return wrap ? minimum : maximum;
    if (value < minimum) return wrap ? maximum : minimum;
    return value;
}

SpinEditLayout LayOutSpinEdit(int width, int height, int threshold) {
    SpinEditLayout layout;
    // Below the threshold the edit takes the full width and the spin gets an empty rectangle at
    // the right edge.
    if (width >= threshold) {
        layout.edit = Rect(0, 0, width - kSpinWidth, height);
        layout.spin = Rect(width - kSpinWidth, 0, width, height);
    } else {
        layout.edit = Rect(0, 0, width, height);
        layout.spin = Rect(width, 0, width, height);
    }
    return layout;
}

bool SpinPositionNeedsRecentre(int position, int delta) {
    // With a delta of 1 and the span of 1000, positions up to 1 and from 999 on ask for
    // recentring, while 500 does not.
    return delta >= position || position >= kSpinPositionSpan - delta;
}

// ---- CTavNumEdit

double CTavNumEdit::TextValue() const { return TextNumber(GetWindowText()); }

double CTavNumEdit::GetValue() {
    const double value = TextValue();
    // Text outside the range reads as the nearer limit without wrapping. The base class accepts
    // everything; CTavNumRangeEdit overrides the check.
    switch (CheckRange(value)) {
        case RangeCheck::kBelow: return GetMinimum();
        case RangeCheck::kAbove: return GetMaximum();
        case RangeCheck::kInside: break;
    }
    return value;
}

void CTavNumEdit::SetValue(double value) {
    if (m_hWnd) SetWindowText(FormatEditNumber(value, decimals));
}

RangeCheck CTavNumEdit::CheckRange(double) { return RangeCheck::kInside; }

bool CTavNumEdit::OnChar(unsigned ch) {
    // Returning true marks the key as handled, so WindowProc drops it before the edit control sees
    // it.
    if (!IsNumberKey(ch)) return true;
    // The edit control applies the character first and the result is judged afterwards, so text
    // and selection are saved for undoing it. A second point typed into "1.5" puts "1.5" back.
    const std::string before = GetWindowText();
    int start = 0, end = 0;
    GetSel(start, end);
    Edit::WindowProc(WM_CHAR, WPARAM(ch), 0);
    if (!IsNumberText(GetWindowText())) {
        SetWindowText(before);
        SetSel(start, end);
    }
    return true;
}

void CTavNumEdit::OnKillFocus() {
    const double clamped = GetValue();
    // Rewritten only when clamping changed the number, so an in-range entry such as "5.0" keeps
    // the form it was typed in.
    if (TextValue() != clamped) SetValue(clamped);
}

LRESULT CTavNumEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && OnChar(unsigned(wParam))) return 0;
    if (message == WM_KILLFOCUS) {
        const LRESULT r = Edit::WindowProc(message, wParam, lParam);
        OnKillFocus();
        return r;
    }
    return Edit::WindowProc(message, wParam, lParam);
}

bool CTavNumEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE) {
        // Sent rather than posted, so the parent has handled the new text before this notification
        // returns.
        if (HWND parent = ui::GetParent(m_hWnd))
            ui::SendMessage(parent, CTavNumSpinEdit::EditUpdateMessage(), 0, 0);
        return false;  // the parent still sees EN_UPDATE
    }
    return Edit::OnChildNotify(message, wParam, lParam, result);
}

// ---- CTavNumRangeEdit

RangeCheck CTavNumRangeEdit::CheckRange(double value) {
    if (value < minimum_) return RangeCheck::kBelow;
    if (value > maximum_) return RangeCheck::kAbove;
    return RangeCheck::kInside;
}

void CTavNumRangeEdit::SetValue(double value) {
    // Wrapping happens on this path only; typed text is clamped by GetValue and OnKillFocus.
    CTavNumEdit::SetValue(BoundedValue(value, minimum_, maximum_, wrap_));
}

// ---- CTavSpin

void CTavSpin::Step(int count) {
    auto* buddy = dynamic_cast<CTavNumEdit*>(GetBuddy());
    if (buddy == nullptr) return;
    // GetValue clamps before the step is added. In a wrapping range of 0 to 100, typed text of 250
    // reads as 100, and a step of 1 up gives 101, which wraps to 0.
    buddy->SetValue(buddy->GetValue() + count * step_);
}

bool CTavSpin::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_NOTIFY) {
        auto* nm = UnpackPtr<NMUPDOWN>(lParam);
        if (nm != nullptr && int(nm->hdr.code) == UDN_DELTAPOS) {
            // The spin's position does not carry the number; Step uses the delta alone, so moving
            // the position back leaves the value untouched.
            if (SpinPositionNeedsRecentre(nm->iPos, nm->iDelta)) nm->iPos = kSpinRecentredPosition;
            Step(nm->iDelta);
            // A zero result lets the up-down control go on with its own position change.
            if (result) *result = 0;
            return true;
        }
    }
    return SpinButtonCtrl::OnChildNotify(message, wParam, lParam, result);
}

// ---- CTavNumSpinEdit

const char* const CTavNumSpinEdit::kClassName = "TavNumSpinEdit";

UINT CTavNumSpinEdit::EditUpdateMessage() {
    static const UINT id = RegisterWindowMessage("TAV NumEdit EditUpdate");
    return id;
}

CTavNumSpinEdit::CTavNumSpinEdit() {
    static const bool registered = [] {
        WindowClass wc;
        wc.name = kClassName;
        wc.brushIndex = COLOR_WINDOW + 1;
        wc.cursor = LoadCursor({}, IDC_ARROW);
        return RegisterClass(wc);
    }();
    (void)registered;
}

CTavNumSpinEdit::~CTavNumSpinEdit() = default;

bool CTavNumSpinEdit::CreateControl(std::uint32_t style, const Rect& rect, Window* parent, UINT id) {
    return Window::Create(kClassName, "", style, rect, parent, id);
}

void CTavNumSpinEdit::CreateChildren() {
    edit_.CreateEx(WS_EX_CLIENTEDGE, WC_EDIT, "",
                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | ES_AUTOHSCROLL | ES_RIGHT,
                   Rect(0, 0, 0, 0), this, kIdChildEdit);
    spin_.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | UDS_ALIGNRIGHT | UDS_ARROWKEYS,
                 Rect(0, 0, kSpinWidth, 0), this, kIdChildSpin);
    // Both children must exist before they are tied together, as Step finds the edit through the
    // buddy link.
    spin_.SetBuddy(&edit_);
    spin_.SetRange32(0, kSpinPositionSpan);
    spin_.SetPos32(kSpinRecentredPosition);
}

void CTavNumSpinEdit::Place(const SpinEditLayout& layout) {
    // The handle checks let a layout run before WM_CREATE has made the children.
    if (edit_.m_hWnd) edit_.MoveWindow(layout.edit);
    if (spin_.m_hWnd) spin_.MoveWindow(layout.spin);
}

void CTavNumSpinEdit::SetRange(double minimum, double maximum, double value, bool wrap) {
    // The text goes straight into the edit with up to three decimals, so the starting value is
    // neither bounded nor wrapped, and the edit's decimals setting plays no part.
    const std::string text = TrimNumberText(base::Format("%.3f", value));
    edit_.SetRange(minimum, maximum);
    edit_.SetWrap(wrap);
    // Cutting towards zero and going one further keeps fractional limits inside the spin's range:
    // -2.5 to 2.5 becomes -3 to 3, and 0 to 100 becomes -1 to 101.
    if (spin_.m_hWnd) spin_.SetRange32(int(std::trunc(minimum)) - 1, int(std::trunc(maximum)) + 1);
    if (edit_.m_hWnd) edit_.SetWindowText(text);
}

void CTavNumSpinEdit::SetControlFont(HFONT font, bool redraw) {
    if (edit_.m_hWnd) edit_.SendMessage(WM_SETFONT, WPARAM(font), redraw ? 1 : 0);
}

void CTavNumSpinEdit::Move(int x, int y, int width, int height, bool repaint) {
    MoveWindow(x, y, width, height, repaint);
    // MoveWindow can raise WM_SIZE, which lays out with the other threshold, so placing the
    // children afterwards lets the threshold for moves decide.
    Place(LayOutSpinEdit(width, height, kSpinLayoutThresholdOnMove));
}

bool CTavNumSpinEdit::StepByPage(WPARAM key) {
    if (key == VK_PRIOR) {
        // Page Up adds ten steps at once, so a step of 0.5 moves the number by 5; Page Down
        // subtracts as much.
        spin_.Step(kPageSteps);
        return true;
    }
    if (key == VK_NEXT) {
        spin_.Step(-kPageSteps);
        return true;
    }
    return false;
}

bool CTavNumSpinEdit::PreTranslateMessage(MSG* msg) {
    // The edit normally has the focus and would receive the key itself, so paging is caught here
    // for both windows.
    if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || msg->hwnd == edit_.m_hWnd) &&
        StepByPage(msg->wParam))
        return true;
    return Window::PreTranslateMessage(msg);
}

LRESULT CTavNumSpinEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The id is obtained at run time and cannot be a case label, so it is tested ahead of the
    // switch.
    if (message == EditUpdateMessage()) return OnEditUpdate();
    switch (message) {
        case WM_CREATE: {
            const LRESULT r = Window::WindowProc(message, wParam, lParam);
            CreateChildren();
            return r;
        }
        case WM_SIZE: {
            const LRESULT r = Window::WindowProc(message, wParam, lParam);
            Place(LayOutSpinEdit(LOWORD(lParam), HIWORD(lParam), kSpinLayoutThresholdOnSize));
            return r;
        }
        case WM_KEYDOWN:
            if (StepByPage(wParam)) return 0;
            break;
        case WM_SETFOCUS:
            // The frame takes no typing, so it hands the focus on to the edit.
            if (edit_.m_hWnd) edit_.SetFocus();
            return 0;
        case WM_CTLCOLOREDIT: {
            const LRESULT brush = Window::WindowProc(message, wParam, lParam);
            // The colour is set after the base call and for the own edit alone; the base class
            // still supplies the brush.
            if (HWND(lParam) == edit_.m_hWnd)
                if (auto* dc = UnpackPtr<DC>(LPARAM(wParam))) dc->SetTextColor(textColour_);
            return brush;
        }
        default:
            break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

// ---- CSpinEditEx

bool CSpinEditEx::Create(Window* parent, const Rect& rect, UINT id) {
    RegisterLibraryMessages();
    // WS_VISIBLE is left out, so the control stays hidden until something such as MoveTo shows it.
    if (!CreateControl(WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP, rect, parent, id)) return false;
    edit().decimals = 3;
    SetRange(0, 100, 0, true);
    SetStep(1.0);
    SetTextColor(255, 0, 0);
    return true;
}

void CSpinEditEx::Attach(CNumericValue* value) {
    // Unbinding first means a null or non-numeric value leaves the control detached, with its old
    // text still showing.
    value_ = nullptr;
    if (value == nullptr || !value->TestFlag(kValueNumeric)) return;
    // Bound only once the range is shown, so that showing it does not write the value back.
    SetRange(value->GetMin(), value->GetMax(), value->GetValue(), true);
    value_ = value;
}

void CSpinEditEx::MoveTo(int x, int y) {
    Rect r;
    GetWindowRect(&r);
    if (Window* parent = GetParent()) parent->ScreenToClient(&r);
    Move(x, y, r.Width(), r.Height(), true);
    if (!IsWindowVisible()) ShowWindow(SW_SHOW);
}

LRESULT CSpinEditEx::OnEditUpdate() {
    if (value_ == nullptr) return 0;
    // GetValue has already clamped the text, and going through three decimals rounds it, so
    // 1.23456 is stored as 1.235.
    const double value = TextNumber(base::Format("%.3f", edit().GetValue()));
    value_->SetValue(value);
    // The value is stored before the parent is told, so a handler that reads it sees the new
    // number.
    if (HWND parent = ui::GetParent(m_hWnd))
        ui::SendMessage(parent, GetHostMessages().compileUpdateData, 0, 0);
    return 0;
}
