// The moving cost distribution of the cursor bar, shown by the cost-distribution panel of the
// page the technical-analysis region is on.
#include "regions/tech_analysis.h"

#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "figures/cost_distribution.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "regions/right_panels.h"

namespace {

// Chart option: the panel keeps the data it was given.
constexpr uint64_t kOptionCostKeepsData = 0x200000;

// The panel is its user-defined region's figure. The panel's id 40008 lies below the fixed-id
// band, so it is refused once the process has made that many objects: the region is found by its
// kind first and by the id only where a figure carries it.
CDrawTechKLine* FindCostFigure(CQXBase* object, int depth) {
    if (!object) return nullptr;
    if (auto* panels = dynamic_cast<CCutRUserDefine*>(object); panels && panels->GetFigure())
        return panels->GetFigure();
    if (object->GetId() == kPanelCostDistribution) return dynamic_cast<CDrawTechKLine*>(object);
    if (depth == 0) return nullptr;
    for (int16_t i = 0; CQXBase* child = object->GetChildAt(i); ++i)
        if (CDrawTechKLine* found = FindCostFigure(child, depth - 1)) return found;
    return nullptr;
}

// The panel the page frame remembers: a page that hosts tables shows its right panels in a
// view of their own.
CDrawTechKLine* RememberedCostPanel(CQXView* view) {
    CQXBaseMainFrame* frame = GetBaseMainFrame(view);
    return frame ? dynamic_cast<CDrawTechKLine*>(frame->GetCostFigure()) : nullptr;
}

// The cost-distribution panel among the page's objects and the panels they hold.
CDrawTechKLine* FindCostPanel(CQXView* view) {
    if (!view || view->CanHostTable()) return RememberedCostPanel(view);
    constexpr int kPanelDepth = 4;
    for (CQXBase* object : view->GetObjectList())
        if (CDrawTechKLine* found = FindCostFigure(object, kPanelDepth)) return found;
    return FindCostFigure(view->GetRightManager(), kPanelDepth);
}

}  // namespace

int CCutTechAnalysis::UpdateCostDistribution(AnalisysObjData* record, int index) {
    CDrawTechKLine* panel = FindCostPanel(view_);
    // Other periods keep the distribution of the day chart; the panel only repaints.
    if (period_ != kPeriodDayBars) {
        if (panel && view_) view_->InvalidateObject(panel);
        return 0;
    }
    CostDistributionResult& result = GetCostDistributionResult();
    if (!record) record = instruments_.empty() ? nullptr : instruments_[0].get();
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (!record || !main || !GetBaseMainFrame(view_)) {
        result.valid = 0;
        return 0;
    }
    const int count = int(record->working.size());
    if (index == -1) index = cursor_;
    if (index < 0 || index >= count) index = count - 1;
    if (!panel) return 0;
    KLineDataHolder* holder = record == instruments_[0].get() ? &holder_ : &record->holder;
    if (!(GetPublicData()->chartOptions & kOptionCostKeepsData)) panel->SetDataHolder(holder);
    main->Scale()->CalcCostDistribution(panel->GetDataHolder() ? panel->GetDataHolder() : holder,
                                        &result, index);
    if (result.valid && view_) view_->InvalidateObject(panel);
    return result.valid ? 1 : 0;
}

void CCutTechAnalysis::ReleaseCostPanel() {
    // The page's panel and the one the frame remembers: neither may keep reading freed bars.
    for (CDrawTechKLine* panel : {FindCostPanel(view_), RememberedCostPanel(view_)}) {
        if (!panel || !panel->GetDataHolder()) continue;
        for (const auto& record : instruments_)
            if (panel->GetDataHolder() == &record->holder) panel->SetDataHolder(nullptr);
        if (panel->GetDataHolder() == &holder_) panel->SetDataHolder(nullptr);
    }
}
