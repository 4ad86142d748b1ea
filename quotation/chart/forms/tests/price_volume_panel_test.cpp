// The price-volume panel: how trades are booked to the buy and sell side of their price level,
// full tick lists against pushes, the nearest-level search, the cursor by keys and clicks, the
// grid's even divisions, and the simulator's tick answers and pushes, whole and cut short.
#include <gtest/gtest.h>

#include <numeric>

#include "figures/form_records.h"
#include "forms/price_volume_panel.h"
#include "forms/side_form_tables.h"
#include "simulator_answers.h"
#include "ui/keys.h"

namespace figures_test {
namespace {

using chart_forms::CDrawSpread;
using chart_forms::SpreadBatch;
using chart_forms::SpreadBatchKind;
using chart_forms::SpreadTick;

class PriceVolumePanelTest : public SimulatorAnswersTest {
  protected:
    std::unique_ptr<CDrawSpread> Make(const StockUserInfo* instrument, ui::Rect rect = ui::Rect(0, 0, 260, 300)) {
        SideFormSetup setup{SideFormKind::PriceLadder, &view_, instrument};
        std::unique_ptr<CQXDrawObj> made = chart_forms::GetSideFormTables().MakeForm(setup);
        auto* panel = dynamic_cast<CDrawSpread*>(made.get());
        if (!panel) return nullptr;
        made.release();
        panel->MoveRect(rect, &view_);
        return std::unique_ptr<CDrawSpread>(panel);
    }
    void Deliver(CDrawSpread& panel, const Bytes& b) {
        const CommData data = Data(b);
        panel.OnCommData(&data, &view_);
    }
    static int64_t Total(const CDrawSpread& p) {
        int64_t sum = 0;
        for (const auto& l : p.Levels()) sum += l.buyVolume + l.sellVolume;
        return sum;
    }
    void Draw(CDrawSpread& panel, const char* picture = nullptr) {
        const ui::Rect r = panel.GetRect();
        MemoryCanvas canvas(r.right, r.bottom);
        panel.Draw(canvas.dc(), r);
        if (picture) ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath(picture)));
    }
};

TEST_F(PriceVolumePanelTest, TradesAreBookedByTheirDistanceToBidAndAsk) {
    struct Case {
        int32_t price, bid, ask, volume;
        int64_t sell, buy;
    } cases[] = {
        {5000, 5000, 5010, 10, 10, 0},  // at the bid
        {5010, 5000, 5010, 10, 0, 10},  // at the ask
        {5005, 5000, 5010, 5, 2, 2},    // halfway: half to each side, rounded down
        {5002, 5000, 5010, 7, 7, 0},    // nearer the bid
        {5008, 5000, 5010, 7, 0, 7},    // nearer the ask
    };
    for (const Case& c : cases) {
        auto panel = Make(gold_);
        panel->AddTicks({SpreadBatchKind::FullList, {{0, c.price, c.volume, c.bid, c.ask}}}, &view_, 0);
        ASSERT_EQ(panel->Levels().size(), 1u) << c.price;
        EXPECT_EQ(panel->Levels()[0].sellVolume, c.sell) << c.price;
        EXPECT_EQ(panel->Levels()[0].buyVolume, c.buy) << c.price;
    }
}

TEST_F(PriceVolumePanelTest, CumulativeVolumesListsAndPushes) {
    auto panel = Make(gold_);
    // Cumulative volumes: the second tick adds nothing, the third 50.
    panel->AddTicks({SpreadBatchKind::FullList,
                     {{0, 5000, 100, 5000, 5010}, {0, 5010, 100, 5000, 5010}, {0, 4990, 150, 4990, 5000}}},
                    &view_, 0);
    ASSERT_EQ(panel->Levels().size(), 2u);
    EXPECT_EQ(panel->Levels()[0].price, 5000);  // falling prices
    EXPECT_EQ(panel->Levels()[1].price, 4990);
    EXPECT_EQ(panel->Levels()[1].sellVolume, 50);
    EXPECT_EQ(panel->Reference(), gold_->prevClose);
    // Additions grow the levels; a full list replaces them.
    panel->AddTicks({SpreadBatchKind::Additions, {{0, 5020, 180, 5010, 5020}}}, &view_, 0);
    EXPECT_EQ(panel->Levels().size(), 3u);
    EXPECT_EQ(Total(*panel), 180);
    panel->AddTicks({SpreadBatchKind::FullList, {{0, 5020, 30, 5010, 5020}}}, &view_, 0);
    EXPECT_EQ(panel->Levels().size(), 1u);
    EXPECT_EQ(Total(*panel), 30);

    // Hong Kong ticks carry each trade's own volume.
    StockUserInfo hk;
    hk.codeInfo = CodeInfo{0x2001, "00005"};
    hk.prevClose = 5000;
    auto own = Make(&hk);
    own->AddTicks({SpreadBatchKind::FullList, {{0, 5000, 100, 5000, 5010}, {0, 5000, 100, 5000, 5010}}}, &view_, 0);
    EXPECT_EQ(Total(*own), 200);
}

TEST_F(PriceVolumePanelTest, NearestLevel) {
    const std::vector<int32_t> falling{50, 40, 30};
    const std::vector<int32_t> rising{30, 40, 50};
    struct Case {
        const std::vector<int32_t>* list;
        bool ascending;
        int32_t target;
        std::optional<int> index;
    } cases[] = {
        {&falling, false, 50, 0}, {&falling, false, 44, 1}, {&falling, false, 46, 0},
        {&falling, false, 45, 1},  // a tie takes the lower value
        {&falling, false, 29, 2},  // below the end of a falling list: n
        {&falling, false, 51, std::nullopt},
        {&rising, true, 35, 0},    {&rising, true, 36, 1},  {&rising, true, 50, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chart_forms::FindNearestLevel(2, *c.list, c.target, c.ascending), c.index) << c.target;
    EXPECT_EQ(chart_forms::FindNearestLevel(3, falling, 40, false), std::nullopt);
}

TEST_F(PriceVolumePanelTest, CursorByKeysAndClicks) {
    auto panel = Make(gold_);
    const int32_t p = gold_->prevClose;
    panel->AddTicks({SpreadBatchKind::FullList, {{0, p, 10, p, p + 10}}}, &view_, 0);
    Draw(*panel);
    // One level: the keys do not switch the cursor on, a click does.
    EXPECT_EQ(panel->OnViewKeyDown(ui::VK_UP, 0, 0, &view_), 1);
    EXPECT_EQ(panel->OnViewKeyDown(ui::VK_DOWN, 0, 0, &view_), 1);
    EXPECT_FALSE(panel->CursorOn());
    EXPECT_EQ(panel->OnViewKeyDown(ui::VK_ESCAPE, 0, 0, &view_), 0);
    const ui::Rect plot = panel->Plot();
    panel->HitTest(plot.left + 5, plot.bottom - 2, &view_, 1);
    EXPECT_TRUE(panel->CursorOn());
    EXPECT_EQ(panel->OnViewKeyDown(ui::VK_ESCAPE, 0, 0, &view_), 1);
    EXPECT_FALSE(panel->CursorOn());

    // Three levels: Down starts at the highest, Up at the lowest, both wrap.
    panel->AddTicks({SpreadBatchKind::FullList,
                     {{0, p + 5, 10, p, p + 5}, {0, p, 20, p, p + 5}, {0, p - 20, 30, p - 20, p}}},
                    &view_, 0);
    Draw(*panel);
    panel->OnViewKeyDown(ui::VK_DOWN, 0, 0, &view_);
    EXPECT_EQ(panel->CursorLevel(), 0);
    panel->OnViewKeyDown(ui::VK_UP, 0, 0, &view_);
    EXPECT_EQ(panel->CursorLevel(), 2);
    panel->OnViewKeyDown(ui::VK_DOWN, 0, 0, &view_);
    EXPECT_EQ(panel->CursorLevel(), 0);
    EXPECT_EQ(panel->OnMouseWheel(0, -120, ui::Point(plot.left + 1, plot.top + 1)), 1);
    EXPECT_EQ(panel->CursorLevel(), 1);
    // A click above the highest level changes nothing, one below the lowest takes it (the
    // scale reaches 20 above and below the reference).
    panel->HitTest(plot.left + 5, plot.top + 1, &view_, 1);
    EXPECT_EQ(panel->CursorLevel(), 1);
    panel->HitTest(plot.left + 5, plot.bottom - 1, &view_, 1);
    EXPECT_EQ(panel->CursorLevel(), 2);
    Draw(*panel, "price_volume_cursor.png");
}

TEST_F(PriceVolumePanelTest, OddRowCountsAreMadeEvenAndZeroDivisorsDrawNothing) {
    // A plot of nine default rows is drawn with ten.
    auto panel = Make(gold_, ui::Rect(0, 0, 260, 30 + 9 * 18 + 40));
    const int32_t p = gold_->prevClose;
    panel->AddTicks({SpreadBatchKind::FullList, {{0, p, 10, p, p + 10}}}, &view_, 0);
    Draw(*panel);
    EXPECT_EQ(panel->RowCount(), 10);
    // A level whose volume split to 0 and 0 gives a largest volume of 0: no bar, no crash.
    auto split = Make(gold_);
    split->AddTicks({SpreadBatchKind::FullList, {{0, p + 5, 1, p, p + 10}}}, &view_, 0);
    ASSERT_EQ(split->Levels().size(), 1u);
    Draw(*split);
    split->HitTest(split->Plot().left + 2, split->Plot().top + 2, &view_, 1);
    // A panel squeezed to nothing draws and hits nothing.
    auto flat = Make(gold_, ui::Rect(0, 0, 50, 50));
    flat->AddTicks({SpreadBatchKind::FullList, {{0, p, 10, p, p + 10}}}, &view_, 0);
    flat->HitTest(10, 10, &view_, 1);
    EXPECT_FALSE(flat->CursorOn());
}

TEST_F(PriceVolumePanelTest, SimulatorTickListsAndPushes) {
    const CodeInfo kAuTD{0x6102, "AUTD"};
    const StockUserInfo* deferred = FindStock(&kAuTD, false);
    ASSERT_NE(deferred, nullptr);
    auto panel = Make(deferred);
    const Bytes list = One(SimulatorRequest(quote_server::kTypeTicks, kAuTD, {kAuTD}));
    ASSERT_GT(list.size(), 20u + 24u);
    Deliver(*panel, list);
    ASSERT_FALSE(panel->Levels().empty());
    const int64_t fromList = Total(*panel);
    EXPECT_GT(fromList, 0);
    Draw(*panel, "price_volume_simulator.png");

    // The futures record's best prices stand for the push's tick (84 and 124, not 24 and 64).
    const Bytes push = Push({kAuTD});
    ASSERT_FALSE(push.empty());
    const int64_t found = FindFormItem(push.data(), push.size(), kAuTD);
    ASSERT_GE(found, 0);
    const size_t at = size_t(found) + kFormItemHeadSize;
    const auto tick = chart_forms::TickOfPushRecord(push.data() + at, push.size() - at, kAuTD);
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->bid, QuoteOf(kAuTD).bids[0]);
    EXPECT_EQ(tick->ask, QuoteOf(kAuTD).asks[0]);
    Deliver(*panel, push);
    EXPECT_GE(Total(*panel), fromList);

    // A list cut short keeps the ticks it holds; its count is not trusted.
    auto cut = Make(deferred);
    Bytes part(list.begin(), list.begin() + 20 + 24 * 2 + 5);
    Deliver(*cut, part);
    EXPECT_LE(cut->Levels().size(), 2u);
    for (size_t n = 0; n < 20; ++n) {
        auto fresh = Make(deferred);
        Bytes bit(list.begin(), list.begin() + long(n));
        bit.shrink_to_fit();
        Deliver(*fresh, bit);
        EXPECT_TRUE(fresh->Levels().empty()) << n;
    }
}

}  // namespace
}  // namespace figures_test
