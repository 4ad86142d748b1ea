/*
 * Paints a flat button with its own colours for hovering and pressing, and opens a popup menu on a
 * left press if its menu command is one of five known kinds. WindowProc feeds the hover tracker
 * and sends such presses to OpenMenu; DrawItem paints from the item state and the tracker, with
 * shades that HlsTransform derives from system colours. The active frame, the current market and
 * the indicator entries come from the services object given to SetXpButtonServices, and without
 * one no menu opens.
 */
#include "common/ui/xp_button.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "common/code_info.h"
#include "common/ui/client_canvas.h"
#include "common/ui/menu_base.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/system.h"

using namespace ui;

namespace {

// Only the pointer is kept and nothing here deletes it, so the object must outlive its use by the
// buttons or be replaced by null.
XpButtonServices* g_services = nullptr;

constexpr WPARAM kDragDataFormula = 0x1002;

UINT CompileDragDataMessage() {
    // Windows gives every caller that registers this name the same number, so sender and receiver
    // agree without a shared constant.
    static const UINT m = RegisterWindowMessage("Compile Drag Data");
    return m;
}

// All three values run from 0 to 1; the hue is a fraction of the colour circle with red at 0.
struct Hls {
    double h = 0, l = 0, s = 0;
};

Hls ToHls(COLORREF c) {
    const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hls o;
    o.l = (mx + mn) / 2;
    // A grey has no hue, and going on would divide by zero.
    if (mx == mn) return o;
    const double d = mx - mn;
    o.s = o.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // The largest channel picks the third of the circle. For (0, 120, 215) blue is largest:
    // lightness is 0.42, saturation 1, and the hue is 4 - 0.56 = 3.44 sixths, or 0.57. The added 6
    // keeps reds that lean to blue from going negative.
    if (mx == r)
        o.h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        o.h = (b - r) / d + 2;
    else
        o.h = (r - g) / d + 4;
    o.h /= 6;
    return o;
}

// Gives one channel at hue t: it rises from p to q in the first sixth, stays at q up to one half,
// falls back to p at two thirds and stays there. The callers move the hue by a third at most, so
// one step of 1 brings t back into range.
double HueToRgb(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

COLORREF FromHls(const Hls& c) {
    double r = c.l, g = c.l, b = c.l;
    if (c.s > 0) {
        // q becomes the largest channel and p the smallest, with the lightness halfway between
        // them.
        const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
        const double p = 2 * c.l - q;
        r = HueToRgb(p, q, c.h + 1.0 / 3);
        g = HueToRgb(p, q, c.h);
        b = HueToRgb(p, q, c.h - 1.0 / 3);
    }
    auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return RGB(byte(r), byte(g), byte(b));
}

double Shift(double v, int percent) {
    // Moves v by a share of the way to 1, or to 0 for a negative percentage: 0.5 with 20 gives
    // 0.6, and with -50 gives 0.25. From -100 to 100 the result stays between 0 and 1.
    return percent >= 0 ? v + (1 - v) * percent / 100.0 : v + v * percent / 100.0;
}

// Where the button's menus open: its window's bottom left.
Point MenuPoint(const Window& w) {
    Rect r;
    w.GetWindowRect(&r);
    return Point(r.left, r.bottom);
}

}  // namespace

void SetXpButtonServices(XpButtonServices* services) { g_services = services; }
XpButtonServices* GetXpButtonServices() { return g_services; }

// A grey of 240 with 20 and 0 becomes 243. A grey has hue 0, so a positive saturation percentage
// would tint it red; DrawItem passes only zero or negative ones.
COLORREF HlsTransform(COLORREF colour, int luminancePercent, int saturationPercent) {
    Hls c = ToHls(colour);
    c.l = Shift(c.l, luminancePercent);
    c.s = Shift(c.s, saturationPercent);
    return FromHls(c);
}

bool CButtonXP::Create(const char* caption, const Rect& rect, Window* parent, UINT nID) {
    if (!Button::Create(caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, parent, nID)) return false;
    PreSubclassWindow();
    return true;
}

void CButtonXP::PreSubclassWindow() {
    Button::PreSubclassWindow();
    // Also covers a button taken over from a dialog without this style, which would otherwise not
    // be painted by DrawItem.
    ModifyStyle(0, BS_OWNERDRAW);
    m_hoverTracker.Init(this, HoverTracker::kInvalidate);
}

void CButtonXP::DrawItem(DRAWITEMSTRUCT* dis) {
    if (!dis) return;
    const Rect item = dis->rcItem;
    // The canvas reaches to the item's right and bottom edges, not just its width and height,
    // because the drawing below uses the item's own coordinates.
    ClientCanvas canvas(dis->hDC, Size(item.right, item.bottom));
    if (!canvas.IsValid()) return;
    DC& dc = canvas.dc();
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
    const bool hovered = m_hoverTracker.IsHovered();
    COLORREF pen, brush, text;
    // Disabled comes before pressed and hovered here and in the text colour. Pen and brush are
    // then the same, so no border shows.
    if (disabled || (!hovered && !pressed)) {
        pen = brush = HlsTransform(GetSysColor(COLOR_BTNFACE), 20, 0);
    } else {
        pen = GetSysColor(COLOR_HIGHLIGHT);
        // Both shades are paler forms of the border colour. With a highlight of lightness 0.42 and
        // saturation 1, pressing gives 0.71 and 0.5, and hovering 0.88 and 0.34.
        brush = pressed ? HlsTransform(pen, 50, -50) : HlsTransform(pen, 80, -66);
    }
    if (disabled)
        text = GetSysColor(COLOR_GRAYTEXT);
    else if (pressed)
        text = RGB(240, 240, 240);
    else if (hovered)
        text = RGB(0, 0, 0);
    else
        text = GetSysColor(COLOR_BTNTEXT);

    Pen p(PS_SOLID, 1, pen);
    Brush b(brush);
    const HGDIOBJ oldPen = dc.SelectObject(p);
    const HGDIOBJ oldBrush = dc.SelectObject(b);
    const HGDIOBJ oldFont = dc.SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    dc.Rectangle(item);
    dc.SetBkMode(TRANSPARENT);
    const std::string caption = GetWindowText();
    Rect r = item;
    const UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // A grey copy one pixel down and right, with the caption moved one pixel up and left, makes
    // the text look raised.
    if (hovered && !disabled) {
        Rect shadow = r;
        shadow.OffsetRect(1, 1);
        dc.SetTextColor(RGB(180, 180, 180));
        dc.DrawText(caption, &shadow, fmt);
        r.OffsetRect(-1, -1);
    }
    dc.SetTextColor(text);
    dc.DrawText(caption, &r, fmt);
    // The old objects go back before the local pen and brush are destroyed, since GDI objects must
    // not be deleted while selected.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    canvas.Present(&item);
}

void CButtonXP::OpenMenu() {
    XpButtonServices* s = g_services;
    const HWND frame = s ? s->GetActiveFrame() : 0;
    Window* owner = frame ? Window::FromHandle(frame) : nullptr;
    const Point at = MenuPoint(*this);
    switch (m_nMenuCommand) {
        case kXpAnalysisMenuButton: {
            // Without a page frame the menu would have no one to take its command.
            if (!owner) return;
            CTavMenu bar;
            if (!bar.LoadMenu(kAnalysisMenuId)) return;
            // The popup is part of bar, so bar has to live until the tracking has ended.
            CTavMenu* popup = bar.GetSubMenu(0);
            if (!popup) return;
            std::uint16_t market = 0;
            // The multi-period entry stays only if the current market is known and belongs to that
            // category.
            if (!s->GetCurrentMarket(&market) || !IsSameMarketCategory(market, kMultiPeriodMarketCategory))
                popup->RemoveMenu(kMultiPeriodMarketItem, MF_BYCOMMAND);
            popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, owner);
            return;
        }
        case kXpTrendIndicators:
        case kXpOscillatorIndicators:
        case kXpVolumeIndicators: {
            if (!owner) return;
            CTavMenu menu;
            if (!menu.CreatePopupMenu()) return;
            s->FillIndicatorMenu(menu.m_hMenu, m_nMenuCommand);
            // With these flags the choice comes back as the return value and no command message is
            // sent, so the button itself can be the owner. Closing the menu without a choice gives
            // 0.
            const UINT chosen = UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                                         at.x, at.y, this));
            if (!chosen) return;
            std::string text;
            menu.GetMenuString(chosen, text, MF_BYCOMMAND);
            const std::vector<std::string> parts = base::SplitText(text, '\t');
            // The part after the tab is the key for the formula: "Moving average\tMA" looks up
            // "MA". An entry without a tab has no key and does nothing.
            if (parts.size() < 2) return;
            if (const LPARAM formula = s->FindIndicatorFormula(parts[1]))
                ui::SendMessage(frame, CompileDragDataMessage(), kDragDataFormula, formula);
            return;
        }
        case kXpFrameMenuButton: {
            if (!owner) return;
            CTavMenu menu;
            if (!menu.CreatePopupMenu()) return;
            s->FillIndicatorMenu(menu.m_hMenu, m_nMenuCommand);
            // Unlike the indicator lists, this menu sends its command straight to the frame.
            menu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, owner);
            return;
        }
        default:
            return;
    }
}

LRESULT CButtonXP::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE: {
            const LRESULT r = Button::WindowProc(message, wParam, lParam);
            m_hoverTracker.OnMouseMove();
            return r;
        }
        case WM_MOUSELEAVE:
            m_hoverTracker.OnMouseLeave();
            return 0;
        case WM_LBUTTONDOWN:
            switch (m_nMenuCommand) {
                case kXpAnalysisMenuButton:
                case kXpTrendIndicators:
                case kXpOscillatorIndicators:
                case kXpVolumeIndicators:
                case kXpFrameMenuButton:
                    OpenMenu();
                    // The base class does not see this press, so a menu button neither goes into
                    // the pressed state nor reports a click. Buttons with another menu command get
                    // the normal handling.
                    return 0;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return Button::WindowProc(message, wParam, lParam);
}
