/*
 * Steps through the alarm manager from a 200 ms timer on the main frame. Each tick counts toward
 * one overall limit, then runs the current step, which either returns to wait for the next tick or
 * moves the state on. What the steps find gathers in memory and reaches the report file only in
 * Finish, which both a finished run and a given-up one go through. The start function fills the
 * shared state before it sets the timer, since the tick takes its input from there.
 */
#include "condition_alarm_probe.h"

#include "list_view_text.h"

#include <fstream>
#include <sstream>

#include "base/clock.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "frame/child_frame.h"
#include "frame/frame_dialog_codes.h"
#include "shell/formula_binding.h"
#include "ui/commctrl.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E5A;
constexpr uint16_t kAlarmManagerKind = 0xE00;
constexpr int kConditionList = 1349;
constexpr int kHitList = 1219;
constexpr int kStartButton = 1529;
// The tick count is not reset between steps, so these 30 s cover getting on line and waiting for
// the hit together.
constexpr int kGiveUpTicks = 150;  // 30 s

enum class Step { kWaitOnline, kWaitHit, kDone };

struct Probe {
    ui::HWND main = 0;
    bool start = false;
    std::string report;
    Step step = Step::kWaitOnline;
    int ticks = 0;
    int onlineTicks = 0;
    ui::HWND manager = 0;
    uint64_t started = 0;
    std::ostringstream lines;
};
Probe g_probe;

// Has a side effect: the count grows on each call that finds the connection up, instruments loaded
// and a page frame open. Calls one to five still return false and the sixth returns true, which
// gives the start about a second to settle.
bool Online() {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return false;
    int instruments = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) { instruments += bourse.GetStockCount(); });
    if (instruments == 0 || CQXChildFrame::AllPageFrames().empty()) return false;
    return ++g_probe.onlineTicks > 5;
}


void WriteRows(const char* kind, ui::HWND list, int columns) {
    for (int row = 0; row < ListViewRows(list); ++row) {
        g_probe.lines << kind;
        for (int c = 0; c < columns; ++c) g_probe.lines << '\t' << ListViewText(list, row, c);
        g_probe.lines << '\n';
    }
}

// The timer stops before the pumping below, which runs waiting messages and could otherwise enter
// Tick again.
void Finish() {
    g_probe.step = Step::kDone;
    ui::KillTimer(g_probe.main, kProbeTimer);
    // Still 0 when the probe gave up before the manager opened; the report then has no picture.
    if (g_probe.manager != 0) {
        ui::test::PumpUntilIdle(200);
        ui::test::SavePng(ui::test::RenderTopLevelWindow(g_probe.manager), g_probe.report + ".png");
    }
    g_probe.lines << "done\n";
    std::ofstream(g_probe.report, std::ios::binary) << g_probe.lines.str();
    // The user ends the program from its main window; the manager stays open.
    ui::PostMessage(g_probe.main, ui::WM_CLOSE, 0, 0);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    if (++g_probe.ticks > kGiveUpTicks) {
        g_probe.lines << "gave up\n";
        Finish();
        return;
    }
    switch (g_probe.step) {
        case Step::kWaitOnline: {
            if (!Online()) return;
            OpenExpressParam param(kAlarmManagerKind);
            // The cast relies on this kind of request returning the manager's ui::Window.
            auto* manager = reinterpret_cast<ui::Window*>(shell::CallOpenExpress(ui::SW_SHOW, &param));
            g_probe.manager = manager != nullptr ? manager->GetSafeHwnd() : 0;
            g_probe.lines << "manager " << (g_probe.manager != 0 ? 1 : 0) << '\n';
            if (g_probe.manager == 0) return Finish();
            WriteRows("condition", ui::GetDlgItem(g_probe.manager, kConditionList), 5);
            if (!g_probe.start) {
                WriteRows("hit", ui::GetDlgItem(g_probe.manager, kHitList), 3);
                return Finish();
            }
            // Taken before the command, because SendMessage returns only when the manager has
            // handled it; the time it spends starting counts too.
            g_probe.started = base::TickCount64();
            ui::SendMessage(g_probe.manager, ui::WM_COMMAND, kStartButton, 0);
            g_probe.lines << "button " << ui::GetWindowText(ui::GetDlgItem(g_probe.manager, kStartButton)) << '\n';
            g_probe.step = Step::kWaitHit;
            return;
        }
        case Step::kWaitHit: {
            const ui::HWND hits = ui::GetDlgItem(g_probe.manager, kHitList);
            if (ListViewRows(hits) == 0) return;
            // Whole seconds, rounded down: 2900 ms is written as 2.
            g_probe.lines << "seconds " << (base::TickCount64() - g_probe.started) / 1000 << '\n';
            g_probe.lines << "sound " << (IsAlarmSoundPlaying() ? 1 : 0) << '\n';
            WriteRows("hit", hits, 3);
            // The condition rows a second time, to compare with the "condition" rows written
            // before the start.
            WriteRows("after", ui::GetDlgItem(g_probe.manager, kConditionList), 5);
            return Finish();
        }
        case Step::kDone:
            return;
    }
}

}  // namespace

void StartConditionAlarmProbe(ui::HWND mainFrame, bool start, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.start = start;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
