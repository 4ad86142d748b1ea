// The formula edit dialog: name, description, password, group, chart place, parameters, source
// text, usage notes and parameter-wizard text of one formula; it compiles on request, lists the
// compile result under the editor and on save puts the formula into the formula table, the
// manager's tree and the formula files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/ui/base_dialog.h"
#include "ui/controls.h"
#include "formula_manager/param_grid.h"
#include "ui/ctl_tab.h"

class CDlgError;
class CDlgEstopPeriod;
class CDlgFormulaMan;
class CDlgFunctionMan;
class CDlgNotesAndEidolon;
class CExpression;
class CScriptEditViewFormula;
class CTreeCtrlFormula;

// Open modes of the edit dialog.
enum FormulaEditMode : uint16_t {
    kEditOpened = 1,
    kEditExisting = 2,
    kEditNew = 4,
    kEditTellHost = 8,
};

// Controls of the edit dialog.
enum FormulaEditControl : int {
    kIdEditName = 1074,
    kIdEditPasswordCheck = 1087,
    kIdEditPassword = 1003,
    kIdEditDescription = 1075,
    kIdEditGroup = 7019,
    kIdEditMainChart = 1095,
    kIdEditSubChart = 1096,
    kIdEditGridPlace = 7021,
    kIdEditSourcePlace = 7022,
    kIdEditStatus = 1090,
    kIdEditResultTab = 7091,
    kIdEditCompile = 1006,
    kIdEditSave = 7056,
    kIdEditNotesButton = 1077,
    kIdEditWizardButton = 1637,
    kIdEditRestore = 7055,
    kIdEditInsertFunction = 7000,
    kIdEditInsertFormula = 7001,
    kIdEditPeriods = 1021,
    kIdEditFunctions = 1014,
    kIdEditParamGrid = 1025,
    kIdEditSource = 1026,
};

// Menu commands of the edit dialog.
enum FormulaEditCommand : ui::UINT {
    kCmdEditCompile = 10000,
    kCmdEditSaveExit = 10001,
    kCmdEditInsertFunction = 10024,
    kCmdEditInsertFormula = 10025,
    kCmdEditFunctions = 10026,
    kCmdEditNotes = 10050,
    kCmdEditWizard = 10051,
    kCmdEditRestore = 10052,
    kCmdEditFinanceOutput = 10070,
    kCmdEditProtected = 10071,
};

// The formula flag bits the dialog sets.
enum FormulaEditFlag : int32_t {
    kFlagMainChart = 0x8,
    kFlagSubChart = 0x10,
    kFlagUserWritten = 0x20,
    kFlagFinanceOutput = 0x10000000,
    kFlagProtected = 0x20000000,
};

// Earlier sources of formulas, kept in "Setting\FomulaDefault.cfg" by table key.
std::string ReadDefaultSource(const std::string& key);
void WriteDefaultSource(const std::string& key, const std::string& source);

class CDlgFormulaEdit : public CTavBaseDialog {
  public:
    explicit CDlgFormulaEdit(CDlgFormulaMan* manager);
    ~CDlgFormulaEdit() override;

    bool CreateOver(ui::Window* parent);

    // Loads a formula for editing; false when refused (no table, wrong password).
    bool LoadFormula(CExpression* formula);
    void ResetForNew(int kind);
    void SetTitle(int kind, const std::string& name);
    void ShowAll(bool show);
    // Compiles; the new formula, or null (errors listed, or a refused name).
    CExpression* Compile();
    // Compiles and saves; true when saved.
    bool Save();
    void RestoreDefault();

    int kind() const { return kind_; }
    void SetKind(int kind) { kind_ = kind; }
    uint16_t mode() const { return mode_; }
    void SetMode(uint16_t mode) { mode_ = mode; }
    int32_t flags() const { return flags_; }
    bool saved() const { return saved_; }
    const std::string& loadedName() const { return loadedName_; }
    void SetLoadedName(std::string name) { loadedName_ = std::move(name); }
    int chartPlace() const { return chartPlace_; }
    ui::ComboBox& groupCombo() { return groupCombo_; }
    CScriptEditViewFormula* sourceEditor() const { return editor_.get(); }
    CDlgError* errorList() const { return errors_.get(); }
    CDlgEstopPeriod* periods();
    CDlgNotesAndEidolon* notesWindow() const { return notes_.get(); }
    CDlgNotesAndEidolon* wizardWindow() const { return wizard_.get(); }
    // The function list, made on first use.
    CDlgFunctionMan* GetFunctionList();
    CDlgFormulaMan* manager() const { return manager_; }
    CParamGrid& paramGrid() { return grid_; }
    // The parameter rows of the grid into a formula's parameter table.
    void CopyGridInto(CExpression* formula) const;
    void LoadGridFrom(CExpression* formula);
    void AppendGridFrom(CExpression* formula);
    // Toggles a flag through its menu command.
    void ToggleFlag(ui::UINT command);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateMessage(ui::MSG* msg) override;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void Layout();
    void ShowResultList(bool show);
    void InsertNamedItem(ui::WPARAM what, ui::LPARAM item);
    void ShowInsertTree(bool functions);
    void OnPasswordCheck();
    void ConfirmPassword();

    CDlgFormulaMan* manager_;
    int chartPlace_ = 1;
    int32_t flags_ = 0;
    uint16_t mode_ = kEditOpened;
    int kind_ = -1;
    std::string loadedName_;
    std::string defaultKey_;
    std::string loadedSource_;
    std::string password_;  // the plain text typed in this session only
    bool saved_ = false;
    std::unique_ptr<CScriptEditViewFormula> editor_;
    std::unique_ptr<CDlgError> errors_;
    std::unique_ptr<CDlgNotesAndEidolon> notes_;
    std::unique_ptr<CDlgNotesAndEidolon> wizard_;
    std::unique_ptr<CDlgFunctionMan> functionList_;
    std::unique_ptr<CTreeCtrlFormula> insertTree_;
    int insertTreeShows_ = 0;  // 4 functions, 5 formulas
    CParamGrid grid_;
    ui::ComboBox groupCombo_;
    ui::TabCtrl resultTab_;
};

// The edit dialog that compiles now (the source editor's compile finds it through this).
CDlgFormulaEdit* GetCurrentEditDialog();
