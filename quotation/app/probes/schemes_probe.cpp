/*
 * A timer on the main window calls Tick, which moves one global probe from step to step: wait for
 * data, open a second page, show the settings sheet. The sheet runs its own message loop inside
 * ShowSystemSettings, so a second timer calls SheetTick to work its controls while Tick is still
 * on the stack. NotePage measures the active page at each stage and adds a line to the shared
 * text, which Finish writes out. The tick limit covers the waiting steps, not the time spent in
 * the sheet.
 */
#include "schemes_probe.h"

#include <sstream>

#include "base/text.h"
#include "chart/public_data.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "dialogs/colour_scheme_page.h"
#include "frame/child_frame.h"
#include "frame/frame_windows.h"
#include "pages/page_doc_manager.h"
#include "pages/page_template.h"
#include "probe_report.h"
#include "shell/main_frame.h"
#include "ui/commctrl.h"
#include "ui/message_queue.h"
#include "ui/property_sheet.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E61;
// Both timers belong to the main window, so their ids must differ.
constexpr std::uintptr_t kSheetTimer = 0x7E62;
constexpr int kGiveUpTicks = 150;  // 30 s
constexpr int kDetailPageId = 26023;
constexpr int16_t kTableCellFont = 2007;  // "报表动态文本"

enum class Step { kWaitOnline, kWaitSecond, kInSheet, kDone };

struct Probe {
    ui::HWND main = 0;
    std::string scheme;
    std::string report;
    Step step = Step::kWaitOnline;
    int ticks = 0;
    int onlineTicks = 0;
    std::ostringstream lines;
};
Probe g_probe;

// True from the eleventh check that finds a live connection, instruments and an open page, so the
// page has about two seconds to fill. A failed check does not reset the count.
bool Online() {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return false;
    int instruments = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) { instruments += bourse.GetStockCount(); });
    if (instruments == 0 || CQXChildFrame::AllPageFrames().empty()) return false;
    return ++g_probe.onlineTicks > 10;
}

int ActivePageId() {
    auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    return frame ? frame->GetPageId() : 0;
}

// Per mille of the active page's pixels in the background colour, with its picture.
void NotePage(const std::string& name) {
    ui::test::PumpUntilIdle(300);
    ui::FrameWnd* frame = shell::GetActiveChildFrame();
    const ui::COLORREF background = GetPublicData()->GetColor(kColorBackground);
    int share = 0;
    if (frame) {
        const ui::test::Image image = ui::test::RenderWindow(frame->m_hWnd);
        size_t same = 0;
        // The mask drops the top byte, which holds no colour. With 300 of 1200 pixels equal the
        // share is 300 * 1000 / 1200 = 250.
        for (ui::COLORREF p : image.pixels) same += (p & 0xFFFFFF) == background;
        share = image.pixels.empty() ? 0 : int(same * 1000 / image.pixels.size());
        ui::test::SavePng(image, g_probe.report + "." + name + ".png");
    }
    ui::LOGFONT font;
    const FontProperty* cells = GetPublicData()->FindFontProperty(kTableCellFont);
    const bool hasFont = cells && FontOf(*cells) && FontOf(*cells)->GetLogFont(&font);
    g_probe.lines << name << " page " << ActivePageId() << " background " << background << " share " << share
                  << " font " << (hasFont ? font.lfHeight : 0) << "\n";
}

// An index past the last page leaves the active page as it is.
void ActivatePage(size_t index) {
    const auto& frames = CQXChildFrame::AllPageFrames();
    if (index >= frames.size()) return;
    if (auto* client = shell::GetMainFrame()) client->MDIActivate(frames[index]);
    ui::test::PumpUntilIdle(300);
}

void Finish() {
    g_probe.step = Step::kDone;
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

// Inside the sheet's modal loop: choose the scheme on the colour page, look, confirm.
void SheetTick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    ui::HWND sheet = 0;
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, ui::AFX_IDC_TAB_CONTROL)) sheet = h;
    // The timer keeps running until the sheet is visible, so the search repeats every 100 ms.
    if (!sheet) return;
    // Stopped before the pumping below, which could otherwise enter this callback again for the
    // same sheet.
    ui::KillTimer(g_probe.main, kSheetTimer);
    ui::HWND page = ui::HWND(ui::SendMessage(sheet, ui::PSM_GETCURRENTPAGEHWND));
    ui::HWND combo = ui::GetDlgItem(page, kSchemeComboId);
    const int at = int(ui::SendMessage(combo, ui::CB_FINDSTRINGEXACT, ui::WPARAM(-1), ui::LPARAM(g_probe.scheme.c_str())));
    g_probe.lines << "scheme entry " << at << "\n";
    ui::SendMessage(combo, ui::CB_SETCURSEL, ui::WPARAM(at));
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the page is told of the choice by hand.
    ui::SendMessage(page, ui::WM_COMMAND, ui::MAKEWPARAM(kSchemeComboId, ui::CBN_SELCHANGE), ui::LPARAM(combo));
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderTopLevelWindow(sheet), g_probe.report + ".sheet.png");
    NotePage("while");
    ui::SendMessage(sheet, ui::WM_COMMAND, ui::IDOK, 0);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    // The sheet's loop still delivers this timer. Returning before the count keeps a slow sheet
    // from reaching the limit and finishing the report early.
    if (g_probe.step == Step::kInSheet) return;
    // The 151st tick gives up. The number written is the Step's value, so 1 means kWaitSecond.
    if (++g_probe.ticks > kGiveUpTicks && g_probe.step != Step::kDone) {
        g_probe.lines << "gave up at step " << int(g_probe.step) << "\n";
        return Finish();
    }
    switch (g_probe.step) {
        case Step::kWaitOnline:
            if (!Online()) return;
            if (g_probe.scheme == "-") {
                NotePage("restart");
                return Finish();
            }
            NotePage("first");
            OpenPageFrame(kDetailPageId, true, 0, nullptr, 0);
            g_probe.step = Step::kWaitSecond;
            return;
        case Step::kWaitSecond: {
            if (ActivePageId() != kDetailPageId) return;
            NotePage("second");
            // Step and timer are set first, because the next call returns only when the sheet has
            // closed.
            g_probe.step = Step::kInSheet;
            ui::SetTimer(g_probe.main, kSheetTimer, 100, &SheetTick);
            const int result = ShowSystemSettings(shell::GetActiveChildFrame(), kColourSchemePageId);
            g_probe.lines << "sheet " << result << "\n";
            NotePage("second-after");
            // The first page was not the active one when the scheme was confirmed, so it is
            // brought forward and measured too.
            ActivatePage(0);
            NotePage("first-after");
            return Finish();
        }
        case Step::kInSheet:
        case Step::kDone:
            return;
    }
}

}  // namespace

void StartSchemesProbe(ui::HWND mainFrame, const std::string& scheme, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.scheme = scheme;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
