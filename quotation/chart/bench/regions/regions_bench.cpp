// The regions' data paths: a history answer of 100,000 one-minute bars merged into a technical
// region whose panes compute moving averages, volume and MACD; one pushed quote applied to an
// open K-line region and to an intraday region and both repainted.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "chart/data_requests.h"
#include "figure_fixtures.h"
#include "regions/bar_history.h"
#include "regions/stock_trend.h"
#include "regions/tech_analysis.h"
#include "regions_test_env.h"

namespace {

using namespace figures_test;

// Drives the regions directly with answers and quotes built in memory. The history benchmark
// encodes bars in the server's layout once, then clears the record and hands the same buffer to
// OnCommData in every iteration. The push benchmark fills a daily K-line region and an intraday
// region first, then applies one changing quote to both and draws them onto one canvas. Both start
// with Prepare, which resets the shared formula table and markets.
constexpr int kBars = 100000;

// The library may call a benchmark function several times to settle its iteration count, so the
// old formulas and markets are freed before new ones are added; otherwise they would pile up from
// call to call.
void Prepare() {
    InitFigureServices();
    GetPublicData()->formulaTable->FreeValues();
    AddMa();
    AddVolume();
    AddMacd();
    FreeAllBourses();
    regions_test::AddTestMarket({"AU9999"});
}

StockUserInfo Gold() {
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(regions_test::kTestMarket, "AU9999");
    gold.prevClose = 452000;
    return gold;
}

// One-minute bars of 240 minutes a day, oldest first, as the server answers them.
std::vector<uint8_t> MinuteHistoryAnswer(const CCutTechAnalysis& region, int count) {
    std::vector<uint8_t> a(kHistoryHeadSize + size_t(count) * kWireBarSize, 0);
    const uint16_t type = kHistoryRequestType;
    std::memcpy(a.data(), &type, 2);
    // The answer carries the region's own requester key and stock code, so it has to be built from
    // the region that will receive it.
    const uint32_t key = region.GetRequesterKey();
    std::memcpy(a.data() + 4, &key, 4);
    std::memcpy(a.data() + 8, &region.GetStock()->codeInfo, 8);
    std::memcpy(a.data() + 16, &count, 4);
    // One day more than the whole days, to cover a partial last one: 100,000 bars give 416 + 1 =
    // 417 days, and the last bar uses index 99,999 / 240 = 416.
    const std::vector<StockDay> days = GoldBars(count / 240 + 1);
    for (int i = 0; i < count; ++i) {
        const StockDay& day = days[size_t(i / 240)];
        const int minute = i % 240;
        // Minutes since midnight with a midday break: 0 gives 570 (09:30), 119 gives 689 (11:29),
        // 120 gives 780 (13:00) and 239 gives 899 (14:59).
        const int clock = minute < 120 ? 570 + minute : 780 + minute - 120;
        const uint32_t date = PackMinuteDate(int(day.date / 10000), int(day.date / 100 % 100),
                                             int(day.date % 100), clock / 60, clock % 60);
        // Moves in a straight line from the day's open towards its close; minute 120 lies halfway,
        // and minute 239 stops 1/240 short of the close.
        const int32_t price = day.open + (day.close - day.open) * minute / 240;
        const int32_t r[8] = {int32_t(date), price, price + 300, price - 300, price, 1000, 500, 0};
        std::memcpy(a.data() + kHistoryHeadSize + size_t(i) * kWireBarSize, r, sizeof r);
    }
    return a;
}

void BM_HistoryAnswer100kBarsIntoThreePanes(benchmark::State& state) {
    Prepare();
    TestView view;
    StockUserInfo gold = Gold();
    CCutTechAnalysis region(ui::Rect(0, 0, 1920, 1080), &view, &gold, 3, kPeriod1Min, 0, 0);
    region.RecalcLayout(ui::Rect(0, 0, 1920, 1080), &view, 0);
    std::vector<uint8_t> answer = MinuteHistoryAnswer(region, kBars);
    for (auto _ : state) {
        // Without this, later iterations would merge into bars already present instead of filling
        // an empty record.
        region.GetRecord(0)->Clear();
        answer[2] = uint8_t(NextRequestSequence(0));
        const CommData data{answer.data(), int32_t(answer.size())};
        region.OnCommData(&data, &view);
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = double(region.GetRecord(0)->working.size());
}
BENCHMARK(BM_HistoryAnswer100kBarsIntoThreePanes)->Unit(benchmark::kMillisecond);

void BM_PushOnKLineAndIntradayRepainted(benchmark::State& state) {
    Prepare();
    TestView view;
    StockUserInfo gold = Gold();
    const ui::Rect page(0, 0, 1920, 1080);
    CCutTechAnalysis kline(page, &view, &gold, 3, kPeriodDayBars, 0, 0);
    kline.RecalcLayout(page, &view, 0);
    kline.MergeReceivedBars(kline.GetRecord(0), GoldBars(2000), false);
    CCutStockTrend trend(page, &view, &gold, 0);
    trend.RecalcLayout(page, &view, 0);
    std::vector<uint8_t> trendAnswer(kTrendAnswerPoints + 120 * kTrendPointSize, 0);
    const int16_t points = 120;
    std::memcpy(trendAnswer.data() + 16, &points, 2);
    for (int i = 0; i < points; ++i) {
        // The first value climbs in steps of 40 from 452000 to 452640 and starts again after 17
        // points; the second is a running total from 1000 to 120000.
        const int32_t p[2] = {452000 + (i % 17) * 40, 1000 * (i + 1)};
        std::memcpy(trendAnswer.data() + kTrendAnswerPoints + size_t(i) * kTrendPointSize, p, 8);
    }
    trend.TakeTrendAnswer(trendAnswer.data(), trendAnswer.size());
    MemoryCanvas canvas(1920, 1080);
    int32_t quote[6] = {452000, 455000, 450000, 453000, 1000000, 0};
    int32_t minute = 120;
    for (auto _ : state) {
        // Odd minutes add 40 and even ones take 30, so the last price differs at every repaint:
        // 453000, 452970, 453010.
        quote[3] += (minute & 1) ? 40 : -30;
        quote[4] += 500;
        LiveQuote live;
        live.open = quote[0];
        live.high = quote[1];
        live.low = quote[2];
        live.last = quote[3];
        live.volume = uint32_t(quote[4]);
        live.amount = quote[5];
        kline.ApplyQuote(live, minute, 0);
        trend.ApplyPush(minute, quote);
        for (const auto& f : kline.Figures()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page);
        kline.Draw(canvas.dc(), page);
        for (const auto& f : trend.Figures()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page);
        // The answer filled points 0 to 119, so pushes start at 120 and return there before
        // reaching the capacity.
        if (++minute >= trend.GetCapacity()) minute = 120;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PushOnKLineAndIntradayRepainted)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
