// The smaller common controls as thin objects over their windows (see ui/controls.h): tab
// control, progress bar, slider, spin button, date and time picker, month calendar and
// animation.
#pragma once

#include <cstdint>
#include <string>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

namespace detail {
template <class T>
inline LPARAM Ptr(T* p) {
    return LPARAM(reinterpret_cast<std::intptr_t>(p));
}
}  // namespace detail

class TabCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(WC_TABCONTROL, "", style, rect, parent, nID);
    }
    int GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
    int InsertItem(int index, const TCITEM* item) {
        return int(SendMessage(TCM_INSERTITEM, WPARAM(index), detail::Ptr(item)));
    }
    int InsertItem(int index, const char* text, int image = -1) {
        TCITEM it;
        it.mask = TCIF_TEXT | (image >= 0 ? TCIF_IMAGE : 0);
        it.pszText = const_cast<char*>(text);
        it.iImage = image;
        return InsertItem(index, &it);
    }
    bool DeleteItem(int index) { return SendMessage(TCM_DELETEITEM, WPARAM(index)) != 0; }
    bool DeleteAllItems() { return SendMessage(TCM_DELETEALLITEMS) != 0; }
    bool GetItem(int index, TCITEM* item) const {
        return SendMessage(TCM_GETITEM, WPARAM(index), detail::Ptr(item)) != 0;
    }
    bool SetItem(int index, const TCITEM* item) {
        return SendMessage(TCM_SETITEM, WPARAM(index), detail::Ptr(item)) != 0;
    }
    int GetCurSel() const { return int(SendMessage(TCM_GETCURSEL)); }
    int SetCurSel(int index) {
        return int(SendMessage(TCM_SETCURSEL, WPARAM(std::intptr_t(index))));
    }
    int GetCurFocus() const { return int(SendMessage(TCM_GETCURFOCUS)); }
    void SetCurFocus(int index) { SendMessage(TCM_SETCURFOCUS, WPARAM(index)); }
    bool GetItemRect(int index, Rect* rect) const {
        return SendMessage(TCM_GETITEMRECT, WPARAM(index), detail::Ptr(rect)) != 0;
    }
    int HitTest(TCHITTESTINFO* info) const {
        return int(SendMessage(TCM_HITTEST, 0, detail::Ptr(info)));
    }
    // larger: from a display area to the window rectangle; otherwise the other way.
    void AdjustRect(bool larger, Rect* rect) {
        SendMessage(TCM_ADJUSTRECT, larger, detail::Ptr(rect));
    }
    int GetRowCount() const { return int(SendMessage(TCM_GETROWCOUNT)); }
    ImageList* SetImageList(ImageList* list) {
        return reinterpret_cast<ImageList*>(SendMessage(TCM_SETIMAGELIST, 0, detail::Ptr(list)));
    }
    ImageList* GetImageList() const {
        return reinterpret_cast<ImageList*>(SendMessage(TCM_GETIMAGELIST));
    }
};

class ProgressCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(PROGRESS_CLASS, "", style, rect, parent, nID);
    }
    // The 16-bit range: both ends are unsigned words.
    void SetRange(short lower, short upper) {
        SendMessage(PBM_SETRANGE, 0, MAKELPARAM(std::uint16_t(lower), std::uint16_t(upper)));
    }
    void SetRange32(int lower, int upper) {
        SendMessage(PBM_SETRANGE32, WPARAM(std::intptr_t(lower)), upper);
    }
    void GetRange(int& lower, int& upper) const {
        PBRANGE r;
        SendMessage(PBM_GETRANGE, 0, detail::Ptr(&r));
        lower = r.iLow;
        upper = r.iHigh;
    }
    int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
    int SetPos(int pos) { return int(SendMessage(PBM_SETPOS, WPARAM(std::intptr_t(pos)))); }
    int OffsetPos(int pos) { return int(SendMessage(PBM_DELTAPOS, WPARAM(std::intptr_t(pos)))); }
    int SetStep(int step) { return int(SendMessage(PBM_SETSTEP, WPARAM(std::intptr_t(step)))); }
    int StepIt() { return int(SendMessage(PBM_STEPIT)); }
    COLORREF SetBarColor(COLORREF c) {
        return COLORREF(SendMessage(PBM_SETBARCOLOR, 0, LPARAM(c)));
    }
    COLORREF SetBkColor(COLORREF c) { return COLORREF(SendMessage(PBM_SETBKCOLOR, 0, LPARAM(c))); }
};

class SliderCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(TRACKBAR_CLASS, "", style, rect, parent, nID);
    }
    int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
    void SetPos(int pos) { SendMessage(TBM_SETPOS, 1, pos); }
    void SetRange(int minPos, int maxPos, bool redraw = false) {
        SendMessage(TBM_SETRANGE, redraw, MAKELPARAM(std::uint16_t(minPos), std::uint16_t(maxPos)));
    }
    void SetRangeMin(int minPos, bool redraw = false) {
        SendMessage(TBM_SETRANGEMIN, redraw, minPos);
    }
    void SetRangeMax(int maxPos, bool redraw = false) {
        SendMessage(TBM_SETRANGEMAX, redraw, maxPos);
    }
    int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
    int SetPageSize(int size) { return int(SendMessage(TBM_SETPAGESIZE, 0, size)); }
    int GetPageSize() const { return int(SendMessage(TBM_GETPAGESIZE)); }
    int SetLineSize(int size) { return int(SendMessage(TBM_SETLINESIZE, 0, size)); }
    int GetLineSize() const { return int(SendMessage(TBM_GETLINESIZE)); }
    void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, WPARAM(freq)); }
};

class SpinButtonCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(UPDOWN_CLASS, "", style, rect, parent, nID);
    }
    void SetRange(short lower, short upper) {
        SendMessage(UDM_SETRANGE, 0, MAKELPARAM(std::uint16_t(upper), std::uint16_t(lower)));
    }
    void SetRange32(int lower, int upper) {
        SendMessage(UDM_SETRANGE32, WPARAM(std::intptr_t(lower)), upper);
    }
    void GetRange32(int& lower, int& upper) const {
        SendMessage(UDM_GETRANGE32, WPARAM(reinterpret_cast<std::uintptr_t>(&lower)),
                    detail::Ptr(&upper));
    }
    int SetPos(int pos) {
        return int(SendMessage(UDM_SETPOS, 0, MAKELPARAM(std::uint16_t(pos), 0)));
    }
    int GetPos() const { return int(SendMessage(UDM_GETPOS)); }
    int SetPos32(int pos) { return int(SendMessage(UDM_SETPOS32, 0, pos)); }
    int GetPos32(bool* error = nullptr) const {
        int err = 0;
        const int p = int(SendMessage(UDM_GETPOS32, 0, detail::Ptr(&err)));
        if (error) *error = err != 0;
        return p;
    }
    HWND SetBuddy(Window* buddy) {
        return HWND(SendMessage(UDM_SETBUDDY, WPARAM(buddy ? buddy->m_hWnd : 0)));
    }
    Window* GetBuddy() const { return FromHandle(HWND(SendMessage(UDM_GETBUDDY))); }
    int SetBase(int base) { return int(SendMessage(UDM_SETBASE, WPARAM(base))); }
};

class DateTimeCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(DATETIMEPICK_CLASS, "", style, rect, parent, nID);
    }
    // GDT_VALID, GDT_NONE (a picker with DTS_SHOWNONE left empty) or GDT_ERROR.
    LRESULT GetTime(SYSTEMTIME* t) const {
        return SendMessage(DTM_GETSYSTEMTIME, 0, detail::Ptr(t));
    }
    bool SetTime(const SYSTEMTIME* t) {
        return SendMessage(DTM_SETSYSTEMTIME, WPARAM(t ? GDT_VALID : GDT_NONE), detail::Ptr(t)) !=
               0;
    }
    bool SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime) {
        SYSTEMTIME r[2];
        WPARAM flags = 0;
        if (minTime) {
            r[0] = *minTime;
            flags |= GDTR_MIN;
        }
        if (maxTime) {
            r[1] = *maxTime;
            flags |= GDTR_MAX;
        }
        return SendMessage(DTM_SETRANGE, flags, detail::Ptr(r)) != 0;
    }
    UINT GetRange(SYSTEMTIME* minTime, SYSTEMTIME* maxTime) const {
        SYSTEMTIME r[2];
        const UINT flags = UINT(SendMessage(DTM_GETRANGE, 0, detail::Ptr(r)));
        if (minTime) *minTime = r[0];
        if (maxTime) *maxTime = r[1];
        return flags;
    }
    // A picture such as "yyyy-MM-dd dddd" or "yyyy年MM月dd日"; null goes back to the style's own.
    bool SetFormat(const char* format) {
        return SendMessage(DTM_SETFORMAT, 0, detail::Ptr(format)) != 0;
    }
};

class MonthCalCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(MONTHCAL_CLASS, "", style, rect, parent, nID);
    }
    bool GetCurSel(SYSTEMTIME* t) const {
        return SendMessage(MCM_GETCURSEL, 0, detail::Ptr(t)) != 0;
    }
    bool SetCurSel(const SYSTEMTIME* t) {
        return SendMessage(MCM_SETCURSEL, 0, detail::Ptr(t)) != 0;
    }
    bool SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime) {
        SYSTEMTIME r[2];
        WPARAM flags = 0;
        if (minTime) {
            r[0] = *minTime;
            flags |= GDTR_MIN;
        }
        if (maxTime) {
            r[1] = *maxTime;
            flags |= GDTR_MAX;
        }
        return SendMessage(MCM_SETRANGE, flags, detail::Ptr(r)) != 0;
    }
    bool GetMinReqRect(Rect* rect) const {
        return SendMessage(MCM_GETMINREQRECT, 0, detail::Ptr(rect)) != 0;
    }
};

class AnimateCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(ANIMATE_CLASS, "", style, rect, parent, nID);
    }
    // A picture file (GIF) or a resource id: what the toolkit cannot animate shows as a busy
    // indicator.
    bool Open(const char* path) { return SendMessage(ACM_OPEN, 0, detail::Ptr(path)) != 0; }
    bool Open(UINT resourceId) { return SendMessage(ACM_OPEN, 0, LPARAM(resourceId)) != 0; }
    bool Close() { return SendMessage(ACM_OPEN, 0, 0) != 0; }
    bool Play(UINT from = 0, UINT to = 0xFFFF, UINT repeat = UINT(-1)) {
        return SendMessage(ACM_PLAY, WPARAM(repeat),
                           MAKELPARAM(std::uint16_t(from), std::uint16_t(to))) != 0;
    }
    bool Stop() { return SendMessage(ACM_STOP) != 0; }
    bool IsPlaying() const { return SendMessage(ACM_ISPLAYING) != 0; }
};

}  // namespace ui
