/*
 * Carries the region's state to and from a saved page. Writing gathers the period, zoom level and
 * each pane's indicator names. Opening runs the ordinary constructor first, then rebuilds the
 * panes from those names and sets the period last.
 */
#include "regions/tech_analysis.h"

#include "figures/analysis_object.h"
#include "figures/graphics.h"
#include "figures/tech_kline.h"
#include "formula/expression.h"

CCutTechAnalysis::CCutTechAnalysis(const ui::Rect& rect, CQXView* view,
                                   const StockUserInfo* instrument, const TechPageInfo& saved)
    : CCutTechAnalysis(rect, view, instrument, 3, saved.period, saved.savedByte, 0) {
    // A page without a single named figure keeps the state the other constructor left.
    if (!saved.PaneNames().empty()) InitFromPage(saved, instrument);
}

void CCutTechAnalysis::WritePageInfo(TechPageInfo* out, bool loading) const {
    if (!out || loading) return;
    TechPageInfo info;
    info.savedByte = savedByte_;
    info.period = period_;
    info.periodName = periodName_;
    info.zoomLevel = zoomLevel_;
    for (const auto& pane : panes_) {
        std::vector<PageInfoFigure> figures;
        for (uint32_t id : pane->MemberIds()) {
            const CDrawTechKLine* figure = FindFigure(id);
            const CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
            if (!indicator) continue;
            const CExpression* formula = indicator->GetFormulaEntry();
            // A figure without a formula entry is stored with type 1.
            figures.push_back({IndicatorNameOf(figure), int32_t(formula ? formula->GetKind() : 1)});
        }
        info.panes.push_back(std::move(figures));
    }
    *out = std::move(info);
}

void CCutTechAnalysis::InitFromPage(const TechPageInfo& saved, const StockUserInfo* instrument) {
    displayMode_ = 0;
    invertedPrices_ = 0;
    SetState(1);
    savedByte_ = saved.savedByte;
    periodName_ = saved.periodName;
    // The panes are built under a period from 1 to 9: a stored 10 gives kPeriodDayBars here, until
    // SetPeriod receives the 10 itself.
    period_ = saved.period >= 1 && saved.period <= 9 ? saved.period : kPeriodDayBars;
    SetPaneLayout(0, saved.PaneNames());
    // The stored period as it is: a stored 10 is the 180-minute period.
    SetPeriod(saved.period, instrument ? instrument : GetStock(), view_, 0);
}
