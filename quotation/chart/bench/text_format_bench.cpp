// Value texts and aligned drawing of 10,000 values into a memory context.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "chart/text_format.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/test_driver.h"

namespace {

// Separates the cost of making value texts from that of drawing them. Both benchmarks use the same
// generated values; the drawing one formats them before its loop, so only DrawAlignedText and its
// loop are timed, on a small bitmap in memory.
constexpr int kValues = 10000;

std::vector<int32_t> SampleValues() {
    std::vector<int32_t> values(kValues);
    // Spreads the values over 370000 to 389999, on both sides of the 380000 passed as reference: i
    // = 0 gives 370000, i = 1 gives 377919.
    for (int i = 0; i < kValues; ++i) values[i] = 380000 + (i * 7919) % 20000 - 10000;
    return values;
}

void BM_FormatValueText(benchmark::State& state) {
    const std::vector<int32_t> values = SampleValues();
    for (auto _ : state) {
        for (int32_t v : values) {
            std::string text = FormatValueText(v, 380000, 100, 2, 0);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_FormatValueText);

void BM_DrawAlignedText(benchmark::State& state) {
    ui::test::InitHeadless();
    // Static, so that the runs for both arguments and any repeated calls share one set of colours
    // and fonts, initialised once.
    static CPublicData data;
    static bool initialised = data.InitDefaultColorsAndFonts();
    (void)initialised;
    ui::DC dc;
    dc.CreateCompatibleDC(nullptr);
    ui::Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 200, 400);
    dc.SelectObject(bitmap.handle());
    dc.SelectObject(data.GetFont(2006));
    std::vector<std::string> texts;
    // Drops the first character of the text; substr(1) would throw on an empty one.
    for (int32_t v : SampleValues()) texts.push_back(FormatValueText(v, 380000, 100, 2, 0).substr(1));
    const ui::HFONT decimals = data.GetFont(2014);
    for (auto _ : state) {
        for (int i = 0; i < kValues; ++i) {
            // Twenty rows of 20 pixels fill the bitmap's height of 400, then start again at the
            // top: i = 21 draws at y = 20.
            const int y = (i % 20) * 20;
            int left = DrawAlignedText(&dc, texts[i], -1, ui::Rect(0, y, 200, y + 20),
                                       ui::DT_RIGHT | ui::DT_SINGLELINE,
                                       state.range(0) ? decimals : 0, true);
            benchmark::DoNotOptimize(left);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
// Argument 1: the decimals in their own font (three pieces); 0: one piece in the rectangle.
BENCHMARK(BM_DrawAlignedText)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
