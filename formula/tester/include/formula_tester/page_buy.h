// The second backtest page: the backtest period, the buy condition, the amount bought and the
// handling of repeated signals.
#pragma once

#include <string>
#include <vector>

#include "formula_tester/wizard_page_base.h"
#include "ui/controls.h"
#include "ui/ctl_datetime.h"

// Days from one yyyymmdd date to another (negative when `to` is earlier); a part that is not a
// date counts as 0.
int DaysBetween(int32_t from, int32_t to);

class CWizPageExchBuy : public CWizPageExchBase {
  public:
    CWizPageExchBuy();

    bool OnInitDialog() override;
    void OnShowPage() override;
    bool OnLeavePage(WizardDirection direction) override;
    bool ReadControls() override;
    bool LoadFromEngine(const TExchHead* section) override;
    const char* CaptionWord() const override { return "买入设置"; }

    // Fills the controls from the copy and the engine's formula.
    void FillControls();
    const TExchBuy& copy() const { return copy_; }

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void FillLines();
    void ApplyComparison();
    void ApplyBuyMethod();
    void ApplyAddMode();
    void FillFirstOperand();
    void FillSecondOperand();
    void PutText(ui::ComboBox& combo, const std::string& text, bool isLineList);
    int32_t PickerDate(ui::DateTimeCtrl& picker) const;
    void SetPickerDate(ui::DateTimeCtrl& picker, int32_t date);
    void Show(int id, bool show);

    ui::DateTimeCtrl begin_, end_;
    ui::ComboBox line_, comparison_, first_, second_, buyMethod_, addMode_;
    std::vector<std::string> lines_;
    TExchBuy copy_;
};
