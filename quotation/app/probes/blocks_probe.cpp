/*
 * Drives the block dialogs from a 200 ms timer. Tick is a state machine that does at most one step
 * per call and then returns, so that the dialogs and the main frame can handle what it posted. A
 * step that needs a window looks for it on every tick until it appears or has gone. All state
 * lives in g_probe: the current step, the tick count, the two instruments to add and the report
 * lines, which are gathered in memory and handed to probe::Finish when the run ends or stalls.
 */
#include "blocks_probe.h"

#include <cstring>
#include <sstream>

#include "base/file.h"
#include "base/text.h"
#include "dialogs/choice_list.h"
#include "base/path.h"
#include "chart/block_files.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "dialogs/block_dialog_host.h"
#include "dialogs/block_dialog_ids.h"
#include "dialogs/block_manager.h"
#include "dialogs/block_store.h"
#include "dialogs/stock_selection_dialog.h"
#include "frame/child_frame.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/page_table_window.h"
#include "pages/page_template.h"
#include "pages/table_window.h"
#include "probe_report.h"
#include "shell/main_frame.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E5A;
// Covers the whole run, since ticks is not set back between steps: going on line and working all
// the dialogs share the 200 ticks of 200 ms.
constexpr int kGiveUpTicks = 200;  // 40 s
constexpr const char* kProbeBlock = "探针板块";
constexpr int32_t kKindOwnBlockList = 130;
constexpr int32_t kUserBlockSource = 0x8300;

// The number of the step goes into the report when the run gives up, counted from 0: a manager
// that does not appear is reported as step 1, a name dialog that does not appear as step 2. Moving
// an entry changes these numbers.
enum class Step {
    kWaitOnline,
    kOpenManager,
    kNewBlock,
    kNameBlock,
    kCloseManager,
    kShowBlock,
    kReopenManager,
    kCloseAgain,
    kCountAgain,
    kOpenSelection,
    kCloseSelection,
    kDone
};

struct Probe {
    ui::HWND main = 0;
    std::string report;
    Step step = Step::kWaitOnline;
    int ticks = 0;
    int onlineTicks = 0;
    std::ostringstream lines;
    // Borrowed from the bourse's list, not owned. kWaitOnline goes on only when it holds two, so
    // later steps use gold[0] and gold[1] without a check.
    std::vector<StockUserInfo*> gold;
};
Probe g_probe;

// True once the quote server is connected, the bourses hold instruments and a page frame exists,
// and that on more than ten calls: the 11th such tick passes, about two seconds after the first. A
// failing tick in between does not set the count back. The call itself counts, so make it once per
// tick.
bool Online() {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return false;
    int instruments = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) { instruments += bourse.GetStockCount(); });
    if (instruments == 0 || CQXChildFrame::AllPageFrames().empty()) return false;
    return ++g_probe.onlineTicks > 10;
}

CQXChildFrame* ActiveFrame() { return dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame()); }

// The visible top-level dialog that has the control, as its object.
template <typename Dialog>
Dialog* FindDialog(int control) {
    // The control id tells the dialogs apart. The cast passes over a window that has the same id
    // but another class, and the search goes on.
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, control))
            if (auto* d = dynamic_cast<Dialog*>(ui::Window::FromHandlePermanent(h))) return d;
    return nullptr;
}

// Gives the bare handle, 0 when no such dialog is visible: kNewBlock waits for it to appear,
// kNameBlock for it to go.
ui::HWND FindNameDialog() {
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, kIdNewName)) return h;
    return 0;
}

void Picture(ui::HWND window, const std::string& name) {
    // Lets a window that has just opened paint itself before it is rendered.
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderTopLevelWindow(window), g_probe.report + "." + name + ".png");
}

// The rows of the quote table that the active page shows, -1 without one.
int ShownRows() {
    auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    CViewCutPage* page = frame ? frame->GetPagePane() : nullptr;
    CQXGridTable* table = nullptr;
    // The grid is in the page's table window or in a quote table cell; the cell is asked only when
    // the window gives no grid.
    if (page) {
        if (CTableBaseWnd* window = page->GetPageTableWindow()) table = window->GetGrid();
        if (!table)
            if (auto* cell = dynamic_cast<PageQuoteTable*>(page->GetTable())) table = cell->Table();
    }
    if (!table) return -1;
    int rows = 0;
    // Rows without an instrument do not count, so a table with no instruments gives 0, which stays
    // distinct from the -1 for no table.
    for (StockUserInfo* s : table->RowStocks()) rows += s ? 1 : 0;
    return rows;
}

// Each code ends in a semicolon: two members A and B give "A;B;", an empty block gives an empty
// text.
std::string Members() {
    std::vector<CodeInfo> keys;
    ReadBlockMembers(kProbeBlock, &keys);
    std::string text;
    for (const CodeInfo& k : keys) text += k.GetCode() + ";";
    return text;
}

// Looks for an entry named after the block in bourse 0x1400 and stops at the first match; without
// that bourse the answer is false. The block name is cut to 16 before the comparison, so a longer
// one would be matched by its shortened form.
bool BlockInstrumentListed() {
    bool found = false;
    if (CQXBourseInfo* blocks = GetBourseInfo(0x1400))
        for (int i = 0; i < blocks->GetStockCount() && !found; ++i)
            if (StockUserInfo* s = blocks->GetStockAt(i)) found = s->GetName() == base::TruncateText(kProbeBlock, 16);
    return found;
}

// The message carries the address of the local result, so it must be sent and not posted: the
// object is gone once this returns. It names only the instrument, not the block, so the manager
// must have the wanted block chosen beforehand.
void AddByWizard(CDlgBlockManager* manager, StockUserInfo* stock) {
    WizardResultData result;
    result.SetCode(&stock->codeInfo);
    manager->SendMessage(CompileDragDataMessage(), 0x1000, ui::PackPtr(&result));
}

void Finish() {
    // Set first, so that a tick arriving later neither acts nor gives up a second time.
    g_probe.step = Step::kDone;
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    if (++g_probe.ticks > kGiveUpTicks && g_probe.step != Step::kDone) {
        g_probe.lines << "gave up at step " << int(g_probe.step) << "\n";
        return Finish();
    }
    switch (g_probe.step) {
        case Step::kWaitOnline:
            if (!Online()) return;
            // Takes the first two instruments of this bourse. With fewer, or without an active
            // page frame, the run ends with no lines written.
            if (CQXBourseInfo* gold = GetBourseInfo(0x6100))
                for (int i = 0; i < gold->GetStockCount() && g_probe.gold.size() < 2; ++i)
                    if (StockUserInfo* s = gold->GetStockAt(i)) g_probe.gold.push_back(s);
            if (g_probe.gold.size() < 2 || !ActiveFrame()) return Finish();
            g_probe.step = Step::kOpenManager;
            // Posted, so this tick returns before the manager opens and later ticks can find it.
            ActiveFrame()->PostMessage(ui::WM_COMMAND, kCmdSetOwnBlocks, 0);
            return;
        case Step::kOpenManager: {
            auto* manager = FindDialog<CDlgBlockManager>(kIdBlockList);
            if (!manager) return;
            g_probe.lines << "manager " << manager->GetWindowText() << " blocks "
                          << manager->BlockList().GetItemCount() << "\n";
            Picture(manager->GetSafeHwnd(), "manager");
            g_probe.step = Step::kNewBlock;
            manager->PostMessage(ui::WM_COMMAND, kIdNewBlock, 0);
            return;
        }
        case Step::kNewBlock: {
            const ui::HWND name = FindNameDialog();
            if (!name) return;
            Picture(name, "name");
            ui::SetDlgItemText(name, kIdNewName, kProbeBlock);
            g_probe.step = Step::kNameBlock;
            // The field is filled at once while OK waits in the queue, so the name is in place
            // when the dialog handles OK.
            ui::PostMessage(name, ui::WM_COMMAND, ui::IDOK, 0);
            return;
        }
        case Step::kNameBlock: {
            if (FindNameDialog()) return;
            auto* manager = FindDialog<CDlgBlockManager>(kIdBlockList);
            if (!manager) return;
            // The marked row is noted before the instrument is added. No row is chosen from here,
            // so this line shows which block the manager had marked after making the new one.
            g_probe.lines << "made " << (BlockFileExists(kProbeBlock) ? "yes" : "no") << " marked "
                          << manager->BlockList().MarkedText() << "\n";
            AddByWizard(manager, g_probe.gold[0]);
            g_probe.lines << "first " << Members() << " listed " << manager->InstrumentList().GetItemCount()
                          << "\n";
            Picture(manager->GetSafeHwnd(), "added");
            g_probe.step = Step::kCloseManager;
            manager->PostMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
            return;
        }
        case Step::kCloseManager: {
            if (FindDialog<CDlgBlockManager>(kIdBlockList)) return;
            g_probe.lines << "block instrument " << (BlockInstrumentListed() ? "yes" : "no") << "\n";
            // The page shows the block's quote table, as the keyboard wizard's block choice
            // makes it.
            if (auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame()))
                if (CViewCutPage* page = frame->GetPagePane()) {
                    StockSourceItem source;
                    source.word = kKindOwnBlockList;
                    source.kind = kUserBlockSource;
                    std::strncpy(source.name, kProbeBlock, sizeof source.name - 1);
                    // Read before ClearPage and passed on to ShowTable, so that the block's table
                    // is asked for with the view the page had until now.
                    const uint32_t viewType = page->GetViewType();
                    const std::string viewClass = page->GetHostedClass();
                    page->ClearPage();
                    g_probe.lines << "block table " << (page->ShowTable(viewType, source, viewClass) ? "yes" : "no")
                                  << "\n";
                    page->RequestData();
                }
            g_probe.step = Step::kShowBlock;
            return;
        }
        case Step::kShowBlock:
            // Counted one tick or more after the table was asked for. The block has been given one
            // instrument by now, so a table that follows it reads 1; -1 means no table was found.
            g_probe.lines << "shown " << ShownRows() << "\n";
            Picture(g_probe.main, "block_table");
            g_probe.step = Step::kReopenManager;
            if (CQXChildFrame* frame = ActiveFrame()) frame->PostMessage(ui::WM_COMMAND, kCmdSetOwnBlocks, 0);
            return;
        case Step::kReopenManager: {
            auto* manager = FindDialog<CDlgBlockManager>(kIdBlockList);
            if (!manager) return;
            const int row = manager->BlockList().FindRowNoCase(kProbeBlock);
            // Without the row there is no block to choose for the second instrument, so the
            // manager is closed and the run ends here.
            if (row < 0) {
                g_probe.lines << "block row missing\n";
                manager->PostMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
                return Finish();
            }
            // Selection state, selection mark and ReportChoice all come before AddByWizard,
            // because the wizard result does not say which block it is for.
            manager->BlockList().SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                                              ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
            manager->BlockList().SetSelectionMark(row);
            manager->BlockList().ReportChoice(row);
            AddByWizard(manager, g_probe.gold[1]);
            g_probe.lines << "second " << Members() << "\n";
            g_probe.lines << "file " << BlockFilePath(kProbeBlock) << "\n";
            g_probe.step = Step::kCloseAgain;
            manager->PostMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
            return;
        }
        case Step::kCloseAgain:
            if (FindDialog<CDlgBlockManager>(kIdBlockList)) return;
            // The count is left to the next tick, which gives the main frame time to handle its
            // messages after the manager has closed.
            g_probe.step = Step::kCountAgain;
            return;
        case Step::kCountAgain:
            // The open table of the block shows the new member without being opened again.
            g_probe.lines << "shown again " << ShownRows() << "\n";
            Picture(g_probe.main, "block_table_again");
            g_probe.step = Step::kOpenSelection;
            if (CQXChildFrame* frame = ActiveFrame()) frame->PostMessage(ui::WM_COMMAND, kCmdSelectInstrument, 0);
            return;
        case Step::kOpenSelection: {
            auto* selection = FindDialog<CDlgSelStock>(kIdSelectTabs);
            if (!selection) return;
            g_probe.lines << "selection " << selection->GetWindowText() << " classes "
                          << selection->ClassList().GetItemCount() << " instruments "
                          << selection->InstrumentList().GetItemCount() << "\n";
            Picture(selection->GetSafeHwnd(), "selection");
            g_probe.step = Step::kCloseSelection;
            selection->PostMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
            return;
        }
        case Step::kCloseSelection:
            if (FindDialog<CDlgSelStock>(kIdSelectTabs)) return;
            return Finish();
        case Step::kDone:
            return;
    }
}

}  // namespace

// Returns at once; the work is done on the timer. The step and tick count are not set back here,
// so this is meant to be called once per process.
void StartBlocksProbe(ui::HWND mainFrame, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
