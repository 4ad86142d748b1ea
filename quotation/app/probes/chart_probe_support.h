// Test only: what the chart probes look up in the running program: the first page's quote table
// once it shows prices, and the region of the active page frame's chart cell.
#pragma once

#include "common/stock_user_info.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/page_template.h"
#include "shell/main_frame.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/test_driver.h"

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

// As a user: row `row` of the active frame's quote table is clicked into focus, then Enter. Null
// until the row shows a price (after `settleMs` of pumping, when given); else the row's instrument,
// with the table's frame in *table.
inline StockUserInfo* EnterOnPricedRow(int row, CChildFrame** table, int settleMs = 0) {
    auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    CQXGridTable* grid = PricedTable(frame, row);
    if (!grid) return nullptr;
    if (settleMs > 0) ui::test::PumpUntilIdle(settleMs);
    StockUserInfo* chosen = grid->GetRowStock(row);
    if (!chosen) return nullptr;
    *table = frame;
    grid->SetFocusCell(row, 1);
    ui::SetFocus(grid->m_hWnd);
    ui::test::KeyPress(ui::VK_RETURN);
    return chosen;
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
