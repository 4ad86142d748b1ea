#include "dialogs/check_tree_ctrl.h"

#include "ui/commctrl.h"
#include "ui/keys.h"

BEGIN_MESSAGE_MAP(CWpxTreeCtrl, ui::TreeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_NOTIFY_REFLECT(ui::NM_CLICK, OnClickReflect)
ON_NOTIFY_REFLECT(ui::TVN_KEYDOWN, OnKeyDownReflect)
END_MESSAGE_MAP()

bool CWpxTreeCtrl::SetCheckWithChildren(ui::HTREEITEM item, bool checked, bool withChildren) {
    const bool set = SetCheck(item, checked);
    if (withChildren) SetChildrenCheck(item, checked);
    return set;
}

void CWpxTreeCtrl::SetChildrenCheck(ui::HTREEITEM item, bool checked) {
    for (ui::HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
        SetCheck(child, checked);
        SetChildrenCheck(child, checked);
    }
}

void CWpxTreeCtrl::Toggle(ui::HTREEITEM item) {
    // Without a selected item there is nothing to toggle.
    if (!item) return;
    SetCheckWithChildren(item, !GetCheck(item), true);
}

void CWpxTreeCtrl::OnLButtonDown(ui::UINT, ui::Point point) {
    ui::UINT flags = 0;
    const ui::HTREEITEM item = HitTest(point, &flags);
    lastHitFlags_ = flags;
    if (item && (flags & ui::TVHT_ONITEMSTATEICON)) {
        SelectItem(item);
        Toggle(item);
    }
    Default();
}

void CWpxTreeCtrl::OnKeyDown(ui::UINT key, ui::UINT, ui::UINT) {
    if (key == ui::UINT(ui::VK_SPACE)) {
        Toggle(GetSelectedItem());
        return;  // the tree's own handling would toggle it again
    }
    Default();
}

// The click on a state icon was handled at the press: the tree must not toggle it again.
void CWpxTreeCtrl::OnClickReflect(ui::NMHDR*, ui::LRESULT* result) {
    if (result) *result = (lastHitFlags_ & ui::TVHT_ONITEMSTATEICON) ? 1 : 0;
}

void CWpxTreeCtrl::OnKeyDownReflect(ui::NMHDR*, ui::LRESULT* result) {
    if (result) *result = 0;
}
