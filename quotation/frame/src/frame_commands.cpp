// The page frame's own commands of the main menu and the chart menus.
#include <string>

#include "chart/block_files.h"
#include "common/stock_user_info.h"
#include "common/ui/period_switch.h"
#include "frame/child_frame.h"
#include "frame/drag_periods.h"
#include "frame/frame_windows.h"
#include "formula/shared_records.h"
#include "frame/page_view.h"
#include "shell/formula_binding.h"
#include "ui/message_map.h"

void CQXChildFrame::OnPeriodCommand(ui::UINT id) {
    // A period typed in the wizard brought its own kind and count (the switch is off then).
    if (id == kCmdMultiPeriod && MultiPeriodPromptSwitch != 0 &&
        GetFrameWindowFactory().RunMultiPeriodInput() != ui::IDOK)
        return;
    if (PageView* view = GetActivePageView()) view->OnPeriodEntry(int(id - kCmdPeriodBase));
}

namespace {

constexpr int kIndicatorChartsPage = 10091;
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
