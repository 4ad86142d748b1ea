// The market-index trend's information marks, its interaction mode and its price scale's extra
// area, over a day of the exchange simulator.
#include "regions/market_index_trend.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/info_provider.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "chart/public_data.h"
#include "figures/index_figures.h"
#include "figures/linear_scale.h"
#include "index_trend_fixture.h"
#include "mark_strip_probe.h"
#include "regions/stock_trend.h"
#include "regions/view_messages.h"
#include "ui/test_driver.h"

namespace {

using index_trend_test::kIndexMarket;
using regions_test::SimulatedExchange;
using regions_test::WindowView;

// A page view that keeps the tips and information requests the region sends it.
struct MessageView : WindowView {
    int SendViewMessage(int code, void* record) override {
        if (code == kViewMessageDataTip) tips.push_back(*static_cast<const RegionDataTip*>(record));
        if (code == kViewMessageInfoIndexRequest)
            infoKinds.push_back(static_cast<const InfoIndexRequestRecord*>(record)->kind);
        return 1;
    }
    int IsSplitPage() const override { return split; }
    int IsInSplitter() const override { return split; }
    std::vector<RegionDataTip> tips;
    std::vector<int> infoKinds;
    int split = 0;
};

class IndexTrendMarksTest : public index_trend_test::IndexTrendFixture<MessageView> {
  protected:
    std::unique_ptr<CCutMajorIndexTrend> Open(SimulatedExchange& exchange) {
        // The simulated index has no sessions of its own: give it the day of 241 minutes.
        MarketTypeInfo* type = GetMarketTypeInfo(kIndexMarket);
        EXPECT_NE(type, nullptr);
        if (type) {
            type->sessions[0] = {9 * 60 + 30, 11 * 60 + 30};
            type->sessions[1] = {13 * 60, 15 * 60};
            type->totalMinutes = 240;
        }
        return IndexTrendFixture::Open(exchange);
    }
    // The hhmm of a minute of the index's day.
    static int Clock(int minute) {
        const int t = MinuteIndexToTime(kIndexMarket, minute, nullptr);
        return t / 60 * 100 + t % 60;
    }
    // An information index answer: one item per (minute, title).
    static std::vector<uint8_t> InfoAnswer(const CodeInfo& code,
                                           const std::vector<std::pair<int, const char*>>& items) {
        std::vector<uint8_t> a(kInfoAnswerDataOffset + items.size() * sizeof(InfoIndex), 0);
        const uint16_t type = kInfoIndexAnswerType;
        std::memcpy(a.data(), &type, sizeof type);
        std::memcpy(a.data() + 8, &code, sizeof code);
        const std::string key = JoinInfoKey({kInfoTrendKey, "", kInfoTrendKey, kInfoPathFile});
        std::memcpy(a.data() + 32, key.data(), std::min<size_t>(key.size(), 128));
        const int32_t length = int32_t(items.size() * sizeof(InfoIndex));
        std::memcpy(a.data() + 416, &length, sizeof length);
        for (size_t i = 0; i < items.size(); ++i) {
            InfoIndex entry{};
            entry.second = Clock(items[i].first) * 100;
            std::strncpy(entry.title, items[i].second, sizeof entry.title - 1);
            std::memcpy(a.data() + kInfoAnswerDataOffset + i * sizeof entry, &entry, sizeof entry);
        }
        return a;
    }
};

TEST_F(IndexTrendMarksTest, ItemsMarkTheirMinutesAndAClickNearOneListsThem) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange);
    ASSERT_GT(region->GetPointCount(), 30);
    ASSERT_EQ(TimeToMinuteIndex(kIndexMarket, Clock(10)), 10);
    // The list is asked for with the first request, of the trend's information kind.
    ASSERT_EQ(view_.infoKinds, std::vector<int>{kInfoKindTrend});
    EXPECT_FALSE(region->IsInfoReceived());

    // The answer may name the index by its translated code.
    const auto answer = InfoAnswer(region->TranslatedInstrument().codeInfo,
                                   {{10, "开盘公告"}, {10, "交易提示"}, {25, "收盘提示"}});
    ASSERT_TRUE(region->TakeInfoAnswer(answer.data(), answer.size()));
    EXPECT_TRUE(region->IsInfoReceived());
    EXPECT_TRUE(region->Points()[10].flags & kMinuteHasMarks);
    EXPECT_FALSE(region->Points()[11].flags & kMinuteHasMarks);
    const struct {
        int clicked;
        const char* listed;
    } cases[] = {{10, "1、开盘公告\r\n2、交易提示"}, {7, "1、开盘公告\r\n2、交易提示"},
                 {13, "1、开盘公告\r\n2、交易提示"}, {22, "1、收盘提示"},
                 {28, "1、收盘提示"}, {6, ""}, {18, ""}, {-1, ""}};
    for (const auto& c : cases) EXPECT_EQ(region->MarkListText(c.clicked), c.listed) << c.clicked;

    // Asked once: the next request asks only for the trend.
    view_.infoKinds.clear();
    region->RequestData();
    EXPECT_TRUE(view_.infoKinds.empty());

    // A click in the strip at the top of the price plot shows the items as the data tip.
    CDrawTMajorIndexTrend* trend = region->GetTrendFigure();
    const int top = trend->Scale()->GetScaleRect().top;
    const int x = int(trend->GetBarX(11));
    region->HitTest(x, top + 5, &view_, 0);
    EXPECT_EQ(region->ShowInfoMine(0), 1);
    ASSERT_EQ(view_.tips.size(), 1u);
    EXPECT_EQ(view_.tips[0].title, "大盘信息地雷");
    EXPECT_EQ(view_.tips[0].text, "1、开盘公告\r\n2、交易提示");
    EXPECT_EQ(region->ShowMarksAt(x, top + 30, &view_), 0);  // below the strip
    EXPECT_EQ(region->ShowMarksAt(int(trend->GetBarX(18)), top + 5, &view_), 0);
    EXPECT_EQ(view_.tips.size(), 1u);

    // A double click in the strip answers whether the cursor minute has items near it.
    region->MoveCursorTo(12, 0, &view_);
    EXPECT_EQ(region->OnLButtonDblClk(0, x, top + 5, &view_), 1);
    region->MoveCursorTo(18, 0, &view_);
    EXPECT_EQ(region->OnLButtonDblClk(0, x, top + 5, &view_), 0);

    // Minutes filled from a marked one by a push do not take its marks; the answer again keeps
    // the marks over their minutes.
    const int last = region->GetPointCount() - 1;
    const auto lastAnswer = InfoAnswer(region->GetStock()->codeInfo, {{last, "最新"}});
    ASSERT_TRUE(region->TakeInfoAnswer(lastAnswer.data(), lastAnswer.size()));
    IndexPushItem push;
    push.minute = last + 2;
    push.price = region->Points()[size_t(last)].price;
    push.cumulative = 0xFFFFFFF0u;
    region->ApplyPush(push);
    ASSERT_EQ(region->GetPointCount(), last + 3);
    EXPECT_TRUE(region->Points()[size_t(last)].flags & kMinuteHasMarks);
    EXPECT_FALSE(region->Points()[size_t(last + 1)].flags & kMinuteHasMarks);
    EXPECT_FALSE(region->Points()[size_t(last + 2)].flags & kMinuteHasMarks);

    // A new instrument drops the items and asks for its list again.
    region->ChangeStock(exchange.Instrument(kIndexMarket, "1A0001"));
    EXPECT_FALSE(region->IsInfoReceived());
    EXPECT_EQ(region->MarkListText(last), "");
}

// Each marked minute has its mark in the strip at the top of the price plot, over its own x.
TEST_F(IndexTrendMarksTest, RenderTheMarksOverTheirMinutes) {
    figures_test::ScopedChartPictures pictures("IndexMarkPictures");
    ASSERT_TRUE(pictures.Loaded());
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange);
    const std::vector<int> marked = {5, 20, 40};
    const auto answer = InfoAnswer(region->GetStock()->codeInfo,
                                   {{marked[0], "开盘"}, {marked[1], "公告"}, {marked[2], "提示"}});
    ASSERT_TRUE(region->TakeInfoAnswer(answer.data(), answer.size()));
    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    for (const auto& f : region->Figures()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
    region->Draw(canvas.dc(), page_);
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), regions_test::OutPath("regions_index_marks.png")));

    CDrawTMajorIndexTrend* trend = region->GetTrendFigure();
    const ui::Rect plot = trend->Scale()->GetScaleRect();
    const ui::COLORREF back = GetPublicData()->GetColor(4);
    auto middleOfDrawn = [&](int x) { return regions_test::MiddleOfDrawnMark(canvas, plot, back, x); };
    for (int index : marked) {
        const int x = int(trend->GetBarX(index));
        EXPECT_NEAR(middleOfDrawn(x), x, 1) << index;
    }
    EXPECT_EQ(middleOfDrawn(int(trend->GetBarX(12))), -1);
}

TEST_F(IndexTrendMarksTest, AnswersOfOtherInstrumentsAndCutShortOnesAreRefused) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange);
    CodeInfo other = region->GetStock()->codeInfo;
    std::memcpy(other.code, "399001", 6);
    auto answer = InfoAnswer(other, {{10, "别的指数"}});
    EXPECT_FALSE(region->TakeInfoAnswer(answer.data(), answer.size()));
    EXPECT_FALSE(region->IsInfoReceived());
    // The entry it states is not all there: nothing is read past the bytes received.
    answer = InfoAnswer(region->GetStock()->codeInfo, {{10, "半条"}});
    region->TakeInfoAnswer(answer.data(), answer.size() - 100);
    EXPECT_EQ(region->MarkListText(10), "");
    EXPECT_FALSE(region->TakeInfoAnswer(answer.data(), 100));
    EXPECT_FALSE(region->TakeInfoAnswer(nullptr, 0));
}

TEST_F(IndexTrendMarksTest, InteractModeOffKeepsTheCursorAndTheExtraAreaFollowsTheView) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange);
    region->MoveCursorTo(5, 0, &view_);
    region->SetInteractMode(0);
    EXPECT_EQ(region->GetCursorIndex(), 5);
    EXPECT_EQ(region->EndInteractMode(), 0);

    CQXLinear* scale = region->GetTrendFigure()->Scale();
    view_.split = 1;
    region->OnCompileUpdate(&view_, 0, 0);
    const ui::Rect plot = scale->GetScaleRect();
    ASSERT_FALSE(scale->GetExtraRect() == ui::Rect());
    EXPECT_EQ(scale->GetExtraRect().left, plot.left - 1);
    EXPECT_EQ(scale->GetExtraRect().top, plot.top);
    view_.split = 0;
    region->OnCompileUpdate(&view_, 0, 0);
    EXPECT_TRUE(scale->GetExtraRect() == ui::Rect());
}

}  // namespace
