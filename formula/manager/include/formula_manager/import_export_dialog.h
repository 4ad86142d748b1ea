// The dialog in which the user ticks the formulas to bring in from a file or to write out, the
// prompt for same-named formulas of an import, and the password and name entry of protected
// formulas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula_manager/formula_file.h"
#include "formula_manager/formula_tree_ctrl.h"

class CDlgFormulaMan;

class CDlgFormulaImportExport : public CTavBaseDialog {
  public:
    enum Mode : int { kExport = 0, kImport = 1 };
    CDlgFormulaImportExport(CDlgFormulaMan* manager, int mode, std::string path);
    ~CDlgFormulaImportExport() override;

    // What an import shows: a read formula set (its values are taken over), or foreign records.
    void SetImportSet(FormulaSet* set) { importSet_ = set; }
    void SetForeignRecords(std::vector<VavExpress> records) { foreign_ = std::move(records); }

    CTreeCtrlFormula& tree() { return tree_; }
    uint16_t& importFlags() { return flags_; }
    CMapVariabile* stagingTable() const { return staging_.get(); }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void ShowFormula(CExpression* formula);
    CExpression* SelectedFormula() const;
    CExpression* SameNamedInTable(CExpression* formula) const;

    CDlgFormulaMan* manager_;
    int mode_;
    std::string path_;
    uint16_t flags_;
    FormulaSet* importSet_ = nullptr;
    std::vector<VavExpress> foreign_;
    OwnedVariableTable staging_;
    CTreeCtrlFormula tree_;
};

class CInportPromptDlg : public CTavBaseDialog {
  public:
    explicit CInportPromptDlg(CDlgFormulaImportExport* parent);
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    CDlgFormulaImportExport* parent_;
};

// The password or name entry.
class CInputPassPwD : public CTavBaseDialog {
  public:
    enum Mode : int { kPasswordMode = 0, kNameMode = 1 };
    CInputPassPwD(ui::Window* parent, std::string title, std::string prompt, int mode);

    void SetFormula(const CExpression* formula) { formula_ = formula; }
    void SetConfirmation(std::string text) { confirmation_ = std::move(text); }
    // The text the edit starts with.
    void SetPreset(std::string text) { text_ = std::move(text); }
    const std::string& text() const { return text_; }

    bool OnInitDialog() override;
    void OnOK() override;

  private:
    void Refuse(const char* message);
    std::string title_;
    std::string prompt_;
    int mode_;
    const CExpression* formula_ = nullptr;
    std::string confirmation_;
    std::string text_;
};

void RegisterImportExportTemplates();
