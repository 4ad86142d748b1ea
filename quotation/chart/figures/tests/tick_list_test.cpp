// The tick list: per-tick volumes from cumulative ones, the columns of the list kinds, and the
// simulator's tick answers and pushes.
#include "figures/tick_list.h"

#include <gtest/gtest.h>

#include "simulator_answers.h"

namespace figures_test {
namespace {

class TickListTest : public SimulatorAnswersTest {
  protected:
    std::unique_ptr<CDrawRStockTick> MakeList(const StockUserInfo* stock, TickListKind kind) {
        auto list = std::make_unique<CDrawRStockTick>(ui::Rect(0, 0, 240, 400));
        list->SetView(&view_);
        list->SetListKind(&view_, kind);
        list->SetStocks(stock, 1, &view_);
        return list;
    }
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
    ASSERT_EQ(GetStockHandSize(&share.codeInfo, 0), 100);
    auto list = MakeList(&share, TickListKind::Ticks);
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
    EXPECT_EQ(list->SetListKind(&view_, TickListKind::Futures), 0);
    EXPECT_EQ(list->SetListKind(&view_, TickListKind::WithChange), 1);
    EXPECT_EQ(list->GetColumns(), 3);
}

TEST_F(TickListTest, TickAnswersShowTheLastTicksAndPushesAppend) {
    auto list = MakeList(gold_, TickListKind::Ticks);
    // The tick chart answer carries the day's ticks; the list takes the last 18.
    const Bytes chart = One(SimulatorRequest(quote_server::kTypeTickChart, kGold, {kGold}));
    ASSERT_GT(chart.size(), 208u + 18 * kFormTickSize);
    CommData data = Data(chart);
    list->OnCommData(&data, &view_);
    EXPECT_EQ(list->GetRowsInUse(), 18);
    const std::vector<quote_server::SimTick> ticks =
        model_->TicksOf(*model_->Find(reinterpret_cast<const uint8_t*>(&kGold)), model_->options().date,
                        kSimulatorSecond);
    const quote_server::SimTick& last = ticks.back();
    const int lastRow = list->GetRowsInUse() - 1;
    EXPECT_EQ(Text(*list, 1, lastRow), Price(last.price, gold_->prevClose));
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
    if (name.size() > 8) name.resize(8);
    EXPECT_EQ(Text(*list, 0, 0), name);
    // The push of the same index rewrites its row.
    const Bytes push = Push({kIndex});
    data = Data(push);
    list->OnCommData(&data, &view_);
    EXPECT_EQ(list->GetRowsInUse(), 1);
}

}  // namespace
}  // namespace figures_test
