/*
 * A timer on the main window drives Tick, which opens a second page and then clicks the first and
 * second page tabs in turn. Each click is followed by a new step, so its effect is noted on a
 * later tick, once the messages have been handled. Note records the active page, the tab count and
 * the current tab with a picture; it judges nothing, so the reader of the report compares the
 * lines. A tab that cannot be clicked ends the run early with what was gathered.
 */
#include "tabs_probe.h"

#include <sstream>

#include "probe_report.h"
#include "base/file.h"
#include "base/path.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "frame/child_frame.h"
#include "pages/page_doc_manager.h"
#include "pages/page_template.h"
#include "shell/main_frame.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E59;
constexpr int kGiveUpTicks = 150;  // 30 s
constexpr int kDetailPageId = 26023;

enum class Step { kWaitOnline, kWaitSecond, kClickFirst, kClickSecond, kDone };

struct Probe {
    ui::HWND main = 0;
    std::string report;
    Step step = Step::kWaitOnline;
    int ticks = 0;
    int onlineTicks = 0;
    std::ostringstream lines;
};
Probe g_probe;

// The count rises only on checks that pass, and the eleventh returns true.
bool Online() {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return false;
    int instruments = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) { instruments += bourse.GetStockCount(); });
    if (instruments == 0 || CQXChildFrame::AllPageFrames().empty()) return false;
    return ++g_probe.onlineTicks > 10;  // the first page's rows have come
}

// Gives 0 when no child frame is active or the active one is not a CChildFrame.
int ActivePageId() {
    auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    return frame ? frame->GetPageId() : 0;
}

// The page shown now, with the main frame's picture under `name`.
void Note(const std::string& name) {
    ui::test::PumpUntilIdle(300);
    g_probe.lines << name << " active " << ActivePageId() << "\n";
    if (shell::CMainFrame* frame = shell::GetMainFrame()) {
        g_probe.lines << name << " tabs " << frame->PageTabBar().PageCount() << " current "
                      << frame->PageTabBar().Tabs().GetCurSel() << "\n";
    }
    ui::test::SavePng(ui::test::RenderWindow(g_probe.main), g_probe.report + "." + name + ".png");
}

// Clicks the middle of the tab, so a tab from 10 to 90 is hit at x = 50. Returns false, without a
// click, when there is no main frame or no tab at that index.
bool ClickPageTab(int index) {
    shell::CMainFrame* frame = shell::GetMainFrame();
    if (!frame) return false;
    ui::Rect rect;
    if (!frame->PageTabBar().Tabs().GetItemRect(index, &rect)) return false;
    ui::test::Click(frame->PageTabBar().Tabs().m_hWnd, ui::Point((rect.left + rect.right) / 2,
                                                                 (rect.top + rect.bottom) / 2));
    return true;
}

// kDone is set first, so a tick that still arrives adds nothing to the report.
void Finish() {
    g_probe.step = Step::kDone;
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    // Tick 151, after 30 s at 200 ms each, ends the run whichever step it is in.
    if (++g_probe.ticks > kGiveUpTicks && g_probe.step != Step::kDone) {
        g_probe.lines << "gave up at step " << int(g_probe.step) << "\n";
        return Finish();
    }
    switch (g_probe.step) {
        case Step::kWaitOnline:
            if (!Online()) return;
            Note("start");
            OpenPageFrame(kDetailPageId, true, 0, nullptr, 0);
            g_probe.step = Step::kWaitSecond;
            return;
        case Step::kWaitSecond:
            // Opening may take several ticks; the step holds until the new page is the active one.
            if (ActivePageId() != kDetailPageId) return;
            Note("second");
            if (!ClickPageTab(0)) return Finish();
            g_probe.step = Step::kClickFirst;
            return;
        case Step::kClickFirst:
            Note("first");
            // Index 1 is the second tab, where the page opened above is expected; the "again"
            // lines show which page really came up.
            if (!ClickPageTab(1)) return Finish();
            g_probe.step = Step::kClickSecond;
            return;
        case Step::kClickSecond:
            Note("again");
            return Finish();
        case Step::kDone:
            return;
    }
}

}  // namespace

// Returns at once; the rest happens in Tick, on the main window's message loop.
void StartTabsProbe(ui::HWND mainFrame, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
