// A cut page of 16 chart cells: saving it (tree, encoding, temporary file and rename) and
// loading it (reading, decoding and rebuilding the windows); switching between two open pages,
// the newly shown page painted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "base/archive.h"
#include "base/path.h"
#include "base/registry.h"
#include "chart/public_data.h"
#include "gold_market.h"
#include "pages/cut_page.h"
#include "pages/page_chart_region.h"
#include "pages/page_table_window.h"
#include "pages/quick_actions.h"
#include "regions/region_factory.h"
#include "ui/dc.h"
#include "ui/test_driver.h"

namespace {

class BenchRegion : public PageRegion {
  public:
    // One function serves both directions, so the two branches must keep the same field order:
    // period_ first, then label_. A field added to one branch only would shift everything read
    // after it.
    void Serialize(base::Archive& ar) override {
        if (ar.IsStoring())
            ar << period_ << label_;
        else
            ar >> period_ >> label_;
    }
    void Draw(ui::DC& dc, const ui::Rect& rect) override {
        dc.FillSolidRect(rect, ui::RGB(0, 0, 0));
        dc.Draw3dRect(rect, ui::RGB(160, 0, 0), ui::RGB(160, 0, 0));
        dc.TextOut(rect.left + 4, rect.top + 4, label_);
    }
    void SetSource(const StockSourceItem&) override {}
    // The copy constructor is enough here, because the region's own fields are plain values.
    std::unique_ptr<PageRegion> Clone() const override {
        return std::make_unique<BenchRegion>(*this);
    }

  private:
    uint32_t period_ = 5;
    std::string label_ = "日K线 AU9999";
};

// Supplies regions for the cut pages built in this benchmark. The page receives a raw pointer to
// it, so it has to outlive the pages.
class BenchContent : public PageContentFactory {
  public:
    // The view type and source are ignored: a region starts with the default period and label,
    // which Serialize can then overwrite from an archive.
    std::unique_ptr<PageRegion> MakeRegion(uint32_t, const StockSourceItem&) override {
        return std::make_unique<BenchRegion>();
    }
    std::unique_ptr<PageTable> MakeTable(const std::string&, const StockSourceItem&,
                                         ui::Window*) override {
        return nullptr;
    }
};

// Shared surroundings for the benchmarks. The headless setup comes first, before the colours,
// fonts and host window are created.
struct Env {
    Env() {
        ui::test::InitHeadless();
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pages_bench_XXXXXX";
        if (mkdtemp(pattern)) {
            folder = pattern;
            base::SetProgramFolder(pattern);
            base::SetRegistryStorePath(folder + "/registry.dat");
        }
        GetPublicData()->InitDefaultColorsAndFonts();
        host = std::make_unique<ui::Window>();
        host->CreateEx(0, nullptr, "bench", ui::WS_OVERLAPPED | ui::WS_VISIBLE, 0, 0, 1280, 800,
                       0, 0);
    }
    std::string folder;
    std::unique_ptr<ui::Window> host;
    BenchContent content;
};
// Built on the first call and kept until the program exits, so its setup runs once and pages local
// to a benchmark are gone before the host and content are.
Env& TheEnv() {
    static Env env;
    return env;
}

// Cuts the page four levels deep (columns, rows, columns, rows): 16 chart cells.
void Cut(CViewCutPage* page, int depth) {
    if (depth == 4) {
        StockSourceItem source;
        source.word = 105;
        page->ShowChart(4, source, std::make_unique<BenchRegion>());
        return;
    }
    // Even depths split into columns and odd ones into rows. Depths 0 to 3 split and depth 4 fills
    // a cell, giving 2 x 2 x 2 x 2 = 16.
    page->SplitPage(depth % 2 ? SplitKind::kRows : SplitKind::kColumns);
    Cut(page->GetFirstPane(), depth + 1);
    Cut(page->GetSecondPane(), depth + 1);
}

std::unique_ptr<CViewCutPage> SixteenCellPage() {
    Env& env = TheEnv();
    auto page = std::make_unique<CViewCutPage>(&env.content);
    ui::Rect rect;
    env.host->GetClientRect(&rect);
    page->CreatePage(env.host.get(), rect, 0xE900);
    Cut(page.get(), 0);
    return page;
}

void BM_SaveSixteenCellPage(benchmark::State& state) {
    auto page = SixteenCellPage();
    const std::string path = TheEnv().folder + "/page16.qte";
    for (auto _ : state) {
        std::string error;
        // ToNode is called inside the loop, so building the tree is part of the measured time.
        // Each pass writes to the same path.
        benchmark::DoNotOptimize(SavePageFile(path, *page->ToNode(), &error));
    }
}
BENCHMARK(BM_SaveSixteenCellPage)->Unit(benchmark::kMicrosecond);

void BM_LoadSixteenCellPage(benchmark::State& state) {
    auto page = SixteenCellPage();
    const std::string path = TheEnv().folder + "/page16.qte";
    std::string error;
    // Written once before timing starts, so the loop measures only loading and rebuilding.
    SavePageFile(path, *page->ToNode(), &error);
    for (auto _ : state) {
        std::unique_ptr<PageNode> node = LoadPageFile(path, {&TheEnv().content}, &error);
        // The same page receives every loaded tree, so replacing the content left by the previous
        // pass counts too.
        page->BuildFrom(*node);
    }
}
BENCHMARK(BM_LoadSixteenCellPage)->Unit(benchmark::kMicrosecond);

// Shows one page and hides the other in turns, the newly shown page painted.
void SwitchBetween(benchmark::State& state, CViewCutPage* first, CViewCutPage* second) {
    // The loop's first pass hides the first page and shows the second, so the second must start
    // hidden for that pass to be a real switch. Pumping then clears pending messages before
    // timing.
    second->ShowWindow(ui::SW_HIDE);
    ui::test::PumpUntilIdle(500);
    bool showFirst = false;
    for (auto _ : state) {
        CViewCutPage* shown = showFirst ? first : second;
        CViewCutPage* hidden = showFirst ? second : first;
        hidden->ShowWindow(ui::SW_HIDE);
        shown->ShowWindow(ui::SW_SHOW);
        shown->UpdateWindow();
        // Panes are windows of their own, so each is asked to paint now; otherwise their painting
        // could fall outside the measured pass.
        for (CViewCutPage* pane : shown->RebuildPaneList()) pane->UpdateWindow();
        showFirst = !showFirst;
    }
}

void BM_SwitchBetweenTwoPages(benchmark::State& state) {
    auto first = SixteenCellPage();
    auto second = SixteenCellPage();
    SwitchBetween(state, first.get(), second.get());
}
BENCHMARK(BM_SwitchBetweenTwoPages)->Unit(benchmark::kMicrosecond);

// Two pages of the program's own chart regions, each a K-line cell beside an intraday trend
// cell of a gold contract: switching between them, the newly shown page painted.
std::unique_ptr<CViewCutPage> ChartRegionPage(const char* code) {
    Env& env = TheEnv();
    // A static initialiser runs once however often pages are built, and it runs before
    // GetPageContent is used below.
    static const bool installed = [] {
        InstallChartRegions();
        pagestest::RegisterFindableGoldMarket();
        return true;
    }();
    (void)installed;
    auto page = std::make_unique<CViewCutPage>(&GetPageContent());
    ui::Rect rect;
    env.host->GetClientRect(&rect);
    page->CreatePage(env.host.get(), rect, 0xE900);
    page->SplitPage(SplitKind::kColumns);
    StockSourceItem source;
    source.code = CodeInfo(0x6101, code);
    source.word = kKindTechnical;
    page->GetFirstPane()->ShowChart(kTechAnalysisViewType, source,
                                    GetPageContent().MakeRegion(kTechAnalysisViewType, source));
    // Only word changes between the two cells, so both charts show the same contract.
    source.word = kKindTrend;
    page->GetSecondPane()->ShowChart(kIntradayTrendViewType, source,
                                     GetPageContent().MakeRegion(kIntradayTrendViewType, source));
    return page;
}

void BM_SwitchBetweenTwoChartRegionPages(benchmark::State& state) {
    auto first = ChartRegionPage("AU9999");
    auto second = ChartRegionPage("AG9999");
    SwitchBetween(state, first.get(), second.get());
}
BENCHMARK(BM_SwitchBetweenTwoChartRegionPages)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
