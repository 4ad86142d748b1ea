// Page 134: the formula, its period and exact ex-rights.
#include "formula_tester/page_indicator.h"

#include "formula/expression.h"
#include "formula/select_condition.h"
#include "formula/symbol_table.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/formula_search.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/library_pictures.h"
#include "formula_manager/manager_ids.h"
#include "formula_manager/notes_window.h"
#include "formula_tester/backtest_engine.h"
#include "formula_tester/sheet_messages.h"
#include "formula_tester/tester_ids.h"
#include "ui/commctrl.h"
#include "ui/styles.h"

using namespace ui;
using namespace page134;

namespace {

// The wParam of kMsgTreeSelection when the selected tree node carries a formula; lParam is then a
// packed CExpression pointer.
constexpr WPARAM kSelectionOfFormula = 0x800000;
constexpr WPARAM kDragFoundFormula = 0x1002;
constexpr uint32_t kSearchAllKinds = 7;
constexpr int kSelPeriods = 9;

}  // namespace

CWizPageExchSelIndicator::CWizPageExchSelIndicator()
    : CWizPageExchBase(kTemplatePageIndicator, &copy_) {}

// Takes three fields from the section. A null section, or one of another type, fails the cast and
// leaves copy_ as it was.
bool CWizPageExchSelIndicator::LoadFromEngine(const TExchHead* section) {
    const auto* exp = dynamic_cast<const TExchExp*>(section);
    if (exp == nullptr) return false;
    copy_.formula = exp->formula;
    copy_.periodCode = exp->periodCode;
    copy_.exactExRights = exp->exactExRights;
    return true;
}

bool CWizPageExchSelIndicator::OnInitDialog() {
    CWizPageExchBase::OnInitDialog();
    period_.SubclassDlgItem(kPeriod, this);
    for (int n = 1; n <= kSelPeriods; ++n) period_.AddString(GetPeriodName(n).c_str());
    // The index starts at -1 so that a period code the lookup does not resolve can be noticed; the
    // day period is selected in its place.
    int index = -1;
    GetPeriodName(copy_.periodCode, &index);
    if (index < 0) GetPeriodName(kBacktestDayPeriod, &index);
    period_.SetCurSel(index);

    // The frame control marks the place of the parameter window. Its rectangle arrives in screen
    // coordinates and is converted, because a child window is placed in its parent's client
    // coordinates.
    Rect frame;
    GetDlgItem(kParamFrame)->GetWindowRect(&frame);
    ScreenToClient(&frame);
    params_.Create(this, frame, kParamWindow);
    params_.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    params_.ModifyStyle(0, WS_BORDER | WS_TABSTOP);
    params_.SetTextFont(GetDialogFont());

    chooser_.SubclassFrom(kChooser, this);
    CTreeCtrlFormula& tree = chooser_.tree();
    tree.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    tree.SetImageList(FormulaImages(), TVSIL_NORMAL);
    CDlgFormulaMan* manager = GetFormulaManDialog();
    tree.SetOwner(manager);
    if (manager != nullptr) {
        // Only the first copy passes kCopyClearFirst, so the two later kinds join what it put into
        // the tree. Without a manager dialog no formulas are copied.
        tree.CopyTree(manager->FindTreeByKind(kFormulaTech), CTreeCtrlFormula::kCopyClearFirst);
        tree.CopyTree(manager->FindTreeByKind(kFormulaSystem), CTreeCtrlFormula::kCopyFromManager);
        tree.CopyTree(manager->FindTreeByKind(kFormulaExplorer), CTreeCtrlFormula::kCopyFromManager);
    }
    // Selecting has to wait until the trees are copied. The argument equals copy_.formula here, so
    // ChooseFormula finds no change: it tells the sheet and shows the parameters, but writes no
    // buy section itself.
    if (copy_.formula != nullptr && tree.SelectFormula(copy_.formula)) ChooseFormula(copy_.formula);
    CheckDlgButton(kExactRights, copy_.exactExRights ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

// The formula must not be null. The parameter window is shown again each time because WindowProc
// hides it when the selected node has no formula.
void CWizPageExchSelIndicator::ShowParameters(CExpression* formula) {
    params_.ShowWindow(SW_SHOW);
    if (CDlgFormulaMan* manager = GetFormulaManDialog()) {
        CDlgNotesAndEidolon* notes = manager->GetNotesWindow();
        if (notes != nullptr && notes->IsWindowVisible())
            notes->ShowNotes(formula, formula->GetName(), formula->GetNotes());
        manager->GetParamWindow();
    }
    const std::string wizardText = formula->GetParamWizard();
    CMapVariabile* table = formula->GetParamTable();
    // The formula's own wizard text takes precedence. Otherwise the default lines are used, and a
    // result of one line or none clears the window.
    if (!wizardText.empty()) {
        params_.SetText(wizardText, table, false);
    } else {
        const std::vector<std::string> lines = formula->MakeDefaultEidolon();
        if (lines.size() > 1)
            params_.SetLines(&lines, table, false);
        else
            params_.Clear();
    }
    params_.Invalidate();
}

void CWizPageExchSelIndicator::ChooseFormula(CExpression* formula) {
    if (formula == nullptr) return;
    // Compared before copy_.formula is overwritten; afterwards the two would always be equal and
    // the engine's buy section would never be rewritten.
    const bool changed = formula != copy_.formula;
    copy_.formula = formula;
    // The sheet resets the engine's buy rules for a formula that is not the engine's.
    if (Window* sheet = Sheet())
        sheet->SendMessage(GetHostMessages().compileData, kSheetFormulaChosen, PackPtr(formula));
    ShowParameters(formula);
    if (!changed) return;
    CExchCalcMain* engine = Engine();
    if (engine == nullptr || !EngineIdle(*engine)) return;
    // The section is edited as a local copy and handed back through SetHead. The new formula
    // starts with the condition "above 5" and no line name, since the earlier name belonged to
    // another formula's output.
    TExchBuy buy = EngineBuySection(*engine);
    buy.lineName.clear();
    buy.condition.op = kBuyAbove;
    buy.condition.operand1 = "5";
    buy.condition.operand2.clear();
    engine->SetHead(&buy);
    SaveAndCheck(nullptr);
}

// Only the Next direction demands a formula and stores the controls; in other directions the page
// is left without reading them.
bool CWizPageExchSelIndicator::OnLeavePage(WizardDirection direction) {
    if (direction != WizardDirection::kNext) return true;
    if (copy_.formula == nullptr) {
        Warn("请选择指标!");
        return false;
    }
    copy_.exactExRights = IsDlgButtonChecked(kExactRights) == BST_CHECKED ? 1 : 0;
    const int sel = period_.GetCurSel();
    copy_.periodCode = GetPeriodFromName(sel >= 0 ? period_.GetLBText(sel) : std::string());
    return SaveToEngine();
}

LRESULT CWizPageExchSelIndicator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgTreeSelection) {
        if (wParam != kSelectionOfFormula) {
            // With the formula cleared, OnLeavePage refuses Next until another one is chosen.
            params_.ShowWindow(SW_HIDE);
            copy_.formula = nullptr;
        } else {
            ChooseFormula(UnpackPtr<CExpression>(lParam));
        }
        return 0;
    }
    const UINT drag = GetHostMessages().compileDragData;
    // A drag message number of 0 means there is none; without this test WM_NULL, which is also 0,
    // would match.
    if (drag != 0 && message == drag) {
        if (wParam != kDragFoundFormula) return 0;
        auto* formula = UnpackPtr<CExpression>(lParam);
        if (formula != nullptr && chooser_.tree().SelectFormula(formula)) ChooseFormula(formula);
        return 1;
    }
    return CWizPageExchBase::WindowProc(message, wParam, lParam);
}

bool CWizPageExchSelIndicator::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kFind && HIWORD(wParam) == BN_CLICKED) {
        OpenFormulaFind(this, kSearchAllKinds);
        return true;
    }
    return CWizPageExchBase::OnCommand(wParam, lParam);
}
