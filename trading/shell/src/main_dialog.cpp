/*
 * Runs the main trading window, either on its own with caption, menu, account strip and status
 * bar, or inside a host program that is sent progress codes. OnInitDialog drives the start: it
 * reads the start mode, runs the login as a modal dialog, and creates registrations, panels,
 * timers and the input filter only after success. Timer ticks, menu commands and posted messages
 * then steer locking, notices and layout, with AppSettings and CurrentSession as shared state.
 * Leaving by choice goes through ConfirmQuit and Quit, which save orders and log out before the
 * dialog ends; OnDestroy releases what the start acquired.
 */
#include "trading/shell/main_dialog.h"

#include <cstdio>

#include "base/file.h"
#include "base/path.h"
#include "base/process.h"
#include "base/profile.h"
#include "trading/code_lookup.h"
#include "trading/login_transactions.h"
#include "trading/risk_tips.h"
#include "trading/session_context.h"
#include "trading/shell/account_dialogs.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/login_dialog.h"
#include "trading/shell/menu_items.h"
#include "trading/shell/options_dialog.h"
#include "trading/shell/shell_helpers.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "trading/shell/wind_vane.h"
#include "trading/shell/window_hooks.h"
#include "ui/dc.h"
#include "ui/embedding.h"
#include "ui/gdi.h"
#include "ui/loop.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/sound.h"
#include "ui/system.h"

namespace trading::shell {

namespace {

constexpr ui::UINT kMainTemplate = 150;
constexpr std::uintptr_t kIdleTimer = 1;
constexpr std::uintptr_t kVersionTimer = 2;
constexpr int kCaptionHeight = 24;
constexpr ui::COLORREF kCaptionColour = ui::RGB(0xB0, 0x20, 0x20);
// A press this far below the client top moves the window.
constexpr int kCaptionDragDepth = 30;
constexpr int kStatusHeight = 15;
// The caption strip and the account strip under it.
constexpr int kCaptionWithStripHeight = 67;
constexpr int kAccountStripHeight = 40;
constexpr int kVaneSlotWidth = 157;
constexpr int kQuotationListHeight = 280;
constexpr int kSplitterId = 1290;
constexpr const char* kTitle = "黄金交易系统";
constexpr const char* kQuitTitle = "系统退出提示";

// Text of the latest statement reminder, kept outside the dialog so that LastReminderText can be
// called without one.
std::string g_lastReminder;
CMainDlg* g_activeMain = nullptr;

// The template has no controls: they are created in code, after the login has succeeded.
ui::DialogTemplate MainTemplate() {
    ui::DialogTemplate t =
        ShellTemplate(kMainTemplate, "对话框",
                      ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_MINIMIZEBOX |
                          ui::WS_MAXIMIZEBOX | ui::DS_SETFONT,
                      490, 169);
    return t;
}

}  // namespace

const std::string& LastReminderText() { return g_lastReminder; }

// Returns the questions to ask one after another; an empty list means quitting without asking, as
// for a locked screen. Without preOrder there is a single plain question. With preOrder, a pending
// open order and unsent pre-orders all set, two come back: the warning about the stop orders,
// worded by stopOrdersOnServer, then the one about keeping the pre-orders.
std::vector<std::string> QuitQuestions(const QuitState& state) {
    if (state.locked) return {};
    if (!state.preOrder) return {"确认退出交易？"};
    std::vector<std::string> questions;
    if (state.pendingOpenOrder) {
        questions.push_back(
            state.stopOrdersOnServer
                ? "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成自动止损止盈条件单并存放于服务器。确认退出岚舟系统吗？"
                : "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成本地止损止盈条件单。确认退出岚舟系统吗？");
    }
    // Unsent local pre-orders are kept for the trading day, so the question says so.
    questions.push_back(state.unsentPreOrder
                            ? "当前存在未发送的本地预埋单，关闭交易端后将保存到本交易日的下次登录，确认退出"
                            : "确认退出交易？");
    return questions;
}

bool VersionNoticeDue(const std::string& newVersion, const std::string& shown) {
    if (newVersion.empty()) return false;
    return shown.empty() || IsNewerVersion(shown, newVersion, 8);
}

// Stores the tip first, then posts its index, so the caller does not wait for the tip window.
// Without a main window the tip is still stored and the result is still true.
bool PostTradeTip(const TradeTipInfo& tip) {
    const int index = CurrentSession().tips().Add(tip);
    const ui::HWND main = SessionManager().Windows().MainWnd();
    if (main) ui::PostMessage(main, kMsgTradeTip, static_cast<ui::WPARAM>(index), 0);
    return true;
}

// Called once a second by OnTimer. With a timeout of 1 minute, counts 0 to 59 step up by one, and
// at 60 the result asks for the lock, leaving the count for LockScreen to reset. A locked screen
// or a timeout of 0 freezes the count.
IdleStep NextIdleStep(unsigned idleSeconds, int screenTimeoutMinutes, bool locked) {
    if (locked || screenTimeoutMinutes == 0) return {idleSeconds, false};
    if (idleSeconds < static_cast<unsigned>(screenTimeoutMinutes) * 60)
        return {idleSeconds + 1, false};
    return {idleSeconds, true};
}

BEGIN_MESSAGE_MAP(CMainDlg, ui::Dialog)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_ACTIVATE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_COMMAND_RANGE(1089, 1161, OnCommandId)
ON_COMMAND_RANGE(kCaptionCloseId, kCaptionMinimiseId, OnCaptionButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(ui::WM_HELP, OnHelpRequest)
ON_MESSAGE(ui::WM_COPYDATA, OnCopyDataMessage)
ON_MESSAGE(kMsgNewTradingDay, OnNewTradingDay)
ON_MESSAGE(kMsgUnconfirmedStatements, OnUnconfirmed)
ON_MESSAGE(kMsgSound, OnSound)
ON_MESSAGE(kMsgTradeTip, OnTradeTip)
ON_MESSAGE(kMsgMoreLogin, OnMoreLogin)
ON_MESSAGE(kMsgForcedLogout, OnForcedLogout)
UI_WM(kMsgBourseBulletin, c.result = ShowNoticeWindow(kMsgBourseBulletin, self, c.wParam, c.lParam))
UI_WM(kMsgMemberBulletin, c.result = ShowNoticeWindow(kMsgMemberBulletin, self, c.wParam, c.lParam))
UI_WM(kMsgRiskNotice, c.result = ShowNoticeWindow(kMsgRiskNotice, self, c.wParam, c.lParam))
UI_WM(kMsgUnreadBulletins, c.result = ShowNoticeWindow(kMsgUnreadBulletins, self, c.wParam, c.lParam))
UI_WM(kMsgViewStatement, c.result = ShowNoticeWindow(kMsgViewStatement, self, c.wParam, c.lParam))
UI_WM(kMsgDeferCloseEstimate,
      c.result = ShowNoticeWindow(kMsgDeferCloseEstimate, self, c.wParam, c.lParam))
ON_MESSAGE(kMsgReloadWindVanes, OnReloadWindVanes)
END_MESSAGE_MAP()

CMainDlg::CMainDlg() { InitModalIndirect(MainTemplate()); }

// Null until OnInitDialog has finished its work, login and server notice included, and null again
// once the window is destroyed.
CMainDlg* CMainDlg::Active() {
    return g_activeMain && g_activeMain->m_hWnd ? g_activeMain : nullptr;
}

CMainDlg::~CMainDlg() {
    if (g_activeMain == this) g_activeMain = nullptr;
    if (inputFilter_) ui::RemoveInputFilter(inputFilter_);
}

bool CMainDlg::IsLocked() const { return AppSettings().screenLocked != 0; }

// loginDialogUp is raised for the whole modal loop; while it is set, key input does not reset the
// idle count.
bool CMainDlg::DoLogin() {
    CLoginDlg login;
    login.SetBackground(AppSettings().GetAppDir() + "Trade\\res\\bk_login.bmp");
    AppSettings().loginDialogUp = 1;
    const int result = login.DoModal();
    AppSettings().loginDialogUp = 0;
    return result == ui::IDOK;
}

void CMainDlg::NotifyHost(HostCode code) { trading::shell::NotifyHost(host_, m_hWnd, code); }

bool CMainDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    SetWindowText(kTitle);
    CAppSettings& settings = AppSettings();
    const StartMode start = ParseStartCommandLine(base::CommandLineArguments());
    host_ = start.host;
    settings.SetStartMode(start.mode);
    ui::ApplyMainWindowMode(m_hWnd, start.mode);
    SetShellMainWindow(m_hWnd);

    // Login comes before registrations, panels, timers and the input filter, so giving up here
    // leaves none of them to undo.
    if (!DoLogin()) {
        NotifyHost(HostCode::kLoginFailed);
        EndDialog(ui::IDOK);
        return false;
    }
    for (int kind : kMainWindowKinds) SessionManager().Windows().RegisterWnd(kind, m_hWnd);
    registered_ = true;
    // Posted, not sent: both notices are handled when messages are next dispatched, rather than
    // opening in the middle of this setup.
    PostMessage(kMsgUnconfirmedStatements, 0, 0);
    PostMessage(kMsgUnreadBulletins, 0, 0);
    NotifyHost(HostCode::kLoggedIn);
    CreateAccountControls();
    CreatePanels();
    if (settings.IsStandAlone()) {
        strip_->Initialise();
        status_->BuildPanes();
        const bool showStrip = settings.Options().ShowCusInfo;
        strip_->ShowWindow(showStrip ? ui::SW_SHOW : ui::SW_HIDE);
        ShowWindVanes(showStrip);
        status_->ShowWindow(ui::SW_SHOW);
        BuildMenu();
        const CaptionButtonKind kinds[] = {CaptionButtonKind::kClose, CaptionButtonKind::kMaximise,
                                           CaptionButtonKind::kMinimise};
        // The button at index i gets the id kCaptionCloseId + i, so kinds has to stay in the order
        // of the ids that OnCaptionButton tests.
        for (int i = 0; i < 3; ++i) {
            captionButtons_[i] = std::make_unique<CCaptionButton>(kinds[i], kCaptionColour);
            captionButtons_[i]->Create(this, kCaptionCloseId + ui::UINT(i));
        }
        DrawCaption();
        // Measured again because BuildMenu has since put a menu bar on the window, which takes
        // height from the client area.
        ui::Rect client;
        GetClientRect(&client);
        LayoutPanels(client.Width(), client.Height());
    } else {
        strip_->ShowWindow(ui::SW_HIDE);
        status_->ShowWindow(ui::SW_HIDE);
    }
    SetOptionEffects(this);
    NotifyHost(HostCode::kReady);

    SetTimer(kIdleTimer, 1000);
    // Any mouse or key input of the program's windows restarts the idle count.
    inputFilter_ = ui::AddInputFilter([this](ui::MSG* msg) {
        const bool mouse = msg->message >= ui::WM_MOUSEMOVE && msg->message <= ui::WM_MBUTTONDBLCLK;
        const bool ncMouse =
            msg->message >= ui::WM_NCMOUSEMOVE && msg->message <= ui::WM_NCMBUTTONDBLCLK;
        const bool key = msg->message == ui::WM_KEYDOWN || msg->message == ui::WM_KEYUP;
        if ((mouse || ncMouse || (key && AppSettings().loginDialogUp == 0)) &&
            AppSettings().Options().ScreenTimeout != 0)
            idleSeconds_ = 0;
        return false;
    });
    // One shot: OnTimer kills it and then shows the version notice, so the notice does not open in
    // the middle of the start.
    SetTimer(kVersionTimer, 500);
    ShowServerTips();
    g_activeMain = this;
    return true;
}

BEGIN_MESSAGE_MAP(CMainDlg::QuotationArea, ui::Window)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CMainDlg::QuotationArea::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ui::RGB(0x10, 0x10, 0x18));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::RGB(0xE0, 0xC0, 0x40));
    dc.TextOut(8, 6, "合约行情");
}

// The classes have to be registered before CreateWindowEx can use their names. The windows are
// made by class name, so the C++ objects are then looked up from the handles; the cast gives null
// for a handle with no such object. The 10-pixel widths are placeholders until the first layout.
void CMainDlg::CreateAccountControls() {
    CCustomInfoEx::RegisterWindowClass();
    CHJStatusBar::RegisterWindowClass();
    const ui::HWND strip = ui::CreateWindowEx(0, "CustomInfoEx", "", ui::WS_CHILD, 0, 0, 10,
                                              kAccountStripHeight, m_hWnd, kAccountStripId);
    const ui::HWND status = ui::CreateWindowEx(0, "MyStatusBar", "", ui::WS_CHILD, 0, 0, 10,
                                               kStatusHeight, m_hWnd, kStatusBarId);
    strip_ = dynamic_cast<CCustomInfoEx*>(ui::Window::FromHandlePermanent(strip));
    status_ = dynamic_cast<CHJStatusBar*>(ui::Window::FromHandlePermanent(status));
}

void CMainDlg::CreatePanels() {
    // Shown before measuring, because maximising changes the client rectangle. A WM_SIZE arriving
    // now finds no splitter yet, and LayoutPanels returns at once.
    ShowWindow(AppSettings().IsStandAlone() ? ui::SW_SHOWMAXIMIZED : ui::SW_SHOW);
    ui::Rect client;
    GetClientRect(&client);
    ui::Window* quotes = &quotes_;
    if (const auto& make = GetTradeWindowMakers().quotationList) quoteList_ = make(this);
    // If no maker is set, or it returns null, the plain quotes_ area is created and takes the
    // upper pane.
    if (quoteList_)
        quotes = quoteList_.get();
    else
        quotes_.Create(nullptr, "", ui::WS_VISIBLE, ui::Rect(0, 0, 10, 10), this, 177);
    form_.CreateIn(this);
    form_.ShowWindow(ui::SW_SHOW);
    // Without a stored position the quotation list gets its 280 pixels.
    splitter_.SetDefaultPos(0, kQuotationListHeight);
    splitter_.Create(kSplitHorizontal, this, quotes, &form_, kSplitterId, client, 100, 110);
    // Inside a host the quotation pane is hidden and the order form takes the whole splitter.
    if (!AppSettings().IsStandAlone()) splitter_.ShowBottomOnly();
    LayoutPanels(client.Width(), client.Height());
}

// Runs from OnSize as well as from the setup, so it has to cope with a splitter that does not
// exist yet. For a stand-alone client height of 600, the splitter starts at 67 and gets 600 - 67 -
// 15 = 518 pixels with the account strip shown, or starts at 24 and gets 561 without it.
void CMainDlg::LayoutPanels(int cx, int cy) {
    if (!splitter_.m_hWnd) return;
    if (!AppSettings().IsStandAlone()) {
        splitter_.MoveWindow(0, 0, cx, cy);
        return;
    }
    // Caption strip, the account strip and vanes when shown, the splitter, the status bar.
    int top = kCaptionHeight;
    const bool showStrip = AppSettings().Options().ShowCusInfo;
    if (showStrip) {
        LayoutWindVanes(cx, kCaptionHeight);
        top = kCaptionWithStripHeight;
    }
    ShowWindVanes(showStrip);
    splitter_.MoveWindow(0, top, cx, std::max(0, cy - top - kStatusHeight));
    if (status_) status_->MoveWindow(0, cy - kStatusHeight, cx, kStatusHeight);
    Invalidate(false);
}

// Vanes are placed from the right edge leftwards, the first one outermost, and the account strip
// takes what is left: in a width of 1000, two vanes leave it 1000 - 2 * 157 = 686 pixels. More
// vanes than fit give a strip of width 0.
void CMainDlg::LayoutWindVanes(int width, int top) {
    const std::vector<ui::HWND> vanes = CurrentSession().windVanes().Windows();
    const int vaneWidth = CurrentSession().windVanes().FirstClientWidth();
    const int count = static_cast<int>(vanes.size());
    for (int i = 0; i < count; ++i)
        ui::SetWindowPos(vanes[i], 0, width - vaneWidth * (i + 1), top, 0, 0,
                         ui::SWP_NOSIZE | ui::SWP_NOZORDER);
    if (strip_)
        strip_->MoveWindow(0, top, std::max(0, width - kVaneSlotWidth * count),
                           kAccountStripHeight);
    if (count > 0) {
        const ui::Rect freed(width - kVaneSlotWidth * count, top, width, kAccountStripHeight);
        ui::InvalidateRect(m_hWnd, &freed, true);
    }
}

void CMainDlg::ShowWindVanes(bool show) {
    for (ui::HWND vane : CurrentSession().windVanes().Windows())
        if (ui::IsWindow(vane)) ui::ShowWindow(vane, show ? ui::SW_SHOW : ui::SW_HIDE);
}

// Opens the vanes from the stored settings, then places them before setting their visibility; the
// final call hides them if the window is not stand-alone or the account information is switched
// off.
ui::LRESULT CMainDlg::OnReloadWindVanes(ui::WPARAM, ui::LPARAM) {
    CurrentSession().windVanes().OpenWindows(ShellWindVaneWindows(),
                                             AppSettings().QueryConfigPath("WindVaneInfo"));
    ui::Rect client;
    GetClientRect(&client);
    LayoutWindVanes(client.Width(), kCaptionHeight);
    ShowWindVanes(AppSettings().IsStandAlone() && AppSettings().Options().ShowCusInfo);
    return 1;
}

void CMainDlg::SwapOrderPane() { form_.MainPanel().Up().Splitter().SwapPanes(); }

void CMainDlg::RelayoutMainPanel(int) { form_.MainPanel().ApplyUIStyle(); }

void CMainDlg::RelayoutUpperPanel() { form_.MainPanel().Up().ApplyOrderPanelWidth(); }

// Submenus are filled first and hung into the bar last. SetMenu hands the bar to the window, which
// destroys it together with its submenus, so nothing is freed here. The plain numbers must stay
// inside the message map's 1089 to 1161 range to reach OnCommandId.
void CMainDlg::BuildMenu() {
    const bool showCustInfo = AppSettings().Options().ShowCusInfo;
    ui::HMENU bar = ui::CreateMenu();
    ui::HMENU system = ui::CreatePopupMenu();
    AppendMenuItems(system, {{"锁屏", kCmdLockScreen},
                         {"登录密码修改", kCmdChangeLoginPassword},
                         {"资金密码修改", kCmdChangeFundPassword},
                         {"资金密码重置", kCmdResetFundPassword},
                         {"退出交易", kCmdQuit},
                         {"注销", kCmdRelogin}});
    ui::HMENU operations = ui::CreatePopupMenu();
    AppendMenuItems(operations, {{"延期平仓试算", 1089},
                             {"显示交收行情", 1112},
                             {"显示交易状态", 1113},
                             {"出入金", 1090},
                             {"提货", 1091}});
    ui::HMENU queries = ui::CreatePopupMenu();
    AppendMenuItems(queries, {{"即时资金库存及持仓", 1121},
                          {"日结单查询", 1106},
                          {"月结单查询", 1107},
                          {"强平单查询", 1108},
                          {"会员公告查询", 1094}});
    ui::HMENU today = ui::CreatePopupMenu();
    AppendMenuItems(
        today,
        {{"委托报单", 1095}, {"成交查询", 1096}, {"延期持仓明细", 1097}, {"出入金明细", 1098}});
    ui::AppendMenu(queries, ui::MF_POPUP, static_cast<std::uintptr_t>(today), "当日查询");
    ui::HMENU history = ui::CreatePopupMenu();
    AppendMenuItems(history, {{"委托报单", 1099},
                          {"成交查询", 1100},
                          {"延期持仓查询", 1101},
                          {"库存查询", 1102},
                          {"资金变动流水查询", 1104},
                          {"资金查询", 1103},
                          {"费用明细", 1105}});
    ui::AppendMenu(queries, ui::MF_POPUP, static_cast<std::uintptr_t>(history), "历史查询");
    ui::HMENU settingsMenu = ui::CreatePopupMenu();
    AppendMenuItems(settingsMenu, {{"清除缓存数据", kCmdClearCache}, {"选项设置", kCmdOptions}});
    ui::AppendMenu(settingsMenu, ui::MF_STRING | (showCustInfo ? ui::MF_CHECKED : 0),
                   kCmdShowCustInfo, "显示资金信息");
    ui::HMENU help = ui::CreatePopupMenu();
    AppendMenuItems(help, {{"使用说明", kCmdHelp}});
    ui::AppendMenu(bar, ui::MF_POPUP, static_cast<std::uintptr_t>(system), "系统");
    ui::AppendMenu(bar, ui::MF_POPUP, static_cast<std::uintptr_t>(operations), "操作");
    ui::AppendMenu(bar, ui::MF_POPUP, static_cast<std::uintptr_t>(queries), "数据查询");
    ui::AppendMenu(bar, ui::MF_POPUP, static_cast<std::uintptr_t>(settingsMenu), "设置");
    ui::AppendMenu(bar, ui::MF_POPUP, static_cast<std::uintptr_t>(help), "帮助");
    ui::SetMenu(m_hWnd, bar);
}

void CMainDlg::OnCommandId(ui::UINT id) {
    switch (id) {
        case kCmdLockScreen:
            LockScreen();
            break;
        case kCmdChangeLoginPassword:
            RunPasswordChange(PasswordKind::kLogin);
            break;
        case kCmdChangeFundPassword:
            RunPasswordChange(PasswordKind::kFund);
            break;
        case kCmdResetFundPassword:
            RunPasswordReset(AppSettings().AccountId(), true);
            break;
        case kCmdQuit:
            // Posted, so the menu command finishes before closing starts; a relogin goes straight
            // to ConfirmQuit instead.
            PostMessage(ui::WM_CLOSE, 0, 0);
            break;
        case kCmdClearCache:
            RunCacheClearing();
            break;
        case kCmdOptions: {
            COption options("显示", this);
            options.DoModal();
            break;
        }
        case kCmdRelogin:
            ConfirmQuit(true);
            break;
        case kCmdHelp:
            OpenHelpFile();
            break;
        case kCmdShowCustInfo: {
            CAppSettings& settings = AppSettings();
            const bool on = !settings.Options().ShowCusInfo;
            // Saved before LayoutPanels below, which reads the option again to decide how much
            // room the strip gets.
            settings.SaveSwitch(SavedSwitch::ShowCusInfo, on);
            if (ui::HMENU bar = ui::GetMenu(m_hWnd)) {
                ui::CheckMenuItem(bar, kCmdShowCustInfo, on ? ui::MF_CHECKED : ui::MF_UNCHECKED);
            }
            if (strip_) strip_->ShowWindow(on ? ui::SW_SHOW : ui::SW_HIDE);
            ShowWindVanes(on);
            ui::Rect client;
            GetClientRect(&client);
            LayoutPanels(client.Width(), client.Height());
            break;
        }
        default:
            // The query, transfer and order windows open from their own modules.
            OpenCommandWindow(id, this);
            break;
    }
}

bool CMainDlg::OpenHelpFile() {
    // The name is fixed and the folder is ours; a folder or a missing file is not opened.
    const std::string path = AppSettings().GetHelpFile();
    base::FileStatus status;
    if (!base::File::GetStatus(path, &status) || status.isFolder) return false;
    return base::OpenWithDesktop(path);
}

ui::LRESULT CMainDlg::OnHelpRequest(ui::WPARAM, ui::LPARAM contextId) {
    // The desktop's program cannot be sent to one topic inside the file: the file opens at its
    // start.
    if (contextId != 0) OpenHelpFile();
    return 0;
}

bool CMainDlg::PreTranslateMessage(ui::MSG* msg) {
    const bool input = msg->message == ui::WM_KEYDOWN || msg->message == ui::WM_KEYUP ||
                       (msg->message >= ui::WM_MOUSEMOVE && msg->message <= ui::WM_RBUTTONDBLCLK);
    if (input && AppSettings().loginDialogUp == 0 && AppSettings().Options().ScreenTimeout != 0)
        idleSeconds_ = 0;
    return ui::Dialog::PreTranslateMessage(msg);
}

void CMainDlg::OnTimer(std::uintptr_t id) {
    if (id == kVersionTimer) {
        KillTimer(kVersionTimer);
        ShowVersionNotice();
    } else if (id == kIdleTimer) {
        const IdleStep step =
            NextIdleStep(idleSeconds_, AppSettings().Options().ScreenTimeout, IsLocked());
        idleSeconds_ = step.seconds;
        if (step.lock) LockScreen();
    }
}

// Called by the idle timer and the menu. The flag is raised before the lock window opens, and
// lowered again if it cannot open, so a failure does not leave the shell marked locked with
// nothing to unlock it. If a lock window is up already, it is kept.
void CMainDlg::LockScreen() {
    idleSeconds_ = 0;
    AppSettings().screenLocked = 1;
    if (lock_) return;
    auto* lock = new CUnlock;
    if (!lock->Open(this)) {
        // Deleted here because it did not open; after success this class keeps a plain pointer and
        // destroys the window, not the object.
        delete lock;
        AppSettings().screenLocked = 0;
        return;
    }
    lock_ = lock;
    lock_->SetListener(this);
}

void CMainDlg::OnUnlock() {
    lock_ = nullptr;
    AppSettings().screenLocked = 0;
}

// Collects the state, asks QuitQuestions for the texts and needs a yes to each one; the first
// other answer cancels quitting. A locked screen asks nothing and quits at once.
void CMainDlg::ConfirmQuit(bool relogin) {
    const OrderEntryHooks& entry = OrderEntry();
    QuitState state;
    state.locked = IsLocked();
    state.preOrder = AppSettings().PreOrder();
    // These values feed just the pre-order questions, so they are skipped when QuitQuestions would
    // not look at them. An unset hook counts as no.
    if (!state.locked && state.preOrder) {
        state.pendingOpenOrder = HasPendingOpenOrder(SessionManager().Data());
        state.stopOrdersOnServer = entry.stopPLServerMode && entry.stopPLServerMode();
        state.unsentPreOrder = entry.hasUnsentPreOrders && entry.hasUnsentPreOrders();
    }
    for (const std::string& question : QuitQuestions(state)) {
        if (ui::MessageBox(m_hWnd, question, kQuitTitle,
                           ui::MB_YESNO | ui::MB_ICONINFORMATION | ui::MB_TOPMOST) != ui::IDYES)
            return;
    }
    Quit(relogin);
}

// The order of steps matters: pre-orders are saved while the session is still logged in, the host
// hears of the exit before communication is shut down, and the vanes and lock window go before the
// dialog ends.
void CMainDlg::Quit(bool relogin) {
    CTraderCpMgr& mgr = SessionManager();
    // The local conditional orders not yet sent are kept for the next login of the day.
    if (const auto& save = OrderEntry().savePreOrders) save();
    mgr.Logout();
    NotifyHost(HostCode::kExiting);
    mgr.BeginShutdown();
    mgr.Comm().Finish();
    CurrentSession().windVanes().CloseWindows();
    if (lock_) {
        // With the listener cleared, closing the lock window cannot come back through OnUnlock;
        // the flag is therefore lowered by hand.
        lock_->SetListener(nullptr);
        lock_->DestroyWindow();
        lock_ = nullptr;
        AppSettings().screenLocked = 0;
    }
    EndDialog(ui::IDOK);
    if (relogin) {
        // A new stand-alone start of our own program file, without arguments.
        base::StartProgramArgs({base::ModuleFileName()}, true);
    }
}

// Takes an instrument code sent by the host. host_ and the sender's handle go to
// TakeInstrumentCode, and a record it refuses leaves the selection alone and returns 0.
ui::LRESULT CMainDlg::OnCopyDataMessage(ui::WPARAM wParam, ui::LPARAM lParam) {
    const auto* record = ui::UnpackPtr<const ui::COPYDATASTRUCT>(lParam);
    std::string code;
    if (!record || !TakeInstrumentCode(host_, static_cast<ui::HWND>(wParam), *record, &code))
        return 0;
    lastInstrument_ = code;
    form_.SelectInstrument(code);
    return 1;
}

// Reminds about the last day's statement only for wParam 0 and an unlocked screen; the text is set
// first, so LastReminderText is up to date when the notice opens.
ui::LRESULT CMainDlg::OnNewTradingDay(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (wParam == 0 && !IsLocked()) {
        g_lastReminder = "您上个交易日日结单未确认！";
        ShowNoticeWindow(kMsgNewTradingDay, this, wParam, lParam);
    }
    return 1;
}

ui::LRESULT CMainDlg::OnUnconfirmed(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int days = AppSettings().Session().unconfirmedStatements;
    if (days != 0) {
        g_lastReminder = "您有" + std::to_string(days) + "天的日结单未确认！";
        ShowNoticeWindow(kMsgUnconfirmedStatements, this, wParam, lParam);
    }
    return 0;
}

// The text "s" asks for a plain beep, an empty text is silent, and anything else is taken as a
// sound file and played in the background.
ui::LRESULT CMainDlg::OnSound(ui::WPARAM wParam, ui::LPARAM) {
    const auto* text = ui::UnpackPtr<const std::string>(wParam);
    if (!text) return 1;
    if (*text == "s") {
        ui::Beep(1000, 500);
    } else if (!text->empty()) {
        ui::PlaySound(*text, ui::SND_ASYNC | ui::SND_FILENAME);
    }
    return 1;
}

// wParam is the index PostTradeTip stored the tip under. The window is made on the first tip and
// reused; it moves into tips_ only after Create succeeds, so after a failure this tip is not
// displayed and the next one tries again.
ui::LRESULT CMainDlg::OnTradeTip(ui::WPARAM wParam, ui::LPARAM) {
    if (!tips_) {
        auto tips = std::make_unique<CTips2Dlg>(
            CurrentSession().tips(), SessionManager().Refs(), [](const char* key) {
                // Turns off the saved switch with this name; an unlisted key changes nothing.
                const std::string k = key;
                const std::pair<const char*, SavedSwitch> keys[] = {
                    {"TipsAskSus", SavedSwitch::TipsAskSus},
                    {"TipsAskFail", SavedSwitch::TipsAskFail},
                    {"TipsOrderMatch", SavedSwitch::TipsOrderMatch},
                    {"TipsCancelSus", SavedSwitch::TipsCancelSus},
                    {"TipsCancelFail", SavedSwitch::TipsCancelFail},
                    {"CreatePreOrderTip", SavedSwitch::CreatePreOrderTip}};
                for (const auto& [name, which] : keys)
                    if (k == name) AppSettings().SaveSwitch(which, false);
            });
        if (!tips->Create(this)) return 0;
        tips_ = std::move(tips);
    }
    tips_->ShowTip(static_cast<int>(wParam));
    ui::Rect work;
    ui::GetWorkArea(&work);
    ui::Rect r;
    tips_->GetWindowRect(&r);
    tips_->SetWindowPos(nullptr, (work.Width() - r.Width()) / 2, (work.Height() - r.Height()) / 2,
                        0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER);
    tips_->ShowWindow(ui::SW_SHOW);
    return 0;
}

ui::LRESULT CMainDlg::OnMoreLogin(ui::WPARAM wParam, ui::LPARAM) {
    if (const auto* text = ui::UnpackPtr<const std::string>(wParam))
        ui::MessageBox(m_hWnd, *text, "提示", ui::MB_OK);
    return 1;
}

// The session is ended from outside, so the dialog closes after the box without ConfirmQuit's
// questions; a null text closes nothing.
ui::LRESULT CMainDlg::OnForcedLogout(ui::WPARAM wParam, ui::LPARAM) {
    if (const auto* hint = ui::UnpackPtr<const std::string>(wParam)) {
        ui::MessageBox(m_hWnd, *hint, "", ui::MB_OK);
        EndDialog(ui::IDOK);
    }
    return 1;
}

// Shows the notes of a new version once. ShowVer is written before the box opens, and just when
// there is a text: a version without notes stays unrecorded and is looked up again at the next
// start.
void CMainDlg::ShowVersionNotice() {
    const std::string dir = AppSettings().GetAppDir();
    const std::string newVersion =
        base::ProfileFile(dir + "Update.ini").GetString("Update", "VERSION", "");
    const std::string shown =
        base::ProfileFile(dir + "config_user.ini").GetString("Display", "ShowVer", "");
    if (!VersionNoticeDue(newVersion, shown)) return;
    std::string text = base::ProfileFile(dir + "Version.ini").GetString("info", newVersion, "");
    // Each # in the ini value stands for a line break. The search resumes at p + 2, past the two
    // characters put in: "a#b" becomes a, CR, LF, b and the search goes on at 3.
    for (size_t p = text.find('#'); p != std::string::npos; p = text.find('#', p + 2))
        text.replace(p, 1, "\r\n");
    if (text.empty()) return;
    base::ProfileFile(dir + "config_user.ini").WriteString("Display", "ShowVer", newVersion);
    ui::MessageBox(m_hWnd, text, "版本更新提示", ui::MB_OK);
}

// An empty result covers a missing address, a temporary file that could not be made and a failed
// download. Once made, the file is removed whether or not the download worked.
std::string FetchServerNotice(const std::string& url, const std::string& folder) {
    if (url.empty()) return {};
    // A file of its own: Tips.ini beside it holds the risk-degree tips and stays as it is.
    const std::string file = base::MakeTempFile(folder, "notice");
    if (file.empty()) return {};
    std::string text;
    if (DownloadToFile(url, file)) text = ReadTextFile(file);
    base::File::Remove(file);
    return text;
}

void CMainDlg::ShowServerTips() {
    const std::string url =
        base::ProfileFile(AppSettings().GetConfigIni()).GetString("INFO", "TIPS_URL", "");
    const std::string text = FetchServerNotice(url, AppSettings().GetAppDir());
    // The notice with its one button.
    if (!text.empty()) ui::MessageBox(m_hWnd, text, "", ui::MB_OK);
}

void CMainDlg::OnSize(ui::UINT, int cx, int cy) {
    // Maximised, the window layer keeps the window to the work area (the taskbar stays seen).
    if (AppSettings().IsStandAlone()) DrawCaption();
    LayoutPanels(cx, cy);
    if (lock_) lock_->ShowWindow(ui::SW_SHOWMAXIMIZED);
}

void CMainDlg::OnActivate(ui::UINT state, ui::Window*, bool) {
    Default();
    if (state == ui::WA_INACTIVE || !host_ || raising_ || IsWindows10()) return;
    // The host's frame and the trading window come up together; the activations this causes
    // come back here and are let pass.
    raising_ = true;
    BringWindowToFront(host_, false);
    SetActiveWindow();
    ui::SetForegroundWindow(m_hWnd);
    raising_ = false;
}

// Places the buttons and repaints them; the coloured strip itself is painted by OnPaint. OnSize
// can call this before the buttons exist, so missing ones are skipped.
void CMainDlg::DrawCaption() {
    ui::Rect client;
    GetClientRect(&client);
    for (int i = 0; i < 3; ++i) {
        if (!captionButtons_[i] || !captionButtons_[i]->m_hWnd) continue;
        const ui::Rect r = CaptionButtonRect(client.Width(), i);
        captionButtons_[i]->MoveWindow(r.left, r.top, r.Width(), r.Height());
        captionButtons_[i]->Invalidate(false);  // maximise and restore share the button
    }
}

void CMainDlg::OnCaptionButton(ui::UINT id) {
    if (id == kCaptionCloseId) {
        PostMessage(ui::WM_CLOSE, 0, 0);
    } else if (id == kCaptionMaximiseId) {
        SendMessage(ui::WM_SYSCOMMAND, IsZoomed() ? ui::SC_RESTORE : ui::SC_MAXIMIZE, 0);
    } else {
        SendMessage(ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0);
    }
}

// Passes the press on as one on a title bar, which makes Windows run its own move loop. That
// message carries screen coordinates, hence the conversion. In stand-alone mode a press at y 29
// moves the window, one at y 30 does not.
void CMainDlg::OnLButtonDown(ui::UINT, ui::Point point) {
    Default();
    if (!AppSettings().IsStandAlone() || point.y >= kCaptionDragDepth) return;
    ui::Point screen = point;
    ui::ClientToScreen(m_hWnd, &screen);
    SendMessage(ui::WM_NCLBUTTONDOWN, ui::HTCAPTION, ui::MAKELPARAM(screen.x, screen.y));
    DrawCaption();
}

void CMainDlg::OnLButtonDblClk(ui::UINT, ui::Point point) {
    Default();
    if (AppSettings().IsStandAlone() && point.y < kCaptionDragDepth)
        SendMessage(ui::WM_SYSCOMMAND, IsZoomed() ? ui::SC_RESTORE : ui::SC_MAXIMIZE, 0);
}

void CMainDlg::OnPaint() {
    // Created before the mode test: it marks the area as painted, without which WM_PAINT would
    // keep coming back.
    ui::PaintDC dc(m_hWnd);
    if (!AppSettings().IsStandAlone()) return;
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(ui::Rect(0, 0, client.right, kCaptionHeight), kCaptionColour);
    dc.SelectObject(static_cast<ui::HGDIOBJ>(GetDialogFont()));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::RGB(255, 255, 255));
    const SessionValues session = AppSettings().Session();
    dc.TextOut(8, 5, std::string(kTitle) + "  " + session.userName + "(" + session.userId + ")");
}

// Undoes the start in a way that also suits a dialog that ended at the login: the lock window,
// filter, registrations and tip window are tested before they are released, and the lock pointer,
// filter handle and registration flag are cleared so that a later call does not release them
// twice.
void CMainDlg::OnDestroy() {
    if (lock_) {
        lock_->SetListener(nullptr);
        lock_->DestroyWindow();
        lock_ = nullptr;
        AppSettings().screenLocked = 0;
    }
    if (inputFilter_) {
        ui::RemoveInputFilter(inputFilter_);
        inputFilter_ = 0;
    }
    if (registered_) {
        for (int kind : kMainWindowKinds) SessionManager().Windows().UnregisterWnd(kind, m_hWnd);
        registered_ = false;
    }
    if (tips_ && tips_->m_hWnd) tips_->DestroyWindow();
    SetOptionEffects(nullptr);
    SetShellMainWindow(0);
    if (g_activeMain == this) g_activeMain = nullptr;
    Default();
}

}  // namespace trading::shell
