// The date and time picker as a thin object over its window (see ui/controls.h).
#pragma once

#include <cstdint>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

class DateTimeCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(DATETIMEPICK_CLASS, "", style, rect, parent, nID);
    }
    // GDT_VALID, GDT_NONE (a picker with DTS_SHOWNONE left empty) or GDT_ERROR.
    LRESULT GetTime(SYSTEMTIME* t) const { return SendMessage(DTM_GETSYSTEMTIME, 0, PackPtr(t)); }
    bool SetTime(const SYSTEMTIME* t) {
        return SendMessage(DTM_SETSYSTEMTIME, WPARAM(t ? GDT_VALID : GDT_NONE), PackPtr(t)) != 0;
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
        return SendMessage(DTM_SETRANGE, flags, PackPtr(r)) != 0;
    }
    UINT GetRange(SYSTEMTIME* minTime, SYSTEMTIME* maxTime) const {
        SYSTEMTIME r[2];
        const UINT flags = UINT(SendMessage(DTM_GETRANGE, 0, PackPtr(r)));
        if (minTime) *minTime = r[0];
        if (maxTime) *maxTime = r[1];
        return flags;
    }
    // A picture such as "yyyy-MM-dd dddd" or "yyyy年MM月dd日"; null goes back to the style's own.
    bool SetFormat(const char* format) {
        return SendMessage(DTM_SETFORMAT, 0, PackPtr(format)) != 0;
    }
};

}  // namespace ui
