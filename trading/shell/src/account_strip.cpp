/*
 * Draws a strip of account figures: customer name, usable funds, floating profit, dynamic and
 * static equity, followed by one cell per instrument with an open position. Initialise fills the
 * cells from the session's customer data, measures them and registers the window for data notices;
 * WindowProc then turns these notices into cell updates. A change of value repaints one cell when
 * the text keeps roughly its length, and lays the whole strip out again otherwise. The five
 * summary cells must stay first, since reloading the positions cuts the list back to five. A
 * second, simpler window draws the labels alone.
 */
#include "trading/shell/account_strip.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "trading/trade_messages.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace trading::shell {

namespace {

constexpr int kTop = 2;
constexpr int kTitleBottom = 18;
constexpr int kValueBottom = 41;
constexpr int kCellPad = 8;

// These titles are also the keys by which SetValue finds a cell, so cells are built and updated
// through the same constants.
constexpr const char* kName = "用户姓名";
constexpr const char* kUsable = "可用资金";
constexpr const char* kFloating = "浮动盈亏";
constexpr const char* kDynamic = "动态权益";
constexpr const char* kStatic = "静态权益";

// Characters as the strip counts them: a GBK double-byte character is one.
int CharCount(const std::string& text) {
    // The index skips a trail byte whenever a lead byte has one after it. In GBK "多:3" takes four
    // bytes and counts as 3; a lead byte at the very end still counts as one.
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i, ++n)
        if (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size()) ++i;
    return n;
}

ui::HFONT MakeFont(const char* face, int height, int weight) {
    return ui::CreateFont(height, 0, 0, 900, weight, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0, 0, 0,
                          face);
}

// The factory lets the window system create the C++ object itself when a template names the class,
// so the class must be registered before such a template is created.
void RegisterStripClass(const char* name, std::function<std::unique_ptr<ui::Window>()> factory) {
    ui::WindowClass wc;
    wc.name = name;
    wc.style = ui::CS_DBLCLKS;
    wc.brushIndex = ui::COLOR_WINDOW + 1;
    wc.cursor = ui::LoadCursor({}, ui::IDC_ARROW);
    wc.factory = std::move(factory);
    ui::RegisterClass(wc);
}

}  // namespace

// Shows only the sides that hold lots: 3 and 2 give "多:3 空:2", 3 and 0 give "多:3", 0 and 2 give
// "空:2". Two zeros would give "空:0", but AddPositionCells skips such instruments.
std::string PositionFigure(int longLots, int shortLots) {
    char buf[64];
    if (longLots != 0 && shortLots != 0)
        std::snprintf(buf, sizeof buf, "多:%d 空:%d", longLots, shortLots);
    else if (longLots != 0)
        std::snprintf(buf, sizeof buf, "多:%d", longLots);
    else
        std::snprintf(buf, sizeof buf, "空:%d", shortLots);
    return buf;
}

CCustomInfoEx::CCustomInfoEx() { RegisterWindowClass(); }

void CCustomInfoEx::RegisterWindowClass() {
    // The static local makes the registration run once, however many strips are constructed.
    static const bool done = [] {
        RegisterStripClass("CustomInfoEx",
                           [] { return std::unique_ptr<ui::Window>(new CCustomInfoEx); });
        return true;
    }();
    (void)done;
}

// Appends the five fixed cells. Dynamic equity is the current balance plus the floating profit:
// 100000 with a floating loss of 2500 gives 97500. RefreshFunds repeats these formulas, so both
// have to change together.
void CCustomInfoEx::AddSummaryCells() {
    const FundSummary s = SessionManager().CustData().GetFundSummary();
    const std::pair<const char*, std::string> summary[] = {
        {kName, SessionManager().CustData().GetCustAbbr()},
        {kUsable, FormatAmount(s.f_can_use_bal)},
        {kFloating, FormatAmount(s.floatProfit)},
        {kDynamic, FormatAmount(s.f_curr_bal + s.floatProfit)},
        {kStatic, FormatAmount(s.f_curr_bal)},
    };
    for (const auto& [title, value] : summary) {
        StripCell c;
        c.kind = 1;
        c.title = title;
        c.value = value;
        cells.push_back(c);
    }
}

void CCustomInfoEx::AddPositionCells() {
    for (const auto& [code, posi] : SessionManager().CustData().GetDeferPosiMap()) {
        if (posi.longSide.amt == 0 && posi.shortSide.amt == 0) continue;
        StripCell c;
        c.title = code;
        c.value = PositionFigure(posi.longSide.amt, posi.shortSide.amt);
        cells.push_back(c);
    }
}

// Needs an existing window. The fonts come first because Layout measures with them, and the cells
// are complete before the window is registered for notices that would update them.
void CCustomInfoEx::Initialise() {
    titleFont.Attach(MakeFont("宋体", 16, ui::FW_NORMAL));
    valueFont.Attach(MakeFont("Arial", 23, ui::FW_HEAVY));
    cells.clear();
    AddSummaryCells();
    AddPositionCells();
    Layout();
    SessionManager().Windows().RegisterWnd(wndkind::kCustData, m_hWnd);
    SessionManager().Windows().RegisterWnd(wndkind::kDeferPosiValue, m_hWnd);
    registered_ = true;
    Invalidate();
}

// A cell is as wide as the wider of its title and value plus 8 pixels: a title of 64 and a value
// of 90 give 98, and the next cell starts there. Also records the value's length and whether the
// title was the wider one, which SetValue relies on.
void CCustomInfoEx::Layout() {
    ui::ClientDC dc(m_hWnd);
    int x = 0;
    for (StripCell& c : cells) {
        ui::HGDIOBJ old = dc.SelectObject(titleFont);
        const int tw = dc.GetTextExtent(c.title).cx;
        dc.SelectObject(valueFont);
        const int vw = dc.GetTextExtent(c.value).cx;
        dc.SelectObject(old);
        c.titleWider = tw > vw;
        c.width = std::max(tw, vw) + kCellPad;
        c.left = x;
        c.valueLength = CharCount(c.value);
        x += c.width;
    }
}

ui::Rect CCustomInfoEx::ValueRect(const StripCell& c) const {
    return ui::Rect(c.left, kTitleBottom, c.left + c.width, kValueBottom);
}

// Lengths are compared with the one of the last layout, which a value-only change does not update,
// so slow growth still adds up. From 6 characters, 7 or 5 repaint the value alone; 8 or more lay
// out again, and so do 4 or fewer unless the title sets the width. An unknown title or an equal
// text does nothing.
StripChange CCustomInfoEx::SetValue(const std::string& title, const std::string& text) {
    auto it = std::find_if(cells.begin(), cells.end(),
                           [&](const StripCell& c) { return c.title == title; });
    if (it == cells.end() || it->value == text) return StripChange::kNone;
    const int length = CharCount(text);
    it->value = text;
    if (length >= it->valueLength + 2 || (length < it->valueLength - 1 && !it->titleWider)) {
        Layout();
        return StripChange::kRelayout;
    }
    const ui::Rect r = ValueRect(*it);
    InvalidateRect(&r);
    return StripChange::kValueOnly;
}

// A revaluation moves only the floating profit and the dynamic equity, so floatingOnly skips the
// other two. Returns whether a cell was laid out anew, in which case the caller must repaint the
// whole strip.
bool CCustomInfoEx::RefreshFunds(bool floatingOnly) {
    const FundSummary s = SessionManager().CustData().GetFundSummary();
    bool relayout = false;
    auto set = [&](const char* title, double v) {
        relayout |= SetValue(title, FormatAmount(v)) == StripChange::kRelayout;
    };
    if (!floatingOnly) set(kUsable, s.f_can_use_bal);
    set(kFloating, s.floatProfit);
    set(kDynamic, s.f_curr_bal + s.floatProfit);
    if (!floatingOnly) set(kStatic, s.f_curr_bal);
    return relayout;
}

void CCustomInfoEx::Paint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ui::GetSysColor(ui::COLOR_WINDOW));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::GetSysColor(ui::COLOR_WINDOWTEXT));
    ui::Pen line(ui::PS_SOLID, 1, ui::GetSysColor(ui::COLOR_3DSHADOW));
    const ui::HGDIOBJ oldPen = dc.SelectObject(line);
    const ui::HGDIOBJ oldFont = dc.SelectObject(titleFont);
    int x = 0;
    for (const StripCell& c : cells) {
        // The customer's name is drawn without its title; the title still counts in the cell's
        // width.
        if (c.title != kName) {
            dc.SelectObject(titleFont);
            ui::Rect t(x, kTop, x + c.width, kTitleBottom);
            dc.DrawText(c.title, &t, ui::DT_CENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
        }
        dc.SelectObject(valueFont);
        ui::Rect v(x, kTitleBottom, x + c.width, kValueBottom);
        dc.DrawText(c.value, &v, ui::DT_CENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
        dc.MoveTo(x, kTop);
        dc.LineTo(x, kValueBottom);
        x += c.width;
    }
    // The original font and pen go back in before the local pen is destroyed, as a GDI object
    // should not be deleted while selected.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldPen);
}

ui::LRESULT CCustomInfoEx::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_PAINT:
            Paint();
            return 0;
        case kMsgFundsChanged:
            if (RefreshFunds(false)) Invalidate();
            return 0;
        case kMsgDeferPosiRevalued:
            if (RefreshFunds(true)) Invalidate();
            return 0;
        case kMsgDeferPosiLoaded:
            // Fewer than five cells means that Initialise has not run yet, and it will load the
            // positions itself. Otherwise the summary cells stay and the position cells are
            // rebuilt.
            if (cells.size() >= 5) {
                cells.resize(5);
                AddPositionCells();
                Layout();
                Invalidate();
            }
            return 0;
        case kMsgCustInfoLoaded:
            if (SetValue(kName, SessionManager().CustData().GetCustAbbr()) == StripChange::kRelayout)
                Invalidate();
            return 0;
        case ui::WM_DESTROY:
            // Only a strip that went through Initialise is registered. Both entries are removed so
            // that no notice is sent to a destroyed window; the message then goes on to the base
            // class.
            if (registered_) {
                SessionManager().Windows().UnregisterWnd(wndkind::kCustData, m_hWnd);
                SessionManager().Windows().UnregisterWnd(wndkind::kDeferPosiValue, m_hWnd);
                registered_ = false;
            }
            break;
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

void CCustomInfo::RegisterWindowClass() {
    static const bool done = [] {
        RegisterStripClass("CustomInfo", [] { return std::unique_ptr<ui::Window>(new CCustomInfo); });
        return true;
    }();
    (void)done;
}

// Five label rows of 15 pixels, from 0 to 75; other messages go to the base class.
ui::LRESULT CCustomInfo::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_PAINT) {
        // Nothing feeds its figures: the labels are what the order panel's template shows.
        ui::PaintDC dc(m_hWnd);
        dc.SetBkMode(ui::TRANSPARENT);
        const char* labels[] = {kName, kUsable, kFloating, kDynamic, kStatic};
        for (int i = 0; i < 5; ++i) {
            ui::Rect r(0, i * 15, 48, i * 15 + 15);
            dc.DrawText(labels[i], &r, ui::DT_LEFT | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
        }
        return 0;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

}  // namespace trading::shell
