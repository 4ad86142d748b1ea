// What our device context adds to QPainter's own cost: each case draws the same thing through
// a DC and straight with QPainter on a QImage.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <vector>

#include "ui/app.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/window.h"

namespace {

// Times lines, text, filled rectangles, exclusive-or outlines and full-surface copies in pairs, so
// the gap between the two cases of a pair shows what the device context costs. Bitmaps, images,
// pens and fonts are made ahead of the timing loop, which leaves mostly drawing calls in the
// measured time. Both cases of a pair take their coordinates from the same formulas or from the
// same Zigzag list. main starts the window layer before it runs the cases, since they need its
// drawing objects and one of them a window.
constexpr int kW = 1920, kH = 1080;

// A black 1920 x 1080 bitmap selected into a memory DC. The destructor body runs before the
// members are destroyed, so the old bitmap is back in the DC by the time bmp goes.
struct MemCanvas {
    ui::DC dc;
    ui::Bitmap bmp;
    ui::HGDIOBJ old;
    MemCanvas() {
        dc.CreateCompatibleDC(nullptr);
        bmp.CreateCompatibleBitmap(&dc, kW, kH);
        old = dc.SelectObject(bmp);
        dc.FillSolidRect(0, 0, kW, kH, 0);
    }
    ~MemCanvas() { dc.SelectObject(old); }
};

// A chart-like zigzag: successive points move right and up or down.
std::vector<QPoint> Zigzag(int n) {
    std::vector<QPoint> pts;
    // A path of n segments needs n + 1 points, hence also the <= in the loop.
    pts.reserve(size_t(n) + 1);
    // A fixed seed gives each run, and both line cases, the same path.
    unsigned seed = 7;
    int x = 0, y = kH / 2;
    for (int i = 0; i <= n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32. From seed 7 the first value is 3429651764, which
        // leads to the first point (13, 565).
        seed = seed * 1103515245u + 12345u;
        // The top four bits give a step of 1 to 16. Past the right edge x wraps: 1915 plus 10
        // becomes 5, which draws one long line back to the left.
        x = (x + 1 + int(seed >> 28)) % kW;
        // The remainder 0 to 60 less 30 moves y by -30 to 30, and the clamp keeps it on the
        // surface.
        y = std::clamp(y + int((seed >> 16) % 61) - 30, 0, kH - 1);
        pts.emplace_back(x, y);
    }
    return pts;
}

constexpr int kLines = 100000;

void BM_LineTo_DC(benchmark::State& state) {
    MemCanvas c;
    ui::Pen pen(ui::PS_SOLID, 0, ui::RGB(255, 60, 60));
    c.dc.SelectObject(pen);
    auto pts = Zigzag(kLines);
    for (auto _ : state) {
        // LineTo continues from the current position, so each pass must go back to the first
        // point; otherwise it would begin with an extra line from the last one.
        c.dc.MoveTo(pts[0].x(), pts[0].y());
        for (int i = 1; i <= kLines; ++i) c.dc.LineTo(pts[size_t(i)].x(), pts[size_t(i)].y());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LineTo_DC)->Unit(benchmark::kMillisecond);

void BM_LineTo_QPainter(benchmark::State& state) {
    QImage img(kW, kH, QImage::Format_RGB32);
    img.fill(Qt::black);
    auto pts = Zigzag(kLines);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(255, 60, 60), 0);
    pen.setCosmetic(true);
    p.setPen(pen);
    for (auto _ : state) {
        // QPainter is given both ends of each segment because drawLine keeps no current position.
        for (int i = 1; i <= kLines; ++i) p.drawLine(pts[size_t(i) - 1], pts[size_t(i)]);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LineTo_QPainter)->Unit(benchmark::kMillisecond);

constexpr int kTexts = 10000;
const char* const kChinese = "黄金延期 成交 1234.56";

void BM_TextOut_DC(benchmark::State& state) {
    MemCanvas c;
    ui::Font font;
    // The size is in tenths of a point: 9 points are 12 pixels at 96 dpi, the size the QPainter
    // case sets.
    font.CreatePointFont(90, "宋体");
    c.dc.SelectObject(font);
    c.dc.SetBkMode(ui::TRANSPARENT);
    c.dc.SetTextColor(ui::RGB(229, 229, 229));
    for (auto _ : state) {
        for (int i = 0; i < kTexts; ++i)
            c.dc.TextOut((i * 37) % (kW - 200), (i * 13) % (kH - 20), kChinese);
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_TextOut_DC)->Unit(benchmark::kMillisecond);

void BM_TextOut_QPainter(benchmark::State& state) {
    QImage img(kW, kH, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(12);
    f.setKerning(false);
    p.setFont(f);
    p.setPen(QColor(229, 229, 229));
    // Converted once outside the loop, while the DC case passes narrow text on each call.
    const QString text = QString::fromUtf8("黄金延期 成交 1234.56");
    QFontMetrics fm(f);
    // drawText takes the baseline and TextOut by default the top of the text, so the ascent is
    // added to y.
    const int ascent = fm.ascent();
    for (auto _ : state) {
        for (int i = 0; i < kTexts; ++i)
            p.drawText(QPoint((i * 37) % (kW - 200), (i * 13) % (kH - 20) + ascent), text);
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_TextOut_QPainter)->Unit(benchmark::kMillisecond);

constexpr int kFills = 1000;

void BM_FillRect_DC(benchmark::State& state) {
    MemCanvas c;
    ui::Brush brush(ui::RGB(0, 230, 0));
    for (auto _ : state) {
        for (int i = 0; i < kFills; ++i) {
            // The moduli keep the whole 100 x 20 rectangle on the surface. For i = 40, 2120 % 1820
            // gives x = 300 and 1160 % 1060 gives y = 100.
            int x = (i * 53) % (kW - 100), y = (i * 29) % (kH - 20);
            c.dc.FillRect(ui::Rect(x, y, x + 100, y + 20), brush);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFills);
}
BENCHMARK(BM_FillRect_DC)->Unit(benchmark::kMicrosecond);

void BM_FillRect_QPainter(benchmark::State& state) {
    QImage img(kW, kH, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    const QColor color(0, 230, 0);
    for (auto _ : state) {
        for (int i = 0; i < kFills; ++i) {
            int x = (i * 53) % (kW - 100), y = (i * 29) % (kH - 20);
            p.fillRect(QRect(x, y, 100, 20), color);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFills);
}
BENCHMARK(BM_FillRect_QPainter)->Unit(benchmark::kMicrosecond);

constexpr int kBands = 1000;

// Exclusive-or with white inverts the outline, and the second identical call restores it, so each
// pass leaves the bitmap as it found it. One item is such a pair of calls.
void BM_XorRubberBand_DC(benchmark::State& state) {
    MemCanvas c;
    c.dc.SetROP2(ui::R2_XORPEN);
    c.dc.SelectStockObject(ui::WHITE_PEN);
    c.dc.SelectStockObject(ui::NULL_BRUSH);
    for (auto _ : state) {
        for (int i = 0; i < kBands; ++i) {
            int r = 100 + i % 800, b = 100 + (i * 7) % 600;
            c.dc.Rectangle(50, 50, r, b);  // draw
            c.dc.Rectangle(50, 50, r, b);  // erase
        }
    }
    state.SetItemsProcessed(state.iterations() * kBands);
}
BENCHMARK(BM_XorRubberBand_DC)->Unit(benchmark::kMicrosecond);

void BM_XorRubberBand_QPainter(benchmark::State& state) {
    QImage img(kW, kH, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white, 0);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (auto _ : state) {
        for (int i = 0; i < kBands; ++i) {
            int r = 100 + i % 800, b = 100 + (i * 7) % 600;
            // Rectangle leaves out its right and bottom edges, while drawRect with a thin pen
            // reaches one pixel beyond the width. For r = 100 the width 49 makes both outlines
            // span 50 to 99.
            QRect rc(50, 50, r - 50 - 1, b - 50 - 1);
            p.drawRect(rc);
            p.drawRect(rc);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBands);
}
BENCHMARK(BM_XorRubberBand_QPainter)->Unit(benchmark::kMicrosecond);

// A full-window copy of a memory bitmap into a 1920 x 1080 window's backing image.
void BM_BitBltFullWindow_DC(benchmark::State& state) {
    MemCanvas c;
    ui::Window view;
    if (!view.CreateEx(0, nullptr, "bench", ui::WS_POPUP, 0, 0, kW, kH, 0, 0)) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        // The DC is taken and released in each pass, as the other case opens a QPainter in each
        // pass.
        ui::ClientDC dc(view.m_hWnd);
        dc.BitBlt(0, 0, kW, kH, &c.dc, 0, 0, ui::SRCCOPY);
    }
    view.DestroyWindow();
}
BENCHMARK(BM_BitBltFullWindow_DC)->Unit(benchmark::kMicrosecond);

void BM_BitBltFullWindow_QPainter(benchmark::State& state) {
    QImage src(kW, kH, QImage::Format_RGB32);
    src.fill(Qt::black);
    QImage dst(kW, kH, QImage::Format_RGB32);
    dst.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&dst);
        // Source mode overwrites the target instead of blending with it.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, src);
    }
}
BENCHMARK(BM_BitBltFullWindow_QPainter)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name when the application object is created, so this comes first. A
    // value already set by the user is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::InitApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
