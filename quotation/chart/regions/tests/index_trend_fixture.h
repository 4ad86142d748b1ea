// A market-index trend region of the simulated index over a page view, filled from the
// simulator's answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "figure_fixtures.h"
#include "quote_server_host.h"
#include "regions/market_index_trend.h"
#include "regions_test_env.h"

namespace index_trend_test {

inline constexpr uint16_t kIndexMarket = 0x1100;

// The view type is a parameter so that a suite can watch or replace what the page view does; it
// must be default-constructible.
template <typename View = regions_test::WindowView>
class IndexTrendFixture : public regions_test::RegionsTest {
  protected:
    static void SetUpTestSuite() {
        RegionsTest::SetUpTestSuite();
        figures_test::InitFigureServices();
    }
    std::unique_ptr<CCutMajorIndexTrend> Open(regions_test::SimulatedExchange& exchange,
                                              int pageKind = 0) {
        exchange.page = &view_;
        auto region = std::make_unique<CCutMajorIndexTrend>(
            &view_, exchange.Instrument(kIndexMarket, "1A0001"), pageKind);
        region->AttachView(&view_, 1);
        region->RecalcLayout(page_, &view_, 0);
        // Counted before the request goes out, so the wait is for a new one even if the exchange
        // has already served another region.
        const int before = exchange.sent;
        region->RequestData();
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. On a
        // timeout the failure is recorded and the region is still returned.
        EXPECT_TRUE(exchange.WaitForRequests(before + 1));
        exchange.DeliverAnswers(&view_);
        return region;
    }
    ui::Rect page_{0, 0, 900, 560};
    // A fixture member, so it outlives the regions that test bodies hold in local variables.
    View view_;
};

}  // namespace index_trend_test
