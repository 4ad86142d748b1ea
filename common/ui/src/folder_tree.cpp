/*
 * Shows disk folders in a tree control and reads them one level at a time. PopulateTree inserts
 * the roots, and FillOnce adds the children of an item when it is first expanded or selected with
 * the mouse, using the TVIS_EXPANDEDONCE state to remember that this is done. Every item carries a
 * heap FolderItemData in its lParam. The window that owns the tree must pass on its notifications,
 * since OnFolderExpanding loads the levels and OnDeleteShellItem frees the records.
 */
#include "common/ui/folder_tree.h"

#include <cstdlib>

#include "base/path.h"
#include "base/text.h"
#include "ui/image_list.h"
#include "ui/input.h"

using namespace ui;

namespace {

enum : int { kIconClosed = 0, kIconOpen = 1 };

// The leading dot test also drops the "." and ".." entries of a listing.
bool Hidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

// "C:\a" becomes "C:\a\", "C:\" stays as it is, and an empty name becomes "\".
std::string WithSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

// Whether a folder holds a folder that the tree would show.
bool HasSubFolders(const std::string& folder) {
    // The scan ends at the first match, as the answer only decides whether the item gets an expand
    // button.
    for (const base::DirEntry& e : base::ListFolder(WithSlash(folder) + "*"))
        if (e.isFolder && !Hidden(e.name)) return true;
    return false;
}

// A 16 x 16 folder, closed or open.
HBITMAP FolderPictures() {
    // Two 16 x 16 cells lie side by side in one 32 x 16 sheet, 4 bytes a pixel, in the order of
    // kIconClosed and kIconOpen.
    std::vector<std::uint8_t> px(32 * 16 * 4, 0);
    auto put = [&](int x, int y, COLORREF c) {
        std::uint8_t* p = &px[std::size_t((y * 32 + x) * 4)];
        // Bytes go blue, green, red, alpha, row by row: pixel (1, 1) starts at byte (32 + 1) * 4 =
        // 132.
        p[0] = std::uint8_t(GetBValue(c));
        p[1] = std::uint8_t(GetGValue(c));
        p[2] = std::uint8_t(GetRValue(c));
        p[3] = 0xFF;
    };
    // The mask colour must equal the one EnableImages passes to Add, or the background of the
    // icons would show.
    const COLORREF mask = RGB(255, 0, 255), edge = RGB(128, 96, 0), body = RGB(240, 200, 80),
                   light = RGB(255, 232, 150);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) put(x, y, mask);
    for (int cell = 0; cell < 2; ++cell) {
        const int ox = cell * 16;
        for (int x = 1; x < 7; ++x) put(ox + x, 3, edge);  // the tab
        for (int y = 4; y < 14; ++y)
            for (int x = 1; x < 15; ++x)
                put(ox + x, y, (y == 4 || y == 13 || x == 1 || x == 14) ? edge : body);
        // The left edge of the flap slants: row 7 starts at x = 3 + 6 / 2 = 6 and row 12 at x = 3
        // + 1 / 2 = 3.
        if (cell == 1)  // the open flap
            for (int y = 7; y < 13; ++y)
                for (int x = 3 + (13 - y) / 2; x < 15; ++x) put(ox + x, y, y == 7 ? edge : light);
    }
    return CreateBitmapFromPixels(32, 16, px.data(), false, false);
}

}  // namespace

void CTavFolderTree::EnableImages(TreeCtrl& tree) {
    // Built on the first call and left alive until the process ends, so no tree has to own or free
    // it.
    static ImageList* icons = [] {
        auto* list = new ImageList;  // one for the process, shared by every folder tree
        list->Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
        const HBITMAP bmp = FolderPictures();
        list->Add(bmp, RGB(255, 0, 255));
        DeleteObject(bmp);
        return list;
    }();
    if (icons->GetImageCount() > 0) tree.SetImageList(icons, TVSIL_NORMAL);
}

// The record still belongs to the item, so the pointer is good only until that item is deleted.
const FolderItemData* CTavFolderTree::RecordOf(const TreeCtrl& tree, HTREEITEM item) {
    return item ? reinterpret_cast<const FolderItemData*>(tree.GetItemData(item)) : nullptr;
}

// Case is ignored, and a missing record counts as equal to whatever it is compared with.
int CTavFolderTree::CompareItems(const FolderItemData* a, const FolderItemData* b) {
    if (!a || !b) return 0;
    return base::CompareNoCase(a->name, b->name);
}

namespace {
// The tree hands over the lParam of two items, which InsertFolder set to their record pointers.
int CALLBACK_Compare(LPARAM a, LPARAM b, LPARAM) {
    return CTavFolderTree::CompareItems(reinterpret_cast<const FolderItemData*>(a),
                                        reinterpret_cast<const FolderItemData*>(b));
}

// On success the item owns rec; on a null result the caller still does and must delete it.
HTREEITEM InsertFolder(TreeCtrl& tree, HTREEITEM parent, HTREEITEM after, FolderItemData* rec,
                       const std::string& text, bool children) {
    TVINSERTSTRUCT is;
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    is.item.pszText = const_cast<char*>(text.c_str());
    is.item.iImage = kIconClosed;
    is.item.iSelectedImage = kIconOpen;
    // A count of 1 shows the expand button before there are children, which is what lets the user
    // ask for a level not yet read.
    is.item.cChildren = children ? 1 : 0;
    is.item.lParam = LPARAM(reinterpret_cast<std::intptr_t>(rec));
    return tree.InsertItem(&is);
}
}  // namespace

// Sorts the direct children; deeper levels are sorted when FillOnce reaches them.
void CTavFolderTree::SortChildren(TreeCtrl& tree, HTREEITEM item) {
    TVSORTCB sort;
    sort.hParent = item;
    sort.lpfnCompare = &CALLBACK_Compare;
    tree.SortChildrenCB(&sort);
}

// Returns false when the folder does not exist, and true for an empty one or when an insertion
// fails part way.
bool CTavFolderTree::FillTreeView(TreeCtrl& tree, const std::string& folder, HTREEITEM parent) {
    const std::string base = WithSlash(folder);
    if (!base::PathExists(folder.empty() ? base : folder)) return false;
    HTREEITEM after = TVI_LAST;
    for (const base::DirEntry& e : base::ListFolder(base + "*")) {
        if (!e.isFolder || Hidden(e.name)) continue;
        // For folder "C:\a" and entry "b" the record holds "C:\a\", "b" and "C:\a\b".
        auto* rec = new FolderItemData{base, e.name, base + e.name};
        if (!InsertFolder(tree, parent, after, rec, e.name, HasSubFolders(rec->path))) {
            delete rec;
            break;
        }
    }
    return true;
}

void CTavFolderTree::PopulateTree(TreeCtrl& tree) {
    // Deleting the items sends TVN_DELETEITEM for them, which frees the records of an earlier
    // fill.
    tree.DeleteAllItems();
    std::string program = base::ProgramFolder();
    // The trailing backslash is cut so that the comparison with the home folder is not upset by
    // it; a lone "\" is kept.
    if (program.size() > 1 && program.back() == '\\') program.pop_back();
    std::vector<std::string> roots{program};
    if (const char* home = std::getenv("HOME"); home && *home) {
        const std::string h = base::WinPath(home);
        if (!base::EqualsNoCase(h, program)) roots.push_back(h);
    }
    for (const std::string& root : roots) {
        // A root has no parent folder, so its full path serves as both name and label.
        auto* rec = new FolderItemData{std::string(), root, root};
        if (!InsertFolder(tree, TVI_ROOT, TVI_LAST, rec, root, HasSubFolders(root))) delete rec;
    }
    if (HTREEITEM first = tree.GetRootItem()) {
        // Expanding sends the notification that loads the first level, and selecting reports the
        // path to the owner.
        tree.Expand(first, TVE_EXPAND);
        tree.SelectItem(first);
    }
}

void CTavFolderTree::FillOnce(TreeCtrl& tree, HTREEITEM item) {
    if (tree.GetItemState(item, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE) return;
    if (const FolderItemData* rec = RecordOf(tree, item)) {
        // Children already present are kept and merely sorted, so a repeated fill cannot duplicate
        // them.
        if (!tree.GetChildItem(item)) FillTreeView(tree, rec->path, item);
        SortChildren(tree, item);
    }
    // Set by hand because a mouse selection fills the item without expanding it. It is set for
    // empty or vanished folders too, so they are not read again.
    tree.SetItemState(item, TVIS_EXPANDEDONCE, TVIS_EXPANDEDONCE);
}

void CTavFolderTree::OnFolderExpanding(TreeCtrl& tree, const NMTREEVIEW* nm, LRESULT* result) {
    if (result) *result = 0;
    if (nm && nm->itemNew.hItem) FillOnce(tree, nm->itemNew.hItem);
}

bool CTavFolderTree::OnFolderSelected(TreeCtrl& tree, const NMTREEVIEW* nm, LRESULT* result,
                                      std::string* path) {
    if (result) *result = 0;
    const HTREEITEM item = tree.GetSelectedItem();
    if (!item) return false;
    const FolderItemData* rec = RecordOf(tree, item);
    bool found = false;
    if (rec && base::PathExists(rec->path)) {
        if (path) *path = rec->path;
        found = true;
    }
    // Moving through the tree with the keyboard does not read the folders passed on the way; those
    // wait for an expansion.
    if (nm && int(nm->action) == TVC_BYMOUSE) FillOnce(tree, item);
    return found;
}

void CTavFolderTree::OnRightClick(TreeCtrl& tree, LRESULT* result) {
    if (result) *result = 0;
    // NM_RCLICK brings no position, so the cursor is read in screen coordinates and converted for
    // HitTest. Selecting the item then reports its path like a left click would.
    Point pt;
    GetCursorPos(&pt);
    tree.ScreenToClient(&pt);
    UINT flags = 0;
    if (HTREEITEM item = tree.HitTest(pt, &flags)) tree.SelectItem(item);
}

void CTavFolderTree::OnDeleteShellItem(const NMTREEVIEW* nm, LRESULT* result) {
    if (result) *result = 0;
    // For a deletion the control fills itemOld, not itemNew. The item is going away, so nothing
    // uses the record afterwards.
    if (nm) delete reinterpret_cast<FolderItemData*>(nm->itemOld.lParam);
}
