// The main frame of the quotation client: the MDI frame that holds the page frames, its bars,
// the docking bar of the trading window, and the messages other modules and programs send it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/xp_button.h"
#include "ui/control_bars.h"
#include "ui/frame.h"
#include "ui/window.h"
#include "shell/boss_key.h"
#include "shell/full_screen.h"
#include "shell/page_tab_bar.h"
#include "shell/toolbar_ex.h"

namespace shell {

class CQXStatusWnd;

class CMainFrame : public ui::MDIFrameWnd {
    BASE_RUNTIME_CLASS(CMainFrame, ui::MDIFrameWnd, base::kNoSchema)
    CMainFrame();
    ~CMainFrame() override;

    // The frame from its resource, maximised later by the application.
    bool Create();

    // Non-zero while closing: documents close without the last-page check.
    int m_bClosing = 0;
    // The page frames, in opening order.
    std::vector<ui::FrameWnd*> m_pageList;
    void AddPage(ui::FrameWnd* page);
    void RemovePage(ui::FrameWnd* page);
    // The page's tab from what its active view shows (the page frame's SetActiveViewEx).
    // The page that came to the front gets the marked tab.
    void SelectPageTab(ui::FrameWnd* page) { m_pageTabs.SelectPage(page); }
    void UpdatePageTab(ui::FrameWnd* page, const std::string& instrumentCode,
                       const std::string& title);
    CPageTabBar& PageTabBar() { return m_pageTabs; }
    // Opens the pages that were open when the program last ended; false when there were none.
    bool RestoreLastPages();

    // The trading window while the trading client is logged in; 0 otherwise.
    ui::HWND m_hTradeWnd = 0;
    ui::DockingBar& TradeDockBar() { return m_tradeDock; }
    CQXStatusWnd* StatusWindow() { return m_status.get(); }
    CToolBarEx& MainToolBar() { return m_toolBar; }
    // The XP-look menu buttons by their command id (null for another id).
    CButtonXP* XpButton(ui::UINT command) const;

    // Starts the trading client docked when no trading window is known and it is not running.
    bool LaunchTradeClient();
    // The same once the update check has answered, unless it found an update; a check that does
    // not answer within kUpdateWaitMs counts as no update.
    void LaunchTradeClientAfterUpdateCheck();
    static constexpr unsigned kUpdateWaitMs = 20000;

    // The registry key of the tool-bar state.
    static const char* BarStateKey();

    // Public for the application's start and for tests.
    ui::LRESULT OnCommData(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnCompileData(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnCompileUpdateData(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnGetTavMain(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnCopyDataMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnInstrumentCode(ui::WPARAM wParam, ui::LPARAM lParam);
    void OnClose() override;

    DECLARE_MESSAGE_MAP()

  protected:
    int OnCreate(ui::CREATESTRUCT* cs);
    void OnTimer(std::uintptr_t id);
    void OnTradeClientCommand();
    void OnPageCommand(ui::UINT id);

  public:
    // Posts the quote views' notice to the current quote view of every page frame (the active
    // one and its siblings, top first); the number posted, 0 without an active page frame.
    int NotifyQuoteViews();
    // The pages' shared menus go before the pages close.
    void ReleaseSharedMenus();

    // Reads the boss key's combination, the data tip's line count and delay again, registers the
    // boss key and restarts the active page's automatic page switch when it has a period; false
    // when the boss key could not be registered.
    bool RegisterBossKey();
    BossKey& GetBossKey() { return m_bossKey; }

    // 30007: the frame covers the screen without caption, menu and bars, or comes back.
    void OnFullScreen();
    // The tool bar's indicator buttons open their menus for the page in front: enabled while
    // there is one (they have no command of their own, so the bar would disable them).
    void OnUpdateIndicatorButtons(ui::CmdUI* cmdUI);
    bool IsFullScreen() const { return m_fullScreen.IsOn(); }
    // WM_HOTKEY: the boss key hides the program's windows, or shows them again.
    ui::LRESULT OnHotKey(ui::WPARAM id, ui::LPARAM lParam);

  protected:
    void OnCommunicationLogin();
    ui::LRESULT OnInitTablesBuilt(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnBossKeyNotice(ui::WPARAM wParam, ui::LPARAM lParam);

  private:
    void DockTradeWindow(ui::HWND window);
    void HideTradeDock();
    ui::LRESULT ForwardToActivePage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam);

    std::unique_ptr<CQXStatusWnd> m_status;
    unsigned m_updateWaited = 0;
    CPageTabBar m_pageTabs;
    CToolBarEx m_toolBar;
    std::map<ui::UINT, std::unique_ptr<CButtonXP>> m_xpButtons;
    ui::DockingBar m_tradeDock;
    ui::Window m_tradeSite;  // holds the trading window inside the docking bar
    BossKey m_bossKey;
    FullScreenState m_fullScreen;
};

// The main frame of the running program, or null.
CMainFrame* GetMainFrame();

// What the system parameter page calls after its OK: while the main frame is the program's main
// window it takes the boss key and the tip settings again (RegisterBossKey). False otherwise.
bool ApplySystemParameters();

// The page frame the user works in: the main frame's active child when it has a live window,
// else the page frame constructed last when its window lives, else null.
ui::FrameWnd* GetActiveChildFrame();

// The frame's menu, title and icon (resource kFrameResourceId of the program's module).
void RegisterFrameResources();

}  // namespace shell
