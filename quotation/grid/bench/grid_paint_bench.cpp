// Painting a full 40-row, 30-column grid into a memory context; an update of five cells (their
// texts set with redraw, then the paint of the invalidated cells); sorting 5,000 rows by a
// numeric column.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/path.h"
#include "base/registry.h"
#include "chart/public_data.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_resources.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/test_driver.h"

namespace {

// Set up on the first call of TheEnv and kept for the whole run, so no benchmark times it. The
// order matters: the program folder and registry store are set before the resources, colours and
// fonts are loaded, and the host window that parents each grid comes last.
struct Env {
    Env() {
        ui::test::InitHeadless();
        // A writable array, because mkdtemp replaces the X characters in place; the finished name
        // is then used for both paths.
        char pattern[] = "/tmp/grid_bench_XXXXXX";
        if (mkdtemp(pattern)) {
            base::SetProgramFolder(pattern);
            base::SetRegistryStorePath(std::string(pattern) + "/registry.dat");
        }
        ui::HINSTANCE module = ui::GetResourceModule("Quotation");
        ui::SetResourceHandle(module);
        RegisterGridResources(module);
        GetPublicData()->InitDefaultColorsAndFonts();
        host = std::make_unique<ui::Window>();
        host->CreateEx(0, nullptr, "bench", ui::WS_OVERLAPPED | ui::WS_VISIBLE, 0, 0, 1920, 1080, 0, 0);
    }
    std::unique_ptr<ui::Window> host;
};
Env& TheEnv() {
    static Env env;
    return env;
}

// A grid of `rows` rows (one fixed) and `cols` columns (one fixed) with price-like texts.
struct BenchGrid {
    BenchGrid(int rows, int cols, ui::Rect rect) {
        Env& env = TheEnv();
        grid = std::make_unique<CQXGridCtrl>();
        grid->m_bAutoDelete = false;
        grid->Create(rect, env.host.get(), 0);
        grid->SetColumnCount(cols);
        grid->SetFixedRowCount(1);
        grid->SetRowCount(rows);
        grid->SetFixedColumnCount(1);
        for (int c = 0; c < cols; ++c) {
            columns.push_back(std::make_unique<GridColumn>(uint16_t(10048 + c % 20)));
            // The cell holds a bare pointer. It stays valid while the vector grows, since only the
            // unique_ptrs move and not the columns they own.
            grid->GetCell(0, c)->itemData = columns.back().get();
            grid->SetColumnWidth(c, 62);
        }
        char text[32];
        for (int r = 1; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Row 1, column 0 gives "+100.37" and row 3, column 2 gives "-103.11": every third
                // row is negative, so a sort meets both signs.
                std::snprintf(text, sizeof text, "%c%.2f", r % 3 ? '+' : '-', 100 + r * 0.37 + c);
                grid->SetItemText(r, c, text);
            }
        grid->ResetScrollBars();
    }
    // Members go in reverse order, columns before grid, so the window is destroyed here while the
    // header cells' column pointers are still valid.
    ~BenchGrid() {
        if (grid->IsWindow()) grid->DestroyWindow();
    }
    std::unique_ptr<CQXGridCtrl> grid;
    std::vector<std::unique_ptr<GridColumn>> columns;
};

void BM_PaintFull40x30(benchmark::State& state) {
    // Thirty columns of 62 pixels take 1,860 of the 1,900 pixels, so the full width of the grid is
    // painted.
    BenchGrid g(40, 30, ui::Rect(0, 0, 1900, 850));
    ui::DC mem;
    mem.CreateCompatibleDC(nullptr);
    ui::Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(&mem, 1900, 850);
    ui::HGDIOBJ old = mem.SelectObject(bitmap);
    for (auto _ : state) g.grid->Paint(&mem);
    // The first bitmap goes back in because the local one is destroyed before the context that
    // would still have it selected.
    mem.SelectObject(old);
}
BENCHMARK(BM_PaintFull40x30)->Unit(benchmark::kMillisecond);

void BM_UpdateFiveCells(benchmark::State& state) {
    BenchGrid g(40, 30, ui::Rect(0, 0, 1900, 850));
    // Paints what the setup left invalid, so that the first timed pass does not pay for the whole
    // grid.
    g.grid->UpdateWindow();
    const GridCellId cells[] = {{3, 2}, {9, 7}, {15, 11}, {22, 19}, {31, 25}};
    int tick = 0;
    char text[32];
    for (auto _ : state) {
        ++tick;
        for (const GridCellId& c : cells) {
            // The text differs on each pass, "+100.01" and then "-100.02", so a set never repeats
            // the text already in the cell.
            std::snprintf(text, sizeof text, "%c%.2f", tick % 2 ? '+' : '-', 100 + tick * 0.01);
            g.grid->SetItemText(c.row, c.col, text, 0x4);
        }
        g.grid->UpdateWindow();  // paints the invalidated cells now
    }
}
BENCHMARK(BM_UpdateFiveCells)->Unit(benchmark::kMicrosecond);

void BM_Sort5000Rows(benchmark::State& state) {
    // One row is fixed, which leaves 5,000 to sort.
    BenchGrid g(5001, 4, ui::Rect(0, 0, 400, 300));
    bool flag = true;
    for (auto _ : state) {
        g.grid->SortByColumn(1, flag, false);
        // Without the flip, each pass after the first would sort rows already in the wanted order.
        flag = !flag;
    }
}
BENCHMARK(BM_Sort5000Rows)->Unit(benchmark::kMillisecond);

}  // namespace


BENCHMARK_MAIN();
