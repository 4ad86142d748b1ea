/*
 * Implements a self-drawn tab strip: buttons on the left, a scrollable row of tabs, buttons on the
 * right, and small child windows for scrolling and settings. Painting stores a rectangle in each
 * item it places, and the mouse handlers look the pointer up in those rectangles, so hits follow
 * the latest paint. Clicks and hovering change the current or hot index and are reported to the
 * parent window through registered messages. The index of the first visible tab is the scroll
 * position that resizing, activation and the scroll buttons change and painting starts from.
 */
#include "pages/cool_tab.h"

#include <algorithm>
#include <cstring>

#include "base/archive.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "pages/tab_titles.h"
#include "pages/table_window.h"
#include "common/ui/image_button.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/image_list.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/system.h"

namespace {

constexpr const char* kUnknownText = "未知";
// Space an item takes beyond its text.
constexpr int kItemPadding = 12;
constexpr int kGlyphWidth = 14;
// Draw flags of one item.
constexpr uint32_t kDrawHighlighted = 1;
// Travels in the same flags word as kTabDarkLook, so the draw bits must not overlap that style
// bit.
constexpr uint32_t kDrawRightButton = 2;

ui::COLORREF Colour(int16_t id) { return GetPublicData()->GetColor(id); }

bool SameTextNoCase(const std::string& a, const std::string& b) {
    return base::CompareNoCase(a, b) == 0;
}

// bit is matched against the flags given to AddMarketButtons, right selects the side, and kind is
// the identity used to detect duplicates. A glyph of -1 means that the text is drawn; otherwise
// the glyph replaces it on screen.
struct MarketButton {
    uint32_t bit;
    bool right;
    int32_t kind;
    const char* text;
    int32_t glyph;
};
// Table order is the order in which buttons are appended on their side. In each row kind has the
// same value as bit.
constexpr MarketButton kMarketButtons[] = {
    {0x1, false, 1, "沪深", -1},        {0x2, false, 2, "港股", -1},
    {0x8, false, 8, "期货", -1},        {0x10, false, 16, "外汇", -1},
    {0x40, false, 64, "板块", -1},      {0x80, false, 128, "自定", -1},
    {0x100, false, 256, "排名", -1},    {0x1000, false, 4096, "^", -1},
    {0x4000, true, 0x4000, "操", 43},   {0x400000, true, 0x400000, "原", 45},
    {0x200000, true, 0x200000, "大", 102}, {0x2000, true, 0x2000, "关", 49},
};

}  // namespace

// The id is assigned at run time and fetched once, so it cannot serve as a case label; receivers
// have to compare against this function's result.
ui::UINT TabChangeMessage() {
    static const ui::UINT message = ui::RegisterWindowMessage(kTabChangeMessageName);
    return message;
}
ui::UINT TabRightUpMessage() {
    static const ui::UINT message = ui::RegisterWindowMessage(kTabRightUpMessageName);
    return message;
}

// The style has to be final here, because Create reads it when it decides which child buttons to
// make and show. buttonPopup starts with the default hook and may be replaced.
CTavCoolTab::CTavCoolTab(uint32_t style) : buttonPopup(DefaultTabButtonPopup), style_(style) {}

// Child windows go before the strip's own window, while their C++ objects still exist. The handle
// checks skip windows that were not created or are already gone.
CTavCoolTab::~CTavCoolTab() {
    if (subStrip_ && subStrip_->m_hWnd) subStrip_->DestroyWindow();
    for (auto& button : extraButtons_)
        if (button->m_hWnd) button->DestroyWindow();
    if (m_hWnd) DestroyWindow();
}

// Returns null when the parent is null or the window cannot be made; the half-built strip is then
// destroyed by its unique_ptr. On success the caller owns the strip.
std::unique_ptr<CTavCoolTab> CTavCoolTab::CreateCoolTab(ui::Window* parent, uint32_t style) {
    auto strip = std::make_unique<CTavCoolTab>(style);
    if (!strip->Create(parent, 0x56000000, ui::UINT(-1)) || !strip->m_hWnd) return nullptr;
    return strip;
}

// The window starts with an empty rectangle, so the owner has to size it. A child button that
// fails to be created is left out without making this call fail.
bool CTavCoolTab::Create(ui::Window* parent, uint32_t windowStyle, ui::UINT id) {
    if (!parent) return false;
    if (!ui::Window::Create(nullptr, "", windowStyle, ui::Rect(), parent, id)) return false;
    SendMessage(ui::WM_SETFONT, ui::WPARAM(StripFont()), 0);
    CreateExtraButtons();
    return true;
}

// Looked up at each use instead of being cached, so measuring and painting follow a font changed
// in the shared data.
ui::HFONT CTavCoolTab::StripFont() const { return GetPublicData()->GetFont(kTabFont); }

// Sizes the buttons in units of one Chinese character in the strip font, so the two-character
// settings caption gets three units. The scroll buttons are created even when their style bits are
// off, but hidden; shownExtra_ lists just the visible ones and drives the layout.
void CTavCoolTab::CreateExtraButtons() {
    ui::Size unit(12, 12);
    {
        ui::ClientDC dc(m_hWnd);
        ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(StripFont()));
        unit = dc.GetTextExtent("文");
        // The previous font must go back before the device context is released at the end of this
        // block; the same pattern recurs wherever the strip measures text.
        dc.SelectObject(old);
    }
    struct Extra {
        ui::UINT id;
        const char* caption;
        uint32_t styleBit;
        int widthUnits;
    };
    // Shown in this order from the right edge leftwards.
    const Extra extras[] = {{kTabScrollLeftButton, "<", kTabShowScrollLeft, 1},
                            {kTabScrollRightButton, ">", kTabShowScrollRight, 1},
                            {kTabSettingsButton, "设置", kTabShowSettings, 3}};
    for (const Extra& e : extras) {
        if (e.id == kTabSettingsButton && !(style_ & kTabShowSettings)) continue;
        auto button = std::make_unique<CExtButtonTab>(int(e.id));
        button->m_nFrameStyle = CTavButton::kFrameFlat;
        const bool shown = (style_ & e.styleBit) != 0;
        if (!button->Create(e.caption, ui::WS_CHILD | (shown ? ui::WS_VISIBLE : 0),
                            ui::Rect(0, 0, unit.cx * e.widthUnits, unit.cy), this, e.id))
            continue;
        button->m_pFont = StripFont();
        if (e.id == kTabScrollLeftButton) button->SetTooltipText("左移页签...");
        if (e.id == kTabScrollRightButton) button->SetTooltipText("右移页签...");
        // Has to come before the move below, which empties button. The raw pointer stays valid
        // because extraButtons_ owns the object through a unique_ptr, so growth of that vector
        // does not relocate it.
        if (shown) shownExtra_.push_back(button.get());
        extraButtons_.push_back(std::move(button));
    }
}

// Returns null for an index out of range, which GetItem and SetItem turn into a false result.
CTavCoolTab::TavTCItem* CTavCoolTab::GetItemPtr(int index) const {
    return index >= 0 && index < int(tabs_.size()) ? tabs_[size_t(index)].get() : nullptr;
}

// Fills just the fields named in the record's mask; the image field carries the item's kind. Text
// is cut to leave room for the terminator: a buffer of 5 receives at most 4 bytes and a zero.
bool CTavCoolTab::GetItem(int index, ui::TCITEM* record) const {
    TavTCItem* item = GetItemPtr(index);
    if (!item || !record) return false;
    if (record->mask & ui::TCIF_PARAM) record->lParam = ui::LPARAM(item->data);
    if ((record->mask & ui::TCIF_TEXT) && record->pszText && record->cchTextMax > 0) {
        const size_t n = std::min(item->text.size(), size_t(record->cchTextMax - 1));
        std::memcpy(record->pszText, item->text.data(), n);
        record->pszText[n] = 0;
    }
    if (record->mask & ui::TCIF_IMAGE) record->iImage = item->kind;
    return true;
}

// Here cchTextMax is an upper limit on the text, and zero or less means no limit. Empty or null
// text is replaced by kUnknownText, so a tab changed this way keeps something to draw and click.
bool CTavCoolTab::SetItem(int index, const ui::TCITEM* record) {
    TavTCItem* item = GetItemPtr(index);
    if (!item || !record) return false;
    if (record->mask & ui::TCIF_PARAM) item->data = reinterpret_cast<void*>(record->lParam);
    if (record->mask & ui::TCIF_TEXT) {
        std::string text = record->pszText ? record->pszText : "";
        if (record->cchTextMax > 0 && text.size() > size_t(record->cchTextMax))
            text = base::TruncateText(text, size_t(record->cchTextMax));
        item->text = text.empty() ? kUnknownText : text;
        if (m_hWnd) Invalidate(false);
    }
    if (record->mask & ui::TCIF_IMAGE) item->kind = record->iImage;
    return true;
}

// Serves two lists. With kTabInsertButton the index is ignored and the item is appended to the
// left buttons, unless either side already has the same kind and text; then nothing is added and 0
// is returned. Otherwise a tab is inserted and the whole mask becomes its state, which OnLeftDown
// later tests for kTabRenotify.
int CTavCoolTab::InsertItem(uint32_t mask, int index, const std::string& text, int32_t kind,
                            void* data) {
    auto item = std::make_unique<TavTCItem>();
    item->text = text;
    item->kind = kind;
    item->data = data;
    if (mask & kTabInsertButton) {
        for (const auto* list : {&left_, &right_})
            for (const auto& b : *list)
                if (b->kind == kind && SameTextNoCase(b->text, text)) return 0;
        left_.push_back(std::move(item));
        return int(left_.size()) - 1;
    }
    item->state = mask;
    // Out-of-range positions are accepted: with three tabs, 99 becomes 3 and appends, while -5
    // becomes 0.
    index = std::clamp(index, 0, int(tabs_.size()));
    tabs_.insert(tabs_.begin() + index, std::move(item));
    return index;
}

// The tab is erased first because IndexAfterDelete is given the count that remains. The item is
// destroyed here, so pointers to it, such as those sent with hover notifications, must not be used
// afterwards.
bool CTavCoolTab::DeleteItem(int index) {
    if (index < 0 || index >= int(tabs_.size())) return false;
    tabs_.erase(tabs_.begin() + index);
    current_ = int16_t(IndexAfterDelete(current_, index, GetItemCount()));
    hot_ = int16_t(IndexAfterDelete(hot_, index, GetItemCount()));
    if (firstVisible_ >= int(tabs_.size())) firstVisible_ = 0;
    if (m_hWnd) Invalidate(false);
    return true;
}

// Clears the tabs alone; the buttons on both sides stay. The parent is not notified.
bool CTavCoolTab::DeleteAllItems() {
    current_ = -1;
    hot_ = -1;
    firstVisible_ = 0;
    tabs_.clear();
    if (m_hWnd) Invalidate(false);
    return true;
}

// Returns -1 when the tab is already current, unless force is set, which scrolls to it again. The
// parent gets no notification, so callers that need one must act on the result themselves.
int CTavCoolTab::SetActiveTab(int index, bool force) {
    if (!force && index == current_) return -1;
    current_ = int16_t(index);
    EnsureVisible(index);
    return index;
}

int CTavCoolTab::FindTabByText(const std::string& text) const {
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (SameTextNoCase(tabs_[i]->text, text)) return int(i);
    return -1;
}

// Compares addresses, not contents, and returns the first match; a null argument therefore finds
// the first tab without data.
int CTavCoolTab::FindTabByData(const void* data) const {
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i]->data == data) return int(i);
    return -1;
}

bool CTavCoolTab::HasButtonKind(int32_t kind) const {
    for (const auto* list : {&left_, &right_})
        for (const auto& b : *list)
            if (b->kind == kind) return true;
    return false;
}

// May be called repeatedly, since a kind already present on either side is skipped. Flags 0x3 add
// the first two buttons; a later call with 0xB adds just the 0x8 one, behind them.
void CTavCoolTab::AddMarketButtons(uint32_t flags) {
    for (const MarketButton& m : kMarketButtons) {
        if (!(flags & m.bit) || HasButtonKind(m.kind)) continue;
        auto item = std::make_unique<TavTCItem>();
        item->kind = m.kind;
        item->text = m.text;
        item->glyph = m.glyph;
        if (m.bit == 0x1 && (flags & kTabWithIndexList)) item->state = kTabWithIndexList;
        (m.right ? right_ : left_).push_back(std::move(item));
    }
}

// Lists tabs from up to but not including to; a negative from starts at the first tab and a
// negative to runs to the last. The result is the one-based tab number, or 0 when nothing was
// chosen.
int CTavCoolTab::ShowTabListMenu(int from, int to) {
    if (from < 0) from = 0;
    if (to < 0) to = GetItemCount();
    to = std::min(to, GetItemCount());
    ui::Menu menu;
    if (!menu.CreatePopupMenu()) return 0;
    for (int i = from; i < to; ++i) {
        char text[160];
        std::snprintf(text, sizeof text, "%i、%s", i + 1, tabs_[size_t(i)]->text.c_str());
        // Ids start at 1 because TrackPopupMenu returns 0 for a dismissed menu, so the first tab
        // could not be told from a cancel otherwise.
        menu.AppendMenu(ui::MF_STRING | (i == current_ ? ui::MF_CHECKED : 0),
                        std::uintptr_t(i + 1), text);
    }
    ui::Point pt;
    ui::GetCursorPos(&pt);
    const int choice = menu.TrackPopupMenu(
        ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON | ui::TPM_NONOTIFY, pt.x, pt.y, this);
    if (choice > 0) SetActiveTab(choice - 1, true);
    return choice > 0 ? choice : 0;
}

// The strip font must already be selected into dc, or the widths will not match what is drawn.
int CTavCoolTab::TextWidth(ui::DC& dc, const TavTCItem& item) const {
    return item.glyph >= 0 ? kGlyphWidth : dc.GetTextExtent(item.text).cx;
}

// Scrolls so that the tab fits between the two button areas. A tab left of the view becomes the
// first visible one; otherwise widths are subtracted backwards from the right edge until one no
// longer fits. With a client width of 228, no buttons and tabs of 48 plus 12 padding, the edge
// starts at 223 and the limit is 28. For index 5 it falls to 163, 103, 43, then -17 at tab 2, so
// tab 3 becomes first.
int CTavCoolTab::EnsureVisible(int index) {
    if (index < 0 || index >= GetItemCount() || !m_hWnd) {
        // The child buttons are placed even without a valid tab; WM_SIZE relies on this when no
        // tab is current.
        LayoutExtraButtons();
        return -1;
    }
    ui::ClientDC dc(m_hWnd);
    ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(StripFont()));
    ui::Rect client;
    GetClientRect(&client);
    int leftLimit = client.left + 12 + 16;
    for (const auto& b : left_) leftLimit += TextWidth(dc, *b) + kItemPadding;
    if (index < firstVisible_) {
        firstVisible_ = int16_t(index);
    } else {
        int edge = client.right - GetRightAreaWidth() - 1;
        for (int i = index; i >= 0; --i) {
            edge -= TextWidth(dc, *tabs_[size_t(i)]) + kItemPadding;
            if (edge <= leftLimit) {
                firstVisible_ = int16_t(std::clamp(i + 1, 0, GetItemCount() - 1));
                break;
            }
        }
    }
    dc.SelectObject(old);
    LayoutExtraButtons();
    return 1;
}

// Works on the rectangles that DrawItem stored. Tabs before firstVisible_ are skipped because they
// keep positions from an earlier paint and could match wrongly. Items run left to right, so the
// first one beyond the client area ends the search.
int CTavCoolTab::HitTest(ItemList list, ui::Point point) const {
    const auto& items = list == ItemList::kLeft ? left_ : list == ItemList::kTabs ? tabs_ : right_;
    ui::Rect client;
    if (m_hWnd) GetClientRect(&client);
    const size_t first = list == ItemList::kTabs ? size_t(std::max<int16_t>(firstVisible_, 0)) : 0;
    for (size_t i = first; i < items.size(); ++i) {
        const ui::Rect& r = items[i]->rect;
        if (r.left > client.right) return -1;
        if (r.PtInRect(point)) return int(i);
    }
    return -1;
}

// A new font changes the tab widths, so the scroll position is worked out again from the first
// tab.
bool CTavCoolTab::RefreshFont() {
    if (!m_hWnd) return true;
    SendMessage(ui::WM_SETFONT, ui::WPARAM(StripFont()), 1);
    if (IsWindowVisible()) {
        firstVisible_ = 0;
        EnsureVisible(current_);
    }
    return true;
}

// The shown state is recorded even if the sub strip has no window yet, because GetPreferredSize
// adds its height according to this flag.
void CTavCoolTab::ShowSubStrip(bool show) {
    if (!subStrip_) return;
    subStripShown_ = show;
    if (subStrip_->m_hWnd) {
        subStrip_->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
        subStrip_->EnableWindow(show);
    }
}

// Gives the height of one text row plus 4, with the sub strip's height added when shown. The width
// covers a single letter, not the tabs. Without a window the fallback yields 9 by 16.
ui::Size CTavCoolTab::GetPreferredSize() const {
    ui::Size size(8, 12);
    if (m_hWnd) {
        ui::ClientDC dc(m_hWnd);
        ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(StripFont()));
        size = dc.GetTextExtent("A");
        dc.SelectObject(old);
    }
    size.cx += 1;
    size.cy += 4;
    if (subStripShown_ && subStrip_) size.cy += subStrip_->GetPreferredSize().cy;
    return size;
}

// A strip without any item reports false and an empty rectangle. Otherwise the height grows by a
// fifth in integer arithmetic: 16 becomes 19.
bool CTavCoolTab::GetStripRect(ui::Rect* rect) const {
    if (!rect) return false;
    if (left_.empty() && tabs_.empty() && right_.empty()) {
        *rect = ui::Rect();
        return false;
    }
    const ui::Size size = GetPreferredSize();
    *rect = ui::Rect(0, 0, size.cx, size.cy + size.cy / 5);
    return true;
}

// extraWidth_ is set by LayoutExtraButtons, so the child buttons count only after a layout has
// run. Without a window text cannot be measured, and just the base width is returned.
int CTavCoolTab::GetRightAreaWidth() const {
    int width = extraWidth_ + 4;
    if (right_.empty() || !m_hWnd) return width;
    ui::ClientDC dc(m_hWnd);
    ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(StripFont()));
    for (const auto& b : right_) width += dc.GetTextExtent(b->text).cx + kItemPadding;
    dc.SelectObject(old);
    return width;
}

// A normal pass places the item at position, stores its rectangle and advances position. A
// highlighted pass redraws at the stored rectangle and leaves position alone, so it must follow a
// normal pass of the same item. gap_ widens the drawn shape on both sides, but the stored
// rectangle, and so the clickable area, is as wide as the text.
int CTavCoolTab::DrawItem(ui::DC& dc, TavTCItem& item, ui::Rect* position, uint32_t flags) {
    const bool dark = (flags & kTabDarkLook) != 0;
    const int width = TextWidth(dc, item);
    const int gap = gap_;
    ui::Rect r;
    if (flags & kDrawHighlighted) {
        r = item.rect;
    } else {
        // Right buttons are shifted by their own width, which puts the padding in front of them.
        // With one text button 12 wide and no child buttons the right area is 28, so the button
        // spans from 16 to 4 pixels before the edge.
        const int x = position->left + ((flags & kDrawRightButton) ? width : 0);
        r = ui::Rect(x, position->top, x + width, position->bottom);
        item.rect = r;
    }
    const int L = r.left - gap, R = r.right + gap, T = r.top, B = r.bottom;
    ColorProperty* border = GetPublicData()->GetColorItem(kTabBorderColour);
    const int penStyle = border ? border->penStyle : ui::PS_SOLID;
    const int penWidth = border && border->penWidth > 0 ? border->penWidth : 1;
    ui::Pen pen(penStyle, penWidth, dark ? ui::GetSysColor(ui::COLOR_BTNTEXT) : Colour(kTabBorderColour));
    ui::HGDIOBJ oldPen = dc.SelectObject(pen);
    // Polygon draws its border with the selected pen, so a null pen is swapped in when no outline
    // is wanted. Brush and null pen are deselected before they go out of scope, since GDI objects
    // must not be deleted while selected.
    auto shape = [&](ui::COLORREF fill, const ui::Point (&pts)[4], bool outline) {
        ui::Brush brush(fill);
        ui::HGDIOBJ oldBrush = dc.SelectObject(brush);
        ui::Pen none(ui::PS_NULL, 0, 0);
        ui::HGDIOBJ kept = outline ? ui::HGDIOBJ(0) : dc.SelectObject(none);
        dc.Polygon(pts, 4);
        if (!outline) dc.SelectObject(kept);
        dc.SelectObject(oldBrush);
    };
    ui::COLORREF text;
    if (!(flags & kDrawHighlighted)) {
        if (!dark) {
            const ui::Point pts[4] = {{L + 1, T}, {L + 1, B - 1}, {R, B - 1}, {R, T}};
            shape(Colour(kTabBackColour), pts, true);
        } else {
            const ui::Point pts[4] = {{L, T + 2}, {L, B - 2}, {R, B - 2}, {R, T + 2}};
            shape(Colour(kTabBackColour), pts, false);
            auto line = [&](ui::COLORREF c, int x0, int y0, int x1, int y1) {
                ui::Pen p(ui::PS_SOLID, 1, c);
                ui::HGDIOBJ o = dc.SelectObject(p);
                dc.MoveTo(x0, y0);
                dc.LineTo(x1, y1);
                dc.SelectObject(o);
            };
            line(0x6E6E6E, L, T + 2, L, B - 2);
            line(0xFFFFFF, L + 1, T + 2, L + 1, B - 2);
            line(0x464646, R, B - 3, R - 1, T + 2);
            ui::Pen black(ui::PS_SOLID, 1, 0);
            ui::HGDIOBJ o = dc.SelectObject(black);
            dc.MoveTo(L, B - 2);
            dc.LineTo(R, B - 2);
            dc.LineTo(R, T + 2);
            dc.SelectObject(o);
        }
        text = Colour(kTabTextColour);
    } else if (!dark) {
        const ui::Point pts[4] = {{L + 1, T}, {L + 1, B - 1}, {R, B - 1}, {R, T}};
        shape(Colour(kTabActiveBackColour), pts, true);
        text = Colour(kTabActiveTextColour);
    } else {
        ui::Pen black(ui::PS_SOLID, 1, 0);
        dc.SelectObject(black);
        const ui::Point pts[4] = {{L, T + 1}, {L, B - 1}, {R, B - 1}, {R, T}};
        // COLORREF keeps red in its low byte, so this is a red fill under white text.
        shape(0x0000FF, pts, true);
        text = 0xFFFFFF;
    }
    dc.SelectObject(oldPen);
    ui::Rect textRect(r.left + 1, r.top + 1, r.right + 1, r.bottom);
    dc.SetTextColor(text);
    if (item.glyph >= 0) {
        if (ui::ImageList* icons = GetPublicData()->imageList.get())
            icons->Draw(&dc, item.glyph, ui::Point(textRect.left, textRect.top), 0);
    } else {
        textRect.right += 2;
        dc.DrawText(item.text, &textRect, ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOCLIP);
    }
    if (!(flags & kDrawHighlighted)) position->left += width + kItemPadding;
    return 1;
}

// Later drawing covers earlier drawing, so the order matters: background, left buttons, tabs,
// highlighted tabs, right buttons. The tab loop does not stop at the right area, and a right
// button is therefore painted over a tab that reaches it. OnLeftDown tests the right buttons
// before the tabs to match.
void CTavCoolTab::Paint(ui::DC& dc) {
    dc.SetBkMode(ui::TRANSPARENT);
    ui::Rect area;
    GetClientRect(&area);
    const bool dark = (style_ & kTabDarkLook) != 0;
    const uint32_t look = dark ? kTabDarkLook : 0;
    if (!dark) {
        dc.FillSolidRect(area, Colour(kTabBorderColour));
        area.DeflateRect(1, 1);
        dc.FillSolidRect(area, ui::GetSysColor(ui::COLOR_3DFACE));
    } else {
        dc.FillSolidRect(area, Colour(kTabBackColour));
        dc.FillSolidRect(ui::Rect(area.left, area.top + 1, area.right, area.top + 2), 0);
    }
    ui::HGDIOBJ oldFont = dc.SelectObject(ui::HGDIOBJ(StripFont()));
    int tabLeft = area.left + 20;
    if (!left_.empty()) {
        ui::Rect pos(area.left + 11, area.top, area.right, area.bottom);
        for (auto& b : left_) DrawItem(dc, *b, &pos, look);
        // pos.left now lies behind the last left button. In the dark look, one button of width 24
        // moves it from 11 to 47, and tabLeft becomes 67.
        tabLeft += pos.left;
    }
    const int tabRight = area.right - GetRightAreaWidth() - 2 - 2 * gap_;
    if (firstVisible_ < 0) firstVisible_ = 0;
    tabLeft += 2 * gap_;
    // Average room per tab, used just to decide whether drawing is worthwhile. The lower bound of
    // 1 avoids a division by zero on a strip without tabs. Below one pixel, painting ends before
    // the tabs and the right buttons.
    const int budget = (tabRight - tabLeft) / std::max(GetItemCount(), 1);
    if (budget < 1) {
        dc.SelectObject(oldFont);
        return;
    }
    TavTCItem* currentItem = nullptr;
    TavTCItem* hotItem = nullptr;
    // Tabs start at 5, or behind the left buttons so that they never cover them.
    ui::Rect pos(left_.empty() ? 5 : tabLeft, area.top, area.right, area.bottom);
    for (int i = firstVisible_; i < GetItemCount(); ++i) {
        TavTCItem& tab = *tabs_[size_t(i)];
        DrawItem(dc, tab, &pos, look);
        // Narrows the 12-pixel padding. With gap_ 4 the next text starts 8 pixels on, and as both
        // shapes extend by 4 their edges meet; with 5 they overlap.
        if (gap_ < 6) pos.left -= gap_;
        if (i == current_) currentItem = &tab;
        if (i == hot_) hotItem = &tab;
    }
    // The current and the hot tab lie on top of their neighbours.
    if (currentItem) DrawItem(dc, *currentItem, &pos, look | kDrawHighlighted);
    if (hotItem && hotItem != currentItem) DrawItem(dc, *hotItem, &pos, look | kDrawHighlighted);
    ui::Rect right(area.right - GetRightAreaWidth(), area.top, area.right, area.bottom);
    for (auto& b : right_) DrawItem(dc, *b, &right, look | kDrawRightButton);
    dc.SelectObject(oldFont);
}

// Places the visible child buttons from the right edge inwards, keeping their widths, and records
// the total that GetRightAreaWidth reserves. In a 300-pixel client area, widths 16, 16 and 48 land
// at 284, 268 and 220, and extraWidth_ becomes 80.
void CTavCoolTab::LayoutExtraButtons() {
    if (shownExtra_.empty() || !m_hWnd) return;
    ui::Rect client;
    GetClientRect(&client);
    int top = client.top + 1, bottom = client.bottom - 1;
    if (style_ & kTabAtTop) {
        top += 1;
        bottom -= 2;
    }
    int x = client.right, total = 0;
    for (CTavButton* button : shownExtra_) {
        ui::Rect r;
        button->GetWindowRect(&r);
        const int w = r.Width();
        x -= w;
        // In a very low window the bottom can lie above the top, so the height is held at zero or
        // more.
        button->MoveWindow(x, top, w, std::max(bottom - top, 0), true);
        total += w;
    }
    extraWidth_ = int16_t(total);
}

bool CExtButtonTab::IsPageButton() const { return GetDlgCtrlID() == kTabPageButton; }

// Scroll and settings buttons act on the press itself, and the base class does not receive that
// message. Other ids keep the base behaviour. If the parent is not a strip, the press is consumed
// without effect.
ui::LRESULT CExtButtonTab::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = GetDlgCtrlID();
    const bool scroll = id == int(kTabScrollLeftButton) || id == int(kTabScrollRightButton);
    if (message == ui::WM_LBUTTONDOWN && (scroll || id == int(kTabSettingsButton))) {
        const ui::Point point(int(int16_t(ui::LOWORD(lParam))), int(int16_t(ui::HIWORD(lParam))));
        ui::Rect client;
        GetClientRect(&client);
        if (client.PtInRect(point))
            if (auto* strip = dynamic_cast<CTavCoolTab*>(GetParent())) strip->OnExtraButton(ui::UINT(id));
        return 0;
    }
    const ui::LRESULT result = CTavButton::WindowProc(message, wParam, lParam);
    // Checked after the base class has run, so that capture is released only if this button still
    // holds it.
    if (message == ui::WM_LBUTTONUP && scroll && ui::GetCapture() == m_hWnd) ui::ReleaseCapture();
    return result;
}

// Reached from a child button's press and from WM_COMMAND. Scrolling moves the view by one tab and
// leaves the current tab unchanged.
void CTavCoolTab::OnExtraButton(ui::UINT id) {
    switch (id) {
        case kTabScrollLeftButton:
            firstVisible_ = int16_t(std::max(firstVisible_ - 1, 0));
            Invalidate(false);
            break;
        case kTabScrollRightButton:
            // The outer maximum covers an empty strip, where the last index would be -1 and the
            // result has to be 0.
            firstVisible_ = int16_t(std::max(std::min(firstVisible_ + 1, GetItemCount() - 1), 0));
            Invalidate(false);
            break;
        case kTabSettingsButton:
            if (tabSetDialog) tabSetDialog(*this, kTabSettingsButton);
            break;
        default:
            break;
    }
}

// The record lives on the stack, which works because SendMessage returns after the parent has
// handled it. Receivers must not keep the pointer. Without a parent the result is 0.
ui::LRESULT CTavCoolTab::Notify(ui::UINT message, ui::WPARAM wParam, int32_t code) {
    TabNotifyRecord record;
    record.code = code;
    record.strip = this;
    ui::Window* parent = GetParent();
    return parent ? parent->SendMessage(message, wParam, ui::PackPtr(&record)) : 0;
}

// A hook that returns false suppresses the notification; with no hook set it is sent. The message
// carries a pointer to the button, whereas tab clicks carry an index, so the receiver has to look
// at the code first. The hook must not remove the button, which is used again afterwards.
void CTavCoolTab::RunButton(TavTCItem& button, int32_t code) {
    const bool notify = buttonPopup ? buttonPopup(*this, button) : true;
    if (notify) Notify(TabChangeMessage(), ui::PackPtr(&button), code);
}

void CTavCoolTab::OnLeftDown(ui::UINT flags, ui::Point point) {
    // A click into a table window's strip makes the window's page the frame's current page.
    constexpr ui::UINT kSynthesizedClick = 0x201;
    if (flags != kSynthesizedClick) {
        if (auto* table = dynamic_cast<CTableBaseWnd*>(GetParent())) table->ActivateOwnerPage();
    }
    int i = HitTest(ItemList::kLeft, point);
    if (i >= 0) return RunButton(*left_[size_t(i)], kTabButtonClicked);
    i = HitTest(ItemList::kRight, point);
    if (i >= 0) {
        if (right_[size_t(i)]->kind == 0x200000) InvalidateRect(&right_[size_t(i)]->rect, false);
        return RunButton(*right_[size_t(i)], kTabButtonClicked);
    }
    i = HitTest(ItemList::kTabs, point);
    if (i < 0) return;
    // A click on the current tab is silent unless the tab was inserted with kTabRenotify.
    if (i == current_ && !(tabs_[size_t(i)]->state & kTabRenotify)) return;
    // Set before notifying, so that a handler asking the strip for its current tab sees the new
    // one.
    current_ = int16_t(i);
    Invalidate(false);
    Notify(TabChangeMessage(), ui::WPARAM(i), kTabClicked);
}

// Reports double clicks on tabs alone, and also when the tab is already current.
void CTavCoolTab::OnDoubleClick(ui::Point point) {
    const int i = HitTest(ItemList::kTabs, point);
    if (i < 0) return;
    current_ = int16_t(i);
    Invalidate(false);
    Notify(TabChangeMessage(), ui::WPARAM(i), kTabDoubleClicked);
}

// Runs the whole left-click path first, so a right click also selects the tab and sends its click
// notification. The hit tests are then made afresh, because a handler may have changed the items
// in the meantime.
void CTavCoolTab::OnRightDown(ui::UINT flags, ui::Point point) {
    OnLeftDown(flags, point);
    int i = HitTest(ItemList::kLeft, point);
    if (i >= 0) return RunButton(*left_[size_t(i)], kTabButtonRightClicked);
    i = HitTest(ItemList::kTabs, point);
    if (i >= 0) {
        const int32_t code = current_;
        current_ = int16_t(i);
        Invalidate(false);
        Notify(TabRightUpMessage(), ui::WPARAM(i), code);
        return;
    }
    Notify(TabRightUpMessage(), ui::WPARAM(intptr_t(kTabRightClickOutside)), kTabRightClickOutside);
}

// Left buttons take precedence over tabs lying beneath them. The hover notification goes out on
// every move over a tab, not just when the tab changes, so its handler should be cheap.
void CTavCoolTab::OnMove(ui::Point point) {
    ui::SetCursor(ui::LoadCursor(0, ui::IDC_ARROW));
    const int i = HitTest(ItemList::kLeft, point) >= 0 ? -1 : HitTest(ItemList::kTabs, point);
    hot_ = int16_t(i);
    if (i >= 0) Notify(TabChangeMessage(), ui::PackPtr(tabs_[size_t(i)].get()), kTabHovered);
    Invalidate(false);
    if (!trackingLeave_) {
        ui::TRACKMOUSEEVENT tme;
        tme.dwFlags = ui::TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        // A leave request is good for one WM_MOUSELEAVE; that message clears the flag, and the
        // next move asks again.
        trackingLeave_ = ui::TrackMouseEvent(&tme);
    }
}

// Stores the texts of all tabs but the current one, each followed by a zero byte for no view. Tabs
// A, B, C with B current give 1, 2, A, 0, C, 0; fewer than two tabs give a single 0. Loading reads
// past the texts without creating tabs, which leaves the archive positioned behind this record.
void CTavCoolTab::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        if (GetItemCount() < 2) {
            ar << uint8_t(0);
            return;
        }
        ar << uint8_t(1);
        // This count has to agree with the loop below, which skips the current tab; a mismatch
        // would shift whatever is read afterwards.
        ar << uint32_t(GetItemCount() - (current_ >= 0 && current_ < GetItemCount() ? 1 : 0));
        for (int i = 0; i < GetItemCount(); ++i) {
            if (i == current_) continue;
            ar.WriteString(tabs_[size_t(i)]->text);
            ar << uint8_t(0);
        }
        return;
    }
    uint8_t flag = 0;
    ar >> flag;
    if (!flag) return;
    uint32_t count = 0;
    ar >> count;
    ar.CheckCount(count, 2);
    for (uint32_t i = 0; i < count; ++i) {
        ar.ReadString();
        uint8_t hasView = 0;
        ar >> hasView;
        // A plain strip holds no views: a stored view stream cannot be skipped.
        if (hasView) throw base::ArchiveException(base::kArchiveBadSchema);
    }
}

ui::LRESULT CTavCoolTab::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // The halves are cast to signed 16-bit values because mouse coordinates can be negative.
    const ui::Point point(int(int16_t(ui::LOWORD(lParam))), int(int16_t(ui::HIWORD(lParam))));
    switch (message) {
        case ui::WM_PAINT: {
            ui::PaintDC paint(m_hWnd);
            ui::Rect client;
            GetClientRect(&client);
            // Painting goes through a memory device context to avoid flicker.
            ui::CMemDC mem(&paint, &client);
            Paint(mem);
            return 0;
        }
        case ui::WM_ERASEBKGND:
            // Reports the background as erased, since Paint fills the whole client area itself.
            return 1;
        case ui::WM_LBUTTONDOWN:
            OnLeftDown(ui::UINT(wParam), point);
            return 0;
        case ui::WM_LBUTTONDBLCLK:
            OnDoubleClick(point);
            return 0;
        case ui::WM_RBUTTONDOWN:
            OnRightDown(ui::UINT(wParam), point);
            return 0;
        case ui::WM_MOUSEMOVE:
            OnMove(point);
            return 0;
        case ui::WM_MOUSELEAVE:
            trackingLeave_ = false;
            hot_ = -1;
            Invalidate(false);
            return 0;
        case ui::WM_SIZE: {
            const ui::LRESULT r = ui::Window::WindowProc(message, wParam, lParam);
            // The visible range depends on the width, so it is rebuilt from the first tab;
            // EnsureVisible also moves the child buttons to the new edge.
            firstVisible_ = 0;
            EnsureVisible(current_);
            return r;
        }
        case ui::WM_TIMER:
            return 0;
        case ui::WM_COMMAND: {
            const ui::UINT id = ui::LOWORD(wParam);
            if (ui::HIWORD(wParam) == ui::BN_CLICKED &&
                (id == kTabScrollLeftButton || id == kTabScrollRightButton || id == kTabSettingsButton)) {
                OnExtraButton(id);
                return 0;
            }
            // Commands in the market range end here and do not reach the base class; just the last
            // of them opens the settings hook, if one is set.
            if (id >= kTabMarketCommandFirst && id <= kTabMarketCommandLast) {
                if (id == kTabMarketCommandLast && tabSetDialog) tabSetDialog(*this, id);
                return 0;
            }
            break;
        }
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}
