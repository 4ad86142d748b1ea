/*
 * Opens a chart from the quote table, switches its period by command and records the period on
 * both sides of the switch. The steps run from a 200 ms timer, and each returns until the chart
 * has bars to show. The table's frame is kept from the first step, so that the lookup of the chart
 * can leave it out.
 */
#include "period_probe.h"

#include <sstream>

#include "chart_probe_support.h"
#include "probe_report.h"
#include "regions/tech_analysis.h"
#include "shell/main_frame.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E5D;
// Reset at each step, so it limits one wait and not the whole run.
constexpr int kGiveUpTicks = 150;  // 30 s
constexpr ui::UINT kFiveMinuteCommand = 29856;
// What GetPeriodKind gives once the command above has worked; the two constants must be changed
// together.
constexpr int kFiveMinutePeriod = 2;

enum class Step { kWaitPrices, kWaitChart, kWaitPeriod, kDone };

struct Probe {
    ui::HWND main = 0;
    std::string report;
    Step step = Step::kWaitPrices;
    int ticks = 0;
    CChildFrame* table = nullptr;
    std::ostringstream lines;
};
Probe g_probe;

// The K-line of the chart page once its bars are in.
CCutTechAnalysis* ShownBars() {
    // Null also while the table is still the active page, so callers can simply try again on the
    // next tick.
    auto* kline = chart_probe::ShownRegion<CCutTechAnalysis>(g_probe.table);
    const AnalisysObjData* bars = kline ? kline->GetRecord(0) : nullptr;
    return bars && !bars->raw.empty() ? kline : nullptr;
}

// The picture is taken after the pumping, so that it shows the chart once drawn. Period 0 stands
// for no chart with bars.
void Record(const char* step, CCutTechAnalysis* kline) {
    ui::test::PumpUntilIdle(500);
    g_probe.lines << step << " period " << (kline ? kline->GetPeriodKind() : 0) << "\n";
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
            // Presses Enter itself when it succeeds and stores the table's frame, so the step has
            // to move on at once.
            if (!chart_probe::EnterOnPricedRow(1, &g_probe.table)) return;
            g_probe.step = Step::kWaitChart;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitChart: {
            CCutTechAnalysis* kline = ShownBars();
            if (!kline) return;
            // Before the command is sent, so that this line holds the period the chart opened
            // with.
            Record("chart", kline);
            // The chart menu's item as the menu sends it: to the main window's command route.
            ui::Window::FromHandle(g_probe.main)->SendMessage(ui::WM_COMMAND, kFiveMinuteCommand, 0);
            g_probe.step = Step::kWaitPeriod;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitPeriod: {
            CCutTechAnalysis* kline = ShownBars();
            // Waits for bars of the new period, but for 50 ticks (10 s) at most, and then records
            // the chart as it is. A command without effect therefore shows up as the old period in
            // the "period" line, and this step ends before the 150-tick limit can be reached.
            if ((!kline || kline->GetPeriodKind() != kFiveMinutePeriod) && g_probe.ticks < 50) return;
            Record("period", kline);
            Finish();
            return;
        }
        case Step::kDone:
            return;
    }
}

}  // namespace

void StartPeriodProbe(ui::HWND mainFrame, const std::string& report) {
    // Set before the timer starts, because the ticks write to this window and report.
    g_probe.main = mainFrame;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
