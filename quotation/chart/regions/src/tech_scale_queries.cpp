// What the view and its tools ask of the technical-analysis region's scales: the per-cent range
// of the main pane and the bar under a point.
#include "regions/tech_analysis.h"

#include <algorithm>
#include <cstdlib>

#include "figures/analysis_object.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"

namespace {

constexpr double kDefaultPercentTop = 50.0;
constexpr double kDefaultPercentBottom = -50.0;
// Marks a bound that no figure has supplied yet. It is assigned and compared as the same constant,
// so the exact == test on a double is sound.
constexpr double kNoPercent = -2147483648.0;

}  // namespace

// Returns 0 with the default range of 50 to -50 when the main pane cannot carry per-cent labels or
// the first pane has no members. Otherwise it returns 1 and the two fields hold the widest range
// found, or kNoPercent if no figure supplied one.
int CCutTechAnalysis::CalcPercentScale() {
    percentTop_ = kDefaultPercentTop;
    percentBottom_ = kDefaultPercentBottom;
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (!main || (main->Scale()->GetStyle() & kScalePlainLabels) || panes_.empty() ||
        panes_.front()->MemberIds().empty())
        return 0;
    percentTop_ = percentBottom_ = kNoPercent;
    ForEachFigureOfPane(panes_.front().get(), [this](CDrawTechKLine* figure) {
        if (!dynamic_cast<const CTechAnalysisKLine*>(figure->GetAnalysisObj())) return;
        double top = 0, bottom = 0;
        if (!figure->GetPercentRange(&top, &bottom)) return;
        // The first figure sets the bounds and later ones can only widen them: ranges 3 to -2 and
        // 5 to -1 end as 5 to -2.
        percentTop_ = percentTop_ == kNoPercent ? top : std::max(percentTop_, top);
        percentBottom_ = percentBottom_ == kNoPercent ? bottom : std::min(percentBottom_, bottom);
    });
    return 1;
}

// Returns 1 even when no bar is hit. The record is reset first, so the bar then keeps its default
// value while instrument, cursor value and period are still filled.
int CCutTechAnalysis::GetHitDayData(int x, int y, HitDayRecord* out) const {
    if (!out) return 0;
    *out = HitDayRecord();
    if (x > 0 && y > 0 && current_)
        if (CDrawTechKLine* main = FindFigure(kMainPaneId)) {
            const int index = main->HitTestValue(x, y, 0);
            if (index >= 0 && size_t(index) < current_->working.size())
                out->bar = current_->working[size_t(index)];
        }
    if (const StockUserInfo* instrument = GetStock()) out->instrument = *instrument;
    out->cursorValue = std::atof(cursorValueText_.c_str());
    out->period = period_;
    return 1;
}
