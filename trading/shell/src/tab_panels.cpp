#include "trading/shell/tab_panels.h"

#include "base/profile.h"
#include "trading/common_helpers.h"
#include "trading/shell/shell_session.h"
#include "ui/commctrl.h"
#include "ui/message_queue.h"

namespace trading::shell {

namespace {

constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 18;

std::vector<std::string> SplitTitles(const std::string& text) {
    std::vector<std::string> out;
    SplitStdStrings(text, "^", out, true, true);
    return out;
}

}  // namespace

std::vector<std::string> PanelPageTitles(const std::string& userIni, const std::string& tabSet) {
    const base::ProfileFile f(userIni);
    const int style = f.GetInt("Display", "UIStyle", 0);
    if (style != 0) {
        if (tabSet != "UpRightTab") return {};
        return SplitTitles(f.GetString("Display", "UpRightTab2",
                                       "报单流水^预埋单^服务器预埋单^持仓^库存^资金^成交流水^"));
    }
    if (tabSet == "UpRightTab")
        return SplitTitles(f.GetString("Display", "UpRightTab", "报单流水^预埋单^服务器预埋单^"));
    if (tabSet == "DownLeftTab")
        return SplitTitles(f.GetString("Display", "DownLeftTab", "持仓^库存^资金^"));
    if (tabSet == "DownRightTab")
        return SplitTitles(f.GetString("Display", "DownRightTab", "成交流水^"));
    return {};
}

bool CTabDlg::CreatePanel(ui::Window* parent) {
    return CreateIndirect(ShellTemplate(131, "", ui::WS_CHILD | ui::DS_CONTROL, 200, 120), parent);
}

bool CTabDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    BuildTabPages();
    return true;
}

void CTabDlg::AddTab(const std::string& title, ui::Window* page) {
    tabs.AddTab(tabs.GetItemCount(), title, page);
    LayoutPages();
    tabs.ShowSelectedPage();
}

void CTabDlg::BuildTabs(const std::vector<TabPage>& pages, int selection) {
    tabs.RemoveAllTabs();
    for (const auto& [page, title] : pages) {
        if (page && page->m_hWnd) page->SetParent(&tabs);
        tabs.AddTab(tabs.GetItemCount(), title, page);
    }
    if (selection >= 0 && selection < tabs.GetItemCount()) tabs.SetCurSel(selection);
    LayoutPages();
    tabs.ShowSelectedPage();
}

void CTabDlg::LayoutPages() {
    if (!tabs.m_hWnd) return;
    ui::Rect r;
    tabs.GetClientRect(&r);
    tabs.AdjustRect(false, &r);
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
        case ui::WM_CREATE: {
            const ui::LRESULT r = CBaseDialog::WindowProc(message, wParam, lParam);
            tabs.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN, ui::Rect(0, 0, 10, 10),
                        this, kTabStripId);
            return r;
        }
        case ui::WM_SIZE: {
            const ui::LRESULT r = CBaseDialog::WindowProc(message, wParam, lParam);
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

void CUpLeftPanel::BuildTabPages() {
    orderPanel_ = host_.CreateOrderPanel(&tabs);
    if (orderPanel_) AddTab("下单", orderPanel_);
}

void CUpLeftPanel::PlaceButton() {
    if (!button_.m_hWnd) return;
    ui::Rect r;
    GetClientRect(&r);
    button_.MoveWindow(r.Width() - 53, 1, kButtonWidth, kButtonHeight);
}

bool CUpLeftPanel::OnInitDialog() {
    CTabDlg::OnInitDialog();
    SessionManager().SetSingleWnd(0, orderPanel_ ? orderPanel_->m_hWnd : 0);
    PlaceButton();
    ui::LOGFONT lf{};
    if (ui::GetObject(tabs.GetFont(), &lf)) {
        lf.lfHeight = 12;
        buttonFont_.CreateFontIndirect(lf);
        button_.SetFont(buttonFont_.handle());
    }
    // Above the strip, which is made after it.
    ui::SetWindowPos(button_.m_hWnd, ui::HWND_TOP, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
    return true;
}

ui::LRESULT CUpLeftPanel::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_CREATE: {
            button_.Create("操作▼", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_DEFPUSHBUTTON,
                           ui::Rect(0, 0, kButtonWidth, kButtonHeight), this, kOrderMenuButton);
            return CTabDlg::WindowProc(message, wParam, lParam);
        }
        case ui::WM_SIZE: {
            const ui::LRESULT r = CTabDlg::WindowProc(message, wParam, lParam);
            PlaceButton();
            return r;
        }
        case ui::WM_LBUTTONDBLCLK:
            host_.FloatOrderPanel();
            return 0;
        case ui::WM_COMMAND:
            if (ui::LOWORD(wParam) == kOrderMenuButton && ui::HIWORD(wParam) == ui::BN_CLICKED) {
                if (const ui::HWND panel = SessionManager().Windows().FindWnd(0))
                    ui::PostMessage(panel, ui::WM_RBUTTONDOWN, 0, 0);
                button_.SetFocus();
                return 0;
            }
            break;
        default:
            break;
    }
    return CTabDlg::WindowProc(message, wParam, lParam);
}

}  // namespace trading::shell
