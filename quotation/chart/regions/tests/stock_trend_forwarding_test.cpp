// The intraday trend leaves F1 and F2 to its page, lets the page end the cursor, gives the mouse the region's cursor, switches the price pane's percentage scale and names the price under a point.
#include "regions/stock_trend.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chart/public_data.h"
#include "chart/user_line_base.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figure_fixtures.h"
#include "figures/linear_scale.h"
#include "recording_view.h"
#include "regions/tech_analysis.h"
#include "trend_region_fixture.h"
#include "ui/keys.h"

namespace {

using TrendForwardingTest = trend_test::TrendRegionFixture<tech_test::RecordingView>;

TEST_F(TrendForwardingTest, PageKeysCursorPercentScaleAndThePriceUnderAPoint) {
    regions_test::AddTestMarket({"AU01"});
    const CodeInfo key(regions_test::kTestMarket, "AU01");
    StockUserInfo* s = FindStock(&key, false);
    ASSERT_NE(s, nullptr);
    s->prevClose = 2000;
    tech_test::RecordingView& view = view_;
    CCutStockTrend region(page_, &view, s, 0);
    region.AttachView(&view, 1);
    region.RecalcLayout(page_, &view, 0);
    std::vector<uint8_t> answer(kTrendAnswerPoints, 0);
    std::memcpy(answer.data() + 8, &key, sizeof key);
    const int16_t n = 3;
    std::memcpy(answer.data() + 16, &n, sizeof n);
    for (int32_t v : {2010, 10, 2020, 20, 2030, 30})
        answer.insert(answer.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
    ASSERT_TRUE(region.TakeTrendAnswer(answer.data(), answer.size()));

    // F1 and F2 are the page's (its tick detail and price table pages of the instrument).
    EXPECT_EQ(region.OnKeyDown(unsigned(ui::VK_F1), 0, 0, &view), 0);
    EXPECT_EQ(region.OnKeyDown(unsigned(ui::VK_F2), 0, 0, &view), 0);
    EXPECT_EQ(view.Count(kViewMessageDataWindow), 0);

    // The page ending the interaction takes the cursor off the points.
    region.MoveCursorTo(2, 0, &view);
    ASSERT_EQ(region.GetCursorIndex(), 2);
    region.SetInteractMode(0);
    EXPECT_EQ(region.GetCursorIndex(), -1);

    // Handles of the region are its cursor; the figures' own ones need a figure under the mouse.
    EXPECT_EQ(region.GetHandleCursor(0), 28550);
    EXPECT_EQ(region.GetHandleCursor(-1), 0);

    const auto percentBits = [&] { return region.GetPriceFigure()->Scale()->GetFlags() & 0x20020u; };
    region.SetScaleMode(1);
    EXPECT_EQ(percentBits(), 0x20020u);
    region.SetScaleMode(0);
    EXPECT_EQ(percentBits(), 0u);
    region.SetScaleMode(2);
    EXPECT_TRUE(region.GetPriceFigure()->GetCaption().name.empty());

    const ui::Rect plot = region.GetPriceFigure()->Scale()->GetScaleRect();
    HitDayRecord hit;
    ASSERT_EQ(region.GetHitDayData(plot.left + 1, plot.top + 20, &hit), 1);
    EXPECT_TRUE(hit.instrument.codeInfo == key);
    EXPECT_DOUBLE_EQ(hit.cursorValue, double(2010 / std::max(1, GetStockPriceUnit(&key))));
}

// A drawing that counts the double clicks on its handles.
class CountingLine : public CDrawLine {
  public:
    using CDrawLine::CDrawLine;
    bool GetSegment(LineSegment*, int) const override { return false; }
    void DrawShape(ui::DC*) override {}
    void OnDblClkHandle(int) override { ++doubleClicks; }
    int doubleClicks = 0;
};

TEST_F(TrendForwardingTest, ADoubleClickOnADrawingsHandleReachesTheDrawing) {
    regions_test::AddTestMarket({"AU01"});
    const CodeInfo key(regions_test::kTestMarket, "AU01");
    StockUserInfo* s = FindStock(&key, false);
    ASSERT_NE(s, nullptr);
    CCutStockTrend region(page_, &view_, s, 0);
    region.AttachView(&view_, 1);
    region.RecalcLayout(page_, &view_, 0);
    CDrawTStockTrend* price = region.GetPriceFigure();
    auto owned = std::make_unique<CountingLine>(ui::Rect(), price);
    CountingLine* line = owned.get();
    price->AppendDrawLine(std::move(owned));
    price->SetCurrentLine(line, &view_, 5, 0);
    // The drag that found the figure under the mouse makes it the hit figure.
    const ui::Point at = price->Scale()->GetScaleRect().CenterPoint();
    region.MoveHandleTo(-1, at.x, at.y, &view_);
    region.OnDblClkHandle(1, &view_);  // the region's own handle: not the drawing's
    EXPECT_EQ(line->doubleClicks, 0);
    region.OnDblClkHandle(-1, &view_);
    EXPECT_EQ(line->doubleClicks, 1);
}

TEST_F(TrendForwardingTest, TheVolumeLayoutFollowsThePageAndTheAbsoluteScaleOption) {
    regions_test::AddTestMarket({"AU01"});
    const CodeInfo key(regions_test::kTestMarket, "AU01");
    StockUserInfo* s = FindStock(&key, false);
    ASSERT_NE(s, nullptr);
    uint64_t& options = GetPublicData()->chartOptions;
    const uint64_t saved = options;
    CQXBase compactPage;
    compactPage.AddStyle(0x1000000);
    constexpr uint32_t kAbsolute = 0x2000000, kAxis = 0x88080, kAxisTop = 0xA8080;
    const struct {
        const char* what;
        bool compact;
        bool absolute;
        uint32_t priceSet, priceClear;  // of the bits kAbsolute | kAxis
    } cases[] = {
        {"compact, absolute", true, true, kAbsolute, kAxis},
        {"compact", true, false, 0, kAbsolute | kAxis},
        {"other, absolute", false, true, kAbsolute, 0},
        {"other", false, false, 0, kAbsolute},
    };
    for (const auto& c : cases) {
        view_.SetPageObject(c.compact ? &compactPage : nullptr);
        options = c.absolute ? (saved | 0x800) : (saved & ~uint64_t(0x800));
        CCutStockTrend region(page_, &view_, s, 0);
        region.AttachView(&view_, 1);
        CQXLinear* price = region.GetPriceFigure()->Scale();
        CQXLinear* volume = region.GetVolumeFigure()->Scale();
        price->SetFlags(price->GetFlags() | kAxis | (c.absolute ? 0 : kAbsolute));
        region.RecalcLayout(page_, &view_, 0);
        EXPECT_EQ(price->GetFlags() & c.priceSet, c.priceSet) << c.what;
        EXPECT_EQ(price->GetFlags() & c.priceClear, 0u) << c.what;
        EXPECT_EQ(volume->GetFlags() & kAxisTop, kAxisTop) << c.what;
    }
    view_.SetPageObject(nullptr);
    options = saved;
}

}  // namespace
