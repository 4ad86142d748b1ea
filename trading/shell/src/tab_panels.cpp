/*
 * Decides which titled pages each tab area holds and runs the panel around the order window.
 * Titles come from the user's ini file under a key that depends on the display style, with
 * built-in lists as defaults. List panels can be switched by a message that carries a tab's title.
 * The order panel takes its single page from its host, lays a menu button over the strip and hands
 * clicks and double clicks on to the order window or the host.
 */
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

}  // namespace

// Style 0 spreads the lists over three areas, each with a key of its own. Any other style puts
// them all into UpRightTab and leaves the other areas empty; its separate key keeps the two
// arrangements from overwriting each other. An unknown area gives no titles.
std::vector<std::string> PanelPageTitles(const std::string& userIni, const std::string& tabSet) {
    const int style = base::ProfileFile(userIni).GetInt("Display", "UIStyle", 0);
    const char* key = nullptr;
    const char* def = nullptr;
    if (style != 0) {
        if (tabSet != "UpRightTab") return {};
        key = "UpRightTab2";
        def = "报单流水^预埋单^服务器预埋单^持仓^库存^资金^成交流水^";
    } else if (tabSet == "UpRightTab") {
        key = "UpRightTab";
        def = "报单流水^预埋单^服务器预埋单^";
    } else if (tabSet == "DownLeftTab") {
        key = "DownLeftTab";
        def = "持仓^库存^资金^";
    } else if (tabSet == "DownRightTab") {
        key = "DownRightTab";
        def = "成交流水^";
    } else {
        return {};
    }
    std::vector<std::string> titles;
    ReadProfileList(userIni, "Display", key, "^", titles, def);
    return titles;
}

ui::LRESULT CListTabPanel::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == kMsgSelectTab) {
        const auto* title = ui::UnpackPtr<const std::string>(wParam);
        // The answer tells the sender whether a tab was selected: 0 stands for a missing title as
        // well as for one that no tab has.
        return title && SelectTab(*title) ? 1 : 0;
    }
    return CTabDlg::WindowProc(message, wParam, lParam);
}

void CUpLeftPanel::BuildTabs(bool relayout) {
    // The order window is asked for once and reused when the tabs are rebuilt. If the host has
    // none to give, the tabs stay as they are.
    if (!orderPanel_) orderPanel_ = host_.CreateOrderPanel(&tabs);
    if (!orderPanel_) return;
    SetTabs({{orderPanel_, "下单"}}, relayout);
}

void CUpLeftPanel::PlaceButton() {
    if (!button_.m_hWnd) return;
    ui::Rect r;
    GetClientRect(&r);
    // Leaves 3 pixels free at the right: in a panel 235 wide the button runs from 182 to 232.
    button_.MoveWindow(r.Width() - 53, 1, kButtonWidth, kButtonHeight);
}

bool CUpLeftPanel::OnInitDialog() {
    // Goes first because it calls BuildTabs, which sets orderPanel_; the registration below needs
    // that window's handle.
    CTabDlg::OnInitDialog();
    SessionManager().SetSingleWnd(0, orderPanel_ ? orderPanel_->m_hWnd : 0);
    PlaceButton();
    ui::LOGFONT lf{};
    // Starts from the strip's font and changes just the height. The new font is a member because a
    // control does not own the font it is given and goes on using it.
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
        // Double clicks on the tab strip arrive here too, as the strip passes them to its parent.
        case ui::WM_LBUTTONDBLCLK:
            host_.FloatOrderPanel();
            return 0;
        case ui::WM_COMMAND:
            if (ui::LOWORD(wParam) == kOrderMenuButton && ui::HIWORD(wParam) == ui::BN_CLICKED) {
                // The order window gets the press as a right click at its top left corner. It is
                // posted, so the button has the focus before the press is handled.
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
