/*
 * Checks the calculations behind pages that show several panes at once: which instruments, days or
 * periods the panes get, how large the grid is, and how a ranking answer is divided among them.
 * Paging is tested with lists of empty records that are recognised by address. Ranking answers are
 * built byte by byte, split into tables and then given to a page, which takes its titles from
 * them. No window is needed.
 */
#include "pages/multi_combination.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "common/stock_user_info.h"

namespace {

// Builds a ranking answer: a head with the type at byte 0, the table bits at 16, the number of
// entries at 18 and the minutes at 22, followed by the tables. The number of tables is separate
// from the bits, so a packet can promise more tables than it holds.
std::vector<uint8_t> RankingPacket(uint16_t bits, int16_t n, int16_t minutes, size_t tablesGiven) {
    std::vector<uint8_t> p(kRankingAnswerHead);
    const uint16_t type = kRankingAnswerType;
    std::memcpy(p.data(), &type, 2);
    std::memcpy(p.data() + 16, &bits, 2);
    std::memcpy(p.data() + 18, &n, 2);
    std::memcpy(p.data() + 22, &minutes, 2);
    for (size_t t = 0; t < tablesGiven; ++t)
        for (int i = 0; i < n; ++i) {
            uint8_t entry[kRankingEntrySize];
            // Each table is filled with its own number, from 1 up, so a split table shows which
            // part of the packet it came from.
            std::memset(entry, int(t + 1), sizeof entry);
            p.insert(p.end(), entry, entry + sizeof entry);
        }
    return p;
}

class MultiPaging : public ::testing::Test {
  protected:
    // Replaces the records, which destroys the old ones. A page that was given the earlier
    // pointers must get the new list through SetStocks before it is used again.
    void Make(int count) {
        records_.clear();
        stocks_.clear();
        for (int i = 0; i < count; ++i) {
            records_.push_back(std::make_unique<StockUserInfo>());
            stocks_.push_back(records_.back().get());
        }
    }
    // Turns the shown pointers into list positions; a pointer that is not in the list would give
    // the list's size.
    std::vector<int> Positions(const std::vector<StockUserInfo*>& shown) {
        std::vector<int> out;
        for (StockUserInfo* s : shown)
            out.push_back(int(std::find(stocks_.begin(), stocks_.end(), s) - stocks_.begin()));
        return out;
    }
    std::vector<std::unique_ptr<StockUserInfo>> records_;
    std::vector<StockUserInfo*> stocks_;
};

TEST_F(MultiPaging, PanesShowTheInstrumentsFromTheStartAroundTheList) {
    MultiCombination page(kMultiInstruments);
    Make(3);
    page.SetStocks(stocks_);
    // Four panes over three instruments give three entries: the list does not wrap to fill the
    // last pane with a repeat.
    EXPECT_EQ(Positions(page.PaneStocks(4)), (std::vector<int>{0, 1, 2}));
    // Three panes filled over three instruments: PgDn has no step to take.
    EXPECT_EQ(page.RotateStart(3, true), -1);
    EXPECT_EQ(page.StartIndex(), 0);

    Make(10);
    page.SetStocks(stocks_, 8);
    // Starting at 8 in a list of ten, the panes run past the end and continue at the front.
    EXPECT_EQ(Positions(page.PaneStocks(4)), (std::vector<int>{8, 9, 0, 1}));
    page.ToEnd(4);
    // The last full page of four begins at 10 - 4 = 6.
    EXPECT_EQ(page.StartIndex(), 6);
    // A step forward from 6 reaches 10, the end of the list, and so starts again at 0. A step back
    // from 0 returns to 6.
    EXPECT_EQ(page.RotateStart(4, true), 0);
    EXPECT_EQ(page.RotateStart(4, false), 6);
    page.ToHome();
    EXPECT_EQ(page.StartIndex(), 0);
    MultiCombination empty;
    EXPECT_EQ(empty.GetStockAt(5), nullptr);
    EXPECT_EQ(empty.RotateStart(1, true), -1);
}

TEST(MultiCombination, GridSizesOfTheCommands) {
    EXPECT_EQ(MultiPageGrid(kMultiInstrumentsCommand, "2*2"), (GridSize{2, 2}));
    // A text that is not in the form of rows and columns gives 2 by 3, and a single pane is
    // widened to 1 by 2, so the page keeps at least two.
    EXPECT_EQ(MultiPageGrid(kMultiInstrumentsCommand, "4"), (GridSize{2, 3}));
    EXPECT_EQ(MultiPageGrid(kMultiInstrumentsCommand, "1*1"), (GridSize{1, 2}));
    EXPECT_EQ(MultiPageGrid(kMultiInstrumentsCommand, "3*4"), (GridSize{3, 4}));
    EXPECT_EQ(MultiPageGrid(kMultiPeriodsCommand, ""), (GridSize{2, 4}));
    EXPECT_EQ(MultiPageGrid(kRankingCommand, ""), (GridSize{3, 3}));
    EXPECT_EQ(MultiModeTitle(kMultiDays), "多分时组合");
    EXPECT_EQ(MultiModeTitle(kMultiCharts), "多图组合");
}

TEST(MultiCombination, DaysPeriodsAndInstrumentRequests) {
    // 2 x 5: days -9 .. 0, today in the last pane; scale bits by column.
    EXPECT_EQ(MultiDayOffset(0, 2, 5), -9);
    EXPECT_EQ(MultiDayOffset(9, 2, 5), 0);
    // The first column has one pair of bits and the last column the same pair swapped. A middle
    // column has none on the first side and both values joined on the other: 0x10010 with 0x40040
    // is 0x50050. A single column counts as the first.
    EXPECT_EQ(MultiDayScaleBits(0, 5), (ScaleBits{0x10010, 0x40040}));
    EXPECT_EQ(MultiDayScaleBits(2, 5), (ScaleBits{0, 0x50050}));
    EXPECT_EQ(MultiDayScaleBits(4, 5), (ScaleBits{0x40040, 0x10010}));
    EXPECT_EQ(MultiDayScaleBits(0, 1), (ScaleBits{0x10010, 0x40040}));
    // Offsets become trading dates counted back from the market's day; today's own bar, when
    // stored, is no past day; a day the store does not hold is none.
    const std::vector<int32_t> stored = {20261221, 20261222, 20261223, 20261224, 20261225};
    // Offset 0 gives the date 0, which stands for today. On 20261225, whose bar is stored, -1 is
    // the 24th; on 20261228, which is not stored, -1 is the 25th, the newest bar. Going back past
    // the oldest bar gives no date.
    const struct {
        int offset;
        int32_t today;
        std::optional<int32_t> date;
    } days[] = {
        {0, 20261225, 0},          {-1, 20261225, 20261224}, {-4, 20261225, 20261221},
        {-5, 20261225, std::nullopt}, {-1, 20261228, 20261225}, {-2, 20261228, 20261224},
        {-1, 20261221, std::nullopt},
    };
    for (const auto& d : days)
        EXPECT_EQ(MultiDayDate(d.offset, stored, d.today), d.date) << d.offset << " " << d.today;
    EXPECT_EQ(MultiDayDate(-1, {}, 20261225), std::nullopt);

    // The function passed in converts periods. Its results can be seen in the last two requests,
    // where 0x14 is 20 and 0xC8 is 200; the 2 in the second request is no multiple of ten and so
    // does not come from it.
    const auto periods = MultiPeriodRequests(4, [](int p) { return p * 10; });
    EXPECT_EQ(periods, (std::vector<PaneRequest>{{96, 0x20030}, {105, 0x10002}, {105, 0x10014},
                                                  {105, 0x100C8}}));
    EXPECT_EQ(MultiInstrumentRequest(105, 0x12), (PaneRequest{105, 0x20006}));
    EXPECT_EQ(MultiInstrumentRequest(36, 3), (PaneRequest{36, 0x20003}));
    // Command 130 has no pane request of its own form here: with the parameter 5 it becomes 96
    // with 48.
    EXPECT_EQ(MultiInstrumentRequest(130, 5), (PaneRequest{96, 48}));

    // The same state runs through all the calls, so their order matters. 29936 switches on and,
    // when repeated, off again; 29937 sets other bits, 29939 clears them, and an unknown command
    // is refused.
    ExRightsState state;
    EXPECT_TRUE(ApplyMultiExRights(29936, &state));
    EXPECT_TRUE(state.on);
    EXPECT_EQ(state.options, 0x40000u);
    EXPECT_EQ(state.sourceFlags, 0x20000u);
    EXPECT_TRUE(ApplyMultiExRights(29936, &state));
    EXPECT_FALSE(state.on);
    EXPECT_EQ(state.options, 0u);
    EXPECT_TRUE(ApplyMultiExRights(29937, &state));
    EXPECT_EQ(state.options, 0xC0000u);
    EXPECT_EQ(state.sourceFlags, 0x40000u);
    EXPECT_TRUE(ApplyMultiExRights(29939, &state));
    EXPECT_EQ(state.options | state.sourceFlags, 0u);
    EXPECT_FALSE(ApplyMultiExRights(1, &state));
}

TEST(MultiCombination, RankingAnswersGoToTheGridsOfTheirTables) {
    // The bits 1 and 256 are bits 0 and 8, so the two tables belong to the entries 0 and 8. Each
    // is turned into a complete answer with a head of its own that carries its bit alone.
    const std::vector<uint8_t> packet = RankingPacket(1 | 256, 20, 5, 2);
    auto answer = SplitRankingAnswer(packet.data(), packet.size());
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->tables.size(), 2u);
    EXPECT_EQ(answer->tables[0].entry, 0);
    EXPECT_EQ(answer->tables[1].entry, 8);
    EXPECT_EQ(answer->tables[1].answer.size(), kRankingAnswerHead + 20 * kRankingEntrySize);
    EXPECT_EQ(answer->tables[1].answer[16], 0);  // the bit 256 alone
    EXPECT_EQ(answer->tables[1].answer[17], 1);
    EXPECT_EQ(answer->tables[1].answer[kRankingAnswerHead], 2);  // the second table's entries

    MultiCombination page(kMultiRanking);
    EXPECT_EQ(page.AnswerState(), 1);
    EXPECT_TRUE(page.TakeRankingAnswer(*answer));
    EXPECT_EQ(page.AnswerState(), 2);
    // The 5 comes from the minutes in the packet's head, and the entry decides between rising and
    // falling.
    EXPECT_EQ(page.RankingTitle(1), "5分钟涨幅排名");
    EXPECT_EQ(page.RankingTitle(4), "5分钟跌幅排名");
    page.SetQuickRankingTitles(0);
    EXPECT_EQ(page.RankingTitle(1), "快速涨幅排名");

    // Short answers and answers without tables are refused; pages keep titles of their own.
    std::string error;
    // Two bits are set but one table follows, so the packet is too short for what its head
    // promises and the reason is written to the error text.
    const std::vector<uint8_t> shortPacket = RankingPacket(1 | 256, 20, 0, 1);
    EXPECT_FALSE(SplitRankingAnswer(shortPacket.data(), shortPacket.size(), &error).has_value());
    EXPECT_FALSE(error.empty());
    // Without a table bit there is nothing to hand out, so the head alone is refused. The error
    // text may be left out of the call.
    const std::vector<uint8_t> none = RankingPacket(0, 20, 0, 0);
    EXPECT_FALSE(SplitRankingAnswer(none.data(), none.size()).has_value());
    MultiCombination other(kMultiRanking);
    EXPECT_EQ(other.RankingTitle(1), "快速涨幅排名");
}

}  // namespace
