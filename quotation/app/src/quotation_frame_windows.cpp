// The frame windows' factory of the program: the history window's content is the pages'; the
// alarm list window with its settings sheet, the broker seat list, the feedback dialog, the
// settings sheet, the prompt, the text input, the index-bar settings, the star chart's axes, the
// multi-period input, the block dialogs and the frame's instrument selection are the dialogs'.
#include "app/quotation_frame_windows.h"

#include "dialogs/alarm_server_openers.h"
#include "dialogs/block_dialogs.h"
#include "dialogs/field_list_dialog.h"
#include "dialogs/index_bar_dialog.h"
#include "dialogs/period_inputs.h"
#include "dialogs/settings_dialogs.h"
#include "dialogs/system_settings_sheet.h"
#include "frame/frame_windows.h"
#include "pages/history_review_page.h"

namespace quotation {

namespace {

class QuotationFrameWindows : public FrameWindowFactory {
  public:
    // The history window shows a page of the pages.
    std::unique_ptr<HistoryReviewContent> MakeHistoryReviewContent() override {
        return std::make_unique<HistoryReviewPage>();
    }
    // The alarm list window, its settings sheet and its popup flag; the broker seat list; the
    // feedback dialog.
    ui::Window* MakeAlarmListWindow(ui::Window* parent, ui::Window** slot) override {
        return quote_dialogs::MakeAlarmListWindow(parent, slot);
    }
    int RunAlarmSettingsSheet(ui::Window* parent, ui::Window* alarmWindow) override {
        return quote_dialogs::RunAlarmSettingsSheet(parent, alarmWindow);
    }
    bool AlarmPopsUpOnTrigger() override { return quote_dialogs::AlarmPopsUpOnTrigger(); }
    std::unique_ptr<BrokerListWindow> MakeBrokerListWindow(ui::Window* parent) override {
        return quote_dialogs::MakeBrokerListWindow(parent);
    }
    int RunFeedback(const std::string& leadingText) override { return quote_dialogs::RunFeedback(leadingText); }
    // The block manager, the block calculation and batch dialogs, the blocks of an instrument,
    // the range selection and the frame's instrument selection (dialogs/block_dialogs.h).
    int RunBlockManager(ui::Window* parent, int mode) override { return RunBlockManagerDialog(parent, mode); }
    int RunIncludedStocks(ui::Window* asking, int mode) override { return RunIncludedStocksDialog(asking, mode); }
    std::unique_ptr<BlockIncludeDialog> MakeBlockIncludeDialog(ui::Window* parent) override {
        return MakeBlockIncludeDialogWindow(parent);
    }
    int RunBlockCalculation() override { return RunBlockCalculationDialog(); }
    int RunBlockBatch() override { return RunBlockBatchDialog(); }
    int RunInstrumentSelection(ui::Window* frame, uint16_t mode, uint16_t marketFilter) override {
        return RunFrameInstrumentSelection(frame, mode, marketFilter);
    }
    // The notice window, the text input, the system settings, the index bar, the star chart's
    // axes and the multi-period input.
    std::unique_ptr<PromptWindow> MakePromptWindow(const std::string& text) override {
        return MakeNoticePromptWindow(text);
    }
    int RunPublicInput(const PublicInputRequest& request, std::string* text) override {
        return RunPublicInputDialog(request, text);
    }
    int RunSystemSettingsSheet(ui::Window* owner, int firstPage) override {
        return ::RunSystemSettingsSheet(owner, firstPage);
    }
    int RunIndexBarDialog(ui::Window* parent) override { return ::RunIndexBarDialog(parent); }
    int RunStarFieldOptions(ui::Window* parent) override { return ::RunStarFieldOptions(parent); }
    int RunRankingItems(ui::Window* parent) override { return ::RunRankingItems(parent); }
    int RunMultiPeriodInput() override {
        CInputMultiPeriod dialog;
        return dialog.DoModal();
    }
};

}  // namespace

std::unique_ptr<FrameWindowFactory> MakeQuotationFrameWindows() { return std::make_unique<QuotationFrameWindows>(); }

}  // namespace quotation
