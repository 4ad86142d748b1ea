// What the right-side panels ask of the page they sit on.
#pragma once

#include "chart/chart_view.h"
#include "regions/stock_trend.h"

inline bool HasPageKind(CQXView* view, int kind) {
    const StockSourceItem* page = view ? view->GetPageParam() : nullptr;
    return page && page->word == kind;
}

// A page whose top region is an intraday trend of a past day.
inline bool IsHistoryPage(CQXView* view) {
    auto* trend = view ? dynamic_cast<CCutStockTrend*>(view->GetPageObject()) : nullptr;
    return trend && trend->IsHistorical();
}
