/*
 * Reports how the main frame presents its active page in three states: as first shown, restored,
 * and maximised again. It then waits for a price in the status bar's index strip. Two timers run
 * one after the other, and the first starts the second only when its own work is done, so the two
 * parts of the report are written in order.
 */
#include "frame_probe.h"

#include <fstream>

#include "shell/main_frame.h"
#include "shell/status_window.h"
#include "ui/menu.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kFrameProbeTimer = 0x7E5D;
constexpr std::uintptr_t kStripProbeTimer = 0x7E5E;

struct Probe {
    ui::HWND main = 0;
    std::string report;
    int waited = 0;
    int stripWaited = 0;
};
Probe g_probe;

// Names the owner of the buttons on the menu bar: "page" when it is the active page, "other" for a
// different window, "none" when the bar has no such buttons.
void WritePageState(std::ofstream& out, const char* step) {
    shell::CMainFrame* main = shell::GetMainFrame();
    bool maximised = false;
    ui::Window* active = main ? main->MDIGetActive(&maximised) : nullptr;
    const ui::HWND buttons = ui::GetMenuBarChildButtons(g_probe.main);
    out << step << " maximised " << (maximised ? 1 : 0) << " buttons "
        << (buttons && active && buttons == active->m_hWnd ? "page" : buttons ? "other" : "none")
        << " title " << ui::GetWindowText(g_probe.main) << '\n';
}

std::string StripText() {
    shell::CMainFrame* main = shell::GetMainFrame();
    shell::CQXStatusWnd* status = main ? main->StatusWindow() : nullptr;
    return status ? status->GetIndexStripText() : std::string();
}

// The status bar's index strip once the index push told it a price (up to 20 s).
void WaitForStrip(ui::HWND hwnd, ui::UINT, std::uintptr_t id, std::uint32_t) {
    const std::string text = StripText();
    // A digit alone is not enough: a strip such as "3000.12 --" still has a value to come and
    // counts as not priced.
    const bool priced = text.find_first_of("0123456789") != std::string::npos &&
                        text.find("--") == std::string::npos;
    // The count grows only on ticks without a price. The hundredth such tick (20 s) goes on and
    // writes the strip as it is.
    if (!priced && ++g_probe.stripWaited < 100) return;
    ui::KillTimer(hwnd, id);
    // Appends, because RunProbe has already written the page lines to the same file.
    std::ofstream out(g_probe.report, std::ios::app);
    out << "strip " << text << '\n';
    ui::test::SavePng(ui::test::RenderTopLevelWindow(g_probe.main), g_probe.report + ".strip.png");
    out << "done\n";
}

void RunProbe(ui::HWND hwnd, ui::UINT, std::uintptr_t id, std::uint32_t) {
    shell::CMainFrame* main = shell::GetMainFrame();
    bool maximised = false;
    ui::Window* active = main ? main->MDIGetActive(&maximised) : nullptr;
    // The first page opens maximised with the main frame; give it up to 20 s.
    if ((!active || !maximised) && ++g_probe.waited < 100) return;
    // Stopped before the pumping, which could otherwise run this function a second time.
    ui::KillTimer(hwnd, id);
    ui::test::PumpUntilIdle(300);
    std::ofstream out(g_probe.report);
    WritePageState(out, "shown");
    ui::test::SavePng(ui::test::RenderTopLevelWindow(g_probe.main), g_probe.report + ".png");
    // When the bar has no restore button to click, the "restored" and "maximised" lines are left
    // out.
    if (ui::test::ClickMenuBarChildButton(g_probe.main, ui::SC_RESTORE)) {
        ui::test::PumpUntilIdle(300);
        WritePageState(out, "restored");
        ui::test::SavePng(ui::test::RenderTopLevelWindow(g_probe.main),
                          g_probe.report + ".restored.png");
        // The page may have been closed while messages were pumped, so its handle is checked
        // before it is maximised.
        if (active && ui::IsWindow(active->m_hWnd)) main->MDIMaximize(active);
        ui::test::PumpUntilIdle(300);
        WritePageState(out, "maximised");
    }
    ui::SetTimer(hwnd, kStripProbeTimer, 200, &WaitForStrip);
}

}  // namespace

void StartFrameProbe(ui::HWND mainFrame, const std::string& report) {
    // The values follow the order of the fields; replacing the whole record also clears both
    // counts.
    g_probe = Probe{mainFrame, report, 0};
    ui::SetTimer(mainFrame, kFrameProbeTimer, 200, &RunProbe);
}
