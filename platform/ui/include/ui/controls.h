// The standard controls: button, static, edit, list box, combo box and scroll bar.
//
// Each class is a thin object over a control window: its calls send the control's messages
// (ui/commctrl.h), so an object may create the control, or subclass one that a dialog made
// (SubclassDlgItem, the data-exchange attach), and any system class derived from it overrides
// messages in its map while everything else falls through to the control's own behaviour.
//
// The controls notify their parent as the Windows controls do: WM_COMMAND with the control's id
// and a notification code, WM_NOTIFY with an NMHDR record, WM_DRAWITEM / WM_MEASUREITEM for
// owner-drawn kinds, WM_CTLCOLOR* before they paint. Texts are GBK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

// A button object answers its own owner-draw request: the reflected message enters OnChildNotify,
// which calls DrawItem and then reads unhandled_ to decide whether the button or its parent has
// dealt with it.
class Button : public Window {
  public:
    using Window::Create;
    bool Create(const char* caption, std::uint32_t style, const Rect& rect, Window* parent,
                UINT nID) {
        return Window::Create(WC_BUTTON, caption, style, rect, parent, nID);
    }
    int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
    UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
    // Changes the pushed look alone; the check mark is separate state, set through SetCheck.
    void SetState(bool highlight) { SendMessage(BM_SETSTATE, highlight ? 1 : 0); }
    // The low 16 bits of a window style belong to the control class and the high 16 to the general
    // window flags, so the mask leaves just the button's part: 0x50010003 gives 0x0003.
    UINT GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
    void SetButtonStyle(UINT style, bool redraw = true) {
        SendMessage(BM_SETSTYLE, WPARAM(style), redraw ? 1 : 0);
    }
    void Click() { SendMessage(BM_CLICK); }
    // The reply is the image that was set before, so a caller that owns the old icon can release
    // it once it has been swapped out.
    HICON SetIcon(HICON icon) {
        return HICON(SendMessage(BM_SETIMAGE, WPARAM(IMAGE_ICON), LPARAM(icon)));
    }
    HICON GetIcon() const { return HICON(SendMessage(BM_GETIMAGE, WPARAM(IMAGE_ICON))); }
    std::uintptr_t SetBitmap(std::uintptr_t bitmap) {
        return std::uintptr_t(SendMessage(BM_SETIMAGE, WPARAM(IMAGE_BITMAP), LPARAM(bitmap)));
    }
    std::uintptr_t GetBitmap() const {
        return std::uintptr_t(SendMessage(BM_GETIMAGE, WPARAM(IMAGE_BITMAP)));
    }
    // Owner-drawn buttons: the parent's WM_DRAWITEM reflected here. Without an override the
    // parent draws (its own WM_DRAWITEM handler runs).
    virtual void DrawItem(DRAWITEMSTRUCT*) { unhandled_ = true; }

    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        if (message == WM_DRAWITEM) {
            // Cleared before the virtual call, since an earlier message may have left it true; an
            // override that never touches the flag therefore counts as having drawn.
            unhandled_ = false;
            DrawItem(UnpackPtr<DRAWITEMSTRUCT>(lParam));
            if (!unhandled_) {
                // The message's own result is 1 (processed), while the returned true tells the
                // caller to stop routing it. Callers that do not want the result may pass null.
                if (pResult) *pResult = 1;
                return true;
            }
        }
        // Reached for messages other than WM_DRAWITEM and also for a WM_DRAWITEM that DrawItem
        // declined.
        return Window::OnChildNotify(message, wParam, lParam, pResult);
    }

  private:
    // Carries the answer from DrawItem back to OnChildNotify, as DrawItem returns void. It has
    // meaning only during that one dispatch.
    bool unhandled_ = false;
};

class Static : public Window {
  public:
    using Window::Create;
    // The default id is -1 cut to 16 bits, the usual id for labels that nobody looks up. Pass a
    // distinct id when the control must be found later or its notifications told apart.
    bool Create(const char* text, std::uint32_t style, const Rect& rect, Window* parent,
                UINT nID = 0xFFFF) {
        return Window::Create(WC_STATIC, text, style, rect, parent, nID);
    }
    HICON SetIcon(HICON icon) { return HICON(SendMessage(STM_SETICON, WPARAM(icon))); }
    HICON GetIcon() const { return HICON(SendMessage(STM_GETICON)); }
    // Bitmaps go through the general image message with a type selector, while SetIcon uses the
    // icon-only message that needs none. The reply is the previous bitmap.
    std::uintptr_t SetBitmap(std::uintptr_t bitmap) {
        return std::uintptr_t(SendMessage(STM_SETIMAGE, WPARAM(IMAGE_BITMAP), LPARAM(bitmap)));
    }
    std::uintptr_t GetBitmap() const {
        return std::uintptr_t(SendMessage(STM_GETIMAGE, WPARAM(IMAGE_BITMAP)));
    }
};

// Positions and lengths of an edit count GBK bytes.
class Edit : public Window {
  public:
    using Window::Create;
    // The control starts with empty text; unlike Button and Static there is no caption argument,
    // so the contents are set after creation.
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(WC_EDIT, "", style, rect, parent, nID);
    }
    void SetLimitText(UINT bytes) { SendMessage(EM_LIMITTEXT, WPARAM(bytes)); }
    // By the Windows convention a limit of 0 asks for the largest size the control supports, not
    // for an edit that accepts nothing. The limit restrains typing and pasting, not text set by
    // the program.
    void LimitText(int bytes = 0) { SendMessage(EM_LIMITTEXT, WPARAM(bytes)); }
    UINT GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
    void GetSel(int& start, int& end) const {
        // The message writes 32-bit values through both pointers, hence these exact types rather
        // than the caller's ints. Starting at zero gives an empty selection at 0 if nothing is
        // written.
        std::uint32_t s = 0, e = 0;
        SendMessage(EM_GETSEL, PackPtr<WPARAM>(&s), PackPtr(&e));
        start = int(s);
        end = int(e);
    }
    // Both ends come packed in one value, start in the low word and end in the high word: a
    // selection from 3 to 10 reads 0x000A0003. Positions above 65535 do not fit, so long texts
    // need the two-argument overload.
    std::uint32_t GetSel() const { return std::uint32_t(SendMessage(EM_GETSEL)); }
    // SetSel(0, -1) selects the whole text, and a start of -1 drops the selection. The signed
    // widening keeps -1 as all ones in the wider parameter.
    void SetSel(int start, int end, bool noScroll = false) {
        SendMessage(EM_SETSEL, WPARAM(std::intptr_t(start)), LPARAM(end));
        // Setting the selection does not bring it into view by itself, so the scroll has to follow
        // it, when the caret is already at its new place.
        if (!noScroll) SendMessage(EM_SCROLLCARET);
    }
    // With nothing selected the text is inserted at the caret. By default the replacement cannot
    // be undone; pass canUndo for edits the user should be able to take back.
    void ReplaceSel(const char* text, bool canUndo = false) {
        SendMessage(EM_REPLACESEL, canUndo ? 1 : 0, PackPtr(text));
    }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    bool Undo() { return SendMessage(EM_UNDO) != 0; }
    bool CanUndo() const { return SendMessage(EM_CANUNDO) != 0; }
    void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
    bool GetModify() const { return SendMessage(EM_GETMODIFY) != 0; }
    void SetModify(bool modified = true) { SendMessage(EM_SETMODIFY, modified ? 1 : 0); }
    bool SetReadOnly(bool readOnly = true) { return SendMessage(EM_SETREADONLY, readOnly) != 0; }
    // Going through an unsigned byte stops a char of 0x80 or more from being sign-extended: 0xA1
    // stays 0xA1 instead of filling the upper bits with ones. A zero character turns masking off.
    void SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, WPARAM(std::uint8_t(ch))); }
    char GetPasswordChar() const { return char(SendMessage(EM_GETPASSWORDCHAR)); }
    int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
    // Gives the position of the line's first byte; -1 stands for the line holding the caret.
    int LineIndex(int line = -1) const { return int(SendMessage(EM_LINEINDEX, WPARAM(line))); }
    int LineLength(int charIndex = -1) const {
        return int(SendMessage(EM_LINELENGTH, WPARAM(charIndex)));
    }
    // The inverse direction of LineIndex: from a position to its line, with -1 standing for the
    // line where the selection starts, or the caret's line when nothing is selected.
    int LineFromChar(int charIndex = -1) const {
        return int(SendMessage(EM_LINEFROMCHAR, WPARAM(charIndex)));
    }
    // The line without its break; `maxBytes` caps it.
    std::string GetLine(int line, int maxBytes = 1024) const {
        // EM_GETLINE reads the buffer's capacity from its first 16 bits, so the buffer holds at
        // least 2 bytes even when maxBytes is 0 or 1. The same 16 bits mean maxBytes should not
        // exceed 65535.
        std::string buf(std::size_t(std::max(2, maxBytes)), '\0');
        *reinterpret_cast<std::uint16_t*>(buf.data()) = std::uint16_t(maxBytes);
        // The reply is the number of bytes copied, and the control adds no terminator, so this
        // count is the only sign of where the line ends.
        const int n = int(SendMessage(EM_GETLINE, WPARAM(line), PackPtr(buf.data())));
        // Cuts off the unused tail and, when nothing was copied, the capacity word too. A line
        // "abc" shrinks the 1024 bytes to 3; a line past the end gives an empty string.
        buf.resize(std::size_t(std::max(0, n)));
        return buf;
    }
    int GetFirstVisibleLine() const { return int(SendMessage(EM_GETFIRSTVISIBLELINE)); }
    // The message wants the horizontal amount first and the vertical second, the reverse of this
    // method's argument order.
    void LineScroll(int lines, int chars = 0) {
        SendMessage(EM_LINESCROLL, WPARAM(std::intptr_t(chars)), LPARAM(lines));
    }
    void ScrollCaret() { SendMessage(EM_SCROLLCARET); }
    Point PosFromChar(UINT charIndex) const {
        const auto v = std::uint32_t(SendMessage(EM_POSFROMCHAR, WPARAM(charIndex)));
        // Each half is read as signed because a character scrolled out of view has negative
        // coordinates: 0xFFF00005 becomes x = 5, y = -16.
        return Point(std::int16_t(v & 0xFFFF), std::int16_t(v >> 16));
    }
    // Each coordinate is cut to 16 bits before packing, so a negative x cannot spill into y's
    // half: x = -1 travels as 0xFFFF. The reply is returned whole, without being split into words.
    int CharFromPos(Point pt) const {
        return int(
            SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(std::uint16_t(pt.x), std::uint16_t(pt.y))));
    }
    void SetMargins(UINT left, UINT right) {
        // The 3 joins the left-margin and right-margin flags (1 | 2), so one message sets both:
        // left in the low word, right in the high word.
        SendMessage(EM_SETMARGINS, 3, MAKELPARAM(std::uint16_t(left), std::uint16_t(right)));
    }
};

// Items are addressed by zero-based index, and a negative reply reports failure or, for the
// current selection, that there is none. Indexes shift as items are inserted, removed or sorted,
// so do not keep them across such calls.
class ListBox : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(WC_LISTBOX, "", style, rect, parent, nID);
    }
    int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
    // Returns where the item landed, which in a sorted list need not be the end. Use that index
    // for a following SetItemData.
    int AddString(const char* text) { return int(SendMessage(LB_ADDSTRING, 0, Str(text))); }
    // An index of -1 appends. Unlike AddString, this does not sort, even in a list with the sort
    // style.
    int InsertString(int index, const char* text) {
        return int(SendMessage(LB_INSERTSTRING, WPARAM(std::intptr_t(index)), Str(text)));
    }
    // Later items move down by one, so a loop that deletes several should run from the highest
    // index to the lowest. The reply is the number of items left.
    int DeleteString(UINT index) { return int(SendMessage(LB_DELETESTRING, WPARAM(index))); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
    // Passing -1 clears the selection, and the reply is then -1 as well, so it is not a sign of
    // failure in that case.
    int SetCurSel(int index) {
        return int(SendMessage(LB_SETCURSEL, WPARAM(std::intptr_t(index))));
    }
    int GetSel(int index) const { return int(SendMessage(LB_GETSEL, WPARAM(index))); }
    // For multiple-selection lists; SetCurSel serves the single-selection kind. The flag goes
    // first and the index second in the message, and an index of -1 applies the change to the
    // whole list.
    int SetSel(int index, bool select = true) {
        return int(SendMessage(LB_SETSEL, select ? 1 : 0, LPARAM(index)));
    }
    int GetSelCount() const { return int(SendMessage(LB_GETSELCOUNT)); }
    // The caller's array must have room for max ints; GetSelCount gives the size to allow for. The
    // reply is how many were written.
    int GetSelItems(int max, int* items) const {
        return int(SendMessage(LB_GETSELITEMS, WPARAM(max), PackPtr(items)));
    }
    // Both indexes share one parameter, 16 bits each, so items beyond 65535 cannot be named here.
    int SelItemRange(bool select, int first, int last) {
        return int(SendMessage(LB_SELITEMRANGE, select ? 1 : 0,
                               MAKELPARAM(std::uint16_t(first), std::uint16_t(last))));
    }
    int GetTextLen(int index) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(index))); }
    std::string GetText(int index) const {
        const int n = GetTextLen(index);
        // A negative length means the index is not valid, so return before it is used as a size.
        if (n < 0) return {};
        // One byte more than the length, because the control also writes a terminating zero; the
        // later resize drops it. For "abc" that is 4 bytes reserved and 3 returned.
        std::string s(std::size_t(n) + 1, '\0');
        SendMessage(LB_GETTEXT, WPARAM(index), PackPtr(s.data()));
        s.resize(std::size_t(n));
        return s;
    }
    // Replaces out even on a bad index, leaving it empty, so an invalid item and an item with
    // empty text look the same here.
    void GetText(int index, std::string& out) const { out = GetText(index); }
    // Failure comes back as -1, seen here as all ones, so avoid storing that value as real data.
    std::uintptr_t GetItemData(int index) const {
        return std::uintptr_t(SendMessage(LB_GETITEMDATA, WPARAM(index)));
    }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemData(int index, std::uintptr_t data) {
        return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data)));
    }
    // The list keeps just the address as a number. The object behind it stays the caller's to keep
    // alive and to free.
    int SetItemDataPtr(int index, void* p) {
        return SetItemData(index, reinterpret_cast<std::uintptr_t>(p));
    }
    // Matches items that begin with the text. The search starts after startAfter and wraps round
    // to the top, so -1 searches from the first item.
    int FindString(int startAfter, const char* text) const {
        return int(SendMessage(LB_FINDSTRING, WPARAM(std::intptr_t(startAfter)), Str(text)));
    }
    // Compares the entire item text instead of its beginning, with the same start and wrap-around
    // as FindString.
    int FindStringExact(int startAfter, const char* text) const {
        return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(std::intptr_t(startAfter)), Str(text)));
    }
    // Searches by prefix like FindString, then also makes the match the current selection.
    int SelectString(int startAfter, const char* text) {
        return int(SendMessage(LB_SELECTSTRING, WPARAM(std::intptr_t(startAfter)), Str(text)));
    }
    int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(index))); }
    int GetItemRect(int index, Rect* rect) const {
        return int(SendMessage(LB_GETITEMRECT, WPARAM(index), PackPtr(rect)));
    }
    // The item nearest to a client point; *outside when the point is past the items.
    UINT ItemFromPoint(Point pt, bool* outside) const {
        const auto v = std::uint32_t(
            SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(std::uint16_t(pt.x), std::uint16_t(pt.y))));
        // The high word is the outside flag and the low word the index: 0x00010004 means item 4 is
        // nearest but the point lies outside. Callers that do not care may pass null.
        if (outside) *outside = (v >> 16) != 0;
        return v & 0xFFFF;
    }
    // The index matters only when items have individual heights; otherwise all share one height
    // and 0 is the index to pass.
    int GetItemHeight(int index) const { return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(index))); }
    int SetItemHeight(int index, UINT height) {
        return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(index), LPARAM(height)));
    }
    bool SetTabStops(int count, const int* stops) {
        return SendMessage(LB_SETTABSTOPS, WPARAM(count), PackPtr(stops)) != 0;
    }
    int GetCaretIndex() const { return int(SendMessage(LB_GETCARETINDEX)); }
    int SetCaretIndex(int index) { return int(SendMessage(LB_SETCARETINDEX, WPARAM(index))); }
    int GetAnchorIndex() const { return int(SendMessage(LB_GETANCHORINDEX)); }
    void SetAnchorIndex(int index) { SendMessage(LB_SETANCHORINDEX, WPARAM(index)); }
    // The width in pixels that the items need. The list does not work it out from its strings, so
    // update it when longer texts are added.
    void SetHorizontalExtent(int cx) { SendMessage(LB_SETHORIZONTALEXTENT, WPARAM(cx)); }

    // Owner-drawn list boxes.
    virtual void DrawItem(DRAWITEMSTRUCT*) { unhandled_ = true; }
    virtual void MeasureItem(MEASUREITEMSTRUCT*) { unhandled_ = true; }
    // An override returns negative, zero or positive for the order of the two items. The 0 here is
    // not read as "equal", since the raised flag discards it.
    virtual int CompareItem(COMPAREITEMSTRUCT*) {
        unhandled_ = true;
        return 0;
    }
    virtual void DeleteItem(DELETEITEMSTRUCT*) { unhandled_ = true; }

    // The owner-draw messages of the parent come here first; what a class does not override
    // goes on to the parent's own handlers.
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        // Assume the message will be handled; a base virtual or the default case below raises the
        // flag again.
        unhandled_ = false;
        // The answer for draw, measure and delete, whose methods return nothing; a comparison
        // replaces it with its own order value.
        LRESULT r = 1;
        switch (message) {
            case WM_DRAWITEM:
                DrawItem(UnpackPtr<DRAWITEMSTRUCT>(lParam));
                break;
            case WM_MEASUREITEM:
                MeasureItem(UnpackPtr<MEASUREITEMSTRUCT>(lParam));
                break;
            case WM_COMPAREITEM:
                r = CompareItem(UnpackPtr<COMPAREITEMSTRUCT>(lParam));
                break;
            case WM_DELETEITEM:
                DeleteItem(UnpackPtr<DELETEITEMSTRUCT>(lParam));
                break;
            default:
                // Other notifications must not be reported as handled, or they would never reach
                // the base class.
                unhandled_ = true;
                break;
        }
        if (!unhandled_) {
            if (pResult) *pResult = r;
            return true;
        }
        return Window::OnChildNotify(message, wParam, lParam, pResult);
    }

  private:
    bool unhandled_ = false;
    // Passes the string as a packed address, not a copy, so the text has to stay valid for the
    // duration of the send.
    static LPARAM Str(const char* s) { return PackPtr(s); }
};

// Follows ListBox closely, including its index rules and owner-draw dispatch, but sends the CB_
// messages, which have their own numbers and cannot be swapped with the LB_ ones.
class ComboBox : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(WC_COMBOBOX, "", style, rect, parent, nID);
    }
    int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
    int AddString(const char* text) { return int(SendMessage(CB_ADDSTRING, 0, Str(text))); }
    int InsertString(int index, const char* text) {
        return int(SendMessage(CB_INSERTSTRING, WPARAM(std::intptr_t(index)), Str(text)));
    }
    int DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, WPARAM(index))); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
    // Passing -1 removes the selection and empties the edit part.
    int SetCurSel(int index) {
        return int(SendMessage(CB_SETCURSEL, WPARAM(std::intptr_t(index))));
    }
    int GetLBTextLen(int index) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(index))); }
    std::string GetLBText(int index) const {
        const int n = GetLBTextLen(index);
        if (n < 0) return {};
        // The same scheme as ListBox::GetText: room for the terminator the control writes, then
        // trimmed back to the text's length.
        std::string s(std::size_t(n) + 1, '\0');
        SendMessage(CB_GETLBTEXT, WPARAM(index), PackPtr(s.data()));
        s.resize(std::size_t(n));
        return s;
    }
    void GetLBText(int index, std::string& out) const { out = GetLBText(index); }
    std::uintptr_t GetItemData(int index) const {
        return std::uintptr_t(SendMessage(CB_GETITEMDATA, WPARAM(index)));
    }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemData(int index, std::uintptr_t data) {
        return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data)));
    }
    int SetItemDataPtr(int index, void* p) {
        return SetItemData(index, reinterpret_cast<std::uintptr_t>(p));
    }
    int FindString(int startAfter, const char* text) const {
        return int(SendMessage(CB_FINDSTRING, WPARAM(std::intptr_t(startAfter)), Str(text)));
    }
    int FindStringExact(int startAfter, const char* text) const {
        return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(std::intptr_t(startAfter)), Str(text)));
    }
    int SelectString(int startAfter, const char* text) {
        return int(SendMessage(CB_SELECTSTRING, WPARAM(std::intptr_t(startAfter)), Str(text)));
    }
    bool LimitText(int bytes) { return SendMessage(CB_LIMITTEXT, WPARAM(bytes)) != 0; }
    void ShowDropDown(bool show = true) { SendMessage(CB_SHOWDROPDOWN, show ? 1 : 0); }
    bool GetDroppedState() const { return SendMessage(CB_GETDROPPEDSTATE) != 0; }
    int GetDroppedWidth() const { return int(SendMessage(CB_GETDROPPEDWIDTH)); }
    int SetDroppedWidth(UINT width) { return int(SendMessage(CB_SETDROPPEDWIDTH, WPARAM(width))); }
    // The rectangle is that of the opened list in screen coordinates, so convert it before using
    // it with client positions.
    void GetDroppedControlRect(Rect* rect) const {
        SendMessage(CB_GETDROPPEDCONTROLRECT, 0, PackPtr(rect));
    }
    // An index of -1 means the selection field, and 0 or above an item of the list, which is why
    // the sign is preserved.
    int GetItemHeight(int index) const {
        return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(std::intptr_t(index))));
    }
    int SetItemHeight(int index, UINT height) {
        return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(std::intptr_t(index)), LPARAM(height)));
    }
    std::uint32_t GetEditSel() const { return std::uint32_t(SendMessage(CB_GETEDITSEL)); }
    // Both ends travel in the second parameter, unlike Edit::SetSel, which uses one parameter for
    // each. SetEditSel(0, -1) packs to 0xFFFF0000, which selects all the text.
    bool SetEditSel(int start, int end) {
        return SendMessage(CB_SETEDITSEL, 0,
                           MAKELPARAM(std::uint16_t(start), std::uint16_t(end))) != 0;
    }
    int GetTopIndex() const { return int(SendMessage(CB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return int(SendMessage(CB_SETTOPINDEX, WPARAM(index))); }

    // Owner-drawn combo boxes.
    virtual void DrawItem(DRAWITEMSTRUCT*) { unhandled_ = true; }
    virtual void MeasureItem(MEASUREITEMSTRUCT*) { unhandled_ = true; }
    virtual int CompareItem(COMPAREITEMSTRUCT*) {
        unhandled_ = true;
        return 0;
    }
    virtual void DeleteItem(DELETEITEMSTRUCT*) { unhandled_ = true; }

    // The owner-draw messages of the parent come here first; what a class does not override
    // goes on to the parent's own handlers.
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        // As in ListBox, handled is the starting assumption, and leaving the flag raised from an
        // earlier message would send a drawn item on to the parent.
        unhandled_ = false;
        LRESULT r = 1;
        switch (message) {
            case WM_DRAWITEM:
                DrawItem(UnpackPtr<DRAWITEMSTRUCT>(lParam));
                break;
            case WM_MEASUREITEM:
                MeasureItem(UnpackPtr<MEASUREITEMSTRUCT>(lParam));
                break;
            case WM_COMPAREITEM:
                r = CompareItem(UnpackPtr<COMPAREITEMSTRUCT>(lParam));
                break;
            case WM_DELETEITEM:
                DeleteItem(UnpackPtr<DELETEITEMSTRUCT>(lParam));
                break;
            default:
                unhandled_ = true;
                break;
        }
        if (!unhandled_) {
            if (pResult) *pResult = r;
            return true;
        }
        return Window::OnChildNotify(message, wParam, lParam, pResult);
    }

  private:
    bool unhandled_ = false;
    static LPARAM Str(const char* s) { return PackPtr(s); }
};

// Drives a scroll bar that is a window of its own, so the messages go to the bar itself and not to
// a window that owns a built-in one.
class ScrollBar : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(WC_SCROLLBAR, "", style, rect, parent, nID);
    }
    int GetScrollPos() const { return int(SendMessage(SBM_GETPOS)); }
    // Returns the position that was in force before the call.
    int SetScrollPos(int pos, bool redraw = true) {
        return int(SendMessage(SBM_SETPOS, WPARAM(std::intptr_t(pos)), redraw));
    }
    void GetScrollRange(int* minPos, int* maxPos) const {
        SendMessage(SBM_GETRANGE, PackPtr<WPARAM>(minPos), PackPtr(maxPos));
    }
    void SetScrollRange(int minPos, int maxPos, bool redraw = true) {
        // The two limits already fill both parameters, leaving no place for a redraw flag, so the
        // choice is made by sending a different message.
        SendMessage(redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, WPARAM(std::intptr_t(minPos)),
                    LPARAM(maxPos));
    }
    // The fMask in info selects which fields take effect; set it before the call so the others are
    // left as they were.
    bool SetScrollInfo(SCROLLINFO* info, bool redraw = true) {
        return SendMessage(SBM_SETSCROLLINFO, redraw, PackPtr(info)) != 0;
    }
    bool GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const {
        // Overwrites the caller's mask, so a record reused for SetScrollInfo afterwards needs its
        // fMask set again. The pointer must not be null.
        info->fMask = mask;
        return SendMessage(SBM_GETSCROLLINFO, 0, PackPtr(info)) != 0;
    }
    int GetScrollLimit() const {
        SCROLLINFO si;
        GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
        // The last position at which a full page still fits: nMax 99 with a page of 10 gives 99 -
        // 9 = 90. The page is made signed before subtracting, so a page of 0 yields -1, is raised
        // to 0, and the limit stays 99 instead of wrapping.
        return si.nMax - std::max<int>(0, int(si.nPage) - 1);
    }
    // The flags name the arrows to disable; the default disables neither and so enables both.
    bool EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) {
        return SendMessage(SBM_ENABLE_ARROWS, WPARAM(arrows)) != 0;
    }
    void ShowScrollBar(bool show = true) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
};

}  // namespace ui
