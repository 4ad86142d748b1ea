#include "pages/multi_panes.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "pages/cut_page.h"
#include "pages/cut_page_host.h"
#include "pages/page_cells.h"
#include "pages/page_table_window.h"
#include "pages/page_templates.h"
#include "pages/quick_actions.h"
#include "common/stock_manager.h"
#include "formula/data_host.h"
#include "pages/page_chart_region.h"
#include "qdata/qx_disk.h"
#include "regions/stock_trend.h"

namespace {

// The intraday trend's parameter on a multi-day page.
constexpr int32_t kTrendParameter = 48;

bool SameCode(const StockUserInfo* record, const CodeInfo& code) {
    return record && std::memcmp(record->codeInfo.code, code.code, sizeof code.code) == 0;
}

// The pane shows the request in the region of its kind (a pane showing a chart of that kind
// already takes the request).
bool ShowPane(CViewCutPage* cell, const StockSourceItem& request, PageRegionFactory& regions) {
    if (!cell) return false;
    const uint32_t viewType = ViewTypeOfKind(request.word);
    if (cell->GetRegion() && cell->GetViewType() == viewType) {
        cell->ShowStockPage(request, false);
        return true;
    }
    if (!cell->IsEmptyLeaf()) return false;
    std::unique_ptr<PageRegion> region = regions.MakeRegion(viewType, request);
    return region && cell->ShowChart(viewType, request, std::move(region));
}

// The market's current trading date, 0 when its bourse is not known.
int32_t MarketTradeDate(const CodeInfo& code) {
    CQXBourseInfo* bourse = GetMarketBourseInfo(code.marketType);
    return bourse ? int32_t(bourse->image.tradeDate) : 0;
}

// A multi-day pane: today's trend or a past day's, its scale by its column.
void ShowDayPane(CViewCutPage* cell, int32_t date, const ScaleBits& scale) {
    PageRegion* region = cell->GetRegion();
    if (!region) return;
    // A past day is a historical trend: it keeps its day and asks for that day's data.
    region->ModifyRegionStyle(kTrendStyleMultiDay | scale.set | (date > 0 ? kTrendStyleHistory : 0),
                              scale.clear);
    if (auto* chart = dynamic_cast<PageChartRegion*>(region))
        if (auto* trend = dynamic_cast<CCutStockTrend*>(chart->Region())) trend->SetHistoryDate(date);
}

}  // namespace

std::vector<int32_t> StoredTradingDates(const CodeInfo& code) {
    std::vector<int32_t> dates;
    CQXDisk* store = GetDiskStore();
    if (!store) return dates;
    QuoteRequest request;
    request.head.code = code;
    request.code = code;
    for (const StoredStockDay& day : store->ReadDayBars(reinterpret_cast<const char*>(&request), sizeof request))
        dates.push_back(int32_t(day.date));
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

std::vector<CViewCutPage*> FillMultiPanes(const std::vector<CViewCutPage*>& cells,
                                          MultiCombination& state, const StockSourceItem& request,
                                          const std::vector<StockUserInfo*>& list,
                                          PageRegionFactory& regions, int (*nextPeriod)(int),
                                          int columns, TradingDates tradingDates) {
    std::vector<CViewCutPage*> panes;
    if (cells.empty()) return panes;
    StockSourceItem pane = request;
    switch (state.Mode()) {
        case kMultiInstruments: {
            if (list.empty()) return panes;
            int start = 0;
            if (!request.code.IsEmpty())
                for (size_t i = 0; i < list.size(); ++i)
                    if (SameCode(list[i], request.code)) {
                        start = int(i);
                        break;
                    }
            state.SetStocks(list, start);
            const PaneRequest kind = MultiInstrumentRequest(request.word, request.kind);
            pane.word = kind.kind;
            pane.kind = kind.parameter;
            // Spare panes stay empty when the list is shorter than the grid.
            for (size_t k = 0; k < cells.size() && k < list.size(); ++k) {
                const StockUserInfo* shown = state.GetStockAt(int(k) + start);
                if (!shown) continue;
                pane.code = shown->codeInfo;
                if (ShowPane(cells[k], pane, regions)) panes.push_back(cells[k]);
            }
            break;
        }
        case kMultiPeriods: {
            state.SetStocks(list, 0);
            const std::vector<PaneRequest> kinds = MultiPeriodRequests(int(cells.size()), nextPeriod);
            for (size_t k = 0; k < cells.size(); ++k) {
                pane.word = kinds[k].kind;
                pane.kind = kinds[k].parameter;
                if (ShowPane(cells[k], pane, regions)) panes.push_back(cells[k]);
            }
            break;
        }
        case kMultiDays: {
            state.SetStocks({}, 0);
            if (request.code.IsEmpty()) return panes;
            pane.word = kKindTrend;
            pane.kind = kTrendParameter;
            const std::vector<int32_t> dates = tradingDates ? tradingDates(request.code) : std::vector<int32_t>();
            const int32_t today = MarketTradeDate(request.code);
            const int count = int(cells.size());
            const int cols = std::clamp(columns, 1, count);
            for (int k = 0; k < count; ++k) {
                // A day the store does not hold leaves its pane empty rather than showing today.
                const std::optional<int32_t> date = MultiDayDate(k - count + 1, dates, today);
                if (!date || !ShowPane(cells[size_t(k)], pane, regions)) continue;
                ShowDayPane(cells[size_t(k)], *date, MultiDayScaleBits(k % cols, cols));
                panes.push_back(cells[size_t(k)]);
            }
            break;
        }
        default:
            break;
    }
    return panes;
}

std::vector<StockUserInfo*> MarketInstrumentList(const StockSourceItem& request) {
    std::vector<StockUserInfo*> list;
    CQXBaseMainFrame* frame = GetBaseMainFrame(nullptr);
    if (!frame) return list;
    int count = 0, position = -1;
    frame->GetStockList(&request, &count, &list, &position);
    return list;
}

namespace {

int NextPeriodKind(int period) { return StepPeriodKind(period, true); }

}  // namespace

int ShowMultiCombination(CViewCutPage& from, unsigned command) {
    const int32_t mode = command == unsigned(kMultiPeriodsCommand)      ? kMultiPeriods
                         : command == unsigned(kMultiInstrumentsCommand) ? kMultiInstruments
                                                                        : kMultiNone;
    if (mode == kMultiNone) return 0;
    const StockSourceItem request = from.GetPageParam();
    CViewCutPage* opened = from.GetHost()->OpenPage(kMultiPageId, 0, nullptr);
    CViewCutPage* page = opened ? opened->GetTopCutPage() : nullptr;
    if (!page) return 0;
    std::vector<CViewCutPage*> cells;
    if (page->GetSplitter()) {
        // A combination page shown before takes the new request in the panes it has.
        for (CViewCutPage* pane : page->RebuildPaneList())
            if (!pane->GetSplitter()) cells.push_back(pane);
    } else {
        page->ClearPage();
        cells = page->BuildMultiPage(ui::UINT(command));
    }
    MultiCombination state(mode);
    const std::vector<CViewCutPage*> panes = FillMultiPanes(
        cells, state, request, MarketInstrumentList(request), GetPageContent(), NextPeriodKind);
    if (!panes.empty()) page->GetHost()->RequestPageData(page);
    return int(panes.size());
}

void CViewCutPage::OnMultiCombinationCommand(ui::UINT id) { ShowMultiCombination(*this, id); }
