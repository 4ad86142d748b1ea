// Small pages (page kind 2, or a page object styled compact): they show short menus and the
// right-bottom panels neither ask for data nor follow page kinds there.
#pragma once

#include "chart/chart_view.h"

inline constexpr uint32_t kPageStyleCompactBits = 0x1000000;

inline bool IsCompactView(CQXView* view) {
    if (!view) return false;
    if (view->PageObjectTestStyle(kPageStyleCompactBits)) return true;
    const StockSourceItem* page = view->GetPageParam();
    return page && page->word == 2;
}
