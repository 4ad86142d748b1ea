// The tab control as a thin object over its window (see ui/controls.h).
#pragma once

#include <cstdint>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

// Wraps a tab control whose items, selection and focus all live in the window; the object adds no
// state. Simple values travel in the message parameters, while item, rectangle and hit-test
// structures go by pointer, so the control reads or fills the caller's own memory during the call.
// Items are addressed by index, which shifts when a tab before them is inserted or deleted.
class TabCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(WC_TABCONTROL, "", style, rect, parent, nID);
    }
    int GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
    int InsertItem(int index, const TCITEM* item) {
        return int(SendMessage(TCM_INSERTITEM, WPARAM(index), PackPtr(item)));
    }
    int InsertItem(int index, const char* text, int image = -1) {
        TCITEM it;
        // The mask tells the control which fields count. With the default image of -1 the
        // TCIF_IMAGE bit stays out and iImage is ignored; an image of 0 is a real index and sets
        // it.
        it.mask = TCIF_TEXT | (image >= 0 ? TCIF_IMAGE : 0);
        // The cast is needed because the same structure also serves for reading text back; an
        // insertion only reads the string.
        it.pszText = const_cast<char*>(text);
        it.iImage = image;
        return InsertItem(index, &it);
    }
    bool DeleteItem(int index) { return SendMessage(TCM_DELETEITEM, WPARAM(index)) != 0; }
    bool DeleteAllItems() { return SendMessage(TCM_DELETEALLITEMS) != 0; }
    bool GetItem(int index, TCITEM* item) const {
        return SendMessage(TCM_GETITEM, WPARAM(index), PackPtr(item)) != 0;
    }
    bool SetItem(int index, const TCITEM* item) {
        return SendMessage(TCM_SETITEM, WPARAM(index), PackPtr(item)) != 0;
    }
    int GetCurSel() const { return int(SendMessage(TCM_GETCURSEL)); }
    int SetCurSel(int index) {
        // An index of -1 is sign-extended to the full width of WPARAM, so it reaches the control
        // as -1 still.
        return int(SendMessage(TCM_SETCURSEL, WPARAM(std::intptr_t(index))));
    }
    int GetCurFocus() const { return int(SendMessage(TCM_GETCURFOCUS)); }
    void SetCurFocus(int index) { SendMessage(TCM_SETCURFOCUS, WPARAM(index)); }
    bool GetItemRect(int index, Rect* rect) const {
        return SendMessage(TCM_GETITEMRECT, WPARAM(index), PackPtr(rect)) != 0;
    }
    int HitTest(TCHITTESTINFO* info) const {
        // The caller fills in the point beforehand; the control writes its flags into the same
        // structure and the tab index is the result.
        return int(SendMessage(TCM_HITTEST, 0, PackPtr(info)));
    }
    // larger: from a display area to the window rectangle; otherwise the other way.
    void AdjustRect(bool larger, Rect* rect) { SendMessage(TCM_ADJUSTRECT, larger, PackPtr(rect)); }
    int GetRowCount() const { return int(SendMessage(TCM_GETROWCOUNT)); }
    ImageList* SetImageList(ImageList* list) {
        return UnpackPtr<ImageList>(SendMessage(TCM_SETIMAGELIST, 0, PackPtr(list)));
    }
    ImageList* GetImageList() const { return UnpackPtr<ImageList>(SendMessage(TCM_GETIMAGELIST)); }
};

}  // namespace ui
