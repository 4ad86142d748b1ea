// The quote table of a cell: a table window that shows the instruments of the cell's page block
// (a market, or the markets it lists) with their quotes and pushes. The page's content factory
// makes one for the report and quote classes a page file names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pages/cut_page.h"

class CQXGridTable;

// The exchange whose instruments a new report page shows.
inline constexpr uint16_t kGoldExchangeMarket = 0x6100;

// The page block of a market's quote list.
StockSourceItem MarketListSource(uint16_t market);

// The instruments of the block's markets (same market group, the low byte free), in table
// order; the instrument tables' lock is taken here.
std::vector<StockUserInfo*> InstrumentsOfSource(const StockSourceItem& source);

class PageQuoteTable : public PageTable {
  public:
    PageQuoteTable(const StockSourceItem& source, ui::Window* parent);
    ~PageQuoteTable() override;

    ui::Window* GetWindow() override;
    void AddInstruments(std::vector<StockUserInfo*>* list) override;
    void RequestData() override;
    CQXGridTable* Table() const { return table_.get(); }
    // Fills the row list from the instrument tables when it is empty; false while they hold
    // none of the block's instruments.
    bool LoadRows();
    // A table of a block reads the block again and asks for its rows' quotes.
    bool ReloadBlockRows();

  private:
    std::unique_ptr<CQXGridTable> table_;
    StockSourceItem source_;
};

// What the program's cells hold: quote tables, and chart cells with the regions of the chart
// modules (a view type without a region refuses a stored region record, as a damaged file would).
class ProgramPageContent : public PageContentFactory {
  public:
    std::unique_ptr<PageRegion> MakeRegion(uint32_t viewType, const StockSourceItem& source) override;
    std::unique_ptr<PageTable> MakeTable(const std::string& viewClass, const StockSourceItem& source,
                                         ui::Window* parent) override;
};
PageContentFactory& GetPageContent();
