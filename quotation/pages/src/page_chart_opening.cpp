/*
 * Brings an instrument into a chart page and names the page after it. ShowStockInPage finds the
 * chart cell, or makes a chart in an empty page, and shows the instrument there; TitleFrameByStock
 * then updates document, caption and page tab. PagesStockPageHost offers this to callers that know
 * only a frame or a window, first resolving it to its page. The searches go depth first, the page
 * itself before its first pane and that before the second, so the first match in that order is the
 * one used.
 */
#include "pages/page_chart_opening.h"

#include "pages/system_pages.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/code_info.h"
#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "common/stock_user_info.h"
#include "pages/cut_page.h"
#include "pages/chart_page_names.h"
#include "pages/cut_page_frame_view.h"
#include "pages/finance_page.h"
#include "pages/page_chart_region.h"
#include "pages/page_commands.h"
#include "pages/page_doc_manager.h"
#include "pages/page_document.h"
#include "pages/system_pages.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "pages/quick_actions.h"
#include "shell/main_frame.h"

namespace {

// The cell's source for the instrument: the chart's kind word, the code and the name the page's
// title is made of.
StockSourceItem ChartSource(int32_t kind, const StockUserInfo& record) {
    StockSourceItem source;
    source.word = kind;
    source.code = record.codeInfo;
    const std::string name = record.GetName();
    // Copies at most one byte less than the field holds, so a long name is cut and the field's
    // last byte is never overwritten.
    std::memcpy(source.name, name.data(), std::min(name.size(), sizeof source.name - 1));
    return source;
}

int32_t KindOfViewType(uint32_t viewType) {
    // Every view type other than the intraday trend counts as technical.
    return viewType == kIntradayTrendViewType ? kKindTrend : kKindTechnical;
}

CViewCutPage* PageOfFrame(ui::Window* frame) {
    auto* child = dynamic_cast<CChildFrame*>(frame);
    return child ? child->GetPagePane() : nullptr;
}

// The page view that holds the window (the window itself or one of its parents).
CViewCutPage* HostPage(ui::Window* window) {
    // The nearest enclosing page wins; a null window gives null.
    for (; window; window = window->GetParent())
        if (auto* page = dynamic_cast<CViewCutPage*>(window)) return page;
    return nullptr;
}

CQXChildFrame* HostFrame(ui::Window* window) {
    for (; window; window = window->GetParent())
        if (auto* frame = dynamic_cast<CQXChildFrame*>(window)) return frame;
    return nullptr;
}

// The cell of the page (at any depth) whose content is a finance page.
CViewCutPage* FindFinanceCell(CViewCutPage* page) {
    if (!page) return nullptr;
    PageTable* table = page->GetTable();
    if (table && dynamic_cast<CQXGraphicFinancePage*>(table->GetWindow())) return page;
    if (CViewCutPage* found = FindFinanceCell(page->GetFirstPane())) return found;
    return FindFinanceCell(page->GetSecondPane());
}

std::string TrendPageName(const StockUserInfo& record, ui::UINT command, bool index) {
    // The index flag is passed in, not worked out here, so HasNamedPage and OpenNamedPage must
    // derive it the same way to arrive at the same name.
    return PageNameForCommand(&record.codeInfo, int(command), GetPublicData()->TestStyleFlag(0x7), index);
}

CViewCutPage* FindRegionCell(CViewCutPage* page) {
    if (!page) return nullptr;
    if (dynamic_cast<PageChartRegion*>(page->GetRegion())) return page;
    if (CViewCutPage* found = FindRegionCell(page->GetFirstPane())) return found;
    return FindRegionCell(page->GetSecondPane());
}

}  // namespace

// The frame of a page that shows an instrument is titled by it: the document (and so the frame's
// caption) takes the instrument's name, the page tab its code.
void TitleFrameByStock(ui::Window* frame, const StockUserInfo& record) {
    auto* child = dynamic_cast<CChildFrame*>(frame);
    if (!child) return;
    const std::string name = record.GetName();
    const std::string code = record.codeInfo.GetCode();
    // With neither name nor code the frame keeps its present title and tab.
    if (name.empty() && code.empty()) return;
    child->m_strStockCode = code;
    // The title falls back to the code when the instrument has no name. It is set before the
    // caption is refreshed, so that the refresh can pick it up.
    if (CQXDoc* doc = child->GetPageDocument()) doc->SetTitle((name.empty() ? code : name).c_str());
    if (child->GetSafeHwnd()) child->OnUpdateFrameTitle(true);
    if (shell::CMainFrame* main = shell::GetMainFrame(); main && child->GetSafeHwnd())
        main->UpdatePageTab(child, code, name);
}

bool TitleFrameByChart(ui::Window* frame) {
    auto* child = dynamic_cast<CChildFrame*>(frame);
    CViewCutPage* pane = child ? child->GetPagePane() : nullptr;
    if (!pane) return false;
    // A page with a name of its own, one that is not a system page's, keeps that name and the
    // function reports false.
    if (const PageInfoItem* entry = child->GetPageInfo(); entry && !entry->name.empty() && !IsSystemPageName(entry->name))
        return false;
    CViewCutPage* cell = FindChartCell(*pane);
    PageChartRegion* chart = cell ? GetChartRegion(*cell) : nullptr;
    // Uses the instrument the region really shows, so a chart that has none yet leaves the title
    // alone.
    const StockUserInfo* shown = chart && chart->Region() ? chart->Region()->GetStock() : nullptr;
    if (!shown) return false;
    TitleFrameByStock(frame, *shown);
    return true;
}

CViewCutPage* FindChartCell(CViewCutPage& page) {
    if (CViewCutPage* cell = FindRegionCell(&page)) return cell;
    // Only the page itself is tried as an empty leaf. A split page whose panes hold no chart gives
    // null, even if those panes are empty.
    return page.IsEmptyLeaf() ? &page : nullptr;
}

// Unlike FindChartCell, this finds only a chart that exists and never an empty cell.
PageChartRegion* GetChartRegion(CViewCutPage& page) {
    CViewCutPage* cell = FindRegionCell(&page);
    return cell ? dynamic_cast<PageChartRegion*>(cell->GetRegion()) : nullptr;
}

// Returns false for a null record, for a page without a usable cell and when a chart cannot be
// made. Callers rely on the first case: they use the record after a true result without checking
// it again.
bool ShowStockInPage(CViewCutPage& page, StockUserInfo* record,
                     const std::vector<StockUserInfo*>& list, bool withTechAnalysis) {
    if (!record) return false;
    CViewCutPage* cell = FindChartCell(page);
    if (!cell) return false;
    auto* region = dynamic_cast<PageChartRegion*>(cell->GetRegion());
    // Only a request for technical analysis replaces a chart of another kind; otherwise the
    // existing chart just changes its instrument.
    if (region && withTechAnalysis && region->Kind() != RegionKind::TechAnalysis) {
        cell->ClearPage();
        // ClearPage empties the cell, so the old pointer is dropped and the branch below builds a
        // new chart.
        region = nullptr;
    }
    if (!region) {
        const StockSourceItem source = ChartSource(kKindTechnical, *record);
        auto made = std::make_unique<PageChartRegion>(RegionKind::TechAnalysis, source);
        // The page region can exist without an inner region, for instance when no region factory
        // is set; such a chart is not put into the cell.
        if (!made->Region()) return false;
        // The plain pointer is taken before ownership moves to the cell, and is used further on
        // only if ShowChart succeeded.
        region = made.get();
        if (!cell->ShowChart(kTechAnalysisViewType, source, std::move(made))) return false;
    }
    if (!list.empty()) {
        // The kind is read from the cell at this point, so it also fits a chart that was only just
        // made. The list goes to the view before the instrument is shown.
        const StockSourceItem shown = ChartSource(KindOfViewType(cell->GetViewType()), *record);
        region->View()->SetPageStockList(&shown, &list, -1);
    }
    return region->ShowStock(record);
}

ui::Window* PagesStockPageHost::OpenStockFrame(StockUserInfo* record) {
    // No request leaves while the page opens: the page asks for its data once it shows.
    RequestSendingPause pause;
    // The pause is a local object, so it lasts until the frame has been opened and ends on return.
    return OpenStockPageFrame(record, kQuotePageId, true, nullptr, nullptr, 0);
}

bool PagesStockPageHost::HasPageStyle(ui::Window* hostView, uint32_t style) {
    CViewCutPage* page = HostPage(hostView);
    return page && page->TestViewStyle(style);
}

// True only when the window's page holds a finance cell whose markets are all zero; a single
// market set, or no such cell, gives false.
bool PagesStockPageHost::FinanceFigureFollowsTrend(ui::Window* hostView) {
    CViewCutPage* page = HostPage(hostView);
    CViewCutPage* cell = FindFinanceCell(page);
    if (!cell) return false;
    for (uint16_t market : cell->GetPageParam().markets)
        if (market != 0) return false;
    return true;
}

int PagesStockPageHost::FrameStockCount(ui::Window* hostView) {
    CQXChildFrame* frame = HostFrame(hostView);
    if (!frame) return 0;
    std::vector<StockUserInfo*> instruments;
    // The frame gathers the instruments its views ask for, and only their number is used.
    frame->CollectViewRequests(&instruments, -1, nullptr, nullptr);
    return int(instruments.size());
}

bool PagesStockPageHost::HasNamedPage(StockUserInfo* record, ui::UINT command) {
    // A market's page name counts only while its saved page is there: without it the
    // instrument's own page opens.
    return record && HasSavedPage(TrendPageName(*record, command, IsIndexRecord(record)));
}

ui::Window* PagesStockPageHost::OpenNamedPage(ui::Window*, StockUserInfo* record, ui::UINT command) {
    if (!record) return nullptr;
    const std::string name = TrendPageName(*record, command, IsIndexRecord(record));
    // Only an empty name is refused here; whether a saved page exists is what HasNamedPage tells
    // beforehand.
    if (name.empty()) return nullptr;
    RequestSendingPause pause;
    return OpenNamedPageQuietly(name);
}

void PagesStockPageHost::RefreshPage(ui::Window* frame) {
    if (auto* child = dynamic_cast<CQXChildFrame*>(frame)) child->RefreshPage();
}

ui::Window* PagesStockPageHost::ActiveFrame() { return shell::GetActiveChildFrame(); }

bool PagesStockPageHost::ShowStock(ui::Window* frame, StockUserInfo* record, int,
                                   const std::vector<StockUserInfo*>& list) {
    CViewCutPage* page = PageOfFrame(frame);
    // Passing false keeps a trend chart a trend chart. The title changes only after the instrument
    // has been shown.
    if (!page || !ShowStockInPage(*page, record, list, false)) return false;
    TitleFrameByStock(frame, *record);
    return true;
}

void PagesStockPageHost::RunTechAnalysis(ui::Window* frame, StockUserInfo* record) {
    CViewCutPage* page = PageOfFrame(frame);
    // An empty list makes ShowStockInPage leave the view's stock list untouched.
    std::vector<StockUserInfo*> none;
    if (page && ShowStockInPage(*page, record, none, true)) TitleFrameByStock(frame, *record);
}

void PagesStockPageHost::OpenTechAnalysisPage(ui::Window* frame, StockUserInfo* record) {
    // The analysis is shown in the given frame itself.
    RunTechAnalysis(frame, record);
}

bool PagesStockPageHost::IsIndexRecord(StockUserInfo* record) {
    return record && IsIndexMarket(record->codeInfo.marketType);
}

void PagesStockPageHost::OpenReportPage() {
    // The page asks for its source's data again (its rows and their quotes).
    if (CChildFrame* frame = OpenPageFrame(kReportPageId, true, 0, nullptr, 0)) frame->RefreshPage();
}

void PagesStockPageHost::RunFunctionKey(ui::UINT key, StockUserInfo* record) {
    CViewCutPage* page = PageOfFrame(ActiveFrame());
    if (!page || !record) return;
    // The page answers the key for the row's instrument; a key it does not take leaves the page
    // as it was.
    const StockSourceItem saved = page->GetPageParam();
    // The page's parameter is copied and only the code is exchanged, so kind and name stay the
    // page's own.
    StockSourceItem entry = saved;
    entry.code = record->codeInfo;
    // Applied before the key is handled, so the handler finds the row's instrument on the page. If
    // the key is taken, the page keeps that instrument.
    page->ApplyPageParam(entry);
    if (page->HandleKeyDown(key) == kQuickNotConsumed) page->ApplyPageParam(saved);
}

bool PagesStockPageHost::ActivateView(ui::Window* frame, ui::Window* window) {
    auto* child = dynamic_cast<CQXChildFrame*>(frame);
    if (!child || !window) return false;
    for (PageView* view : child->PageViews()) {
        // Views that hold no cut page are passed over. A view matches when its page is the window
        // or contains it, and the answer is then whatever the focus switch returns.
        auto* cut = dynamic_cast<CutPageFrameView*>(view);
        CViewCutPage* page = cut ? cut->GetPage() : nullptr;
        if (page && (page == window || page->IsChild(window))) return child->SwitchFocusView(view);
    }
    return false;
}
