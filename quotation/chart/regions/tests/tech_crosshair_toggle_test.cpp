#include <gtest/gtest.h>

#include "chart/public_data.h"
#include "tech_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::TechRegionTest;

// Two double clicks on the handle switch the cross-hair on and off again.
TEST_F(TechRegionTest, HandleDoubleClicksToggleTheCrosshair) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    uint64_t& options = GetPublicData()->chartOptions;
    const uint64_t saved = options;
    options &= ~kChartOptionCrosshair;
    region->OnDblClkHandle(1, &view_);
    EXPECT_NE(options & kChartOptionCrosshair, 0u);
    EXPECT_LT(region->GetCursorIndex(), 0);
    region->OnDblClkHandle(1, &view_);
    EXPECT_EQ(options & kChartOptionCrosshair, 0u);
    options = saved;
}

}  // namespace
