// The first backtest page: the formula to test, its analysis period and exact ex-rights.
#pragma once

#include "formula_manager/formula_chooser.h"
#include "formula_manager/param_wizard_text.h"
#include "formula_tester/wizard_page_base.h"
#include "ui/controls.h"

class CWizPageExchSelIndicator : public CWizPageExchBase {
  public:
    CWizPageExchSelIndicator();

    bool OnInitDialog() override;
    bool OnLeavePage(WizardDirection direction) override;
    bool LoadFromEngine(const TExchHead* section) override;
    const char* CaptionWord() const override { return "选择方法"; }

    // A formula chosen in the tree (message 1128 with 0x800000) or found by the search.
    void ChooseFormula(CExpression* formula);
    const TExchExp& copy() const { return copy_; }
    CExpTabCtrl& chooser() { return chooser_; }
    CEditEidolon& params() { return params_; }

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void ShowParameters(CExpression* formula);

    CEditEidolon params_;
    ui::ComboBox period_;
    CExpTabCtrl chooser_;
    TExchExp copy_;
};
