// The usage-notes window, the parameter-wizard text window and the parameter window of a
// formula: one small modeless dialog with one multi-line text, in three modes.
#pragma once

#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "ui/controls.h"

class CExpression;

class CDlgNotesAndEidolon : public CTavBaseDialog {
  public:
    enum Mode : int { kNotesMode = 0, kWizardTextMode = 1, kParamMode = 2 };
    explicit CDlgNotesAndEidolon(int mode);

    bool CreateOver(ui::Window* parent);
    int mode() const { return mode_; }
    // The formula and the text shown (name in the title).
    void ShowNotes(CExpression* formula, const std::string& name, const std::string& text);
    // The parameter lines: the wizard text, or the default lines of the formula's parameters.
    void ShowParams(CExpression* formula);
    std::string GetText() const;
    void SetText(const std::string& text);
    CExpression* formula() const { return formula_; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void Layout();
    int mode_;
    CExpression* formula_ = nullptr;
    std::string pending_;
};

// The parameter lines of a formula: its wizard text split into lines, or, when that is empty,
// the engine's default lines (fewer than two count as none).
std::vector<std::string> ParamLinesOf(CExpression* formula);
