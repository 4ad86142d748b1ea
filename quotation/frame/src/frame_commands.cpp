// The page frame's own commands of the main menu and the chart menus.
#include <string>

#include "chart/block_files.h"
#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "common/calendar.h"
#include "common/stock_user_info.h"
#include "common/ui/period_switch.h"
#include "frame/child_frame.h"
#include "frame/drag_periods.h"
#include "frame/frame_windows.h"
#include "formula/shared_records.h"
#include "frame/page_view.h"
#include "frame/report_analysis.h"
#include "formula/select_calc_param.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "shell/formula_binding.h"
#include "ui/message_map.h"
#include "ui/message_queue.h"

void CQXChildFrame::OnPeriodCommand(ui::UINT id) {
    // A period typed in the wizard brought its own kind and count (the switch is off then).
    if (id == kCmdMultiPeriod && MultiPeriodPromptSwitch != 0 &&
        GetFrameWindowFactory().RunMultiPeriodInput() != ui::IDOK)
        return;
    if (PageView* view = GetActivePageView()) view->OnPeriodEntry(int(id - kCmdPeriodBase));
}

namespace {

constexpr int kIndicatorChartsPage = 10091;
constexpr int64_t kPreparedPhaseSortDays = 30;
// The cost distribution's display modes (chart option bits).
constexpr uint64_t kCostPlainMode = 0x800000;
constexpr uint64_t kCostOlderThanMode = 0x1000000;
constexpr uint64_t kCostWithinMode = 0x2000000;
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
// What a window answers with its instrument ranges ("Compile Data" code).
constexpr ui::WPARAM kRangesRequest = 3;
constexpr int kIncludedStocksMode = 2;
constexpr int kAddToBlockMode = 2;
constexpr int kSetOwnBlocksMode = 8;
constexpr uint16_t kSelectSwitchMode = 0x200;
constexpr uint16_t kSelectOverlayMode = 0x100;
constexpr ui::WPARAM kBlocksChangedNotice = 2;
// The frame's alarm requests and what they take.
constexpr ui::WPARAM kAlarmRunRequest = 40;    // 1 start, 0 stop
constexpr ui::WPARAM kAlarmShowRequest = 41;   // 1 show the list
constexpr ui::WPARAM kAlarmSettingsRequest = 42;  // 0 over the frame
// What the page takes a formula chosen in the library as ("Compile Drag Data" kind).
constexpr ui::WPARAM kIndicatorChosen = 0x1002;

}  // namespace

void CQXChildFrame::RunPreparedPhaseSort() {
    PhaseSortPreparation prepared;
    prepared.endDate = GetPrevWorkday(GetCurrentDateLong());
    prepared.startDate = TimeToDateLong(DateLongToTime(prepared.endDate) - kPreparedPhaseSortDays * kSecondsPerDay);
    const ui::HWND table = GetReportAnalysisPages().ShownRankingReportTable(this);
    if (table && ui::IsWindow(table))
        prepared.ranges = ui::UnpackPtr<const StockAreaList>(ui::SendMessage(
            table, shell::SuiteMessageId(shell::SuiteMessage::kCompileData), kRangesRequest, 0));
    GetFrameWindowFactory().RunPreparedPhaseSort(shell::GetMainFrame(), prepared);
}

intptr_t CQXChildFrame::OnFrameCommand(int command, intptr_t value) {
    if (command != kCmdCostDistribution) return 0;
    CPublicData* data = GetPublicData();
    if (!data) return 0;
    if (value == kCostSettingsValue) {
        // The plain mode draws no layers: there is nothing to set.
        if (!(data->chartOptions & kCostPlainMode)) GetFrameWindowFactory().RunCostDistributionSettings();
        return 1;
    }
    uint64_t mode = 0;
    switch (value) {
        case kCostPlainValue:
            mode = kCostPlainMode;
            break;
        case kCostOlderThanValue:
            mode = kCostOlderThanMode;
            break;
        case kCostWithinValue:
            mode = kCostWithinMode;
            break;
        default:
            return 0;
    }
    // One display mode at a time.
    data->chartOptions = (data->chartOptions & ~(kCostPlainMode | kCostOlderThanMode | kCostWithinMode)) | mode;
    RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_ALLCHILDREN);
    return 1;
}

void CQXChildFrame::OnFrameDialogCommand(ui::UINT id) {
    FrameWindowFactory& windows = GetFrameWindowFactory();
    switch (id) {
        case kCmdFeedback:
            windows.RunFeedback(std::string());
            break;
        case kCmdBlockCalculation:
            windows.RunBlockCalculation();
            break;
        case kCmdStarFieldOptions:
            windows.RunStarFieldOptions(this);
            break;
        case kCmdFuturesCalculator:
            windows.RunFuturesCalculator();
            break;
        case kCmdFloatingProfit:
            windows.RunFloatingProfitCalculator();
            break;
        case kCmdBlockBatch:
            windows.RunBlockBatch();
            break;
        case kCmdPhaseSort:
            windows.RunPhaseSort(this);
            break;
        case kCmdAddRankingItems: {
            // Over the page view that shows the ranking menu's table.
            PageView* view = GetActivePageView();
            CQXView* chart = view ? view->GetChartView() : nullptr;
            const ui::HWND own = chart ? chart->GetSafeHwnd() : 0;
            windows.RunRankingItems(own && ui::IsWindow(own) ? ui::Window::FromHandle(own) : this);
            break;
        }
        case kCmdPreparedPhaseSort:
            RunPreparedPhaseSort();
            break;
        case kCmdIndicatorCharts:
            ShowSystemSettings(this, kIndicatorChartsPage);
            break;
        case kCmdIncludedStocks:
            windows.RunIncludedStocks(this, kIncludedStocksMode);
            break;
        case kCmdBrokerList:
            ShowBrokerList(this);
            break;
        case kCmdAddToBlockDialog:
            windows.RunBlockManager(nullptr, kAddToBlockMode);
            break;
        case kCmdSetOwnBlocks:
            windows.RunBlockManager(nullptr, kSetOwnBlocksMode);
            break;
        case kCmdBlocksOfStock:
            if (StockUserInfo* stock = GetCurrentStock()) ShowBlockIncludeDialog(stock, this);
            break;
        case kCmdSelectInstrument:
        case kCmdOverlayInstrument: {
            // The classes offered are those of the page's instrument (all without one).
            const StockUserInfo* stock = GetCurrentStock();
            const uint16_t marketClass = stock ? uint16_t(stock->codeInfo.marketType & 0xF000) : 0;
            windows.RunInstrumentSelection(this, id == kCmdSelectInstrument ? kSelectSwitchMode : kSelectOverlayMode,
                                           marketClass);
            break;
        }
        default:
            break;
    }
}

ui::LRESULT CQXChildFrame::OnDownloadQxMessage(ui::WPARAM wParam, ui::LPARAM) {
    if (wParam != kBlocksChangedNotice) return 0;
    // The block market's instruments stand for the blocks: they are built again from the files.
    LoadBlockInstruments(true);
    for (CQXChildFrame* frame : AllPageFrames())
        for (PageView* view : frame->PageViews()) view->OnBlocksChanged();
    return 1;
}

bool CQXChildFrame::OnPageCommand(ui::UINT id) {
    PageView* view = GetActivePageView();
    return view && view->OnFrameCommand(id);
}

void CQXChildFrame::OnUpdatePageCommand(ui::CmdUI* cmd) {
    PageView* view = GetActivePageView();
    if (!view || !view->UpdateFrameCommand(cmd)) cmd->Enable(false);
}

void CQXChildFrame::OnAlarmCommand(ui::UINT id) {
    switch (id) {
        case kCmdAlarmSwitch:
            OnCompileData(kAlarmRunRequest, IsAlarmRunning() ? 0 : 1);
            break;
        case kCmdAlarmSettings:
            OnCompileData(kAlarmSettingsRequest, 0);
            break;
        case kCmdAlarmList:
            OnCompileData(kAlarmShowRequest, 1);
            break;
        default:
            break;
    }
}

void CQXChildFrame::OnUpdateAlarmSwitch(ui::CmdUI* cmd) { cmd->SetCheck(IsAlarmRunning() ? 1 : 0); }

void CQXChildFrame::OnChooseIndicator() {
    // The browser takes its caption as a text object.
    static const std::string caption = "请选择显示指标...";
    OpenExpressParam request(shell::kExpressChooseIndicator);
    request.data = &caption;
    shell::CallOpenExpress(0, &request);
    PageView* view = GetActivePageView();
    if (request.object && view) view->OnFormulaChosen(kIndicatorChosen, request.object);
}
