/*
 * Lays out, paints and steers a grid of panes divided by bars, with behaviour that depends on the
 * splitter kind. For a cut page, a layout pass adjusts the stored sizes, lets the base class place
 * the panes and then remembers the client area, which the next pass needs as its reference. Keys
 * typed on the splitter go to the page for three of the kinds, while the default kind handles them
 * itself. Keys reported by panes come in through the suite's parent message and either move the
 * focus to a neighbouring pane or travel on to the parent window.
 */
#include "pages/page_splitter.h"

#include <algorithm>

#include "chart/public_data.h"
#include "pages/cut_page.h"
#include "shell/messages.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_map.h"
#include "ui/message_queue.h"
#include "ui/types.h"

namespace {

// A key passed to a page arrives as the page's own key-down with this lParam.
constexpr ui::LPARAM kForwardedKeyFlags = ui::LPARAM(int32_t(0xFFFF0000));

ui::COLORREF SettingColour(int id) { return GetPublicData()->GetColor(int16_t(id)); }

constexpr int32_t kParentMsgKey = 256;
// Bit of the chart option word: the multi-pane page shows its second column.
constexpr uint64_t kChartOptionSecondColumn = 0x80;

}  // namespace

ui::UINT CQXSplitterWnd::ParentMessageId() {
    return shell::SuiteMessageId(shell::SuiteMessage::kParentMsg);
}

BEGIN_MESSAGE_MAP(CQXSplitterWnd, ui::SplitterWnd)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_SYSCHAR()
ON_WM_RBUTTONDOWN()
ON_WM_CONTEXTMENU()
ON_WM_KILLFOCUS()
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kParentMsg), OnParentMsg)
END_MESSAGE_MAP()

CQXSplitterWnd::CQXSplitterWnd() {
    // One-pixel bars without a border hold for a new splitter; SetSplitterKind later replaces the
    // bar and gap widths for a cut page only.
    m_cxSplitter = m_cySplitter = 1;
    m_cxBorderShare = m_cyBorderShare = 0;
    m_cxSplitterGap = m_cySplitterGap = 1;
    m_cxBorder = m_cyBorder = 0;
}

// A negative colourId keeps the colour set before. For a cut page the bar width comes from the pen
// width of the shared bar colour item, or is 1 without such an item.
void CQXSplitterWnd::SetSplitterKind(SplitterKind kind, int colourId) {
    kind_ = kind;
    if (colourId >= 0) colourId_ = colourId;
    if (kind == SplitterKind::kCutPage) {
        int width = 1;
        if (ColorProperty* bar = GetPublicData()->GetColorItem(kSplitterBarColourId)) {
            // The minimum is written back to the shared item, so a pen width of 0 becomes 1 for
            // its other users as well.
            if (bar->penWidth < 1) bar->penWidth = 1;
            width = bar->penWidth;
        }
        m_cxSplitter = m_cySplitter = m_cxSplitterGap = m_cySplitterGap = width;
    }
    if (m_hWnd) Invalidate(true);
}

// The locks of oldWnd go first, even if it then turns out not to be in the grid. They are keyed by
// window pointer, so a lock left behind would name a window that is no longer a pane.
bool CQXSplitterWnd::ReplacePane(ui::Window* oldWnd, ui::Window* newWnd) {
    if (!oldWnd || !newWnd) return false;
    ClearPaneLocks(oldWnd);
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c)
            if (GetPane(r, c) == oldWnd) return AttachPane(r, c, newWnd);
    return false;
}

// Numbers the cells in the order of the direction, finds the pane and returns the next cell,
// wrapping from the last to the first. R and L walk along rows, B and T along columns, and L and T
// start at the bottom right. With 2 rows and 3 columns, B visits (0,0), (1,0), (0,1) and so on. A
// pane that is not in the grid yields the first cell of the walk; a one-cell grid yields the pane
// itself.
ui::Window* CQXSplitterWnd::FindNeighbourPane(ui::Window* pane, char direction) const {
    const int rows = GetRowCount(), cols = GetColumnCount();
    if (!pane || rows == 0 || cols == 0) return nullptr;
    const int n = rows * cols;
    auto cellAt = [&](int i) -> ui::Window* {
        switch (direction) {
            case 'R':
                return GetPane(i / cols, i % cols);
            case 'B':
                return GetPane(i % rows, i / rows);
            case 'L':
                return GetPane(rows - 1 - i / cols, cols - 1 - i % cols);
            case 'T':
                return GetPane(rows - 1 - i % rows, cols - 1 - i / rows);
            default:
                return nullptr;
        }
    };
    if (direction != 'R' && direction != 'B' && direction != 'L' && direction != 'T')
        return nullptr;
    for (int i = 0; i < n; ++i)
        if (cellAt(i) == pane) return i + 1 < n ? cellAt(i + 1) : cellAt(0);
    return cellAt(0);
}

bool CQXSplitterWnd::IsForwardedKey(ui::UINT vk) {
    return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
           (vk >= ui::UINT(ui::VK_NUMPAD0) && vk <= ui::UINT(ui::VK_NUMPAD0 + 9));
}

// Keeps the first column's and row's share of the client area when that area changes. If the width
// goes from 1000 to 1500 and the first column had 300, it gets 450 and the second 1050. Without a
// remembered area, or with an empty new one, nothing is touched.
void CQXSplitterWnd::ScaleToClient(const ui::Rect& client) {
    const int w0 = lastClient_.Width(), h0 = lastClient_.Height();
    const int w = client.Width(), h = client.Height();
    if (lastClient_.IsRectEmpty() || w0 <= 0 || h0 <= 0 || w <= 0 || h <= 0) return;
    auto scale = [](std::vector<RowColInfo>& infos, int count, int size, int size0) {
        if (count < 1) return;
        // A current size of -1 means that no layout has filled it in yet, so the ideal size stands
        // in.
        const int s0 = infos[0].nCurSize == -1 ? infos[0].nIdealSize : infos[0].nCurSize;
        float s = float(s0) / float(size0) * float(size);
        // A first pane that would vanish or push the others out is reset to half of the space.
        if (s <= 0 || (s >= float(size) && count > 1)) s = float(size / 2);
        infos[0].nIdealSize = int(s + 0.5f);
        infos[0].nMinSize = 0;
        for (int i = 1; i < count; ++i) {
            infos[i].nIdealSize = int(float(size) - s);
            infos[i].nMinSize = 0;
        }
    };
    scale(m_colInfo, m_nCols, w, w0);
    scale(m_rowInfo, m_nRows, h, h0);
}

// A lock belongs to a pane and one axis, so a pane can be locked in width and height
// independently. The result tells whether the pane is in this splitter, not whether a lock
// changed.
bool CQXSplitterWnd::SetPaneLock(ui::Window* pane, bool locked, bool width) {
    if (!pane || GetRowCount() < 1) return false;
    bool held = false;
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) held = held || GetPane(r, c) == pane;
    if (!held) return false;
    // Removing first keeps at most one entry for a pane and axis, however often it is locked, and
    // serves unlocking too.
    std::erase_if(locks_, [&](const PaneLock& l) { return l.pane == pane && l.width == width; });
    if (locked) locks_.push_back({pane, width});
    return true;
}

bool CQXSplitterWnd::IsPaneLocked(const ui::Window* pane, bool width) const {
    for (const PaneLock& l : locks_)
        if (l.pane == pane && l.width == width) return true;
    return false;
}

void CQXSplitterWnd::ClearPaneLocks(const ui::Window* pane) {
    std::erase_if(locks_, [&](const PaneLock& l) { return l.pane == pane; });
}

// Two panes side by side (or one above the other): a locked one keeps its size from the last
// layout and the other takes what is left.
void CQXSplitterWnd::KeepLockedSizes(const ui::Rect& client) {
    // An empty lastClient_ means there is no earlier layout to take sizes from.
    if (locks_.empty() || lastClient_.IsRectEmpty()) return;
    auto keep = [](std::vector<RowColInfo>& infos, int count, int size, int size0, bool firstLocked,
                   bool secondLocked) {
        // With both panes locked, or neither, there is no single pane to absorb the change, so the
        // sizes stay as they are.
        if (count != 2 || size <= 0 || firstLocked == secondLocked) return;
        const int first0 = infos[0].nCurSize == -1 ? infos[0].nIdealSize : infos[0].nCurSize;
        if (first0 < 0) return;
        // If the width grows from 1000 to 1200 and the first pane had 300, a locked first pane
        // keeps 300 and the second gets 900. With the second locked, its 700 is kept and the first
        // gets 500. The min and max stop a locked pane from exceeding the space there is.
        const int first = firstLocked ? std::min(first0, size) : std::max(0, size - (size0 - first0));
        infos[0].nIdealSize = first;
        infos[1].nIdealSize = size - first;
    };
    if (GetColumnCount() == 2 && GetRowCount() == 1)
        keep(m_colInfo, m_nCols, client.Width(), lastClient_.Width(), IsPaneLocked(GetPane(0, 0), true),
             IsPaneLocked(GetPane(0, 1), true));
    if (GetRowCount() == 2 && GetColumnCount() == 1)
        keep(m_rowInfo, m_nRows, client.Height(), lastClient_.Height(), IsPaneLocked(GetPane(0, 0), false),
             IsPaneLocked(GetPane(1, 0), false));
}

// A bar cannot be dragged if a pane on either side of it is locked along the axis the drag would
// change: height for a bar between rows, width for one between columns. The hit code minus the
// first bar's code gives the row or column before the bar.
bool CQXSplitterWnd::BarIsLocked(int hit) const {
    if (hit >= vSplitterBar1 && hit < vSplitterBar1 + 15) {
        const int row = hit - vSplitterBar1;
        for (int c = 0; c < GetColumnCount(); ++c)
            if (IsPaneLocked(GetPane(row, c), false) || IsPaneLocked(GetPane(row + 1, c), false)) return true;
    }
    if (hit >= hSplitterBar1 && hit < hSplitterBar1 + 15) {
        const int col = hit - hSplitterBar1;
        for (int r = 0; r < GetRowCount(); ++r)
            if (IsPaneLocked(GetPane(r, col), true) || IsPaneLocked(GetPane(r, col + 1), true)) return true;
    }
    return false;
}

void CQXSplitterWnd::RecalcLayout() {
    ui::Rect client;
    GetClientRect(&client);
    const bool cutPage = kind_ == SplitterKind::kCutPage;
    // Without an autoScale_ callback scaling is on; with one, its answer is asked for at each
    // layout.
    if (cutPage && (!autoScale_ || autoScale_())) ScaleToClient(client);
    // This comes after the scaling so that locked sizes overrule the proportional ones. Scaling
    // writes only ideal and minimum sizes, so the current sizes read here are still those of the
    // last layout.
    if (cutPage) KeepLockedSizes(client);
    ui::SplitterWnd::RecalcLayout();
    // Stored only after the base layout, because both steps above compare the new client area with
    // the previous one.
    if (cutPage) lastClient_ = client;
}

void CQXSplitterWnd::OnDrawSplitter(ui::DC* dc, ESplitType type, const ui::Rect& rect) {
    if (!dc) {
        ui::SplitterWnd::OnDrawSplitter(dc, type, rect);
        return;
    }
    // Two nested one-pixel frames in the background colour make the border blend into the page.
    if (type == splitBorder) {
        const ui::COLORREF back = SettingColour(kBackgroundColourId);
        dc->Draw3dRect(rect, back, back);
        ui::Rect inner = rect;
        inner.DeflateRect(1, 1);
        dc->Draw3dRect(inner, back, back);
        return;
    }
    // For the multi-pane kind a gap of exactly 3 selects the background colour, and other gaps the
    // colour given to SetSplitterKind.
    ui::COLORREF colour = SettingColour(kSplitterBarColourId);
    if (kind_ == SplitterKind::kMultiPane)
        colour = SettingColour(m_cxSplitterGap == 3 ? kBackgroundColourId : colourId_);
    dc->FillSolidRect(rect, colour);
}

void CQXSplitterWnd::OnMouseMove(ui::UINT flags, ui::Point pt) {
    // dragging_ works as a permission, not as a sign that a drag is under way: while it is false,
    // neither moves nor presses reach the base class.
    if (dragging_) ui::SplitterWnd::OnMouseMove(flags, pt);
}

void CQXSplitterWnd::OnLButtonDown(ui::UINT flags, ui::Point pt) {
    if (dragging_ && !BarIsLocked(HitTest(pt))) ui::SplitterWnd::OnLButtonDown(flags, pt);
}

void CQXSplitterWnd::OnLButtonUp(ui::UINT flags, ui::Point pt) {
    // The first layout after a drag keeps the dragged sizes.
    lastClient_.SetRectEmpty();
    ui::SplitterWnd::OnLButtonUp(flags, pt);
    if (kind_ == SplitterKind::kMultiPane && GetColumnCount() >= 2) {
        int cur = 0, min = 0;
        GetColumnInfo(1, cur, min);
        // This is a reference into the shared public data, so the option word changes in place.
        // Only bit 0x80 is altered: a second column dragged shut turns 0x81 into 0x01.
        uint64_t& options = GetPublicData()->chartOptions;
        options =
            cur > 0 ? (options | kChartOptionSecondColumn) : (options & ~kChartOptionSecondColumn);
    }
}

bool CQXSplitterWnd::PassesKeysToPage() const {
    return kind_ == SplitterKind::kHistory || kind_ == SplitterKind::kMultiPane ||
           kind_ == SplitterKind::kCutPage;
}

// Returns true only if the message was sent; false leaves the key to the caller, either because
// the kind keeps its keys or because the target has no window.
bool CQXSplitterWnd::PassToPage(ui::UINT message, ui::WPARAM key) {
    if (!PassesKeysToPage()) return false;
    ui::Window* target = keyTarget_ ? keyTarget_() : GetParent();
    if (!target || !target->m_hWnd) return false;
    target->SendMessage(message, key, kForwardedKeyFlags);
    return true;
}

void CQXSplitterWnd::OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) {
    // The code below therefore runs for the default kind, or when the page has no window to send
    // to.
    if (PassToPage(ui::WM_KEYDOWN, vk)) return;
    ui::Window* target = keyTarget_ ? keyTarget_() : GetParent();
    if (vk == ui::UINT(ui::VK_ESCAPE)) {
        if (target) target->SendMessage(ui::WM_KEYDOWN, vk, kForwardedKeyFlags);
        return;
    }
    if (IsForwardedKey(vk)) {
        if (target) target->SendMessage(ui::WM_KEYDOWN, vk, 0);
        return;
    }
    ui::SplitterWnd::OnKeyDown(vk, repeat, flags);
    if (vk != ui::UINT(ui::VK_RETURN)) return;
    // Enter accepts a bar's keyboard position: the pointer leaves the bar and the last pane
    // that has room becomes the active one.
    ui::SetCursorPos(0, 0);
    ui::ReleaseCapture();
    // Row and column are searched separately, each keeping the last index with a size above zero.
    // Heights of 200 and 0 give row 0, which is also the result if nothing has room.
    int row = 0, col = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        int cur = 0, min = 0;
        GetRowInfo(r, cur, min);
        if (cur > 0) row = r;
    }
    for (int c = 0; c < GetColumnCount(); ++c) {
        int cur = 0, min = 0;
        GetColumnInfo(c, cur, min);
        if (cur > 0) col = c;
    }
    if (GetPane(row, col)) SetActivePane(row, col);
}

void CQXSplitterWnd::OnKillFocus(ui::Window* newWnd) {
    ui::SplitterWnd::OnKillFocus(newWnd);
    if (kind_ == SplitterKind::kDefault && m_hWnd) Invalidate(true);
}

// Handles a key reported by a pane: wParam carries the sender, record[1] the message sort and
// record[2] the virtual key. Returns 1 once another pane was activated and 0 if the focus stays;
// what it does not handle goes to the parent unchanged, with the parent's result.
ui::LRESULT CQXSplitterWnd::OnParentMsg(ui::WPARAM wParam, ui::LPARAM lParam) {
    const auto* record = ui::UnpackPtr<const int32_t>(lParam);
    ui::Window* parent = GetParent();
    if (!record || !parent) return 0;
    if (record[1] != kParentMsgKey) return parent->SendMessage(ParentMessageId(), wParam, lParam);
    auto* sender = ui::UnpackPtr<ui::Window>(wParam);
    const bool fromCutPage = dynamic_cast<CViewCutPage*>(sender) != nullptr;
    // The starting pane is the one named by the callback, else the one holding the keyboard focus
    // itself or in a child window, else the sender.
    ui::Window* focus = focusPane_ ? focusPane_() : nullptr;
    if (!focus) {
        for (int r = 0; r < GetRowCount() && !focus; ++r)
            for (int c = 0; c < GetColumnCount() && !focus; ++c) {
                ui::Window* pane = GetPane(r, c);
                if (pane && pane->m_hWnd &&
                    (pane->m_hWnd == ui::GetFocus() || ui::IsChild(pane->m_hWnd, ui::GetFocus())))
                    focus = pane;
            }
    }
    if (!focus) focus = sender;
    if (!focus) return 0;
    const bool shift = ui::GetKeyState(ui::VK_SHIFT) < 0;
    char direction;
    switch (record[2]) {
        case ui::VK_TAB:
            direction = shift ? 'L' : 'R';
            break;
        case ui::VK_LEFT:
        case ui::VK_RIGHT:
        case ui::VK_UP:
        case ui::VK_DOWN:
            // A chart page's own arrows move its cursor; with Shift they move between panes.
            if (fromCutPage && !shift) return parent->SendMessage(ParentMessageId(), wParam, lParam);
            direction = record[2] == ui::VK_LEFT    ? 'L'
                        : record[2] == ui::VK_RIGHT ? 'R'
                        : record[2] == ui::VK_UP    ? 'T'
                                                    : 'B';
            break;
        default:
            return parent->SendMessage(ParentMessageId(), wParam, lParam);
    }
    ui::Window* target = FindNeighbourPane(focus, direction);
    // A search that wraps round to the starting pane, as in a one-pane splitter, leaves nothing to
    // move to.
    if (!target || target == focus) return 0;
    // A grid beside takes the selection over: for Up and Down only from its edge row, and
    // without that the focus stays.
    const bool vertical = record[2] == ui::VK_UP || record[2] == ui::VK_DOWN;
    const bool taken = !fromCutPage && takeSelection_ && takeSelection_(focus, target, record[2]);
    // Tab, Left and Right move on even if the selection was not taken over.
    if (!fromCutPage && vertical && !taken) return 0;
    if (fromCutPage) {
        focus->Invalidate(false);
        target->Invalidate(false);
    }
    if (activatePane_)
        activatePane_(target);
    else
        target->SetFocus();
    return 1;
}

void CQXSplitterWnd::OnChar(ui::UINT ch, ui::UINT, ui::UINT) {
    if (!PassToPage(ui::WM_CHAR, ch)) Default();
}

void CQXSplitterWnd::OnSysChar(ui::UINT ch, ui::UINT, ui::UINT) {
    if (!PassToPage(ui::WM_SYSCHAR, ch)) Default();
}

void CQXSplitterWnd::OnRButtonDown(ui::UINT flags, ui::Point pt) {
    // The default handling runs for each kind; only the kinds that pass keys to their page go on
    // to the menu callback, which gets the point in screen coordinates.
    Default();
    if (!PassesKeysToPage() || !contextMenu_) return;
    ui::Point screen = pt;
    ClientToScreen(&screen);
    contextMenu_(flags, screen);
}

// The splitter shows no menu of its own.
void CQXSplitterWnd::OnContextMenu(ui::Window*, ui::Point) {}
