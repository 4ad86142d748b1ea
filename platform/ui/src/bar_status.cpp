// The status bar: panes with ids, widths and styles, the message pane 0, update handlers, and
// the window class that lets a dialog template hold a status bar.
#include <algorithm>
#include <memory>
#include <string>

#include "bar_internal.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace ui {

namespace {

constexpr int kPanePadding = 3;  // text inset on either side of a pane
constexpr int kPaneGap = 2;      // between panes

// Turns the update calls of a command handler into pane changes: enabling and checking become
// style bits, text goes to the pane. m_nIndex has to name the pane before a handler runs;
// UpdateItems sets it.
class StatusCmdUI : public CmdUI {
  public:
    explicit StatusCmdUI(StatusBar* bar) : bar_(bar) {}
    void Enable(bool on) override {
        CmdUI::Enable(on);
        const UINT style = bar_->GetPaneStyle(int(m_nIndex));
        const UINT next = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
        // Updates come again and again at idle time, so an unchanged style is not written back.
        if (next != style) bar_->SetPaneStyle(int(m_nIndex), next);
    }
    void SetCheck(int check) override {
        CmdUI::SetCheck(check);
        const UINT style = bar_->GetPaneStyle(int(m_nIndex));
        // A checked pane is drawn raised, an unchecked one sunken.
        const UINT next = check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
        if (next != style) bar_->SetPaneStyle(int(m_nIndex), next);
    }
    void SetText(const std::string& text) override {
        CmdUI::SetText(text);
        bar_->SetPaneText(int(m_nIndex), text);
    }

  private:
    StatusBar* bar_;
};

}  // namespace

StatusBar::StatusBar() {
    m_cxLeftBorder = 0;
    m_cxRightBorder = 0;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 1;
}

StatusBar::~StatusBar() = default;

bool StatusBar::Create(Window* parent, std::uint32_t style, UINT nID) {
    if (!CreateBar(nullptr, style, parent, nID)) return false;
    SetFont(bars::BarFont(), false);
    return true;
}

// Measures in the font DoPaint draws with, falling back on the bar font when the window has none.
// The old font is selected back before the DC goes.
int StatusBar::TextWidth(const std::string& text) const {
    if (text.empty()) return 0;
    ClientDC dc(m_hWnd);
    HFONT font = GetFont();
    HGDIOBJ old = dc.SelectObject(font ? font : bars::BarFont());
    const int w = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return w;
}

// Replaces all panes with one per id. Bad arguments are turned down before the old panes are
// cleared, but a false result for a missing string still leaves the new set in place.
bool StatusBar::SetIndicators(const UINT* ids, int count) {
    if (count < 0 || (count > 0 && !ids)) return false;
    bool ok = true;
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        Pane p;
        p.id = ids[i];
        if (p.id != ID_SEPARATOR) {
            // A missing text is reported; the pane stays, empty.
            if (!LoadString(p.id, &p.text)) ok = false;
            // The width of the text alone; LayoutPanes and CalcFixedLayout add the padding.
            p.width = TextWidth(p.text);
        }
        m_panes.push_back(p);
    }
    // A leading separator becomes the message pane: borderless and taking the spare width.
    // Separators further on stay as empty panes of zero text width.
    if (!m_panes.empty() && m_panes[0].id == ID_SEPARATOR) {
        m_panes[0].style |= SBPS_STRETCH | SBPS_NOBORDERS;
    }
    Invalidate();
    return ok;
}

// Returns the first pane with the id, or -1. Separators share one id, so only the first of them
// can be found this way.
int StatusBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_panes[std::size_t(i)].id == id) return i;
    }
    return -1;
}

UINT StatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[std::size_t(index)].id : 0;
}

// Adds up the widths first, then gives the spare room to the stretch pane. With 400 pixels inside
// and text widths of 0 (stretch), 50 and 30, the total is 6 + 58 + 38 = 102, so 298 are spare:
// pane 0 gets 304 pixels and the others start at 306 and 364, ending at 400.
void StatusBar::LayoutPanes(std::vector<Rect>* rects) const {
    rects->assign(m_panes.size(), Rect());
    Rect client;
    GetClientRect(&client);
    Rect inside = client;
    CalcInsideRect(inside, true);
    int total = 0, stretch = -1;
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& p = m_panes[std::size_t(i)];
        total += p.width + 2 * kPanePadding + (i ? kPaneGap : 0);
        // Only the first pane with SBPS_STRETCH grows; further ones keep their own width.
        if ((p.style & SBPS_STRETCH) && stretch < 0) stretch = i;
    }
    // When the panes need more than there is, nothing is shrunk and the last ones run past the
    // right edge.
    const int extra = std::max(0, inside.Width() - total);
    int x = inside.left;
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& p = m_panes[std::size_t(i)];
        if (i) x += kPaneGap;
        int w = p.width + 2 * kPanePadding;
        if (i == stretch) w += extra;
        (*rects)[std::size_t(i)] = Rect(x, inside.top, x + w, inside.bottom);
        x += w;
    }
}

void StatusBar::GetItemRect(int index, Rect* rect) const {
    if (!rect) return;
    *rect = Rect();
    std::vector<Rect> rects;
    LayoutPanes(&rects);
    if (index >= 0 && index < int(rects.size())) *rect = rects[std::size_t(index)];
}

bool StatusBar::SetPaneText(int index, const std::string& text, bool update) {
    if (index < 0 || index >= GetCount()) return false;
    Pane& p = m_panes[std::size_t(index)];
    // Unchanged text counts as success but causes no repaint, which keeps repeated idle updates
    // from flickering.
    if (p.text == text) return true;
    p.text = text;
    // The text is kept even when nothing is repainted. A new text never changes the pane's width,
    // so redrawing this one pane is enough.
    if (update && IsWindow()) {
        Rect r;
        GetItemRect(index, &r);
        InvalidateRect(&r, true);
    }
    return true;
}

std::string StatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[std::size_t(index)].text : std::string();
}

void StatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= GetCount()) return;
    Pane& p = m_panes[std::size_t(index)];
    p.id = id;
    p.style = style;
    p.width = std::max(0, width);
    // A new width shifts the panes after it, so the whole bar is redrawn.
    Invalidate();
}

void StatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    // Cleared first, so a bad index gives zeros instead of leaving the caller's values.
    id = 0;
    style = 0;
    width = 0;
    if (index < 0 || index >= GetCount()) return;
    const Pane& p = m_panes[std::size_t(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

UINT StatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[std::size_t(index)].style : 0;
}

void StatusBar::SetPaneStyle(int index, UINT style) {
    if (index < 0 || index >= GetCount()) return;
    if (m_panes[std::size_t(index)].style == style) return;
    m_panes[std::size_t(index)].style = style;
    Rect r;
    GetItemRect(index, &r);
    InvalidateRect(&r, true);
}

Size StatusBar::CalcFixedLayout(bool stretch, bool horz) {
    Rect inside(0, 0, 0, 0);
    // An empty rectangle comes back negative by the size of the borders, so subtracting it adds
    // them. If they take 2 above and 1 below, a text height of 13 gives 13 + 6 + 3 = 22.
    CalcInsideRect(inside, true);
    const int cy = bars::BarTextHeight() + 6 - inside.Height();
    int cx = -inside.Width();
    for (int i = 0; i < GetCount(); ++i) {
        cx += m_panes[std::size_t(i)].width + 2 * kPanePadding + (i ? kPaneGap : 0);
    }
    if (stretch) cx = 32767;
    (void)horz;
    // A height set in m_cyHeight wins over the one worked out from the font.
    return Size(cx, m_cyHeight ? m_cyHeight : cy);
}

void StatusBar::UpdateItems(CmdTarget* target, bool /*disableIfNoHandler*/) {
    if (!target) return;
    StatusCmdUI state(this);
    state.m_pOther = this;
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = m_panes[std::size_t(i)].id;
        if (id == ID_SEPARATOR) continue;
        state.m_nIndex = UINT(i);
        state.m_nID = id;
        // The bar's own handlers come first; a pane they deal with is not offered to the target.
        // Separators have no command and are passed over.
        if (OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
        // Panes are never greyed for want of a handler.
        state.DoUpdate(target, false);
    }
}

void StatusBar::DoPaint(DC* dc) {
    ControlBar::DoPaint(dc);
    std::vector<Rect> rects;
    LayoutPanes(&rects);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF hilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    HFONT font = GetFont();
    HGDIOBJ old = dc->SelectObject(font ? font : bars::BarFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& p = m_panes[std::size_t(i)];
        const Rect& r = rects[std::size_t(i)];
        if (r.IsRectEmpty()) continue;
        // Shadow on the top and left makes a pane look sunken; SBPS_POPOUT swaps the two colours
        // and raises it.
        if (!(p.style & SBPS_NOBORDERS)) {
            if (p.style & SBPS_POPOUT) {
                dc->Draw3dRect(r, hilite, shadow);
            } else {
                dc->Draw3dRect(r, shadow, hilite);
            }
        }
        // Disabled and owner-drawn panes keep their border but get no text here.
        if (p.style & SBPS_DISABLED) continue;
        if (p.style & SBPS_OWNERDRAW) continue;
        Rect tr(r.left + kPanePadding, r.top + 1, r.right - kPanePadding, r.bottom - 1);
        dc->SaveDC();
        // Long text is cut off at its own pane instead of running into the next. The save and
        // restore around it keep one pane's clip from limiting the panes after it.
        dc->IntersectClipRect(tr);
        dc->DrawText(p.text, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc->RestoreDC(-1);
    }
    dc->SelectObject(old);
}

LRESULT StatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // A string id in wParam wins over the text in lParam. When both are zero the text is
        // empty, which clears the message pane.
        case WM_SETMESSAGESTRING: {
            std::string text;
            if (wParam) {
                // The prompt part of a command string ("prompt\ntip").
                if (LoadString(UINT(wParam), &text)) {
                    const auto nl = text.find('\n');
                    // Only the part before the line break is shown: "Save the file\nSave" gives
                    // "Save the file".
                    if (nl != std::string::npos) text.resize(nl);
                }
            } else if (lParam) {
                text = UnpackPtr<const char>(lParam);
            }
            // A bar without panes gets a stretching message pane first, since SetPaneText turns
            // down an index that doesn't exist.
            if (GetCount() == 0) {
                Pane p;
                p.style = SBPS_STRETCH | SBPS_NOBORDERS;
                m_panes.push_back(p);
            }
            SetPaneText(0, text);
            // Paints at once, so the prompt shows without waiting for the message loop to get to
            // WM_PAINT.
            UpdateWindow();
            return 0;
        }
        case WM_SETTEXT:
            if (lParam) {
                if (GetCount() == 0) {
                    Pane p;
                    p.style = SBPS_STRETCH | SBPS_NOBORDERS;
                    m_panes.push_back(p);
                }
                SetPaneText(0, UnpackPtr<const char>(lParam));
            }
            // The base class still gets the message after pane 0 has taken the text.
            break;
        case WM_SIZE:
            Invalidate();
            break;
        default:
            break;
    }
    return ControlBar::WindowProc(message, wParam, lParam);
}

// Fails for a null or empty name. Bars made through this class don't pass through Create, so no
// font is set there and drawing relies on the fallback to the bar font.
bool RegisterStatusBarControlClass(const char* className) {
    if (!className || !*className) return false;
    WindowClass wc;
    wc.name = className;
    // System colours are given as index plus one, because zero means no brush.
    wc.brushIndex = COLOR_BTNFACE + 1;
    wc.factory = [] { return std::unique_ptr<Window>(new StatusBar); };
    return RegisterClass(wc);
}

}  // namespace ui
