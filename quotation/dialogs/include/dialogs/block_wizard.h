// The block maintenance wizard: page 1 picks a block of a category (or names a new one), page 2
// composes its instruments from the instrument tables; Finish writes the block.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "ui/controls.h"

class CChoiceListCtrl;
class StockUserInfo;

// Page 1 "选择板块".
class ZORBlockPPageBlock : public CTavBaseDialog {
  public:
    ZORBlockPPageBlock();
    ~ZORBlockPPageBlock() override;

    std::string m_strBlockName;
    std::string m_strCategory;
    bool m_bNewBlock = false;

    void FillCategories();
    void FillBlocks(const std::string& category);
    void ScanBlockFolder();
    CChoiceListCtrl& CategoryList() { return *m_categories; }
    CChoiceListCtrl& BlockList() { return *m_blocks; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void DoDataExchange(ui::DataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
    ui::LRESULT OnListNotify(ui::WPARAM wParam, ui::LPARAM lParam);
    void OnNewBlock();

  private:
    std::unique_ptr<CChoiceListCtrl> m_categories;
    std::unique_ptr<CChoiceListCtrl> m_blocks;
    std::vector<std::string> m_titles;
};

// Page 2 "选择股票".
class ZORBlockPPageT : public CTavBaseDialog {
  public:
    ZORBlockPPageT();

    // Empties the chosen list and fills it with the block's instruments.
    void LoadBlock(const std::string& name);
    // The records of the chosen rows, in row order.
    std::vector<StockUserInfo*> ChosenStocks() const;
    ui::ListBox& Found() { return m_found; }
    // The market entry at the index becomes the chosen one, as the user's choice does.
    void SelectMarket(int index);
    ui::ListBox& Chosen() { return m_chosen; }
    void ApplyFilter();

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    DECLARE_MESSAGE_MAP()
    void OnMarketChange();
    void OnSubTypeChange();
    void OnAdd();
    void OnAddAll();
    void OnRemove();
    void OnRemoveAll();
    void OnUp();
    void OnDown();

  private:
    void FillSubTypes();
    void ListSubType(uint16_t subType, const std::string& filter);
    void ListSelected(const std::string& filter);
    static void MoveRow(ui::ListBox& from, ui::ListBox& to, int row);
    static void Swap(ui::ListBox& box, int a, int b);

    ui::ComboBox m_market;
    ui::ComboBox m_subType;
    ui::ComboBox m_findMode;
    ui::ListBox m_found;
    ui::ListBox m_chosen;
    uint16_t m_marketClass = 0;
};

class ZORBlockWIZDlg : public CTavBaseDialog {
  public:
    ZORBlockWIZDlg();
    ~ZORBlockWIZDlg() override;

    std::string m_strBlockName;
    std::string m_strCategory;

    int CurrentPage() const { return m_nCurrent; }
    ZORBlockPPageBlock& BlockPage() { return *m_blockPage; }
    ZORBlockPPageT& StockPage() { return *m_stockPage; }
    void ShowPage(int index);

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

    DECLARE_MESSAGE_MAP()
    void OnBack();
    void OnNext();

  private:
    void AddPage(CTavBaseDialog* page, const std::string& title);
    void UpdateButtons();

    int m_nCurrent = 0;
    int m_nLast = 0;
    std::unique_ptr<ZORBlockPPageBlock> m_blockPage;
    std::unique_ptr<ZORBlockPPageT> m_stockPage;
    std::vector<CTavBaseDialog*> m_pages;
    std::vector<std::string> m_titles;
    bool m_bLoaded = false;
    std::string m_strLoaded;
};

// Runs the wizard (without a parent, as every opener has it) with a preset block and category;
// IDOK with *result the block's name.
int RunBlockWizard(const std::string& block, const std::string& category, std::string* result);
