// Page 7121: the runs of an optimisation.
#include "formula_tester/page_run_list.h"

#include "formula_manager/formula_manager_dialog.h"
#include "formula_tester/backtest_engine.h"
#include "formula_tester/backtest_sheet.h"
#include "formula_tester/backtest_statistics.h"
#include "formula_tester/exch_param_set_dialog.h"
#include "formula_tester/tester_ids.h"
#include "ui/commctrl.h"
#include "ui/resources.h"

using namespace ui;
using namespace page7121;

namespace {

constexpr int kMaxColumns = 300;
constexpr int kLabelWidth = 100;
constexpr int kValueWidth = 60;
const char* const kValueColumns[] = {"利润率", "年回报", "胜率", "交易数", "成功率"};

// Carries the engine and the clicked column through the single LPARAM that a list comparison
// function receives.
struct SortContext {
    CExchCalcMain* engine;
    int criterion;
};

// The list control passes the item data of two rows, which are run indexes and not row numbers.
// The sign is turned round to reverse the order of CompareRuns: where it gives -1, this gives 1.
int CompareRows(LPARAM a, LPARAM b, LPARAM data) {
    const auto* context = reinterpret_cast<const SortContext*>(data);
    return -context->engine->CompareRuns(int64_t(a), int64_t(b), context->criterion);
}

}  // namespace

CWizPageUnionExchCaclResult::CWizPageUnionExchCaclResult()
    : CWizPageExchBase(kTemplatePageRunList, nullptr) {}

bool CWizPageUnionExchCaclResult::OnInitDialog() {
    CWizPageExchBase::OnInitDialog();
    list_.SubclassDlgItem(kList, this);
    SetupList();
    Refill();
    return true;
}

void CWizPageUnionExchCaclResult::OnShowPage() {
    CWizPageExchBase::OnShowPage();
    if (list_.m_hWnd) Refill();
}

bool CWizPageUnionExchCaclResult::SetupList() {
    if (!list_.m_hWnd) return false;
    list_.DeleteAllItems();
    // Column 0 is deleted over and over, since the others move down each time. The loop ends when
    // a deletion fails, or after kMaxColumns as an upper bound.
    for (int i = 0; i < kMaxColumns && list_.DeleteColumn(0); ++i) {
    }
    list_.SetImageList(GetResultImageList(), LVSIL_SMALL);
    list_.SetExtendedStyle(LVS_EX_FLATSB | LVS_EX_FULLROWSELECT);
    list_.InsertColumn(0, "参数", LVCFMT_CENTER, kLabelWidth);
    int column = 1;
    for (const char* name : kValueColumns) list_.InsertColumn(column++, name, LVCFMT_RIGHT, kValueWidth);
    return true;
}

void CWizPageUnionExchCaclResult::Refill() {
    CExchCalcMain* engine = Engine();
    if (engine == nullptr || !list_.m_hWnd) return;
    list_.DeleteAllItems();
    engine->FillRunList(&list_);
    // The mark gives OpenSelectedRun a row to fall back on while nothing is selected.
    if (list_.GetItemCount() > 0) list_.SetSelectionMark(0);
}

// The column number serves directly as the criterion for CompareRuns. The context may live on the
// stack because SortItems returns only after the sorting is done.
void CWizPageUnionExchCaclResult::SortByColumn(int column) {
    CExchCalcMain* engine = Engine();
    if (engine == nullptr) return;
    SortContext context{engine, column};
    list_.SortItems(&CompareRows, reinterpret_cast<std::uintptr_t>(&context));
}

// Needs the page to sit in a CSheetExchMain, the sheet that can show a single result.
void CWizPageUnionExchCaclResult::OpenSelectedRun() {
    auto* sheet = dynamic_cast<CSheetExchMain*>(wizard());
    if (sheet == nullptr) {
        Warn("没有统计结果!");
        return;
    }
    CExchCalcMain* engine = Engine();
    int row = list_.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) row = list_.GetSelectionMark();
    if (engine == nullptr || !IsWindowVisible() || row < 0) return;
    // The run is identified by the item data, because after a sort the row number no longer tells
    // which run it is. A run the engine does not find is ignored.
    const auto runIndex = int64_t(list_.GetItemData(row));
    if (engine->FindRun(runIndex) == nullptr) return;
    sheet->ShowSingleResult(runIndex);
}

// Edits a copy of the optimisation ranges and starts the calculation again with them. The engine
// keeps its old ranges if the dialog is cancelled or nothing was changed.
void CWizPageUnionExchCaclResult::Reoptimise() {
    CExchCalcMain* engine = Engine();
    if (engine == nullptr) {
        Warn("内部数据设置错误!");
        return;
    }
    if (wizard() == nullptr) {
        Warn("重新优化错误!");
        return;
    }
    // The ranges are the calculation's while it runs.
    if (!EngineIdle(*engine)) return;
    TExchOptimize ranges = EngineOptimizeSection(*engine);
    CDlgExchParamSet dialog(this, &ranges);
    int result = 0;
    {
        ResourceScope resources(LibraryResources());
        result = dialog.DoModal();
    }
    if (result != IDOK || !dialog.changed()) return;
    // The ranges must reach the engine before the start. StartExchCalc reports failure with a
    // nonzero value; the list then keeps its old rows although the new ranges are already set.
    engine->SetHead(&ranges);
    if (StartExchCalc(engine) != 0) {
        Warn("重新开始交易评测计算失败!");
        return;
    }
    list_.DeleteAllItems();
    Refill();
}

// Puts the sheet's execute button back to its "执行" text, except on a jump. Leaving is never
// refused.
bool CWizPageUnionExchCaclResult::OnLeavePage(WizardDirection direction) {
    if (direction != WizardDirection::kJump && wizard() != nullptr) wizard()->SetExecuteText("执行");
    return true;
}

bool CWizPageUnionExchCaclResult::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kReoptimise && HIWORD(wParam) == BN_CLICKED) {
        Reoptimise();
        return true;
    }
    return CWizPageExchBase::OnCommand(wParam, lParam);
}

bool CWizPageUnionExchCaclResult::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* nm = UnpackPtr<NMHDR>(lParam);
    if (nm != nullptr && int(nm->idFrom) == kList) {
        if (int(nm->code) == LVN_COLUMNCLICK) {
            // Only after the code is known to be LVN_COLUMNCLICK may the header be read as the
            // larger NMLISTVIEW; iSubItem is then the clicked column.
            SortByColumn(UnpackPtr<NMLISTVIEW>(lParam)->iSubItem);
            return true;
        }
        if (int(nm->code) == NM_DBLCLK) {
            OpenSelectedRun();
            return true;
        }
    }
    return CWizPageExchBase::OnNotify(wParam, lParam, result);
}
