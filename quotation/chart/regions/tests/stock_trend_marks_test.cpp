// The intraday trend's information marks, the statistics of a run of its points and its
// points as formula records, over a day of the exchange simulator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "chart/chart_pictures.h"
#include "chart/public_data.h"
#include "common/info_provider.h"
#include "figure_fixtures.h"
#include "figures/analysis_object.h"
#include "figures/tech_kline.h"
#include "formula/expression.h"
#include "quote_server_host.h"
#include "regions/stock_trend.h"
#include "regions/view_messages.h"
#include "mark_strip_probe.h"
#include "regions_test_env.h"
#include "ui/resources.h"
#include "ui/test_driver.h"
#include "trend_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;
using regions_test::WindowView;
using trend_test::kSpot;

// A page view that keeps the messages the region sends it.
struct MessageView : WindowView {
    int SendViewMessage(int code, void* record) override {
        if (code == kViewMessageDataTip) tips.push_back(*static_cast<const RegionDataTip*>(record));
        return 1;
    }
    std::vector<RegionDataTip> tips;
};

class TrendMarksTest : public trend_test::TrendRegionFixture<MessageView> {
  protected:
    // An information index answer for the instrument: one item per (minute, title) published
    // at the point's minute on the point's day.
    static std::vector<uint8_t> InfoAnswer(const CCutStockTrend& region, const CodeInfo& code,
                                           const std::vector<std::pair<int, const char*>>& items) {
        std::vector<uint8_t> a(kInfoAnswerDataOffset + items.size() * sizeof(InfoIndex), 0);
        const uint16_t type = 0x0501;
        std::memcpy(a.data(), &type, sizeof type);
        std::memcpy(a.data() + 8, &code, sizeof code);
        const std::string key = JoinInfoKey({kInfoTrendKey, "", kInfoTrendKey, kInfoPathFile});
        std::memcpy(a.data() + 32, key.data(), std::min<size_t>(key.size(), 128));
        const int32_t length = int32_t(items.size() * sizeof(InfoIndex));
        std::memcpy(a.data() + 416, &length, sizeof length);
        for (size_t i = 0; i < items.size(); ++i) {
            InfoIndex entry{};
            int date = 0, hhmm = 0;
            region.PointMoment(items[i].first, &date, &hhmm);
            entry.date = date;
            entry.second = hhmm * 100;
            std::strncpy(entry.title, items[i].second, sizeof entry.title - 1);
            std::memcpy(a.data() + kInfoAnswerDataOffset + i * sizeof entry, &entry, sizeof entry);
        }
        return a;
    }
};

TEST_F(TrendMarksTest, InformationItemsMarkTheirMinuteAndAClickNearItListsThem) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange, "AU9999");
    ASSERT_GT(region->GetPointCount(), 30);
    const CodeInfo code = region->GetStock()->codeInfo;
    const auto answer = InfoAnswer(*region, code, {{10, "开盘公告"}, {10, "交易提示"}, {25, "收盘提示"}});
    ASSERT_TRUE(region->TakeInfoAnswer(answer.data(), answer.size()));
    EXPECT_TRUE(region->Points()[10].flags & kPointHasMarks);
    EXPECT_TRUE(region->Points()[25].flags & kPointHasMarks);
    EXPECT_FALSE(region->Points()[11].flags & kPointHasMarks);

    // A click takes the marks of the first marked point from three before to two after it.
    const struct {
        int clicked;
        const char* listed;
    } cases[] = {
        {10, "1、开盘公告\r\n2、交易提示"},
        {13, "1、开盘公告\r\n2、交易提示"},  // three to the left
        {14, ""},                           // four to the left
        {8, "1、开盘公告\r\n2、交易提示"},   // two to the right
        {7, ""},
        {27, "1、收盘提示"},
    };
    for (const auto& c : cases) EXPECT_EQ(region->MarkListText(c.clicked), c.listed) << c.clicked;

    // Clicked in the band at the top of the price pane, the list is the page's data tip.
    CDrawTStockTrend* price = region->GetPriceFigure();
    const int top = price->Scale()->GetScaleRect().top;
    const int x = int(price->GetBarX(11)) + 1;
    EXPECT_EQ(region->OnLButtonDown(0, x, top + 5, &view_), 1);
    ASSERT_EQ(view_.tips.size(), 1u);
    EXPECT_EQ(view_.tips[0].title, "个股信息地雷");
    EXPECT_EQ(view_.tips[0].text, "1、开盘公告\r\n2、交易提示");
    // Below the band, or where nothing is near, no tip.
    region->OnLButtonDown(0, x, top + 40, &view_);
    region->OnLButtonDown(0, int(price->GetBarX(18)) + 1, top + 5, &view_);
    EXPECT_EQ(view_.tips.size(), 1u);

    // The marks stay over their points when the trend is answered again, and go with the instrument.
    exchange.Push(exchange.second() + 60, region.get(), &view_);
    EXPECT_TRUE(region->Points()[10].flags & kPointHasMarks);
    region->ChangeStock(exchange.Instrument(kSpot, "AG9999"));
    EXPECT_EQ(region->MarkListText(10), "");
}

// Each marked minute has its mark in the band at the top of the price pane, over its own x.
TEST_F(TrendMarksTest, RenderTheMarksOverTheirMinutes) {
    figures_test::ScopedChartPictures pictures("TrendMarkPictures");
    ASSERT_TRUE(pictures.Loaded());

    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange, "AU9999");
    const std::vector<int> marked = {5, 10, 25};
    const auto answer = InfoAnswer(*region, region->GetStock()->codeInfo,
                                   {{marked[0], "开盘公告"}, {marked[1], "交易提示"}, {marked[2], "收盘提示"}});
    ASSERT_TRUE(region->TakeInfoAnswer(answer.data(), answer.size()));
    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    for (const auto& f : region->Figures()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), trend_test::OutPath("regions_trend_marks.png")));

    CDrawTStockTrend* price = region->GetPriceFigure();
    const ui::Rect plot = price->Scale()->GetScaleRect();
    const ui::COLORREF back = GetPublicData()->GetColor(kColorBackground);
    auto middleOfDrawn = [&](int x) { return regions_test::MiddleOfDrawnMark(canvas, plot, back, x); };
    for (int index : marked) {
        const int x = int(price->GetBarX(index));
        EXPECT_NEAR(middleOfDrawn(x), x, 1) << index;
    }
    // Unmarked minutes have none.
    EXPECT_EQ(middleOfDrawn(int(price->GetBarX(18))), -1);

}

TEST_F(TrendMarksTest, AnswersOfOtherInstrumentsDamagedOnesAndUnmarkedTrendsAreRefused) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange, "AU9999");
    const CodeInfo other = exchange.Instrument(kSpot, "AG9999")->codeInfo;
    auto answer = InfoAnswer(*region, other, {{10, "别的合约"}});
    EXPECT_FALSE(region->TakeInfoAnswer(answer.data(), answer.size()));
    // An answer cut short: the entry it states is not all there.
    answer = InfoAnswer(*region, region->GetStock()->codeInfo, {{10, "半条"}});
    EXPECT_TRUE(region->TakeInfoAnswer(answer.data(), answer.size() - 100));
    EXPECT_EQ(region->MarkListText(10), "");
    EXPECT_FALSE(region->TakeInfoAnswer(answer.data(), 100));
    // The tick chart shows no marks.
    region->AddStyle(kTrendStyleTicks);
    EXPECT_FALSE(region->TakeInfoAnswer(answer.data(), answer.size()));
}

TEST_F(TrendMarksTest, StatisticsOfTheShownPointsOrOfATimeSpan) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange, "AU9999");
    const int count = region->GetPointCount();
    ASSERT_GT(count, 40);
    auto expected = [&](int first, int last, const RangeStatistics& r, const char* what) {
        int32_t high = region->Points()[size_t(first)].price, low = high;
        double volume = 0;
        for (int i = first; i <= last; ++i) {
            high = std::max(high, region->Points()[size_t(i)].price);
            low = std::min(low, region->Points()[size_t(i)].price);
            volume += region->Volumes()[size_t(i)];
        }
        EXPECT_EQ(r.count, last - first + 1) << what;
        EXPECT_EQ(r.open, region->Points()[size_t(first)].price) << what;
        EXPECT_EQ(r.close, region->Points()[size_t(last)].price) << what;
        EXPECT_EQ(r.highest, high) << what;
        EXPECT_EQ(r.lowest, low) << what;
        EXPECT_EQ(r.volume, volume) << what;
        EXPECT_EQ(r.previousClose,
                  first == 0 ? region->GetStock()->prevClose : region->Points()[size_t(first - 1)].price)
            << what;
    };
    RangeStatistics shown;
    shown.spare[0] = shown.spare[1] = -1;
    ASSERT_TRUE(region->FillRangeStatistics(&shown));
    expected(0, count - 1, shown, "the whole day shown");
    EXPECT_EQ(shown.spare[0], std::atoi(region->PointTimeText(0, 2).substr(0, 2).c_str()) * 100 +
                                  std::atoi(region->PointTimeText(0, 2).substr(3, 2).c_str()));

    // From the time of point 5 to that of point 20.
    int date = 0, from = 0, to = 0;
    region->PointMoment(5, &date, &from);
    region->PointMoment(20, nullptr, &to);
    RangeStatistics span;
    span.startDate = span.endDate = date;
    span.spare[0] = from;
    span.spare[1] = to;
    ASSERT_TRUE(region->FillRangeStatistics(&span));
    expected(5, 20, span, "a time span");
    EXPECT_GT(span.endTime, span.startTime);

    // A span after the last point has nothing.
    RangeStatistics late;
    region->PointMoment(count - 1, &date, &from);
    late.startDate = late.endDate = date;
    late.spare[0] = late.spare[1] = 1500;
    EXPECT_FALSE(region->FillRangeStatistics(&late));
}

TEST_F(TrendMarksTest, TheBlockPaneComputesAFormulaOverThePointsAsDayRecords) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange, "AU9999");
    CExpression* formula = figures_test::AddFormula("MAVG", "M1:MA(CLOSE,5);");
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(region->OnViewMessage(kTrendViewBlockFormula, formula), 1);
    const auto& records = region->FormulaRecords();
    ASSERT_EQ(int(records.size()), region->GetPointCount());
    for (const int i : {0, 7, region->GetPointCount() - 1}) {
        EXPECT_EQ(records[size_t(i)].close, region->Points()[size_t(i)].price) << i;
        EXPECT_EQ(records[size_t(i)].high, records[size_t(i)].low) << i;
        EXPECT_EQ(records[size_t(i)].volume, uint32_t(region->Volumes()[size_t(i)])) << i;
        EXPECT_EQ(records[size_t(i)].date, uint32_t(std::atol(region->PointTimeText(i, 0).c_str()))) << i;
    }
    EXPECT_EQ(GetPublicData()->GetDataSource().GetBarCount(), region->GetPointCount());
    // The block figure holds the formula, its line computed over every point.
    const CTechAnalysisObj* bound = nullptr;
    for (const auto& f : region->Figures())
        if (auto* figure = dynamic_cast<CDrawTStockTrend*>(f.get()); figure && figure->GetAnalysisObj())
            bound = figure->GetAnalysisObj();
    ASSERT_NE(bound, nullptr);
    ASSERT_FALSE(bound->GetLines().empty());
    EXPECT_EQ(bound->GetLines().front()->count, region->GetPointCount());
    // The tick chart takes no formula.
    region->AddStyle(kTrendStyleTicks);
    EXPECT_EQ(region->OnViewMessage(kTrendViewBlockFormula, formula), 0);
}

}  // namespace
