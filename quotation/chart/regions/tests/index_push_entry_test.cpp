// Pushed quotes reach both market-index regions through their index's entry in a 0x0A01
// packet: each reads its own fields from it, and only when the entry holds them all.
#include <gtest/gtest.h>

#include <cstring>

#include "chart/data_requests.h"
#include "figure_fixtures.h"
#include "quote_server_host.h"
#include "regions/market_index_indicator.h"
#include "regions/market_index_trend.h"
#include "regions_test_env.h"

namespace {

using regions_test::RegionsTest;
using regions_test::SimulatedExchange;
using regions_test::WindowView;

constexpr uint16_t kIndexMarket = 0x1100;
constexpr size_t kHead = 20;   // the packet head, the entry count at 16
constexpr size_t kQuote = 32;  // the quote record's place in an entry

template <typename T>
void Put(std::vector<uint8_t>* b, size_t at, T v) {
    if (b->size() < at + sizeof v) b->resize(at + sizeof v, 0);
    std::memcpy(b->data() + at, &v, sizeof v);
}

// The size of the index quote record the pushes carry, as the test sets it.
int g_indexRecord = 0;
int IndexRecordSize(const CodeInfo& code) {
    return (code.marketType & 0xFF00) == kIndexMarket ? g_indexRecord : 0;
}

// A push of one index entry: another instrument's entry first when asked, then the index's with
// every field both regions read, the record being `record` bytes long.
std::vector<uint8_t> IndexPush(const CodeInfo& index, int record, bool otherFirst) {
    std::vector<uint8_t> p(kHead, 0);
    Put<uint16_t>(&p, 0, kPushRealTimeType);
    Put<uint32_t>(&p, 16, otherFirst ? 2 : 1);
    size_t at = kHead;
    if (otherFirst) {
        const CodeInfo other(kIndexMarket, "1A0002");
        Put(&p, at, other);
        Put<int32_t>(&p, at + 44, 999);
        at += kQuote + size_t(record);
    }
    Put(&p, at, index);
    Put<uint16_t>(&p, at + 8, 3);          // minute
    Put<int32_t>(&p, at + 36, 3100000);    // high
    Put<int32_t>(&p, at + 40, 2900000);    // low
    Put<int32_t>(&p, at + 44, 3050000);    // price
    Put<uint32_t>(&p, at + 48, 900000);    // cumulative volume
    Put<int32_t>(&p, at + 64, 41);         // buy
    Put<int32_t>(&p, at + 68, 42);         // sell
    Put<int16_t>(&p, at + 74, 25);         // leading change
    Put<int16_t>(&p, at + 76, 30);         // value A
    Put<int16_t>(&p, at + 78, 12);         // value B
    Put<int32_t>(&p, at + 92, 77);         // ADL
    p.resize(at + kQuote + size_t(record), 0);
    return p;
}

class IndexPushEntryTest : public RegionsTest {
  protected:
    static void SetUpTestSuite() {
        RegionsTest::SetUpTestSuite();
        figures_test::InitFigureServices();
    }
    template <typename Region>
    std::unique_ptr<Region> Open(SimulatedExchange& exchange, int pageKind) {
        exchange.page = &view_;
        auto region = std::make_unique<Region>(&view_, exchange.Instrument(kIndexMarket, "1A0001"), pageKind);
        region->AttachView(&view_, 1);
        region->RecalcLayout(ui::Rect(0, 0, 900, 560), &view_, 0);
        const int before = exchange.sent;
        region->RequestData();
        if (exchange.WaitForRequests(before + 1)) exchange.DeliverAnswers(&view_);
        return region;
    }
    // Hands the push to the region with the index record of `record` bytes.
    template <typename Region>
    void Deliver(Region* region, int record, bool otherFirst) {
        g_indexRecord = record;
        SetRealTimeSizeFunction(&IndexRecordSize);
        const std::vector<uint8_t> push = IndexPush(region->GetStock()->codeInfo, record, otherFirst);
        const CommData data{push.data(), int32_t(push.size())};
        region->OnCommData(&data, &view_);
    }
    WindowView view_;
};

TEST_F(IndexPushEntryTest, EachRegionReadsItsFieldsOnlyFromAWholeEntry) {
    struct Case {
        int record;
        bool otherFirst;
        bool trendTakes, indicatorTakes;
    } cases[] = {
        {64, false, true, true},   // both layouts present
        {64, true, true, true},    // found behind another instrument's entry
        {48, false, true, false},  // the trend's 80 bytes, short of the indicator's 96
        {47, false, false, false}, // one byte short of both
    };
    for (const Case& c : cases) {
        SimulatedExchange exchange;
        auto trend = Open<CCutMajorIndexTrend>(exchange, 0);
        auto indicator = Open<CCutMajorIndexADLBBI>(exchange, 21);
        ASSERT_GT(trend->GetPointCount(), 0);
        ASSERT_GT(indicator->GetPointCount(), 0);
        const int trendBefore = trend->GetPointCount(), indicatorBefore = indicator->GetPointCount();
        const int32_t trendPrice = trend->Points()[3].price;
        Deliver(trend.get(), c.record, c.otherFirst);
        Deliver(indicator.get(), c.record, c.otherFirst);
        SetRealTimeSizeFunction(nullptr);
        SCOPED_TRACE(c.record);
        if (c.trendTakes) {
            EXPECT_EQ(trend->Points()[3].price, 3050000);
        } else {
            EXPECT_EQ(trend->Points()[3].price, trendPrice);
            EXPECT_EQ(trend->GetPointCount(), trendBefore);
        }
        if (c.indicatorTakes) {
            EXPECT_EQ(indicator->Points()[3].price, 3050000);
            EXPECT_EQ(indicator->Values()[3], 77);  // the ADL at 92
        } else {
            EXPECT_EQ(indicator->GetPointCount(), indicatorBefore);
            EXPECT_NE(indicator->Points()[3].price, 3050000);
        }
    }
}

}  // namespace
