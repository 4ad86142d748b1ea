// The rich edit control ("RichEdit20A") as a thin object over the control window, and the one
// way its links are opened. Character positions count a double-byte character once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

// Opens a link with the desktop's program only when it is an http or https address; anything
// else (files, programs, other schemes) is refused with false.
bool OpenWebLink(const std::string& url);
// Tests replace the desktop opener (null puts it back).
void SetWebLinkOpenerForTests(std::function<bool(const std::string&)> opener);

// Text, selection and formats live in the control window; these methods translate calls into edit
// and rich edit messages and copy replies out. Many of them act on the current selection, so the
// usual order is SetSel first, then a format or replacement call. Text is read into a local buffer
// sized beforehand and then shortened to the length the control reports. Structures are passed by
// pointer and need to last only for the send.
class RichEditCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(RICHEDIT_CLASS, "", style, rect, parent, nID);
    }
    void SetSel(long start, long end) {
        CHARRANGE cr{std::int32_t(start), std::int32_t(end)};
        SendMessage(EM_EXSETSEL, 0, P(&cr));
    }
    void SetSel(const CHARRANGE& cr) { SendMessage(EM_EXSETSEL, 0, P(&cr)); }
    void GetSel(long& start, long& end) const {
        CHARRANGE cr;
        SendMessage(EM_EXGETSEL, 0, P(&cr));
        start = cr.cpMin;
        end = cr.cpMax;
    }
    void ReplaceSel(const char* text, bool canUndo = false) {
        SendMessage(EM_REPLACESEL, canUndo ? 1 : 0, P(text));
    }
    // Appends at the end with the current format.
    void AppendText(const char* text) {
        // The empty selection at the end must come first, since ReplaceSel would otherwise
        // overwrite what the user has selected. The earlier selection is not restored, and the
        // added text cannot be undone because canUndo stays false.
        SetSel(-1, -1);
        ReplaceSel(text);
    }
    std::string GetSelText() const {
        CHARRANGE cr;
        SendMessage(EM_EXGETSEL, 0, P(&cr));
        // Positions count characters but the buffer holds bytes, and a double-byte character needs
        // two. A selection from 5 to 15 gives 10 * 2 + 16 = 36 bytes, with room for the
        // terminator; an empty one still gives 16.
        std::string buf(std::size_t(std::max(0, cr.cpMax - cr.cpMin)) * 2 + 16, '\0');
        const int n = int(SendMessage(EM_GETSELTEXT, 0, P(buf.data())));
        buf.resize(std::size_t(std::max(0, n)));
        return buf;
    }
    std::string GetTextRange(long first, long last) const {
        // The size comes from last - first, so last must be the real end position. A range from 0
        // to 10 reserves 10 * 3 + 16 = 46 bytes, and the resize below cuts that to the reported
        // length.
        std::string buf(std::size_t(std::max(0L, last - first)) * 3 + 16, '\0');
        TEXTRANGE tr;
        tr.chrg = CHARRANGE{std::int32_t(first), std::int32_t(last)};
        tr.lpstrText = buf.data();
        const int n = int(SendMessage(EM_GETTEXTRANGE, 0, P(&tr)));
        buf.resize(std::size_t(std::max(0, n)));
        return buf;
    }
    long GetTextLength() const {
        GETTEXTLENGTHEX g;
        g.flags = 8;  // characters
        // The structure goes in wParam, unlike in most calls here, hence the explicit type for
        // PackPtr. The result counts characters, so it can be compared with selection positions
        // but not used as a byte size.
        return long(SendMessage(EM_GETTEXTLENGTHEX, PackPtr<WPARAM>(&g)));
    }
    bool SetDefaultCharFormat(CHARFORMAT& cf) {
        return SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, P(&cf)) != 0;
    }
    bool SetSelectionCharFormat(CHARFORMAT& cf) {
        return SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, P(&cf)) != 0;
    }
    // Formats the whole word around the caret when nothing is selected, where
    // SetSelectionCharFormat would affect only text typed next.
    bool SetWordCharFormat(CHARFORMAT& cf) {
        return SendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, P(&cf)) != 0;
    }
    // The returned mask names the attributes that are valid in cf; the selection version leaves
    // out those that differ within the selection.
    std::uint32_t GetDefaultCharFormat(CHARFORMAT& cf) const {
        return std::uint32_t(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, P(&cf)));
    }
    std::uint32_t GetSelectionCharFormat(CHARFORMAT& cf) const {
        return std::uint32_t(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, P(&cf)));
    }
    bool SetParaFormat(PARAFORMAT& pf) { return SendMessage(EM_SETPARAFORMAT, 0, P(&pf)) != 0; }
    std::uint32_t GetParaFormat(PARAFORMAT& pf) const {
        return std::uint32_t(SendMessage(EM_GETPARAFORMAT, 0, P(&pf)));
    }
    // With sysColor true the control uses the system window colour and ignores c. The reply is the
    // previous colour.
    COLORREF SetBackgroundColor(bool sysColor, COLORREF c) {
        return COLORREF(SendMessage(EM_SETBKGNDCOLOR, sysColor ? 1 : 0, LPARAM(c)));
    }
    bool SetReadOnly(bool readOnly = true) { return SendMessage(EM_SETREADONLY, readOnly) != 0; }
    // Notifications such as link clicks and changes reach the parent only when their bits are set.
    // The previous mask is returned, so it can be put back after a bulk update.
    std::uint32_t SetEventMask(std::uint32_t mask) {
        return std::uint32_t(SendMessage(EM_SETEVENTMASK, 0, LPARAM(mask)));
    }
    std::uint32_t GetEventMask() const { return std::uint32_t(SendMessage(EM_GETEVENTMASK)); }
    void SetOptions(WPARAM op, std::uint32_t flags) {
        SendMessage(EM_SETOPTIONS, op, LPARAM(flags));
    }
    void SetTargetDevice(bool wrapToWindow) {
        // The value is a line width without a device: 0 wraps at the window's edge, while 1 turns
        // wrapping off.
        SendMessage(EM_SETTARGETDEVICE, 0, wrapToWindow ? 0 : 1);
    }
    void HideSelection(bool hide, bool perm) { SendMessage(EM_HIDESELECTION, hide, perm); }
    void LimitText(long chars = 0) { SendMessage(EM_EXLIMITTEXT, 0, LPARAM(chars)); }
    void SetAutoURLDetect(bool on = true) { SendMessage(EM_AUTOURLDETECT, on ? 1 : 0); }
    int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
    int LineFromChar(long cp) const { return int(SendMessage(EM_EXLINEFROMCHAR, 0, LPARAM(cp))); }
    // The default of -1 means the line holding the caret; otherwise the result is the position of
    // the line's first character.
    int LineIndex(int line = -1) const { return int(SendMessage(EM_LINEINDEX, WPARAM(line))); }
    int LineLength(int cp = -1) const { return int(SendMessage(EM_LINELENGTH, WPARAM(cp))); }
    std::string GetLine(int line, int maxBytes = 1024) const {
        // The message reads its size limit from the first 16-bit word of the buffer, so that word
        // is written before the send and at least two bytes are reserved for it. The control then
        // overwrites it with text, without a terminator, which makes the reply the only measure of
        // the length.
        std::string buf(std::size_t(std::max(2, maxBytes)), '\0');
        *reinterpret_cast<std::uint16_t*>(buf.data()) = std::uint16_t(maxBytes);
        const int n = int(SendMessage(EM_GETLINE, WPARAM(line), P(buf.data())));
        buf.resize(std::size_t(std::max(0, n)));
        return buf;
    }
    Point PosFromChar(long cp) const {
        Point p;
        // The point is filled through wParam and the position goes in lParam, the form rich edit
        // controls use.
        SendMessage(EM_POSFROMCHAR, PackPtr<WPARAM>(&p), LPARAM(cp));
        return p;
    }
    int CharFromPos(Point pt) const { return int(SendMessage(EM_CHARFROMPOS, 0, P(&pt))); }
    // The structure carries the range and text to look for and receives the range found; the reply
    // is the start of the match, or -1.
    long FindText(std::uint32_t flags, FINDTEXTEX* ft) const {
        return long(SendMessage(EM_FINDTEXTEX, WPARAM(flags), P(ft)));
    }
    void LineScroll(int lines) { SendMessage(EM_LINESCROLL, 0, LPARAM(lines)); }
    void ScrollToEnd() { SendMessage(WM_VSCROLL, SB_BOTTOM); }
    void Cut() { SendMessage(WM_CUT); }
    void Copy() { SendMessage(WM_COPY); }
    void Paste() { SendMessage(WM_PASTE); }
    void Clear() { SendMessage(WM_CLEAR); }
    // An end of -1 stands for the end of the text, so the length need not be known.
    void SelectAll() { SetSel(0, -1); }
    bool CanPaste() const { return SendMessage(EM_CANPASTE) != 0; }
    bool GetModify() const { return SendMessage(EM_GETMODIFY) != 0; }
    void SetModify(bool modified = true) { SendMessage(EM_SETMODIFY, modified ? 1 : 0); }

  private:
    template <class T>
    static LPARAM P(T* p) {
        return PackPtr(p);
    }
};

}  // namespace ui
