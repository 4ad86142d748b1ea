// The formula manager window ("公式管理"): one formula tree per formula kind on a tab control,
// the user's commands on formulas (new, modify, delete, usage notes, parameters, find, import,
// temporary import, export), and the library's process-wide windows, which it creates on first
// use and tears down.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "common/ui/tab_ctrl_base.h"
#include "formula_manager/formula_tree_ctrl.h"

class CDlgFormulaEdit;
class CDlgNotesAndEidolon;
class CWndKeyboard;
class CExpression;
class CExpValue;
class FormulaManager;
struct VavExpress;

// Import flags of the manager and the import dialog.
enum ImportFlag : uint16_t {
    kImportOverwrite = 1,
    kImportRename = 2,
    kImportReturn = 4,
    kImportChoiceMask = 7,
    kImportTemporary = 0x8000,
};

class CDlgFormulaMan : public CTavBaseDialog {
  public:
    explicit CDlgFormulaMan(FormulaManager* data);
    ~CDlgFormulaMan() override;

    // Creates the (hidden) window over the host window.
    bool CreateHidden(ui::Window* host, bool popupStyle);

    CTreeCtrlFormula* GetTree(int index) const;
    CTreeCtrlFormula* FindTreeByKind(int kind) const;
    CTreeCtrlFormula* FindTreeOfFormula(const CExpression* formula) const;
    CTreeCtrlFormula* FindTreeByRootName(std::string_view name) const;
    int TreeCount() const { return int(trees_.size()); }
    void ShowTree(CTreeCtrlFormula* tree, bool show);
    // Writes every tree into the loaded tree data and the data to the formula files.
    bool SaveAllTrees();
    void CopyTreesInto(CTreeCtrlFormula* tree, uint32_t flags) const;
    void EnableCommands(bool enable, const CDlgFormulaEdit* editor = nullptr);
    // Installs one formula of an import (overwriting or renaming a clash by the flags).
    CExpValue* InstallFormula(CExpression* formula, const std::string& group, int flags);
    void FillEditorGroups(CDlgFormulaEdit* editor, const CExpression* formula);

    // The edit dialog (made on first use) and the notes and parameter windows.
    CDlgFormulaEdit* GetEditor();
    CDlgFormulaEdit* editor() const { return editor_.get(); }
    CDlgNotesAndEidolon* GetNotesWindow();
    CDlgNotesAndEidolon* GetParamWindow();
    CWndKeyboard* GetKeyboardWizard(bool create);
    // The new-formula request of the host: a technical indicator, with the host told on save.
    CDlgFormulaEdit* OpenNewFormula(int kind, int mode);
    // Opens the editor on a formula (refused for temporary formulas); true when it opened.
    bool OpenFormula(CExpression* formula);

    // A formula tree inside a host window (open request kind 0x400), refilled after imports.
    struct ExternParam {
        uint32_t flags = 0;
        int32_t value = 0;
        uint32_t kind = 0;
    };
    CTreeCtrlFormula* CreateTreeInWindow(ui::Window* window, uint32_t kind, int32_t value);
    void RefreshExternTrees();
    const ExternParam* ExternParamOf(const CTreeCtrlFormula* tree) const;

    uint16_t importFlags() const { return importFlags_; }
    // Runs an import of a file (the file dialog asks when `path` is empty); true on OK.
    bool ImportFile(std::string path);
    bool ExportFile(std::string path);

    FormulaManager* data() const { return data_; }
    int SelectedTab() const;
    void SelectTab(int index);

    bool OnInitDialog() override;
    bool PreTranslateMessage(ui::MSG* msg) override;
    void OnOK() override;
    void OnCancel() override;

    // Destroys the process-wide windows of the library (editor, notes, parameters, wizard,
    // trees in host windows).
    void TearDown();
    // Empties every tree (their items point into the formula table).
    void ForgetTreeItems();

    // The host's message loop ("TAV_ALL_MSG_DATA") runs inside this window's handler.
    bool InHostLoop() const { return hostLoopDepth_ > 0; }
    // Ends the running host loops; `after` runs once the outermost has returned, still inside
    // the handler.
    void LeaveHostLoop(std::function<void()> after);
    // True while `after` runs: the window may go, the object must outlive its handler.
    bool InsideHostLoopHandler() const { return afterRunning_; }
    // Destroys the window; the object deletes itself once the handlers under way have returned.
    void DestroyAndDeleteLater();

  protected:
    void PostNcDestroy() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

  private:
    void Layout();
    void OnTabChanged();
    void OnNew();
    void OnModify();
    void OnNotes();
    void OnParams();
    void OnSelectionNotice(CExpression* formula);
    void HideCompanions();
    ui::LRESULT OnDragData(ui::WPARAM wParam, ui::LPARAM lParam);
    int RunHostLoop();

    FormulaManager* data_;
    CTavTabCtrl tab_;
    std::vector<std::unique_ptr<CTreeCtrlFormula>> trees_;
    std::unique_ptr<CDlgFormulaEdit> editor_;
    std::unique_ptr<CDlgNotesAndEidolon> notes_;
    std::unique_ptr<CDlgNotesAndEidolon> params_;
    std::unique_ptr<CWndKeyboard> wizard_;
    void FillExternTree(CTreeCtrlFormula* tree, const ExternParam& param);
    std::vector<std::pair<std::unique_ptr<CTreeCtrlFormula>, ExternParam>> externTrees_;
    uint16_t importFlags_ = 0;
    int hostLoopDepth_ = 0;
    std::function<void()> afterHostLoop_;
    bool afterRunning_ = false;
    bool deleteOnFinal_ = false;
};

// The formula manager window while one exists.
CDlgFormulaMan* GetFormulaManDialog();
void SetFormulaManDialog(CDlgFormulaMan* dialog);
// Activates the manager when it is shown and is not `dialog`, else the host window.
void ActivateHostOrManager(ui::Window* dialog);
// Registers the library's dialog templates into its resource module (once).
void RegisterManagerTemplates();
ui::HINSTANCE LibraryResources();
