// The moving cost distribution: its settings block, the age layers of the days and the rows
// of a plot taller than the old fixed buffers.
#include "figures/cost_distribution.h"

#include <gtest/gtest.h>

#include <numeric>

#include "base/app_profile.h"
#include "common/app_directory.h"
#include "figures/linear_scale.h"
#include "figures_test_env.h"
#include "kline_page.h"

namespace figures_test {
namespace {

// The profile and the cost settings are global, so both are set before each test and put back
// after it; otherwise one test's counts would reach the next.
class CostDistributionTest : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        profile_ = base::MakeIniProfile(base::ProgramFolder() + "profile.ini");
        SetApplicationProfile(profile_.get());
        GetMoveCostSettings() = MoveCostSettings::Defaults();
    }
    void TearDown() override {
        // The global pointer is cleared before the profile is destroyed, so it does not dangle in
        // between.
        SetApplicationProfile(nullptr);
        profile_.reset();
        GetMoveCostSettings() = MoveCostSettings::Defaults();
        FiguresTest::TearDown();
    }
    // A cost pane over a plot of `height` rows covering the bars' range.
    std::unique_ptr<CQXLinear> Scale(const std::vector<StockDay>& bars, int height) {
        auto scale = std::make_unique<CQXLinear>(&owner_);
        scale->SetStyle(0);
        // Zero margins and style 0 leave the full height to the plot, which the tests rely on when
        // they expect one layer entry per pixel row.
        scale->SetMargins(Margins{});
        scale->SetRect(ui::Rect(0, 0, 300, height));
        scale->SetRange(0, 0, 300, height);
        // The start values suit a search over at least one bar; an empty vector would leave low
        // above high.
        int high = 0, low = INT32_MAX;
        for (const StockDay& b : bars) {
            high = std::max(high, b.high);
            low = std::min(low, b.low);
        }
        scale->SetValueRange(low, high, -1, -1, -1, -1, -1);
        return scale;
    }
    std::unique_ptr<base::AppProfile> profile_;
    CQXMinuteFigure owner_{ui::Rect(0, 0, 300, 300), ui::Rect()};
};

TEST_F(CostDistributionTest, SettingsBlockRoundTripAndRefusesBadCounts) {
    GetMoveCostSettings().beforeCount() = 3;
    EXPECT_EQ(SaveMoveCostSettings(), 1);
    // Resets the copy in memory, so the 3 read back below can come only from the profile.
    GetMoveCostSettings() = MoveCostSettings::Defaults();
    EXPECT_EQ(LoadMoveCostSettings(), 1);
    EXPECT_EQ(GetMoveCostSettings().beforeCount(), 3);
    MoveCostSettings bad = MoveCostSettings::Defaults();
    bad.withinCount() = 11;
    ASSERT_TRUE(GetApplicationProfile()->WriteProfileBinary("UserData", "MoveCostData", &bad, sizeof bad));
    // A count of 11 makes the load fail, and the settings in memory keep their 10 instead of
    // taking the bad block.
    EXPECT_EQ(LoadMoveCostSettings(), 0);
    EXPECT_EQ(GetMoveCostSettings().withinCount(), 10);
    ASSERT_TRUE(GetApplicationProfile()->WriteProfileBinary("UserData", "MoveCostData", &bad, 100));
    EXPECT_EQ(LoadMoveCostSettings(), 0);
}

TEST_F(CostDistributionTest, NoShareCountAndNoFallbackGivesNothing) {
    const std::vector<StockDay> bars = GoldBars(50);
    KLineDataHolder holder;
    holder.records = bars.data();
    holder.count = 50;
    auto scale = Scale(bars, 200);
    CostDistributionResult result;
    result.fallbackDays = 0;
    // The holder is given records but no share count, and zero fallback days leave no other way to
    // choose the days.
    EXPECT_EQ(scale->CalcCostDistribution(&holder, &result, 49), 0);
    EXPECT_EQ(result.valid, 0);
}

TEST_F(CostDistributionTest, PlainModeSumsEveryDayOnceAndTallPlotsKeepTheirRows) {
    GetPublicData()->chartOptions &= ~(kCostOlderThan | kCostWithin);
    std::vector<StockDay> bars = GoldBars(150);
    KLineDataHolder holder;
    holder.records = bars.data();
    holder.count = 150;
    for (int height : {200, 1400}) {
        auto scale = Scale(bars, height);
        CostDistributionResult result;
        // 100 fallback days counted back from record 149 reach record 49. Both ends are included,
        // which makes the 101 days summed below.
        result.fallbackDays = 100;
        GetMoveCostSettings().algorithm() = 2;  // uniform: a day's volume spread over its rows
        ASSERT_EQ(scale->CalcCostDistribution(&holder, &result, 149), 1);
        EXPECT_EQ(GetCostLayer(0).size(), size_t(height));
        // Layer 0 holds every band: all the volume of the 101 days (less rounding).
        const double all = std::accumulate(GetCostLayer(0).begin(), GetCostLayer(0).end(), 0.0);
        double volume = 0;
        for (int i = 49; i <= 149; ++i) volume += bars[size_t(i)].volume;
        EXPECT_NEAR(all, volume, volume * 0.05) << height;
        EXPECT_GE(result.largest, 1);
        EXPECT_EQ(GetCostDistributionTexts().date, int(bars[149].date));
    }
}

TEST_F(CostDistributionTest, OneRowDaysAddNothing) {
    std::vector<StockDay> bars = GoldBars(10);
    // Each of these days has one price and so covers a single row, which receives no volume, yet
    // the calculation still answers 1.
    for (StockDay& b : bars) b.high = b.low = b.open = b.close = 450000;
    // With 5 fallback days the calculation for record 9 goes back to record 4, so this bar widens
    // the scale to 440000 to 460000 without entering the sums.
    bars[0].high = 460000;  // a range for the scale
    bars[0].low = 440000;
    KLineDataHolder holder;
    holder.records = bars.data();
    holder.count = 10;
    auto scale = Scale(bars, 200);
    CostDistributionResult result;
    result.fallbackDays = 5;
    ASSERT_EQ(scale->CalcCostDistribution(&holder, &result, 9), 1);
    EXPECT_EQ(std::accumulate(GetCostLayer(0).begin(), GetCostLayer(0).end(), 0.0), 0.0);
}

TEST_F(CostDistributionTest, FlameModeDrawsBesideTheChart) {
    GetPublicData()->chartOptions |= kCostOlderThan;
    InitSchemeColors();
    std::vector<StockDay> bars = GoldBars(300, 5);
    KLinePage page(700, 400, {{"KLINE", 0}}, 6);
    page.SetBars(bars);
    MemoryCanvas canvas(960, 400);
    page.Draw(canvas.dc());  // the main pane's scale takes its range when it paints
    CDrawTechKLine cost;
    cost.MoveRect(ui::Rect(700, 0, 960, 400), nullptr);
    cost.SetDataHolder(&page.Region().holder);
    CQXLinear* scale = cost.Scale();
    const CQXLinear* main = page.Pane(0)->Scale();
    // Takes over the main pane's value range, so that a price falls on the matching height in the
    // cost pane beside it.
    scale->SetValueRange(main->GetBottomValue(), main->GetTopValue(), -1, -1, -1, -1, -1);
    // The shared result is filled here and not a local one, since cost.Draw below is passed only a
    // context and a rectangle.
    CostDistributionResult& result = GetCostDistributionResult();
    result.fallbackDays = 120;
    ASSERT_EQ(scale->CalcCostDistribution(&page.Region().holder, &result, 299), 1);
    EXPECT_GT(GetCostDistributionTexts().before[1], 0);
    cost.Draw(canvas.dc(), ui::Rect(0, 0, 960, 400));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("cost_distribution.png")));
    const ui::COLORREF bg = GetPublicData()->GetColor(kColorBackground);
    // The rectangle has 250 * 360 = 90000 pixels, so a smaller count proves that something other
    // than background was drawn in it.
    EXPECT_LT(canvas.Count(ui::Rect(705, 20, 955, 380), bg), 250 * 360);
}

}  // namespace
}  // namespace figures_test
