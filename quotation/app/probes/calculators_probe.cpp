/*
 * Works through a table of windows from a 200 ms timer. For each row one tick posts the menu
 * command, and later ticks look for the window, record it, post its close command and move to the
 * next row. Lines are appended to the report as they arise, so a run that stops halfway still
 * leaves what it has seen.
 */
#include "calculators_probe.h"

#include <fstream>

#include "dialogs/floating_profit_dialog.h"
#include "dialogs/futures_calculator.h"
#include "dialogs/invest_calculator.h"
#include "dialogs/memo_browser.h"
#include "frame/child_frame.h"
#include "shell/main_frame.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kCalculatorsProbeTimer = 0x7E61;
// One limit for all the windows together, as ticks is not set back between rows.
constexpr int kMaxTicks = 150;  // 30 s at 200 ms

struct Window {
    const char* name;
    ui::UINT command;
    int item;        // an item only this window has
    ui::UINT close;  // the command that closes it
};
constexpr Window kWindows[] = {
    {"invest", kCmdInvestCalculator, kInvestBreakEven, ui::IDCANCEL},
    {"futures", kCmdFuturesCalculator, kFuturesItems, ui::IDCANCEL},
    {"floating", kCmdFloatingProfit, kYkPositions, kYkExit},
    {"memo", kCmdMemoBrowser, kMemoList, ui::IDCANCEL},
};

struct Probe {
    ui::HWND main = 0;
    std::string report;
    size_t step = 0;
    // Keeps the command from being posted again on each tick while the window is still opening.
    bool asked = false;
    int ticks = 0;
};
Probe g_probe;

ui::HWND FindShown(int item) {
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, item)) return h;
    return 0;
}

void RunProbe(ui::HWND hwnd, ui::UINT, std::uintptr_t id, std::uint32_t) {
    if (++g_probe.ticks > kMaxTicks) {
        ui::KillTimer(hwnd, id);
        std::ofstream(g_probe.report, std::ios::app) << "timed out\n";
        return;
    }
    ui::Window* frame = shell::GetActiveChildFrame();
    if (!frame) return;
    // The four rows are steps 0 to 3; the tick that finds step 4 ends the run.
    if (g_probe.step >= std::size(kWindows)) {
        ui::KillTimer(hwnd, id);
        std::ofstream(g_probe.report, std::ios::app) << "done\n";
        return;
    }
    const Window& w = kWindows[g_probe.step];
    if (!g_probe.asked) {
        // Posted: the modal calculators run their own loop, in which this timer goes on.
        frame->PostMessage(ui::WM_COMMAND, w.command, 0);
        g_probe.asked = true;
        return;
    }
    const ui::HWND shown = FindShown(w.item);
    if (!shown) return;
    ui::test::PumpUntilIdle(200);
    std::ofstream(g_probe.report, std::ios::app) << w.name << " " << ui::GetWindowText(shown) << '\n';
    ui::test::SavePng(ui::test::RenderTopLevelWindow(shown), g_probe.report + "." + w.name + ".png");
    ui::PostMessage(shown, ui::WM_COMMAND, w.close, 0);
    // The next row does not wait for this window to go. Its own item id keeps the old window from
    // being taken for the new one.
    ++g_probe.step;
    g_probe.asked = false;
}

}  // namespace

void StartCalculatorsProbe(ui::HWND mainFrame, const std::string& report) {
    // Fields not given here take their defaults, so each start begins at the first row.
    g_probe = Probe{mainFrame, report};
    std::ofstream(report, std::ios::trunc);
    ui::SetTimer(mainFrame, kCalculatorsProbeTimer, 200, &RunProbe);
}
