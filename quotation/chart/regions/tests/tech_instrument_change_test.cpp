// What a period or instrument change of the K-line hands on: the period's name to every pane,
// and a rebuild to side panels that sit in a view of their own (never to panels that share the
// chart's view, whose objects would leave it).
#include <gtest/gtest.h>

#include <algorithm>

#include "figures/tech_kline.h"
#include "regions/right_panels.h"
#include "tech_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;
using regions_test::WindowView;
using tech_test::TechRegionTest;

TEST_F(TechRegionTest, EveryPaneGetsThePeriodsName) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const struct {
        int period;
        const char* name;
    } cases[] = {{kPeriod5Min, "5分钟"}, {kPeriodWeek, "周线"}, {kPeriodDayBars, "日线"}};
    for (const auto& c : cases) {
        region->SetPeriod(c.period, region->GetStock(), &view_, 1);
        int panes = 0;
        for (const auto& f : region->Figures())
            if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get())) {
                ++panes;
                EXPECT_EQ(figure->GetPeriodName(), c.name) << figure->GetId();
            }
        EXPECT_GE(panes, 3) << c.name;
    }
}

TEST_F(TechRegionTest, SidePanelsInTheirOwnViewAreBuiltAgainOnAnInstrumentChange) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    StockUserInfo* silver = exchange.Instrument(tech_test::kSpot, "AG9999");
    ASSERT_NE(silver, nullptr);
    auto holds = [](CQXView& view, const CQXBase* object) {
        const std::vector<CQXBase*>& list = view.GetObjectList();
        return std::find(list.begin(), list.end(), object) != list.end();
    };
    const CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    ASSERT_TRUE(holds(view_, main));

    // Panels sharing the chart's view: the chart keeps its objects on the view.
    CCutRMainManager shared(3, region->GetStock(), &view_);
    shared.CreatePanels(3);
    region->AttachView(&view_, 1);
    ASSERT_TRUE(holds(view_, main));
    view_.rightManager = &shared;
    region->ChangeStock(silver);
    EXPECT_TRUE(holds(view_, main));

    // Panels in a view of their own are laid out anew: what stood on their view goes.
    WindowView panelsView;
    CCutRMainManager own(3, region->GetStock(), &panelsView);
    own.CreatePanels(3);
    CQXBase stale;
    panelsView.AddObject(&stale);
    view_.rightManager = &own;
    region->ChangeStock(exchange.Instrument(tech_test::kSpot, "AU9999"));
    EXPECT_FALSE(holds(panelsView, &stale));
    EXPECT_EQ(own.GetPageKind(), 3);
    EXPECT_TRUE(holds(view_, main));
    view_.rightManager = nullptr;
    panelsView.RemoveAllObjects();
    view_.RemoveAllObjects();
}

}  // namespace
