/*
 * Supplies the calculator, ranking, cost, progress and memo windows and passes the remaining
 * requests to another factory that it wraps. WithCalculatorWindows takes ownership of that factory
 * and returns the combined one, so callers see a single FrameWindowFactory. Modal dialogs live for
 * the length of one call, while the memo browser is shared between calls through g_memoBrowser.
 */
#include "dialogs/calculator_windows.h"

#include "dialogs/cost_distribution_dialog.h"
#include "dialogs/floating_profit_dialog.h"
#include "dialogs/futures_calculator.h"
#include "dialogs/invest_calculator.h"
#include "dialogs/memo_browser.h"
#include "dialogs/period_ranking_dialog.h"
#include "dialogs/progress_dialog.h"
#include "formula/select_calc_param.h"
#include "frame/page_windows.h"

namespace {

// The memo browser while it lives; it clears this when its window goes.
ui::Window* g_memoBrowser = nullptr;

// A window request is either answered here or forwarded unchanged to others_. FrameWindowFactory
// is a concrete class, so a new virtual method that is not forwarded here would silently use the
// base behaviour and never reach the wrapped factory.
class CalculatorWindows : public FrameWindowFactory {
  public:
    // A null argument is replaced by a plain FrameWindowFactory, so the forwarding methods need no
    // null check.
    explicit CalculatorWindows(std::unique_ptr<FrameWindowFactory> others)
        : others_(others ? std::move(others) : std::make_unique<FrameWindowFactory>()) {}

    // ---- this module's windows
    std::unique_ptr<ProgressWindow> MakeProgressWindow(ProgressSlot slot, int kind, ui::Window* parent) override {
        return MakeProgressDialogWindow(slot, kind, parent);
    }
    // An object whose window could not be created is deleted here, so the caller receives either a
    // calculator with a window or null.
    ui::Window* MakeInvestCalculator(ui::Window* parent, ui::Window** slot) override {
        auto* calculator = new CDlgInvestCalc(parent, slot);
        if (!calculator->m_hWnd) {
            delete calculator;
            return nullptr;
        }
        return calculator;
    }
    // The temporary dialog object lasts until DoModal returns, and its result goes straight back
    // to the caller.
    int RunFuturesCalculator() override { return CDlgFuturesCalc().DoModal(); }
    int RunFloatingProfitCalculator() override { return CWpxYKCalcDlg().DoModal(); }
    int RunPhaseSort(ui::Window* parent) override { return CPhaseSortItem(parent).DoModal(); }
    int RunCostDistributionSettings() override { return CMoveCostDlg().DoModal(); }
    // Dates and ranges are handed over before DoModal, because that call does not return until the
    // dialog closes. Without prepared ranges, SetRanges is not called and the dialog keeps what it
    // has.
    int RunPreparedPhaseSort(ui::Window* parent, const PhaseSortPreparation& prepared) override {
        CPhaseSortItem dialog(parent);
        dialog.SetDates(prepared.startDate, prepared.endDate);
        if (prepared.ranges) {
            std::vector<PhaseSortRange> ranges;
            for (const StockArea& area : *prepared.ranges) ranges.push_back({area.name, area.kind});
            dialog.SetRanges(std::move(ranges));
        }
        return dialog.DoModal();
    }
    // Keeps one browser at a time: a later call reuses it, switches it to the new instrument and
    // shows it. The parent matters just for the call that creates the window. Returns false when
    // creation fails.
    bool ShowMemoBrowser(ui::Window* parent, const CodeInfo* code) override {
        if (!g_memoBrowser) {
            auto* browser = new CMemoInfoDataBrowseDlg(parent, &g_memoBrowser);
            if (!browser->m_hWnd) {
                delete browser;
                return false;
            }
            // Stored after the window check, so a failed browser that was just deleted is not kept
            // for the next call.
            g_memoBrowser = browser;
        }
        // The cast holds because this method stores nothing but a CMemoInfoDataBrowseDlg in the
        // pointer.
        static_cast<CMemoInfoDataBrowseDlg*>(g_memoBrowser)->SetInstrument(code);
        // A minimised window needs SW_RESTORE, as SW_SHOW would leave it minimised.
        g_memoBrowser->ShowWindow(g_memoBrowser->IsIconic() ? ui::SW_RESTORE : ui::SW_SHOW);
        return true;
    }

    // ---- the others'
    ui::Window* MakeAlarmListWindow(ui::Window* parent, ui::Window** slot) override {
        return others_->MakeAlarmListWindow(parent, slot);
    }
    int RunAlarmSettingsSheet(ui::Window* parent, ui::Window* alarmWindow) override {
        return others_->RunAlarmSettingsSheet(parent, alarmWindow);
    }
    bool AlarmPopsUpOnTrigger() override { return others_->AlarmPopsUpOnTrigger(); }
    std::unique_ptr<PromptWindow> MakePromptWindow(const std::string& text) override {
        return others_->MakePromptWindow(text);
    }
    int RunIndexBarDialog(ui::Window* parent) override { return others_->RunIndexBarDialog(parent); }
    int RunSystemSettingsSheet(ui::Window* owner, int firstPage) override {
        return others_->RunSystemSettingsSheet(owner, firstPage);
    }
    int RunBlockManager(ui::Window* parent, int mode) override { return others_->RunBlockManager(parent, mode); }
    int RunIncludedStocks(ui::Window* asking, int mode) override { return others_->RunIncludedStocks(asking, mode); }
    std::unique_ptr<BlockIncludeDialog> MakeBlockIncludeDialog(ui::Window* parent) override {
        return others_->MakeBlockIncludeDialog(parent);
    }
    int RunPublicInput(const PublicInputRequest& request, std::string* text) override {
        return others_->RunPublicInput(request, text);
    }
    int RunDataServerSettings() override { return others_->RunDataServerSettings(); }
    std::unique_ptr<BrokerListWindow> MakeBrokerListWindow(ui::Window* parent) override {
        return others_->MakeBrokerListWindow(parent);
    }
    int RunMultiPeriodInput() override { return others_->RunMultiPeriodInput(); }
    int RunFeedback(const std::string& leadingText) override { return others_->RunFeedback(leadingText); }
    int RunBlockCalculation() override { return others_->RunBlockCalculation(); }
    int RunStarFieldOptions(ui::Window* parent) override { return others_->RunStarFieldOptions(parent); }
    int RunBlockBatch() override { return others_->RunBlockBatch(); }
    int RunInstrumentSelection(ui::Window* frame, uint16_t mode, uint16_t marketFilter) override {
        return others_->RunInstrumentSelection(frame, mode, marketFilter);
    }
    int RunRankingItems(ui::Window* parent) override { return others_->RunRankingItems(parent); }
    std::unique_ptr<HistoryReviewContent> MakeHistoryReviewContent() override {
        return others_->MakeHistoryReviewContent();
    }

  private:
    // Set by the constructor and never null afterwards.
    std::unique_ptr<FrameWindowFactory> others_;
};

}  // namespace

// The result is itself a factory, so it can be wrapped again by another one of the same kind.
std::unique_ptr<FrameWindowFactory> WithCalculatorWindows(std::unique_ptr<FrameWindowFactory> others) {
    return std::make_unique<CalculatorWindows>(std::move(others));
}
