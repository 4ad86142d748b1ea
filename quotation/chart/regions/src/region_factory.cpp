#include "regions/region_factory.h"

#include "regions/gann_region.h"
#include "regions/market_index_groups.h"
#include "regions/market_index_indicator.h"
#include "regions/market_index_trend.h"
#include "regions/right_panels.h"
#include "regions/star_field_region.h"
#include "regions/stock_trend.h"
#include "regions/tech_analysis.h"

CCutBase* ChartRegionFactory::CreateRegion(const RegionRequest& r) {
    switch (r.kind) {
    case RegionKind::TechAnalysis:
        // The page packs the pane count into the mode byte; the saved byte and the display
        // mode of special pages are not passed yet.
        return new CCutTechAnalysis(ui::Rect(), r.view, r.instrument, r.mode, r.period, 0, 0);
    case RegionKind::Trend:
        // The lower pane the page's parameter keeps in its mode byte.
        return new CCutStockTrend(ui::Rect(), r.view, r.instrument, uint32_t(r.mode),
                                  r.source ? TrendPane(char(r.source->kind & 0xFF)) : TrendPane::Volume);
    case RegionKind::IndexTrend:
        return new CCutMajorIndexTrend(r.view, r.instrument, r.flag);
    case RegionKind::IndexAdl:
        return new CCutMajorIndexADLBBI(r.view, r.instrument, r.flag);
    case RegionKind::MulIndex:
        return new CCutMulIndex(r.view, r.instrument);
    case RegionKind::IndexCompare:
        return new CCutSHSZIndex(r.view);
    case RegionKind::RightManager:
        return new CCutRMainManager(r.layoutKind, r.instrument, r.view);
    case RegionKind::StarField: {
        auto* stars = new CCutStarField(r.view);
        stars->LoadCategory(r.source);
        return stars;
    }
    case RegionKind::Gann:
        return new CCutGannAnalysis(r.view, r.instrument);
    default:
        return nullptr;
    }
}

void InstallChartRegions() {
    static ChartRegionFactory factory;
    SetRegionFactory(&factory);
}
