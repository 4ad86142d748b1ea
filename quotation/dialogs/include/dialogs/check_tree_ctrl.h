// A tree with check boxes in which checking or unchecking an item does the same to everything
// below it.
#pragma once

#include "ui/ctl_treeview.h"
#include "ui/message_map.h"

class CWpxTreeCtrl : public ui::TreeCtrl {
  public:
    // The item's check state and, with `withChildren`, that of every descendant; the result of
    // setting the item's own state.
    bool SetCheckWithChildren(ui::HTREEITEM item, bool checked, bool withChildren);
    // The state on every descendant of the item, depth first in sibling order.
    void SetChildrenCheck(ui::HTREEITEM item, bool checked);

  protected:
    DECLARE_MESSAGE_MAP()
    void OnLButtonDown(ui::UINT flags, ui::Point point);
    void OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags);
    void OnClickReflect(ui::NMHDR* nmhdr, ui::LRESULT* result);
    void OnKeyDownReflect(ui::NMHDR* nmhdr, ui::LRESULT* result);

  private:
    void Toggle(ui::HTREEITEM item);

    ui::UINT lastHitFlags_ = 0;
};
