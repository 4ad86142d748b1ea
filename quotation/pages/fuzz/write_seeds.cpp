// Writes the seed corpora of the page targets with the program's own writers:
//   build-fuzz/fuzz/pages_fuzz_seeds quotation/pages/fuzz
// pages with K-line, trend and right-panel cells, a split page of them, and the last pages of
// two of them; and the reproducers of two damaged pages the readers once took.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/file.h"
#include "pages/cut_page.h"
#include "pages/last_pages.h"
#include "pages/page_chart_region.h"
#include "pages/page_file.h"
#include "pages/page_table_window.h"
#include "pages/quick_actions.h"
#include "pages_ground.h"
#include "ui/window.h"

namespace {

std::string gRoot;

void Write(const std::string& folder, const std::string& name, const std::string& bytes) {
    const std::filesystem::path dir = std::filesystem::path(gRoot) / folder;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Step(uint8_t kind, const std::string& bytes) {
    std::string s(1, char(kind));
    const uint16_t n = uint16_t(bytes.size());
    s.append(reinterpret_cast<const char*>(&n), 2);
    return s + bytes;
}

StockSourceItem Source(int32_t word) {
    StockSourceItem source;
    source.word = word;
    source.code = CodeInfo(0x6101, "AU9999");
    return source;
}

// A cell's page of one chart, laid out in a host of a size no other number of the file has.
constexpr int kWidth = 613, kHeight = 419;

std::unique_ptr<PageNode> ChartPage(ui::Window* host, uint32_t viewType, int32_t word) {
    CViewCutPage page(&GetPageContent());
    if (!page.CreatePage(host, ui::Rect(0, 0, kWidth, kHeight), 0xE900)) return nullptr;
    const StockSourceItem source = Source(word);
    if (!page.ShowChart(viewType, source, GetPageContent().MakeRegion(viewType, source)))
        return nullptr;
    std::unique_ptr<PageNode> node = page.ToNode();
    page.DestroyWindow();
    return node;
}

std::string ReadAll(const std::string& windowsPath) {
    std::string bytes;
    base::ReadWholeFile(windowsPath, &bytes);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <module fuzz folder>\n", argv[0]);
        return 2;
    }
    gRoot = argv[1];
    pages_fuzz::Ground();
    ui::Window host;
    host.CreateEx(0, nullptr, "seeds", ui::WS_OVERLAPPED, 0, 0, 1280, 800, 0, 0);
    auto kline = ChartPage(&host, kTechAnalysisViewType, kKindTechnical);
    auto trend = ChartPage(&host, kIntradayTrendViewType, kKindTrend);
    auto right = ChartPage(&host, kRightManagerViewType, kKindTechnical);
    if (!kline || !trend || !right) {
        std::fprintf(stderr, "a chart page could not be made\n");
        return 1;
    }
    const std::string klineBytes = EncodePageFile(*kline);
    Write("corpus/page_file_regions", "kline.qte", klineBytes);
    Write("corpus/page_file_regions", "trend.qte", EncodePageFile(*trend));
    Write("corpus/page_file_regions", "right.qte", EncodePageFile(*right));
    auto split = std::make_unique<PageNode>();
    split->split = SplitKind::kColumns;
    split->first = kline->Clone();
    split->second = trend->Clone();
    SetPaneGeometry(*split, PaneGeometry{0.5f, PackPaneSize(300, 0), PackPaneSize(300, 0),
                                         PackPaneSize(400, 0)});
    Write("corpus/page_file_regions", "split.qte", EncodePageFile(*split));

    // The K-line page with its region's rectangle grown past any screen.
    std::string huge = klineBytes;
    const int32_t shown[2] = {kWidth, kHeight};
    const size_t at = huge.find(std::string(reinterpret_cast<const char*>(shown), sizeof shown));
    if (at == std::string::npos || at < 8) {
        std::fprintf(stderr, "the K-line region's rectangle was not found\n");
        return 1;
    }
    const int32_t grown[4] = {-2000000000, -2000000000, 2000000000, 2000000000};
    huge.replace(at - 8, sizeof grown, reinterpret_cast<const char*>(grown), sizeof grown);
    Write("crashes/page_file_regions", "kline_rect_past_any_screen.qte", huge);

    // A split-view page of units whose split leaves its second pane out.
    auto units = std::make_unique<PageNode>();
    units->split = SplitKind::kColumns;
    units->first = std::make_unique<PageNode>();
    units->first->unit = std::make_unique<AnalysisUnitRecord>();
    SetPaneGeometry(*units, PaneGeometry{0.5f, PackPaneSize(300, 0), PackPaneSize(300, 0),
                                         PackPaneSize(400, 0)});
    Write("crashes/page_file_reader", "unit_split_missing_pane.qte", EncodePageFile(*units));

    // The last pages: two of them, the second active.
    LastPages last;
    last.pages.resize(2);
    last.pages[0].name = "日K线";
    last.pages[0].pageId = 26043;
    last.pages[0].page = kline->Clone();
    last.pages[1].name = "分时";
    last.pages[1].page = trend->Clone();
    last.active = 1;
    std::string error;
    if (!SaveLastPages(last, &error)) {
        std::fprintf(stderr, "the last pages were not saved: %s\n", error.c_str());
        return 1;
    }
    const std::string folder = LastPagesFolder();
    const std::string list = ReadAll(folder + "lastDisplay.ini");
    const std::string first = ReadAll(folder + "lastDisplay0.pgn");
    const std::string second = ReadAll(folder + "lastDisplay1.pgn");
    Write("corpus/last_pages", "two_pages", Step(0, list) + Step(1, first) + Step(2, second));
    Write("corpus/last_pages", "list_only", Step(0, list));
    Write("corpus/last_pages", "missing_page", Step(0, list) + Step(2, second));
    host.DestroyWindow();
    return 0;
}
