// Page 138: the settings report and the optimisation ranges.
#include "formula_tester/page_result.h"

#include "formula_tester/backtest_engine.h"
#include "formula_tester/exch_param_set_dialog.h"
#include "formula_tester/backtest_report.h"
#include "formula_tester/tester_ids.h"
#include "ui/commctrl.h"
#include "ui/resources.h"
#include "formula_manager/formula_manager_dialog.h"

using namespace ui;
using namespace page138;

namespace {
constexpr int kSettingsOfPlannedRuns = 1;
}

CWizPageExchResult::CWizPageExchResult() : CWizPageExchBase(kTemplatePageResult, &copy_) {}
// Defined here because destroying report_ needs the complete type of CRichEditCtrlResult.
CWizPageExchResult::~CWizPageExchResult() = default;

bool CWizPageExchResult::OnInitDialog() {
    CWizPageExchBase::OnInitDialog();
    if (CExchCalcMain* engine = Engine()) copy_ = EngineOptimizeSection(*engine);
    Rect where;
    if (Window* frame = GetDlgItem(kReportFrame)) {
        frame->GetWindowRect(&where);
        ScreenToClient(&where);
    } else {
        GetClientRect(&where);
        where.OffsetRect(-2, -2);
    }
    report_ = std::make_unique<CRichEditCtrlResult>();
    report_->Create(this, kReport);
    report_->MoveWindow(where);
    report_->ShowWindow(SW_SHOW);
    RefillReport();
    return true;
}

// The ranges are fetched from the engine again each time the page is shown, so changes made
// elsewhere reach the report. Ranges edited here but not yet saved are replaced by this.
void CWizPageExchResult::OnShowPage() {
    if (CExchCalcMain* engine = Engine()) copy_ = EngineOptimizeSection(*engine);
    CWizPageExchBase::OnShowPage();
    if (report_) RefillReport();
}

// Passes copy_ along with the engine, so that ranges just edited appear in the report before they
// are saved.
void CWizPageExchResult::RefillReport() {
    CExchCalcMain* engine = Engine();
    if (engine == nullptr || !report_) return;
    report_->ShowSettings(engine, kSettingsOfPlannedRuns, 0, &copy_);
}

// The dialog is given copy_ itself, not a duplicate. The engine receives the ranges only when
// OnLeavePage saves them.
void CWizPageExchResult::EditRanges() {
    if (Engine() == nullptr) {
        Warn("内部数据设置错误!");
        return;
    }
    CDlgExchParamSet dialog(this, &copy_);
    ResourceScope resources(LibraryResources());
    if (dialog.DoModal() == IDOK) RefillReport();
}

// A jump does not save. In other directions the result of SaveToEngine is not looked at, so this
// page never holds the user back.
bool CWizPageExchResult::OnLeavePage(WizardDirection direction) {
    if (direction != WizardDirection::kJump) SaveToEngine();
    return true;
}

bool CWizPageExchResult::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kOptimise && HIWORD(wParam) == BN_CLICKED) {
        EditRanges();
        return true;
    }
    return CWizPageExchBase::OnCommand(wParam, lParam);
}
