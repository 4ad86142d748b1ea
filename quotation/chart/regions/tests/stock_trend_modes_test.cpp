// The intraday trend's lower panes, zoom, time texts, tick chart, multi-day trend, overlays and
// text export, against the exchange simulator where it answers and with small answers built
// here where a case needs exact bytes.
#include "regions/stock_trend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "chart/public_data.h"
#include "common/market_rules.h"
#include "figure_fixtures.h"
#include "figures/draw_tip.h"
#include "figures/intraday_indicators.h"
#include "quote_server_host.h"
#include "regions_test_env.h"
#include "regions/region_factory.h"
#include "regions/view_messages.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/resources.h"

namespace {

using regions_test::RegionsTest;
using regions_test::SimulatedExchange;
using regions_test::WindowView;

// Drives one trend region through keys, menu commands, mouse hits and raw answers, then reads back
// its series, panes, packets and drawn pixels. Many tests go through one path: Open builds and
// lays out the region, Request sends and waits, and the exchange delivers the answers to view_,
// from where they reach the region. Tests that need exact bytes skip that path and hand a buffer
// built with Put straight to a Take...Answer method. The view is shared by the regions of a test
// and outlives them, while hooks and the overlay selection are global state and have to be reset.
constexpr uint16_t kSpot = 0x6101;
// The market decides which lower panes exist: a futures instrument has the total holding pane,
// while the spot gold instruments skip it and lose its menu item.
constexpr uint16_t kFutures = 0x4201;

// Writes a value at a byte offset and grows the buffer with zeros when the value ends past it. A
// test can therefore start with the header alone and append records by writing beyond it. The
// memcpy makes odd offsets legal; the bytes are in the host's order.
template <typename T>
void Put(std::vector<uint8_t>* b, size_t at, T v) {
    if (b->size() < at + sizeof v) b->resize(at + sizeof v, 0);
    std::memcpy(b->data() + at, &v, sizeof v);
}

// A 0x0304 day answer of `n` points rising by one from `base`, cumulative volume 10 a point.
std::vector<uint8_t> DayAnswer(const CodeInfo& code, int32_t date, int32_t reference, int n,
                               int32_t base) {
    // Starts as the bare header. The point loop below extends it one field at a time, so n = 0
    // gives an answer with no points at all.
    std::vector<uint8_t> a(kTrendDayAnswerPoints, 0);
    Put<uint16_t>(&a, 0, kTrendDayType);
    std::memcpy(a.data() + 8, &code, sizeof code);
    Put<int32_t>(&a, 16, date);
    Put<int32_t>(&a, 20, reference);
    Put<int32_t>(&a, kTrendDayAnswerQuote, base);
    // The count field has 16 bits, so n must stay at or below 32767 or the stated count no longer
    // matches the points that follow.
    Put<int16_t>(&a, kTrendDayAnswerCount, int16_t(n));
    for (int i = 0; i < n; ++i) {
        const size_t at = kTrendDayAnswerPoints + size_t(i) * kTrendDayPointSize;
        Put<int32_t>(&a, at, base + i);
        // The volume is the running total of the day: 10, 20, 30 and so on. The difference between
        // neighbours is the volume of the single minute, 10.
        Put<uint32_t>(&a, at + 4, uint32_t(10 * (i + 1)));
        Put<float>(&a, at + 8, 0.0f);
    }
    return a;
}

// The simulator's trading day less `days` calendar days, as yyyymmdd.
int32_t DaysBefore(SimulatedExchange& exchange, int days) {
    // Subtracts in the day field and lets mktime put the date right. 20260302 less 4 days gives
    // day -2 of March, which becomes 26 February. The hour is noon so that a shift of one hour for
    // summer time cannot move the result into another day.
    const int32_t date = exchange.Model().options().date;
    std::tm t{};
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100 - days;
    t.tm_hour = 12;
    std::mktime(&t);
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

// Holds what the tests share: a 900 by 560 page and the view the regions attach to. Regions are
// locals of the test body, so they are destroyed before view_, to which they were given a pointer.
class TrendModesTest : public RegionsTest {
  protected:
    // The figure services are set up once for the suite, after the base class's own set-up, before
    // a figure is created or drawn.
    static void SetUpTestSuite() {
        RegionsTest::SetUpTestSuite();
        figures_test::InitFigureServices();
    }
    // The hooks set by the tests capture local vectors by reference. Clearing the hook here also
    // covers a test that left early through an ASSERT, so a later message box cannot write into a
    // vector that is gone.
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        RegionsTest::TearDown();
    }
    // Gives back a region that already holds its first answers. The order counts: the view is
    // attached and the layout calculated before the request, since the answers are delivered
    // through the view. The caller owns the region. A style other than 0 selects a variant such as
    // the tick chart.
    std::unique_ptr<CCutStockTrend> Open(SimulatedExchange& exchange, uint16_t market,
                                         const char* code, uint32_t style = 0) {
        exchange.page = &view_;
        auto region = std::make_unique<CCutStockTrend>(page_, &view_,
                                                       exchange.Instrument(market, code), style);
        region->AttachView(&view_, 1);
        region->RecalcLayout(page_, &view_, 0);
        Request(exchange, region.get());
        return region;
    }
    // Sends the region's request and returns once its answer has been handed to the view. The
    // ASSERT leaves this helper alone, not the calling test, so after a timeout the test goes on
    // with an unfilled region and fails at its own checks.
    void Request(SimulatedExchange& exchange, CCutStockTrend* region) {
        // Read before sending: taken afterwards, the counter might already include the new request
        // and the wait would be for one too many.
        const int before = exchange.sent;
        region->RequestData();
        ASSERT_TRUE(exchange.WaitForRequests(before + 1));
        exchange.DeliverAnswers(&view_);
    }
    // Each key with the answers it asked for delivered.
    void Key(SimulatedExchange& exchange, CCutStockTrend* region, unsigned key) {
        // Unlike Request, a key that sends nothing is no failure here: the wait runs out and the
        // test goes on. A test that must prove nothing was sent calls OnKeyDown itself and
        // compares the counter.
        const int before = exchange.sent;
        region->OnKeyDown(key, 0, 0, &view_);
        if (exchange.WaitForRequests(before + 1)) exchange.DeliverAnswers(&view_);
    }
    // Draws the visible figures and then the overlays on top into memory and writes a PNG for a
    // person to look at. The picture is not compared with anything; the test fails only when it
    // cannot be saved. CHART_PNG_DIR chooses the directory, otherwise it is the test's temporary
    // one.
    void SavePicture(CCutStockTrend* region, const char* name) {
        figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
        for (const auto& f : region->Figures())
            if (f->IsVisible()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
        for (const auto& [code, o] : region->Overlays()) o.figure->Draw(canvas.dc(), page_);
        const char* dir = std::getenv("CHART_PNG_DIR");
        const auto path = std::filesystem::path(dir ? dir : ::testing::TempDir()) / name;
        ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), path.string()));
    }
    ui::Rect page_{0, 0, 900, 560};
    WindowView view_;
};

// Walks a futures instrument round the four panes in both directions. End goes volume, holding,
// buy/sell, ratio and back to volume; Home goes the other way. Along the way it checks which pane
// has to fetch data.
TEST_F(TrendModesTest, LowerPaneKeysCycleThePanesAndAskForTheirData) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange, kFutures, "AU2606");
    ASSERT_GT(region->GetPointCount(), 10);
    // Taken before the keys, so that the later checks index the holding and buy volumes with the
    // points the trend had when it was opened.
    const int n = region->GetPointCount();
    EXPECT_EQ(region->GetLowerFigure(), region->GetVolumeFigure());

    // Futures go from the volume pane to the total holding, then buy/sell, ratio, volume.
    Key(exchange, region.get(), ui::VK_END);
    EXPECT_EQ(region->GetPane(), TrendPane::Holding);
    EXPECT_TRUE(region->GetHoldingFigure()->IsVisible());
    EXPECT_GT(region->Holdings()[size_t(n - 1)], 0);
    // The holding line shares the volume pane.
    EXPECT_EQ(region->GetLowerFigure(), region->GetVolumeFigure());
    // The holding line lies over the volume bars, so its rectangle has to end at the page's bottom
    // edge just as the volume pane does.
    EXPECT_EQ(region->GetHoldingFigure()->GetRect().bottom, page_.bottom);

    Key(exchange, region.get(), ui::VK_END);
    EXPECT_EQ(region->GetPane(), TrendPane::BuySell);
    EXPECT_FALSE(region->GetHoldingFigure()->IsVisible());
    EXPECT_EQ(region->GetLowerFigure(), region->GetBuySellFigure());
    // Summed in 64 bits because the minute volumes of a day may not fit in 32. A sum is enough
    // here, since a single minute may have no buying.
    int64_t bought = 0;
    for (int i = 0; i < n; ++i) bought += region->BuyVolumes()[size_t(i)];
    EXPECT_GT(bought, 0);
    // Price half, volume a quarter, the lower pane the rest.
    EXPECT_EQ(region->GetPriceFigure()->GetRect().Height(), page_.Height() / 2);
    // On the page of 560 the price pane takes 280 and the volume pane 140, which leaves 140 for
    // the buy/sell pane. Ending at the page's bottom shows that rounding left no strip unused.
    EXPECT_EQ(region->GetBuySellFigure()->GetRect().bottom, page_.bottom);
    SavePicture(region.get(), "regions_trend_buysell.png");

    // The counter is read before the key and OnKeyDown is called directly. Pumping messages for
    // 300 ms with a condition that stays false gives a wrongly sent request time to arrive and be
    // counted.
    const int sent = exchange.sent;
    region->OnKeyDown(ui::VK_END, 0, 0, &view_);
    EXPECT_EQ(region->GetPane(), TrendPane::Ratio);
    // The ratio comes with the trend: nothing is asked for.
    ui::test::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(exchange.sent, sent);
    Key(exchange, region.get(), ui::VK_END);
    EXPECT_EQ(region->GetPane(), TrendPane::Volume);
    // Backwards: volume -> ratio -> buy/sell -> holding (futures).
    region->OnKeyDown(ui::VK_HOME, 0, 0, &view_);
    EXPECT_EQ(region->GetPane(), TrendPane::Ratio);
    // Two more steps back, ratio to buy/sell and buy/sell to holding. Both panes need data of
    // their own, so Key is used to deliver the answers.
    Key(exchange, region.get(), ui::VK_HOME);
    Key(exchange, region.get(), ui::VK_HOME);
    EXPECT_EQ(region->GetPane(), TrendPane::Holding);
    SavePicture(region.get(), "regions_trend_holding.png");

    // A gold instrument keeps its pane.
    auto gold = Open(exchange, kSpot, "AU9999");
    gold->OnKeyDown(ui::VK_END, 0, 0, &view_);
    EXPECT_EQ(gold->GetPane(), TrendPane::Volume);
}

// The buy and sell volumes are filled from pushes too, not just from the answer that the buy/sell
// pane asks for; the region here stays on the volume pane.
TEST_F(TrendModesTest, PushesCarryTheBookIntoTheBuyAndSellVolumes) {
    SimulatedExchange exchange(10 * 3600);
    auto region = Open(exchange, kSpot, "AU9999");
    exchange.Push(exchange.second() + 60, region.get(), &view_);
    // Read after the push: moving the clock from 10:00 to 10:01 can add a minute, and the volumes
    // of the push belong to that last point.
    const int last = region->GetPointCount() - 1;
    EXPECT_GT(region->BuyVolumes()[size_t(last)], 0);
    EXPECT_GT(region->SellVolumes()[size_t(last)], 0);
}

// Feeds a holding answer with gaps. The layout is a 16-bit count at offset 16 and 4-byte values
// from offset 20.
TEST_F(TrendModesTest, HoldingAnswerFillsZerosAndCountsAreCut) {
    SimulatedExchange exchange;
    auto region = Open(exchange, kSpot, "AU9999");
    std::vector<uint8_t> a(20, 0);
    Put<int16_t>(&a, 16, 30000);  // far more than the five values present
    for (int32_t v : {0, 0, 5, 0, 7}) a.insert(a.end(), reinterpret_cast<uint8_t*>(&v),
                                               reinterpret_cast<uint8_t*>(&v) + 4);
    ASSERT_TRUE(region->TakeHoldingAnswer(a.data(), a.size()));
    // Leading zeros take the first value that is not zero and later zeros take the one before
    // them: 0, 0, 5, 0, 7 becomes 5, 5, 5, 5, 7. A gap in the data would otherwise be drawn as a
    // holding of nothing.
    const std::vector<int32_t> expected{5, 5, 5, 5, 7};
    EXPECT_EQ(std::vector<int32_t>(region->Holdings().begin(), region->Holdings().begin() + 5),
              expected);
    // The stated 30000 values are cut to the five present, and filling stops there too: the sixth
    // entry stays 0 instead of inheriting the 7.
    EXPECT_EQ(region->Holdings()[5], 0);
    // Ten bytes end before the count field at offset 16, so the answer has to be refused before
    // the count is read. The day and tick parsers refuse the full 40 bytes as well.
    EXPECT_FALSE(region->TakeHoldingAnswer(a.data(), 10));
    EXPECT_FALSE(region->TakeDayAnswer(a.data(), a.size()));
    EXPECT_FALSE(region->TakeTickAnswer(a.data(), a.size()));
}

// The visible points are the capacity less 30 for a level. With 271 points level 8 shows 271 - 240
// = 31 and level 9 shows 271 - 270 = 1; a tenth level would show fewer than none.
TEST_F(TrendModesTest, ZoomLevelsOfTheTimeAxis) {
    SimulatedExchange exchange;
    auto region = Open(exchange, kSpot, "AU9999");
    // 241 points in steps of 30: levels 0 to 8, the last showing a single point.
    // The gold day has 270 minutes: 271 points, levels 0 to 9, the last with one point.
    const int capacity = region->GetCapacity();
    ASSERT_EQ(capacity, 271);
    EXPECT_EQ(region->GetTrendZoomStep(), 30);
    EXPECT_EQ(region->GetZoomLevel(), 0);
    EXPECT_EQ(region->GetVisiblePoints(), capacity);
    region->ScrollZoom(9);
    EXPECT_EQ(region->GetZoomLevel(), 9);
    EXPECT_EQ(region->GetVisiblePoints(), 1);
    region->ScrollZoom(1);  // past the last level: ignored
    EXPECT_EQ(region->GetZoomLevel(), 9);
    region->ScrollZoom(-1);
    EXPECT_EQ(region->GetVisiblePoints(), 31);
    // The two ends differ in how they are tested: a step beyond the last level is dropped, while a
    // jump of -20 from level 8 is cut to level 0 and carried out.
    region->ScrollZoom(-20);
    EXPECT_EQ(region->GetZoomLevel(), 0);
    EXPECT_EQ(region->GetVisiblePoints(), capacity);
}

// The cursor index runs from 0 to the last point, with -1 for no cursor. The key handler returns 1
// when the key did something and 0 when there was nothing to do.
TEST_F(TrendModesTest, CursorKeysWalkThePoints) {
    SimulatedExchange exchange(10 * 3600);
    auto region = Open(exchange, kSpot, "AU9999");
    const int last = region->GetPointCount() - 1;
    ASSERT_GT(last, 4);
    EXPECT_EQ(region->OnViewKeyDown(ui::VK_ESCAPE, 0, 0, &view_), 0);  // no cursor yet
    // With no cursor yet, the first Left places it on the last point instead of moving it, so the
    // second Left is the one that reaches last - 1.
    EXPECT_EQ(region->OnViewKeyDown(ui::VK_LEFT, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetCursorIndex(), last);
    region->OnViewKeyDown(ui::VK_LEFT, 0, 0, &view_);
    EXPECT_EQ(region->GetCursorIndex(), last - 1);
    // From last - 1 the first Right reaches the last point and the second has to stay there,
    // although the axis has room for the rest of the day.
    region->OnViewKeyDown(ui::VK_RIGHT, 0, 0, &view_);
    region->OnViewKeyDown(ui::VK_RIGHT, 0, 0, &view_);
    EXPECT_EQ(region->GetCursorIndex(), last);  // never past the last point
    region->OnViewKeyDown(ui::VK_HOME, 0, 0, &view_);
    EXPECT_EQ(region->GetCursorIndex(), 0);
    EXPECT_EQ(region->OnViewKeyDown(ui::VK_LEFT, 0, 0, &view_), 0);  // at the start already
    region->OnViewKeyDown(ui::VK_END, 0, 0, &view_);
    EXPECT_EQ(region->GetCursorIndex(), last);
    EXPECT_EQ(region->OnViewKeyDown(ui::VK_ESCAPE, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetCursorIndex(), -1);
}

// Tab swaps the series between minutes and single trades. The test follows the swap both ways,
// with pushes in between, and ends with a tick answer whose count is far too large.
TEST_F(TrendModesTest, TabShowsTheTickChartAndBack) {
    SimulatedExchange exchange(10 * 3600 + 5 * 60);
    auto region = Open(exchange, kSpot, "AU9999");
    const int minutes = region->GetPointCount();
    Key(exchange, region.get(), ui::VK_TAB);
    ASSERT_TRUE(region->IsTickChart());
    EXPECT_EQ(region->GetModeTitle(), "分笔图");
    ASSERT_GE(region->GetPointCount(), minutes);  // at least a trade a minute
    // The axis of the tick chart is as long as its trades, whereas the minute trend reserves room
    // for the whole trading day.
    EXPECT_EQ(region->GetCapacity(), region->GetPointCount());
    // The axis counts trades; the tip gives the trade's clock time.
    EXPECT_EQ(region->PointTimeText(7, 2), "7");
    // In tick mode a point's index says nothing about its time, so the minute is stored in the
    // point's spare field. The time tip is formatted from that field.
    const int minute = region->Points()[size_t(region->GetPointCount() - 1)].spare;
    EXPECT_EQ(region->PointTimeText(region->GetPointCount() - 1, 1),
              region->FormatMinuteTime(minute, MinuteTimeFormat::DateTime));
    // A push whose volume rose is a new trade; the same total again adds none.
    const int trades = region->GetPointCount();
    exchange.Push(exchange.second() + 90, region.get(), &view_);
    EXPECT_EQ(region->GetPointCount(), trades + 1);
    // The same second is pushed again, so the cumulative volume has not risen. Without the
    // comparison of totals, repeated quotes would be counted as trades.
    exchange.Push(exchange.second(), region.get(), &view_);
    EXPECT_EQ(region->GetPointCount(), trades + 1);
    Key(exchange, region.get(), ui::VK_TAB);
    EXPECT_FALSE(region->IsTickChart());
    // At least as many, not exactly as many: the pushes taken in tick mode moved the clock on by
    // 90 seconds, which may have added minutes.
    EXPECT_GE(region->GetPointCount(), minutes);

    // A tick answer states far more ticks than it holds: the series holds those present.
    std::vector<uint8_t> a(kTrendTickAnswerTicks + 2 * kTrendTickSize, 0);
    // The buffer has room for two ticks but states 1073741824. The count must be cut to the bytes
    // present before the series is sized or read, which is why capacity and point count are both
    // 2.
    Put<int32_t>(&a, kTrendTickAnswerCount, 1 << 30);
    // The first tick gets the price 55000 and the volume 3. The second is left as zeros to show
    // what a tick without a price becomes.
    Put<int32_t>(&a, kTrendTickAnswerTicks + 4, 55000);
    Put<uint32_t>(&a, kTrendTickAnswerTicks + 8, 3);
    ASSERT_TRUE(region->TakeTickAnswer(a.data(), a.size()));
    EXPECT_EQ(region->GetCapacity(), 2);
    EXPECT_EQ(region->GetPointCount(), 2);
    EXPECT_EQ(region->Points()[1].price, 55000);  // no trade price: carried forward
}

// Day answers are handed over out of date order to check sorting, the limit on days, replacement
// and the index arithmetic, and then the mode is left one day at a time.
TEST_F(TrendModesTest, MultiDayKeepsTheLatestDaysInDateOrder) {
    SimulatedExchange exchange(10 * 3600);
    auto region = Open(exchange, kSpot, "AU9999");
    const int today = region->GetPointCount();
    const int dayPoints = region->GetDayPoints();
    // Neighbouring days share the boundary point, so an earlier day takes one entry fewer than a
    // full day. Gold with 271 points a day gives a slot of 270 and, with two earlier days, a
    // capacity of 2 * 270 + 271 = 811.
    const int slot = dayPoints - 1;
    // The answers built below must carry the code of the region's own instrument, as the code is
    // part of the day answer's header.
    const CodeInfo code = region->GetStock()->codeInfo;
    region->OnKeyDown(ui::VK_DOWN, 0, 0, &view_);  // "最近2日"
    // The keys go straight to OnKeyDown, and the simulator's own answers are not delivered. The
    // history therefore holds the days built here and no others.
    region->OnKeyDown(ui::VK_DOWN, 0, 0, &view_);  // "最近3日"
    ASSERT_TRUE(region->IsMultiDay());
    EXPECT_EQ(region->GetDaysBack(), 2);
    EXPECT_EQ(region->GetModeTitle(), "最近3日分时");
    // Read while today's points still start at index 0. Once the earlier days are in front, the
    // same price has to be found two slots further on.
    const int32_t todayPrice = region->Points()[size_t(today - 1)].price;
    // Three earlier days answer: the two latest stay, oldest first, today behind them.
    const int32_t d1 = DaysBefore(exchange, 4), d2 = DaysBefore(exchange, 2),
                  d0 = DaysBefore(exchange, 5);
    for (int32_t date : {d1, d2, d0}) {
        // Each day gets its own base price, so a price tells which day a point came from. The day
        // from five days ago, with 9000, arrives when both places are taken by later days and has
        // to be dropped.
        auto a = DayAnswer(code, date, 50000, dayPoints, date == d1 ? 11000 : date == d2 ? 13000 : 9000);
        ASSERT_TRUE(region->TakeDayAnswer(a.data(), a.size()));
    }
    ASSERT_EQ(region->HistoryDays().size(), 2u);
    EXPECT_EQ(region->HistoryDays()[0].date, d1);
    EXPECT_EQ(region->HistoryDays()[1].date, d2);
    EXPECT_EQ(region->GetCapacity(), 2 * slot + dayPoints);
    // The earlier days are full slots, but today has just the points traded so far, so the point
    // count stays below the capacity.
    EXPECT_EQ(region->GetPointCount(), 2 * slot + today);
    EXPECT_EQ(region->Points()[0].price, 11000);
    // With a slot of 270, the first day's last point, 11270, would fall on index 270. The second
    // day's first price must win there.
    EXPECT_EQ(region->Points()[size_t(slot)].price, 13000);
    EXPECT_EQ(region->Points()[size_t(2 * slot + today - 1)].price, todayPrice);
    // A day loaded already is replaced where it stands.
    auto again = DayAnswer(code, d1, 50000, dayPoints, 21000);
    // The date is the key: the same date with the base 21000 overwrites the first day, and the
    // number of days stays at two.
    ASSERT_TRUE(region->TakeDayAnswer(again.data(), again.size()));
    EXPECT_EQ(region->Points()[0].price, 21000);
    EXPECT_EQ(region->HistoryDays().size(), 2u);

    // Index 240 of 241-point days is the first minute of the second day.
    char day2[16];
    std::snprintf(day2, sizeof day2, "%02d/%02d-", d2 / 100 % 100, d2 % 100);
    // Text kind 1 is for the tip: an earlier day is written as month/day and the clock time, while
    // today at index 2 * slot has the clock time alone.
    EXPECT_EQ(region->PointTimeText(slot, 1), day2 + region->FormatMinuteTime(0, MinuteTimeFormat::Clock));
    EXPECT_EQ(region->PointTimeText(2 * slot, 1), region->FormatMinuteTime(0, MinuteTimeFormat::Clock));
    char day1[16];
    std::snprintf(day1, sizeof day1, "%02d/%02d", d1 / 100 % 100, d1 % 100);
    // Text kind 2 is for the axis. It gives the day's date near the middle of the slot, index 135
    // for gold.
    EXPECT_EQ(region->PointTimeText(slot / 2, 2), day1);
    EXPECT_EQ(region->PointTimeText(1, 2), "");  // near a day's edge the axis stays empty
    SavePicture(region.get(), "regions_trend_multiday.png");

    // Up: one day fewer, the oldest day and its points go.
    region->OnKeyDown(ui::VK_UP, 0, 0, &view_);
    EXPECT_EQ(region->GetDaysBack(), 1);
    ASSERT_EQ(region->HistoryDays().size(), 1u);
    EXPECT_EQ(region->HistoryDays()[0].date, d2);
    // One slot fewer: for gold 270 + 271 = 541. The remaining earlier day moves to the front, so
    // its price 13000 is now at index 0.
    EXPECT_EQ(region->GetCapacity(), slot + dayPoints);
    EXPECT_EQ(region->Points()[0].price, 13000);
    // Down at ten days does nothing more; Up at one day ends the mode.
    region->OnKeyDown(ui::VK_UP, 0, 0, &view_);
    EXPECT_FALSE(region->IsMultiDay());
    // Leaving the mode has to empty the history as well, or the old days would come back with the
    // next Down.
    EXPECT_TRUE(region->HistoryDays().empty());
    EXPECT_EQ(region->GetCapacity(), dayPoints);
    for (int i = 0; i < 12; ++i) region->OnKeyDown(ui::VK_DOWN, 0, 0, &view_);
    EXPECT_EQ(region->GetDaysBack(), kTrendMaxDaysBack);
}

// Follows the overlays from adding to deletion: the refusals, the limit of three, how answers are
// shared out, and how indexes move up when one is removed.
TEST_F(TrendModesTest, OverlaysAreLimitedRenumberedAndFilled) {
    SimulatedExchange exchange(10 * 3600 + 30 * 60);
    auto region = Open(exchange, kSpot, "AU9999");
    std::vector<std::string> boxes;
    // Stands in for the dialog: it keeps the text for the checks and answers OK at once, so the
    // test does not wait for a user.
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& c) {
        boxes.push_back(c.text);
        return ui::IDOK;
    });
    EXPECT_EQ(region->AddOverlay(region->GetStock(), &view_), nullptr);  // its own instrument
    const char* codes[] = {"AU9995", "AG9999", "PT9995", "AU100"};
    // Three of the four codes fit. The fourth must be refused with exactly one message box and
    // leave the three as they are.
    for (const char* c : codes) region->AddOverlay(exchange.Instrument(kSpot, c), &view_);
    EXPECT_EQ(region->GetOverlayCount(), 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "超出最大叠加支数，不能再叠加！");

    // The overlays' answers fill their figures, not the region's series.
    const int own = region->GetPointCount();
    Request(exchange, region.get());
    EXPECT_EQ(region->GetPointCount(), own);
    for (const auto& [code, o] : region->Overlays()) {
        // The overlays are drawn on the same time axis as the instrument, so at the same clock
        // time they must have the same number of points.
        EXPECT_EQ(o.count, own) << code;
        EXPECT_EQ(o.figure->GetPointCount(), own) << code;
    }
    SavePicture(region.get(), "regions_trend_overlays.png");

    // Removing the second renumbers the third to index 1 with its colour.
    auto it = std::next(region->Overlays().begin());
    // Copied by value: the pointer is reached through the figure that DeleteOverlays is about to
    // remove, so it must not be used during or after the deletion.
    const StockUserInfo second = *it->second.figure->GetStock();
    // This plain pointer stays usable after the call because another overlay is deleted; the
    // region still owns the third one.
    CDrawTStockTrendAdd* third = std::next(it)->second.figure.get();
    region->DeleteOverlays(&second, false);
    EXPECT_EQ(region->GetOverlayCount(), 2);
    // The selected index is static and shared by the overlay figures; a figure counts as selected
    // when its own index equals it. That makes the new number of the third overlay visible from
    // outside.
    CDrawTStockTrendAdd::SetSelectedIndex(1);
    EXPECT_TRUE(third->IsSelected());
    // With an overlay selected, the command removes that one and not the whole set, so one of the
    // two remains.
    region->OnCommand(kCmdTrendDeleteOverlays, nullptr);
    EXPECT_EQ(region->GetOverlayCount(), 1);

    // Changing to an overlaid instrument drops its overlay; Delete drops them all.
    const StockUserInfo first = *region->Overlays().begin()->second.figure->GetStock();
    // Deleting made room again: the code that was refused as the fourth is now accepted.
    region->AddOverlay(exchange.Instrument(kSpot, "AU100"), &view_);
    ASSERT_EQ(region->GetOverlayCount(), 2);
    // An instrument laid over itself is not allowed, so the change to the first overlay's
    // instrument has to remove that overlay and keep the other.
    region->ChangeStock(&first);
    EXPECT_EQ(region->GetOverlayCount(), 1);
    EXPECT_EQ(region->FindOverlay(&first), nullptr);
    region->OnViewKeyDown(ui::VK_DELETE, 0, 0, &view_);
    EXPECT_FALSE(region->HasOverlays());
}

// A push passes over an overlay whose code the tables do not hold and fills the others.
TEST_F(TrendModesTest, APushSkipsAnOverlayNotInTheTables) {
    SimulatedExchange exchange(10 * 3600 + 30 * 60);
    auto region = Open(exchange, kSpot, "AU9999");
    // A copy of a real instrument with its six code characters replaced. The market stays valid,
    // so the code is the one thing the tables cannot find.
    StockUserInfo unknown = *exchange.Instrument(kSpot, "AG9999");
    std::memcpy(unknown.codeInfo.code, "AA0000", 6);
    ASSERT_NE(region->AddOverlay(&unknown, &view_), nullptr);  // first in code order
    ASSERT_NE(region->AddOverlay(exchange.Instrument(kSpot, "AG9999"), &view_), nullptr);
    // The request fills the known overlay, giving the count that the push has to exceed. The
    // unknown one keeps its zero points.
    Request(exchange, region.get());
    const int before = region->Overlays().at("AG9999").count;
    ASSERT_GT(before, 0);
    // The pushes cover the instrument and the overlay the tables hold.
    std::vector<uint8_t> subscribe(20 + 2 * 8, 0);
    // The first two bytes are the packet type, byte 16 is the number of instruments, and the codes
    // follow from offset 20 at 8 bytes each. The region's own code and the known overlay make two,
    // 36 bytes in all.
    subscribe[0] = 0x01, subscribe[1] = 0x0A, subscribe[16] = 2;
    std::memcpy(subscribe.data() + 20, &region->GetStock()->codeInfo, 8);
    std::memcpy(subscribe.data() + 28, &exchange.Instrument(kSpot, "AG9999")->codeInfo, 8);
    exchange.SendQuotePacket(subscribe.data(), int(subscribe.size()), 0, 0);
    // Three minutes further on, so the known overlay must gain points. The unknown one is met
    // first in code order; a loop that ended there instead of going on would leave the known one
    // at its old count.
    exchange.Push(exchange.second() + 180, region.get(), &view_);
    EXPECT_GT(region->Overlays().at("AG9999").count, before);
    EXPECT_EQ(region->Overlays().at("AA0000").count, 0);
}

TEST_F(TrendModesTest, OverlayColoursFollowTheirIndex) {
    SimulatedExchange exchange;
    auto region = Open(exchange, kSpot, "AU9999");
    for (const char* c : {"AU9995", "AG9999", "PT9995"})
        region->AddOverlay(exchange.Instrument(kSpot, c), &view_);
    // A copy again, since the figure it is read from goes away with the deletion.
    const StockUserInfo second = *std::next(region->Overlays().begin())->second.figure->GetStock();
    region->DeleteOverlays(&second, false);
    // The remaining overlays are 0 and 1 again and drawn in line colours 7 and 8.
    int k = 0;
    for (const auto& [code, o] : region->Overlays()) {
        // Selecting k and asking the k-th overlay shows that its index equals its place in the
        // list. With a gap left by the deletion, the last overlay would still answer to 2.
        CDrawTStockTrendAdd::SetSelectedIndex(int16_t(k));
        EXPECT_TRUE(o.figure->IsSelected()) << code;
        ++k;
    }
    EXPECT_EQ(k, 2);
    // Takes the shared selection away again, so that tests run later in the same process start
    // with no overlay selected.
    CDrawTStockTrendAdd::SetSelectedIndex(-1);
}

// Gives the region a short trend answer, exports it, and compares the text field by field. The
// same export is then made to fail, first when opening and then when writing.
TEST_F(TrendModesTest, ExportWritesEveryPointAndReportsAFailedWrite) {
    SimulatedExchange exchange;
    auto region = Open(exchange, kSpot, "AU9999");
    // Three points: above, below and without a price against the previous close.
    const int32_t prev = region->GetStock()->prevClose;
    std::vector<uint8_t> a(kTrendAnswerPoints, 0);
    Put<uint16_t>(&a, 0, kTrendRequestType);
    // Two points of 8 bytes follow the header, a price and a cumulative volume each. Put lengthens
    // the buffer as they are written.
    Put<int16_t>(&a, 16, 2);
    Put<int32_t>(&a, kTrendAnswerPoints, prev + 150);
    Put<uint32_t>(&a, kTrendAnswerPoints + 4, 100);
    Put<int32_t>(&a, kTrendAnswerPoints + 8, prev - 250);
    Put<uint32_t>(&a, kTrendAnswerPoints + 12, 300);
    ASSERT_TRUE(region->TakeTrendAnswer(a.data(), a.size()));
    const std::string path = native_ + "/trend.txt";
    ASSERT_EQ(region->ExportToFile(path.c_str(), 0, 0), 1);
    // Opened in binary so that the carriage returns survive. getline removes just the line feed,
    // which is why the expected lines end in \r.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(text, line)) lines.push_back(line);
    // Three heading lines and one line for each of the two points.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("股票名称:", 0), 0u);
    EXPECT_EQ(lines[2], "时间\t\t最新价\t涨跌幅\t均价\t量\r");
    // Gives the tab-separated field with the index n, counted from 0. In a point's line, field 1
    // is the price, 2 the change and 4 the volume.
    auto field = [](const std::string& l, int n) {
        std::stringstream s(l);
        std::string f;
        for (int i = 0; i <= n; ++i) std::getline(s, f, '\t');
        return f;
    };
    // Prices are integers in fractions of the currency and this is the divisor. With a unit of
    // 100, for example, the change of 150 is written as 1.50.
    const int unit = GetStockPriceUnit(&region->GetStock()->codeInfo);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", double(prev + 150) / unit);
    EXPECT_EQ(field(lines[3], 1), expected);
    // The change column holds the difference from the previous close in price terms, not a
    // percentage, and keeps its sign for the second point.
    std::snprintf(expected, sizeof expected, "%.2f", 150.0 / unit);
    EXPECT_EQ(field(lines[3], 2), expected);
    std::snprintf(expected, sizeof expected, "%.2f", -250.0 / unit);
    EXPECT_EQ(field(lines[4], 2), expected);
    // The cumulative volumes 100 and 300 give 200 for the second minute, which is then divided by
    // the hand size. It is the last field, so it carries the carriage return.
    EXPECT_EQ(field(lines[4], 4), std::to_string(200 / region->GetHandSize()) + "\r");

    std::vector<std::string> boxes;
    // A failed export reports through a message box. The hook keeps the test from waiting at it
    // and records the text.
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& c) {
        boxes.push_back(c.text);
        return ui::IDOK;
    });
    EXPECT_EQ(region->ExportToFile((native_ + "/missing/trend.txt").c_str(), 0, 0), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "保存失败");
    // On Linux this device can be opened, but writing to it fails as on a full disk. Small texts
    // may sit in a buffer until the file is flushed or closed, so the result of that step has to
    // count as well. Other systems lack the device and skip the check.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(region->ExportToFile("/dev/full", 1, 0), -1);  // a full disk is no success
        EXPECT_EQ(boxes.size(), 2u);
    }
}

}  // namespace

namespace {

// A past day's trend leaves the instrument as it is: Page Up and Page Down step the frame's
// history review a day back and forth.
TEST_F(TrendModesTest, PageKeysOnAHistoricalTrendStepTheHistoryReview) {
    // Adds a record of the day steps to the simulated exchange, which also serves as the view's
    // frame here. Returning 1 tells the trend that the step was taken.
    struct HistoryFrame : SimulatedExchange {
        using SimulatedExchange::SimulatedExchange;
        int StepHistoryDay(bool next) override {
            steps.push_back(next);
            return 1;
        }
        std::vector<bool> steps;
    };
    HistoryFrame exchange(10 * 3600 + 30 * 60);
    // The trend reaches StepHistoryDay through the view's frame, so the frame has to be set before
    // the page keys.
    view_.SetFrame(&exchange);
    auto history = std::make_unique<CCutStockTrend>(ui::Rect(0, 0, 600, 400), &view_,
                                                    exchange.Instrument(kSpot, "AU9999"),
                                                    kTrendStyleHistory);
    history->SetHistoryDate(DaysBefore(exchange, 3));
    history->AttachView(&view_, 1);
    history->RecalcLayout(ui::Rect(0, 0, 600, 400), &view_, 0);
    // The trend has asked for nothing so far and the keys must not change that: the step is left
    // to the frame, and 200 ms of pumping would bring a stray request to light.
    const int sent = exchange.sent;
    EXPECT_EQ(history->OnKeyDown(ui::VK_NEXT, 0, 0, &view_), 1);
    EXPECT_EQ(history->OnKeyDown(ui::VK_PRIOR, 0, 0, &view_), 1);
    // Page Down asks for the next day, true, and Page Up for the one before, false. The instrument
    // must stay the same, although page keys on other trends may change it.
    EXPECT_EQ(exchange.steps, (std::vector<bool>{true, false}));
    EXPECT_EQ(history->GetStock()->GetCode(), "AU9999");
    ui::test::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(exchange.sent, sent);
    // The frame is a local of this test while view_ belongs to the fixture and lives longer, so
    // the pointer is taken out before the frame is destroyed.
    view_.SetFrame(nullptr);
}

// Checks the two styles that show a single day against the simulator's model: a past day chosen by
// date, and the current day in the small form.
TEST_F(TrendModesTest, HistoricalAndSmallTrendsShowOneDay) {
    SimulatedExchange exchange(10 * 3600 + 30 * 60);
    const int32_t past = DaysBefore(exchange, 3);
    auto history = std::make_unique<CCutStockTrend>(ui::Rect(0, 0, 600, 400), &view_,
                                                    exchange.Instrument(kSpot, "AU9999"),
                                                    kTrendStyleHistory);
    // Set before the request, since the request has to name the day. That is why the region is
    // built here step by step and not with Open.
    history->SetHistoryDate(past);
    history->AttachView(&view_, 1);
    history->RecalcLayout(ui::Rect(0, 0, 600, 400), &view_, 0);
    exchange.page = &view_;
    Request(exchange, history.get());
    const auto& model = exchange.Model();
    const quote_server::SimInstrument* gold = nullptr;
    for (const auto& s : model.instruments())
        if (s.code == "AU9999") gold = &s;
    ASSERT_NE(gold, nullptr);
    // Three calendar days back may be a weekend or a holiday. The model then has no points and the
    // test is skipped, including its part on the small trend.
    const auto day = model.Day(*gold, past);
    if (day.empty()) GTEST_SKIP() << "no trading on " << past;
    EXPECT_EQ(history->GetShownDate(), past);
    ASSERT_EQ(history->GetPointCount(), std::min<int>(int(day.size()), history->GetCapacity()));
    EXPECT_EQ(history->Points()[0].price, day[0].price);
    // The reference must be the close before the past day. Today's previous close would put the
    // zero line of the old trend in the wrong place.
    EXPECT_EQ(history->GetReference(), model.PreviousClose(*gold, past));
    // Adding 100 and dropping the first character pads to two digits: month 3 becomes 103 and then
    // 03. The expected text has the form yyyy/mm/dd.
    EXPECT_EQ(history->GetDateText().substr(0, 10),
              std::to_string(past / 10000) + "/" + std::to_string(past / 100 % 100 + 100).substr(1) +
                  "/" + std::to_string(past % 100 + 100).substr(1));
    // A historical trend takes no pushes.
    const int count = history->GetPointCount();
    // A push belongs to the current day. Taken into this series, it would add today's price to the
    // end of a past day.
    exchange.Push(exchange.second() + 60, history.get(), &view_);
    EXPECT_EQ(history->GetPointCount(), count);

    // The small trend shows the current day from the one-day answer.
    auto small = std::make_unique<CCutStockTrend>(ui::Rect(0, 0, 300, 200), &view_,
                                                  exchange.Instrument(kSpot, "AU9999"),
                                                  kTrendStyleSmall);
    small->AttachView(&view_, 1);
    Request(exchange, small.get());
    EXPECT_EQ(small->GetPointCount(), int(model.TrendAt(*gold, exchange.second()).size()));
    EXPECT_FALSE(small->GetDateText().empty());
}

}  // namespace

namespace {

// Covers the overlay that arrives as a view message with a code, the change of an overlaid
// instrument, and a trend style that refuses overlays.
TEST_F(TrendModesTest, KeyboardWizardOverlayAndAChangedOverlayInstrument) {
    SimulatedExchange exchange(10 * 3600 + 30 * 60);
    auto region = Open(exchange, kSpot, "AU9999");
    const CodeInfo code = exchange.Instrument(kSpot, "AU9995")->codeInfo;
    // Read before the message, because adding the overlay has to send the request by itself; the
    // test does not call RequestData.
    const int before = exchange.sent;
    // The message carries its record as a plain void pointer, so the const has to be cast away.
    // The result is 1 when the overlay was added and 0 for a null record.
    EXPECT_EQ(region->OnViewMessage(kTrendViewOverlay, const_cast<CodeInfo*>(&code)), 1);
    ASSERT_EQ(region->GetOverlayCount(), 1);
    // The new overlay is in the view's list and its trend is asked for at once.
    CDrawTStockTrendAdd* figure = region->Overlays().begin()->second.figure.get();
    const auto& objects = view_.GetObjectList();
    // The figure must be in the view's object list as well as in the region's overlays.
    EXPECT_NE(std::find(objects.begin(), objects.end(), figure), objects.end());
    ASSERT_TRUE(exchange.WaitForRequests(before + 1));
    exchange.DeliverAnswers(&view_);
    EXPECT_GT(figure->GetPointCount(), 0);
    EXPECT_EQ(region->OnViewMessage(kTrendViewOverlay, nullptr), 0);

    // An overlaid instrument that changes becomes pending and comes back as an overlay.
    StockUserInfo changed = *figure->GetStock();
    // Works on a copy, since the call removes the overlay whose figure supplied the instrument.
    region->OnOverlayInstrumentChange(&changed);
    EXPECT_FALSE(region->HasOverlays());
    EXPECT_TRUE(region->HasPendingOverlay());
    // The change takes two steps: the overlay is first removed and remembered as pending, then
    // added again here. Between the two the region has no overlay, and its own instrument stays as
    // it was.
    region->ApplyPendingOverlay();
    EXPECT_FALSE(region->HasPendingOverlay());
    EXPECT_EQ(region->GetOverlayCount(), 1);
    EXPECT_EQ(region->GetStock()->GetCode(), "AU9999");

    // The small, historical, tick and multi-day trends take no overlay this way.
    auto ticks = Open(exchange, kSpot, "AU9999", kTrendStyleTicks);
    EXPECT_EQ(ticks->OnViewMessage(kTrendViewOverlay, const_cast<CodeInfo*>(&code)), 0);
    EXPECT_FALSE(ticks->HasOverlays());
}

// Checks the menu update on two instruments: spot without the holding item, and futures with a
// pane and a number of days chosen.
TEST_F(TrendModesTest, MenuChecksThePaneAndDayAndDropsHoldingOutsideFutures) {
    SimulatedExchange exchange(10 * 3600 + 30 * 60);
    // Builds a new menu for each use, because the update removes items and sets check marks in the
    // menu it is given.
    auto make = [] {
        const ui::HMENU m = ui::CreatePopupMenu();
        for (unsigned id : {kCmdTrendPaneVolume, kCmdTrendPaneRatio, kCmdTrendPaneBuySell,
                            kCmdTrendPaneHolding, kCmdTrendToday})
            ui::AppendMenu(m, ui::MF_STRING, id, "x");
        for (unsigned id = kCmdTrendDaysBase + 1; id <= kCmdTrendDaysLast; ++id)
            ui::AppendMenu(m, ui::MF_STRING, id, "d");
        return m;
    };
    auto checked = [](ui::HMENU m, unsigned id) {
        return (ui::GetMenuState(m, id, ui::MF_BYCOMMAND) & ui::MF_CHECKED) != 0;
    };
    auto spot = Open(exchange, kSpot, "AU9999");
    ui::HMENU menu = make();
    EXPECT_EQ(spot->OnUpdateMenu(0, reinterpret_cast<void*>(menu)), 1);
    // The error state means that the item is no longer in the menu; it has been removed, not just
    // greyed.
    EXPECT_EQ(ui::GetMenuState(menu, kCmdTrendPaneHolding, ui::MF_BYCOMMAND), ui::kMenuStateError);
    EXPECT_TRUE(checked(menu, kCmdTrendPaneVolume));
    ui::DestroyMenu(menu);

    auto futures = Open(exchange, kFutures, "AU2606");
    Key(exchange, futures.get(), ui::VK_END);
    ASSERT_EQ(futures->GetPane(), TrendPane::Holding);
    // Two presses of Down lead into the multi-day trend. The holding pane chosen before must
    // survive the change, which the check mark below shows.
    Key(exchange, futures.get(), ui::VK_DOWN);
    Key(exchange, futures.get(), ui::VK_DOWN);
    ASSERT_TRUE(futures->IsMultiDay());
    menu = make();
    futures->OnUpdateMenu(0, reinterpret_cast<void*>(menu));
    EXPECT_TRUE(checked(menu, kCmdTrendPaneHolding));
    EXPECT_FALSE(checked(menu, kCmdTrendPaneVolume));
    // The day items are numbered by the days back: two days back, which is the trend of three
    // days, checks the item at base + 2.
    EXPECT_TRUE(checked(menu, kCmdTrendDaysBase + unsigned(futures->GetDaysBack())));
    EXPECT_FALSE(checked(menu, kCmdTrendToday));
    ui::DestroyMenu(menu);
    // A null menu must be turned away with 0 before an item is touched.
    EXPECT_EQ(futures->OnUpdateMenu(0, nullptr), 0);
}

}  // namespace

namespace {

// Switches the ten percent scale on and off and compares the price figure's range, then shows that
// an overlay ends it.
TEST_F(TrendModesTest, TenPercentScaleSpansTenPercentAroundTheReferenceAndGivesWayToOverlays) {
    SimulatedExchange exchange(10 * 3600 + 30 * 60);
    auto region = Open(exchange, kSpot, "AU9999");
    CDrawTStockTrend* price = region->GetPriceFigure();
    const double reference = price->GetReference();
    ASSERT_GT(reference, 0);
    double bottom = 0, top = 0;
    price->GetDrawRange(&bottom, &top);
    const double normalTop = top;
    // A pointer as the second argument turns the command into a question: it returns whether the
    // item is checked and changes nothing. With nullptr the command is carried out and toggles the
    // scale.
    int update = 1;
    EXPECT_EQ(region->OnCommand(kCmdTrendTenPercent, &update), 0);

    EXPECT_EQ(region->OnCommand(kCmdTrendTenPercent, nullptr), 1);
    EXPECT_EQ(region->OnCommand(kCmdTrendTenPercent, &update), 1);
    price->GetDrawRange(&bottom, &top);
    // A reference of 50000, for instance, gives 45000 to 55000. The tolerance is one price unit
    // because the ends may be rounded.
    EXPECT_NEAR(top, reference * 1.1, 1.0);
    EXPECT_NEAR(bottom, reference * 0.9, 1.0);

    region->OnCommand(kCmdTrendTenPercent, nullptr);
    EXPECT_EQ(region->OnCommand(kCmdTrendTenPercent, &update), 0);
    price->GetDrawRange(&bottom, &top);
    // Compared exactly: switching off has to restore the normal range, not one widened by the ten
    // percent.
    EXPECT_DOUBLE_EQ(top, normalTop);

    // An overlay switches the 10 % scale off for the shared percentage scale.
    region->OnCommand(kCmdTrendTenPercent, nullptr);
    region->AddOverlay(exchange.Instrument(kSpot, "AU9995"), &view_);
    EXPECT_EQ(region->OnCommand(kCmdTrendTenPercent, &update), 0);
}

}  // namespace

namespace {

// Follows the cursor from a mouse press through hovering, a cursor key and Escape, checking the
// tips by their rectangles and the cross-hair by counting pixels.
TEST_F(TrendModesTest, PressPutsTheCursorOnThePointAndTheCrossHairIsDrawn) {
    SimulatedExchange exchange(10 * 3600 + 30 * 60);
    auto region = Open(exchange, kSpot, "AU9999");
    CDrawTStockTrend* price = region->GetPriceFigure();
    ASSERT_GT(region->GetPointCount(), 20);
    // The pixel column of point 10. It is used again below to look for the vertical line in the
    // drawn picture.
    const int x = int(price->GetBarX(10));
    const ui::Rect plot = price->Scale()->GetScaleRect();
    const int y = (plot.top + plot.bottom) / 2;
    // A hit returns the index plus one, so point 10 gives 11. Hovering without the button returns
    // 0 below, and a place outside the page returns -1.
    EXPECT_EQ(region->HitTest(x + 1, y, &view_, 1), 11);
    EXPECT_EQ(region->GetCursorIndex(), 10);
    // The data tips show the point's time under the lowest pane and the value beside the axis.
    CDrawTip* timeTip = region->GetTimeTip();
    CDrawTip* valueTip = region->GetValueTip();
    ASSERT_TRUE(timeTip && valueTip);
    EXPECT_TRUE(timeTip->IsVisible());
    EXPECT_EQ(timeTip->GetText(), region->PointTimeText(10, 1));
    const ui::Rect low = region->GetVolumeFigure()->GetRect();
    EXPECT_GT(timeTip->GetRect().top, region->GetVolumeFigure()->Scale()->GetScaleRect().bottom);
    // The time tip sits in the strip under the volume plot: its top is below the plot, and its
    // bottom edge meets that of the pane.
    EXPECT_EQ(timeTip->GetRect().bottom, low.bottom);
    EXPECT_LE(timeTip->GetRect().left, x + 1);
    // The value tip shows only with a text of the figure for the point.
    EXPECT_EQ(valueTip->IsVisible() != 0, !valueTip->GetText().empty());
    if (valueTip->IsVisible()) EXPECT_EQ(valueTip->GetRect().top, y);
    {
        // The tips are not among the region's figures, so they are drawn separately, after them,
        // to lie on top in the picture.
        figures_test::MemoryCanvas tips(page_.Width(), page_.Height());
        for (const auto& f : region->Figures())
            if (f->IsVisible()) static_cast<CQXDrawObj*>(f.get())->Draw(tips.dc(), page_);
        timeTip->Draw(tips.dc(), page_);
        valueTip->Draw(tips.dc(), page_);
        const char* dir = std::getenv("CHART_PNG_DIR");
        const auto path = std::filesystem::path(dir ? dir : ::testing::TempDir()) / "trend_tips.png";
        ASSERT_TRUE(ui::test::SavePng(tips.Picture(), path.string()));
    }
    // Hovering reports the point but leaves the cursor where it is.
    EXPECT_EQ(region->HitTest(int(price->GetBarX(15)) + 1, y, &view_, 0), 0);
    EXPECT_EQ(region->GetCursorIndex(), 10);
    EXPECT_EQ(region->HitTest(-50, -50, &view_, 1), -1);
    // A cursor key moves the cross-hair, its level to the price of the point it reaches, and
    // takes the mouse's tips away.
    EXPECT_EQ(region->OnViewKeyDown(ui::VK_RIGHT, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetCursorIndex(), 11);
    EXPECT_FALSE(timeTip->IsVisible());
    EXPECT_FALSE(valueTip->IsVisible());
    ui::Point level;
    // The level of the horizontal line comes from the point's price, not from the mouse. It is
    // taken for point 11, where the key has just put the cursor.
    ASSERT_EQ(region->GetValuePoint(price, 11, &level), 1);
    EXPECT_EQ(level.x, int(price->GetBarX(11)));
    // Puts the cursor back on point 10, so the vertical line can be looked for at x. The
    // horizontal line is still looked for at level.y, found for point 11.
    region->MoveCursorTo(10, 0, &view_);

    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    region->Draw(canvas.dc(), page_);
    const ui::COLORREF line = GetPublicData()->GetColor(55);
    const ui::Rect volume = region->GetVolumeFigure()->GetRect();
    // Counts line-coloured pixels in a strip one pixel wide. More than half is enough, as other
    // drawing may cover part of the line. The volume pane is checked separately because the
    // vertical line runs through both panes.
    EXPECT_GT(canvas.Count(ui::Rect(x, plot.top + 2, x + 1, plot.bottom - 2), line), plot.Height() / 2);
    EXPECT_GT(canvas.Count(ui::Rect(x, volume.top + 2, x + 1, volume.bottom - 2), line), volume.Height() / 2);
    EXPECT_GT(canvas.Count(ui::Rect(plot.left, level.y, plot.right, level.y + 1), line), plot.Width() / 2);

    // Escape takes the cursor and its lines away.
    region->OnViewKeyDown(ui::VK_ESCAPE, 0, 0, &view_);
    figures_test::MemoryCanvas empty(page_.Width(), page_.Height());
    region->Draw(empty.dc(), page_);
    // A new canvas, so that nothing of the first picture remains. No pixel of the column may have
    // the line colour, which also shows that the counts above came from the cross-hair.
    EXPECT_EQ(empty.Count(ui::Rect(x, plot.top + 2, x + 1, plot.bottom - 2), line), 0);
}

}  // namespace

namespace {

// Builds the block pane's packets without sending them and reads their 16-bit fields by offset.
// The region needs no view for this.
TEST_F(TrendModesTest, BlockPaneAsksForTheChosenSeriesAndTheCompanionFields) {
    SimulatedExchange exchange;
    CCutStockTrend region(page_, &view_, exchange.Instrument(kSpot, "AU9999"), 0, TrendPane::Block);
    ASSERT_EQ(region.GetPane(), TrendPane::Block);
    uint16_t ids[8];
    // The ids the packet must list, in this order; k is how many series are chosen at the start.
    const int k = region.ChosenBlocks().GetSeriesIds(ids, 8);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    int16_t length = 0;
    // The return value is the packet for the chosen series with its size in length. The companion
    // packet goes into the two lists, where the same index holds a packet and its length.
    RequestPacket chosen = region.MakeRequestPacket(nullptr, 7, &length, 0, nullptr, &packets, &lengths);
    ASSERT_NE(chosen, nullptr);
    // Copies the two bytes out, so an offset need not be aligned for a 16-bit read.
    auto word = [](const uint8_t* p, size_t at) {
        uint16_t v;
        std::memcpy(&v, p + at, 2);
        return v;
    };
    // The packet is a 20-byte header and whole units of 8 bytes. For k = 3 this is (20 >> 3) + 1 =
    // 3 units and 44 bytes, while the ids end at 34 + 6 = 40. The added unit makes the length
    // exceed the end of the last id for other values of k too.
    const int units = ((2 * (k + 2) + 10) >> 3) + 1;
    EXPECT_EQ(word(chosen.get(), 0), kTrendBlockType);
    EXPECT_EQ(length, 20 + 8 * units);
    EXPECT_EQ(word(chosen.get(), 16), units);
    // The field count is two more than the chosen series, because the fields 1 and 0 stand before
    // the series ids.
    EXPECT_EQ(word(chosen.get(), 28), k + 2);
    EXPECT_EQ(word(chosen.get(), 30), 1);
    EXPECT_EQ(word(chosen.get(), 32), 0);
    for (int i = 0; i < k; ++i) EXPECT_EQ(word(chosen.get(), size_t(34 + 2 * i)), ids[i]) << i;
    ASSERT_GE(length, 34 + 2 * k);

    // The companion packet goes into the list first: its fields up to the first unused one.
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(word(packets[0].get(), 0), kTrendCompanionType);
    // The 20-byte header and three units of 8 bytes. The packet names two fields, 0 and 26.
    EXPECT_EQ(lengths[0], 44);
    EXPECT_EQ(word(packets[0].get(), 28), 2);
    EXPECT_EQ(word(packets[0].get(), 30), 0);
    EXPECT_EQ(word(packets[0].get(), 32), 26);

    // Without a list only the chosen series are asked for.
    EXPECT_NE(region.MakeRequestPacket(nullptr, 7, &length, 0, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace

namespace {

// The block pane tracks its own series menu: chosen series are checked, a choice toggles its
// series (a new one sized to the points) and asks again; compact pages get the small menus.
TEST_F(TrendModesTest, BlockPaneMenuTogglesSeriesAndCompactPagesGetSmallMenus) {
    SimulatedExchange exchange;
    exchange.page = &view_;
    ui::ResourceModule* module = ui::GetResourceModule("TrendBlockMenu");
    RegisterTrendBlockMenu(module);
    // Makes the module with the registered menu the current one for the length of the test. The
    // region looks the menu up when it opens it, so the scope has to be in place by then.
    ui::ResourceScope scope(module);
    CCutStockTrend region(page_, &view_, exchange.Instrument(kSpot, "AU9999"), 0, TrendPane::Block);
    region.AttachView(&view_, 1);
    region.RecalcLayout(page_, &view_, 0);

    std::vector<bool> iopvChecked;
    // The hook reads this variable at each call, so changing it between the calls changes what the
    // simulated user picks.
    unsigned choose = kEtfSeriesIopv;
    // Replaces the display of the menu. The check mark is recorded before the choice is returned,
    // so it shows the state the menu opened with and not the result of the choice.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) {
        iopvChecked.push_back((ui::GetMenuState(call.menu, kEtfSeriesIopv, ui::MF_BYCOMMAND) &
                               ui::MF_CHECKED) != 0);
        return ui::UINT(choose);
    });
    const int before = exchange.sent;
    // The region shows the menu and carries out the choice itself. The handled value tells the
    // caller that there is no menu left to open.
    EXPECT_EQ(region.GetContextMenuId(10, 10), kMenuHandled);
    // This series was chosen from the start, so picking it removes it. The next check waits for
    // the new request that follows a toggle.
    EXPECT_EQ(region.ChosenBlocks().Lookup(kEtfSeriesIopv), nullptr);
    EXPECT_TRUE(exchange.WaitForRequests(before + 1));

    choose = 5;  // "ETF买4", not chosen yet
    EXPECT_EQ(region.GetContextMenuId(10, 10), kMenuHandled);
    const ETFData* added = region.ChosenBlocks().Lookup(5);
    ASSERT_NE(added, nullptr);
    // A new series gets a value for each place on the time axis at once, so its answer can be
    // stored by point index.
    EXPECT_EQ(int(added->values.size()), region.GetCapacity());
    EXPECT_EQ(added->colour, GetEtfSeriesColour(5));

    choose = 0;  // dismissed: nothing changes
    const size_t chosen = region.ChosenBlocks().size();
    EXPECT_EQ(region.GetContextMenuId(10, 10), kMenuHandled);
    EXPECT_EQ(region.ChosenBlocks().size(), chosen);
    // The hook refers to locals of this test, and TearDown clears just the message box hook, so
    // this one has to be taken out here.
    ui::test::SetMenuTrackHook(nullptr);
    // One entry for each opening: checked the first time, then unchecked twice, because the first
    // choice had switched the series off.
    EXPECT_EQ(iopvChecked, (std::vector<bool>{true, false, false}));

    CCutStockTrend volume(page_, &view_, exchange.Instrument(kSpot, "AU9999"), 0);
    CCutStockTrend small(page_, &view_, exchange.Instrument(kSpot, "AU9999"), kTrendStyleSmall);
    // On a normal page the volume pane has no menu of its own and answers -1. The same region
    // gives the compact menu once the page's word is 2, so the value is read at each call.
    EXPECT_EQ(volume.GetContextMenuId(10, 10), -1);
    StockSourceItem compactPage = *view_.GetPageParam();
    compactPage.word = 2;
    view_.SetPageParam(compactPage);
    EXPECT_EQ(volume.GetContextMenuId(10, 10), int(kMenuTrendCompact));
    EXPECT_EQ(small.GetContextMenuId(10, 10), int(kMenuTrendCompactSmall));
}

// Enter on the trend with nothing typed hands the page its F5 (the K-line); with Ctrl it answers
// 2 and asks nothing.
TEST_F(TrendModesTest, EnterIsThePagesF5) {
    // A view that keeps the keys sent to it as messages, so the test can see what the trend passes
    // on to its page.
    struct KeyView : WindowView {
        int SendViewMessage(int code, void* record) override {
            if (code == kViewMessageKeyDown) keys.push_back(static_cast<const ViewKeyRecord*>(record)->key);
            return 1;
        }
        std::vector<unsigned> keys;
    } view;
    SimulatedExchange exchange;
    CCutStockTrend region(page_, &view, exchange.Instrument(kSpot, "AU9999"), 0);
    EXPECT_EQ(region.OnViewKeyDown(ui::VK_RETURN, 0, 0, &view), 1);
    EXPECT_EQ(view.keys, std::vector<unsigned>{ui::VK_F5});
    {
        // Ctrl counts as held only inside this block. The region asks for the key's state while it
        // handles Enter, so nothing has to be passed in.
        ui::KeyStateOverride ctrl(ui::VK_CONTROL, true);
        EXPECT_EQ(region.OnViewKeyDown(ui::VK_RETURN, 0, 0, &view), 2);
    }
    // Still the single F5 from the first Enter: the one with Ctrl sent no key to the page.
    EXPECT_EQ(view.keys.size(), 1u);
}

// Range statistics are the page's work: the view gets the command with the region.
TEST_F(TrendModesTest, RangeStatisticsGoToTheViewWithTheRegion) {
    // Keeps both the code and the record pointer of a message, as the test has to compare the
    // region's address and not just the command.
    struct MessageView : WindowView {
        int SendViewMessage(int code, void* record) override {
            messages.emplace_back(code, record);
            return 1;
        }
        std::vector<std::pair<int, void*>> messages;
    } view;
    SimulatedExchange exchange;
    CCutStockTrend region(page_, &view, exchange.Instrument(kSpot, "AU9999"), 0);
    EXPECT_EQ(region.OnCommand(kCmdTrendRangeStatistics, nullptr), 1);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].first, int(kCmdTrendRangeStatistics));
    // The address must be that of the trend object itself. A receiver gets a void pointer and has
    // nothing else to tell which region the command came from.
    EXPECT_EQ(view.messages[0].second, static_cast<void*>(&region));
}

}  // namespace

namespace {

// A trend page keeps its lower pane in the mode byte of its parameter and opens with it again;
// a parameter whose byte is a K-line's period keeps the period.
TEST_F(TrendModesTest, TheLowerPaneLivesInTheTrendPagesModeByte) {
    SimulatedExchange exchange;
    // The low byte is a character for a trend page, with '1' for buy/sell, and a small number for
    // a K-line period. Changing the pane may replace such a character but must leave the 6 alone,
    // and the upper bytes 0x00030000 stay in both cases.
    const struct {
        const char* what;
        int32_t before;
        int32_t after;
    } cases[] = {
        {"trend page", 0x00030000 | '0', 0x00030000 | '1'},
        {"K-line period", 0x00030000 | 6, 0x00030000 | 6},
    };
    for (const auto& c : cases) {
        StockSourceItem param;
        param.kind = c.before;
        // Set before the region is opened, so the region meets the parameter as a page would
        // present it.
        view_.SetPageParam(param);
        auto region = Open(exchange, kSpot, "AU9999");
        region->SetIndicatorPane(TrendPane::BuySell, false);
        EXPECT_EQ(view_.GetPageParam()->kind, c.after) << c.what;
        // The view's list still points to the region, which is destroyed at the end of this pass.
        // Emptying it first keeps the next pass from meeting an object that is gone.
        view_.RemoveAllObjects();
    }

    StockSourceItem source;
    // The way back: the factory reads the character from the source and opens the trend with the
    // ratio pane, with no key pressed.
    source.kind = '2';
    RegionRequest request;
    request.kind = RegionKind::Trend;
    request.view = &view_;
    request.instrument = exchange.Instrument(kSpot, "AU9999");
    request.source = &source;
    // The factory returns a plain pointer and the caller owns the region, so it goes into a
    // unique_ptr at once.
    std::unique_ptr<CCutBase> made(ChartRegionFactory().CreateRegion(request));
    // Confirms the type first; the static_cast in the next check is valid only for a trend.
    ASSERT_NE(dynamic_cast<CCutStockTrend*>(made.get()), nullptr);
    EXPECT_EQ(static_cast<CCutStockTrend*>(made.get())->GetPane(), TrendPane::Ratio);
    view_.RemoveAllObjects();
}

}  // namespace
