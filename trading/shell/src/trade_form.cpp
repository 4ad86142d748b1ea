/*
 * Builds the trade form from nested split panels: an upper half with the order area beside a list
 * area, over a lower half with two more list areas. The form owns one page window per trade list
 * as well as the order window, and serves the tab areas as their host. Pages are made before the
 * panels, so the tab areas can find them by name while being built. Display options decide which
 * side the order area takes and whether the lower half shows. Menu commands are passed to the main
 * window, and the form's placement is saved when it is destroyed.
 */
#include "trading/shell/trade_form.h"

#include "base/profile.h"
#include "base/text.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/menu_items.h"
#include "trading/shell/shell_session.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/win_app.h"

namespace trading::shell {

namespace {
constexpr ui::UINT kTradeFormTemplate = 168;
constexpr ui::UINT kMainPanelTemplate = 165;
constexpr ui::UINT kUpPanelTemplate = 164;
constexpr ui::UINT kDownPanelTemplate = 166;
constexpr int kOrderPanelWidth = 235;  // pixels
constexpr int kWideOrderPanelWidth = 375;
constexpr int kEmbeddedPanelLeft = 20;
constexpr int kSystemButtonWidth = 22;
constexpr int kSystemButtonHeight = 50;
// The main window's commands, which the docked form's menu sends, and the order panel's ones
// that go on to the main window.
constexpr ui::UINT kFirstMainCommand = 1089;
constexpr ui::UINT kLastMainCommand = 1161;
constexpr ui::UINT kQuitCommand = 1109;
constexpr ui::UINT kFirstForwardedCommand = 3000;
constexpr ui::UINT kLastForwardedCommand = 3020;

ui::Rect ClientOf(const ui::Window& w) {
    ui::Rect r;
    w.GetClientRect(&r);
    return r;
}

// A trade list's place until its own window fills it: an empty white page.
class EmptyPage : public ui::Window {
  protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint() {
        ui::PaintDC dc(m_hWnd);
        dc.FillSolidRect(ClientOf(*this), ui::RGB(0xFF, 0xFF, 0xFF));
    }
};

BEGIN_MESSAGE_MAP(EmptyPage, ui::Window)
ON_WM_PAINT()
END_MESSAGE_MAP()

TradeWindowMakers& Makers() {
    // A local static is built on first use, so it is ready whoever asks first.
    static TradeWindowMakers makers;
    return makers;
}

}  // namespace

// Set the makers before a form is created. A form asks them while it is being built, and pages it
// already has are not replaced.
void SetTradeWindowMakers(TradeWindowMakers makers) { Makers() = std::move(makers); }
const TradeWindowMakers& GetTradeWindowMakers() { return Makers(); }

int OrderPanelWidth(bool alwaysShowFiveLevels) {
    return alwaysShowFiveLevels ? kWideOrderPanelWidth : kOrderPanelWidth;
}

// Ties a list's name to its page. The form keeps owning the page object even after a tab strip has
// become the parent of its window.
struct CZQTradeForm2Dlg::TradeList {
    std::string name;
    std::unique_ptr<ui::Window> page;
};

// ---- panels ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSplitPanel, CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

bool CSplitPanel::CreateIn(ui::Window* parent) {
    return CreateIndirect(ShellTemplate(templateId_, "", ui::kChildDialogStyle, 400, 200), parent);
}

void CSplitPanel::OnSize(ui::UINT, int cx, int cy) {
    Default();
    // A size can arrive before OnInitDialog has made the splitter.
    if (splitter_.m_hWnd) splitter_.MoveWindow(0, 0, cx, cy);
}

CUpPanel::CUpPanel(TabPanelHost& host)
    : CSplitPanel(kUpPanelTemplate), upLeft_(host), upRight_(host) {}

bool CUpPanel::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    upLeft_.CreatePanel(this);
    upRight_.CreatePanel(this);
    upLeft_.ShowWindow(ui::SW_SHOW);
    upRight_.ShowWindow(ui::SW_SHOW);
    const UserOptions options = AppSettings().Options();
    const int w = OrderPanelWidth(options.AlwayShowBS5);
    const ui::Rect client = ClientOf(*this);
    // Without a stored position the order panel gets its width on its own side.
    if (options.OrderPosition) {
        splitter_.SetDefaultPos(0, w);
        splitter_.Create(kSplitVertical, this, &upLeft_, &upRight_, kUpPanelSplitterId, client, w,
                         110);
    } else {
        splitter_.SetDefaultPos(1, w);
        splitter_.Create(kSplitVertical, this, &upRight_, &upLeft_, kUpPanelSplitterId, client,
                         110, w);
    }
    // Slot 1 is this list area; the order window takes slot 0 and the two lower areas take 2 and
    // 3.
    SessionManager().SetSingleWnd(1, upRight_.m_hWnd);
    return true;
}

// Reads the options again, so it can be called after the five-level setting has changed: the order
// side then needs 375 pixels instead of 235.
void CUpPanel::ApplyOrderPanelWidth() {
    const UserOptions options = AppSettings().Options();
    splitter_.SetMinSize(OrderPanelWidth(options.AlwayShowBS5), options.OrderPosition);
}

void CUpPanel::ShowOrderSide(bool shown) {
    // The argument of ShowOnly picks the side that stays. With OrderPosition set the order area is
    // the first side, so false keeps the second one, the lists.
    if (!splitter_.m_hWnd) return;
    if (shown)
        splitter_.ShowBoth();
    else
        splitter_.ShowOnly(!AppSettings().Options().OrderPosition);
}

CDownPanel::CDownPanel(TabPanelHost& host)
    : CSplitPanel(kDownPanelTemplate), downLeft_(host), downRight_(host) {}

bool CDownPanel::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    downLeft_.CreatePanel(this);
    downRight_.CreatePanel(this);
    downLeft_.ShowWindow(ui::SW_SHOW);
    downRight_.ShowWindow(ui::SW_SHOW);
    splitter_.Create(kSplitVertical, this, &downLeft_, &downRight_, kDownPanelSplitterId,
                     ClientOf(*this), 200, 110);
    SessionManager().SetSingleWnd(2, downLeft_.m_hWnd);
    SessionManager().SetSingleWnd(3, downRight_.m_hWnd);
    return true;
}

CMainPanel::CMainPanel(TabPanelHost& host)
    : CSplitPanel(kMainPanelTemplate), up_(host), down_(host) {}

bool CMainPanel::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    up_.CreateIn(this);
    down_.CreateIn(this);
    up_.ShowWindow(ui::SW_SHOW);
    down_.ShowWindow(ui::SW_SHOW);
    splitter_.Create(kSplitHorizontal, this, &up_, &down_, kMainPanelSplitterId, ClientOf(*this),
                     250, 110);
    // In any style but 0 the upper right area holds all the lists, so the lower half would be
    // empty.
    if (AppSettings().Options().UIStyle != 0) splitter_.ShowTopOnly();
    return true;
}

// The list areas are refilled first, as each style spreads the pages differently, and then the
// lower half is hidden or brought back. The order area is left out because its single page does
// not depend on the style.
void CMainPanel::ApplyUIStyle() {
    for (CTabDlg* panel : {static_cast<CTabDlg*>(&up_.UpRight()),
                           static_cast<CTabDlg*>(&down_.DownLeft()),
                           static_cast<CTabDlg*>(&down_.DownRight())})
        panel->Rebuild();
    if (AppSettings().Options().UIStyle != 0)
        splitter_.ShowTopOnly();
    else
        splitter_.EndTopOnly();
}

// ---- the form -------------------------------------------------------------------------------

std::string TradeFormPlacementText(const ui::WINDOWPLACEMENT& placement) {
    ui::UINT show = placement.showCmd;
    // A form that was minimised is stored as shown, so it does not come back as an icon. The next
    // test must stay second: for a window minimised from the maximised state it replaces SW_SHOW
    // with SW_SHOWMAXIMIZED.
    if (show == ui::SW_SHOWMINIMIZED) show = ui::SW_SHOW;
    if (placement.flags & ui::WPF_RESTORETOMAXIMIZED) show = ui::SW_SHOWMAXIMIZED;
    const ui::Rect& r = placement.rcNormalPosition;
    // Ten numbers in a fixed order: flags, show state, minimised position, maximised position,
    // then left, top, right and bottom of the normal rectangle. Whatever reads the text back
    // depends on this order.
    return base::Format("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", placement.flags, show,
                        placement.ptMinPosition.x, placement.ptMinPosition.y,
                        placement.ptMaxPosition.x, placement.ptMaxPosition.y, r.left, r.top,
                        r.right, r.bottom);
}

// Style 0 stacks two halves and needs more height than the others, which show the upper half
// alone.
int TradeFormMinHeight(int uiStyle) { return uiStyle == 0 ? 380 : 280; }

BEGIN_MESSAGE_MAP(CZQTradeForm2Dlg, ui::Dialog)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CZQTradeForm2Dlg::OnGetMinMaxInfo(ui::MINMAXINFO* info) {
    // Limits the height only; the smallest width stays as the system set it.
    if (info) info->ptMinTrackSize.y = TradeFormMinHeight(AppSettings().Options().UIStyle);
    Default();
}

void CZQTradeForm2Dlg::OnDestroy() {
    ui::WINDOWPLACEMENT placement;
    // The placement has to be read now, while the window still exists.
    if (GetWindowPlacement(&placement)) {
        if (ui::WinApp* app = ui::GetApp())
            app->WriteProfileString("TradeForm", "WindowPos",
                                    TradeFormPlacementText(placement).c_str());
    }
    Default();
}

CZQTradeForm2Dlg::CZQTradeForm2Dlg() : mainPanel_(*this) {}
// Defined here because TradeList is complete only in this file, and destroying lists_ needs the
// complete type.
CZQTradeForm2Dlg::~CZQTradeForm2Dlg() = default;

bool CZQTradeForm2Dlg::CreateIn(ui::Window* parent) {
    ui::DialogTemplate t = ShellTemplate(kTradeFormTemplate, "", ui::kChildDialogStyle, 400, 200);
    return CreateIndirect(t, parent);
}

// Keep the order: the list pages have to exist before mainPanel_ is created, because creating it
// builds the tab areas that look for them.
bool CZQTradeForm2Dlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // Docked, the quotation client shows no menu of ours: the button carries it.
    systemButton_.Create("系\n统",
                         ui::WS_CHILD | ui::BS_PUSHBUTTON | ui::BS_MULTILINE |
                             (AppSettings().IsStandAlone() ? 0 : ui::WS_VISIBLE),
                         ui::Rect(0, 2, kSystemButtonWidth, kSystemButtonHeight), this,
                         kFormSystemButton);
    systemButton_.SetFont(GetDialogFont());
    const bool preOrder = AppSettings().PreOrder();
    const bool serverPreOrder = AppSettings().Session().serverPreOrder;
    for (const char* name : kTradeListNames) {
        const std::string n = name;
        // A list that is switched off gets no page at all. If the user's ini file still names it,
        // PagesFor finds no window and leaves the tab out.
        if ((n == "预埋单" && !preOrder) || (n == "服务器预埋单" && !serverPreOrder)) continue;
        auto list = std::make_unique<TradeList>();
        list->name = n;
        // Hidden children of the form until a tab area takes them over.
        if (Makers().listPage) list->page = Makers().listPage(n, this);
        // An empty page fills in both when no maker is set and when the maker returns nothing, so
        // a list that is switched on has a page object in either case.
        if (!list->page) {
            auto page = std::make_unique<EmptyPage>();
            page->Create(nullptr, "", ui::WS_CHILD, ui::Rect(0, 0, 10, 10), this, 0);
            list->page = std::move(page);
        }
        lists_.push_back(std::move(list));
    }
    mainPanel_.CreateIn(this);
    mainPanel_.ShowWindow(ui::SW_SHOW);
    return true;
}

ui::Window* CZQTradeForm2Dlg::FindTabWindow(const std::string& name) const {
    for (const auto& list : lists_)
        if (list->name == name) return list->page.get();
    return nullptr;
}

// The order of the tabs is that of the titles in the ini file. With 预埋单 switched off, "持仓^预埋单^"
// gives just the page for 持仓.
std::vector<TabPage> CZQTradeForm2Dlg::PagesFor(const std::string& tabSet) {
    std::vector<TabPage> pages;
    for (const std::string& title : PanelPageTitles(AppSettings().GetUserIniPath(), tabSet))
        if (ui::Window* page = FindTabWindow(title); page && page->m_hWnd)
            pages.emplace_back(page, title);
    return pages;
}

// The form keeps ownership and the caller only borrows the pointer. The maker goes first, then an
// empty page takes its place; null comes back only if even that window cannot be created.
ui::Window* CZQTradeForm2Dlg::CreateOrderPanel(ui::Window* parent) {
    if (Makers().orderPanel) {
        if (auto made = Makers().orderPanel(parent)) {
            orderPanel_ = std::move(made);
            return orderPanel_.get();
        }
    }
    auto panel = std::make_unique<EmptyPage>();
    if (!panel->Create(nullptr, "", ui::WS_CHILD, ui::Rect(0, 0, 10, 10), parent, 0))
        return nullptr;
    orderPanel_ = std::move(panel);
    return orderPanel_.get();
}

void CZQTradeForm2Dlg::SelectInstrument(const std::string& code) {
    // The code is remembered even when there is no order window to tell.
    instrument_ = code;
    // Must be sent, not posted: the message carries the address of the caller's string, which is
    // only sure to be valid during this call.
    if (orderPanel_ && orderPanel_->m_hWnd)
        orderPanel_->SendMessage(kMsgOrderPanelInstrument, ui::PackPtr<ui::WPARAM>(&code), 0);
}

void CZQTradeForm2Dlg::FloatOrderPanel() {
    if (orderPanel_ && orderPanel_->m_hWnd) orderPanel_->SendMessage(kMsgOrderPanelFloat, 1, 0);
}

// Does not call the base, so Escape cannot close this child form on its own. The request goes to
// the main window, which decides about leaving.
void CZQTradeForm2Dlg::OnCancel() {
    if (const ui::HWND main = ui::GetMainWindow()) ui::PostMessage(main, ui::WM_CLOSE, 0, 0);
}

// The caller owns the menu and has to destroy it. A new item needs an id from kFirstMainCommand to
// kLastMainCommand, or OnCommand will not pass it to the main window.
ui::HMENU CZQTradeForm2Dlg::BuildSystemMenu() {
    ui::HMENU menu = ui::CreatePopupMenu();
    AppendMenuItems(menu, {{"客户资金库存及持仓", 1121},
                           {"交收行情", 1112},
                           {"显示交易状态", 1113},
                           {"延期平仓试算", 1089},
                           {"出入金", 1090},
                           {"提货", 1091},
                           {"登录密码修改", 1092},
                           {"资金密码修改", 1093},
                           {"资金密码重置", 1161},
                           {"会员公告查询", 1094}});
    AppendSubMenu(menu, "当日查询",
                  {{"委托/申报", 1095}, {"成交查询", 1096}, {"延期持仓明细", 1097},
                   {"出入金明细", 1098}});
    AppendSubMenu(menu, "历史查询",
                  {{"委托/申报", 1099},
                   {"成交查询", 1100},
                   {"延期持仓查询", 1101},
                   {"库存查询", 1102},
                   {"资金查询", 1103}});
    AppendSubMenu(menu, "风险查询",
                  {{"资金变动流水", 1104},
                   {"费用明细", 1105},
                   {"日结单查询", 1106},
                   {"月结单查询", 1107},
                   {"强平单查询", 1108}});
    AppendMenuItems(menu, {{"清除缓存数据", 1110},
                           {"", 0},
                           {"选项设置", 1117},
                           {"使用说明", 1139},
                           {"", 0},
                           {"退出交易", kQuitCommand}});
    return menu;
}

bool CZQTradeForm2Dlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const ui::UINT id = ui::LOWORD(wParam);
    const ui::HWND main = ui::GetMainWindow();
    if (id == kFormSystemButton && ui::HIWORD(wParam) == ui::BN_CLICKED) {
        ui::Point at;
        ui::GetCursorPos(&at);
        ui::HMENU menu = BuildSystemMenu();
        // Returns once the menu has closed. The chosen item comes back to this method later as its
        // own WM_COMMAND, so the menu can be destroyed right away.
        ui::TrackPopupMenu(menu, ui::TPM_LEFTBUTTON, at.x, at.y, m_hWnd);
        ui::DestroyMenu(menu);
        return true;
    }
    // Has to stand before the range test below, because 1109 lies between 1089 and 1161 and would
    // be sent on like any other command.
    if (id == kQuitCommand) {
        OnCancel();  // leaving asks through the main window
        return true;
    }
    // The comparison with m_hWnd matters when this form is itself the main window: sending the
    // command on would bring it straight back here without end.
    if (id >= kFirstMainCommand && id <= kLastMainCommand && main && main != m_hWnd) {
        ui::SendMessage(main, ui::WM_COMMAND, id, 0);
        return true;
    }
    // These are posted, so the order panel's handler can finish before the main window acts.
    if (id >= kFirstForwardedCommand && id <= kLastForwardedCommand && main) {
        ui::PostMessage(main, ui::WM_COMMAND, id, 0);
        return true;
    }
    return ui::Dialog::OnCommand(wParam, lParam);
}

void CZQTradeForm2Dlg::OnSize(ui::UINT, int cx, int cy) {
    Default();
    // The first size can come before OnInitDialog has made the panel.
    if (!mainPanel_.m_hWnd) return;
    if (AppSettings().IsStandAlone()) {
        mainPanel_.MoveWindow(0, 0, cx, cy);
    } else {
        // Docked, the left 20 pixels are kept for the system button. A form 600 wide gives the
        // panel 580, and one narrower than 20 gives it 0 rather than a negative width.
        mainPanel_.MoveWindow(kEmbeddedPanelLeft, 0, std::max(0, cx - kEmbeddedPanelLeft), cy);
        // Above the panel, which it overlaps by two pixels.
        if (systemButton_.m_hWnd)
            ui::SetWindowPos(systemButton_.m_hWnd, ui::HWND_TOP, 0, 0, kSystemButtonWidth,
                             kSystemButtonHeight, 0);
    }
}

}  // namespace trading::shell
