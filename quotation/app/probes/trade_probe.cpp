/*
 * Walks a running main frame through one trading session from a 200 ms timer: it waits for the
 * quote connection, presses F12, waits for the frame to hold a trading window's handle, then for
 * that handle to be cleared. Progress and report lines sit in one global that the timer callback
 * reads and advances. Finish writes the report and ends the process.
 */
#include "trade_probe.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "common/comm_manager.h"
#include "probe_report.h"
#include "shell/main_frame.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E5E;
// The count restarts when F12 is pressed but not when the trading window appears, so waiting for
// that window and for its leaving share one budget.
constexpr int kGiveUpTicks = 450;  // 90 s

// The give-up line prints these as numbers: 1 there means F12 was pressed and no trading window
// came.
enum class Step { kWaitOnline, kWaitTradeWindow, kWaitTradeEnd, kDone };

struct Probe {
    ui::HWND main = 0;
    std::string report;
    Step step = Step::kWaitOnline;
    int ticks = 0;
    std::ostringstream lines;
};
Probe g_probe;

shell::CMainFrame* Frame() {
    return dynamic_cast<shell::CMainFrame*>(ui::Window::FromHandlePermanent(g_probe.main));
}

// _exit runs no destructors or exit handlers and flushes no stdio buffers, so the report is
// written and the streams are flushed before it.
void Finish() {
    g_probe.step = Step::kDone;
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
    std::fflush(nullptr);
    ::_exit(0);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    if (++g_probe.ticks > kGiveUpTicks && g_probe.step != Step::kDone) {
        g_probe.lines << "gave up at step " << int(g_probe.step) << "\n";
        Finish();
        return;
    }
    shell::CMainFrame* frame = Frame();
    if (!frame) return;
    switch (g_probe.step) {
        case Step::kWaitOnline: {
            CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
            if (!quote || !quote->HasHandle() || !quote->IsConnected()) return;
            // The key of the function menu's "交易委托", pressed in the main frame.
            ui::test::Activate(g_probe.main);
            // KeyPress names no window, so the frame must have the focus first.
            ui::SetFocus(g_probe.main);
            ui::test::KeyPress(ui::VK_F12);
            g_probe.lines << "pressed F12\n";
            g_probe.step = Step::kWaitTradeWindow;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitTradeWindow: {
            if (!frame->m_hTradeWnd) return;
            ui::test::PumpUntilIdle(500);
            // The window is the other program's; without an X display it stays a top-level
            // window beside the frame, and the docking bar is hidden.
            g_probe.lines << "trading-window logged-in docked "
                          << frame->TradeDockBar().IsWindowVisible() << "\n";
            ui::test::SavePng(ui::test::RenderTopLevelWindow(g_probe.main), g_probe.report + ".png");
            g_probe.step = Step::kWaitTradeEnd;
            return;
        }
        case Step::kWaitTradeEnd:
            if (frame->m_hTradeWnd) return;
            g_probe.lines << "trading-window left\n";
            Finish();
            return;
        case Step::kDone:
            return;
    }
}

}  // namespace

void StartTradeProbe(ui::HWND mainFrame, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
