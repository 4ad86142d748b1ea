// An intraday trend region of a simulated instrument over a page view, filled from the
// simulator's answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "figure_fixtures.h"
#include "quote_server_host.h"
#include "regions/stock_trend.h"
#include "regions_test_env.h"

namespace trend_test {

inline constexpr uint16_t kSpot = 0x6101;

template <typename View = regions_test::WindowView>
class TrendRegionFixture : public regions_test::RegionsTest {
  protected:
    // The base set-up runs first, then the figure services are added for the whole suite.
    static void SetUpTestSuite() {
        RegionsTest::SetUpTestSuite();
        figures_test::InitFigureServices();
    }
    // Returns a region already laid out and filled. A request that never arrives is recorded as a
    // failure, but the region is still returned.
    std::unique_ptr<CCutStockTrend> Open(regions_test::SimulatedExchange& exchange, const char* code) {
        exchange.page = &view_;
        auto region = std::make_unique<CCutStockTrend>(page_, &view_, exchange.Instrument(kSpot, code), 0);
        region->AttachView(&view_, 1);
        region->RecalcLayout(page_, &view_, 0);
        // Counted before asking, so requests sent earlier on the same exchange are not mistaken
        // for this one.
        const int before = exchange.sent;
        region->RequestData();
        EXPECT_TRUE(exchange.WaitForRequests(before + 1));
        exchange.DeliverAnswers(&view_);
        return region;
    }
    ui::Rect page_{0, 0, 900, 560};
    View view_;
};

using regions_test::OutPath;

}  // namespace trend_test
