/*
 * Makes the windows that fill the cells of a page, choosing the class from a view class name or a
 * view type. A quote table resolves its source to instruments, loads them as rows and then asks
 * for the data of the first ones; if no instruments are there yet, a later data request tries
 * again. The other cells wrap a table window, HTML page, finance page or right panel behind the
 * same interface. Instrument lookups by market or code run under the init packet mutex.
 */
#include "pages/page_table_window.h"

#include <mutex>

#include "common/stock_manager.h"
#include "grid/quote_table.h"
#include "pages/page_chart_region.h"
#include "pages/finance_page.h"
#include "pages/html_page.h"
#include "pages/report_tabs.h"
#include "pages/right_panel_page.h"
#include "pages/table_window.h"
#include "qdata/init_packet_worker.h"

StockSourceItem MarketListSource(uint16_t market) {
    StockSourceItem source;
    source.word = 130;  // a quote list
    source.kind = StockSourceItem::kKindMarket;
    source.markets[0] = market;
    return source;
}

// A block source is resolved by its own function before the mutex is taken here. For a market
// source the instruments of each matching bourse are appended in the order of source.markets;
// other kinds give an empty list. The pointers in the list are not owned by it.
std::vector<StockUserInfo*> InstrumentsOfSource(const StockSourceItem& source) {
    std::vector<StockUserInfo*> out;
    if (IsBlockSource(source)) return BlockInstrumentsOfSource(source);
    if (source.kind != StockSourceItem::kKindMarket) return out;
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    for (uint16_t market : source.markets) {
        // A zero entry ends the market list, so markets after it are not read.
        if (market == 0) break;
        ForEachBourse([&](CQXBourseInfo& bourse) {
            // Only the high byte is compared, so market 0x1101 takes in bourses 0x1100 to 0x11FF.
            // Two markets with the same high byte would add their instruments twice.
            if (uint16_t(bourse.bourseCode & 0xFF00) != uint16_t(market & 0xFF00)) return;
            for (int i = 0; i < bourse.GetStockCount(); ++i)
                if (StockUserInfo* s = bourse.GetStockAt(i)) out.push_back(s);
        });
    }
    return out;
}

// If the window cannot be created, the constructor stops early and the object remains without a
// window handle, which the loading and collecting methods check before they touch the grid.
PageQuoteTable::PageQuoteTable(const StockSourceItem& source, ui::Window* parent)
    : table_(std::make_unique<CQXGridTable>()), source_(source) {
    // The unique_ptr owns the grid, so the grid must not delete itself along with its window. The
    // destructor destroys the window first, and the pointer frees the object afterwards.
    table_->m_bAutoDelete = false;
    ui::Rect rect;
    parent->GetClientRect(&rect);
    // A table wider or longer than its cell scrolls.
    if (!table_->Create(rect, parent, 0,
                        ui::WS_CHILD | ui::WS_TABSTOP | ui::WS_VISIBLE | ui::WS_HSCROLL |
                            ui::WS_VSCROLL))
        return;
    table_->AddStyle(GRIDSTYLE_LISTMODE | GRIDSTYLE_SORTONCLICK, false);
    table_->SetCurrentSource(source_);
    GridInitData init;
    table_->InitTable(&init);
    LoadRows();
}

PageQuoteTable::~PageQuoteTable() {
    if (table_->m_hWnd) table_->DestroyWindow();
}

ui::Window* PageQuoteTable::GetWindow() { return table_.get(); }

// Fills the table once: rows already present count as success and are not loaded again. False
// means no window or no instruments yet, and the call can be repeated.
bool PageQuoteTable::LoadRows() {
    if (!table_->m_hWnd) return false;
    if (!table_->RowStocks().empty()) return true;
    const std::vector<StockUserInfo*> instruments = InstrumentsOfSource(source_);
    if (instruments.empty()) return false;
    table_->AddStocks(instruments, int(instruments.size()));
    GridInitData init;
    init.flags = kInitFirstPage;
    table_->InitTable(&init);
    table_->ResetScrollBars();
    table_->Invalidate(false);
    return true;
}

// Resolves the block anew even if rows are present, unlike LoadRows. A block that has become empty
// clears the list and still returns true, but requests no data.
bool PageQuoteTable::ReloadBlockRows() {
    if (!table_->m_hWnd || !IsBlockSource(source_)) return false;
    const std::vector<StockUserInfo*> instruments = BlockInstrumentsOfSource(source_);
    if (instruments.empty())
        table_->ResetRowList();
    else
        table_->AddStocks(instruments, int(instruments.size()));
    GridInitData init;
    init.flags = kInitFirstPage;
    table_->InitTable(&init);
    table_->ResetScrollBars();
    table_->Invalidate(false);
    if (!instruments.empty()) table_->RequestRowData(0, kFirstFillRows, false);
    return true;
}

void PageQuoteTable::AddInstruments(std::vector<StockUserInfo*>* list) {
    if (list && table_->m_hWnd) table_->CollectRequestStocks(list, 2);
}

void PageQuoteTable::RequestData() {
    // Loading comes first, so a table built before its instruments were known gets its rows here,
    // and nothing is requested while it has none.
    if (LoadRows()) table_->RequestRowData(0, kFirstFillRows, false);
}

// Returns null for a view type without a region kind, and also when the new object ends up with no
// region inside.
std::unique_ptr<PageRegion> ProgramPageContent::MakeRegion(uint32_t viewType,
                                                           const StockSourceItem& source) {
    RegionKind kind;
    if (!RegionKindOfViewType(viewType, &kind)) return nullptr;
    auto region = std::make_unique<PageChartRegion>(kind, source);
    if (!region->Region()) return nullptr;
    return region;
}

namespace {

bool HasGoldReportTabs() {
    ReportTabConfig& config = GetReportTabConfig();
    config.Load();
    return !config.Query(false, kGoldGroupName).empty();
}

// A table window of a kind as the content of a cell: it opens the cell's page block as its tab.
class TableWindowCell : public PageTable {
  public:
    TableWindowCell(std::unique_ptr<CTableBaseWnd> window, const StockSourceItem& source,
                    ui::Window* parent)
        : window_(std::move(window)) {
        ui::Rect rect;
        parent->GetClientRect(&rect);
        if (!window_->Create(rect, parent, kTableWindowId)) return;
        // OpenTabItem takes a non-const pointer, so it gets a copy and the caller's source stays
        // untouched.
        StockSourceItem item = source;
        window_->OpenTabItem(&item, 0, true);
    }
    ui::Window* GetWindow() override { return window_.get(); }
    void AddInstruments(std::vector<StockUserInfo*>* list) override {
        if (list) window_->CollectRequestStocks(list, 2);
    }
    void RequestData() override { window_->RequestData(); }
    CTableBaseWnd* Window() const { return window_.get(); }

  private:
    std::unique_ptr<CTableBaseWnd> window_;
};

// The HTML page as the content of its page: the start page once it is made.
class HtmlPageCell : public PageTable {
  public:
    explicit HtmlPageCell(ui::Window* parent) {
        ui::Rect rect;
        parent->GetClientRect(&rect);
        if (page_.Create(parent, rect, kTableWindowId)) page_.ShowStartPage();
    }
    ui::Window* GetWindow() override { return &page_; }

  private:
    CQXHtmlPage page_;
};

// The finance figure page as the content of its page: the page block's instrument, when it
// names one, is shown at once; the answers of the page frame reach it here.
class FinancePageCell : public PageTable {
  public:
    FinancePageCell(const StockSourceItem& source, ui::Window* parent) {
        ui::Rect rect;
        parent->GetClientRect(&rect);
        if (!page_.Create(parent, rect, kTableWindowId)) return;
        // Connected before the check of the code, so a page whose block names no instrument is
        // connected too.
        ConnectFinancePage(page_, parent);
        if (source.code.IsEmpty()) return;
        StockUserInfo* stock = nullptr;
        {
            // The inner scope releases the mutex before SetFinanceStock, so the page's own code
            // does not run under a lock that the same thread must not take twice.
            std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
            stock = FindStock(&source.code, false);
        }
        if (stock) page_.SetFinanceStock(stock);
    }
    ui::Window* GetWindow() override { return &page_; }
    void OnAnswer(const CommData& answer) override {
        // The length is tested before the cast, since a negative one would turn into a huge
        // size_t.
        if (answer.data && answer.length > 0) page_.HandleAnswer(answer.data, size_t(answer.length));
    }

  private:
    CQXGraphicFinancePage page_;
};

// The right-panel page as the content of its cell.
class RightPanelCell : public PageTable {
  public:
    RightPanelCell(const StockSourceItem& source, ui::Window* parent) {
        ui::Rect rect;
        parent->GetClientRect(&rect);
        // Set before Create, so the page already has its instrument while its window is being
        // made.
        page_.SetStock(source.code);
        page_.Create(parent, rect, kTableWindowId, source.word);
    }
    ui::Window* GetWindow() override { return &page_; }

  private:
    CViewRightPanel page_;
};

}  // namespace

// Picks the cell by exact class name and gives ownership to the caller. Null comes back for a
// missing parent or an unknown name; a cell whose window could not be created is still returned.
std::unique_ptr<PageTable> ProgramPageContent::MakeTable(const std::string& viewClass,
                                                         const StockSourceItem& source,
                                                         ui::Window* parent) {
    if (!parent) return nullptr;
    // The report page lists the gold group's tabs once the report tabs name any.
    if (viewClass == "CViewReport" && HasGoldReportTabs())
        return std::make_unique<TableWindowCell>(std::make_unique<CTableBaseWndList>(), source, parent);
    // CViewReport gets here only when no gold group tabs are configured, so this test must stay
    // after the one above.
    if (viewClass == "CViewReport" || viewClass == "CViewQuote")
        return std::make_unique<PageQuoteTable>(source, parent);
    if (viewClass == "CViewDetail")
        return std::make_unique<TableWindowCell>(std::make_unique<CTableBaseWndDetail>(), source, parent);
    if (viewClass == "CViewReportAnalysis")
        return std::make_unique<TableWindowCell>(std::make_unique<CTableBaseWndReportAnalysis>(), source,
                                                 parent);
    if (viewClass == kHtmlViewClass) return std::make_unique<HtmlPageCell>(parent);
    if (viewClass == kRightViewClass) return std::make_unique<RightPanelCell>(source, parent);
    if (viewClass == kFinanceViewClass) return std::make_unique<FinancePageCell>(source, parent);
    return nullptr;
}

PageContentFactory& GetPageContent() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static ProgramPageContent content;
    return content;
}
