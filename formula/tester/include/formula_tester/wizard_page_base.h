// The base of every backtest page: its own copy of one engine section, handed to the engine on
// leaving, the caption rule and Enter sent to the sheet.
#pragma once

#include <string>

#include "formula_tester/backtest_model.h"
#include "formula_tester/wizard_frame.h"

class CExchCalcMain;
class CExpression;

// The engine of the open backtest sheet (distinct from the calculation's own); pages and dialogs
// fall back to it when they are given none. Null while no sheet is open.
CExchCalcMain* GetCurrentSheetEngine();
void SetCurrentSheetEngine(CExchCalcMain* engine);

// The sections of an engine that the pages read.
const TExchExp& EngineFormulaSection(CExchCalcMain& engine);
const TExchModel& EngineModelSection(CExchCalcMain& engine);
const TExchBuy& EngineBuySection(CExchCalcMain& engine);
const TExchSell& EngineSellSection(CExchCalcMain& engine);
const TExchOptimize& EngineOptimizeSection(CExchCalcMain& engine);
CExpression* EngineFormula(CExchCalcMain* engine);
// True while no calculation runs on the engine: only then may a section change.
bool EngineIdle(CExchCalcMain& engine);

// A message box of the tester: its title and the warning icon.
void TesterWarning(ui::Window* owner, const std::string& text);

class CWizPageExchBase : public CTavNewWizPage {
  public:
    CWizPageExchBase(ui::UINT templateId, TExchHead* section)
        : CTavNewWizPage(templateId), section_(section) {}

    // Hands the page's section copy to the engine (the current sheet engine when none is
    // given); false without an engine.
    virtual bool SaveToEngine(CExchCalcMain* engine = nullptr);
    // SaveToEngine, then the current sheet engine's optimisation takes the parameters of the
    // copy's formula, none selected.
    virtual bool SaveAndCheck(CExchCalcMain* engine = nullptr);
    // Reads the controls into the copy and checks them.
    virtual bool ReadControls() { return false; }
    // Copies an engine section into the page's copy.
    virtual bool LoadFromEngine(const TExchHead* /*section*/) { return false; }

    void OnShowPage() override;
    bool PreTranslateMessage(ui::MSG* msg) override;

    // The page's word in the sheet's caption ("选择方法", "买入设置", ...).
    virtual const char* CaptionWord() const = 0;
    // "系统评测-" + the engine's formula name and "-" + the page's word.
    static std::string CaptionOf(CExpression* formula, const char* word);

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    // The sheet (the wizard frame) or null.
    ui::Window* Sheet() const;
    CExchCalcMain* Engine() const { return GetCurrentSheetEngine(); }
    void Warn(const std::string& text) { TesterWarning(this, text); }

    TExchHead* section_;
};
