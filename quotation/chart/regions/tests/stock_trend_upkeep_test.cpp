// The intraday trend's series upkeep: pushes by market (price changes of foreign exchange, the
// unweighted rate of an index, an embedded trend of another day), the reference checked against
// the previous settlement, the answers of another instrument's and the market's trend, and the
// chosen block series kept in the page file.
#include "regions/stock_trend.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/archive.h"
#include "chart/data_requests.h"
#include "chart/public_data.h"
#include "formula/data_source.h"
#include "formula/shared_records.h"
#include "common/stock_manager.h"
#include "figure_fixtures.h"
#include "quote_server_host.h"
#include "regions/market_index_trend.h"
#include "trend_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;

constexpr uint16_t kForex = 0x8101;
constexpr uint16_t kMetalFutures = 0x5401;
constexpr uint16_t kSpot = 0x6101;
constexpr uint16_t kIndexMarket = 0x1100;

template <typename T>
void Put(std::vector<uint8_t>* b, size_t at, T v) {
    if (b->size() < at + sizeof v) b->resize(at + sizeof v, 0);
    std::memcpy(b->data() + at, &v, sizeof v);
}

struct AnswerPoint {
    int32_t price;
    uint32_t cumulative;
};

// A 0x0301 trend answer with its open and previous settlement.
std::vector<uint8_t> TrendAnswer(const CodeInfo& code, int32_t open, int32_t settlement,
                                 std::vector<AnswerPoint> points, uint16_t type = kTrendRequestType) {
    std::vector<uint8_t> a(kTrendAnswerPoints, 0);
    Put<uint16_t>(&a, 0, type);
    std::memcpy(a.data() + 8, &code, sizeof code);
    Put<int16_t>(&a, 16, int16_t(points.size()));
    Put<int32_t>(&a, kTrendAnswerQuote, open);
    Put<int32_t>(&a, 68, settlement);
    for (const AnswerPoint& p : points) {
        Put<int32_t>(&a, a.size(), p.price);
        Put<uint32_t>(&a, a.size(), p.cumulative);
    }
    return a;
}

// A pushed quote entry (the book's size) at a minute: open, high, low, last, cumulative volume.
std::vector<uint8_t> PushEntry(const CodeInfo& code, uint16_t minute, int32_t last,
                               uint32_t cumulative) {
    std::vector<uint8_t> e(136, 0);
    std::memcpy(e.data(), &code, sizeof code);
    Put<uint16_t>(&e, 8, minute);
    Put<int32_t>(&e, 32, last);
    Put<int32_t>(&e, 36, last);
    Put<int32_t>(&e, 40, last);
    Put<int32_t>(&e, 44, last);
    Put<uint32_t>(&e, 48, cumulative);
    return e;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class TrendUpkeepTest : public trend_test::TrendRegionFixture<> {
  protected:
    std::unique_ptr<CCutStockTrend> Make(StockUserInfo* instrument, uint32_t style = 0) {
        auto region = std::make_unique<CCutStockTrend>(page_, &view_, instrument, style);
        region->AttachView(&view_, 1);
        region->RecalcLayout(page_, &view_, 0);
        return region;
    }
    static StockUserInfo* Find(uint16_t market, const char* code) {
        const CodeInfo key(market, code);
        return FindStock(&key, false);
    }
};

TEST_F(TrendUpkeepTest, ForexMinutesCountTheirPriceChanges) {
    regions_test::AddTestMarket({"USDJPY"}, kForex);
    StockUserInfo* usd = Find(kForex, "USDJPY");
    ASSERT_NE(usd, nullptr);
    usd->prevClose = 15000;
    auto region = Make(usd);
    const auto answer = TrendAnswer(usd->codeInfo, 15000, 0, {{15010, 0}, {15020, 0}});
    ASSERT_TRUE(region->TakeTrendAnswer(answer.data(), answer.size()));
    ASSERT_EQ(region->GetPointCount(), 2);
    const struct {
        int minute;
        int32_t last;
        int32_t volume;  // of the minute after the push
        int count;
    } steps[] = {
        {1, 15030, 1, 2},  // a changed price is one change
        {1, 15030, 1, 2},  // the same price again is none
        {1, 15025, 2, 2},
        {4, 15040, 1, 5},  // a new minute starts with its first change
    };
    for (const auto& step : steps) {
        const int32_t quote[6] = {15000, step.last, step.last, step.last, 0, 0};
        region->ApplyPush(step.minute, quote);
        EXPECT_EQ(region->Volumes()[size_t(step.minute)], step.volume) << step.minute;
        EXPECT_EQ(region->GetPointCount(), step.count);
        EXPECT_EQ(region->Averages()[size_t(step.minute)], 15000);  // no average line
    }
    EXPECT_EQ(region->Volumes()[2], 0);  // the gap carries no changes
}

// The first tick of the instrument's block in a tick push: cumulative volumes for the gold
// class, the tick's own volume for the others; a minute already shown goes to the last point.
TEST_F(TrendUpkeepTest, TickPushesExtendTheDayByMarketClass) {
    constexpr uint16_t kGold = 0x6101, kShares = 0x1201;
    regions_test::AddTestMarket({"AU01"}, kGold);
    regions_test::AddTestMarket({"SH01"}, kShares);
    const struct Step {
        int minute;
        int32_t price;
        uint32_t volume;
        int count;           // points after the tick
        int at;              // the point that takes it
        int32_t atVolume;    // its volume after the tick
    } goldSteps[] = {
        {1, 2100, 45, 3, 2, 25},  // before the last minute: the last point takes it
        {7, 2110, 60, 8, 7, 15},  // five minutes on: four carried points, then the tick's
        {7, 2120, 0, 8, 7, 15},   // no volume: the totals stay
        {7, 2130, 50, 8, 7, 15},  // a total that went back adds nothing
    }, shareSteps[] = {
        {2, 2100, 5, 3, 2, 15},   // the tick's own volume is added
        {4, 2110, 7, 5, 4, 7},
    };
    const struct {
        uint16_t market;
        const char* code;
        std::vector<Step> steps;
    } cases[] = {{kGold, "AU01", {std::begin(goldSteps), std::end(goldSteps)}},
                 {kShares, "SH01", {std::begin(shareSteps), std::end(shareSteps)}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        StockUserInfo* s = Find(c.market, c.code);
        ASSERT_NE(s, nullptr);
        s->prevClose = 2000;
        s->avgVolume = 1000;
        auto region = Make(s);
        const auto answer = TrendAnswer(s->codeInfo, 2000, 0, {{2010, 10}, {2020, 20}, {2030, 30}});
        ASSERT_TRUE(region->TakeTrendAnswer(answer.data(), answer.size()));
        for (const Step& step : c.steps) {
            region->ApplyTick(step.minute, step.price, step.volume);
            ASSERT_EQ(region->GetPointCount(), step.count) << step.minute;
            EXPECT_EQ(region->Points()[size_t(step.at)].price, step.price);
            EXPECT_EQ(region->Volumes()[size_t(step.at)], step.atVolume);
        }
        EXPECT_EQ(region->Points()[1].price, 2020);  // the pushed earlier minute stays
    }
    // The carried points of the gold day: the last price, no volume, the ratio of the total.
    StockUserInfo* gold = Find(kGold, "AU01");
    auto region = Make(gold);
    const auto answer = TrendAnswer(gold->codeInfo, 2000, 0, {{2010, 10}, {2020, 20}, {2030, 30}});
    ASSERT_TRUE(region->TakeTrendAnswer(answer.data(), answer.size()));
    // Through the push decoder: another instrument's block first, then the region's.
    std::vector<uint8_t> push(20, 0);
    Put<uint16_t>(&push, 0, kTickPushType);
    Put<int16_t>(&push, 16, 2);
    for (const CodeInfo& code : {CodeInfo(kShares, "SH01"), gold->codeInfo}) {
        const size_t at = push.size();
        push.resize(at + 12 + kTrendTickSize, 0);
        std::memcpy(push.data() + at, &code, sizeof code);
        Put<int32_t>(&push, at + 8, 1);
        Put<int16_t>(&push, at + 12, 7);
        Put<int32_t>(&push, at + 16, 2110);
        Put<uint32_t>(&push, at + 20, 60);
    }
    const CommData data{push.data(), int32_t(push.size())};
    region->OnCommData(&data, &view_);
    ASSERT_EQ(region->GetPointCount(), 8);
    for (int i = 3; i < 7; ++i) {
        EXPECT_EQ(region->Points()[size_t(i)].price, 2030) << i;
        EXPECT_EQ(region->Volumes()[size_t(i)], 0) << i;
        EXPECT_EQ(region->Ratios()[size_t(i)], int32_t(double(region->GetCapacity() - 1) * 30 * 100 / ((i + 1) * 1000.0)));
        EXPECT_EQ(region->BuyVolumes()[size_t(i)], 0);
    }
    EXPECT_EQ(region->Volumes()[7], 30);
    // A block that claims more ticks than the push holds ends the reading: the region's
    // block after it (now two minutes on) is not reached.
    Put<int16_t>(&push, 20 + 12 + kTrendTickSize + 12, 9);
    Put<int32_t>(&push, 28, 1000);
    const CommData cut{push.data(), int32_t(push.size())};
    region->OnCommData(&cut, &view_);
    EXPECT_EQ(region->GetPointCount(), 8);
}

TEST_F(TrendUpkeepTest, ExtremePushesKeepTheMinuteVolumeAndTheScaleInRange) {
    regions_test::AddTestMarket({"AU01"});
    StockUserInfo* s = Find(regions_test::kTestMarket, "AU01");
    ASSERT_NE(s, nullptr);
    s->prevClose = 2000;
    auto region = Make(s);
    const auto answer = TrendAnswer(s->codeInfo, 2000, 0, {{2010, 10}, {2020, 20}});
    ASSERT_TRUE(region->TakeTrendAnswer(answer.data(), answer.size()));
    ASSERT_EQ(region->GetPointCount(), 2);
    // Two jumps of the cumulative volume in one minute, each within what a minute holds: the
    // minute keeps the most it can hold.
    auto entry = PushEntry(s->codeInfo, 1, 2030, 20u + 2100000000u);
    region->TakeQuotePush(entry.data(), entry.size());
    EXPECT_EQ(region->Volumes()[1], 2100000010);
    Put<uint32_t>(&entry, 48, 4200000020u);
    region->TakeQuotePush(entry.data(), entry.size());
    EXPECT_EQ(region->Volumes()[1], INT32_MAX);
    // One jump past what a minute holds.
    auto other = Make(s);
    ASSERT_TRUE(other->TakeTrendAnswer(answer.data(), answer.size()));
    entry = PushEntry(s->codeInfo, 2, 2030, 20u + 3000000000u);
    other->TakeQuotePush(entry.data(), entry.size());
    ASSERT_EQ(other->GetPointCount(), 3);
    EXPECT_EQ(other->Volumes()[2], INT32_MAX);
    // A trend answer whose day high and low lie at the ends of the price range: the scale spans
    // them without a wrap.
    auto extreme = TrendAnswer(s->codeInfo, 2000, 0, {{2010, 10}, {2020, 20}});
    Put<int32_t>(&extreme, kTrendAnswerQuote + 4, INT32_MAX);
    Put<int32_t>(&extreme, kTrendAnswerQuote + 8, INT32_MIN);
    ASSERT_TRUE(region->TakeTrendAnswer(extreme.data(), extreme.size()));
    EXPECT_GT(region->GetPriceFigure()->GetMaxDeviation(), 0);
}

TEST_F(TrendUpkeepTest, AReferenceThatLeavesTheSettlementIsLoggedOnce) {
    regions_test::AddTestMarket({"CU01"}, kMetalFutures);
    StockUserInfo* metal = Find(kMetalFutures, "CU01");
    ASSERT_NE(metal, nullptr);
    metal->prevClose = 1000;
    auto region = Make(metal);
    const auto answer = TrendAnswer(metal->codeInfo, 1050, 1100, {{1050, 10}, {1060, 20}});
    ASSERT_TRUE(region->TakeTrendAnswer(answer.data(), answer.size()));
    EXPECT_EQ(region->GetReference(), 1100);  // futures are drawn against the settlement
    EXPECT_EQ(region->GetPreviousSettlement(), 1100);
    // The market's records carry the previous close: it comes back to 1000.
    auto entry = PushEntry(metal->codeInfo, 1, 1070, 30);
    Put<int32_t>(&entry, 88, 1000);
    region->TakeQuotePush(entry.data(), entry.size());
    EXPECT_EQ(region->GetReference(), 1000);
    const std::string text = "中线为：1000，品种昨结为:1100";
    EXPECT_EQ(Occurrences(regions_test::ReadRunLog(), text), 0u);  // the reference still was the settlement
    // From now on the settlement (within 0.8 to 1.2 of the close) differs from the reference.
    for (int i = 0; i < 3; ++i) region->TakeQuotePush(entry.data(), entry.size());
    EXPECT_EQ(Occurrences(regions_test::ReadRunLog(), text), 1u);
    EXPECT_EQ(region->GetReference(), 1000);
}

TEST_F(TrendUpkeepTest, TheTrendOfAnotherInstrumentAndTheMarketsTrend) {
    SimulatedExchange exchange;
    // Asked as another instrument's (0x0302), the trend keeps the size of the series, the
    // previous close and the volume of a minute before a total that went back.
    StockUserInfo* gold = exchange.Instrument(kSpot, "AU9999");
    ASSERT_NE(gold, nullptr);
    auto region = Make(gold);
    const int capacity = region->GetCapacity();
    const int32_t close = gold->prevClose;
    const auto other = TrendAnswer(gold->codeInfo, close, close + 500,
                                   {{close + 10, 100}, {close + 20, 300}, {close + 30, 200}},
                                   kTrendOtherType);
    ASSERT_TRUE(region->TakeTrendAnswer(other.data(), other.size(), true));
    EXPECT_EQ(region->GetCapacity(), capacity);
    EXPECT_EQ(region->GetReference(), close);
    const std::vector<int32_t> kept{100, 200, 0};
    EXPECT_EQ(std::vector<int32_t>(region->Volumes().begin(), region->Volumes().begin() + 3), kept);
}

TEST_F(TrendUpkeepTest, AnEmbeddedIndexTrendTakesTheMarketsTrendAndItsRate) {
    // The market's trend (0x0703) fills an embedded index trend, which asks for its days with
    // the type of the indexes that answer their unweighted rate.
    regions_test::AddTestMarket({"1A0001", "1A0004"}, kIndexMarket);
    StockUserInfo* index = Find(kIndexMarket, "1A0001");
    ASSERT_NE(index, nullptr);
    index->prevClose = 300000;
    auto small = Make(index, kTrendStyleSmall);
    EXPECT_EQ(Make(Find(kIndexMarket, "1A0004"))->GetDayTrendType(), kTrendDayType);
    EXPECT_EQ(small->GetDayTrendType(), kTrendIndexDayType);
    int16_t length = 0;
    StockUserInfo* asked = nullptr;
    RequestPacket packet = small->MakeRequestPacket(&asked, 1, &length, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(packet);
    uint16_t type = 0;
    std::memcpy(&type, packet.get(), sizeof type);
    EXPECT_EQ(type, kTrendIndexDayType);
    std::vector<uint8_t> market(kIndexTrendAnswerPoints, 0);
    Put<uint16_t>(&market, 0, kIndexTrendType);
    std::memcpy(market.data() + 8, &index->codeInfo, sizeof(CodeInfo));
    Put<int32_t>(&market, 16, index->prevClose);
    Put<int16_t>(&market, kIndexTrendAnswerCount, 30000);  // more than the points present
    for (const AnswerPoint& p : {AnswerPoint{0, 0}, AnswerPoint{index->prevClose + 40, 500}}) {
        Put<int32_t>(&market, market.size(), p.price);
        Put<uint32_t>(&market, market.size(), p.cumulative);
    }
    ASSERT_TRUE(small->TakeIndexTrendAnswer(market.data(), market.size()));
    ASSERT_EQ(small->GetPointCount(), 2);
    EXPECT_EQ(small->Points()[0].price, index->prevClose);  // no price yet: the reference
    EXPECT_EQ(small->Volumes()[1], 500);
    EXPECT_FALSE(small->TakeIndexTrendAnswer(market.data(), 60));
    // Its pushes draw the average line from the record's rate (1/10000 over the close).
    auto entry = PushEntry(index->codeInfo, 1, index->prevClose + 50, 700);
    Put<int16_t>(&entry, 74, 150);
    small->TakeQuotePush(entry.data(), entry.size());
    EXPECT_EQ(small->Averages()[1], int32_t((150 / 10000.0 + 1.0) * index->prevClose));
    EXPECT_EQ(small->Volumes()[1], 700);
}

TEST_F(TrendUpkeepTest, AnEmbeddedTrendOfAnotherDayTakesNoPushOfToday) {
    regions_test::AddTestMarket({"AU01"});
    StockUserInfo* s = Find(regions_test::kTestMarket, "AU01");
    ASSERT_NE(s, nullptr);
    s->prevClose = 2000;
    auto small = Make(s, kTrendStyleSmall);
    // A day answer of a past day: 3 points.
    std::vector<uint8_t> day(kTrendDayAnswerPoints, 0);
    Put<uint16_t>(&day, 0, kTrendDayType);
    std::memcpy(day.data() + 8, &s->codeInfo, sizeof(CodeInfo));
    Put<int32_t>(&day, 16, 20260313);
    Put<int32_t>(&day, 20, 2000);
    Put<int16_t>(&day, kTrendDayAnswerCount, 3);
    for (int i = 0; i < 3; ++i) {
        const size_t at = kTrendDayAnswerPoints + size_t(i) * kTrendDayPointSize;
        Put<int32_t>(&day, at, 2000 + i);
        Put<uint32_t>(&day, at + 4, uint32_t(10 * (i + 1)));
        Put<float>(&day, at + 8, 0.0f);
    }
    day.resize(kTrendDayAnswerPoints + 3 * kTrendDayPointSize, 0);
    ASSERT_TRUE(small->TakeDayAnswer(day.data(), day.size()));
    ASSERT_EQ(small->GetPointCount(), 3);
    const auto entry = PushEntry(s->codeInfo, 5, 2100, 500);
    small->TakeQuotePush(entry.data(), entry.size());
    EXPECT_EQ(small->GetPointCount(), 3);
    EXPECT_EQ(small->Points()[2].price, 2002);
    // Today's day takes it.
    Put<int32_t>(&day, 16, 20260316);
    ASSERT_TRUE(small->TakeDayAnswer(day.data(), day.size()));
    small->TakeQuotePush(entry.data(), entry.size());
    EXPECT_EQ(small->GetPointCount(), 6);
    EXPECT_EQ(small->Points()[5].price, 2100);
}

TEST_F(TrendUpkeepTest, PushesFeedTheFormulaSourceWithoutKeepingAnotherRegionsBars) {
    regions_test::AddTestMarket({"AU01"});
    StockUserInfo* s = Find(regions_test::kTestMarket, "AU01");
    ASSERT_NE(s, nullptr);
    s->prevClose = 2000;
    auto region = Make(s);
    const auto answer = TrendAnswer(s->codeInfo, 2000, 0, {{2010, 10}, {2020, 20}, {2030, 30}});
    ASSERT_TRUE(region->TakeTrendAnswer(answer.data(), answer.size()));
    CQXDataSource& source = GetPublicData()->GetDataSource();
    EXPECT_EQ(source.GetBarCount(), 3);
    // Another region fills the source with its own two bars; the next push gives the trend's
    // points back whole, not appended to those.
    std::vector<StockDay> other(2);
    for (StockDay& bar : other) bar.open = bar.high = bar.low = bar.close = 9990;
    source.Fill(other.data(), 2, 1, 1, 0, 100, 2, 0, false);
    const int32_t quote[6] = {2000, 2050, 2000, 2040, 40, 0};
    region->ApplyPush(3, quote);
    ASSERT_EQ(source.GetBarCount(), 4);
    const TavDrawData* close = source.GetSeries(CQXDataSource::kSeriesClose);
    ASSERT_NE(close, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(close[i].value() * 100, region->Points()[size_t(i)].price) << i;
}

TEST_F(TrendUpkeepTest, ThePageFileKeepsTheChosenBlockSeries) {
    regions_test::AddTestMarket({"AU01"});
    auto region = Make(Find(regions_test::kTestMarket, "AU01"));
    region->AddChosenBlock(5);
    std::string bytes;
    {
        base::Archive ar(&bytes);
        region->Serialize(ar);
        ar.Close();
    }
    CCutStockTrend loaded;
    {
        base::Archive ar{std::string_view(bytes)};
        loaded.Serialize(ar);
    }
    std::vector<uint16_t> ids;
    for (const auto& [id, series] : loaded.ChosenBlocks().Entries()) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<uint16_t>{kEtfSeriesDeal, 5, kEtfSeriesIopv}));
    ASSERT_NE(loaded.ChosenBlocks().Lookup(5), nullptr);
    EXPECT_NE(loaded.ChosenBlocks().Lookup(5)->colour, nullptr);
    // A file cut inside the ids is refused before anything is made for them.
    CCutStockTrend cut;
    base::Archive ar{std::string_view(bytes).substr(0, bytes.size() - 2)};
    EXPECT_THROW(cut.Serialize(ar), base::ArchiveException);
}

}  // namespace
