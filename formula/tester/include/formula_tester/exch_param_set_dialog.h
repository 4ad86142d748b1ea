// "参数优选设置": which parameters of a formula an optimisation varies, over which range and
// in which steps, and how many runs that makes.
#pragma once

#include "common/ui/base_dialog.h"
#include "formula_tester/backtest_model.h"

class CDlgExchParamSet : public CTavBaseDialog {
  public:
    // Edits a copy of `target`; OK with fewer than 10000 runs writes it back.
    CDlgExchParamSet(ui::Window* parent, TExchOptimize* target);

    bool OnInitDialog() override;
    void OnOK() override;

    bool changed() const { return changed_; }
    const TExchOptimize& working() const { return working_; }
    // The text a range value is shown with: "%.2f" without trailing zeros and point.
    static std::string ValueText(double value);
    // The step shown for a range: a step of about 0 shows a twentieth of the range.
    static double ShownStep(const ParamRange& range);

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    int ShownRows() const;
    void EnableRow(int row, bool on);
    void ReadRow(int row);
    void ShowCount();

    bool changed_ = false;
    TExchOptimize* target_;
    TExchOptimize working_;
};
