// The month calendar as a thin object over its window (see ui/controls.h).
#pragma once

#include <cstdint>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

// Calendar calls become single messages to the control window, which keeps the selected date and
// the limits; dates are passed by pointer in both directions.
class MonthCalCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(MONTHCAL_CLASS, "", style, rect, parent, nID);
    }
    bool GetCurSel(SYSTEMTIME* t) const { return SendMessage(MCM_GETCURSEL, 0, PackPtr(t)) != 0; }
    bool SetCurSel(const SYSTEMTIME* t) { return SendMessage(MCM_SETCURSEL, 0, PackPtr(t)) != 0; }
    bool SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime) {
        // Slot 0 is the earliest date and slot 1 the latest, and the flags say which slots count.
        // With only maxTime given, just r[1] is filled and flags is GDTR_MAX, so the control must
        // not read r[0].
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
        return SendMessage(MCM_SETRANGE, flags, PackPtr(r)) != 0;
    }
    bool GetMinReqRect(Rect* rect) const {
        return SendMessage(MCM_GETMINREQRECT, 0, PackPtr(rect)) != 0;
    }
};

}  // namespace ui
