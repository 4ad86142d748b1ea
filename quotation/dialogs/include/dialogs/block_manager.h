// The block manager: block categories on the left, the blocks of the current category above the
// instruments of the current block. Users look after their blocks here, and other windows let
// the user choose a block with it; the chosen name goes to the parent with "Compile Data" 2
// while the dialog is still open. Its mode, a set of bits, decides what it offers:
//   2 "添加到板块..."  a double-click on a block acts as OK; OK adds the active view's instruments
//                     unless the parent dealt with the block
//   4 "查看系统板块"   read-only, blocks sorted, the own block not listed
//   8 "自定义板块"     16 "保存到板块..."  32 "选择板块..."
//  64 "选入板块"       pick only: the instrument list and its buttons are hidden
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "common/ui/base_dialog.h"
#include "ui/controls.h"

class CChoiceListCtrl;
class StockUserInfo;

inline constexpr int kBlockModeAdd = 2;
inline constexpr int kBlockModeView = 4;
inline constexpr int kBlockModeOwn = 8;
inline constexpr int kBlockModeSave = 16;
inline constexpr int kBlockModeChoose = 32;
inline constexpr int kBlockModePick = 64;

class CDlgBlockManager : public CTavBaseDialog {
  public:
    CDlgBlockManager(int mode, ui::Window* parent);
    ~CDlgBlockManager() override;

    int GetMode() const { return m_nMode; }
    // Whether the block file exists ("自选" put in front first for kind 241).
    bool BlockFileExists(const std::string& name) const;
    const std::string& GetTitleText() const { return m_strTitle; }
    const std::string& GetCurrentCategoryName() const { return m_strCategory; }

    // ---- the lists (tests read them)
    CChoiceListCtrl& CategoryList() { return *m_categories; }
    CChoiceListCtrl& BlockList() { return *m_blocks; }
    CChoiceListCtrl& InstrumentList() { return *m_instruments; }

    // ---- operations, also reached by their commands and keys
    void LoadSystemCategories();
    void FillCategoryList();
    void ShowCategory(const std::string& name);
    void UpdateControls();
    std::string GetCurrentCategory() const;
    bool IsSystemCategory(const std::string& name) const;
    int EnsureOwnBlockFile();
    int ShowBlock(const std::string& name);
    // The label edit of a block row ended with the text (null: cancelled); true when renamed.
    bool FinishRename(int row, const char* text);
    // The rows a drag ended over: the category row under the screen point takes the blocks.
    ui::LRESULT OnDragBlocks(ui::WPARAM kind, ui::Point screen);

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateMessage(ui::MSG* pMsg) override;
    void DoDataExchange(ui::DataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
    void OnNewCategory();
    void OnDeleteCategory();
    void OnNewBlock();
    void OnRenameBlock();
    void OnClearBlock();
    void OnDeleteBlock();
    void OnMoveMenu();
    void OnMoveCommand(ui::UINT id);
    void OnBlockWizard();
    void OnSaveOldFormat() {}
    void OnAddInstruments();
    void OnDeleteInstruments();
    void OnHeaderChosen();
    void OnHeaderSettings();
    void OnDestroy();
    void OnBeginLabelEdit(ui::NMHDR* nm, ui::LRESULT* result);
    void OnEndLabelEdit(ui::NMHDR* nm, ui::LRESULT* result);
    void OnBeginCategoryEdit(ui::NMHDR* nm, ui::LRESULT* result);
    ui::LRESULT OnListNotify(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam);

  private:
    void FillHeaderCombo();
    void SelectHeaderOfBlock(const std::string& block);
    void ShowTitle(const std::string& block, int count, bool names = false);
    std::vector<std::string> SelectedBlockNames() const;
    std::vector<std::string> AllCategoryNames() const;
    bool AddWizardInstrument(const CodeInfo& code);
    void AddInstrumentRows(const std::vector<StockUserInfo*>& stocks);
    void RemoveSelectedBlockRows(const std::vector<int>& rows);
    int ShowInstrument(StockUserInfo* stock);
    void EnableItem(int id, bool enable);
    void ShowItem(int id, bool show);
    bool Ask(const std::string& text);
    void Tell(const std::string& text, const char* caption, ui::UINT icon);

    int m_nMode;
    ui::Window* m_pParent;
    std::unique_ptr<CChoiceListCtrl> m_categories;
    std::unique_ptr<CChoiceListCtrl> m_blocks;
    std::unique_ptr<CChoiceListCtrl> m_instruments;
    ui::ComboBox m_headerCombo;
    std::string m_strTitle;
    std::string m_strOldName;
    std::vector<std::string> m_systemCategories;
    std::string m_strCategory;
};
