// What the page frame answers from its page's record: automatic scaling, the page's own menu,
// the frame of an instrument, and the panes the user maximises inside the frame.
#include <algorithm>

#include "frame/child_frame.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/window.h"

// A page whose record gives no setting scales automatically.
bool CQXChildFrame::IsAutoScale() const { return PageEntryAutoScale().value_or(true); }

// Returns false when the page has no menu or its menu cannot be loaded, so the caller can tell
// that nothing was shown.
bool CQXChildFrame::ShowFrameMenu() {
    const ui::UINT id = PageMenuId();
    if (id == 0) return false;
    const ui::HMENU bar = ui::LoadMenu(ui::GetResourceHandle(), id);
    const ui::HMENU popup = bar ? ui::GetSubMenu(bar, 0) : 0;
    if (!popup) {
        // The bar loaded but has no first submenu, so it still has to be released here.
        if (bar) ui::DestroyMenu(bar);
        return false;
    }
    ui::Point at;
    ui::GetCursorPos(&at);
    ui::TrackPopupMenu(popup, ui::TPM_RIGHTBUTTON, at.x, at.y, m_hWnd);
    // The popup belongs to the bar and goes with it, so it must not be destroyed separately or
    // before tracking ends.
    ui::DestroyMenu(bar);
    return true;
}

// A null stock means the frame's current one. The result is null both when no frame could be had
// and when the stock's frame is this one, so a non-null result is a different frame.
CQXChildFrame* CQXChildFrame::GetStockPageFrame(StockUserInfo* stock) {
    if (!stock) stock = GetCurrentStock();
    if (!stock) return nullptr;
    CQXChildFrame* frame = OpenStockFrame(stock);
    return frame == this ? nullptr : frame;
}

// Entries hold the window handle, not the object, so the pane must already have its window. Adding
// a pane twice keeps the first entry and its maximized flag.
void CQXChildFrame::AddMaximizablePane(ui::Window* pane) {
    if (!pane || !pane->GetSafeHwnd()) return;
    for (const MaximizablePane& entry : maximizeList_)
        if (entry.pane == pane->GetSafeHwnd()) return;
    maximizeList_.push_back({pane->GetSafeHwnd(), false});
}

// Call this while the pane still has its handle: listed handles are never null, so a pane without
// one matches no entry.
void CQXChildFrame::RemoveMaximizablePane(ui::Window* pane) {
    if (!pane) return;
    const ui::HWND h = pane->GetSafeHwnd();
    maximizeList_.erase(std::remove_if(maximizeList_.begin(), maximizeList_.end(),
                                       [h](const MaximizablePane& e) { return e.pane == h; }),
                        maximizeList_.end());
}

// A null or unlisted pane counts as not maximized.
bool CQXChildFrame::IsPaneMaximized(ui::Window* pane) const {
    for (const MaximizablePane& entry : maximizeList_)
        if (pane && entry.pane == pane->GetSafeHwnd()) return entry.maximized;
    return false;
}

// Works in three passes: every live pane is shown and its flag cleared, then each parent gets a
// size message to lay out again, then the panes themselves are told their size. Showing comes
// first so that the parents lay out panes that are visible again.
void CQXChildFrame::RestoreMaximizedPanes() {
    for (MaximizablePane& entry : maximizeList_) {
        if (!ui::IsWindow(entry.pane)) continue;
        entry.maximized = false;
        ui::ShowWindow(entry.pane, ui::SW_SHOW);
    }
    // The page lays its panes out again.
    for (MaximizablePane& entry : maximizeList_)
        if (ui::IsWindow(entry.pane))
            if (const ui::HWND parent = ui::GetParent(entry.pane))
                ui::SendMessage(parent, ui::WM_SIZE, 0, 0);
    // Runs after the parents' layout, so the sizes sent are the final ones.
    RelayoutMaximizedPanes();
}

// Returns true when the state changed, and false for a pane that is null, unlisted or no longer a
// window.
bool CQXChildFrame::ToggleMaximizedPane(ui::Window* pane) {
    if (!pane || !pane->GetSafeHwnd()) return false;
    const auto found = std::find_if(maximizeList_.begin(), maximizeList_.end(),
                                    [h = pane->GetSafeHwnd()](const MaximizablePane& e) { return e.pane == h; });
    if (found == maximizeList_.end() || !ui::IsWindow(found->pane)) return false;
    if (found->maximized) {
        RestoreMaximizedPanes();
        return true;
    }
    // Undoes any other maximized pane first, which clears its flag and shows what it had hidden;
    // without this two entries could be flagged at once.
    RestoreMaximizedPanes();
    // The pane takes its parent's client area; the other listed panes step aside.
    for (MaximizablePane& entry : maximizeList_)
        if (entry.pane != found->pane && ui::IsWindow(entry.pane)) ui::ShowWindow(entry.pane, ui::SW_HIDE);
    if (const ui::HWND parent = ui::GetParent(found->pane)) {
        ui::Rect client;
        ui::GetClientRect(parent, &client);
        ui::MoveWindow(found->pane, 0, 0, client.Width(), client.Height(), true);
    }
    // Set last, because the restore above clears the flag of each live entry.
    found->maximized = true;
    return true;
}

// Sends every live listed pane its own client size, whether or not it is maximized, so that its
// contents are laid out again.
void CQXChildFrame::RelayoutMaximizedPanes() {
    for (const MaximizablePane& entry : maximizeList_) {
        if (!ui::IsWindow(entry.pane)) continue;
        ui::Rect r;
        ui::GetClientRect(entry.pane, &r);
        ui::SendMessage(entry.pane, ui::WM_SIZE, ui::SIZE_RESTORED, ui::MAKELPARAM(r.Width(), r.Height()));
    }
}
