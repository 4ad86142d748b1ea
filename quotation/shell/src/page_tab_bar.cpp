#include "shell/page_tab_bar.h"

#include <algorithm>

#include "ui/frame.h"

namespace shell {

namespace {
constexpr int kBarHeight = 24;
constexpr ui::UINT kTabsId = 1;
}  // namespace

CPageTabBar::CPageTabBar() = default;
CPageTabBar::~CPageTabBar() = default;

bool CPageTabBar::Create(ui::MDIFrameWnd* parent, ui::UINT id) {
    m_frame = parent;
    if (!CreateBar(nullptr, ui::WS_CHILD | ui::WS_VISIBLE | ui::CBRS_BOTTOM, parent, id))
        return false;
    SetBorders(0, 0, 0, 0);
    return m_tabs.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::TCS_BOTTOM, ui::Rect(0, 0, 100, kBarHeight),
                         this, kTabsId);
}

ui::Size CPageTabBar::CalcFixedLayout(bool, bool) { return ui::Size(32767, kBarHeight); }

int CPageTabBar::IndexOf(ui::FrameWnd* page) const {
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

void CPageTabBar::AddPage(ui::FrameWnd* page, const std::string& title) {
    if (!page || IndexOf(page) >= 0) return;
    m_pages.push_back(page);
    m_tabs.InsertItem(int(m_pages.size()) - 1, title.c_str());
    m_tabs.SetCurSel(int(m_pages.size()) - 1);
}

void CPageTabBar::RemovePage(ui::FrameWnd* page) {
    const int index = IndexOf(page);
    if (index < 0) return;
    m_pages.erase(m_pages.begin() + index);
    m_tabs.DeleteItem(index);
}

void CPageTabBar::UpdatePage(ui::FrameWnd* page, const std::string& instrumentCode,
                             const std::string& title) {
    const int index = IndexOf(page);
    if (index < 0) return;
    const std::string& text = instrumentCode.empty() ? title : instrumentCode;
    ui::TCITEM item;
    item.mask = ui::TCIF_TEXT;
    item.pszText = const_cast<char*>(text.c_str());
    m_tabs.SetItem(index, &item);
    // The marked tab is the page in front: a page behind it that renames itself stays unmarked.
    ui::FrameWnd* front = m_frame ? m_frame->MDIGetActive() : nullptr;
    m_tabs.SetCurSel(front && IndexOf(front) >= 0 ? IndexOf(front) : index);
}

void CPageTabBar::SelectPage(ui::FrameWnd* page) {
    const int index = IndexOf(page);
    if (index >= 0) m_tabs.SetCurSel(index);
}

std::string CPageTabBar::PageText(int index) const {
    char text[128] = {};
    ui::TCITEM item;
    item.mask = ui::TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    return m_tabs.GetItem(index, &item) ? std::string(text) : std::string();
}

void CPageTabBar::OnTabChosen() {
    const int index = m_tabs.GetCurSel();
    if (index < 0 || index >= int(m_pages.size()) || !m_frame) return;
    ui::FrameWnd* page = m_pages[std::size_t(index)];
    if (page->GetSafeHwnd() && ui::IsWindow(page->GetSafeHwnd())) m_frame->MDIActivate(page);
}

ui::LRESULT CPageTabBar::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_SIZE) {
        ui::Rect r;
        GetClientRect(&r);
        m_tabs.MoveWindow(r);
    } else if (message == ui::WM_NOTIFY) {
        const auto* nm = ui::UnpackPtr<const ui::NMHDR>(lParam);
        if (nm && nm->hwndFrom == m_tabs.GetSafeHwnd() && nm->code == ui::TCN_SELCHANGE) {
            OnTabChosen();
            return 0;
        }
    }
    return ui::ControlBar::WindowProc(message, wParam, lParam);
}

}  // namespace shell
