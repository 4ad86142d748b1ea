// Test only: what the chart probes look up in the running program: the first page's quote table
// once it shows prices, and the region of the active page frame's chart cell.
#pragma once

#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/page_template.h"
#include "shell/main_frame.h"

namespace chart_probe {

inline constexpr int kLastPriceColumn = 10049;

// The frame's quote table when its row `row` shows a last price.
inline CQXGridTable* PricedTable(CChildFrame* frame, int row) {
    CViewCutPage* page = frame ? frame->GetPagePane() : nullptr;
    PageTable* cell = page ? page->GetTable() : nullptr;
    auto* table = cell ? dynamic_cast<CQXGridTable*>(cell->GetWindow()) : nullptr;
    if (!table || table->GetRowCount() <= row) return nullptr;
    const int last = table->FindColumnIndex(kLastPriceColumn);
    return last >= 0 && !table->GetItemText(row, last).empty() ? table : nullptr;
}

// The region of the active page frame's chart cell when it is a region of type T with an
// instrument; the frame of the quote table (`table`) does not count.
template <typename T>
T* ShownRegion(CChildFrame* table, CChildFrame** shownIn = nullptr) {
    auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    if (!frame || frame == table || !frame->GetPagePane()) return nullptr;
    CViewCutPage* cell = FindChartCell(*frame->GetPagePane());
    PageChartRegion* chart = cell ? GetChartRegion(*cell) : nullptr;
    auto* region = chart ? dynamic_cast<T*>(chart->Region()) : nullptr;
    if (!region || !region->GetStock()) return nullptr;
    if (shownIn) *shownIn = frame;
    return region;
}

}  // namespace chart_probe
