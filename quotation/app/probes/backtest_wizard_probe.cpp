/*
 * Runs the backtest wizard twice, first with one instrument and then with three, and saves each
 * result to a file. Two timers share the work: OpenSheet, on a one-shot timer, sits in the sheet's
 * modal call for as long as the sheet is open, while Tick keeps firing inside that modal loop and
 * operates the sheet through RunStep. Hooks answer message boxes and the save dialog, so nothing
 * waits for a user. When the sheet closes, OpenSheet resumes and ends the probe, unless a timeout
 * has done so already.
 */
#include "backtest_wizard_probe.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "probe_report.h"
#include "base/file.h"
#include "base/path.h"
#include "common/code_info.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "frame/child_frame.h"
#include "shell/formula_binding.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/common_dialogs.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E63;
constexpr std::uintptr_t kOpenTimer = 0x7E64;
constexpr int kGiveUpTicks = 300;  // 60 s
constexpr uint16_t kOpenBacktestSheet = 0x950;
constexpr int kBack = 12323, kNext = 12324, kExecute = 12325, kClose = 7047;
constexpr int kResultSave = 7056;
constexpr int kResultClose = 7087;
constexpr ui::WPARAM kDragFoundFormula = 0x1002;
constexpr int kFirstDayPicker = 1019;
constexpr ui::WPARAM kDragWizardChoice = 0x1000;
constexpr const char* kFormula = "MA交易系统";
// The first run takes the first code, the second run adds the other two.
const char* const kBlock[] = {"AUTD", "AGTD", "AU9999"};

enum class Step {
    kWaitOnline, kWaitSheet, kWalkPages, kWaitFirstRun, kSecondRun, kWaitSecondRun, kClosing, kDone
};

struct Probe {
    ui::HWND main = 0;
    std::string report;
    Step step = Step::kWaitOnline;
    int ticks = 0;
    int onlineTicks = 0;
    int waitTicks = 0;
    ui::HWND sheet = 0;
    std::vector<std::string> boxes;
    std::ostringstream lines;
    bool opened = false;
};
Probe g_probe;

// Needs eleven passing checks, so at least two seconds go by between the first of them and the
// opening of the sheet.
bool Online() {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return false;
    int instruments = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) { instruments += bourse.GetStockCount(); });
    if (instruments == 0 || CQXChildFrame::AllPageFrames().empty()) return false;
    return ++g_probe.onlineTicks > 10;
}

std::string TextOf(ui::HWND w) { return w ? ui::GetWindowText(w) : std::string(); }

// Sends what a real click sends, then pumps so that the dialog can finish its reaction before the
// caller looks at it. Timer messages arrive during this pumping too, which is why Tick guards
// itself.
void Press(ui::HWND dialog, int id) {
    const ui::HWND button = ui::GetDlgItem(dialog, id);
    ui::SendMessage(dialog, ui::WM_COMMAND, ui::MAKEWPARAM(uint16_t(id), uint16_t(ui::BN_CLICKED)),
                    ui::LPARAM(button));
    ui::test::PumpUntilIdle(300);
}

void Picture(ui::HWND window, const std::string& name) {
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderTopLevelWindow(window), g_probe.report + "." + name + ".png");
}

// The first visible top-level window whose caption holds `part`.
ui::HWND FindTopLevel(const std::string& part) {
    for (ui::HWND w : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(w) && TextOf(w).find(part) != std::string::npos) return w;
    return 0;
}

// The first window below `parent` (depth first) with this control id.
ui::HWND FindDescendant(ui::HWND parent, int id) {
    for (ui::HWND child = ui::GetWindow(parent, ui::GW_CHILD); child != 0;
         child = ui::GetWindow(child, ui::GW_HWNDNEXT)) {
        if (ui::GetDlgCtrlID(child) == id) return child;
        if (ui::HWND found = FindDescendant(child, id)) return found;
    }
    return 0;
}

// The buy page's first day: early enough for every bar of the sample data.
void SetFirstDay() {
    const ui::HWND picker = FindDescendant(g_probe.sheet, kFirstDayPicker);
    g_probe.lines << "first day picker " << (picker ? 1 : 0) << "\n";
    ui::SYSTEMTIME day;
    day.wYear = 2000;
    day.wMonth = 1;
    day.wDay = 1;
    if (picker) ui::SendMessage(picker, ui::DTM_SETSYSTEMTIME, ui::GDT_VALID, ui::PackPtr(&day));
}

// The message boxes go into the report here, in the order they appeared, before the hooks are
// taken off.
void Finish() {
    g_probe.step = Step::kDone;
    for (const std::string& box : g_probe.boxes) g_probe.lines << "box " << box << "\n";
    ui::test::SetMessageBoxHook(nullptr);
    ui::test::SetCommonDialogHook(nullptr);
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

void SendDrag(ui::WPARAM kind, ui::LPARAM record) {
    ui::SendMessage(g_probe.sheet, shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData), kind, record);
    ui::test::PumpUntilIdle(200);
}

// An unknown code is noted in the report and skipped, and the walk goes on with the remaining
// ones.
void AddInstrument(const char* code) {
    const StockUserInfo* stock = FindStockByCode(code, 0, kFindByCode, false);
    if (stock == nullptr) {
        g_probe.lines << "no instrument " << code << "\n";
        return;
    }
    // Stands in for a choice made in the keyboard wizard. It stays alive until SendDrag returns,
    // and so through its pumping.
    WizardResultData chosen;
    chosen.kind = 0;
    chosen.code = stock->codeInfo;
    SendDrag(kDragWizardChoice, ui::PackPtr(&chosen));
}

// Walks the pages: the formula, the buy and exit rules as they are, the instruments, and the
// settings report; `instruments` are added on the model page.
void WalkPages(const std::vector<const char*>& instruments, const std::string& tag) {
    shell::CApiCompile* binding = shell::GetApiCompile();
    CExpression* formula = binding ? binding->QXFindExpression(kFormula) : nullptr;
    g_probe.lines << "formula " << (formula ? 1 : 0) << "\n";
    SendDrag(kDragFoundFormula, ui::PackPtr(formula));
    Picture(g_probe.sheet, tag + ".formula");
    for (const char* page : {"buy", "sell", "model"}) {
        // The loop names the page that the next press leads to. Before the press to "sell" the buy
        // page is still the one shown, and its date picker is the one to set.
        if (std::string(page) == "sell") SetFirstDay();
        Press(g_probe.sheet, kNext);
        g_probe.lines << "caption " << TextOf(g_probe.sheet) << "\n";
        Picture(g_probe.sheet, tag + "." + page);
    }
    for (const char* code : instruments) AddInstrument(code);
    Picture(g_probe.sheet, tag + ".instruments");
    Press(g_probe.sheet, kNext);
    g_probe.lines << "caption " << TextOf(g_probe.sheet) << "\n";
    g_probe.lines << "execute " << TextOf(ui::GetDlgItem(g_probe.sheet, kExecute)) << " "
                  << (ui::IsWindowEnabled(ui::GetDlgItem(g_probe.sheet, kExecute)) ? 1 : 0) << "\n";
    Picture(g_probe.sheet, tag + ".settings");
    // Only starts the run; later ticks look for its outcome through RunEnded.
    Press(g_probe.sheet, kExecute);
}

// The run has ended when the result window shows or a failure was reported.
bool RunEnded(const std::string& tag, size_t boxesBefore) {
    const ui::HWND result = FindTopLevel("评测结果");
    if (result != 0 && ui::IsWindowVisible(result)) {
        g_probe.lines << tag << " result " << TextOf(result) << "\n";
        Picture(result, tag + ".result");
        const std::string saved = g_probe.report + "." + tag + ".exh";
        // Removes the file of an earlier run, so that finding it after the save proves that this
        // run wrote it. With the report "out.txt" and the tag "single" the name is
        // "out.txt.single.exh".
        base::File::Remove(base::WinPath(saved));
        // The path is captured by value because the hook stays set after this function returns,
        // until the next run replaces it or Finish removes it.
        ui::test::SetCommonDialogHook([saved](ui::test::CommonDialogCall& call) {
            call.paths = {saved};
            return true;
        });
        Press(result, kResultSave);
        g_probe.lines << tag << " saved " << (base::PathExists(base::WinPath(saved)) ? 1 : 0) << "\n";
        Press(result, kResultClose);
        return true;
    }
    if (g_probe.boxes.size() > boxesBefore) {
        g_probe.lines << tag << " failed\n";
        return true;
    }
    return ++g_probe.waitTicks > 150;
}

size_t g_boxesBefore = 0;

void OpenSheet(ui::HWND main, ui::UINT, std::uintptr_t, std::uint32_t) {
    // Stopped before the modal call, whose message loop would otherwise deliver this timer again
    // and open a second sheet.
    ui::KillTimer(main, kOpenTimer);
    g_probe.opened = true;
    OpenExpressParam request(kOpenBacktestSheet);
    // Modal: returns once the sheet has closed.
    shell::CallOpenExpress(ui::SW_SHOW, &request);
    g_probe.lines << "sheet closed\n";
    // After a timeout RunStep has already finished the probe from inside the modal loop, and it
    // must not be finished twice.
    if (g_probe.step != Step::kDone) Finish();
}

void RunStep(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t);

// The steps pump messages, so the timer comes back inside a step: it waits for the step's end.
void Tick(ui::HWND hwnd, ui::UINT message, std::uintptr_t id, std::uint32_t time) {
    static bool busy = false;
    // A tick that arrives during a step is dropped and not counted, so the 300 ticks of the limit
    // are steps really entered, and a run with much pumping lasts longer than 60 s.
    if (busy) return;
    busy = true;
    RunStep(hwnd, message, id, time);
    busy = false;
}

void RunStep(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    if (++g_probe.ticks > kGiveUpTicks && g_probe.step != Step::kDone) {
        g_probe.lines << "gave up at step " << int(g_probe.step) << "\n";
        if (g_probe.sheet) Press(g_probe.sheet, kClose);
        Finish();
        return;
    }
    switch (g_probe.step) {
        case Step::kWaitOnline:
            if (!Online()) return;
            g_probe.step = Step::kWaitSheet;
            // The sheet gets its own timer because it is modal: opened from here, it would keep
            // Tick busy until it closed, and no step could ever operate it.
            ui::SetTimer(g_probe.main, kOpenTimer, 10, &OpenSheet);
            return;
        case Step::kWaitSheet:
            g_probe.sheet = FindTopLevel("系统评测");
            if (g_probe.sheet == 0) return;
            g_probe.lines << "sheet " << TextOf(g_probe.sheet) << "\n";
            g_probe.step = Step::kWalkPages;
            return;
        case Step::kWalkPages:
            // Taken before the walk, so a box raised while the pages are being filled in counts as
            // a failure of this run too.
            g_boxesBefore = g_probe.boxes.size();
            g_probe.waitTicks = 0;
            WalkPages({kBlock[0]}, "single");
            g_probe.step = Step::kWaitFirstRun;
            return;
        case Step::kWaitFirstRun:
            if (!RunEnded("single", g_boxesBefore)) return;
            g_probe.step = Step::kSecondRun;
            return;
        case Step::kSecondRun:
            // Back to the first page by the tab strip's Back moves, then a block of three.
            for (int i = 0; i < 4; ++i) Press(g_probe.sheet, kBack);
            g_boxesBefore = g_probe.boxes.size();
            g_probe.waitTicks = 0;
            // The instrument of the first run is not added again; the two sent here are meant to
            // join it on the model page.
            WalkPages({kBlock[1], kBlock[2]}, "block");
            g_probe.step = Step::kWaitSecondRun;
            return;
        case Step::kWaitSecondRun:
            if (!RunEnded("block", g_boxesBefore)) return;
            // Nothing is left to do in the ticks after this: closing the sheet lets OpenSheet
            // return from its modal call and finish the probe. If the sheet stays open, the tick
            // limit ends the run.
            g_probe.step = Step::kClosing;
            Press(g_probe.sheet, kClose);
            return;
        case Step::kClosing:
        case Step::kDone:
            return;
    }
}

}  // namespace

void StartBacktestWizardProbe(ui::HWND mainFrame, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.report = report;
    // Records each box and answers it at once. The low four bits of the type hold the button set:
    // a yes/no box with a question icon, 0x24, gives 4, which is MB_YESNO, and is answered with
    // Yes. Other boxes get OK.
    ui::test::SetMessageBoxHook([](const ui::test::MessageBoxCall& call) {
        g_probe.boxes.push_back(call.caption + "|" + call.text);
        return (call.type & 0xF) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
    });
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
