// The progress bar as a thin object over its window (see ui/controls.h).
#pragma once

#include <cstdint>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

// Range, position and step are kept by the control window, and each call here is one message to
// it. A caller sets the range first, then moves the bar either directly with SetPos and OffsetPos
// or by a fixed amount with SetStep and StepIt.
class ProgressCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(PROGRESS_CLASS, "", style, rect, parent, nID);
    }
    // The 16-bit range: both ends are unsigned words.
    void SetRange(short lower, short upper) {
        // Both ends share one 32-bit parameter, so a negative end turns into a large one: -1 is
        // sent as 65535. Negative limits need SetRange32.
        SendMessage(PBM_SETRANGE, 0, MAKELPARAM(std::uint16_t(lower), std::uint16_t(upper)));
    }
    void SetRange32(int lower, int upper) {
        SendMessage(PBM_SETRANGE32, WPARAM(std::intptr_t(lower)), upper);
    }
    void GetRange(int& lower, int& upper) const {
        // The reply structure has full int limits, so it also holds ranges set through SetRange32.
        PBRANGE r;
        SendMessage(PBM_GETRANGE, 0, PackPtr(&r));
        lower = r.iLow;
        upper = r.iHigh;
    }
    int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
    int SetPos(int pos) { return int(SendMessage(PBM_SETPOS, WPARAM(std::intptr_t(pos)))); }
    // The amount is relative and may be negative: from 30, -10 moves the bar to 20 if the range
    // allows it.
    int OffsetPos(int pos) { return int(SendMessage(PBM_DELTAPOS, WPARAM(std::intptr_t(pos)))); }
    int SetStep(int step) { return int(SendMessage(PBM_SETSTEP, WPARAM(std::intptr_t(step)))); }
    int StepIt() { return int(SendMessage(PBM_STEPIT)); }
    COLORREF SetBarColor(COLORREF c) {
        return COLORREF(SendMessage(PBM_SETBARCOLOR, 0, LPARAM(c)));
    }
    COLORREF SetBkColor(COLORREF c) { return COLORREF(SendMessage(PBM_SETBKCOLOR, 0, LPARAM(c))); }
};

}  // namespace ui
