/*
 * Stretches a tab strip over a child dialog and shows one page window at a time. The strip is made
 * during WM_CREATE, so it is there when OnInitDialog has the derived class build its tabs.
 * Resizing fits the pages to the strip's inner area, and a change of selection comes back as a
 * notification that swaps the visible page.
 */
#include "trading/shell/tab_dialog.h"

#include "ui/commctrl.h"

namespace trading::shell {

bool CTabDlg::CreatePanel(ui::Window* parent) {
    return CreateIndirect(
        ShellTemplate(kTabDialogTemplate, "", ui::WS_CHILD | ui::DS_CONTROL, 200, 120), parent);
}

bool CTabDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    BuildTabs(false);
    return true;
}

void CTabDlg::AddTab(const std::string& title, ui::Window* page) {
    tabs.AddTab(tabs.GetItemCount(), title, page);
    LayoutPages();
    tabs.ShowSelectedPage();
}

// Replaces the whole set. Pages become children of the strip, so they move and are clipped with
// it, and the first tab is selected because the old selection went with the old tabs.
void CTabDlg::SetTabs(const std::vector<TabPage>& pages, bool relayout) {
    tabs.RemoveAllTabs();
    for (const auto& [page, title] : pages) {
        if (page && page->m_hWnd) page->SetParent(&tabs);
        tabs.AddTab(tabs.GetItemCount(), title, page);
    }
    if (tabs.GetItemCount() > 0) tabs.SetCurSel(0);
    if (relayout) Relayout();
    tabs.ShowSelectedPage();
}

// Sends the dialog its present size as a WM_SIZE, so the work takes the same path as a real
// resize, including what derived panels add in their own handlers.
void CTabDlg::Relayout() {
    if (!m_hWnd) return;
    ui::Rect client;
    GetClientRect(&client);
    SendMessage(ui::WM_SIZE, ui::SIZE_RESTORED,
                ui::MAKELPARAM(std::uint16_t(client.Width()), std::uint16_t(client.Height())));
}

bool CTabDlg::SelectTab(const std::string& title) {
    const int index = tabs.m_hWnd ? tabs.FindTab(title) : -1;
    if (index < 0) return false;
    // Setting the selection from code sends no TCN_SELCHANGE, so the page has to be swapped by
    // hand.
    tabs.SetCurSel(index);
    tabs.ShowSelectedPage();
    return true;
}

void CTabDlg::LayoutPages() {
    if (!tabs.m_hWnd) return;
    ui::Rect r;
    tabs.GetClientRect(&r);
    // With false, AdjustRect turns the strip's own area into the area left for a page beside the
    // tabs.
    tabs.AdjustRect(false, &r);
    // Hidden pages are moved too, so switching tabs needs no further sizing.
    for (int i = 0; i < tabs.PageCount(); ++i)
        if (ui::Window* p = tabs.Page(i); p && p->m_hWnd) p->MoveWindow(r);
}

bool CTabDlg::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
    if (hdr && int(hdr->idFrom) == kTabStripId && int(hdr->code) == ui::TCN_SELCHANGE) {
        tabs.ShowSelectedPage();
        if (result) *result = 0;
        return true;
    }
    return CBaseDialog::OnNotify(wParam, lParam, result);
}

ui::LRESULT CTabDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        // A result of -1 makes the creation of the window fail, both for the base's refusal and
        // for a strip that could not be made.
        case ui::WM_CREATE: {
            const ui::LRESULT r = CBaseDialog::WindowProc(message, wParam, lParam);
            if (r == -1) return r;
            if (!tabs.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN,
                             ui::Rect(0, 0, 10, 10), this, kTabStripId))
                return -1;
            return r;
        }
        case ui::WM_SIZE: {
            const ui::LRESULT r = CBaseDialog::WindowProc(message, wParam, lParam);
            // A size can arrive before the strip exists.
            if (tabs.m_hWnd) {
                tabs.MoveWindow(0, 0, ui::LOWORD(std::uintptr_t(lParam)),
                                ui::HIWORD(std::uintptr_t(lParam)));
                LayoutPages();
            }
            return r;
        }
        default:
            return CBaseDialog::WindowProc(message, wParam, lParam);
    }
}

}  // namespace trading::shell
