/*
 * Exercises a chart region that stacks a price pane with volume and indicator panes, from layout
 * and saved records to keys, history loading and live prices. Tests that need no server add a test
 * market by hand, build the region directly and free the markets at the end. The others open the
 * region through a simulated exchange: a request goes out, the delivered answer fills a record's
 * raw bars, these are joined into working bars, and the main figure counts the working ones.
 * Requests leave after a delay, so a test waits for them before delivering answers. The exchange
 * is declared before the region, which is therefore destroyed first.
 */
#include "regions/tech_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "base/archive.h"
#include "base/file.h"
#include "base/path.h"
#include "qdata/local_files.h"
#include "figures/analysis_object.h"
#include "figures/figure_drawings.h"
#include "formula/expression.h"

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "figure_fixtures.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "quote_server_host.h"
#include "regions/splitters.h"
#include "regions_test_env.h"
#include "tech_region_fixture.h"

namespace {

using tech_test::OutPath;
using tech_test::TechRegionTest;
using regions_test::SimulatedExchange;
using regions_test::WindowView;
using tech_test::kSpot;

// The seed is a uint64_t, so the running sum is 64 bits wide and the totals of long histories can
// be compared without wrapping.
uint64_t VolumeOf(const std::vector<StockDay>& bars) {
    return std::accumulate(bars.begin(), bars.end(), uint64_t(0),
                           [](uint64_t s, const StockDay& b) { return s + b.volume; });
}

TEST_F(TechRegionTest, DefaultPanesByCountAndMarket) {
    regions_test::AddTestMarket({"AU9999"});
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(regions_test::kTestMarket, "AU9999");
    // Counts outside 1 to 3 fall back to three panes: both 0 and 4 give 3, while 1, 2 and 3 are
    // kept.
    const struct {
        int panes, expected;
    } cases[] = {{0, 3}, {4, 3}, {1, 1}, {2, 2}, {3, 3}};
    for (auto c : cases) {
        CCutTechAnalysis region(page_, &view_, &gold, c.panes, kPeriodDayBars, 0, 0);
        EXPECT_EQ(region.GetPaneCount(), c.expected) << c.panes;
        ASSERT_NE(region.FindFigure(kMainPaneId), nullptr);
        // The moving averages are drawn over the main pane.
        EXPECT_EQ(region.GetPane(0)->MemberIds().size(), 2u);
        // A splitter stands between two neighbouring panes, so there is one fewer than there are
        // panes: three panes have two, and a single pane has none.
        EXPECT_EQ(region.Helpers().size(), size_t(c.expected - 1));
    }
    // The constructor does not keep period 11 but starts with day bars, and the label has to
    // follow the period actually used, not the one passed in.
    CCutTechAnalysis region(page_, &view_, &gold, 3, 11, 0, 0);
    EXPECT_EQ(region.GetPeriodKind(), kPeriodDayBars);
    EXPECT_EQ(region.GetPeriodLabel(), "日线");
    FreeAllBourses();
}

TEST_F(TechRegionTest, PageFileKeepsPeriodZoomAndPanesAndRejectsBadCounts) {
    regions_test::AddTestMarket({"AU9999"});
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(regions_test::kTestMarket, "AU9999");
    std::string bytes;
    {
        // The saved region differs from the one loaded into below in period, pane count and, after
        // the Up key, zoom level. Values found after loading must therefore come from the record
        // and not from the constructor.
        CCutTechAnalysis region(page_, &view_, &gold, 3, kPeriodWeek, 7, 0);
        region.OnKeyDown(kKeyUp, 0, 0, &view_);
        base::Archive ar(&bytes);
        region.Serialize(ar);
        ar.Close();
    }
    // Lists the figures of a pane in member order. A figure with a formula gives the formula's
    // name; one without, such as the price bars, gives its caption name, so both sorts can be
    // compared in one list.
    auto names = [](CCutTechAnalysis& r, int pane) {
        std::vector<std::string> out;
        for (uint32_t id : r.GetPane(pane)->MemberIds())
            if (const CExpression* f = r.FindFigure(id)->GetAnalysisObj()->GetFormulaEntry())
                out.push_back(f->GetName());
            else
                out.push_back(r.FindFigure(id)->GetAnalysisObj()->GetCaption().name);
        return out;
    };
    CCutTechAnalysis loaded(page_, &view_, &gold, 1, kPeriodDayBars, 0, 0);
    {
        base::Archive ar{std::string_view(bytes)};
        loaded.Serialize(ar);
    }
    EXPECT_EQ(loaded.GetPeriodKind(), kPeriodWeek);
    EXPECT_EQ(loaded.GetPeriodLabel(), "周线");
    EXPECT_EQ(loaded.GetZoomLevel(), kZoomLevelFirst + 1);
    ASSERT_EQ(loaded.GetPaneCount(), 3);
    EXPECT_EQ(names(loaded, 0), (std::vector<std::string>{"KLINE", "MA"}));
    EXPECT_EQ(names(loaded, 1), (std::vector<std::string>{"VOL"}));
    EXPECT_EQ(names(loaded, 2), (std::vector<std::string>{"MACD"}));
    EXPECT_EQ(loaded.GetTopFigure(), loaded.FindFigure(kMainPaneId));
    EXPECT_EQ(loaded.Helpers().size(), 2u);
    EXPECT_EQ(loaded.GetStock()->GetCode(), "AU9999");

    // Counts beyond the bytes left fail the load and leave the panes as they were.
    std::string base;
    {
        // A plain base region with the same page, view and instrument writes just the part that
        // precedes the analysis region's own fields. Its length gives the offset at which those
        // fields begin in the full record.
        CCutRegion plain(page_, &view_);
        plain.SetStock(&gold);
        base::Archive ar(&base);
        plain.Serialize(ar);
        ar.Close();
    }
    // After the base part: saved byte, period, the label "周线" (4 bytes), zoom level.
    const size_t countAt = base.size() + 1 + 4 + 1 + 4 + 4;
    // Two counts are damaged in turn: the number of panes at countAt and the count stored in the
    // four bytes after it. Each pass starts from a fresh copy of the good bytes, but both load
    // into the same region, so the second pass also relies on the first having left it intact.
    for (size_t at : {countAt, countAt + 4}) {
        std::string bad = bytes;
        // The largest positive 32-bit value passes a test for negative counts, so it has to be
        // refused by comparing it with the bytes that remain.
        const int32_t huge = 0x7FFFFFFF;
        std::memcpy(&bad[at], &huge, 4);
        base::Archive ar{std::string_view(bad)};
        EXPECT_THROW(loaded.Serialize(ar), base::ArchiveException) << at;
        EXPECT_EQ(loaded.GetPaneCount(), 3);
    }
    // A record of no panes leaves no figures; input and drawing find nothing to act on.
    {
        // The record is cut just before the pane count and a zero count is appended, so the stream
        // ends there. Loading it replaces the three panes held until now, unlike the failed loads
        // above.
        std::string none = bytes.substr(0, countAt);
        const int32_t zero = 0;
        none.append(reinterpret_cast<const char*>(&zero), 4);
        base::Archive ar{std::string_view(none)};
        loaded.Serialize(ar);
    }
    EXPECT_EQ(loaded.GetPaneCount(), 0);
    EXPECT_TRUE(loaded.Figures().empty());
    EXPECT_EQ(loaded.GetTopFigure(), nullptr);
    EXPECT_EQ(loaded.GetBottomFigure(), nullptr);
    // With no panes the top and bottom figures are null, so key, mouse and drawing code must check
    // for that before using them. These calls have no result to compare; they pass by returning.
    for (unsigned key : {kKeyLeft, kKeyUp, kKeyDown, kKeyEnd, kKeyDelete}) {
        loaded.OnViewKeyDown(key, 0, 0, &view_);
        loaded.OnKeyDown(key, 0, 0, &view_);
    }
    loaded.HitTest(100, 100, &view_, 1);
    loaded.OnMouseMove(0, 100, 100, &view_);
    loaded.OnSetCursor(0, 100, 630, &view_);
    EXPECT_EQ(loaded.GetContextMenuId(100, 100), 24400);
    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    loaded.Draw(canvas.dc(), page_);
    FreeAllBourses();
}

TEST_F(TechRegionTest, PushesFallIntoTheBarThatEndsAfterThem) {
    regions_test::AddTestMarket({"AU9999"});  // opens at 09:30
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(regions_test::kTestMarket, "AU9999");
    CCutTechAnalysis region(page_, &view_, &gold, 2, kPeriod5Min, 0, 0);
    AnalisysObjData* main = region.GetRecord(0);
    // One bar ending at 10:05 is put in first, so that the pushes have a last bar to compare their
    // time with.
    StockDay first;
    first.date = PackMinuteDate(2026, 3, 16, 10, 5);
    first.open = first.high = first.low = first.close = 5000;
    first.volume = 10;
    region.MergeReceivedBars(main, {first}, false);
    ASSERT_EQ(main->raw.size(), 1u);
    // The quote carries totals and extremes of the whole day, not of one bar. Its volume of 1000
    // becomes the base from which later pushes are measured; counting it as new trade would put
    // the day's volume so far into a single bar.
    LiveQuote quote{5000, 5100, 4900, 5050, 1000, 0};
    region.ApplyQuote(quote, 37, 0);  // the first push only notes the totals
    ASSERT_EQ(main->raw.size(), 1u);
    // A bar is named by the minute it ends in, and a push exactly on that minute still belongs to
    // it. Index 37 is 10:07 and goes to 10:10, 40 is 10:10 and stays, 41 is 10:11 and opens 10:15.
    // Index 125 counts trading minutes: 120 of them fill the morning up to 11:30, and the other 5
    // lead to 13:05.
    const struct {
        int minuteIndex;  // minutes after 09:30
        int last;
        uint32_t volume;
        size_t bars;
        uint32_t date;
    } pushes[] = {
        {37, 5060, 1100, 2, PackMinuteDate(2026, 3, 16, 10, 10)},  // 10:07 opens the 10:10 bar
        {40, 5070, 1050, 2, PackMinuteDate(2026, 3, 16, 10, 10)},  // 10:10 stays; volume went back
        {41, 5080, 1200, 3, PackMinuteDate(2026, 3, 16, 10, 15)},  // 10:11 opens the 10:15 bar
        {125, 5090, 1300, 4, PackMinuteDate(2026, 3, 16, 13, 5)},  // after the midday break
    };
    for (const auto& p : pushes) {
        quote.last = p.last;
        quote.volume = p.volume;
        region.ApplyQuote(quote, p.minuteIndex, 0);
        ASSERT_EQ(main->raw.size(), p.bars) << p.minuteIndex;
        EXPECT_EQ(main->raw.back().date, p.date) << p.minuteIndex;
        EXPECT_EQ(main->raw.back().close, p.last);
    }
    // The 10:10 bar: 100 from the first push, nothing from the one whose total went back.
    EXPECT_EQ(main->raw[1].volume, 100u);
    // The high comes from the last prices seen during the bar, 5060 and then 5070. The quote's own
    // high of 5100 belongs to the day and must not leak into a five-minute bar.
    EXPECT_EQ(main->raw[1].high, 5070);
    // This bar gets 1200 - 1100 = 100. The total that went back to 1050 must not become the new
    // base, or the bar would get 150 and count 50 twice.
    EXPECT_EQ(main->raw[2].volume, 100u);
    FreeAllBourses();
}

TEST_F(TechRegionTest, PanesAndSplittersShareTheHeight) {
    regions_test::AddTestMarket({"AU9999"});
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(regions_test::kTestMarket, "AU9999");
    CCutTechAnalysis three(page_, &view_, &gold, 3, kPeriodDayBars, 0, 0);
    three.RecalcLayout(ui::Rect(0, 0, 900, 800), &view_, 0);
    // Of the 800 pixels the main pane takes 500, which is five eighths. The next pane starts one
    // pixel below it at 501, and the last one ends on the bottom edge of the region.
    EXPECT_EQ(three.GetPane(0)->GetRect(), ui::Rect(0, 0, 900, 500));
    EXPECT_EQ(three.GetPane(1)->GetRect().top, 501);
    EXPECT_EQ(three.GetPane(1)->GetRect().bottom, 626);
    EXPECT_EQ(three.GetPane(2)->GetRect().bottom, 800);
    EXPECT_EQ(three.GetTopFigure(), three.FindFigure(kMainPaneId));
    EXPECT_EQ(three.GetBottomFigure(), three.FindFigure(kThirdPaneId));
    // The margin at the bottom of the scale belongs to the lowest pane, so the layout has to set
    // it according to position: the third pane has it here and the main pane does not.
    EXPECT_TRUE(three.FindFigure(kThirdPaneId)->Scale()->GetStyle() & kScaleBottomMargin);
    EXPECT_FALSE(three.FindFigure(kMainPaneId)->Scale()->GetStyle() & kScaleBottomMargin);
    // The splitter below the main pane sits on its bottom edge and moves the neighbours.
    auto* splitter = static_cast<CDrawYSplitter*>(three.Helpers()[0].get());
    EXPECT_EQ(splitter->GetRect(), ui::Rect(0, 500, 900, 505));
    EXPECT_EQ(three.FindFigure(kMainPaneId)->GetRect().bottom, 500);

    CCutTechAnalysis two(page_, &view_, &gold, 2, kPeriodDayBars, 0, 0);
    // Five eighths of 400 is 250, and five eighths of 401 is 250.625, so the fraction must be
    // dropped for both heights to agree. The top at 10 shows that the share is taken from the
    // height and not from the bottom coordinate.
    for (int height : {400, 401}) {
        two.RecalcLayout(ui::Rect(0, 10, 900, 10 + height), &view_, 0);
        EXPECT_EQ(two.GetPane(0)->GetRect().bottom, 10 + 250) << height;
    }

    // More than three panes: a sixth of the height each, twice that for the main pane.
    CCutTechAnalysis five(page_, &view_, &gold, 3, kPeriodDayBars, 0, 0);
    five.SetPaneLayout(0, {{"KLINE", "MA"}, {"VOL"}, {"MACD"}, {"VOL"}, {"MACD"}});
    five.RecalcLayout(ui::Rect(0, 0, 900, 600), &view_, 0);
    ASSERT_EQ(five.GetPaneCount(), 5);
    // For 600 pixels a sixth is 100, so the main pane gets 200 and the next ones 100 each. Every
    // pane after the first starts one pixel below its neighbour, and these four pixels come out of
    // the last pane, which is 96 high (504 to 600).
    const std::pair<int, int> spans[] = {{0, 200}, {201, 301}, {302, 402}, {403, 503}, {504, 600}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(five.GetPane(i)->GetRect().top, spans[i].first) << i;
        EXPECT_EQ(five.GetPane(i)->GetRect().bottom, spans[i].second) << i;
    }
    FreeAllBourses();
}

TEST_F(TechRegionTest, KLineFillsFromTheHistoryAnswerAndFollowsPushes) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    AnalisysObjData* main = region->GetRecord(0);
    ASSERT_NE(main, nullptr);
    // The last bars of the 250 history days and today, as many as the pane shows, in date order.
    const size_t asked = size_t(region->GetRequestBody().count);
    ASSERT_GE(asked, 80u);
    // The exchange holds 251 day bars, and the answer is limited to the number asked for. With a
    // count of 120 the record would hold 120 bars, with 400 it would hold 251.
    ASSERT_EQ(main->raw.size(), std::min<size_t>(251, asked));
    EXPECT_EQ(main->raw.back().date, 20260105u);
    for (size_t i = 1; i < main->raw.size(); ++i) ASSERT_LT(main->raw[i - 1].date, main->raw[i].date);
    CDrawTechKLine* kline = region->FindFigure(kMainPaneId);
    const int count = int(main->raw.size());
    EXPECT_EQ(kline->GetDataCount(), count);
    EXPECT_EQ(region->GetCursorIndex(), count - 1);
    EXPECT_EQ(region->GetRequestBody().baseKind, 16);
    EXPECT_EQ(region->GetRequestBody().count, HistoryRequestCount(region->GetShowableBars(), 1));

    // The first push only notes the day's totals; the next ones move today's bar.
    const StockDay today = main->raw.back();
    EXPECT_EQ(exchange.Subscribed(), 1u);
    exchange.Push(exchange.second() + 60, region.get(), &view_);
    EXPECT_EQ(exchange.pushes, 2);
    // The close has not moved although a push arrived, while the noted volume is no longer zero.
    // Together these show that the push was taken as the starting point and not dropped.
    EXPECT_EQ(main->raw.back().close, today.close);
    EXPECT_NE(main->prevVolume, 0u);
    const int later = exchange.second() + 25 * 60;
    exchange.Push(later, region.get(), &view_);
    const auto& s = exchange.Model().instruments()[0];
    // The model is asked for its quote at the very second that was pushed, so the expected price,
    // volume and high come from the same source as the packet.
    const quote_server::SimQuote q = exchange.Model().QuoteAt(s, later);
    // On day bars a push during the day changes today's bar in place. The number of bars stays the
    // same, and the working copy that the figure shows has to be renewed along with the raw one.
    ASSERT_EQ(int(main->raw.size()), count);
    EXPECT_EQ(main->raw.back().close, q.last);
    EXPECT_EQ(main->raw.back().volume, q.volume);
    EXPECT_EQ(main->raw.back().high, q.high);
    EXPECT_EQ(kline->GetDataCount(), count);
    EXPECT_EQ(region->GetRecord(0)->working.back().close, q.last);
}

TEST_F(TechRegionTest, PeriodChangeJoinsTheBaseBars) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    // The multiplier says how many base bars go into one shown bar. Base 48 serves 5, 15, 30 and
    // 60 minutes, so 15 minutes joins 3 bars and 60 minutes joins 12; weeks and months are built
    // from day bars with 7 and 30.
    const struct {
        int period;
        uint16_t base;
        int multiplier;
    } cases[] = {{kPeriod1Min, 192, 1}, {kPeriod5Min, 48, 1},  {kPeriod15Min, 48, 3},
                 {kPeriod30Min, 48, 6}, {kPeriod60Min, 48, 12}, {kPeriodDayBars, 16, 1},
                 {kPeriodWeek, 16, 7},  {kPeriodMonth, 16, 30}};
    for (const auto& c : cases) {
        // The wanted period travels in both words of the F8 key. One region goes through all the
        // cases, so each load must also replace the bars of the period before it.
        region->OnKeyDown(kKeyF8, unsigned(c.period), unsigned(c.period), &view_);
        Load(exchange, region.get());
        const AnalisysObjData* main = region->GetRecord(0);
        EXPECT_EQ(region->GetPeriodKind(), c.period);
        EXPECT_EQ(region->GetRequestBody().baseKind, c.base) << c.period;
        EXPECT_EQ(region->GetRequestBody().multiplier, c.multiplier) << c.period;
        ASSERT_FALSE(main->raw.empty()) << c.period;
        ASSERT_FALSE(main->working.empty()) << c.period;
        // Joined bars keep every base bar's volume and their order.
        EXPECT_EQ(VolumeOf(main->working), VolumeOf(main->raw)) << c.period;
        if (c.multiplier > 1) {
            EXPECT_LT(main->working.size(), main->raw.size()) << c.period;
        }
        for (size_t i = 1; i < main->working.size(); ++i)
            ASSERT_LT(main->working[i - 1].date, main->working[i].date) << c.period;
        EXPECT_EQ(region->FindFigure(kMainPaneId)->GetDataCount(), int(main->working.size()));
        if (IsMinutePeriod(c.period)) {
            // Minute bars carry a packed date and time instead of a plain calendar date, and
            // joining has to leave a date of that packed form on the last bar.
            EXPECT_TRUE(IsValidMinuteDate(main->working.back().date));
        }
    }
    EXPECT_EQ(region->GetPeriodLabel(), "月线");
    // F8 without a period steps to the next one.
    region->OnKeyDown(kKeyF8, 0, 0, &view_);
    EXPECT_EQ(region->GetPeriodKind(), kPeriodMulti);
}

TEST_F(TechRegionTest, ZoomKeysStepTheLevelWithinItsRange) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    EXPECT_EQ(region->GetZoomLevel(), kZoomLevelFirst);
    const int before = region->FindFigure(kMainPaneId)->GetVisibleCount();
    region->OnKeyDown(kKeyUp, 0, 0, &view_);
    EXPECT_EQ(region->GetZoomLevel(), kZoomLevelFirst + 1);
    EXPECT_LT(region->FindFigure(kMainPaneId)->GetVisibleCount(), before);
    region->OnKeyDown(kKeyDown, 0, 0, &view_);
    // One Up and two Downs leave the level one below the start. Up makes the bars wider, so fewer
    // are visible; Down does the opposite.
    region->OnKeyDown(kKeyDown, 0, 0, &view_);
    EXPECT_EQ(region->GetZoomLevel(), kZoomLevelFirst - 1);
    EXPECT_GT(region->FindFigure(kMainPaneId)->GetVisibleCount(), before);
    // Zooming out stops at the widest level the pane allows, never below 0.
    for (int i = 0; i < 30; ++i) region->OnKeyDown(kKeyDown, 0, 0, &view_);
    const int widest = region->GetZoomLevel();
    EXPECT_GE(widest, 0);
    EXPECT_LT(widest, kZoomLevelFirst - 1);
    // One more press at the stop must leave the level alone. The stop itself depends on the pane,
    // so the test reads it back and checks just that it lies between 0 and the levels already
    // passed.
    region->OnKeyDown(kKeyDown, 0, 0, &view_);
    EXPECT_EQ(region->GetZoomLevel(), widest);
    for (int i = 0; i < 30; ++i) region->OnKeyDown(kKeyUp, 0, 0, &view_);
    EXPECT_LE(region->GetZoomLevel(), kZoomLevelCount - 1);
    EXPECT_GT(region->GetZoomLevel(), kZoomLevelFirst);
}

TEST_F(TechRegionTest, CursorKeysWalkTheBarsAndScrollThePanes) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    const int count = int(region->GetRecord(0)->working.size());
    // Wider bars: fewer bars are visible than the answer held.
    region->OnKeyDown(kKeyUp, 0, 0, &view_);
    region->OnKeyDown(kKeyUp, 0, 0, &view_);
    // Leaving the cursor mode first makes the next Left bring the cursor in rather than move it,
    // which is why that key lands on the last visible bar and not one before it.
    region->SetInteractMode(0);
    // Left brings the cursor in on the last visible bar, then steps back bar by bar.
    ASSERT_EQ(region->OnViewKeyDown(kKeyLeft, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetCursorIndex(), main->GetVisibleEnd() - 1);
    region->OnViewKeyDown(kKeyLeft, 0, 0, &view_);
    EXPECT_EQ(region->GetCursorIndex(), main->GetVisibleEnd() - 2);
    region->OnViewKeyDown(kKeyRight, 0, 0, &view_);
    EXPECT_EQ(region->GetCursorIndex(), main->GetVisibleEnd() - 1);
    // Right walks on to the last bar, scrolling the panes, and stops there.
    for (int i = 0; i < count + 5; ++i) region->OnViewKeyDown(kKeyRight, 0, 0, &view_);
    EXPECT_EQ(region->GetCursorIndex(), count - 1);
    EXPECT_EQ(main->GetVisibleEnd(), count);
    EXPECT_EQ(region->FindFigure(kVolumePaneId)->GetVisibleEnd(), count);
    // Home goes to the first visible bar; one more Left scrolls back with the cursor.
    region->OnViewKeyDown(kKeyHome, 0, 0, &view_);
    const int first = main->GetFirstVisible();
    EXPECT_EQ(region->GetCursorIndex(), first);
    ASSERT_GT(first, 0);
    region->OnViewKeyDown(kKeyLeft, 0, 0, &view_);
    EXPECT_EQ(region->GetCursorIndex(), first - 1);
    EXPECT_EQ(main->GetFirstVisible(), first - 1);
    // End, like Home, works on the visible stretch and not on the whole history. After the scroll
    // by one bar above, it stops at the last bar on screen.
    region->OnViewKeyDown(kKeyEnd, 0, 0, &view_);
    EXPECT_EQ(region->GetCursorIndex(), main->GetVisibleEnd() - 1);
    // A key the region has no use for returns 0, while the cursor keys return 1, so the caller can
    // tell whether the key was taken.
    EXPECT_EQ(region->OnViewKeyDown('Q', 0, 0, &view_), 0);
}

TEST_F(TechRegionTest, CursorKeysSentWithABarStartFromThatBar) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const int count = int(region->GetRecord(0)->working.size());
    ASSERT_GT(count, 10);
    // The parameter is the key's two 16-bit words (repeat low, flags high) read as one number.
    const auto words = [](int32_t parameter) {
        return std::pair<unsigned, unsigned>(uint32_t(parameter) & 0xFFFF, uint32_t(parameter) >> 16);
    };
    struct Case {
        unsigned key;
        int32_t parameter;
        int expected;  // from a cursor on bar 3
    };
    // A negative value whose high word is not 0xFFFF names a bar, and one beyond the end is
    // brought back to the last bar before the key acts. The last case is the lowest 32-bit number,
    // whose positive counterpart does not fit in an int32_t; it must still end like -70000, on the
    // last bar and then one back.
    const Case cases[] = {
        {kKeyRight, -70000, count - 1},          // past the bars: the last bar, Right stays
        {kKeyLeft, -70000, count - 2},           // the last bar, then one back
        {kKeyRight, -5, 4},                      // high word 0xFFFF: no bar, an ordinary key
        {kKeyRight, 70000, 4},                   // positive: an ordinary key
        {kKeyLeft, int32_t(0x80000000), count - 2},
    };
    for (const Case& c : cases) {
        // Each case starts afresh with the cursor on bar 3, so that an ordinary Right gives 4 and
        // no case depends on where the one before it ended.
        region->SetInteractMode(0);
        region->OnViewKeyDown(kKeyLeft, 0, 0, &view_);
        region->MoveCursorTo(3, -1, &view_);
        ASSERT_EQ(region->GetCursorIndex(), 3);
        const auto [repeat, flags] = words(c.parameter);
        EXPECT_EQ(region->OnViewKeyDown(c.key, repeat, flags, &view_), 1) << c.parameter;
        EXPECT_EQ(region->GetCursorIndex(), c.expected) << c.parameter;
    }
}

TEST_F(TechRegionTest, PageDownOpensTheNextInstrumentOfTheMarket) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    // The closing price is copied now because the record is refilled for the next instrument. A
    // different price later shows that the bars were exchanged and not just the code.
    const uint32_t goldClose = uint32_t(region->GetRecord(0)->raw.back().close);
    const StockUserInfo* next = GetNextStock("AU9999", kSpot, kFindByCode);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->GetCode(), "AU9999");
    ASSERT_EQ(region->OnKeyDown(kKeyPageDown, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetStock()->GetCode(), next->GetCode());
    exchange.DeliverAnswers(&view_);  // nothing yet: the request waits on its timer
    Load(exchange, region.get());
    const AnalisysObjData* main = region->GetRecord(0);
    EXPECT_EQ(main->code.GetCode(), next->GetCode());
    ASSERT_FALSE(main->raw.empty());
    EXPECT_EQ(main->raw.back().date, 20260105u);
    EXPECT_NE(uint32_t(main->raw.back().close), goldClose);
    region->OnKeyDown(kKeyPageUp, 0, 0, &view_);
    EXPECT_EQ(region->GetStock()->GetCode(), "AU9999");
}

TEST_F(TechRegionTest, AnswersOfOthersAndOldSequencesAreIgnored) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const size_t held = region->GetRecord(0)->raw.size();
    // Another requester's answer and an answer for an instrument the region does not hold.
    StockDay bar;
    bar.date = 20270101;
    bar.open = bar.high = bar.low = bar.close = 1;
    // The answer is built by hand: type at byte 0, sequence at 2, requester key at 4, instrument
    // at 8, number of bars at 16 and the bars from 20. Its date lies after the bars held, so if it
    // were accepted the record would grow by exactly one bar.
    std::vector<uint8_t> a(20 + 32, 0);
    const uint16_t type = kHistoryRequestType;
    std::memcpy(a.data(), &type, 2);
    a[2] = uint8_t(NextRequestSequence(0));
    const uint32_t other = region->GetRequesterKey() + 1;
    std::memcpy(a.data() + 4, &other, 4);
    const CodeInfo code(kSpot, "AU9999");
    std::memcpy(a.data() + 8, &code, 8);
    const int32_t one = 1;
    std::memcpy(a.data() + 16, &one, 4);
    std::memcpy(a.data() + 20, &bar, 20);
    // The structure points into the buffer, so the later changes to key and sequence take effect
    // without building it again. First the key is wrong, then the sequence.
    CommData data{a.data(), int32_t(a.size())};
    region->OnCommData(&data, &view_);
    const uint32_t mine = region->GetRequesterKey();
    std::memcpy(a.data() + 4, &mine, 4);
    a[2] = uint8_t(NextRequestSequence(0) + 1);
    region->OnCommData(&data, &view_);
    EXPECT_EQ(region->GetRecord(0)->raw.size(), held);
    // With both fields right the same bytes are accepted. This proves that the two earlier
    // refusals came from the key and the sequence and not from a malformed packet.
    a[2] = uint8_t(NextRequestSequence(0));
    region->OnCommData(&data, &view_);
    EXPECT_EQ(region->GetRecord(0)->raw.size(), held + 1);
}

TEST_F(TechRegionTest, RenderKLineWithMovingAveragesVolumeAndMacd) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    for (const auto& f : region->Figures())
        static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
    region->Draw(canvas.dc(), page_);
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("regions_kline.png")));
    // Something was drawn in every pane.
    const ui::COLORREF back = GetPublicData()->GetColor(kColorBackground);
    // At least about two percent of each pane must differ from the background. A pane of 900 by
    // 500 has 450000 pixels, of which fewer than 441000 may be background.
    for (int i = 0; i < region->GetPaneCount(); ++i) {
        const ui::Rect r = region->GetPane(i)->GetRect();
        EXPECT_LT(canvas.Count(r, back), r.Width() * r.Height() * 98 / 100) << i;
    }
}

}  // namespace

namespace {

TEST_F(TechRegionTest, ScrollingPastTheOldestBarAsksOnceForOlderHistory) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const int received = region->GetRequestBody().received;
    ASSERT_GT(received, 0);
    const int sent = exchange.sent;
    region->OnKeyDown(kKeyLeft, 0, 0, &view_);
    ASSERT_TRUE(exchange.WaitForRequests(sent + 1));
    // Half of what the last answer brought is asked for, but no less than 100 bars: 250 received
    // gives 125, and 120 received gives 100.
    EXPECT_EQ(region->GetRequestBody().count, std::max(100, received / 2));
    // Once per answer: a second key sends nothing.
    region->OnKeyDown(kKeyLeft, 0, 0, &view_);
    region->OnKeyDown(kKeyDown, 0, 0, &view_);
    // The condition is never true, so the message loop runs for the whole wait. A request delayed
    // by a timer would go out in that time and show up in the counter.
    ui::test::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(exchange.sent, sent + 1);
    exchange.DeliverAnswers(&view_);
    const auto& raw = region->GetRecord(0)->raw;
    // Strictly rising dates show that the older bars were put in front and that bars present in
    // both answers were not kept twice.
    for (size_t i = 1; i < raw.size(); ++i) ASSERT_LT(raw[i - 1].date, raw[i].date);
    // After a reconnection no further history is asked for until the next load.
    uint8_t reconnect[20] = {};
    reconnect[0] = uint8_t(kReconnectAnswerType);
    reconnect[1] = uint8_t(kReconnectAnswerType >> 8);
    reconnect[2] = uint8_t(NextRequestSequence(0));
    const uint32_t key = region->GetRequesterKey();
    std::memcpy(reconnect + 4, &key, 4);
    std::memcpy(reconnect + 8, &region->GetRecord(0)->code, 8);
    CommData data{reconnect, int32_t(sizeof reconnect)};
    region->OnCommData(&data, &view_);
    EXPECT_EQ(region->GetRequestBody().received, -1);
    EXPECT_EQ(region->GetExtraHistoryCount(), 0);
}

}  // namespace

namespace {

TEST_F(TechRegionTest, LoadedBarsAreKeptInTheLocalStore) {
    // The data folder must be set before the region opens, since the path asked for below and the
    // file written after the answer both depend on it.
    FixDataRoots(nullptr);  // the data folder of this test's program folder
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const AnalisysObjData* main = region->GetRecord(0);
    const uint16_t period = 1;
    const std::string path = BuildDataFilePath(&main->code, 16, 0, {}, &period);
    ASSERT_FALSE(path.empty());
    // Reads the file afresh on each call, so it can be compared before and after the region
    // closes. The division drops an incomplete record at the end of the file.
    auto read = [&path] {
        std::string bytes;
        base::ReadWholeFile(path, &bytes);
        std::vector<StoredStockDay> bars(bytes.size() / sizeof(StoredStockDay));
        std::memcpy(bars.data(), bytes.data(), bars.size() * sizeof(StoredStockDay));
        return bars;
    };
    // Written after the answer ...
    std::vector<StoredStockDay> stored = read();
    ASSERT_EQ(stored.size(), main->raw.size());
    EXPECT_EQ(stored.back().date, main->raw.back().date);
    EXPECT_EQ(stored.back().close, main->raw.back().close);
    // ... and again when the region closes, with what came since.
    StockDay next = main->raw.back();
    next.date += 1;
    region->GetRecord(0)->raw.push_back(next);
    // The count is taken before the reset because main points into the region and must not be used
    // once the region is gone.
    const size_t count = main->raw.size();
    region.reset();
    stored = read();
    ASSERT_EQ(stored.size(), count);
    EXPECT_EQ(stored.back().date, next.date);
}

}  // namespace

namespace {

// The exchange keeps the type and the instrument of every request the batches carried.
struct RecordingExchange : SimulatedExchange {
    // Walks a batch packet: a head with the number of requests at byte 16, then a table of 16-bit
    // sizes, then the requests one after another. With two requests the first begins 4 bytes after
    // the head. The base class still receives the packet, so it is answered as usual.
    int SendQuotePacket(const uint8_t* data, int length, uint32_t flags, int kind) override {
        uint16_t count = 0;
        if (size_t(length) >= kContainerHeadSize) std::memcpy(&count, data + 16, 2);
        size_t at = kContainerHeadSize + 2 * size_t(count);
        // The offset starts behind the size table, so the test against the length also keeps the
        // reads of the table inside the packet.
        for (uint16_t i = 0; i < count && at <= size_t(length); ++i) {
            uint16_t slot = 0;
            std::memcpy(&slot, data + kContainerHeadSize + 2 * i, 2);
            // Type and instrument lie in the first 16 bytes, so a shorter request is not recorded.
            // Its size is still added to the offset, or the ones after it would be read from the
            // wrong place.
            if (slot >= 16 && at + slot <= size_t(length)) {
                uint16_t type = 0;
                std::memcpy(&type, data + at, 2);
                CodeInfo code;
                std::memcpy(&code, data + at + 8, 8);
                requests.push_back({type, code.GetCode()});
            }
            at += slot;
        }
        return SimulatedExchange::SendQuotePacket(data, length, flags, kind);
    }
    bool Asked(uint16_t type, const std::string& code) const {
        return std::find(requests.begin(), requests.end(), std::make_pair(type, code)) !=
               requests.end();
    }
    std::vector<std::pair<uint16_t, std::string>> requests;
};

// A side panel of the page that asks for its own table with the region's batch.
struct PanelStub : CCutRegion {
    using CCutRegion::CCutRegion;
    // Fills a 28-byte request with the type, the sequence and the instrument and leaves the other
    // bytes zero. The size is handed back through length, because the returned buffer does not
    // carry it.
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int sequence, int16_t* length,
                                    int, std::vector<StockUserInfo*>*,
                                    std::vector<RequestPacket>*,
                                    std::vector<int16_t>*) override {
        *length = 28;
        RequestPacket p(new uint8_t[28]());
        std::memcpy(p.get(), &kPanelRequestType, 2);
        p[2] = uint8_t(sequence);
        std::memcpy(p.get() + 8, &(*instrument)->codeInfo, 8);
        return p;
    }
    static constexpr uint16_t kPanelRequestType = 0x0604;
};

TEST_F(TechRegionTest, ALoadCarriesThePanelsAndTheQuoteButOlderHistoryOnlyTheBars) {
    RecordingExchange exchange;
    PanelStub panels(page_, &view_);
    // The panel must be in its slot before the region opens, as the first load is the one that
    // should collect its request.
    view_.OwnRegion(RegionSlot::RightManager) = &panels;
    auto region = OpenRegion(exchange, "AU9999");
    EXPECT_TRUE(exchange.Asked(kHistoryRequestType, "AU9999"));
    EXPECT_TRUE(exchange.Asked(0x0201, "AU9999"));
    EXPECT_TRUE(exchange.Asked(PanelStub::kPanelRequestType, "AU9999"));

    // Earlier requests are dropped so that the checks for absence below see just what the Left key
    // sent.
    exchange.requests.clear();
    const int sent = exchange.sent;
    region->OnKeyDown(kKeyLeft, 0, 0, &view_);
    ASSERT_TRUE(exchange.WaitForRequests(sent + 1));
    EXPECT_TRUE(exchange.Asked(kHistoryRequestType, "AU9999"));
    EXPECT_FALSE(exchange.Asked(0x0201, "AU9999"));
    EXPECT_FALSE(exchange.Asked(PanelStub::kPanelRequestType, "AU9999"));
    // The slot holds a pointer to a local object, so it is emptied before that object goes out of
    // scope.
    view_.OwnRegion(RegionSlot::RightManager) = nullptr;
}

}  // namespace

namespace {

// A drawing of the tools (which the drawing-tools library makes in the program).
struct PlainLine : CDrawLine {
    using CDrawLine::CDrawLine;
    bool GetSegment(LineSegment*, int) const override { return false; }
    void DrawShape(ui::DC*) override {}
};
std::unique_ptr<CDrawLine> MakePlainLine(int, const ui::Rect& rect, DrawLineFigure* figure) {
    return std::make_unique<PlainLine>(rect, figure);
}

TEST_F(TechRegionTest, TheMainKLineTakesTheInstrumentsDrawingsWithItsFirstBars) {
    SetDrawLineMaker(&MakePlainLine);
    struct ReviewFrame : SimulatedExchange {
        void HideHistoryWindow() override { ++hidden; }
        int hidden = 0;
    } exchange;
    view_.SetFrame(&exchange);
    auto region = OpenRegion(exchange, "AU9995");
    CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    EXPECT_TRUE(main->TestStyle(0x20000));
    EXPECT_TRUE(main->GetDrawLines().empty());
    const ui::Point at = main->GetPlotRect().CenterPoint();
    // The tool word is set for one click, which makes the click in the middle of the plot create a
    // line. It is put back to 0 so that later input does not draw.
    view_.SetDrawToolWord(30097);
    main->HitTest(at.x, at.y, &view_, 1);
    view_.SetDrawToolWord(0);
    ASSERT_EQ(main->GetDrawLines().size(), 1u);
    ASSERT_EQ(main->SaveDrawLines(region->GetStock(), 1), 1);
    main->ClearDrawLines();
    // Later answers of a load leave the drawings alone; the next load's first bars bring the
    // stored ones.
    auto reload = [&] {
        const int sent = exchange.sent;
        region->RequestData();
        ASSERT_TRUE(exchange.WaitForRequests(sent + 1));
        exchange.DeliverAnswers(&view_);
    };
    reload();
    EXPECT_TRUE(main->GetDrawLines().empty());
    // The period change starts a new load, whose first bars read the stored drawings. The line
    // saved before the change comes back after it.
    region->SetPeriod(kPeriodWeek, region->GetStock(), &view_, 1);
    reload();
    EXPECT_EQ(main->GetDrawLines().size(), 1u);
    // Another instrument: the drawings go at once and the past day's review closes.
    const int hidden = exchange.hidden;
    region->ChangeStock(exchange.Instrument(kSpot, "AU9999"));
    EXPECT_TRUE(main->GetDrawLines().empty());
    EXPECT_EQ(exchange.hidden, hidden + 1);
    // The frame and the line maker outlive this test unless they are reset, and the frame is a
    // local object. The saved drawing is deleted as well, because a later run would load it at
    // opening and fail the check that the figure starts without lines.
    view_.SetFrame(nullptr);
    base::File::Remove(base::ProgramFolder() + "SaveDrawInfo\\AU9995_.dawline");
    SetDrawLineMaker(nullptr);
}

}  // namespace
