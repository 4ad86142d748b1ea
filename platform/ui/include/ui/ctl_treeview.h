// The tree view ("SysTreeView32") as a thin object over the control window (see
// ui/controls.h for how such objects relate to the controls).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

// Presents a tree view through item handles, with the items, their text, data and state all kept
// by the control. Most calls pack a handle or structure pointer into a message with P, and handles
// coming back are unpacked with H. The item accessors fill a TVITEM whose mask names the fields in
// play and pass it through GetItem or SetItem, while the navigation calls share GetNextItem and
// differ only in the relation they ask for. A handle is valid only as long as its item exists, so
// deleting an item invalidates the handles of its whole subtree.
class TreeCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(WC_TREEVIEW, "", style, rect, parent, nID);
    }

    HTREEITEM InsertItem(const TVINSERTSTRUCT* is) {
        return H(SendMessage(TVM_INSERTITEM, 0, P(is)));
    }
    HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST) {
        TVINSERTSTRUCT is;
        is.hParent = parent;
        is.hInsertAfter = after;
        // Only the text is announced as valid, so the control does not read the image fields,
        // which are left unset here.
        is.item.mask = TVIF_TEXT;
        is.item.pszText = const_cast<char*>(text);
        return InsertItem(&is);
    }
    HTREEITEM InsertItem(const char* text, int image, int selectedImage,
                         HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST) {
        TVINSERTSTRUCT is;
        is.hParent = parent;
        is.hInsertAfter = after;
        // Each field set below needs its bit here; without TVIF_SELECTEDIMAGE, for instance, the
        // control would disregard the selected image.
        is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        is.item.pszText = const_cast<char*>(text);
        is.item.iImage = image;
        is.item.iSelectedImage = selectedImage;
        return InsertItem(&is);
    }
    bool DeleteItem(HTREEITEM item) { return SendMessage(TVM_DELETEITEM, 0, P(item)) != 0; }
    // TVI_ROOT is a special handle that stands for the whole tree, so deleting it empties the
    // control.
    bool DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    bool Expand(HTREEITEM item, UINT code) {
        return SendMessage(TVM_EXPAND, WPARAM(code), P(item)) != 0;
    }
    UINT GetCount() const { return UINT(SendMessage(TVM_GETCOUNT)); }
    UINT GetVisibleCount() const { return UINT(SendMessage(TVM_GETVISIBLECOUNT)); }
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
        return H(SendMessage(TVM_GETNEXTITEM, WPARAM(code), P(item)));
    }
    // The root query is not relative to an item, hence the null handle; the selection, first
    // visible and drop highlight queries below do the same.
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const {
        return GetNextItem(item, TVGN_NEXTVISIBLE);
    }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const {
        return GetNextItem(item, TVGN_PREVIOUSVISIBLE);
    }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    // Looks for a child that is really in the tree. An item that merely announces children through
    // its cChildren field, before they are inserted, answers false.
    bool ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != nullptr; }
    bool Select(HTREEITEM item, UINT code) {
        return SendMessage(TVM_SELECTITEM, WPARAM(code), P(item)) != 0;
    }
    // Selection and drop highlight use the same message; the code picks which one moves. Passing
    // null clears the one in question.
    bool SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    bool SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
    bool GetItem(TVITEM* item) const { return SendMessage(TVM_GETITEM, 0, P(item)) != 0; }
    bool SetItem(const TVITEM* item) { return SendMessage(TVM_SETITEM, 0, P(item)) != 0; }
    std::string GetItemText(HTREEITEM item) const {
        // Room for 1023 bytes and the NUL, so a longer text does not come back whole. An empty
        // result means either an empty text or a failed query.
        char buf[1024] = {};
        TVITEM it;
        it.mask = TVIF_TEXT;
        it.hItem = item;
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        return GetItem(&it) ? std::string(buf) : std::string();
    }
    bool SetItemText(HTREEITEM item, const char* text) {
        TVITEM it;
        it.mask = TVIF_TEXT;
        it.hItem = item;
        it.pszText = const_cast<char*>(text);
        return SetItem(&it);
    }
    std::uintptr_t GetItemData(HTREEITEM item) const {
        TVITEM it;
        it.mask = TVIF_PARAM;
        it.hItem = item;
        // A result of 0 is ambiguous: the item may hold 0 or the query may have failed. Callers
        // that need the difference can use GetItem directly.
        return GetItem(&it) ? std::uintptr_t(it.lParam) : 0;
    }
    bool SetItemData(HTREEITEM item, std::uintptr_t data) {
        TVITEM it;
        it.mask = TVIF_PARAM;
        it.hItem = item;
        it.lParam = LPARAM(data);
        return SetItem(&it);
    }
    bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
        TVITEM it;
        it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        it.hItem = item;
        // On failure the caller's image and selectedImage keep their previous values.
        if (!GetItem(&it)) return false;
        image = it.iImage;
        selectedImage = it.iSelectedImage;
        return true;
    }
    bool SetItemImage(HTREEITEM item, int image, int selectedImage) {
        TVITEM it;
        it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        it.hItem = item;
        it.iImage = image;
        it.iSelectedImage = selectedImage;
        return SetItem(&it);
    }
    UINT GetItemState(HTREEITEM item, UINT mask) const {
        // Unlike the TVITEM calls, this message takes the handle in WPARAM, because the mask
        // occupies LPARAM.
        return UINT(SendMessage(TVM_GETITEMSTATE, PackPtr<WPARAM>(item), LPARAM(mask)));
    }
    bool SetItemState(HTREEITEM item, UINT state, UINT mask) {
        TVITEM it;
        it.mask = TVIF_STATE;
        it.hItem = item;
        it.state = state;
        // Only bits set in stateMask change. A state of 0 with a mask of TVIS_BOLD clears bold and
        // leaves the other state bits alone.
        it.stateMask = mask;
        return SetItem(&it);
    }
    bool GetCheck(HTREEITEM item) const {
        // The check box is a state image whose index sits in bits 12 to 15: 1 is unchecked and 2
        // is checked. A state of 0x2000 shifted right by 12 gives 2, so true; 0x1000 gives 1, and
        // an item with no state image gives 0, both false.
        return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2;
    }
    bool SetCheck(HTREEITEM item, bool check = true) {
        // Writes the index GetCheck reads: 2 becomes 0x2000 and 1 becomes 0x1000. The mask
        // confines the change to the state image, so selection, expansion and the like are kept.
        return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
    }
    bool GetItemRect(HTREEITEM item, Rect* rect, bool textOnly) const {
        static_assert(sizeof(Rect) >= sizeof(HTREEITEM), "the handle travels in the rectangle");
        // The message has one pointer for both directions: the control reads the handle from the
        // first bytes of the rectangle, then writes the coordinates over it. The copy must
        // therefore come before the send, whatever rect held is lost, and after a false result its
        // contents are not usable as coordinates.
        std::memcpy(static_cast<void*>(rect), &item, sizeof item);
        return SendMessage(TVM_GETITEMRECT, textOnly ? 1 : 0, P(rect)) != 0;
    }
    HTREEITEM HitTest(TVHITTESTINFO* info) const { return H(SendMessage(TVM_HITTEST, 0, P(info))); }
    HTREEITEM HitTest(Point pt, UINT* flags = nullptr) const {
        TVHITTESTINFO h;
        h.pt = pt;
        // The structure overload does the query and the control writes the flags into h, so they
        // can be read only after this call. The result is null when no item is at the point.
        HTREEITEM r = HitTest(&h);
        if (flags) *flags = h.flags;
        return r;
    }
    bool EnsureVisible(HTREEITEM item) { return SendMessage(TVM_ENSUREVISIBLE, 0, P(item)) != 0; }
    bool SortChildren(HTREEITEM item) { return SendMessage(TVM_SORTCHILDREN, 0, P(item)) != 0; }
    bool SortChildrenCB(const TVSORTCB* sort) {
        return SendMessage(TVM_SORTCHILDRENCB, 0, P(sort)) != 0;
    }
    void EditLabel(HTREEITEM item) { SendMessage(TVM_EDITLABEL, 0, P(item)); }
    ImageList* SetImageList(ImageList* list, int kind) {
        return UnpackPtr<ImageList>(SendMessage(TVM_SETIMAGELIST, WPARAM(kind), P(list)));
    }
    ImageList* GetImageList(int kind) const {
        return UnpackPtr<ImageList>(SendMessage(TVM_GETIMAGELIST, WPARAM(kind)));
    }
    COLORREF SetBkColor(COLORREF c) { return COLORREF(SendMessage(TVM_SETBKCOLOR, 0, LPARAM(c))); }
    COLORREF SetTextColor(COLORREF c) {
        return COLORREF(SendMessage(TVM_SETTEXTCOLOR, 0, LPARAM(c)));
    }
    int SetItemHeight(int height) { return int(SendMessage(TVM_SETITEMHEIGHT, WPARAM(height))); }
    int GetItemHeight() const { return int(SendMessage(TVM_GETITEMHEIGHT)); }
    void SetIndent(UINT indent) { SendMessage(TVM_SETINDENT, WPARAM(indent)); }
    UINT GetIndent() const { return UINT(SendMessage(TVM_GETINDENT)); }

  private:
    template <class T>
    static LPARAM P(T* p) {
        return PackPtr(p);
    }
    // HTREEITEM is a pointer to TREEITEM, so the message result is unpacked as that type; a zero
    // result serves as the null handle that callers compare against.
    static HTREEITEM H(LRESULT r) { return UnpackPtr<TREEITEM>(r); }
};

}  // namespace ui
