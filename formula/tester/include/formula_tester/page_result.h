// The fifth backtest page: the settings report, and the optimisation ranges.
#pragma once

#include <memory>

#include "formula_tester/wizard_page_base.h"

class CRichEditCtrlResult;

class CWizPageExchResult : public CWizPageExchBase {
  public:
    CWizPageExchResult();
    ~CWizPageExchResult() override;

    bool OnInitDialog() override;
    void OnShowPage() override;
    bool OnLeavePage(WizardDirection direction) override;
    const char* CaptionWord() const override { return "测试设置"; }

    void RefillReport();
    // "优化参数": the ranges dialog on the page's copy; the report follows an OK.
    void EditRanges();
    const TExchOptimize& copy() const { return copy_; }
    CRichEditCtrlResult* report() const { return report_.get(); }

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::unique_ptr<CRichEditCtrlResult> report_;
    TExchOptimize copy_;
};
