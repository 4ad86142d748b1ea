// The backtest pages' common protocol.
#include "formula_tester/wizard_page_base.h"

#include "formula/expression.h"
#include "formula_tester/backtest_engine.h"
#include "formula_tester/tester_ids.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"

using namespace ui;

namespace {

// Connects the backtest pages with the calculation engine of the open sheet. A page keeps its
// settings in section_, hands them over with SaveToEngine, and SaveAndCheck then also refreshes
// the optimisation ranges. The current engine is a shared pointer that is not owned here and may
// be null, so callers have to handle that. The base class also sets the sheet's caption and passes
// Enter on to the sheet.
CExchCalcMain* g_sheetEngine = nullptr;

}  // namespace

CExchCalcMain* GetCurrentSheetEngine() { return g_sheetEngine; }
void SetCurrentSheetEngine(CExchCalcMain* engine) { g_sheetEngine = engine; }

const TExchExp& EngineFormulaSection(CExchCalcMain& engine) { return engine.GetExp(); }
const TExchModel& EngineModelSection(CExchCalcMain& engine) { return engine.GetModel(); }
const TExchBuy& EngineBuySection(CExchCalcMain& engine) { return engine.GetBuy(); }
const TExchSell& EngineSellSection(CExchCalcMain& engine) { return engine.GetSell(); }
const TExchOptimize& EngineOptimizeSection(CExchCalcMain& engine) { return engine.GetOptimize(); }
CExpression* EngineFormula(CExchCalcMain* engine) {
    return engine != nullptr ? engine->GetExp().formula : nullptr;
}
bool EngineIdle(CExchCalcMain& engine) { return engine.CanWriteSections(); }

void TesterWarning(Window* owner, const std::string& text) {
    ui::MessageBox(owner != nullptr ? owner->m_hWnd : 0, text, kTesterBoxTitle,
                   MB_OK | MB_ICONEXCLAMATION);
}

// A null argument means the current sheet's engine. The result is false without an engine or
// section, or when SetHead returns 0.
bool CWizPageExchBase::SaveToEngine(CExchCalcMain* engine) {
    if (engine == nullptr) engine = GetCurrentSheetEngine();
    if (engine == nullptr || section_ == nullptr) return false;
    return engine->SetHead(section_) != 0;
}

// The section goes to the given engine, but the ranges are refreshed on the current sheet's
// engine. Without one the result is false although the section was already handed over.
bool CWizPageExchBase::SaveAndCheck(CExchCalcMain* engine) {
    if (!SaveToEngine(engine)) return false;
    CExchCalcMain* sheet = GetCurrentSheetEngine();
    if (sheet == nullptr) return false;
    // A running calculation reads the ranges: they change only while the engine is idle.
    if (!EngineIdle(*sheet)) return true;
    return sheet->InitOptimizeFromFormula(EngineFormula(sheet), false) != 0;
}

// A formula named SYS gives "系统评测-SYS-" followed by the word; without a formula the name and its
// dash are left out.
std::string CWizPageExchBase::CaptionOf(CExpression* formula, const char* word) {
    std::string caption = "系统评测-";
    if (formula != nullptr) caption += formula->GetName() + "-";
    return caption + word;
}

void CWizPageExchBase::OnShowPage() {
    if (Window* sheet = Sheet()) sheet->SetWindowText(CaptionOf(EngineFormula(Engine()), CaptionWord()));
}

Window* CWizPageExchBase::Sheet() const { return wizard(); }

// Catches Enter before the focused control gets it, so the control never sees the key.
bool CWizPageExchBase::PreTranslateMessage(MSG* msg) {
    if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == WPARAM(VK_RETURN)) {
        if (Window* sheet = Sheet()) sheet->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        return true;
    }
    return CTavNewWizPage::PreTranslateMessage(msg);
}

// Handles Enter sent straight to the page window. It is posted, so the sheet acts on it after this
// call has returned.
LRESULT CWizPageExchBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == WPARAM(VK_RETURN)) {
        if (Window* sheet = Sheet()) sheet->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
        return 0;
    }
    return CTavNewWizPage::WindowProc(message, wParam, lParam);
}
