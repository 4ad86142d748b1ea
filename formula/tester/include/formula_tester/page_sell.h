// The third backtest page: the rules that close a position.
#pragma once

#include "formula_tester/wizard_page_base.h"

class CWizPageExchSell : public CWizPageExchBase {
  public:
    CWizPageExchSell();

    bool OnInitDialog() override;
    void OnShowPage() override;
    bool OnLeavePage(WizardDirection direction) override;
    // Without this override the base version would read nothing and return false.
    bool ReadControls() override;
    bool LoadFromEngine(const TExchHead* section) override;
    const char* CaptionWord() const override { return "平仓设置"; }

    void FillControls();
    const TExchSell& copy() const { return copy_; }

  private:
    // Constructed after the base class, so the base constructor may keep a pointer to it but must
    // not read through it.
    TExchSell copy_;
};
