// "选择品种": the user picks instruments (or, as a source of instruments, a market class or a
// block) by browsing the market classes, the system block tree, the user's blocks and the index
// overlay. The caller sets the mode word before DoModal:
//   0x100  overlay: a committed instrument is laid over the active page ("叠加%s")
//   0x200  switch: a committed instrument goes to the active page frame
//   0x800  one code: the instrument's key is written into the source item, and the dialog ends
//   0x1000 source: the chosen market class or block is written into the source item
//   0x2000 several: OK copies the selected instruments into the result array
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "formula/shared_records.h"
#include "ui/ctl_tab.h"
#include "ui/ctl_treeview.h"
#include "ui/image_list.h"

class CChoiceListCtrl;
class StockUserInfo;

inline constexpr uint16_t kSelectModeOverlay = 0x100;
inline constexpr uint16_t kSelectModeSwitch = 0x200;
inline constexpr uint16_t kSelectModeOneCode = 0x800;
inline constexpr uint16_t kSelectModeSource = 0x1000;
inline constexpr uint16_t kSelectModeMultiple = 0x2000;

class CDlgSelStock : public CTavBaseDialog {
  public:
    explicit CDlgSelStock(ui::Window* parent);
    ~CDlgSelStock() override;

    uint16_t m_wMode = 0;
    StockSourceItem* m_pSource = nullptr;  // modes 0x800 and 0x1000
    uint16_t m_wMarketFilter = 0;          // 0: all markets
    std::vector<StockUserInfo*>* m_pResult = nullptr;  // mode 0x2000

    CChoiceListCtrl& ClassList() { return *m_classes; }
    CChoiceListCtrl& InstrumentList() { return *m_instruments; }
    ui::TabCtrl& Tabs() { return m_tabs; }
    ui::TreeCtrl& BlockTree() { return m_tree; }
    // The tab change (the tab strip's notification runs it).
    void ChangeTab();
    // The block of a tree item chosen by the user.
    void ChooseTreeItem(ui::HTREEITEM item);
    // One instrument committed as the mode says; 0 when nothing happened.
    int Commit(StockUserInfo* stock);

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool PreTranslateMessage(ui::MSG* pMsg) override;

    DECLARE_MESSAGE_MAP()
    void OnSize(ui::UINT type, int cx, int cy);
    void OnTabChange(ui::NMHDR* nm, ui::LRESULT* result);
    void OnTreeChanged(ui::NMHDR* nm, ui::LRESULT* result);
    ui::LRESULT OnListNotify(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam);

  private:
    void FillTree();
    void ListMarketClasses(const std::vector<uint16_t>& excluded);
    void FillFromBlock(const std::string& block);
    void FillFromMarket(uint16_t market);
    void UpdateOk();
    void Layout();
    std::string CurrentTabText() const;
    bool FilterAllowsBlocks() const;

    std::unique_ptr<CChoiceListCtrl> m_classes;
    std::unique_ptr<CChoiceListCtrl> m_instruments;
    ui::TabCtrl m_tabs;
    ui::TreeCtrl m_tree;
    ui::ImageList m_treeImages;
    std::vector<std::string> m_categories;
};

// Runs the dialog for the page definition texts and the menu pages (modes 0x800 and 0x1000) over
// parent: true for OK with the choice in *source.
bool RunStockSelection(ui::Window* parent, int mode, StockSourceItem* source);
// The page frame's "选择品种" (switch) and "叠加品种" (overlay), for the market class of the page's
// instrument.
int RunFrameStockSelection(ui::Window* frame, uint16_t mode, uint16_t marketFilter);
