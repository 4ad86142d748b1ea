/*
 * A tab control that ties each tab to a page window and shows the page of the selected tab. Page,
 * plain title and colour are kept in parallel lists that share the tab's index, so they must grow
 * and shrink together. A message can colour the tab of a given page, and double clicks are passed
 * on to the parent window.
 */
#include "trading/shell/tab_strip.h"

#include <atomic>

#include "trading/req_handler.h"
#include "ui/message_queue.h"
#include "ui/system.h"

namespace trading::shell {

namespace {
// Shared by all strips. A mark copies the colour when it is set, so a new value reaches only tabs
// marked afterwards.
std::atomic<ui::COLORREF> g_highlight{ui::RGB(255, 0, 0)};
}

ui::COLORREF TabHighlightColour() { return g_highlight.load(); }
void SetTabHighlightColour(ui::COLORREF colour) { g_highlight.store(colour); }

// The lists grow at their end whatever the position is, so pass the item count or a negative
// number to keep indices and tabs in step. The label is padded with spaces, while titles_ keeps
// the bare title for FindTab.
void CMyTabCtrl::AddTab(int position, const std::string& title, ui::Window* page) {
    const std::string label = "  " + title + "  ";
    pages.push_back(page);
    titles_.push_back(title);
    colours_.push_back(ui::GetSysColor(ui::COLOR_WINDOW));
    InsertItem(position < 0 ? GetItemCount() : position, label.c_str());
    if (page && page->m_hWnd) page->SetWindowText(label);
}

// Only forgets the pages. They belong to others and are neither destroyed nor hidden here.
void CMyTabCtrl::RemoveAllTabs() {
    pages.clear();
    titles_.clear();
    colours_.clear();
    DeleteAllItems();
}

int CMyTabCtrl::FindTab(const std::string& title) const {
    for (size_t i = 0; i < titles_.size(); ++i)
        if (titles_[i] == title) return int(i);
    return -1;
}

// The other pages are hidden before the selected one is shown, so that the old and the new page do
// not overlap.
void CMyTabCtrl::ShowSelectedPage() {
    const int sel = GetCurSel();
    for (int i = 0; i < int(pages.size()); ++i) {
        ui::Window* p = pages[size_t(i)];
        if (p && p->m_hWnd && i != sel) p->ShowWindow(ui::SW_HIDE);
    }
    if (ui::Window* p = Page(sel); p && p->m_hWnd) p->ShowWindow(ui::SW_SHOW);
}

bool CMyTabCtrl::SetTabText(int index, const std::string& text) {
    ui::Window* p = Page(index);
    if (!p || !ui::IsWindow(p->m_hWnd)) return false;
    p->SetWindowText(text);
    return true;
}

ui::COLORREF CMyTabCtrl::TabColour(int index) const {
    // An index without a tab gets the plain window colour instead of an error.
    return index >= 0 && index < int(colours_.size()) ? colours_[size_t(index)]
                                                      : ui::GetSysColor(ui::COLOR_WINDOW);
}

ui::LRESULT CMyTabCtrl::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == kMsgActiveOrderMark) {
        // Here wParam is the address of a window object, not a handle, yet the match is made by
        // handle. An lParam of 1 sets the mark and any other value clears it. A page without a tab
        // still answers 0; only null gives -1.
        auto* page = reinterpret_cast<ui::Window*>(static_cast<std::uintptr_t>(wParam));
        if (!page) return -1;
        for (int i = 0; i < int(pages.size()); ++i) {
            if (pages[size_t(i)] && pages[size_t(i)]->m_hWnd == page->m_hWnd) {
                colours_[size_t(i)] =
                    lParam == 1 ? TabHighlightColour() : ui::GetSysColor(ui::COLOR_WINDOW);
                Invalidate();
                break;
            }
        }
        return 0;
    }
    if (message == ui::WM_LBUTTONDBLCLK) {
        // The control handles the click itself first. The parent then gets it with lParam still in
        // the strip's coordinates.
        const ui::LRESULT r = ui::TabCtrl::WindowProc(message, wParam, lParam);
        if (const ui::HWND parent = ui::GetParent(m_hWnd))
            ui::SendMessage(parent, ui::WM_LBUTTONDBLCLK, 0, lParam);
        return r;
    }
    return ui::TabCtrl::WindowProc(message, wParam, lParam);
}

}  // namespace trading::shell
