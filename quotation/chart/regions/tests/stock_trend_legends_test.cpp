// The legends on the intraday trend's title line: the average line and each overlay's name in
// its colour; a click selects an overlay by its legend and the legend's menu removes it.
#include "regions/stock_trend.h"

#include <gtest/gtest.h>

#include "figures/linear_scale.h"
#include "trend_region_fixture.h"
#include "ui/menu.h"

namespace {

using LegendsTest = trend_test::TrendRegionFixture<>;

TEST_F(LegendsTest, OverlayLegendsSelectAndTheirMenuRemovesTheOverlay) {
    regions_test::SimulatedExchange exchange(10 * 3600 + 30 * 60);
    auto region = Open(exchange, "AU9999");
    for (const char* code : {"AU9995", "AG9999"})
        ASSERT_NE(region->AddOverlay(exchange.Instrument(trend_test::kSpot, code), &view_), nullptr);
    const int before = exchange.sent;
    region->RequestData();
    ASSERT_TRUE(exchange.WaitForRequests(before + 1));
    exchange.DeliverAnswers(&view_);

    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    auto paint = [&] {
        for (const auto& f : region->Figures())
            if (f->IsVisible()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
        for (const auto& [code, o] : region->Overlays()) o.figure->Draw(canvas.dc(), page_);
        region->Draw(canvas.dc(), page_);
    };
    paint();
    const auto& legends = region->TitleLegends();
    ASSERT_EQ(legends.size(), 3u);
    EXPECT_EQ(legends[0].text, "均线");
    EXPECT_EQ(legends[0].overlay, nullptr);
    // The overlays in the order they were added (their numbers and colours), not by code.
    EXPECT_EQ(legends[1].text, exchange.Instrument(trend_test::kSpot, "AU9995")->GetName());
    const ui::Rect title = region->GetPriceFigure()->Scale()->GetTitleRect();
    for (size_t i = 1; i < legends.size(); ++i) {
        EXPECT_GT(legends[i].width, 0);
        EXPECT_GT(legends[i].left, legends[i - 1].left + legends[i - 1].width);  // in a row
        EXPECT_NE(legends[i].overlay, nullptr);
    }

    // A click on the second overlay's legend selects it; one beside the legends selects none.
    CDrawTStockTrendAdd::SetSelectedIndex(-1);
    const ui::Point second(legends[2].left + legends[2].width / 2, title.top + 4);
    EXPECT_EQ(region->SelectOverlayLegend(second.x, second.y), legends[2].overlay);
    EXPECT_TRUE(legends[2].overlay->IsSelected());
    EXPECT_EQ(region->SelectOverlayLegend(title.right - 2, title.top + 4), nullptr);
    paint();
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), trend_test::OutPath("regions_trend_legends.png")));

    // Its menu holds the one removal, which removes the selected overlay only.
    std::vector<std::string> items;
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) {
        items.push_back(ui::GetMenuString(call.menu, kCmdTrendDeleteOverlays, ui::MF_BYCOMMAND));
        return ui::UINT(kCmdTrendDeleteOverlays);
    });
    const ui::Rect plot = region->GetPriceFigure()->Scale()->GetScaleRect();
    region->HitTest(plot.left + 20, plot.top + 20, &view_, 0);
    EXPECT_EQ(region->OnRButtonUp(0, second.x, second.y, &view_), 1);
    ui::test::SetMenuTrackHook(nullptr);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], "删除叠加\t(Del键删除所有叠加)");
    ASSERT_EQ(region->GetOverlayCount(), 1);
    EXPECT_EQ(region->Overlays().begin()->second.figure->GetStock()->GetCode(), "AU9995");
    // Off the legends the release is not the region's.
    EXPECT_EQ(region->OnRButtonUp(0, plot.left + 20, plot.top + 20, &view_), 0);
}

}  // namespace
