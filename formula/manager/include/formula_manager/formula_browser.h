// The formula browser: a modal dialog in which the user picks a formula from a formula chooser.
// Browser mode hands the chosen formula back in the request or to a result window; condition
// mode makes or edits one stock-selection condition (formula, period, line, comparison).
#pragma once

#include <memory>
#include <string>

#include "common/ui/base_dialog.h"
#include "formula/select_condition.h"
#include "formula_manager/formula_chooser.h"
#include "formula_manager/param_wizard_text.h"
#include "ui/controls.h"

class CExpression;
struct OpenExpressParam;

// "Compile Data" codes a browser sends its result window.
enum BrowserResultCode : ui::WPARAM {
    kBrowserResultA = 29881,
    kBrowserResultB = 29882,
};
inline constexpr ui::LPARAM kBrowserCancelled = -12;
// The browser's dialog template.
inline constexpr ui::UINT kTemplateFormulaBrowserDialog = 7003;
// The kind of a condition on the current-selection root.
inline constexpr int32_t kConditionDataColumn = 18;

class CDlgFormulaBrowser : public CTavBaseDialog {
  public:
    enum Mode : int { kBrowserMode = 0, kConditionMode = 1 };
    CDlgFormulaBrowser(ui::Window* parent, OpenExpressParam* request);
    ~CDlgFormulaBrowser() override;

    void SetMode(int mode) { mode_ = mode; }
    void SetResultWindow(ui::HWND window) { resultWindow_ = window; }
    SingleSelCondition& condition() { return condition_; }
    CExpTabCtrl& chooser() { return chooser_; }
    CEditEidolon& paramWindow() { return params_; }
    // A selection in the tree as the tree reports it.
    void OnSelection(ui::WPARAM what, ui::LPARAM item);
    bool Shown(int id) const;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void HideConditionControls();
    void SelectFormula(CExpression* formula);
    void SelectDataColumnRoot();
    void OperatorFollowUp();
    void FillOperators(int count);
    void PresetFromCondition();
    CExpression* SelectedFormula() const;

    OpenExpressParam* request_;
    int mode_ = kBrowserMode;
    ui::HWND resultWindow_;
    SingleSelCondition condition_;
    CExpTabCtrl chooser_;
    CEditEidolon params_;
    ui::ComboBox period_, line_, operator_, first_, second_;
};

void RegisterBrowserTemplate();
