// The operations that make the folder dialog's tree control a browser of the file system: the
// program folder and the user's home folder at the root, folders filled in when first expanded,
// folder icons, sorting by name, and the path of the selected folder. The object keeps no data:
// every tree item carries its own record.
#pragma once

#include <string>

#include "ui/commctrl.h"
#include "ui/ctl_treeview.h"

// One per tree item, pointed to by the item's lParam; freed when the tree deletes the item.
struct FolderItemData {
    std::string parent;  // the folder that holds it (Windows form, trailing '\\'); empty for a root
    std::string name;    // its name in that folder (GBK)
    std::string path;    // its full path (Windows form, no trailing '\\')
};

class CTavFolderTree {
  public:
    // The folder icons (closed, open) as the tree's normal image list.
    static void EnableImages(ui::TreeCtrl& tree);
    // The roots: the program folder, expanded and selected, and the home folder.
    static void PopulateTree(ui::TreeCtrl& tree);
    // Adds the sub-folders of `folder` under `parent`; false when the folder cannot be listed.
    static bool FillTreeView(ui::TreeCtrl& tree, const std::string& folder, ui::HTREEITEM parent);

    // Handlers of the dialog's tree notifications; each sets *result to 0.
    static void OnFolderExpanding(ui::TreeCtrl& tree, const ui::NMTREEVIEW* nm, ui::LRESULT* result);
    static void OnRightClick(ui::TreeCtrl& tree, ui::LRESULT* result);
    static void OnDeleteShellItem(const ui::NMTREEVIEW* nm, ui::LRESULT* result);
    // True with the selected folder's path; a selection made with the mouse also fills the
    // folder's children once.
    static bool OnFolderSelected(ui::TreeCtrl& tree, const ui::NMTREEVIEW* nm, ui::LRESULT* result,
                                 std::string* path);

    // Order of two records: by name, without ASCII case.
    static int CompareItems(const FolderItemData* a, const FolderItemData* b);
    static const FolderItemData* RecordOf(const ui::TreeCtrl& tree, ui::HTREEITEM item);

  private:
    static void FillOnce(ui::TreeCtrl& tree, ui::HTREEITEM item);
    static void SortChildren(ui::TreeCtrl& tree, ui::HTREEITEM item);
};
