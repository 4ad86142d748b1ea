// The text calls of a quote table: a screen of cells drawn into a memory context, each call
// with the formats the tables use (single line, right or centred, clipped to the cell, price
// digits and Chinese names, a font selected into a memory DC).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/dc.h"
#include "ui/gdi.h"

namespace {

// Times drawing and measuring of a full table of short texts through the device context. Each case
// builds a TextCanvas, which holds the bitmap, font and colours, then sets its own background mode
// or alignment and walks the same grid of 30 x 50 cells. The texts come from Prices, made before
// the timing loop, or from the fixed list of names. One item is one cell, so the rates of the
// cases can be compared with each other.
constexpr int kW = 1920, kH = 1080;
// The grid takes 1860 x 1000 pixels and so fits the bitmap.
constexpr int kCols = 30, kRows = 50;  // a full screen of 62 x 20 cells
constexpr int kCellW = 62, kCellH = 20;

// The destructor puts the old font and bitmap back before the members are destroyed, so neither is
// still selected when it goes.
struct TextCanvas {
    ui::DC dc;
    ui::Bitmap bmp;
    ui::Font font;
    ui::HGDIOBJ oldBitmap, oldFont;
    TextCanvas() {
        dc.CreateCompatibleDC(nullptr);
        bmp.CreateCompatibleBitmap(&dc, kW, kH);
        oldBitmap = dc.SelectObject(bmp);
        font.CreatePointFont(90, "宋体");
        oldFont = dc.SelectObject(font);
        dc.FillSolidRect(0, 0, kW, kH, 0);
        dc.SetTextColor(ui::RGB(255, 80, 80));
        dc.SetBkColor(0);
    }
    ~TextCanvas() {
        dc.SelectObject(oldFont);
        dc.SelectObject(oldBitmap);
    }
    // The right and bottom edges are those where the next cell begins: row 2, column 3 gives (186,
    // 40, 248, 60).
    static ui::Rect Cell(int r, int c) {
        return ui::Rect(c * kCellW, r * kCellH, (c + 1) * kCellW, (r + 1) * kCellH);
    }
};

// Prices as the table shows them: signed, two decimals, changing from cell to cell.
std::vector<std::string> Prices() {
    std::vector<std::string> out;
    char text[32];
    for (int i = 0; i < kRows * kCols; ++i) {
        // Each third text is negative: i = 0 gives -100.00, i = 1 gives +100.37 and the last, i =
        // 1499, gives +654.63. These are far shorter than the buffer.
        std::snprintf(text, sizeof text, "%c%.2f", i % 3 ? '+' : '-', 100 + i * 0.37);
        out.emplace_back(text);
    }
    return out;
}

const char* const kNames[] = {"黄金延期", "白银延期", "黄金9999", "迷你黄金", "白银(T+D)",
                              "铂金9995", "黄金100克", "成交量",   "最新价",   "涨跌幅"};

void BM_DrawTextRightDigits(benchmark::State& state) {
    TextCanvas c;
    c.dc.SetBkMode(ui::TRANSPARENT);
    auto prices = Prices();
    for (auto _ : state)
        for (int r = 0; r < kRows; ++r)
            for (int col = 0; col < kCols; ++col) {
                // A fresh rectangle for each call, since DrawText gets it by pointer.
                ui::Rect cell = TextCanvas::Cell(r, col);
                c.dc.DrawText(prices[size_t(r * kCols + col)], &cell,
                              ui::DT_RIGHT | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
            }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_DrawTextRightDigits)->Unit(benchmark::kMillisecond);

void BM_DrawTextCentreNames(benchmark::State& state) {
    TextCanvas c;
    c.dc.SetBkMode(ui::TRANSPARENT);
    for (auto _ : state)
        for (int r = 0; r < kRows; ++r)
            for (int col = 0; col < kCols; ++col) {
                ui::Rect cell = TextCanvas::Cell(r, col);
                // The modulus 10 must match the number of entries in kNames. Adding row and column
                // shifts the names by one from row to row.
                c.dc.DrawText(kNames[(r + col) % 10], &cell,
                              ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
            }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_DrawTextCentreNames)->Unit(benchmark::kMillisecond);

// Texts wider than their cells: the clip to the cell does the work.
void BM_DrawTextClippedOpaque(benchmark::State& state) {
    TextCanvas c;
    c.dc.SetBkMode(ui::OPAQUE);
    for (auto _ : state)
        for (int r = 0; r < kRows; ++r)
            for (int col = 0; col < kCols; ++col) {
                ui::Rect cell = TextCanvas::Cell(r, col);
                // Only 30 of the 62 pixels remain. Three Chinese characters of 12 pixels already
                // need 36, so even the shortest names are cut.
                cell.right = cell.left + 30;
                c.dc.DrawText(kNames[(r + col) % 10], &cell, ui::DT_LEFT | ui::DT_SINGLELINE);
            }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_DrawTextClippedOpaque)->Unit(benchmark::kMillisecond);

void BM_ExtTextOutClippedOpaque(benchmark::State& state) {
    TextCanvas c;
    auto prices = Prices();
    for (auto _ : state)
        for (int r = 0; r < kRows; ++r)
            for (int col = 0; col < kCols; ++col) {
                ui::Rect cell = TextCanvas::Cell(r, col);
                // The opaque flag fills the whole cell with the background colour before the text,
                // so this case pays for a fill as well as for the clip.
                c.dc.ExtTextOut(cell.left + 2, cell.top + 3, ui::ETO_CLIPPED | ui::ETO_OPAQUE,
                                &cell, prices[size_t(r * kCols + col)]);
            }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_ExtTextOutClippedOpaque)->Unit(benchmark::kMillisecond);

void BM_TextOutRightAligned(benchmark::State& state) {
    TextCanvas c;
    c.dc.SetBkMode(ui::TRANSPARENT);
    // With right alignment the x given to TextOut is the right end of the text: column 0 ends at
    // 62 - 2 = 60.
    c.dc.SetTextAlign(ui::TA_RIGHT | ui::TA_TOP);
    auto prices = Prices();
    for (auto _ : state)
        for (int r = 0; r < kRows; ++r)
            for (int col = 0; col < kCols; ++col)
                c.dc.TextOut((col + 1) * kCellW - 2, r * kCellH + 3,
                             prices[size_t(r * kCols + col)]);
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_TextOutRightAligned)->Unit(benchmark::kMillisecond);

// Measures without drawing. The list holds one price for each cell, so the item count is the same
// product as in the drawing cases.
void BM_GetTextExtent(benchmark::State& state) {
    TextCanvas c;
    auto prices = Prices();
    for (auto _ : state)
        for (const std::string& p : prices) {
            ui::Size size;
            c.dc.GetTextExtentPoint32(p.data(), int(p.size()), &size);
            // Keeps the compiler from dropping a result that nothing else reads.
            benchmark::DoNotOptimize(size);
        }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_GetTextExtent)->Unit(benchmark::kMicrosecond);

}  // namespace
