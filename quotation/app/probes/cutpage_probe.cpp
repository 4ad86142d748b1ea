/*
 * Walks from the quote table to the chart page and back, one step per timer tick, and records the
 * active page at each stop. A step returns until what it waits for is on the screen, then acts as
 * a user would and hands over to the next. The table's and the chart's frames are remembered so
 * that later steps can tell by comparing pointers whether the active page has changed.
 */
#include "cutpage_probe.h"

#include <sstream>

#include "probe_report.h"
#include "base/file.h"
#include "base/path.h"
#include "chart_probe_support.h"
#include "common/stock_user_info.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/page_chart_opening.h"
#include "pages/page_template.h"
#include "regions/tech_analysis.h"
#include "shell/main_frame.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E5C;
constexpr int kLastPriceColumn = 10049;
// The count starts again at each step, so every wait has its own 30 s.
constexpr int kGiveUpTicks = 150;  // 30 s

// The give-up line writes the step as a number (0 prices, 1 chart, 2 escape), so reordering these
// changes what the report means.
enum class Step { kWaitPrices, kWaitChart, kWaitEscape, kDone };

struct Probe {
    ui::HWND main = 0;
    std::string report;
    Step step = Step::kWaitPrices;
    int ticks = 0;
    CChildFrame* table = nullptr;
    CChildFrame* chart = nullptr;
    std::ostringstream lines;
};
Probe g_probe;

CChildFrame* ActiveFrame() { return dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame()); }

CQXGridTable* PricedTable(CChildFrame* frame) { return chart_probe::PricedTable(frame, 1); }

// Pumps first, so that pending painting is done before the picture is taken. A null frame is
// written as page 0.
void Record(const char* step, CChildFrame* frame) {
    ui::test::PumpUntilIdle(500);
    g_probe.lines << step << " active " << (frame ? frame->GetPageId() : 0) << "\n";
    ui::test::SavePng(ui::test::RenderWindow(g_probe.main), g_probe.report + "." + step + ".png");
}

void Finish() {
    g_probe.step = Step::kDone;
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    if (++g_probe.ticks > kGiveUpTicks && g_probe.step != Step::kDone) {
        g_probe.lines << "gave up at step " << int(g_probe.step) << "\n";
        Finish();
        return;
    }
    switch (g_probe.step) {
        case Step::kWaitPrices: {
            CChildFrame* frame = ActiveFrame();
            CQXGridTable* table = PricedTable(frame);
            if (!table || !table->GetRowStock(1)) return;
            g_probe.table = frame;
            // Recorded before Enter is pressed, while the table is still the active page.
            Record("table", frame);
            table->SetFocusCell(1, 1);
            ui::SetFocus(table->m_hWnd);
            ui::test::KeyPress(ui::VK_RETURN);
            g_probe.step = Step::kWaitChart;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitChart: {
            CChildFrame* frame = ActiveFrame();
            // The table's frame stays active until the chart page has opened, so finding it here
            // means waiting on.
            if (!frame || frame == g_probe.table || !frame->GetPagePane()) return;
            CViewCutPage* cell = FindChartCell(*frame->GetPagePane());
            if (!cell) return;
            // The chart as the user sees it: with its bars in.
            auto* kline = chart_probe::ShownRegion<CCutTechAnalysis>(g_probe.table);
            const AnalisysObjData* bars = kline ? kline->GetRecord(0) : nullptr;
            if (!bars || bars->raw.empty()) return;
            // Its indicators are computed over the bars as the messages after them run.
            ui::test::PumpUntilIdle(500);
            // Kept before Esc is pressed; the next step waits for the active frame to differ from
            // it.
            g_probe.chart = frame;
            Record("chart", frame);
            // Esc as a user presses it on the chart: its cell has the focus.
            ui::SetFocus(cell->m_hWnd);
            ui::test::KeyPress(ui::VK_ESCAPE);
            g_probe.step = Step::kWaitEscape;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitEscape: {
            CChildFrame* frame = ActiveFrame();
            // Esc gets ten ticks (2 s) to leave the chart. After that the page is recorded as it
            // is, so an Esc without effect ends as "escape other" and not as a give-up.
            if (frame == g_probe.chart && g_probe.ticks < 10) return;
            Record("escape", frame);
            g_probe.lines << "escape " << (frame == g_probe.table ? "table" : "other") << "\n";
            Finish();
            return;
        }
        case Step::kDone:
            return;
    }
}

}  // namespace

void StartCutPageProbe(ui::HWND mainFrame, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
