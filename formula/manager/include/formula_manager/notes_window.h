// The usage-notes window ("指标用法"), the parameter-wizard text window ("参数精灵") and the
// parameter window ("参数修改"): one small modeless dialog in three modes, and the function list
// ("函数管理") that inserts built-in functions into the editor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "common/ui/edit_base.h"
#include "formula_manager/param_wizard_text.h"
#include "ui/controls.h"
#include "ui/ctl_listview.h"

class CExpression;
class CDlgFormulaEdit;

class CDlgNotesAndEidolon : public CTavBaseDialog {
  public:
    enum Mode : int { kNotesMode = 0, kWizardTextMode = 1, kParamMode = 2 };
    explicit CDlgNotesAndEidolon(int mode);
    ~CDlgNotesAndEidolon() override;

    bool CreateOver(ui::Window* parent);
    int mode() const { return mode_; }
    // Mode 0: a formula's usage notes (the formula takes them back on "保存").
    void ShowNotes(CExpression* formula, const std::string& name, const std::string& text);
    // Mode 1: the wizard text of the formula being edited.
    void ShowEidolonText(const std::string& name, const std::string& text);
    // Mode 2: the parameters of a formula, from its wizard text or its default lines.
    void ShowParams(CExpression* formula);
    // The notes (mode 0) or wizard text (mode 1); empty in mode 2.
    std::string GetText() const;
    void SetText(const std::string& text);
    void Clear();
    CExpression* formula() const { return formula_; }
    CEditEidolon& paramWindow() { return params_; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void Layout();
    void ShowModeControl();
    int mode_;
    CExpression* formula_ = nullptr;
    std::string pending_;
    ui::Edit wizardEdit_;
    CEditEidolon params_;
};

// The parameter lines of a formula: its wizard text split into lines, or, when that is empty,
// the engine's default lines (fewer than two count as none).
std::vector<std::string> ParamLinesOf(CExpression* formula);

// The function help: read-only text that a right click selects whole when nothing is selected.
class CFunctionHelpEdit : public CTavEdit {
  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
};

class CDlgFunctionMan : public CTavBaseDialog {
  public:
    explicit CDlgFunctionMan(CDlgFormulaEdit* editor);
    bool CreateOver(ui::Window* parent);
    // Lists the functions of a class (0 all, 1 to 11 by the function's class).
    void FillClass(int classIndex);
    // Inserts the selected function (or `function`) into the editor.
    void InsertFunction(ui::LPARAM function = 0);
    ui::ListCtrl& functions() { return functions_; }
    CFunctionHelpEdit& help() { return help_; }

    bool OnInitDialog() override;
    void OnCancel() override;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    CDlgFormulaEdit* editor_;
    ui::ListCtrl classes_;
    ui::ListCtrl functions_;
    CFunctionHelpEdit help_;
};

inline constexpr const char* kFunctionClassNames[12] = {"所有", "行情", "时间", "引用",
                                                        "逻辑", "算术", "数学", "统计",
                                                        "指标", "大盘", "常数", "绘图"};
