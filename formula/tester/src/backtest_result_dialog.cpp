/*
 * Shows the results of a backtest in a window that is hidden rather than destroyed when the user
 * closes it, so later runs reuse it. Attach must come first, because it binds the engine and
 * builds the tabs and the result view; ShowRun then picks a run and brings the window up. Tab
 * changes, clicks in the instrument list and the public selectors all end in ShowCurrentTab, which
 * reads the tab and the selected row back from the controls and fills the matching pane from the
 * engine. Layout decides which panes are visible and where they sit. The owner's pointer to the
 * window is cleared as soon as the window is gone.
 */
#include "formula_tester/backtest_result_dialog.h"

#include <mutex>

#include "common/ui/dialog_head.h"
#include "formula/expression.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_tester/backtest_engine.h"
#include "formula_tester/saved_backtest.h"
#include "ui/commctrl.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

constexpr int kMargin = 6;   // from the right edge
constexpr int kBottom = 5;   // from the bottom edge

DialogTemplate ResultTemplate() {
    using D = CDlgSingleExchCalcResult;
    DialogTemplate t = DialogHead(D::kTemplateId, "评测结果",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                      WS_MAXIMIZEBOX | DS_CENTER,
                                  370, 212, "MS Shell Dlg", 8);
    t.items.push_back(Control("", D::kIdTabs, WC_TABCONTROL, WS_TABSTOP, 4, 3, 250, 14));
    t.items.push_back(PushButton("保存结果", D::kIdSave, 258, 3, 52, 14));
    t.items.push_back(PushButton("关闭窗口", D::kIdClose, 313, 3, 52, 14));
    t.items.push_back(Control("", D::kIdDeals, WC_LISTVIEW,
                              LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 4, 20, 361, 140));
    t.items.push_back(Control("", D::kIdInstruments, WC_LISTVIEW,
                              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 4,
                              163, 361, 45));
    return t;
}

const char* const kPageNames[] = {"摘要", "详细", "明细", "设定", "提示"};

}  // namespace

void RegisterBacktestResultTemplate() {
    // The template is added once per process however many result windows are built, even if
    // threads race here.
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), ResultTemplate()); });
}

// The template has to be registered before Create looks it up, and the library's resource scope
// must still be open during that call. OnInitDialog runs inside Create, so the controls are bound
// by the time the constructor returns.
CDlgSingleExchCalcResult::CDlgSingleExchCalcResult(Window* parent, CDlgSingleExchCalcResult** ownerSlot)
    : ownerSlot_(ownerSlot) {
    RegisterBacktestResultTemplate();
    ResourceScope resources(LibraryResources());
    Create(kTemplateId, parent);
}

CDlgSingleExchCalcResult::~CDlgSingleExchCalcResult() {
    // The slot is cleared only while it still points here, so an old object that dies after a
    // successor was stored does not wipe the successor's pointer.
    if (ownerSlot_ && *ownerSlot_ == this) *ownerSlot_ = nullptr;
    if (GetSafeHwnd() != 0) DestroyWindow();
}

bool CDlgSingleExchCalcResult::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    tabs_.SubclassDlgItem(kIdTabs, this);
    deals_.SubclassDlgItem(kIdDeals, this);
    instruments_.SubclassDlgItem(kIdInstruments, this);
    // The deal list's place in the template is kept in client coordinates, since Layout uses its
    // left and top as the fixed corner of the main pane at any window size. The instrument list
    // needs only its height, so its rectangle is never converted.
    deals_.GetWindowRect(&dealsTemplateRect_);
    ScreenToClient(&dealsTemplateRect_);
    Rect r;
    instruments_.GetWindowRect(&r);
    instrumentsHeight_ = r.Height();
    return true;
}

// Returns 0 once bound, or -1 when neither the argument nor the current engine gives one. Tabs and
// view are created only if absent, so a repeated call does not duplicate them.
int CDlgSingleExchCalcResult::Attach(CExchCalcMain* engine, int64_t run) {
    if (tabs_.GetItemCount() == 0)
        for (int i = 0; i < 5; ++i) tabs_.InsertItem(i, kPageNames[i]);
    engine_ = engine ? engine : GetCurrentBacktestEngine();
    if (!engine_) return -1;
    if (DealFlowList* flows = engine_->FindFlows(-1)) FillDealList(&deals_, *flows, -1, engine_->GetImageList());
    if (TCaclOneStockResult* summary = engine_->FindSummary(-1))
        FillResultList(&instruments_, summary, engine_->GetImageList());
    instruments_.SetExtendedStyle(instruments_.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    if (!view_.GetSafeHwnd()) {
        view_.Create(this, kIdResultView);
        view_.EnableTips();
    }
    // run_ must be set before ShowCurrentTab, which queries the engine with it.
    run_ = run;
    Layout();
    ShowCurrentTab();
    return 0;
}

void CDlgSingleExchCalcResult::ShowRun(int64_t runIndex) {
    // The run is remembered before the checks, so it is kept even when there is no engine or the
    // engine has no such run; in those cases the caption, lists and visibility stay as they were.
    run_ = runIndex;
    if (!engine_) return;
    TExchCaclResult* run = engine_->FindRun(runIndex);
    if (!run) return;
    const CExpression* f = engine_->GetExp().formula;
    const std::string caption = GetFormulaKindText(f ? f->GetKind() : 0) + "-" +
                                (f ? f->GetName() : std::string()) + run->GetLabel() + "-" + "评测结果";
    SetWindowText(caption.c_str());
    tabs_.SetCurSel(kPageSummary);
    FillResultList(&instruments_, run->summary.get(), engine_->GetImageList());
    // Refilling the list leaves the row to be chosen again. Selecting row 0 makes ShowCurrentTab
    // compute record -1, so each run opens on the totals.
    instruments_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ShowCurrentTab();
    ShowWindow(SW_SHOW);
}

void CDlgSingleExchCalcResult::SelectPage(Page page) {
    tabs_.SetCurSel(int(page));
    ShowCurrentTab();
}

void CDlgSingleExchCalcResult::SelectInstrumentRow(int row) {
    // The state mask is limited to LVIS_SELECTED, so focus is left alone. A row outside the list
    // matches nothing and simply clears the selection.
    for (int i = 0; i < instruments_.GetItemCount(); ++i)
        instruments_.SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    ShowCurrentTab();
}

void CDlgSingleExchCalcResult::ShowCurrentTab() {
    if (!engine_) return;
    // Row 0 stands for all instruments.
    const int record = instruments_.GetNextItem(-1, LVNI_SELECTED) - 1;
    switch (tabs_.GetCurSel()) {
        case kPageSummary: view_.ShowResult(engine_, record, run_, true); break;
        case kPageDetails: view_.ShowResult(engine_, record, run_, false); break;
        case kPageDeals:
            if (DealFlowList* flows = engine_->FindFlows(run_)) FillDealList(&deals_, *flows, record, engine_->GetImageList());
            break;
        case kPageSettings: view_.ShowSettings(engine_, 0, run_, nullptr); break;
        case kPageNotice: view_.ShowNotice(); break;
        default: break;
    }
    Layout();
}

void CDlgSingleExchCalcResult::Layout() {
    // WM_SIZE can arrive before OnInitDialog has bound the deal list, and there is nothing to
    // place until then.
    if (!GetSafeHwnd() || !deals_.GetSafeHwnd()) return;
    Rect client;
    GetClientRect(&client);
    Rect main(dealsTemplateRect_.left, dealsTemplateRect_.top, client.right - kMargin, client.bottom - kBottom);
    // With a single instrument the lower list would only repeat the total, so it is hidden and the
    // main pane takes its space.
    const bool several = engine_ && engine_->GetInstrumentCount() >= 2;
    if (several) {
        // The list keeps its template height and sticks to the bottom edge. In a client area 400
        // high with a list height of 90, it spans 305 to 395 and the main pane ends at 300.
        const Rect list(main.left, client.bottom - kBottom - instrumentsHeight_, client.right - kMargin,
                        client.bottom - kBottom);
        instruments_.MoveWindow(list);
        instruments_.ShowWindow(SW_SHOW);
        main.bottom = list.top - kBottom;
    } else {
        instruments_.ShowWindow(SW_HIDE);
    }
    const bool dealsPage = tabs_.GetCurSel() == kPageDeals;
    // The deal list and the result view share one rectangle, so exactly one of them may be
    // visible; the current tab decides which.
    deals_.MoveWindow(main);
    deals_.ShowWindow(dealsPage ? SW_SHOW : SW_HIDE);
    if (view_.GetSafeHwnd()) {
        view_.MoveWindow(main);
        view_.ShowWindow(dealsPage ? SW_HIDE : SW_SHOW);
    }
}

bool CDlgSingleExchCalcResult::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case kIdSave:
            if (engine_) SaveBacktest(engine_, this);
            return true;
        case kIdClose:
            Hide();
            return true;
        default: return CTavBaseDialog::OnCommand(wParam, lParam);
    }
}

bool CDlgSingleExchCalcResult::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = UnpackPtr<const NMHDR>(lParam);
    if (header) {
        if (header->idFrom == kIdTabs && header->code == TCN_SELCHANGE) {
            ShowCurrentTab();
            return true;
        }
        // A zero result lets the tab control go ahead with the change; the content follows on
        // TCN_SELCHANGE, when the new tab is already current.
        if (header->idFrom == kIdTabs && header->code == TCN_SELCHANGING) {
            *result = 0;
            return true;
        }
        if (header->idFrom == kIdInstruments && header->code == NM_CLICK) {
            ShowCurrentTab();
            return true;
        }
        // Header clicks are swallowed without sorting. The row number is used to derive the
        // record, so the rows have to stay in the order they were filled.
        if (header->idFrom == kIdInstruments && header->code == LVN_COLUMNCLICK) {
            *result = 0;
            return true;
        }
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, result);
}

void CDlgSingleExchCalcResult::Hide() {
    ShowWindow(SW_HIDE);
    if (Window* parent = GetParent()) parent->SetFocus();
}

// Closing only hides: the window keeps its content for the next run shown.
void CDlgSingleExchCalcResult::OnCancel() { Hide(); }
void CDlgSingleExchCalcResult::OnOK() { Hide(); }

LRESULT CDlgSingleExchCalcResult::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        // The base class handles the new size first, then the panes are fitted to the resulting
        // client area.
        const LRESULT r = CTavBaseDialog::WindowProc(message, wParam, lParam);
        Layout();
        return r;
    }
    // Returning without the base class keeps default handling from destroying the window.
    if (message == WM_CLOSE) {
        Hide();
        return 0;
    }
    // This covers destruction that does not start in the destructor, such as the sheet calling
    // DestroyWindow. The owner then sees a null pointer and builds a new window next time.
    if (message == WM_NCDESTROY && ownerSlot_ && *ownerSlot_ == this) *ownerSlot_ = nullptr;
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}
