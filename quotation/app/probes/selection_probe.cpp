/*
 * Tick waits for data and then makes two selection runs, one per timer tick. RunSelection blocks
 * in the modal dialog, so it first starts a second timer whose callback, Drive, finds the dialog,
 * picks a condition in its tree and confirms or cancels it. When the dialog has closed,
 * RunSelection reads the block file back through BlockCodes and lists what the first page shows.
 * The global probe tells Drive which run is on and gathers the report text until Finish writes it.
 */
#include "selection_probe.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "base/file.h"
#include "base/path.h"
#include "common/app_directory.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "frame/child_frame.h"
#include "probe_report.h"
#include "shell/formula_binding.h"
#include "ui/commctrl.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E61;
constexpr std::uintptr_t kDriveTimer = 0x7E62;
constexpr uint16_t kOpenConditionSelection = 0x900;
constexpr int kIdChooser = 1080;
constexpr int kIdOperator = 1465;
constexpr int kIdFirstValue = 1258;
constexpr int kGiveUpTicks = 150;  // 30 s
constexpr char kDialogTitle[] = "筛选品种";
constexpr char kResultBlock[] = "条件选股.blk";

// The order matters to readers of the report: a run that gives up writes the step as its number,
// so 0 is kWaitOnline.
enum class Step { kWaitOnline, kFormulaRun, kCombinedRun, kDone };

struct Probe {
    ui::HWND main = 0;
    std::string combined;
    std::string report;
    Step step = Step::kWaitOnline;
    int ticks = 0;
    int onlineTicks = 0;
    // Set while Tick is working, since the dialog's loop and the pumps can deliver the timer
    // again.
    bool busy = false;
    int run = 0;  // 1 formula, 2 combined
    std::ostringstream lines;
};
Probe g_probe;

// Each check that finds the connection, instruments and a page adds one to the count, and the
// eleventh returns true. Failed checks in between do not set it back.
bool Online() {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return false;
    int instruments = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) { instruments += bourse.GetStockCount(); });
    if (instruments == 0 || CQXChildFrame::AllPageFrames().empty()) return false;
    return ++g_probe.onlineTicks > 10;
}

// The title must match exactly, and a hidden window does not count. Gives 0 until the dialog is
// up.
ui::HWND FindDialog() {
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetWindowText(h) == kDialogTitle) return h;
    return 0;
}

// The buffer starts zeroed, so an item that yields no text gives an empty string. Longer texts are
// cut to fit 256 bytes with the terminator.
std::string ItemText(ui::HWND tree, ui::HTREEITEM item) {
    char text[256] = {};
    ui::TVITEM tv;
    tv.mask = ui::TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    ui::SendMessage(tree, ui::TVM_GETITEM, 0, ui::PackPtr(&tv));
    return text;
}

// The first item below `parent` (depth first) whose text starts with `text`.
ui::HTREEITEM FindItem(ui::HWND tree, ui::HTREEITEM parent, const std::string& text) {
    // A null parent starts at the tree's root items.
    ui::HTREEITEM item = ui::HTREEITEM(ui::SendMessage(tree, ui::TVM_GETNEXTITEM, parent ? ui::TVGN_CHILD : ui::TVGN_ROOT,
                                                       ui::PackPtr(parent)));
    for (; item; item = ui::HTREEITEM(ui::SendMessage(tree, ui::TVM_GETNEXTITEM, ui::TVGN_NEXT, ui::PackPtr(item)))) {
        const std::string shown = ItemText(tree, item);
        // A formula shows as "name-description".
        if (shown == text || shown.rfind(text + "-", 0) == 0) return item;
        // An item's children are searched before its next sibling, so the first match in display
        // order wins.
        if (ui::HTREEITEM below = FindItem(tree, item, text)) return below;
    }
    return nullptr;
}

// Runs inside the dialog's modal loop: chooses the run's condition and presses "执行选股&Z".
void Drive(ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
    const ui::HWND dialog = FindDialog();
    if (!dialog) return;
    // As in Win32, a timer set without a window gets its id from the system, so the id passed in
    // is the one to stop. It stops before the pumping below can enter Drive again.
    ui::KillTimer(0, id);
    const ui::HWND chooser = ui::GetDlgItem(dialog, kIdChooser);
    const ui::HWND tree = chooser ? ui::GetWindow(chooser, ui::GW_CHILD) : 0;
    ui::HTREEITEM item = tree ? FindItem(tree, nullptr, g_probe.run == 1 ? "MA" : g_probe.combined) : nullptr;
    g_probe.lines << "chosen" << g_probe.run << " " << (item ? ItemText(tree, item) : std::string("-")) << "\n";
    if (!item) {
        // Without the condition the dialog is cancelled; left open, it would hold RunSelection,
        // and Tick with it, for good. Posting lets this callback return first.
        ui::PostMessage(dialog, ui::WM_COMMAND, ui::IDCANCEL, 0);
        return;
    }
    ui::SendMessage(tree, ui::TVM_SELECTITEM, ui::TVGN_CARET, ui::PackPtr(item));
    ui::test::PumpUntilIdle(200);
    // The formula run also needs a comparison: the first operator in the list, against the value
    // 0. The combined condition is taken as saved.
    if (g_probe.run == 1) {
        ui::SendMessage(ui::GetDlgItem(dialog, kIdOperator), ui::CB_SETCURSEL, 0, 0);
        ui::Window::FromHandle(ui::GetDlgItem(dialog, kIdFirstValue))->SetWindowText("0");
    }
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(dialog), g_probe.report + "_" + std::to_string(g_probe.run) + ".png");
    ui::SendMessage(dialog, ui::WM_COMMAND, ui::IDOK, 0);
}

// The file's first four bytes as a number, then the code of each CodeInfo record after them,
// parted by spaces. With no bytes read the result is "0".
std::string BlockCodes() {
    std::string bytes;
    base::ReadWholeFile(GetAppSubDirectory(kSubDirBlock) + kResultBlock, &bytes);
    std::string codes;
    int32_t magic = 0;
    if (bytes.size() >= 4) std::memcpy(&magic, bytes.data(), 4);
    codes = std::to_string(magic);
    // The bound admits whole records only, so a cut-off record at the end is left out.
    for (size_t at = 4; at + sizeof(CodeInfo) <= bytes.size(); at += sizeof(CodeInfo)) {
        CodeInfo code;
        std::memcpy(&code, bytes.data() + at, sizeof code);
        codes += " " + code.GetCode();
    }
    return codes;
}

// One run: the dialog opens modally and closes itself once its run found hits.
void RunSelection(int run) {
    g_probe.run = run;
    // The old block goes first, so that codes read back below cannot come from an earlier run.
    base::File::Remove(GetAppSubDirectory(kSubDirBlock) + kResultBlock);
    // Set before the dialog opens, because the call that opens it does not return until it closes.
    ui::SetTimer(0, kDriveTimer, 100, &Drive);
    void* running = nullptr;
    OpenExpressParam request(kOpenConditionSelection);
    request.object = &running;
    shell::CallOpenExpress(ui::SW_SHOW, &request);
    ui::test::PumpUntilIdle(300);
    g_probe.lines << "block" << run << " " << BlockCodes() << "\n";
    std::vector<StockUserInfo*> shown;
    if (!CQXChildFrame::AllPageFrames().empty())
        CQXChildFrame::AllPageFrames().front()->CollectViewRequests(&shown, -1, nullptr, nullptr);
    g_probe.lines << "page" << run;
    for (const StockUserInfo* s : shown) g_probe.lines << " " << s->GetCode();
    g_probe.lines << "\n";
}

void Finish() {
    g_probe.step = Step::kDone;
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    // Ticks that arrive during a run are not counted, so time spent in the dialog does not use up
    // the limit.
    if (g_probe.busy || g_probe.step == Step::kDone) return;
    if (++g_probe.ticks > kGiveUpTicks) {
        g_probe.lines << "gave up at step " << int(g_probe.step) << "\n";
        return Finish();
    }
    g_probe.busy = true;
    switch (g_probe.step) {
        case Step::kWaitOnline:
            if (Online()) g_probe.step = Step::kFormulaRun;
            break;
        case Step::kFormulaRun:
            RunSelection(1);
            g_probe.step = Step::kCombinedRun;
            break;
        case Step::kCombinedRun:
            RunSelection(2);
            // Finish leaves by its own return, so busy is cleared here instead of at the end.
            g_probe.busy = false;
            return Finish();
        case Step::kDone:
            break;
    }
    g_probe.busy = false;
}

}  // namespace

// The names are stored before the timer starts, as Tick and Drive read them from the global probe.
void StartSelectionProbe(ui::HWND mainFrame, const std::string& combinedName, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.combined = combinedName;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
