// Repainting technical pages into a memory context: a K-line page of 2,000 gold bars with a
// moving-average overlay, volume and MACD at 1920 x 1080, and the main pane of 100,000 bars
// fitted whole and zoomed to the last 200 records.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "figure_fixtures.h"
#include "kline_page.h"

namespace {

using namespace figures_test;

void Prepare() {
    InitFigureServices();
    GetPublicData()->formulaTable->FreeValues();
    AddMa();
    AddVolume();
    AddMacd();
}

// A page with three indicators over `bars` bars at a zoom level, painted once per iteration.
void PaintPage(benchmark::State& state, int bars, int level, std::vector<PaneDesc> panes) {
    Prepare();
    KLinePage page(1920, 1080, std::move(panes), level);
    page.SetBars(GoldBars(bars));
    if (level == 0) page.SetZoomLevel(0);
    MemoryCanvas canvas(1920, 1080);
    for (auto _ : state) {
        page.Draw(canvas.dc());
        benchmark::ClobberMemory();
    }
    state.counters["visible"] = page.Pane(0)->GetVisibleCount();
}

void BM_TechPage2000BarsThreeIndicators(benchmark::State& state) {
    PaintPage(state, 2000, 6, {{"KLINE", 640}, {"MA", 0, true}, {"VOL", 220}, {"MACD", 0}});
}
BENCHMARK(BM_TechPage2000BarsThreeIndicators)->Unit(benchmark::kMillisecond);

void BM_KLine100kBarsAllShown(benchmark::State& state) {
    PaintPage(state, 100000, 0, {{"KLINE", 800}, {"MA", 0, true}, {"VOL", 0}});
}
BENCHMARK(BM_KLine100kBarsAllShown)->Unit(benchmark::kMillisecond);

void BM_KLine100kBarsPriceOnly(benchmark::State& state) {
    PaintPage(state, 100000, 0, {{"KLINE", 0}});
}
BENCHMARK(BM_KLine100kBarsPriceOnly)->Unit(benchmark::kMillisecond);

void BM_KLine100kBarsVolumeOnly(benchmark::State& state) {
    PaintPage(state, 100000, 0, {{"VOL", 0}});
}
BENCHMARK(BM_KLine100kBarsVolumeOnly)->Unit(benchmark::kMillisecond);

// The K-line page fitted whole at 1,000, 10,000 and 100,000 bars: how a repaint grows with the
// bars shown.
void BM_KLineAllShown(benchmark::State& state) {
    PaintPage(state, int(state.range(0)), 0, {{"KLINE", 800}, {"MA", 0, true}, {"VOL", 0}});
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_KLineAllShown)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// One step of a pan across 100,000 bars zoomed to about 200 shown: the view moves by a tenth
// of what it shows and is repainted.
void BM_KLine100kBarsPanStep(benchmark::State& state) {
    Prepare();
    KLinePage page(1920, 1080, {{"KLINE", 800}, {"MA", 0, true}, {"VOL", 0}}, 9);
    page.SetBars(GoldBars(100000));
    MemoryCanvas canvas(1920, 1080);
    page.Draw(canvas.dc());
    const int shown = page.Pane(0)->GetVisibleCount();
    int first = 100000 - shown;
    for (auto _ : state) {
        first -= std::max(1, shown / 10);
        if (first < 0) first = 100000 - shown;
        for (size_t p = 0; p < 3; ++p) page.Pane(p)->SetFirstVisible(&page.View(), first);
        page.Draw(canvas.dc());
        benchmark::ClobberMemory();
    }
    state.counters["visible"] = shown;
}
BENCHMARK(BM_KLine100kBarsPanStep)->Unit(benchmark::kMillisecond);

// One zoom step of 100,000 bars: the next zoom level for every pane, then the repaint; the
// levels go in and out again between all bars fitted and 9 pixels a bar.
void BM_KLine100kBarsZoomStep(benchmark::State& state) {
    Prepare();
    KLinePage page(1920, 1080, {{"KLINE", 800}, {"MA", 0, true}, {"VOL", 0}}, 1);
    page.SetBars(GoldBars(100000));
    MemoryCanvas canvas(1920, 1080);
    int level = 1, step = 1;
    for (auto _ : state) {
        level += step;
        if (level == 9 || level == 1) step = -step;
        page.SetZoomLevel(level);
        page.Draw(canvas.dc());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KLine100kBarsZoomStep)->Unit(benchmark::kMillisecond);

void BM_KLine100kBarsLast200(benchmark::State& state) {
    // 200 records in 1870 pixels: about 9 pixels a bar (level 9).
    PaintPage(state, 100000, 9, {{"KLINE", 800}, {"MA", 0, true}, {"VOL", 0}});
}
BENCHMARK(BM_KLine100kBarsLast200)->Unit(benchmark::kMillisecond);

// The panes' part of a cross-hair move: 1,000 cursor positions, each redrawing the title lines
// with the values of the record under the cursor.
void BM_CursorAcross1000Positions(benchmark::State& state) {
    Prepare();
    KLinePage page(1920, 1080, {{"KLINE", 640}, {"MA", 0, true}, {"VOL", 220}, {"MACD", 0}}, 2);
    page.SetBars(GoldBars(2000));
    MemoryCanvas canvas(1920, 1080);
    page.Draw(canvas.dc());
    const int first = page.Pane(0)->GetFirstVisible();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            for (int p = 0; p < 4; ++p)
                page.Pane(size_t(p))->SetCursorIndex(first + i % page.Pane(0)->GetVisibleCount(), nullptr,
                                                     canvas.dc());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CursorAcross1000Positions)->Unit(benchmark::kMillisecond);

// The work of a new record: the indicators of every pane computed over all bars.
void BM_ComputeThreeIndicators2000Bars(benchmark::State& state) {
    Prepare();
    KLinePage page(1920, 1080, {{"KLINE", 640}, {"MA", 0, true}, {"VOL", 220}, {"MACD", 0}}, 6);
    const std::vector<StockDay> bars = GoldBars(2000);
    for (auto _ : state) page.SetBars(bars);
}
BENCHMARK(BM_ComputeThreeIndicators2000Bars)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
