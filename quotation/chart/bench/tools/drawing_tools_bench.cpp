// The drawing tools' cost: repainting a 100,000-bar K-line pane carrying 200 drawings of every
// tool beside the same pane without them, and the hit test of one mouse move over 1,000
// drawings (the figure asks each until one answers).
#include <benchmark/benchmark.h>

#include "figure_fixtures.h"
#include "figures/figure_drawings.h"
#include "kline_page.h"
#include "tools/drawing_tools.h"

namespace {

using namespace figures_test;

constexpr int kCommands[] = {30095, 30096, 30097, 30098, 30099, 30100, 30101, 30102, 30103, 30104,
                             30105, 30106, 30107, 30108, 30109, 30110, 30111, 30112, 30113};

// `count` drawings of the tools in turn, spread over the pane's plot.
void AddDrawings(KLinePage& page, int count) {
    CDrawTechKLine* main = page.Pane(0);
    const ui::Rect plot = main->GetPlotRect();
    TestView& view = page.View();
    for (int i = 0; i < count; ++i) {
        const int x = plot.left + 20 + (i * 37) % std::max(1, plot.Width() - 260);
        const int y = plot.top + 20 + (i * 53) % std::max(1, plot.Height() - 160);
        view.SetDrawToolWord(uint32_t(kCommands[i % std::size(kCommands)]));
        main->HitTest(x, y, &view, 1);
        view.SetDrawToolWord(0);
        main->MoveHandleTo(kHitDrawing, x + 160 + i % 70, y + 90 + i % 50, &view);
    }
}

void Prepare() {
    InitFigureServices();
    GetPublicData()->formulaTable->FreeValues();
    chart_tools::InstallDrawingTools();
}

void PaintWithDrawings(benchmark::State& state) {
    Prepare();
    const int drawings = int(state.range(0));
    // The last 200 records in 1870 pixels (level 9).
    KLinePage page(1920, 1080, {{"KLINE", 0}}, 9);
    page.SetBars(GoldBars(100000));
    MemoryCanvas canvas(1920, 1080);
    page.Draw(canvas.dc());
    AddDrawings(page, drawings);
    for (auto _ : state) {
        page.Draw(canvas.dc());
        benchmark::ClobberMemory();
    }
    state.counters["drawings"] = double(page.Pane(0)->GetDrawLines().size());
}
BENCHMARK(PaintWithDrawings)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

void HitTestOverDrawings(benchmark::State& state) {
    Prepare();
    KLinePage page(1920, 1080, {{"KLINE", 0}}, 9);
    page.SetBars(GoldBars(100000));
    MemoryCanvas canvas(1920, 1080);
    page.Draw(canvas.dc());
    AddDrawings(page, 1000);
    page.Draw(canvas.dc());
    const ui::Rect plot = page.Pane(0)->GetPlotRect();
    // A point that no drawing takes: every one of them is asked.
    const int x = plot.right - 5, y = plot.bottom - 5;
    for (auto _ : state) {
        int hit = 0;
        for (const auto& line : page.Pane(0)->GetDrawLines()) {
            hit = line->HitTest(x, y, true);
            if (hit) break;
        }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(HitTestOverDrawings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
