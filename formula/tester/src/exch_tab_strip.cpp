// The tester's strip of clickable texts.
#include "formula_tester/exch_tab_strip.h"

#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/system.h"

using namespace ui;

// Draws a row of texts that can be clicked and keeps a normal, hot or selected state for each.
// Create sizes the item list, SetItem fills the entries, and LayOut then measures them, because
// painting and hit testing both work from the rectangles it stores. Mouse moves pass through
// TrackHover and button releases through OnClick, which asks the callback before the selection
// moves.
const char* const CTabCtrlExch::kClassName = "TavExchTabStrip";

CTabCtrlExch::CTabCtrlExch() : background_(GetSysColor(COLOR_MENU)) {
    // A function-local static registers the window class on the first construction and skips it
    // for later strips.
    static const bool registered = [] {
        WindowClass wc;
        wc.name = kClassName;
        wc.cursor = LoadSystemCursor(IDC_ARROW);
        return RegisterClass(wc);
    }();
    (void)registered;
}

bool CTabCtrlExch::Create(Window* parent, UINT id, int count) {
    // With a window already there, parent and id are ignored and the call just rebuilds the items.
    if (!m_hWnd && !Window::Create(kClassName, "", WS_CHILD | WS_VISIBLE, Rect(), parent, id))
        return false;
    // Clearing before resizing gives default items, so no text, id or state survives from an
    // earlier call.
    items_.clear();
    if (count > 0) items_.resize(size_t(count));
    return true;
}

bool CTabCtrlExch::SetItem(int index, const std::string& text, int pageId, void* user) {
    // An index outside the list stores nothing but still lays the strip out again before returning
    // false.
    if (index < 0 || index >= int(items_.size())) {
        LayOut();
        return false;
    }
    tabItem& item = items_[size_t(index)];
    // Empty text keeps the old text, while the page id and user pointer are overwritten
    // regardless.
    if (!text.empty()) item.text = text;
    item.pageId = pageId;
    item.user = user;
    return true;
}

int CTabCtrlExch::GetSelectedIndex() const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].state == ItemState::kSelected) return int(i);
    return -1;
}

void CTabCtrlExch::SelectItem(int index) {
    // Rewriting every state leaves at most one selected item; an index such as -1 clears the
    // selection and any hot item.
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i].state = int(i) == index ? ItemState::kSelected : ItemState::kNormal;
    if (m_hWnd) Invalidate(true);
}

void CTabCtrlExch::SelectItemById(int pageId) {
    int index = -1;
    // The search runs to the end, so the last of several equal ids wins, and an unknown id passes
    // -1, which deselects everything.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].pageId == pageId) index = int(i);
    SelectItem(index);
}

void CTabCtrlExch::LayOut(const Rect& rect) {
    if (!m_hWnd) return;
    if (!rect.IsRectEmpty())
        SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_SHOWWINDOW | SWP_NOMOVE);
    Rect client;
    GetClientRect(&client);
    ClientDC dc(m_hWnd);
    // Must be the font Paint uses, or the measured widths would not fit the drawn texts.
    const HGDIOBJ oldFont = dc.SelectStockObject(SYSTEM_FIXED_FONT);
    int right = client.left;
    bool first = true;
    for (tabItem& item : items_) {
        const Size extent = dc.GetTextExtent(item.text);
        // With client.left 0 and a first text 40 wide, the item spans kItemGap to kItemGap + 40 +
        // kItemPadding, and the next starts another kItemGap further right.
        const int left = first ? client.left + kItemGap : right + kItemGap;
        item.rect = Rect(left, client.top, left + extent.cx + kItemPadding, client.bottom);
        right = item.rect.right;
        first = false;
    }
    dc.SelectObject(oldFont);
    client_ = client;
    if (!items_.empty()) client_.right = items_.back().rect.right;
}

int CTabCtrlExch::ItemAt(Point point) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].rect.PtInRect(point)) return int(i);
    return -1;
}

void CTabCtrlExch::Paint() {
    PaintDC dc(m_hWnd);
    Rect client;
    GetClientRect(&client);
    const HGDIOBJ oldFont = dc.SelectStockObject(SYSTEM_FIXED_FONT);
    // The whole client area is filled here because WM_ERASEBKGND is answered without erasing.
    dc.FillSolidRect(client, background_);
    dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.GetTextColor();
    for (tabItem& item : items_) {
        switch (item.state) {
            case ItemState::kSelected: dc.SetTextColor(kSelectedText); break;
            case ItemState::kHot: dc.SetTextColor(kHotText); break;
            case ItemState::kNormal: dc.SetTextColor(kNormalText); break;
        }
        Rect r = item.rect;
        dc.DrawText(item.text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SetTextColor(oldColour);
    dc.SelectObject(oldFont);
}

void CTabCtrlExch::TrackHover(Point point) {
    const int under = ItemAt(point);
    bool cooled = false;
    for (size_t i = 0; i < items_.size(); ++i) {
        tabItem& item = items_[i];
        if (int(i) == under) {
            // A selected item stays selected under the mouse, so hovering cannot lose the
            // selection.
            if (item.state != ItemState::kSelected) item.state = ItemState::kHot;
        } else if (item.state == ItemState::kHot) {
            item.state = ItemState::kNormal;
            cooled = true;
        }
    }
    // Capture keeps moves coming after the mouse leaves the window, so the hot item can still
    // cool. The next move that finds nothing under the mouse and nothing to cool releases it.
    if (under >= 0 || cooled) {
        Invalidate(false);
        ui::SetCapture(m_hWnd);
    } else if (ui::GetCapture() == m_hWnd) {
        ui::ReleaseCapture();
    }
}

void CTabCtrlExch::OnClick(Point point) {
    if (items_.empty()) return;
    int index = ItemAt(point);
    // A click beside the items counts for the selected one, or for item 0 when none is selected;
    // the empty check above makes 0 a valid index.
    if (index < 0) index = GetSelectedIndex();
    if (index < 0) index = 0;
    // Without a callback a click changes nothing, since the selection moves on an answer of 0.
    if (callback_ == nullptr) return;
    const int answer = callback_(callbackUser_, index, items_[size_t(index)].pageId);
    if (answer == 0) {
        SelectItem(index);
    } else {
        // Hot items cool down as if the mouse had left every item.
        TrackHover(Point(-1, -1));
    }
}

LRESULT CTabCtrlExch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE: {
            const LRESULT r = Window::WindowProc(message, wParam, lParam);
            LayOut();
            return r;
        }
        case WM_MOUSEMOVE: {
            const LRESULT r = Window::WindowProc(message, wParam, lParam);
            // The signed macros matter under capture: a coordinate of -5 read with LOWORD would
            // become 65531.
            TrackHover(Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            return r;
        }
        case WM_LBUTTONUP:
            OnClick(Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            return 0;
        default:
            break;
    }
    return Window::WindowProc(message, wParam, lParam);
}
