// The page added after an optimised run: one row per parameter combination.
#pragma once

#include "formula_tester/wizard_page_base.h"
#include "ui/ctl_listview.h"

class CWizPageUnionExchCaclResult : public CWizPageExchBase {
  public:
    CWizPageUnionExchCaclResult();

    bool OnInitDialog() override;
    void OnShowPage() override;
    bool OnLeavePage(WizardDirection direction) override;
    const char* CaptionWord() const override { return "参数优化"; }

    bool SetupList();
    void Refill();
    // Sorts the rows by a column, the best run first.
    void SortByColumn(int column);
    // Shows the selected run's result (double click, or "详情").
    void OpenSelectedRun();
    // "重新优化": the ranges dialog on the engine's own ranges; a change starts again.
    void Reoptimise();
    ui::ListCtrl& list() { return list_; }

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

  private:
    ui::ListCtrl list_;
};
