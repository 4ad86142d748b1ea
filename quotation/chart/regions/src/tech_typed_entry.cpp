// A name typed into the keyboard wizard and entered on the K-line: an indicator of that name
// goes into its pane; nothing typed on a day chart answers that the day's intraday chart is
// asked for (the cursor bar's day when it is not the trading date).
#include "regions/tech_analysis.h"

#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "common/stock_manager.h"
#include "figures/analysis_object.h"
#include "figures/tech_kline.h"
#include "formula/expression.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"

namespace {

// The formula table of the technical indicators.
constexpr int kTechnicalFormula = 1;
// The formula flag of an indicator drawn over the main K-line.
constexpr int32_t kFormulaOnMainChart = 8;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

int CCutTechAnalysis::RunTypedEntry(const std::string& typed, bool lastBar, CQXView* view) {
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (!main || !current_) return kTypedEntryNotTaken;
    const std::string text = Trimmed(typed);
    const bool dayBars = period_ >= kPeriodDayBars && period_ <= kPeriodMulti;
    if (dayBars && (text.empty() || lastBar)) {
        const int count = int(current_->working.size());
        if (count == 0) return lastBar ? kTypedEntryTaken : kTypedEntryNotTaken;
        const int chosen = lastBar ? count - 1 : cursor_;
        const CQXBourseInfo* bourse =
            GetStock() ? GetMarketBourseInfo(GetStock()->codeInfo.marketType) : nullptr;
        if (chosen >= 0 && chosen < count - 1 && bourse &&
            current_->working[size_t(chosen)].date != uint32_t(bourse->image.tradeDate)) {
            openedDay_ = int32_t(current_->working[size_t(chosen)].date);
            dayReview_.day = openedDay_;
            dayReview_.instrument = GetStock();
            dayReview_.cursor = chosen;
            // The page shows the day in the history window.
            if (CQXView* v = view ? view : view_) v->SendViewMessage(kViewMessageDayReview, &dayReview_);
        }
        return kTypedEntryDayTrend;
    }
    if (text.empty()) return kTypedEntryNotTaken;
    CExpression* formula = GetPublicData()->FindExpValue(text, kTechnicalFormula);
    // Without a formula only the built-in chart kinds have a name.
    std::unique_ptr<CTechAnalysisObj> indicator = CreateAnalysisObject(formula ? formula->GetName() : text, formula == nullptr);
    if (!indicator) return kTypedEntryNotTaken;
    if (formula) indicator->BindToEntry(formula);
    CDrawTechKLine* target = formula && formula->TestFlag(kFormulaOnMainChart) ? main : nullptr;
    return AddIndicator(std::move(indicator), view ? view : view_, target) ? kTypedEntryTaken
                                                                           : kTypedEntryNotTaken;
}

int CCutTechAnalysis::RunEnterKey(unsigned repeat, unsigned flags, CQXView* view) {
    if (!FindFigure(kMainPaneId) || !current_) return 0;
    if (ui::GetKeyState(ui::VK_SHIFT) < 0) {
        CQXBaseMainFrame* frame = GetBaseMainFrame(view ? view : view_);
        if (frame && frame->GetFrameHwnd())
            ui::SendMessage(frame->GetFrameHwnd(), ui::WM_COMMAND, kCmdTechShiftEnter, 0);
        return 1;
    }
    if (ui::GetKeyState(ui::VK_CONTROL) < 0) return 2;
    // Both further words 13: the form that chooses the last bar.
    const bool lastBar = repeat == kKeyEnter && flags == kKeyEnter;
    return RunTypedEntry(std::string(), lastBar, view);
}
