// The list view ("SysListView32") and its header, as thin objects over the control windows
// (see ui/controls.h for how such objects relate to the controls).
#pragma once

#include <cstdint>
#include <string>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

// The wrappers here pack their arguments into one control message, send it to the attached window
// and turn the numeric reply into a bool, index, colour or pointer, so rows, columns and selection
// live in the control and not in these objects. Structures are filled on the stack and passed by
// pointer, which works because a send returns only after the control has handled it. The list
// object adds two things of its own: a header object attached on demand, and a flag that lets an
// owner-drawn row fall back to the parent. A window must be created or attached before the results
// mean anything.
class HeaderCtrl : public Window {
  public:
    int GetItemCount() const { return int(SendMessage(HDM_GETITEMCOUNT)); }
    bool GetItem(int index, HDITEM* item) const {
        return SendMessage(HDM_GETITEM, WPARAM(index), P(item)) != 0;
    }
    bool SetItem(int index, HDITEM* item) {
        return SendMessage(HDM_SETITEM, WPARAM(index), P(item)) != 0;
    }
    bool GetItemRect(int index, Rect* rect) const {
        return SendMessage(HDM_GETITEMRECT, WPARAM(index), P(rect)) != 0;
    }

  private:
    template <class T>
    static LPARAM P(T* p) {
        return PackPtr(p);
    }
};

class ListCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(WC_LISTVIEW, "", style, rect, parent, nID);
    }

    // Columns.
    int InsertColumn(int col, const char* heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1) {
        // The mask tells the control which fields count, so a width or subItem left at -1 is not
        // sent. InsertColumn(0, "A", LVCFMT_LEFT, 80) sends text, format and a width of 80; a
        // width of 0 is still sent.
        LVCOLUMN c;
        c.mask = LVCF_TEXT | LVCF_FMT;
        // The field is not const because reads use it as their output buffer; here it only carries
        // the heading in.
        c.pszText = const_cast<char*>(heading);
        c.fmt = format;
        if (width >= 0) {
            c.mask |= LVCF_WIDTH;
            c.cx = width;
        }
        if (subItem >= 0) {
            c.mask |= LVCF_SUBITEM;
            c.iSubItem = subItem;
        }
        return int(SendMessage(LVM_INSERTCOLUMN, WPARAM(col), P(&c)));
    }
    int InsertColumn(int col, const LVCOLUMN* column) {
        return int(SendMessage(LVM_INSERTCOLUMN, WPARAM(col), P(column)));
    }
    bool DeleteColumn(int col) { return SendMessage(LVM_DELETECOLUMN, WPARAM(col)) != 0; }
    bool GetColumn(int col, LVCOLUMN* column) const {
        return SendMessage(LVM_GETCOLUMN, WPARAM(col), P(column)) != 0;
    }
    bool SetColumn(int col, const LVCOLUMN* column) {
        return SendMessage(LVM_SETCOLUMN, WPARAM(col), P(column)) != 0;
    }
    int GetColumnWidth(int col) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(col))); }
    bool SetColumnWidth(int col, int cx) {
        // The width travels in a 16-bit word: 120 goes out as 120, and -1 as 0xFFFF.
        return SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(col), MAKELPARAM(std::uint16_t(cx), 0)) != 0;
    }
    // The header window, through an object this list keeps attached to it.
    HeaderCtrl* GetHeaderCtrl() const {
        // The handle is asked for on each call, since the cached object may hold an earlier one. A
        // different handle is attached only after the old one is detached, because the object
        // stands for one window at a time.
        const HWND h = HWND(SendMessage(LVM_GETHEADER));
        if (!h) return nullptr;
        if (header_.m_hWnd != h) {
            if (header_.m_hWnd) header_.Detach();
            if (!header_.Attach(h)) return nullptr;
        }
        // This points at a member, so callers must not delete it or keep it beyond the life of the
        // list object.
        return &header_;
    }

    // Items.
    int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
    // The reply is the row's actual index, or -1 on failure. A sorted list may place the row
    // elsewhere than asked, so later calls should use the reply.
    int InsertItem(const LVITEM* item) { return int(SendMessage(LVM_INSERTITEM, 0, P(item))); }
    int InsertItem(int index, const char* text) {
        LVITEM it;
        it.mask = LVIF_TEXT;
        it.iItem = index;
        it.pszText = const_cast<char*>(text);
        return InsertItem(&it);
    }
    int InsertItem(int index, const char* text, int image) {
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_IMAGE;
        it.iItem = index;
        it.pszText = const_cast<char*>(text);
        it.iImage = image;
        return InsertItem(&it);
    }
    bool DeleteItem(int index) { return SendMessage(LVM_DELETEITEM, WPARAM(index)) != 0; }
    bool DeleteAllItems() { return SendMessage(LVM_DELETEALLITEMS) != 0; }
    bool GetItem(LVITEM* item) const { return SendMessage(LVM_GETITEM, 0, P(item)) != 0; }
    bool SetItem(const LVITEM* item) { return SendMessage(LVM_SETITEM, 0, P(item)) != 0; }
    bool SetItemText(int index, int subItem, const char* text) {
        // No mask is set: this message takes the row from wParam and only the column and text from
        // the structure.
        LVITEM it;
        it.iSubItem = subItem;
        it.pszText = const_cast<char*>(text);
        return SendMessage(LVM_SETITEMTEXT, WPARAM(index), P(&it)) != 0;
    }
    std::string GetItemText(int index, int subItem, int maxBytes = 1024) const {
        // The buffer's size is also the limit given in cchTextMax, so longer text comes back cut.
        // The reply is the length of the text, and the resize drops the unused tail; a negative
        // reply becomes an empty string.
        std::string buf(std::size_t(maxBytes), '\0');
        LVITEM it;
        it.iSubItem = subItem;
        it.pszText = buf.data();
        it.cchTextMax = maxBytes;
        const int n = int(SendMessage(LVM_GETITEMTEXT, WPARAM(index), P(&it)));
        buf.resize(std::size_t(std::max(0, n)));
        return buf;
    }
    bool SetItemData(int index, std::uintptr_t data) {
        LVITEM it;
        it.mask = LVIF_PARAM;
        it.iItem = index;
        it.lParam = LPARAM(data);
        return SetItem(&it);
    }
    // A failed read gives 0, the same as a stored 0; a caller that must tell them apart uses
    // GetItem.
    std::uintptr_t GetItemData(int index) const {
        LVITEM it;
        it.mask = LVIF_PARAM;
        it.iItem = index;
        return GetItem(&it) ? std::uintptr_t(it.lParam) : 0;
    }
    bool SetItemImage(int index, int image) {
        LVITEM it;
        it.mask = LVIF_IMAGE;
        it.iItem = index;
        it.iImage = image;
        return SetItem(&it);
    }
    int GetItemImage(int index) const {
        LVITEM it;
        it.mask = LVIF_IMAGE;
        it.iItem = index;
        return GetItem(&it) ? it.iImage : -1;
    }
    // Only the bits set in mask change: state 0 with mask LVIS_SELECTED deselects the row and
    // leaves its focus and check box alone. An index of -1 addresses every row.
    bool SetItemState(int index, UINT state, UINT mask) {
        LVITEM it;
        it.state = state;
        it.stateMask = mask;
        return SendMessage(LVM_SETITEMSTATE, WPARAM(std::intptr_t(index)), P(&it)) != 0;
    }
    UINT GetItemState(int index, UINT mask) const {
        return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(index), LPARAM(mask)));
    }
    bool GetCheck(int index) const {
        // The check box is a state image number held from bit 12 up, 1 for unchecked and 2 for
        // checked. 0x2000 shifts to 2, less 1 is 1, so true; 0x1000 gives 0. A row without a state
        // image gives 0 - 1, which wraps in the unsigned type and is false as well.
        return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1;
    }
    bool SetCheck(int index, bool check = true) {
        // Image 2 becomes 0x2000 and image 1 becomes 0x1000, the values GetCheck takes apart; the
        // mask keeps selection and focus unchanged.
        return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    // The search begins after start, so -1 includes the first row. Feeding each result back in
    // walks the matches until -1 is returned.
    int GetNextItem(int start, UINT flags) const {
        return int(SendMessage(LVM_GETNEXTITEM, WPARAM(std::intptr_t(start)), LPARAM(flags)));
    }
    int GetSelectedCount() const { return int(SendMessage(LVM_GETSELECTEDCOUNT)); }
    int GetSelectionMark() const { return int(SendMessage(LVM_GETSELECTIONMARK)); }
    int SetSelectionMark(int index) { return int(SendMessage(LVM_SETSELECTIONMARK, 0, index)); }
    int GetHotItem() const { return int(SendMessage(LVM_GETHOTITEM)); }
    int SetHotItem(int index) {
        return int(SendMessage(LVM_SETHOTITEM, WPARAM(std::intptr_t(index))));
    }
    int FindItem(const LVFINDINFO* info, int start = -1) const {
        return int(SendMessage(LVM_FINDITEM, WPARAM(std::intptr_t(start)), P(info)));
    }
    int HitTest(LVHITTESTINFO* info) const { return int(SendMessage(LVM_HITTEST, 0, P(info))); }
    int HitTest(Point pt, UINT* flags = nullptr) const {
        LVHITTESTINFO h;
        h.pt = pt;
        const int i = HitTest(&h);
        if (flags) *flags = h.flags;
        return i;
    }
    int SubItemHitTest(LVHITTESTINFO* info) {
        return int(SendMessage(LVM_SUBITEMHITTEST, 0, P(info)));
    }
    bool GetItemRect(int index, Rect* rect, UINT code) const {
        // The rectangle is input as well as output: left carries the part wanted, such as
        // LVIR_BOUNDS, until the control overwrites it. It therefore must not be null.
        rect->left = int(code);
        return SendMessage(LVM_GETITEMRECT, WPARAM(index), P(rect)) != 0;
    }
    bool GetSubItemRect(int index, int subItem, int code, Rect& rect) const {
        // Here top carries the column and left the part wanted; on success both are replaced by
        // coordinates.
        rect.top = subItem;
        rect.left = code;
        return SendMessage(LVM_GETSUBITEMRECT, WPARAM(index), P(&rect)) != 0;
    }
    bool EnsureVisible(int index, bool partialOK) {
        return SendMessage(LVM_ENSUREVISIBLE, WPARAM(index), partialOK) != 0;
    }
    // The callback receives the item data of two rows, so rows need their SetItemData values
    // before sorting; data reaches it as the third argument.
    bool SortItems(PFNLVCOMPARE compare, std::uintptr_t data) {
        return SendMessage(LVM_SORTITEMS, WPARAM(data), PackPtr(compare)) != 0;
    }
    // The callback receives two row indexes instead of item data, which suits an order taken from
    // the cell texts.
    bool SortItemsEx(PFNLVCOMPARE compare, std::uintptr_t data) {
        return SendMessage(LVM_SORTITEMSEX, WPARAM(data), PackPtr(compare)) != 0;
    }
    int GetTopIndex() const { return int(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return int(SendMessage(LVM_GETCOUNTPERPAGE)); }
    bool RedrawItems(int first, int last) {
        return SendMessage(LVM_REDRAWITEMS, WPARAM(first), last) != 0;
    }
    bool Scroll(Size size) { return SendMessage(LVM_SCROLL, WPARAM(size.cx), size.cy) != 0; }
    void SetItemCountEx(int count) { SendMessage(LVM_SETITEMCOUNT, WPARAM(count)); }
    void SetItemCount(int count) { SetItemCountEx(count); }
    int GetStringWidth(const char* text) const {
        return int(SendMessage(LVM_GETSTRINGWIDTH, 0, PackPtr(text)));
    }
    bool EditLabel(int index) { return SendMessage(LVM_EDITLABEL, WPARAM(index)) != 0; }

    // Looks.
    std::uint32_t GetExtendedStyle() const {
        return std::uint32_t(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
    }
    std::uint32_t SetExtendedStyle(std::uint32_t style) {
        return std::uint32_t(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(style)));
    }
    ImageList* SetImageList(ImageList* list, int kind) {
        return UnpackPtr<ImageList>(SendMessage(LVM_SETIMAGELIST, WPARAM(kind), P(list)));
    }
    ImageList* GetImageList(int kind) const {
        return UnpackPtr<ImageList>(SendMessage(LVM_GETIMAGELIST, WPARAM(kind)));
    }
    bool SetBkColor(COLORREF c) { return SendMessage(LVM_SETBKCOLOR, 0, LPARAM(c)) != 0; }
    COLORREF GetBkColor() const { return COLORREF(SendMessage(LVM_GETBKCOLOR)); }
    bool SetTextColor(COLORREF c) { return SendMessage(LVM_SETTEXTCOLOR, 0, LPARAM(c)) != 0; }
    COLORREF GetTextColor() const { return COLORREF(SendMessage(LVM_GETTEXTCOLOR)); }
    bool SetTextBkColor(COLORREF c) { return SendMessage(LVM_SETTEXTBKCOLOR, 0, LPARAM(c)) != 0; }
    COLORREF GetTextBkColor() const { return COLORREF(SendMessage(LVM_GETTEXTBKCOLOR)); }

    // Owner-drawn rows (LVS_OWNERDRAWFIXED): the parent's WM_DRAWITEM reflected here; without an
    // override the parent draws.
    virtual void DrawItem(DRAWITEMSTRUCT*) { unhandled_ = true; }
    // DrawItem returns nothing, so unhandled_ serves as its reply: the base version sets it, and
    // an override that does not call the base leaves it false. Then the result is 1 and the parent
    // is not asked to draw; otherwise the message takes the normal route.
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        if (message == WM_DRAWITEM) {
            // Cleared before each row, or one row left to the parent would make later rows count
            // as undrawn too.
            unhandled_ = false;
            DrawItem(UnpackPtr<DRAWITEMSTRUCT>(lParam));
            if (!unhandled_) {
                if (pResult) *pResult = 1;
                return true;
            }
        }
        return Window::OnChildNotify(message, wParam, lParam, pResult);
    }

  private:
    bool unhandled_ = false;
    // Mutable because the const GetHeaderCtrl attaches it when first needed.
    mutable HeaderCtrl header_;
    template <class T>
    static LPARAM P(T* p) {
        return PackPtr(p);
    }
};

}  // namespace ui
