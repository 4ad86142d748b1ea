// The fixture of the technical-analysis region tests: a region of three panes on an instrument
// of the exchange simulator, laid out over a page view and loaded from its history answer.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "figure_fixtures.h"
#include "formula/data_host.h"
#include "quote_server_host.h"
#include "regions/tech_analysis.h"
#include "regions_test_env.h"

namespace tech_test {

using regions_test::RegionsTest;
using regions_test::SimulatedExchange;
using regions_test::WindowView;

inline constexpr uint16_t kSpot = 0x6101;

// A data host that knows only the ex-rights events of one instrument.
class ExRightsHost : public FormulaDataHost {
  public:
    const StockUserInfo* FindStockByCode(std::string_view) override { return nullptr; }
    int32_t GetPriceUnit(const CodeInfo&) override { return 0; }
    int16_t GetDecimals(const CodeInfo&) override { return 2; }
    HostBarRecord GetBars(const QuoteRequest&) override { return {}; }
    const HisFinanceData* GetFinanceRecord(const CodeInfo&) override { return nullptr; }
    ExRightsArray GetExRights(const CodeInfo& code) override {
        return code == owner ? events : ExRightsArray();
    }
    const StockQuoteRecord* GetQuoteRecord(std::string_view) override { return nullptr; }
    const StockUserInfo* FindStockOrCurrent(const CodeInfo&) override { return nullptr; }
    CodeInfo owner;
    ExRightsArray events;
};

class TechRegionTest : public RegionsTest {
  protected:
    static void SetUpTestSuite() {
        RegionsTest::SetUpTestSuite();
        figures_test::InitFigureServices();
        figures_test::AddMa();
        figures_test::AddVolume();
        figures_test::AddMacd();
    }
    // A region of three panes on the instrument, laid out and loaded from the exchange.
    std::unique_ptr<CCutTechAnalysis> OpenRegion(SimulatedExchange& exchange, const char* code,
                                                 int period = kPeriodDayBars) {
        exchange.page = &view_;
        auto region = std::make_unique<CCutTechAnalysis>(
            page_, &view_, exchange.Instrument(kSpot, code), 3, period, 0, 0);
        region->AttachView(&view_, 1);
        region->RecalcLayout(page_, &view_, 0);
        Load(exchange, region.get());
        return region;
    }
    void Load(SimulatedExchange& exchange, CCutTechAnalysis* region) {
        const int before = exchange.sent;
        if (!region->IsRequestSent()) region->RequestData();
        ASSERT_TRUE(exchange.WaitForRequests(before + 1));
        exchange.DeliverAnswers(&view_);
    }
    ui::Rect page_{0, 0, 900, 640};
    WindowView view_;
};

using regions_test::OutPath;

}  // namespace tech_test
