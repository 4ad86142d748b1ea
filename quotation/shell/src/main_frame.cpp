#include "shell/main_frame.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "base/registry.h"
#include "chart/chart_pictures.h"
#include "chart/public_data.h"
#include "common/comm_manager.h"
#include "common/run_log.h"
#include "common/ui/data_tip.h"
#include "common/ui/shared_resources.h"
#include "shell/command_ids.h"
#include "shell/formula_binding.h"
#include "shell/messages.h"
#include "shell/new_tab_dialog.h"
#include "shell/process_values.h"
#include "shell/shell_parts.h"
#include "shell/status_window.h"
#include "shell/trading_link.h"
#include "ui/copydata.h"
#include "ui/embedding.h"
#include "ui/hot_key.h"
#include "ui/menu.h"
#include "ui/message_map.h"
#include "ui/resources.h"
#include "ui/win_app.h"

namespace shell {

namespace {

CMainFrame* g_mainFrame = nullptr;

bool IsLive(const ui::Window* w) { return w && w->GetSafeHwnd() && ui::IsWindow(w->GetSafeHwnd()); }

constexpr int kTradeDockHeight = 260;
constexpr int kXpButtonWidth = 64;
constexpr std::uintptr_t kTradeStartTimer = 0x7EAD;
constexpr unsigned kTradeStartPollMs = 200;

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, ui::MDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_COMMAND(kCmdTradeClient, OnTradeClientCommand)
ON_COMMAND(kCmdCommunicationLogin, OnCommunicationLogin)
ON_COMMAND(kCmdFullScreen, OnFullScreen)
ON_COMMAND_RANGE(kCmdNewPage, kCmdSavePageAs, OnPageCommand)
ON_UPDATE_COMMAND_UI_RANGE(kXpTrendIndicators, kXpVolumeIndicators, OnUpdateIndicatorButtons)
ON_MESSAGE(kMsgInitTablesBuilt, OnInitTablesBuilt)
ON_MESSAGE(kMsgBossKeyNotice, OnBossKeyNotice)
ON_MESSAGE(ui::WM_HOTKEY, OnHotKey)
ON_MESSAGE(ui::WM_COPYDATA, OnCopyDataMessage)
ON_MESSAGE(ui::WM_CODE_MESSAGE, OnInstrumentCode)
ON_REGISTERED_MESSAGE(SuiteMessageRef(SuiteMessage::kUserPlus6), OnInstrumentCode)
ON_REGISTERED_MESSAGE(SuiteMessageRef(SuiteMessage::kCommData), OnCommData)
ON_REGISTERED_MESSAGE(SuiteMessageRef(SuiteMessage::kCompileData), OnCompileData)
ON_REGISTERED_MESSAGE(SuiteMessageRef(SuiteMessage::kCompileUpdateData), OnCompileUpdateData)
ON_REGISTERED_MESSAGE(SuiteMessageRef(SuiteMessage::kCompileDragData), OnCompileDragData)
ON_REGISTERED_MESSAGE(SuiteMessageRef(SuiteMessage::kGetTavMain), OnGetTavMain)
END_MESSAGE_MAP()

void CMainFrame::OnUpdateIndicatorButtons(ui::CmdUI* cmdUI) { cmdUI->Enable(MDIGetActive() != nullptr); }

CMainFrame::CMainFrame() : m_status(std::make_unique<CQXStatusWnd>()) {
    // The application owns the object; the process ends before the window is destroyed.
    m_bDeleteOnDestroy = false;
    if (!g_mainFrame) g_mainFrame = this;
}

CMainFrame::~CMainFrame() {
    if (g_mainFrame == this) g_mainFrame = nullptr;
}

CMainFrame* GetMainFrame() { return g_mainFrame; }

CButtonXP* CMainFrame::XpButton(ui::UINT command) const {
    auto it = m_xpButtons.find(command);
    return it == m_xpButtons.end() ? nullptr : it->second.get();
}

const char* CMainFrame::BarStateKey() {
    return "Software\\quimbersolt Corp\\Client Software\\mrv股票分析软件\\";
}

bool CMainFrame::Create() { return LoadFrame(kFrameResourceId, ui::kFrameDefaultStyle); }

int CMainFrame::OnCreate(ui::CREATESTRUCT* cs) {
    if (ui::MDIFrameWnd::OnCreate(cs) == -1) return -1;
    if (!m_status->Create(this)) return -1;
    if (!m_pageTabs.Create(this, kPageTabBarId)) return -1;
    EnableDocking(ui::CBRS_ALIGN_ANY);
    if (!m_toolBar.Create(this, ui::kToolBarId, "常用工具") || !m_toolBar.LoadToolBar(kFrameResourceId))
        return -1;
    // The indicator menus of the page, as buttons at the end of the bar.
    for (const auto& [command, caption] : {std::pair<ui::UINT, const char*>{kXpTrendIndicators, "趋势指标"},
                                          {kXpOscillatorIndicators, "摆动指标"},
                                          {kXpVolumeIndicators, "量能指标"}}) {
        auto button = std::make_unique<CButtonXP>(command);
        if (!button->Create(caption, ui::Rect(0, 0, kXpButtonWidth, 20), &m_toolBar, command)) return -1;
        m_toolBar.AddControlSlot(button.get(), kXpButtonWidth);
        m_xpButtons[command] = std::move(button);
    }
    m_toolBar.EnableDocking(ui::CBRS_ALIGN_ANY);
    DockControlBar(&m_toolBar);
    if (!m_tradeDock.Create(this, "交易委托", kTradeDockBarId, ui::WS_CHILD | ui::CBRS_BOTTOM,
                            ui::Size(600, kTradeDockHeight)))
        return -1;
    m_tradeDock.SetDockedExtent(kTradeDockHeight, 300);
    if (!m_tradeSite.CreateEx(0, nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 10, 10,
                              m_tradeDock.GetSafeHwnd(), 0))
        return -1;
    m_tradeDock.SetChild(&m_tradeSite);
    ShowControlBar(&m_tradeDock, false);
    LoadBarState(BarStateKey());
    m_toolBar.LoadOptions(BarStateKey());
    // The boss key works from the start; without global hot keys the program runs without it.
    m_bossKey.Register(m_hWnd);
    return 0;
}

void CMainFrame::AddPage(ui::FrameWnd* page) {
    if (!page || std::find(m_pageList.begin(), m_pageList.end(), page) != m_pageList.end()) return;
    m_pageList.push_back(page);
    m_pageTabs.AddPage(page, page->GetTitle());
}

void CMainFrame::RemovePage(ui::FrameWnd* page) {
    m_pageList.erase(std::remove(m_pageList.begin(), m_pageList.end(), page), m_pageList.end());
    m_pageTabs.RemovePage(page);
}

bool CMainFrame::RestoreLastPages() { return GetShellParts().RestoreLastPages(); }

void CMainFrame::UpdatePageTab(ui::FrameWnd* page, const std::string& instrumentCode,
                               const std::string& title) {
    m_pageTabs.UpdatePage(page, instrumentCode, title);
}

ui::FrameWnd* GetActiveChildFrame() {
    if (CMainFrame* main = GetMainFrame(); main && IsLive(main)) {
        if (ui::MDIChildWnd* child = main->MDIGetActive(); IsLive(child)) return child;
    }
    ui::FrameWnd* last = LastConstructedPageFrame();
    return IsLive(last) ? last : nullptr;
}

ui::LRESULT CMainFrame::ForwardToActivePage(ui::UINT message, ui::WPARAM wParam,
                                            ui::LPARAM lParam) {
    ui::FrameWnd* page = GetActiveChildFrame();
    if (!page || page == this) return 0;
    return page->SendMessage(message, wParam, lParam);
}

ui::LRESULT CMainFrame::OnCommData(ui::WPARAM wParam, ui::LPARAM lParam) {
    return ForwardToActivePage(SuiteMessageId(SuiteMessage::kCommData), wParam, lParam);
}

ui::LRESULT CMainFrame::OnCompileData(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (wParam == 0) {
        // The formula library's start: the shared objects of the display settings.
        return AnswerSharedContext();
    }
    return ForwardToActivePage(SuiteMessageId(SuiteMessage::kCompileData), wParam, lParam);
}

ui::LRESULT CMainFrame::OnCompileUpdateData(ui::WPARAM wParam, ui::LPARAM lParam) {
    const ui::UINT message = SuiteMessageId(SuiteMessage::kCompileUpdateData);
    ui::LRESULT answer = 0;
    // A frame may close while it is told: walk a copy and skip the gone.
    const auto pages = m_pageList;
    for (ui::FrameWnd* page : pages) {
        if (page == this || !IsLive(page)) continue;
        if (std::find(m_pageList.begin(), m_pageList.end(), page) == m_pageList.end()) continue;
        answer = page->SendMessage(message, wParam, lParam);
    }
    return answer;
}

ui::LRESULT CMainFrame::OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam) {
    return ForwardToActivePage(SuiteMessageId(SuiteMessage::kCompileDragData), wParam, lParam);
}

ui::LRESULT CMainFrame::OnGetTavMain(ui::WPARAM wParam, ui::LPARAM lParam) {
    return ForwardToActivePage(SuiteMessageId(SuiteMessage::kGetTavMain), wParam, lParam);
}

ui::LRESULT CMainFrame::OnInstrumentCode(ui::WPARAM wParam, ui::LPARAM lParam) {
    // Bytes from another program: wParam their number, lParam the bytes. Only a plain code of
    // letters and digits is looked up.
    const char* bytes = ui::UnpackPtr<const char>(lParam);
    if (!bytes || wParam == 0 || wParam > 32) return 0;
    std::string_view code(bytes, wParam);
    const bool plain = std::all_of(code.begin(), code.end(), [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (!plain) return 0;
    return GetShellParts().OpenInstrumentPage(code) ? 1 : 0;
}

void CMainFrame::DockTradeWindow(ui::HWND window) {
    const ui::EmbedStatus status = ui::EmbedForeignWindow(m_tradeSite.GetSafeHwnd(), window);
    if (status.result == ui::EmbedResult::kEmbedded) {
        ShowControlBar(&m_tradeDock, true);
    } else {
        // No embedding here: the trading window stays a top-level window beside the frame.
        ShowControlBar(&m_tradeDock, false);
        ui::ShowWindow(window, ui::SW_SHOW);
    }
    RecalcLayout();
}

void CMainFrame::HideTradeDock() {
    if (ui::GetEmbeddedWindow(m_tradeSite.GetSafeHwnd())) ui::ReleaseForeignWindow(m_tradeSite.GetSafeHwnd());
    ShowControlBar(&m_tradeDock, false);
    RecalcLayout();
}

ui::LRESULT CMainFrame::OnCopyDataMessage(ui::WPARAM, ui::LPARAM lParam) {
    const auto* record = ui::UnpackPtr<const ui::COPYDATASTRUCT>(lParam);
    if (!record || record->dwData != kTradeReportTag) return 0;
    const std::optional<TradeReport> report = ParseTradeReport(*record);
    if (!report) return 1;  // ours by its tag, but not a report we know: nothing to do
    // Once a trading window is known, only that window moves the docking bar.
    const bool fromKnown = m_hTradeWnd == 0 || report->window == m_hTradeWnd;
    switch (report->code) {
        case TradeCode::kLoginFailed:
            if (!fromKnown) break;
            m_hTradeWnd = 0;
            HideTradeDock();
            break;
        case TradeCode::kLoggedIn:
            m_hTradeWnd = report->window;
            DockTradeWindow(report->window);
            break;
        case TradeCode::kReady:
            if (!fromKnown) break;
            DockTradeWindow(report->window);
            break;
        case TradeCode::kPanelFloated:
            if (!fromKnown) break;
            HideTradeDock();
            break;
        case TradeCode::kExiting:
            if (!fromKnown) break;
            m_hTradeWnd = 0;
            HideTradeDock();
            break;
        case TradeCode::kDisableHost:
            EnableWindow(false);
            break;
        case TradeCode::kEnableHost:
            EnableWindow(true);
            break;
    }
    return 1;
}

bool CMainFrame::LaunchTradeClient() {
    if (m_hTradeWnd && ui::IsWindow(m_hTradeWnd)) {
        ui::ShowWindow(m_hTradeWnd, ui::SW_SHOW);
        return true;
    }
    const TradeProgramSettings settings = ReadTradeProgramSettings();
    if (IsTradeClientRunning(settings)) return true;
    if (!StartTradeClient(settings, m_hWnd)) {
        AppendErrorReport("Pellum", __FILE__, __LINE__,
                          "交易程序无法启动: " + settings.programPath);
        return false;
    }
    return true;
}

void CMainFrame::OnTradeClientCommand() { LaunchTradeClient(); }

void CMainFrame::OnPageCommand(ui::UINT id) { GetShellParts().RunPageCommand(id, this); }

void CMainFrame::ReleaseSharedMenus() { GetShellParts().ReleaseSharedMenus(); }

int CMainFrame::NotifyQuoteViews() {
    ui::Window* active = MDIGetActive();
    if (!IsLive(active)) return 0;
    // Every page frame beside the active one, from the top of the window order.
    int posted = 0;
    for (ui::HWND child = ui::GetWindow(ui::GetParent(active->GetSafeHwnd()), ui::GW_CHILD); child;
         child = ui::GetWindow(child, ui::GW_HWNDNEXT)) {
        ui::Window* frame = ui::Window::FromHandlePermanent(child);
        ui::Window* view = frame ? GetShellParts().QuoteViewOf(frame) : nullptr;
        if (IsLive(view) && view->PostMessage(kMsgQuoteViewNotice, 0, 0)) ++posted;
    }
    return posted;
}

namespace {

// The setting's number; 0 when it is missing or no number.
int SettingNumber(int id) {
    CPublicData* data = GetPublicData();
    TavSettingProperty* setting = data ? data->GetSetting(id) : nullptr;
    return setting ? std::atoi(setting->value.c_str()) : 0;
}

}  // namespace

bool CMainFrame::RegisterBossKey() {
    const bool registered = m_bossKey.Register(m_hWnd);
    if (const int lines = SettingNumber(kTipMaxLinesSetting); lines > 0) TipMaxLines = lines;
    // A delay of 0 keeps the tip's own.
    if (const int delay = SettingNumber(kTipDelaySetting); delay != 0) TipShowDelay = delay;
    if (SettingNumber(kPageSwitchSetting) != 0) GetShellParts().RestartPageSwitch();
    return registered;
}

ui::LRESULT CMainFrame::OnHotKey(ui::WPARAM id, ui::LPARAM) {
    if (int(id) != kBossKeyHotKeyId) return 0;
    const bool hid = m_bossKey.Toggle();
    // The notice comes once the windows are gone, outside the hot key's message.
    if (hid && SettingNumber(kBossKeyNoticeSetting) == 1) PostMessage(kMsgBossKeyNotice, 0, 0);
    return 0;
}

ui::LRESULT CMainFrame::OnBossKeyNotice(ui::WPARAM, ui::LPARAM) {
    if (!m_bossKey.IsHiding()) return 0;
    GetBossKeyPlatform().ShowHiddenNotice("系统已隐藏，按 " + HotKeyText(m_bossKey.Combination()) +
                                          " 恢复显示。");
    return 0;
}

bool ApplySystemParameters() {
    CMainFrame* main = GetMainFrame();
    ui::WinApp* app = ui::GetApp();
    if (!main || !main->GetSafeHwnd() || !app || app->GetMainWnd() != main) return false;
    main->RegisterBossKey();
    return true;
}

void CMainFrame::LaunchTradeClientAfterUpdateCheck() {
    ShellParts& parts = GetShellParts();
    if (parts.IsUpdateCheckDone() || m_updateWaited >= kUpdateWaitMs) {
        KillTimer(kTradeStartTimer);
        if (!parts.IsUpdatePending()) LaunchTradeClient();
        return;
    }
    if (m_updateWaited == 0) SetTimer(kTradeStartTimer, kTradeStartPollMs);
}

void CMainFrame::OnTimer(std::uintptr_t id) {
    if (id != kTradeStartTimer) {
        ui::MDIFrameWnd::OnTimer(id);
        return;
    }
    m_updateWaited += kTradeStartPollMs;
    LaunchTradeClientAfterUpdateCheck();
}

void CMainFrame::OnCommunicationLogin() {
    // The communication library's login page on the quote keeper's parameters.
    constexpr int kLoginPage = 0x01;
    if (CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote))
        quote->ShowOptions(kLoginPage);
}

ui::LRESULT CMainFrame::OnInitTablesBuilt(ui::WPARAM wParam, ui::LPARAM lParam) {
    return ForwardToActivePage(kMsgInitTablesBuilt, wParam, lParam);
}

void CMainFrame::OnFullScreen() {
    m_fullScreen.Toggle(this, {&m_toolBar, &m_pageTabs, &m_tradeDock, m_status.get()});
}

void CMainFrame::OnClose() {
    // The bar state and the pages' placements are saved as the user set them, not full screen.
    m_fullScreen.Leave(this);
    m_bClosing = 1;
    ShellParts& parts = GetShellParts();
    ReleaseSharedMenus();
    parts.SavePages();
    SaveBarState(BarStateKey());
    m_toolBar.SaveOptions(BarStateKey());
    parts.StopWorkers();
    GetCommDataManager().CloseAllConnections();
    parts.CloseLocalStore();
    parts.CloseFormulaLibrary();
    parts.ReleaseCalcContext();
    parts.FreeSharedStores();
    m_bossKey.Unregister();
    ui::WithdrawMainWindow(m_hWnd);
    // No static destructor has work to do: the process ends here.
    parts.EndProcess(0);
}

namespace {

// The frame tool bar's pictures, one 16 x 15 cell per button on the mask colour.
ui::PixelImage FrameToolBarStrip(int buttons) {
    constexpr int kCell = 16, kHeight = 15;
    constexpr uint32_t kMask = 0xFFC0C0C0u, kInk = 0xFF1F3F7Fu, kGold = 0xFFD4A017u,
                       kPaper = 0xFFFFFFFFu;
    ui::PixelImage image{kCell * buttons, kHeight, std::vector<uint32_t>(size_t(kCell * buttons * kHeight), kMask), {}};
    auto put = [&](int cell, int x, int y, uint32_t c) {
        if (x >= 0 && x < kCell && y >= 0 && y < kHeight) image.pixels[size_t(y * image.width + cell * kCell + x)] = c;
    };
    auto box = [&](int cell, int l, int t, int r, int b) {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                put(cell, x, y, (y == t || y == b || x == l || x == r) ? kInk : kPaper);
    };
    // The trading client: a gold coin.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kCell; ++x) {
            const int dx = x - 7, dy = y - 7, d = dx * dx + dy * dy;
            if (d <= 36) put(0, x, y, d >= 25 ? kInk : kGold);
        }
    // Cascade: two windows overlapping; tile: two side by side.
    box(1, 1, 1, 10, 9);
    box(1, 5, 5, 14, 13);
    box(2, 1, 2, 7, 12);
    box(2, 8, 2, 14, 12);
    return image;
}

}  // namespace

void RegisterFrameResources() {
    // The program's own module is the first one made, so it is the current one.
    ui::HINSTANCE module = ui::GetResourceModule("Quotation");
    RegisterCommonUiResources(module);
    RegisterChartPictures(module);
    RegisterNewTabDialog(module);
    module->AddString(kFrameResourceId, "行情分析系统\n\n\n\n\n\n");
    module->AddStrings({{kCmdTradeClient, "启动交易委托程序\n交易委托"},
                        {ui::ID_WINDOW_CASCADE, "层叠排列页面\n层叠"},
                        {ui::ID_WINDOW_TILE_HORZ, "平铺排列页面\n平铺"}});
    const std::vector<ui::UINT> buttons{kCmdTradeClient, 0, ui::ID_WINDOW_CASCADE,
                                        ui::ID_WINDOW_TILE_HORZ};
    module->AddBitmap(kFrameResourceId, FrameToolBarStrip(3));
    module->AddTemplate<ui::ToolBarResource>(kFrameResourceId, ui::ToolBarResource{16, 15, buttons});
    using ui::MenuItem;
    using ui::MenuSeparator;
    using ui::Popup;
    ui::AddMenuTemplate(module, {kFrameResourceId,
                                 {Popup("系统(&S)", {MenuItem("新建页面(&N)...", kCmdNewPage),
                                                     MenuItem("打开页面(&O)...", kCmdOpenPage),
                                                     MenuItem("页面另保存为(&A)...", kCmdSavePageAs),
                                                     MenuSeparator(),
                                                     MenuItem("退出(&X)", ui::ID_APP_EXIT)}),
                                  Popup("功能(&F)", {MenuItem("交易委托\tF12", kCmdTradeClient),
                                                     MenuItem("财务图示\tCtrl+F5", kCmdFinanceFigures)}),
                                  Popup("窗口(&W)", {MenuItem("层叠(&C)", ui::ID_WINDOW_CASCADE),
                                                     MenuItem("平铺(&T)", ui::ID_WINDOW_TILE_HORZ)})}});
    // The main frame and the page frames share the resource, so these hold on every page.
    ui::AddAcceleratorTemplate(module, {kFrameResourceId,
                                        {{ui::FVIRTKEY | ui::FALT, ui::VK_RETURN, kCmdFullScreen},
                                         {ui::FVIRTKEY | ui::FCONTROL, ui::VK_F5, kCmdFinanceFigures}}});
}

}  // namespace shell
