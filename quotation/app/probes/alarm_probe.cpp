/*
 * Drives the alarm's settings sheet, its list window and the feedback dialog from a 200 ms timer,
 * and collects what it sees as text lines and pictures. StartAlarmProbe fills the one g_probe
 * record and sets the timer; Tick then works through the steps and returns early while the window
 * it needs is not up. The sheet and the dialogs run modal loops inside SendMessage, so later steps
 * run in ticks nested within an earlier one. The next step therefore has to be stored before such
 * a call is made.
 */
#include "alarm_probe.h"

#include <cstdio>
#include <mutex>
#include <sstream>

#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "dialogs/alarm_windows.h"
#include "dialogs/feedback_dialog.h"
#include "formula/shared_records.h"
#include "frame/child_frame.h"
#include "frame/frame_windows.h"
#include "probe_report.h"
#include "qdata/init_packet_worker.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/ctl_listview.h"
#include "ui/dialog.h"
#include "ui/message_queue.h"
#include "ui/property_sheet.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E61;
constexpr int kGiveUpTicks = 200;  // 40 s
const CodeInfo kGold(0x6101, "AU9999");

// The order shows in the report, because a timeout writes the step as its number: "gave up at step
// 6" means that kWaitHit saw no hit. Mode "check" goes from kWaitOnline straight to kStart, and
// the two feedback steps belong to it alone.
enum class Step { kWaitOnline, kOpenSheet, kSheetUp, kParamUp, kSheetOK, kStart, kWaitHit, kOpenFeedback, kFeedbackUp, kDone };

struct Probe {
    ui::HWND main = 0;
    std::string mode;
    std::string report;
    Step step = Step::kWaitOnline;
    int ticks = 0;
    std::ostringstream lines;
};
// Global because the timer callback is a plain function and gets no pointer to a state of its own.
Probe g_probe;

// A connection alone is not enough: the instrument the probe works with must be in the tables too,
// and it is looked up under the init packet mutex.
bool Online() {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return false;
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    return FindStock(&kGold, false) != nullptr;
}

// Tells a window by a control it holds rather than by its caption. 0 means "not up yet", and the
// steps simply look again at the next tick.
ui::HWND Visible(int control) {
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, control)) return h;
    return 0;
}

void Picture(ui::HWND window, const char* step) {
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderTopLevelWindow(window), g_probe.report + "." + step + ".png");
}

// With only the id in wParam the notification code is 0, which is BN_CLICKED, so a button's
// handler takes this for a click.
void Command(ui::HWND window, int id) { ui::SendMessage(window, ui::WM_COMMAND, ui::WPARAM(id), 0); }

CDlgHQAlarmList* AlarmList() { return dynamic_cast<CDlgHQAlarmList*>(GetAlarmWindow()); }

void ReportStocks() {
    CDlgHQAlarmList* list = AlarmList();
    if (!list) return;
    for (const auto& s : list->Settings().Stocks()) {
        char line[128];
        std::snprintf(line, sizeof line, "stock %s upper %.3f lower %.3f\n", s->code.GetCode().c_str(), s->upperBreak,
                      s->lowerBreak);
        g_probe.lines << line;
    }
    g_probe.lines << "popup " << GetAlarmPopupOnTrigger() << "\n";
}

void Finish() {
    g_probe.step = Step::kDone;
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

// The limit holds for a phase, not for the whole run: the count goes back to 0 on coming on line
// and again when the alarm is switched on. The 201st tick after a reset ends the probe.
void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    if (++g_probe.ticks > kGiveUpTicks && g_probe.step != Step::kDone) {
        g_probe.lines << "gave up at step " << int(g_probe.step) << "\n";
        Finish();
        return;
    }
    switch (g_probe.step) {
        case Step::kWaitOnline:
            if (!Online()) return;
            g_probe.ticks = 0;
            if (g_probe.mode == "check") {
                // The alarm list window (and its settings) come with the first alarm request.
                EnsureAlarmWindow(ui::Window::FromHandle(g_probe.main));
                ReportStocks();
                g_probe.step = Step::kStart;
            } else {
                g_probe.step = Step::kOpenSheet;
            }
            return;
        case Step::kOpenSheet:
            // The menu's item as the menu sends it; the sheet's modal loop runs the next steps.
            g_probe.step = Step::kSheetUp;
            ui::Window::FromHandle(g_probe.main)->SendMessage(ui::WM_COMMAND, kCmdAlarmSettings, 0);
            return;
        case Step::kSheetUp: {
            const ui::HWND sheet = Visible(ui::AFX_IDC_TAB_CONTROL);
            if (!sheet) return;
            Picture(sheet, "sheet");
            // Index 1 is the second page. It has to be current before the next line, which asks
            // for the handle of whichever page is shown.
            ui::SendMessage(sheet, ui::PSM_SETCURSEL, 1, 0);
            const ui::HWND page = ui::HWND(ui::SendMessage(sheet, ui::PSM_GETCURRENTPAGEHWND, 0, 0));
            WizardResultData choice;
            choice.SetCode(&kGold);
            ui::SendMessage(page, shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData), 0x1000,
                            ui::PackPtr(&choice));
            // Sets the mark first and then sends the command, so the page's handler finds the box
            // already ticked.
            ui::CheckDlgButton(page, kAlarmPopupCheck, 1);
            Command(page, kAlarmPopupCheck);
            g_probe.step = Step::kParamUp;
            // The break-price dialog runs modally inside this step; the next ticks work it.
            Command(page, kAlarmModifyButton);
            return;
        }
        case Step::kParamUp: {
            const ui::HWND param = Visible(kAlarmParamUpper);
            if (!param) return;
            ui::SetDlgItemText(param, kAlarmParamUpper, "1");
            Picture(param, "break_price");
            g_probe.step = Step::kSheetOK;
            Command(param, ui::IDOK);
            return;
        }
        case Step::kSheetOK: {
            const ui::HWND sheet = Visible(ui::AFX_IDC_TAB_CONTROL);
            // The sheet stays visible behind the break-price dialog, so the dialog must be gone as
            // well before OK goes to the sheet.
            if (!sheet || Visible(kAlarmParamUpper)) return;
            Picture(sheet, "instruments");
            g_probe.step = Step::kStart;
            Command(sheet, ui::IDOK);
            ReportStocks();
            return;
        }
        case Step::kStart:
            // Waits for the settings sheet to close. In mode "check" this run opened no sheet, so
            // the switch command goes out without that wait.
            if (Visible(ui::AFX_IDC_TAB_CONTROL)) return;
            g_probe.step = Step::kWaitHit;
            g_probe.ticks = 0;
            ui::Window::FromHandle(g_probe.main)->SendMessage(ui::WM_COMMAND, kCmdAlarmSwitch, 0);
            g_probe.lines << "running " << (IsAlarmRunning() ? 1 : 0) << "\n";
            return;
        case Step::kWaitHit: {
            CDlgHQAlarmList* list = AlarmList();
            if (!list || !list->IsWindowVisible() || list->List()->GetItemCount() == 0) return;
            ui::ListCtrl* rows = list->List();
            g_probe.lines << "hit";
            for (int c = 0; c < 6; ++c) g_probe.lines << "\t" << rows->GetItemText(0, c);
            g_probe.lines << "\n";
            Picture(list->GetSafeHwnd(), "list");
            if (g_probe.mode != "check") {
                Finish();
                return;
            }
            g_probe.step = Step::kOpenFeedback;
            return;
        }
        case Step::kOpenFeedback:
            // "发送反馈意见(&S)" runs the feedback dialog modally; the next tick works it.
            g_probe.step = Step::kFeedbackUp;
            ui::Window::FromHandle(g_probe.main)->SendMessage(ui::WM_COMMAND, kCmdFeedback, 0);
            // Runs once the modal dialog has closed, which the nested kFeedbackUp tick brings
            // about with its Cancel.
            Finish();
            return;
        case Step::kFeedbackUp: {
            const ui::HWND box = Visible(kFeedbackContent);
            if (!box) return;
            ui::SetDlgItemText(box, kFeedbackContent, "预警很及时");
            Picture(box, "feedback");
            Command(box, ui::IDOK);
            // Read between OK and Cancel, while the dialog is still there, to show what sending
            // leaves in the field.
            g_probe.lines << "feedback sent, content now \"" << ui::GetDlgItemText(box, kFeedbackContent) << "\"\n";
            Command(box, ui::IDCANCEL);
            return;
        }
        case Step::kDone:
            return;
    }
}

}  // namespace

void StartAlarmProbe(ui::HWND mainFrame, const std::string& mode, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.mode = mode;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
