// The slider (track bar) as a thin object over its window (see ui/controls.h).
#pragma once

#include <cstdint>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

// Turns calls into trackbar messages: apart from Create, each method sends one TBM_ message and
// hands back its result. Position, range and step sizes live in the control and nothing is cached
// here, so a getter reports what the control holds at that moment.
class SliderCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(TRACKBAR_CLASS, "", style, rect, parent, nID);
    }
    int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
    void SetPos(int pos) { SendMessage(TBM_SETPOS, 1, pos); }
    void SetRange(int minPos, int maxPos, bool redraw = false) {
        // Both limits share one LPARAM, the minimum in the low word and the maximum in the high
        // word, so only 16 bits of each travel: 70000 would arrive as 4464. SetRangeMin and
        // SetRangeMax pass the whole int.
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

}  // namespace ui
