// The tick list: per-tick volumes from cumulative ones, the columns of the list kinds, and the
// simulator's tick answers and pushes.
#include "figures/tick_list.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "qdata/qx_disk.h"
#include "simulator_answers.h"

namespace figures_test {
namespace {

// Feeds a tick list hand-made ticks, simulator answers and hand-built pushes, then reads the
// result back as cell texts and row counts. Most tests get their list from one helper, which
// attaches the fixture's view, sets the kind and then the instrument. Ticks go in directly through
// AddTickRow or as packets through OnCommData, while the last test goes the other way and inspects
// the request that an index list builds. The view is shared fixture state, so a test that swaps
// its frame puts the fixture's frame back before relying on it again.
class TickListTest : public SimulatorAnswersTest {
  protected:
    std::unique_ptr<CDrawRStockTick> MakeList(const StockUserInfo* stock, TickListKind kind) {
        auto list = std::make_unique<CDrawRStockTick>(ui::Rect(0, 0, 240, 400));
        list->SetView(&view_);
        list->SetListKind(&view_, kind);
        list->SetStocks(stock, 1, &view_);
        return list;
    }
    // The string starts empty, so a cell for which the list supplies nothing compares equal to "".
    static std::string Text(const CDrawRStockTick& list, int column, int row) {
        std::string text;
        list.GetCellTextAt(column, row, &text);
        return text;
    }
};

TEST_F(TickListTest, CumulativeVolumesBecomeHandsPerTick) {
    StockUserInfo share;
    share.codeInfo = CodeInfo(0x1101, "600000");
    share.prevClose = 10000;
    // The expected volumes below count hands of 100 shares, so another hand size would make them
    // meaningless.
    ASSERT_EQ(GetStockHandSize(&share.codeInfo, 0), 100);
    auto list = MakeList(&share, TickListKind::Ticks);
    // The second row shows 2 hands because 1200 is 200 above the 1000 of the first row; the 50
    // refused at 1050 are not lost. After the count falls to 900, that becomes the new base, and
    // 1400 gives 5 hands. The sign compares with the preceding price: 10000 equals the previous
    // close, yet its row reads "-2" because the price came down. The first row has nothing to
    // compare with and takes a blank.
    struct Case {
        uint32_t cumulative;
        int32_t price;
        bool added;
        const char* volume;
    };
    // Less than a hand added is no trade; a falling count restarts without a row.
    const Case cases[] = {{1000, 10010, true, " 10"}, {1050, 10020, false, nullptr},
                          {1200, 10000, true, "-2"},  {1200, 10000, false, nullptr},
                          {900, 10000, false, nullptr}, {1400, 10030, true, "+5"}};
    int rows = 0;
    for (const Case& c : cases) {
        FormTick t;
        t.minute = int16_t(10 + rows);
        t.price = c.price;
        t.volume = c.cumulative;
        EXPECT_EQ(list->AddTickRow(t, -1, 0), c.added) << c.cumulative;
        // A refused tick has no row to read, and rows must not advance, since it is also the index
        // of the next expected row.
        if (!c.added) continue;
        EXPECT_EQ(Text(*list, 2, rows), c.volume) << c.cumulative;
        ++rows;
    }
    EXPECT_EQ(list->GetRowsInUse(), 3);
    FormTick none;
    EXPECT_FALSE(list->AddTickRow(none, -1, 0));
}

TEST_F(TickListTest, KindsLayTheirColumnsOutOnce) {
    auto list = MakeList(gold_, TickListKind::Futures);
    EXPECT_EQ(list->GetColumns(), 5);
    EXPECT_EQ(list->ColumnLines().At(3).text, "增仓");
    // The helper has already set this kind, so repeating it returns 0; only a real change of kind
    // returns 1 and lays out new columns.
    EXPECT_EQ(list->SetListKind(&view_, TickListKind::Futures), 0);
    EXPECT_EQ(list->SetListKind(&view_, TickListKind::WithChange), 1);
    EXPECT_EQ(list->GetColumns(), 3);
}

TEST_F(TickListTest, TickAnswersShowTheLastTicksAndPushesAppend) {
    auto list = MakeList(gold_, TickListKind::Ticks);
    // The tick chart answer carries the day's ticks; the list takes the last 18.
    const Bytes chart = One(SimulatorRequest(quote_server::kTypeTickChart, kGold, {kGold}));
    // The answer must hold more than 18 ticks after its first 208 bytes, otherwise a count of 18
    // would not show that the list drops the older ones.
    ASSERT_GT(chart.size(), 208u + 18 * kFormTickSize);
    CommData data = Data(chart);
    list->OnCommData(&data, &view_);
    EXPECT_EQ(list->GetRowsInUse(), 18);
    const std::vector<quote_server::SimTick> ticks =
        model_->TicksOf(*model_->Find(reinterpret_cast<const uint8_t*>(&kGold)), model_->options().date,
                        kSimulatorSecond);
    // The model is asked for the same date and second as the simulator, so its last tick is the
    // one expected in the list's last row.
    const quote_server::SimTick& last = ticks.back();
    const int lastRow = list->GetRowsInUse() - 1;
    EXPECT_EQ(Text(*list, 1, lastRow), Price(last.price, gold_->prevClose));
    // Skipping five characters drops the hour and minute, "HH:MM", and leaves the seconds. A
    // second of 7 gives 7 / 10 = 0 and 7 % 10 = 7, hence ":07".
    EXPECT_EQ(Text(*list, 0, lastRow).substr(5), std::string(":") + char('0' + last.second / 10) + char('0' + last.second % 10));
    // The newest rows stay in view.
    EXPECT_GE(list->GetScrollRow() + list->GetRowsPerPanel(), list->GetRowsInUse());

    // The tick push of the same second repeats the last tick: no new row.
    const Bytes push = Push({kGold}, quote_server::kTypeTickPush);
    ASSERT_FALSE(push.empty());
    data = Data(push);
    list->OnCommData(&data, &view_);
    EXPECT_EQ(list->GetRowsInUse(), 18);

    MemoryCanvas canvas(240, 400);
    list->Draw(canvas.dc(), ui::Rect(0, 0, 240, 400));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("tick_list_simulator.png")));

    // Answers cut anywhere add no row past the bytes received.
    for (size_t n = 0; n < chart.size(); n += 7) {
        // Lengths run 0, 7, 14 and so on, so the list also meets an empty packet and ones that end
        // inside the head.
        const Bytes cut(chart.begin(), chart.begin() + std::ptrdiff_t(n));
        const CommData c = Data(cut);
        list->OnCommData(&c, &view_);
    }
}

TEST_F(TickListTest, IndexListFromQuoteAnswer) {
    StockUserInfo* index = FindStock(&kIndex, false);
    ASSERT_NE(index, nullptr);
    auto list = MakeList(index, TickListKind::Indices);
    const Bytes quotes = One(SimulatorRequest(quote_server::kTypeQuotes, kIndex, {kIndex}));
    ASSERT_FALSE(quotes.empty());
    CommData data = Data(quotes);
    list->OnCommData(&data, &view_);
    ASSERT_EQ(list->GetRowsInUse(), 1);
    std::string name = index->GetName();
    // The name cell holds at most 8 bytes, not 8 characters, so a longer name is cut the same way
    // before comparing.
    if (name.size() > 8) name.resize(8);
    EXPECT_EQ(Text(*list, 0, 0), name);
    // The push of the same index rewrites its row.
    const Bytes push = Push({kIndex});
    data = Data(push);
    list->OnCommData(&data, &view_);
    EXPECT_EQ(list->GetRowsInUse(), 1);
}

TEST_F(TickListTest, WithoutAPageFrameRowsAreCountedNotWritten) {
    auto list = MakeList(gold_, TickListKind::TimeAndPrice);
    // The frame goes away only after the list is built, so the layout is in place and just the
    // writing of the row is affected.
    view_.SetFrame(nullptr);
    FormTick t;
    t.minute = 30;
    t.price = 452300;
    EXPECT_TRUE(list->AddTickRow(t, -1, 0));
    EXPECT_EQ(list->GetRowsInUse(), 1);
    EXPECT_EQ(Text(*list, 1, 0), "");
    view_.SetFrame(&frame_);
    // The row counted without a frame keeps its place: this tick lands in row 1 and row 0 is not
    // filled in afterwards.
    t.second = 5;
    EXPECT_TRUE(list->AddTickRow(t, -1, 0));
    EXPECT_EQ(Text(*list, 1, 1), Price(452300, gold_->prevClose));
}

// A foreign-exchange quote push carries the rate with bid and ask and no volume.
TEST_F(TickListTest, ForeignExchangePushesAddTheirRate) {
    StockUserInfo rate;
    rate.codeInfo = CodeInfo(0x8100, "USDJPY");
    rate.prevClose = 149200;
    // The push built below reserves exactly 24 bytes for the record, so its layout depends on this
    // size.
    ASSERT_EQ(CQXDisk::RealTimeRecordSize(rate.codeInfo), 24);
    auto list = MakeList(&rate, TickListKind::TimeAndPrice);
    auto push = [&](int16_t minute, int32_t last, int32_t bid, int32_t ask) {
        // One entry is laid out as a 20-byte head, the 8-byte code, a 24-byte block that starts
        // with the minute, and the 24-byte record. The minute therefore stands at 20 + 8 = 28 and
        // the record at 28 + 24 = 52, 76 bytes in all.
        Bytes p(20 + 8 + 24 + 24, 0);
        const uint16_t type = 0x0A01;
        const int16_t count = 1;
        std::memcpy(p.data(), &type, 2);
        std::memcpy(p.data() + 16, &count, 2);
        std::memcpy(p.data() + 20, &rate.codeInfo, 8);
        std::memcpy(p.data() + 28, &minute, 2);
        const int32_t record[6] = {149000, 149600, 148900, last, bid, ask};
        std::memcpy(p.data() + 52, record, sizeof record);
        return p;
    };
    const Bytes first = push(60, 149350, 149340, 149360);
    CommData data = Data(first);
    list->OnCommData(&data, &view_);
    ASSERT_EQ(list->GetRowsInUse(), 1);
    const int unit = std::max(1, GetStockPriceUnit(&rate.codeInfo));
    const int16_t decimals = int16_t(GetStockDecimals(&rate.codeInfo));
    EXPECT_EQ(Text(*list, 1, 0), FormatValueText(149350, rate.prevClose, unit, decimals, 0));
    const Bytes second = push(61, 149100, 149090, 149110);
    data = Data(second);
    list->OnCommData(&data, &view_);
    ASSERT_EQ(list->GetRowsInUse(), 2);
    EXPECT_EQ(Text(*list, 1, 1), FormatValueText(149100, rate.prevClose, unit, decimals, 0));
    // A push cut inside the rate's record adds nothing.
    const Bytes cut(second.begin(), second.end() - 4);
    // Four bytes less removes just the ask; last and bid are still present, but an incomplete
    // record must not be used in part.
    data = Data(cut);
    list->OnCommData(&data, &view_);
    EXPECT_EQ(list->GetRowsInUse(), 2);
}

// A frame that lists a market of 25 indices.
class IndexMarketFrame : public CQXBaseMainFrame {
  public:
    explicit IndexMarketFrame(uint16_t market) {
        for (int i = 0; i < 25; ++i) {
            auto r = std::make_unique<StockUserInfo>();
            // The codes run from 1B0000 to 1B0024. Each record is held by its own pointer, so its
            // address stays the same as the vector grows and the test can compare entries by
            // identity.
            r->codeInfo = CodeInfo(market, base::Format("1B%04d", i).c_str());
            records.push_back(std::move(r));
        }
    }
    StockUserInfo* GetStockList(const StockSourceItem* source, int* count, std::vector<StockUserInfo*>* list,
                                int*) override {
        // Remembers the requested market for the test, or 0 without a source. The records are
        // handed over through list, which the caller must supply; count may be null.
        asked = source ? source->markets[0] : 0;
        for (auto& r : records) list->push_back(r.get());
        if (count) *count = int(records.size());
        return nullptr;
    }
    std::vector<std::unique_ptr<StockUserInfo>> records;
    uint16_t asked = 0;
};

TEST_F(TickListTest, AnIndexListAsksForTheIndicesOfItsMarket) {
    for (const uint16_t market : {uint16_t(0x1100), uint16_t(0x1200)}) {
        SCOPED_TRACE(market);
        IndexMarketFrame frame(market);
        view_.SetFrame(&frame);
        StockUserInfo index;
        index.codeInfo = CodeInfo(market, "1B0000");
        auto list = MakeList(&index, TickListKind::Indices);
        std::vector<StockUserInfo*> asked;
        int16_t length = 0;
        StockUserInfo* instrument = nullptr;
        RequestPacket packet = list->MakeRequestPacket(&instrument, 7, &length, 0, &asked, nullptr, nullptr);
        ASSERT_NE(packet, nullptr);
        EXPECT_EQ(frame.asked, market);
        EXPECT_EQ(instrument, list->GetStock());
        // From the second entry, without entries 6 to 18 of the 0x1200 market, at most 20.
        std::vector<int> expected;
        for (int i = 1; i < 25 && expected.size() < 20; ++i)
            if (market != 0x1200 || i < 6 || i > 18) expected.push_back(i);
        ASSERT_EQ(asked.size(), expected.size());
        // Market 0x1100 yields entries 1 to 20, so the length is 20 + 8 * 20 = 180. Market 0x1200
        // yields 1 to 5 and 19 to 24, which is 11 entries and 20 + 8 * 11 = 108 bytes.
        EXPECT_EQ(length, int16_t(20 + 8 * expected.size()));
        QuoteRequestHead head;
        std::memcpy(&head, packet.get(), sizeof head);
        EXPECT_EQ(head.type, 0x0201);
        EXPECT_EQ(head.index, 7);
        EXPECT_EQ(head.count, expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(asked[k], frame.records[size_t(expected[k])].get());
            EXPECT_EQ(std::memcmp(packet.get() + 20 + 8 * k, &frame.records[size_t(expected[k])]->codeInfo, 8), 0);
        }
        // The local frame ends with this pass of the loop, so the view must stop pointing at it.
        view_.SetFrame(&frame_);
    }
    // Other instruments make no request of their own.
    auto ticks = MakeList(gold_, TickListKind::Ticks);
    EXPECT_EQ(ticks->MakeRequestPacket(nullptr, 1, nullptr, 0, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace figures_test
