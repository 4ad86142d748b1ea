// The page frame: an MDI child of the main frame that holds one page (one or more page views)
// and is the frame-side host of its views and chart objects. It gathers the requests of its
// page, sends them through the one packet sender and hands every checked answer to its views.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "chart/frame_host.h"
#include "common/comm_binding.h"
#include "common/comm_data_notify.h"
#include "frame/frame_toolbars.h"
#include "frame/page_view.h"
#include "ui/frame.h"

namespace base {
class Archive;
}

// The page kind of a split page, whose units all refresh together.
inline constexpr int kSplitPageKind = 26043;
inline constexpr int kMultiChartPageKind = 29867;
inline constexpr int kNoPageKind = -1;

// The index strip's settings dialog.
inline constexpr ui::UINT kCmdIndexBarSettings = 30003;
// The spot investment calculator.
inline constexpr ui::UINT kCmdInvestCalculator = 29815;
inline constexpr ui::UINT kCmdMemoBrowser = 29805;  // 备忘录...
// The chart period commands: the period menu entry is the command less kCmdPeriodBase (1
// one-minute ... 8 month, 9 the multi-period, 10 180-minute).
inline constexpr ui::UINT kCmdPeriodBase = 29854;
inline constexpr ui::UINT kCmdPeriodFirst = 29855;
inline constexpr ui::UINT kCmdPeriodLast = 29864;
// Commands the frame hands to its active cut page: the unit operations (29993 left insert,
// 29994 top, 29995 right, 29996 bottom, 29997 delete, 29998 full size), maximise upwards and
// the column and row splits, back, and the star chart's choices (29232, its settings, apart).
inline constexpr ui::UINT kCmdUnitSplitFirst = 29993;
inline constexpr ui::UINT kCmdUnitSplitLast = 29998;
inline constexpr ui::UINT kCmdMaximizeUpwards = 30012;
inline constexpr ui::UINT kCmdSplitRows = 30014;
inline constexpr ui::UINT kCmdPageReturn = 30020;
inline constexpr ui::UINT kCmdAddToOwnBlock = 30008;  // Insert: in or out of the own block
inline constexpr ui::UINT kCmdAddToUserBlockFirst = 26258;  // the first five user blocks
inline constexpr ui::UINT kCmdAddToUserBlockLast = 26262;
inline constexpr ui::UINT kCmdAddToSystemBlockFirst = 26565;
inline constexpr ui::UINT kCmdAddToSystemBlockLast = 26575;
inline constexpr ui::UINT kCmdRangeStatistics = 30076;  // 区间统计
inline constexpr ui::UINT kCmdStarFirst = 29179;
inline constexpr ui::UINT kCmdStarLast = 29231;
// The quote alarm's menu items: on and off (ticked while it runs), its settings, its list.
inline constexpr ui::UINT kCmdAlarmSwitch = 29812;
inline constexpr ui::UINT kCmdAlarmSettings = 29813;
inline constexpr ui::UINT kCmdAlarmList = 29814;
// The frame's own dialogs of the menus.
inline constexpr ui::UINT kCmdFeedback = 28793;            // 发送反馈意见...
inline constexpr ui::UINT kCmdBlockCalculation = 29810;    // 板块组合计算...
inline constexpr ui::UINT kCmdStarFieldOptions = 29232;    // 参数设置... of the star chart
inline constexpr ui::UINT kCmdFuturesCalculator = 29818;   // 期货计算器...
inline constexpr ui::UINT kCmdPhaseSort = 29906;
inline constexpr ui::UINT kCmdAddRankingItems = 27220;  // 添加其他排名项目...
inline constexpr ui::UINT kCmdPreparedPhaseSort = 29929;
// The frame command of the cost-distribution buttons and the values it takes.
inline constexpr int kCmdCostDistribution = 29869;
inline constexpr intptr_t kCostSettingsValue = 27;
inline constexpr intptr_t kCostPlainValue = 57;
inline constexpr intptr_t kCostOlderThanValue = 58;  // "火焰山"
inline constexpr intptr_t kCostWithinValue = 59;     // "活跃度"  // 区间分析报表: the last 30 days
inline constexpr ui::UINT kCmdBlockBatch = 30050;
inline constexpr ui::UINT kCmdFloatingProfit = 30070;      // 浮动盈亏计算器...
inline constexpr ui::UINT kCmdIndicatorCharts = 29894;     // 定义指标图...: the settings' page 10091
inline constexpr ui::UINT kCmdIncludedStocks = 29901;
inline constexpr ui::UINT kCmdBrokerList = 30002;          // 港股经纪追踪...
inline constexpr ui::UINT kCmdAddToBlockDialog = 30009;    // 加入到板块...
inline constexpr ui::UINT kCmdSetOwnBlocks = 30034;        // 设置自选...
inline constexpr ui::UINT kCmdBlocksOfStock = 30056;       // 所属板块...
inline constexpr ui::UINT kCmdSelectInstrument = 29889;    // 选择品种...: the page switches to it
inline constexpr ui::UINT kCmdOverlayInstrument = 29890;   // 叠加品种: laid over the page's chart
inline constexpr ui::UINT kCmdChooseIndicator = 29873;     // 选择指标...: one more indicator on the chart

class CQXChildFrame : public ui::MDIChildWnd, public CQXBaseMainFrame, public CCommDataNotify {
  public:
    CQXChildFrame();
    ~CQXChildFrame() override;
    CQXChildFrame(const CQXChildFrame&) = delete;
    CQXChildFrame& operator=(const CQXChildFrame&) = delete;

    // ---- the views of the page
    void AddPageView(PageView* view);
    void RemovePageView(PageView* view);
    // A view the frame owns (and deletes with itself).
    void AdoptPageView(std::unique_ptr<PageView> view);
    // Registers the page view; with dropPrevious the view recorded before is taken off.
    void RecordPageView(PageView* view, bool dropPrevious);
    const std::vector<PageView*>& PageViews() const { return views_; }
    void SetActivePageView(PageView* view);
    // The active view when usable, else the focus view, else the first view; null.
    PageView* GetActivePageView() const;
    PageView* GetFocusView() const;
    void SetFocusView(PageView* view);
    // The view (one of this page's) becomes the focus view and the active one; false otherwise.
    bool SwitchFocusView(PageView* view);
    void SetPageKind(int kind) { pageKind_ = kind; }
    int GetPageKind() const { return pageKind_; }

    // The instrument of the active page view, or null.
    StockUserInfo* GetCurrentStock() const;
    // The view becomes the active one (only a view of this page), and the main frame's tab of
    // the page shows its instrument's code, else the page's title.
    void SetActiveViewEx(PageView* view, bool fromList);
    // Focus to the frame.
    void FocusFrame();
    // What the page shows now joins the page's name in the caption ("name - text"; an empty
    // text leaves the name alone) and the main frame's tab of the page.
    void UpdatePageTitle(const std::string& text);
    const std::string& GetPageTitleText() const { return pageTitleText_; }
    void OnUpdateFrameTitle(bool addToTitle) override;
    void OnMDIActivate(bool activate, ui::Window* activated, ui::Window* deactivated) override;
    // The window that takes the commands of the page's regions (29886, 30020).
    ui::Window* GetCommandWindow() { return this; }

    // Whether an answer record came from the local store or from a server's session.
    static bool IsLocalStoreAnswer(const CommNotifyData& record);
    static bool IsServerSession(const CommNotifyData& record) { return !IsLocalStoreAnswer(record); }

    // True while closing or while other page frames remain.
    bool CanClosePage() const;

    // ---- frame-side host bodies
    int CollectViewRequests(std::vector<StockUserInfo*>* instruments, int kind,
                            std::vector<RequestPacket>* packets,
                            std::vector<int16_t>* lengths) override;
    int BroadcastViewRequests(std::vector<StockUserInfo*>* instruments, int kind,
                              std::vector<RequestPacket>* packets,
                              std::vector<int16_t>* lengths) override;
    CQXView* GetActivePage() const override;
    int AnswerFromStore(int) override;
    void RefreshPage() override;
    ui::HWND GetFrameHwnd() const override;
    void* GetFrameWnd() const override;
    int SendQuotePacket(const uint8_t* data, int length, uint32_t flags, int serverKind) override;
    void HideHistoryWindow() override;
    int StepHistoryDay(bool next) override;
    // The cost-distribution buttons of a chart's title (kCmdCostDistribution): value
    // kCostSettingsValue opens the settings, the mode values choose the display mode.
    intptr_t OnFrameCommand(int command, intptr_t value) override;

    // ---- answers
    // A checked answer or push to every view of the page.
    void DistributeAnswer(const CommData& answer);
    // Market-data notifications of the keepers and of the local store.
    int OnCommEvent(uintptr_t code, intptr_t data) override;

    // ---- the host's messages
    // "Compile Data" of the formula library, the engine and the jobs (frame_compile_data.cpp).
    ui::LRESULT OnCompileData(ui::WPARAM code, ui::LPARAM lParam);
    // The codes of FrameDialogCode (frame_dialog_codes.cpp).
    ui::LRESULT OnDialogCode(ui::WPARAM code, ui::LPARAM lParam);
    // A report-analysis command or code: the report page's table fills the job for it, which
    // then runs with the table as reply window; false when no job started.
    bool RunReportAnalysis(ui::UINT command, ui::LPARAM lParam);
    // The formula library's alarm manager window that code 33 opened, or 0.
    ui::HWND AlarmManagerWindow() const { return alarmManagerWindow_; }
    // "Compile Drag Data": the keyboard wizard's choice and the library's results.
    ui::LRESULT OnCompileDragData(ui::WPARAM kind, ui::LPARAM lParam);
    // "Compile Update Data": to the views of the page.
    ui::LRESULT OnCompileUpdateData(ui::WPARAM wParam, ui::LPARAM lParam);
    // "TAV_DOWNLOADDATA_MSG" of the data tools (frame_data_jobs.cpp): progress, an install or
    // build job run on the frame's worker, a job's log shown to the user.
    ui::LRESULT OnDownloadData(ui::WPARAM kind, ui::LPARAM lParam);
    // Opens the keyboard wizard over the page for a typed character.
    ui::HWND OnFrameChar(ui::UINT message, ui::WPARAM key);

    // The windows that registered for the block statistics (code 22) and alarm hits (code 28).
    ui::HWND BlockStatisticsWindow() const { return blockStatsWindow_; }
    ui::HWND AlarmHitWindow() const { return alarmHitWindow_; }
    // Whether the blocks changed since the frame was made (the block operations tell it).
    bool BlocksChanged() const { return blocksChanged_; }

    // ---- what the page's record says (frame_page_record.cpp; the pages' frame class gives the
    // record through the protected hooks below)
    // The page entry's automatic scaling; true without an entry.
    bool IsAutoScale() const;
    // The page's own menu: its first pop-up tracked at the cursor for this frame; false when the
    // page has no menu or it cannot be loaded.
    bool ShowFrameMenu();
    // The page frame that shows the instrument (null: the frame's current one), opened when
    // there is none; null when that is this frame or nothing could be opened.
    CQXChildFrame* GetStockPageFrame(StockUserInfo* stock);
    // The active cut page's current analysis unit, else the first page's; null without one.
    virtual ui::Window* GetActiveUnitWnd() { return nullptr; }

    // ---- the maximise list: panes of the page that the user can maximise in the frame
    void AddMaximizablePane(ui::Window* pane);
    void RemoveMaximizablePane(ui::Window* pane);
    // A listed pane: maximised when it is not (it fills its parent, its siblings hidden), else
    // every pane restored; true. False for a pane not listed or gone.
    bool ToggleMaximizedPane(ui::Window* pane);
    // Every listed pane gets a size message (after the page's layout changed).
    void RelayoutMaximizedPanes();
    bool IsPaneMaximized(ui::Window* pane) const;

    // Set on the active frame while a page template brings another frame forward.
    void SetPageSwitching(bool on) { pageSwitching_ = on; }
    bool IsPageSwitching() const { return pageSwitching_; }
    // The report-tab group the page lists now ("" none).
    void SetReportTabGroup(const std::string& group) { reportTabGroup_ = group; }
    const std::string& GetReportTabGroup() const { return reportTabGroup_; }

    // The frame's dockable bars by type (the pages that make them put them here).
    FrameToolBarMap& ToolBars() { return toolBars_; }
    const FrameToolBarMap& ToolBars() const { return toolBars_; }

    // Every page frame alive, in the order they were made.
    static const std::vector<CQXChildFrame*>& AllPageFrames();

    DECLARE_MESSAGE_MAP()

  protected:
    // The page entry's 自动缩放, when the page has an entry.
    virtual std::optional<bool> PageEntryAutoScale() const { return std::nullopt; }
    // The menu resource of the page (0: none).
    virtual ui::UINT PageMenuId() const { return 0; }
    // Finds or opens the page frame of an instrument.
    virtual CQXChildFrame* OpenStockFrame(StockUserInfo* /*stock*/) { return nullptr; }

    void OnClose() override;
    void OnTimer(std::uintptr_t id);
    void OnDestroy();
    ui::LRESULT OnCommDataMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnGetTavMainMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnCompileDataMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnCompileDragDataMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnCompileUpdateDataMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnDownloadDataMessage(ui::WPARAM wParam, ui::LPARAM lParam) {
        return OnDownloadData(wParam, lParam);
    }
    // "DOWNLOAD_QX_MESSAGE" 2: blocks were made, deleted or renamed; every page frame reads its
    // block tables again and its views show the blocks as they are now.
    ui::LRESULT OnDownloadQxMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnInitTablesBuiltMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    void OnChar(ui::UINT character, ui::UINT repeat, ui::UINT flags);
    void OnIndexBarSettings();
    // Lets the user pick a technical indicator in the formula library's browser and shows it on
    // the active page as an indicator chosen on the tool bar would be.
    void OnChooseIndicator();
    void OnInvestCalculator();
    void OnMemoBrowser();
    // A chart period for the active page (frame_commands.cpp); the multi-period asks for its
    // kind and count first unless the caller wrote them.
    void OnPeriodCommand(ui::UINT id);
    // The frame's own dialogs (kCmdFeedback ... kCmdBlocksOfStock).
    void OnFrameDialogCommand(ui::UINT id);
    // "区间分析报表": the range ranking over the main window, on the last 30 days up to the
    // weekday before today, with the ranges of the ranking report the page shows.
    void RunPreparedPhaseSort();
    // A command for the active page view's cut page; false: nobody took it, it routes on.
    bool OnPageCommand(ui::UINT id);
    void OnUpdatePageCommand(ui::CmdUI* cmd);
    // The alarm's items run the frame's alarm requests ("Compile Data" 40-42).
    void OnAlarmCommand(ui::UINT id);
    void OnUpdateAlarmSwitch(ui::CmdUI* cmd);
    // Only the report-analysis commands of the range are taken.
    bool OnReportAnalysisCommand(ui::UINT command);

  private:
    std::vector<PageView*> views_;
    std::vector<std::unique_ptr<PageView>> ownedViews_;
    PageView* activeView_ = nullptr;
    PageView* focusView_ = nullptr;
    PageView* recordedView_ = nullptr;
    int pageKind_ = kNoPageKind;
    bool closing_ = false;
    ui::HWND blockStatsWindow_ = 0;
    ui::HWND alarmHitWindow_ = 0;
    ui::HWND alarmManagerWindow_ = 0;
    bool blocksChanged_ = false;
    std::string pageTitleText_;
    std::string reportTabGroup_;
    bool pageSwitching_ = false;
    FrameToolBarMap toolBars_;
    struct MaximizablePane {
        ui::HWND pane = 0;
        bool maximized = false;
    };
    std::vector<MaximizablePane> maximizeList_;
    void RestoreMaximizedPanes();
};
