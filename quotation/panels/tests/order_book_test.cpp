// The order-book answers and pushes read within their bytes, the row texts of the deals and
// books, and the grid of the order-book panel filled from the exchange simulator's answers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "chart/data_requests.h"
#include "chart/text_format.h"
#include "common/stock_manager.h"
#include "grid_fixture.h"
#include "panels/order_book_records.h"
#include "panels/order_book_text.h"
#include "panels/right_panels.h"
#include "quote_server/exchange_answers.h"
#include "quote_server/exchange_model.h"
#include "ui/test_driver.h"

namespace {

using Bytes = std::vector<uint8_t>;

template <typename T>
void Put(Bytes* b, size_t at, T v) {
    // Grows the buffer with zeros when the field ends past it, so callers can write fields in any
    // order and unset bytes read as 0.
    if (b->size() < at + sizeof v) b->resize(at + sizeof v, 0);
    std::memcpy(b->data() + at, &v, sizeof v);
}

// A 0x0602 answer of stock records with the cumulative volumes given (bid 1 at 1000).
Bytes StockAnswer(const std::vector<uint32_t>& cumulative, int32_t count) {
    // count is written as given and need not match the records built, which lets a test claim more
    // or fewer records than the packet holds. The first field of each record is its index.
    Bytes a(28 + cumulative.size() * kStockOrderBookRecordSize, 0);
    Put<uint16_t>(&a, 0, kStockOrderBookType);
    Put<int32_t>(&a, 24, count);
    for (size_t i = 0; i < cumulative.size(); ++i) {
        const size_t r = 28 + i * kStockOrderBookRecordSize;
        Put<int16_t>(&a, r, int16_t(i));
        Put<uint16_t>(&a, r + 2, 100);
        Put<uint32_t>(&a, r + 4, cumulative[i]);
        // Record 1 trades at the bid price of 1000 and the others at the ask of 1010, so the deal
        // texts show both sides.
        Put<int32_t>(&a, r + 8, i == 1 ? 1000 : 1010);
        Put<int32_t>(&a, r + 16, 1000);
        Put<int32_t>(&a, r + 20, 300);
        Put<int32_t>(&a, r + 56, 1010);
        Put<int32_t>(&a, r + 60, 40);  // below one lot of 100
    }
    return a;
}

std::vector<std::string> Lines(const std::string& cell) {
    std::vector<std::string> out;
    size_t from = 0;
    // A cell without a separator gives one line, an empty cell one empty line, and a separator at
    // the end adds an empty last line, so the line counts tested below are exact.
    for (size_t at; (at = cell.find("\r\n", from)) != std::string::npos; from = at + 2)
        out.push_back(cell.substr(from, at - from));
    out.push_back(cell.substr(from));
    return out;
}

TEST(OrderBookRecords, CountsAreBoundByThePacket) {
    struct Case {
        const char* what;
        int32_t count;
        size_t records;   // records written
        size_t cut;       // bytes cut off the end
        bool decoded;
        size_t expected;
    } cases[] = {
        {"count as written", 3, 3, 0, true, 3},
        {"count above the records present", 1000000, 2, 0, true, 2},
        {"last record cut short", 3, 3, 1, true, 2},
        {"negative count", -5, 2, 0, true, 0},
        {"head without its count", 1, 0, 28 - 20, false, 0},
    };
    for (const Case& c : cases) {
        // Each case builds a full packet first and then cuts its tail. In the last one the 28-byte
        // head loses 8 bytes, which removes the count at offset 24, so decoding fails; a cut of 1
        // byte from 3 records leaves 2 whole ones.
        Bytes a = StockAnswer(std::vector<uint32_t>(c.records, 100), c.count);
        a.resize(a.size() - c.cut);
        OrderBookAnswer answer;
        EXPECT_EQ(DecodeOrderBookAnswer(a.data(), a.size(), &answer), c.decoded) << c.what;
        EXPECT_EQ(answer.records.size(), c.expected) << c.what;
    }
    // The 0x0607/0x0608 counts are the signed low 16 bits of the word.
    Bytes f(28 + 2 * kFuturesOrderBookRecordSize, 0);
    Put<uint16_t>(&f, 0, kFuturesOrderBookType);
    Put<int32_t>(&f, 24, 0x7FFF0002);
    OrderBookAnswer answer;
    ASSERT_TRUE(DecodeOrderBookAnswer(f.data(), f.size(), &answer));
    EXPECT_EQ(answer.records.size(), 2u);
    Put<uint16_t>(&f, 0, 0x0603);
    EXPECT_FALSE(DecodeOrderBookAnswer(f.data(), f.size(), &answer));
}

TEST(OrderBookRecords, PushItemNeedsItsWholeRecord) {
    // A 32-byte item head is followed by the 164-byte futures record, and the offsets below count
    // from the start of the item: 52 is byte 20 of the record.
    Bytes item(32 + 164, 0);
    Put<uint32_t>(&item, 12, 7);
    Put<int32_t>(&item, 44, 41200);
    Put<int32_t>(&item, 52, 900);
    Put<int32_t>(&item, 116, 41190);
    Put<int32_t>(&item, 156, 41210);
    OrderBookPushItem p;
    ASSERT_TRUE(DecodeOrderBookPushItem(item.data(), item.size(), OrderBookKind::kFutures, 164, &p));
    EXPECT_EQ(p.openInterest, 900);
    EXPECT_EQ(p.bidPrices[0], 41190);
    EXPECT_EQ(p.askPrices[0], 41210);
    EXPECT_FALSE(DecodeOrderBookPushItem(item.data(), item.size() - 1, OrderBookKind::kFutures, 164, &p));
    // A futures-class contract with the stock record reads the stock book, not past it.
    Put<int32_t>(&item, 56, 41180);
    Put<int32_t>(&item, 96, 41220);
    // The length passed is now 144. The futures bid at 116 and the open interest at 52 still lie
    // inside it, with 41190 and 900, while the futures ask at 156 lies beyond. The stock layout
    // has its prices at 56 and 96, and open interest must come back as 0.
    ASSERT_TRUE(DecodeOrderBookPushItem(item.data(), 32 + 112, OrderBookKind::kFutures, 112, &p));
    EXPECT_EQ(p.bidPrices[0], 41180);
    EXPECT_EQ(p.askPrices[0], 41220);
    EXPECT_EQ(p.openInterest, 0);
}

TEST(OrderBookText, DealVolumesSidesAndLevels) {
    // Volumes are cumulative: (150000 - 100000) / 100 gives the second deal, while 140000 is below
    // 150000, so the third skips the subtraction and is 140000 / 100.
    Bytes a = StockAnswer({100000, 150000, 140000}, 3);
    OrderBookAnswer answer;
    ASSERT_TRUE(DecodeOrderBookAnswer(a.data(), a.size(), &answer));
    OrderBookContext ctx;
    // 1005 lies between the two deal prices, so 1010 gets a plus sign and 1000 a minus; the unit
    // of 100 turns them into 10.10 and 10.00.
    ctx.prevClose = 1005;
    ctx.unit = 100;
    ctx.decimals = 2;
    ctx.hand = 100;
    const auto rows = BuildOrderBookRows(answer.records, ctx, nullptr);
    ASSERT_EQ(rows.size(), 3u);
    // 1000, 500, then 1400 lots: a cumulative figure that fell is shown as it is.
    EXPECT_EQ(Lines(rows[0][0])[2], "?1000");
    EXPECT_EQ(Lines(rows[1][0])[2], "?500");
    EXPECT_EQ(Lines(rows[2][0])[2], "?1400");
    EXPECT_EQ(Lines(rows[0][0])[3], "+买");
    EXPECT_EQ(Lines(rows[1][0])[3], "-卖");  // at the bid-1 price
    EXPECT_EQ(Lines(rows[0][0])[1], "+10.10");
    EXPECT_EQ(Lines(rows[1][0])[1], "-10.00");
    // The level cell lists ask price, ask volume, bid price and bid volume; 300 shares at the bid
    // make 3 lots.
    const auto level = Lines(rows[0][1]);
    ASSERT_EQ(level.size(), 4u);
    EXPECT_EQ(level[0], "+10.10");
    EXPECT_EQ(level[1], VolumeLine(GetNoValueText()));  // 40 shares: below one lot
    EXPECT_EQ(level[2], "-10.00");
    EXPECT_EQ(level[3], "?3");
}

TEST(OrderBookText, SessionTimes) {
    OrderBookContext ctx;
    // Times are minutes of the day: 570 is 09:30 and 781 is 13:01. Index 122 lies 122 - 121 = 1
    // minute past the second start, so 782, or 13:02.
    ctx.firstStart = 570;
    ctx.firstLength = 121;
    ctx.secondStart = 781;
    EXPECT_EQ(OrderBookTimeText(0, ctx), "09:30");
    EXPECT_EQ(OrderBookTimeText(122, ctx), "13:02");
    EXPECT_EQ(OrderBookTimeText(75, OrderBookContext()), "01:15");  // no trading day: the index
}

TEST(OrderBookText, FuturesOpenInterestChange) {
    OrderBookRecord first, second;
    first.openInterest = 5000;
    second.openInterest = 4800;
    second.referenceOpenInterest = 5000;
    OrderBookContext ctx;
    ctx.kind = OrderBookKind::kFutures;
    int32_t last = 0;
    const auto rows = BuildOrderBookRows({first, second}, ctx, &last);
    const auto cell = Lines(rows[1][2]);
    EXPECT_EQ(cell[0], "+4800");
    EXPECT_EQ(cell[1], "?200");  // the fall, its minus replaced by the volume marker
    EXPECT_EQ(last, 0);          // open interest did not rise
}

// Runs the real panel and grid against the exchange simulator. The simulator's clock stands at
// 10:20:00, so answers do not depend on when the test runs; a test that wants later data passes a
// later second itself.
class OrderBookPanelTest : public gridtest::GridTest {
  protected:
    void SetUp() override {
        GridTest::SetUp();
        quote_server::SimOptions options;
        options.liveClock = false;
        options.startSecond = kSecond;
        model_ = std::make_unique<quote_server::ExchangeModel>(options);
        answers_ = std::make_unique<quote_server::ExchangeAnswers>(*model_);
        Bytes init(20, 0);
        Put<uint16_t>(&init, 0, quote_server::kInitRequestType);
        const auto out = answers_->Answer(init, kSecond, nullptr);
        ASSERT_FALSE(out.empty());
        // The code table has to be in place first, because the tests look their instruments up
        // with FindStock.
        ASSERT_EQ(ProcessCodeTablePacket(reinterpret_cast<const char*>(out[0].data()), out[0].size(), nullptr), 4);
    }
    CDefBuySellOrder* MakePanel(int w, int h) {
        panel_ = std::make_unique<CDefBuySellOrder>();
        EXPECT_TRUE(panel_->Create(Host(w, h), kRightPageOrderBook));
        panel_->MoveWindow(ui::Rect(0, 0, w, h), true);
        return panel_.get();
    }
    // Stands in for the network: builds the grid's request and returns the simulator's first
    // answer, or no bytes when the grid has nothing to ask or no answer comes.
    Bytes Ask(CGridBuySellOrder* grid, StockUserInfo* stock) {
        int length = 0;
        RequestPacket request = grid->BuildBookRequest(stock, NextRequestSequence(0), &length);
        if (!request) return {};
        const Bytes r(request.get(), request.get() + length);
        const auto out = answers_->Answer(r, kSecond, nullptr);
        return out.empty() ? Bytes() : out[0];
    }
    void TearDown() override {
        // The panel sits in a host window of the base fixture, so it goes before that fixture is
        // torn down.
        panel_.reset();
        GridTest::TearDown();
    }
    static constexpr int kSecond = 10 * 3600 + 20 * 60;
    std::unique_ptr<quote_server::ExchangeModel> model_;
    std::unique_ptr<quote_server::ExchangeAnswers> answers_;
    std::unique_ptr<CDefBuySellOrder> panel_;
};

TEST_F(OrderBookPanelTest, FillsFromTheSimulatorAndAppendsPushedDeals) {
    const CodeInfo gold{0x6101, "AU9999"};
    StockUserInfo* stock = FindStock(&gold, false);
    ASSERT_NE(stock, nullptr);
    CDefBuySellOrder* panel = MakePanel(420, 460);
    auto* grid = dynamic_cast<CGridBuySellOrder*>(panel->Grid());
    ASSERT_NE(grid, nullptr);
    panel->SetStock(stock);
    // SetStock has built a request already, yet the grid must still give one here, as no answer
    // has been applied; after ApplyBookAnswer it must give none.
    const Bytes answer = Ask(grid, stock);
    // At least one whole record is needed, for the count read at offset 24 and for the last row
    // checked below.
    ASSERT_GE(answer.size(), 28u + kFuturesOrderBookRecordSize);
    ASSERT_TRUE(grid->ApplyBookAnswer(answer.data(), answer.size()));
    const int32_t count = *reinterpret_cast<const int32_t*>(answer.data() + 24);
    EXPECT_EQ(grid->GetRowCount() - grid->GetFixedRowCount(), count);
    // Asked for once: the same instrument again sends nothing.
    int length = -1;
    EXPECT_EQ(grid->BuildBookRequest(stock, 1, &length), nullptr);
    EXPECT_EQ(length, 0);
    // The deal line's time is a clock time of the gold sessions.
    const auto deal = Lines(grid->GetItemText(grid->GetRowCount() - 1, 0));
    ASSERT_EQ(deal.size(), 4u);
    EXPECT_EQ(deal[0].substr(0, 3), "10:");

    // A pushed deal appends a row; the same push again adds none.
    Bytes subscribe(28, 0);
    Put<uint16_t>(&subscribe, 0, quote_server::kTypeCommonPush);
    Put<int16_t>(&subscribe, 16, 1);
    std::memcpy(subscribe.data() + 20, &gold, 8);
    quote_server::Subscription subscription;
    answers_->Answer(subscribe, kSecond, &subscription);
    Bytes push;
    // 61 seconds on, the simulator is in the next minute and has a new deal to push. The type is
    // stored low byte first, so 01 0A is 0x0A01; the last such push is kept.
    for (const Bytes& p : answers_->Pushes(subscription, kSecond + 61))
        if (p[0] == 0x01 && p[1] == 0x0A) push = p;
    ASSERT_FALSE(push.empty());
    const int before = grid->GetRowCount();
    grid->HandleCommData(CommData{push.data(), int32_t(push.size()), false});
    EXPECT_EQ(grid->GetRowCount(), before + 1);
    grid->HandleCommData(CommData{push.data(), int32_t(push.size()), false});
    EXPECT_EQ(grid->GetRowCount(), before + 1);
    // A cut push is not read past its end.
    grid->HandleCommData(CommData{push.data(), int32_t(push.size() - 10), false});
    EXPECT_EQ(grid->GetRowCount(), before + 1);

    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(panel->m_hWnd), gridtest::PicturePath("order_book_panel"));
}

TEST_F(OrderBookPanelTest, AnswerOfAnotherInstrumentIsDropped) {
    const CodeInfo gold{0x6101, "AU9999"}, silver{0x6101, "AG9999"};
    StockUserInfo* a = FindStock(&gold, false);
    StockUserInfo* b = FindStock(&silver, false);
    ASSERT_TRUE(a && b);
    CDefBuySellOrder* panel = MakePanel(300, 300);
    auto* grid = dynamic_cast<CGridBuySellOrder*>(panel->Grid());
    // The request for gold is answered before the panel turns to silver, which gives the order of
    // a slow answer that arrives after a change of instrument.
    const Bytes late = Ask(grid, a);
    panel->SetStock(b);
    ASSERT_FALSE(late.empty());
    EXPECT_FALSE(grid->ApplyBookAnswer(late.data(), late.size()));
    EXPECT_EQ(grid->GetRowCount(), grid->GetFixedRowCount());
}

}  // namespace
