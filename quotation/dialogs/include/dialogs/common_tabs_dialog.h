// "定义常用TAB页": which report tabs the quote-table windows show, and in which order. The tree
// offers every tab of every group of the report-tab store; OK makes the chosen list, in order,
// the common tabs of the gold group.
#pragma once

#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "ui/controls.h"
#include "ui/ctl_treeview.h"
#include "ui/image_list.h"

// Its own namespace: the pages' tab-set dialog of the report windows has the same class name.
namespace common_tabs {

class CZorTabManageSet : public CTavBaseDialog {
  public:
    CZorTabManageSet();

    ui::TreeCtrl& Tree() { return m_tree; }
    ui::ListBox& Chosen() { return m_chosen; }
    // The tree's item (a tab) joins the chosen list, or its row is selected.
    void AddItem(ui::HTREEITEM item);
    void RemoveSelected();

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
    void OnAdd();
    void OnRemove() { RemoveSelected(); }
    void OnRemoveAll();
    void OnUp();
    void OnDown();
    void OnTreeDoubleClick(ui::NMHDR* nm, ui::LRESULT* result);
    void OnChosenFocus();
    void OnTreeFocus(ui::NMHDR* nm, ui::LRESULT* result);
    void OnGroupChange();

  private:
    void FillTree();
    void FillChosen();
    ui::TreeCtrl m_tree;
    ui::ListBox m_chosen;
    ui::ImageList m_images;
};

}  // namespace common_tabs

// Runs the dialog; true for OK.
bool RunCommonTabsDialog();
