/*
 * Gives the cells of a split page their charts by combination mode: successive instruments, one
 * instrument at several periods, one request repeated, or one instrument on several days. Opening
 * a page, paging with keys and restoring a saved page prepare a request, an instrument list and a
 * column count, then hand them to FillMultiPanes, which varies a copy of the request from cell to
 * cell. The page keeps a MultiPageState with mode, request and columns, from which the key handler
 * works out the next fill. The mode must be set before filling, because it picks the branch.
 * Ranking pages share that state but are restored through FillRankingPanes.
 */
#include "pages/multi_panes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "chart/chart_view.h"
#include "chart/display_names.h"
#include "chart/frame_host.h"
#include "pages/cut_page.h"
#include "pages/cut_page_host.h"
#include "pages/page_cells.h"
#include "pages/page_table_window.h"
#include "pages/page_templates.h"
#include "pages/quick_actions.h"
#include "pages/ranking_grids.h"
#include "common/stock_manager.h"
#include "formula/data_host.h"
#include "pages/page_chart_region.h"
#include "qdata/init_packet_worker.h"
#include "qdata/qx_disk.h"
#include "regions/stock_trend.h"
#include "chart/public_data.h"
#include "ui/dc.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

// The intraday trend's parameter on a multi-day page.
constexpr int32_t kTrendParameter = 48;
// The multi-day title's colours and font of the display settings.
constexpr int16_t kTitleBackColour = 4;
constexpr int16_t kTitleTextColour = 49;
constexpr int kTitleFont = 2008;
// The market word a ranking page names "A股".
constexpr uint16_t kStockMarketA = 0x1141;
// The page kind every pane of a multi-chart page shows.
constexpr int32_t kKindMultiChart = 132;

// Compares the code bytes only, not the market type, and over the whole array, so bytes behind a
// shorter code must match too. A null record matches nothing.
bool SameCode(const StockUserInfo* record, const CodeInfo& code) {
    return record && std::memcmp(record->codeInfo.code, code.code, sizeof code.code) == 0;
}

// The pane shows the request in the region of its kind (a pane showing a chart of that kind
// already takes the request).
bool ShowPane(CViewCutPage* cell, const StockSourceItem& request, PageRegionFactory& regions) {
    if (!cell) return false;
    // The view type, not the request word, decides whether the present region can stay, so a
    // changed request of the same view type keeps its region.
    const uint32_t viewType = ViewTypeOfKind(request.word);
    if (cell->GetRegion() && cell->GetViewType() == viewType) {
        cell->ShowStockPage(request, false);
        return true;
    }
    // A cell that neither shows this view type nor is an empty leaf is refused. Code that changes
    // a pane's kind has to clear the pane first, as StepPaneChart does.
    if (!cell->IsEmptyLeaf()) return false;
    std::unique_ptr<PageRegion> region = regions.MakeRegion(viewType, request);
    // Ownership of the region moves to the cell. If the factory returns null, the pane counts as
    // not shown.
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
    // Only a trend inside a chart region takes a day; a region of another class gets just the
    // style change. The call is not limited to past days, so a reused pane takes on its new day as
    // well.
    if (auto* chart = dynamic_cast<PageChartRegion*>(region))
        if (auto* trend = dynamic_cast<CCutStockTrend*>(chart->Region())) trend->SetHistoryDate(date);
}

}  // namespace

// The dates come back ascending and unique. Without a disk store the result is empty, the same as
// for an instrument that has no day bars.
std::vector<int32_t> StoredTradingDates(const CodeInfo& code) {
    std::vector<int32_t> dates;
    CQXDisk* store = GetDiskStore();
    if (!store) return dates;
    QuoteRequest request;
    // The instrument is set in the header and in the body, because the whole request is passed on
    // as raw bytes.
    request.head.code = code;
    request.code = code;
    for (const StoredStockDay& day : store->ReadDayBars(reinterpret_cast<const char*>(&request), sizeof request))
        dates.push_back(int32_t(day.date));
    // std::unique drops only neighbouring repeats, so the sort must come first: 5, 3, 5 becomes 3,
    // 5, 5 and then 3, 5.
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

// Returns the panes that took a chart, in cell order. Cells that could not take one are left out,
// and kMultiCharts returns none at all. The state must already have its mode; its stock list is
// replaced on the way.
std::vector<CViewCutPage*> FillMultiPanes(const std::vector<CViewCutPage*>& cells,
                                          MultiCombination& state, const StockSourceItem& request,
                                          const std::vector<StockUserInfo*>& list,
                                          PageRegionFactory& regions, int (*nextPeriod)(int),
                                          int columns, TradingDates tradingDates) {
    std::vector<CViewCutPage*> panes;
    if (cells.empty()) return panes;
    // A working copy that is changed from pane to pane, while the caller's request stays as it
    // was.
    StockSourceItem pane = request;
    switch (state.Mode()) {
        case kMultiInstruments: {
            if (list.empty()) return panes;
            // The first pane shows the requested instrument, found by its first match in the list.
            // An empty or unlisted code leaves the start at 0.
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
                // Offsets count from the requested instrument: with start 5, the third cell (k =
                // 2) asks for index 7. A null answer skips the cell, and the loop goes on.
                const StockUserInfo* shown = state.GetStockAt(int(k) + start);
                if (!shown) continue;
                pane.code = shown->codeInfo;
                if (ShowPane(cells[k], pane, regions)) panes.push_back(cells[k]);
            }
            break;
        }
        case kMultiPeriods: {
            state.SetStocks(list, 0);
            // One request per cell is expected, since the loop below indexes the result by cell
            // number without a size check.
            const std::vector<PaneRequest> kinds = MultiPeriodRequests(int(cells.size()), nextPeriod);
            for (size_t k = 0; k < cells.size(); ++k) {
                pane.word = kinds[k].kind;
                pane.kind = kinds[k].parameter;
                if (ShowPane(cells[k], pane, regions)) panes.push_back(cells[k]);
            }
            break;
        }
        case kMultiCharts:
            // Every pane shows the same request; they are no pane list and ask for nothing.
            state.SetStocks({}, 0);
            pane.word = kKindMultiChart;
            for (CViewCutPage* cell : cells) cell->ShowStockPage(pane, false);
            break;
        case kMultiDays: {
            state.SetStocks({}, 0);
            // Past days need an instrument, so without one the cells stay untouched. The stock
            // list has already been emptied by then.
            if (request.code.IsEmpty()) return panes;
            pane.word = kKindTrend;
            pane.kind = kTrendParameter;
            // Without a tradingDates callback the list is empty, and MultiDayDate has only the
            // market's current date to go by.
            const std::vector<int32_t> dates = tradingDates ? tradingDates(request.code) : std::vector<int32_t>();
            const int32_t today = MarketTradeDate(request.code);
            const int count = int(cells.size());
            // The count is at least 1, as empty cells returned earlier, so the clamp bounds are
            // valid and k % cols cannot divide by zero.
            const int cols = std::clamp(columns, 1, count);
            // Days run from oldest to newest: with six cells the offsets k - count + 1 go from -5
            // to 0, so the last cell is the current day.
            for (int k = 0; k < count; ++k) {
                // A day the store does not hold leaves its pane empty rather than showing today.
                const std::optional<int32_t> date = MultiDayDate(k - count + 1, dates, today);
                if (!date || !ShowPane(cells[size_t(k)], pane, regions)) continue;
                // The remainder is the pane's column: with 3 columns, cell 4 is in column 1. The
                // scale bits depend on that column and on the total.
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

// Returns an empty list when there is no main frame. The position the frame reports is dropped,
// since FillMultiPanes finds the start by comparing codes. The pointers are not owned by the
// caller.
std::vector<StockUserInfo*> MarketInstrumentList(const StockSourceItem& request) {
    std::vector<StockUserInfo*> list;
    CQXBaseMainFrame* frame = GetBaseMainFrame(nullptr);
    if (!frame) return list;
    int count = 0, position = -1;
    frame->GetStockList(&request, &count, &list, &position);
    return list;
}

namespace {

// Fixes the direction argument, so that the function fits the int (*)(int) parameter of
// FillMultiPanes.
int NextPeriodKind(int period) { return StepPeriodKind(period, true); }

// The columns of a grid of cells in rows: the cells of the first row share its top.
int CellColumns(const std::vector<CViewCutPage*>& cells) {
    // Needs the cells row by row, since counting stops at the first different top: tops 0, 0, 0,
    // 200, 200, 200 give 3. No cells, or a first cell without a window, count as one column.
    if (cells.empty() || !cells[0]->m_hWnd) return 1;
    ui::Rect first;
    cells[0]->GetWindowRect(&first);
    int columns = 0;
    for (CViewCutPage* cell : cells) {
        ui::Rect r;
        cell->GetWindowRect(&r);
        if (r.top != first.top) break;
        ++columns;
    }
    return std::max(columns, 1);
}

}  // namespace

// Handles the multi-period and multi-instrument commands; another command returns 0 before a page
// is opened. The result is the number of panes that took a chart.
int ShowMultiCombination(CViewCutPage& from, unsigned command) {
    const int32_t mode = command == unsigned(kMultiPeriodsCommand)      ? kMultiPeriods
                         : command == unsigned(kMultiInstrumentsCommand) ? kMultiInstruments
                                                                        : kMultiNone;
    if (mode == kMultiNone) return 0;
    // Copied before OpenPage, so the request stays what the starting pane showed even if the steps
    // below refill that pane.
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
        // A page without a splitter is not a grid yet: its content is cleared and the cells are
        // built for this command.
        page->ClearPage();
        cells = page->BuildMultiPage(ui::UINT(command));
    }
    // The state is completed before the page gets it. FillMultiPanes needs its mode and writes its
    // stock list, and the measured columns are kept for later refills.
    auto kept = std::make_unique<MultiPageState>();
    kept->state.SetMode(mode);
    kept->request = request;
    kept->columns = CellColumns(cells);
    const std::vector<CViewCutPage*> panes =
        FillMultiPanes(cells, kept->state, request, MarketInstrumentList(request), GetPageContent(),
                       NextPeriodKind, kept->columns);
    page->SetMultiPageState(std::move(kept));
    // Data is asked for last, when panes and state are in place, and not at all if no pane took a
    // chart.
    if (!panes.empty()) page->GetHost()->RequestPageData(page);
    return int(panes.size());
}

namespace {

// Panes with a splitter are mere containers; the leaves are the cells that can hold a chart.
std::vector<CViewCutPage*> CombinationCells(CViewCutPage& page) {
    std::vector<CViewCutPage*> cells;
    for (CViewCutPage* p : page.RebuildPaneList())
        if (!p->GetSplitter()) cells.push_back(p);
    return cells;
}

// The instrument a wizard entry names: the one chosen in the wizard, else the typed code or
// pinyin key; a text of one or two characters is a page's shortcut, not an instrument.
const StockUserInfo* WizardInstrument(CutPageHost& host) {
    const CodeInfo chosen = host.WizardChosen();
    // Held for the lookups in the instrument table until the function returns.
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    if (!chosen.IsEmpty()) return FindStock(&chosen, false);
    const std::string text = host.WizardText();
    if (text.size() <= 2) return nullptr;
    // The code is tried before the pinyin key, so a text that fits both names the instrument with
    // that code.
    for (int flags : {kFindByCode, kFindByPinyin})
        if (StockUserInfo* found = FindStockByCode(text.c_str(), 0, flags, false)) return found;
    return nullptr;
}

// F5 and F8 on a pane: its own trend/K-line toggle or next period; a switched pane shows its
// new request (in a region of the new kind when the kind changed). True when it switched.
bool StepPaneChart(CViewCutPage* cell, int key) {
    // Keys other than F5 step the period; the caller sends only F5 and F8 here.
    const int r = key == ui::VK_F5 ? cell->ToggleTrendKLine(cell) : cell->StepPeriodForward(cell);
    if (r != kQuickApply) return false;
    const StockSourceItem request = cell->GetPageParam();
    // The request is copied before this, since clearing comes first: ShowPane refuses a cell that
    // still holds a region of another view type.
    if (cell->GetViewType() != ViewTypeOfKind(request.word)) cell->ClearPage();
    ShowPane(cell, request, GetPageContent());
    if (cell->m_hWnd) cell->Invalidate(false);
    return true;
}

// F3, F4 and F5 on a multi-day or multi-period page go to the quote page, which first takes
// the page's instrument.
int PassKeyToQuotePage(CViewCutPage& page, const CodeInfo& code, int key) {
    CutPageHost* host = page.GetHost();
    CViewCutPage* quote = host->OpenPage(kQuotePageId, 0, nullptr);
    if (!quote) quote = host->OpenPage(kQuotePageId, 0, nullptr);
    // The result is 1 even when no quote page opens, so the key counts as handled either way.
    if (!quote) return 1;
    CViewCutPage* active = host->GetActiveCutPage(quote);
    if (!active) active = quote;
    if (!code.IsEmpty()) active->SetStock(code, 0);
    if (active->m_hWnd) active->SendMessage(ui::WM_KEYDOWN, ui::WPARAM(key), 0);
    return 1;
}

}  // namespace

// Returns 1 when the key is used up and 0 when the caller should go on with it. A branch either
// finishes the key itself or only changes the local request and falls through to the shared refill
// at the end.
int RunMultiPageKey(CViewCutPage& pane, int key, int repeat, int flags) {
    CViewCutPage* page = pane.GetTopCutPage();
    MultiPageState* kept = page->GetMultiPageState();
    if (!kept || !page->GetSplitter()) return 0;
    MultiCombination& state = kept->state;
    // In the first group the panes share one instrument, so paging replaces it. In the second the
    // panes can be zoomed, toggled or stepped together.
    const bool byInstrument = state.Mode() == kMultiDays || state.Mode() == kMultiPeriods;
    const bool paneKinds = state.Mode() == kMultiInstruments || state.Mode() == kMultiCharts;
    // A wizard result arrives as an Enter key, told from a typed one by its special repeat value
    // and zero flags.
    const bool wizard = key == ui::VK_RETURN && repeat == kWizardResultRepeat && flags == 0;
    // A working copy: kept->request takes it over only just before the refill, so a return on the
    // way does not store a half-made change.
    StockSourceItem request = kept->request;
    std::vector<StockUserInfo*> list = state.Stocks();
    std::vector<CViewCutPage*> cells = CombinationCells(*page);

    if (state.Mode() == kMultiRanking) {
        // The ranking the user works in takes the keys (its rows, its own Enter).
        PageTable* grid = pane.GetTable();
        ui::Window* window = grid ? grid->GetWindow() : nullptr;
        if (wizard || !window || !window->m_hWnd) return 0;
        // The grid window gets the focus before the key, so the keys that follow go to it
        // directly.
        window->SetFocus();
        window->SendMessage(ui::WM_KEYDOWN, ui::WPARAM(key), 0);
        return 1;
    }
    if (wizard) {
        // A multi-day or multi-period page shows the instrument typed in every pane.
        if (!byInstrument) return 0;
        const StockUserInfo* found = WizardInstrument(*page->GetHost());
        if (!found) return 0;
        request.code = found->codeInfo;
    } else if (key == ui::VK_RETURN) {
        // Enter is the pane's double click (its chart first, then the quote page).
        if (state.Mode() == kMultiRanking || &pane == page || !pane.m_hWnd) return 0;
        pane.SendMessage(ui::WM_LBUTTONDBLCLK, ui::WPARAM(ui::VK_RETURN), 0);
        return 1;
    } else if (key == ui::VK_F3 || key == ui::VK_F4 || (key == ui::VK_F5 && byInstrument)) {
        // F3 and F4 end here in the other modes. F5 does not enter this branch there and reaches
        // the toggle below.
        if (!byInstrument) return 0;
        return PassKeyToQuotePage(*page, request.code, key);
    } else if (key == ui::VK_UP || key == ui::VK_DOWN || key == ui::VK_F5 || key == ui::VK_F8) {
        // Every pane zooms, toggles or steps its period together.
        if (!paneKinds) return 0;
        for (CViewCutPage* cell : cells) {
            if (key == ui::VK_UP || key == ui::VK_DOWN) {
                if (PageRegion* region = cell->GetRegion()) region->OnKeyDown(key, repeat, flags);
                continue;
            }
            // Each switched cell overwrites the stored kind, so the last one counts. Without this,
            // the next PageDown would bring back the old kind.
            if (StepPaneChart(cell, key) && state.Mode() == kMultiInstruments) {
                // Later pages keep what the panes show now.
                kept->request.word = cell->GetPageParam().word;
                kept->request.kind = cell->GetPageParam().kind;
            }
        }
        page->GetHost()->RequestPageData(page);
        return 1;
    } else {
        // Just the paging keys go on from here; another key is left to the caller.
        if (key != ui::VK_PRIOR && key != ui::VK_NEXT && key != ui::VK_HOME && key != ui::VK_END) return 0;
        const bool forward = key == ui::VK_NEXT;
        switch (state.Mode()) {
            case kMultiInstruments: {
                // Home and End set the start directly, while the page keys rotate it by the number
                // of cells. A negative result from RotateStart ends the key as handled, without a
                // refill.
                if (key == ui::VK_HOME)
                    state.ToHome();
                else if (key == ui::VK_END)
                    state.ToEnd(int(cells.size()));
                else if (state.RotateStart(int(cells.size()), forward) < 0)
                    return 1;
                // The new start travels through the request: FillMultiPanes searches the list for
                // this code and starts its panes there.
                const StockUserInfo* first = state.GetStockAt(state.StartIndex());
                if (!first) return 1;
                request.code = first->codeInfo;
                break;
            }
            case kMultiDays:
            case kMultiPeriods: {
                if (key == ui::VK_HOME || key == ui::VK_END) return 0;
                list = MarketInstrumentList(request);
                if (list.empty()) return 1;
                ptrdiff_t at = -1;
                for (size_t i = 0; i < list.size(); ++i)
                    if (SameCode(list[i], request.code)) at = ptrdiff_t(i);
                const ptrdiff_t n = ptrdiff_t(list.size());
                // Steps by one and wraps around. With n = 5, PageUp at 0 gives (0 + 4) % 5 = 4,
                // and PageDown at 4 gives 5 % 5 = 0. Adding n - 1 avoids a negative remainder. An
                // unlisted instrument goes to the first entry.
                const ptrdiff_t next = at < 0 ? 0 : (at + (forward ? 1 : n - 1)) % n;
                request.code = list[size_t(next)]->codeInfo;
                break;
            }
            default:
                return 0;
        }
    }
    // Fetched again because the request may now name another instrument, for instance one from the
    // wizard.
    if (byInstrument) list = MarketInstrumentList(request);
    kept->request = request;
    FillMultiPanes(cells, state, request, list, GetPageContent(), NextPeriodKind, kept->columns);
    // The title names the new instrument.
    if (CombinationTitleBand(*page) && page->m_hWnd) page->Invalidate(false);
    page->GetHost()->RequestPageData(page);
    return 1;
}

std::string CombinationTitle(const MultiPageState& kept) {
    const int32_t mode = kept.state.Mode();
    if (mode != kMultiRanking) return MultiModeTitle(mode);
    const std::string market = kept.rankingMarket == kStockMarketA ? "A股" : GetMarketBlockName(kept.request.code.marketType);
    return market + MultiModeTitle(mode);
}

CombinationRecord CombinationRecordOf(const MultiPageState& kept) {
    CombinationRecord record;
    record.mode = uint32_t(kept.state.Mode());
    // The other modes store the mode alone. Here the first shown instrument is recorded in full,
    // or just the request's code when the state has no instrument at its start.
    if (record.mode == kCombinationWithInstrument) {
        if (const StockUserInfo* first = kept.state.GetStockAt(kept.state.StartIndex()))
            record.first.CopyFrom(first);
        else
            record.first.codeInfo = kept.request.code;
    }
    return record;
}

// Expects the page's panes to exist already and does nothing without cells. Unlike opening and
// paging, it does not ask for data itself.
void RestoreCombination(CViewCutPage& page, const CombinationRecord& record) {
    std::vector<CViewCutPage*> cells = CombinationCells(page);
    if (cells.empty()) return;
    // The ranking grids are made again, not read (the file names their class only).
    if (record.mode == kMultiRanking) {
        FillRankingPanes(page, cells, cells[0]->GetPageParam());
        return;
    }
    auto kept = std::make_unique<MultiPageState>();
    kept->state.SetMode(int32_t(record.mode));
    // The request is what the panes show: the first pane that names an instrument.
    kept->request = cells[0]->GetPageParam();
    // Panes without an instrument are passed over. If none has one, the first cell's request
    // stays.
    for (CViewCutPage* cell : cells)
        if (!cell->GetPageParam().code.IsEmpty()) {
            kept->request = cell->GetPageParam();
            break;
        }
    // The recorded instrument takes precedence over the one found in the panes, so the grid starts
    // where it was saved.
    if (record.mode == kCombinationWithInstrument && !record.first.codeInfo.IsEmpty())
        kept->request.code = record.first.codeInfo;
    kept->columns = CellColumns(cells);
    std::vector<StockUserInfo*> list;
    if (record.mode == kCombinationWithInstrument) list = MarketInstrumentList(kept->request);
    FillMultiPanes(cells, kept->state, kept->request, list, GetPageContent(), NextPeriodKind, kept->columns);
    page.SetMultiPageState(std::move(kept));
}

void CViewCutPage::SetMultiPageState(std::unique_ptr<MultiPageState> state) {
    // The timer goes first, because the old state that records it is destroyed by the assignment
    // below.
    if (multiState_ && multiState_->rankingTimer && m_hWnd) KillTimer(kRankingTimer);
    // The band height depends on multiState_, so it is measured before and after the change. Only
    // a difference, such as leaving multi-day mode, needs a new layout; an equal band is just
    // redrawn.
    const int band = CombinationTitleBand(*this);
    multiState_ = std::move(state);
    if (band != CombinationTitleBand(*this)) LayoutContent();
    if (m_hWnd && CombinationTitleBand(*this)) Invalidate(false);
}

// Returns false, with nothing opened, for the page itself, a ranking page, a page without state or
// a pane without an instrument.
bool OpenCombinationPane(CViewCutPage& pane) {
    CViewCutPage* top = pane.GetTopCutPage();
    const MultiPageState* kept = top->GetMultiPageState();
    if (&pane == top || !kept || kept->state.Mode() == kMultiRanking) return false;
    const StockSourceItem request = pane.GetPageParam();
    if (request.code.IsEmpty()) return false;
    CutPageHost* host = pane.GetHost();
    CViewCutPage* quote = host->OpenPage(kQuotePageId, 0, nullptr);
    if (!quote) return false;
    CViewCutPage* active = host->GetActiveCutPage(quote);
    if (!active) active = quote;
    active->ShowStockPage(request, true);
    return true;
}

bool ApplyCombinedExRights(CViewCutPage& page, unsigned command) {
    CViewCutPage* top = page.GetTopCutPage();
    if (!top->GetMultiPageState()) return false;
    CPublicData* display = GetPublicData();
    CQXDataSource& source = display->GetDataSource();
    // Only the low 32 bits of the chart options take part in the change.
    ExRightsState state{uint32_t(display->chartOptions), source.GetOptions(), false};
    if (!ApplyMultiExRights(int(command), &state)) return false;
    // Puts the new low half back and keeps the high one: 0x500000001 with new options 2 becomes
    // 0x500000002.
    display->chartOptions = (display->chartOptions & ~uint64_t(0xFFFFFFFF)) | state.options;
    // Both direction flags are removed before the chosen one is added, or a switch from forward to
    // backward would leave both set. The mask keeps other source flags out of the change.
    source.RemoveOptions(CQXDataSource::kExRightsForward | CQXDataSource::kExRightsBackward);
    source.AddOptions(state.sourceFlags & (CQXDataSource::kExRightsForward | CQXDataSource::kExRightsBackward));
    top->GetHost()->RequestPageData(top);
    return true;
}

// Zero means no title. A band needs a top-level page that is split and in multi-day mode, so
// nested panes do not get one.
int CombinationTitleBand(const CViewCutPage& page) {
    const MultiPageState* kept = page.GetMultiPageState();
    const bool shown = !page.GetParentPage() && page.GetSplitter() && kept && kept->state.Mode() == kMultiDays;
    return shown ? kMultiDayTitleHeight : 0;
}

std::string MultiDayTitle(CViewCutPage& page) {
    const MultiPageState* kept = page.GetMultiPageState();
    if (!kept) return std::string();
    std::string name = page.GetHost()->InstrumentName(kept->request.code);
    // The fallback name sits in a fixed-size field that may be filled to its end, so strnlen stops
    // at the field size.
    if (name.empty()) name.assign(kept->request.name, strnlen(kept->request.name, sizeof kept->request.name));
    return name + "--多日分时走势图";
}

void DrawMultiDayTitle(CViewCutPage& page, ui::DC& dc, const ui::Rect& band) {
    CPublicData* display = GetPublicData();
    dc.FillSolidRect(band, display->GetColor(kTitleBackColour));
    // The previous font is kept and selected again at the end, so the caller's DC does not hold on
    // to this one.
    const ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(display->GetFont(kTitleFont)));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(display->GetColor(kTitleTextColour));
    ui::Rect text = band;
    dc.DrawText(MultiDayTitle(page), &text, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    dc.SelectObject(old);
}

// The pointer stays owned by the page and is valid until SetMultiPageState replaces the state.
MultiPageState* CViewCutPage::RankingState() const {
    if (parentPage_ || !multiState_ || multiState_->state.Mode() != kMultiRanking) return nullptr;
    return multiState_.get();
}

void CViewCutPage::OnMultiCombinationCommand(ui::UINT id) { ShowMultiCombination(*this, id); }
