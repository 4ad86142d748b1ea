// The spin button (up-down control) as a thin object over its window (see ui/controls.h).
#pragma once

#include <cstdint>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

// Drives an up-down control by messages, keeping no copy of its range, position or buddy window.
// The control has two families of messages: the plain ones squeeze values into 16-bit halves of an
// LPARAM, while those ending in 32 carry whole ints.
class SpinButtonCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(UPDOWN_CLASS, "", style, rect, parent, nID);
    }
    void SetRange(short lower, short upper) {
        // The upper limit goes in the low word and the lower one in the high word, the reverse of
        // the parameter order. Swapping them would reverse the range and the direction of the
        // arrows.
        SendMessage(UDM_SETRANGE, 0, MAKELPARAM(std::uint16_t(upper), std::uint16_t(lower)));
    }
    void SetRange32(int lower, int upper) {
        SendMessage(UDM_SETRANGE32, WPARAM(std::intptr_t(lower)), upper);
    }
    void GetRange32(int& lower, int& upper) const {
        SendMessage(UDM_GETRANGE32, PackPtr<WPARAM>(&lower), PackPtr(&upper));
    }
    int SetPos(int pos) {
        // Only the low 16 bits of pos travel, so 70000 would arrive as 4464; SetPos32 takes such
        // values.
        return int(SendMessage(UDM_SETPOS, 0, MAKELPARAM(std::uint16_t(pos), 0)));
    }
    int GetPos() const { return int(SendMessage(UDM_GETPOS)); }
    int SetPos32(int pos) { return int(SendMessage(UDM_SETPOS32, 0, pos)); }
    int GetPos32(bool* error = nullptr) const {
        int err = 0;
        // The control reports failure through err, and the position is returned either way, so a
        // caller that must tell the two apart has to pass error.
        const int p = int(SendMessage(UDM_GETPOS32, 0, PackPtr(&err)));
        if (error) *error = err != 0;
        return p;
    }
    HWND SetBuddy(Window* buddy) {
        return HWND(SendMessage(UDM_SETBUDDY, WPARAM(buddy ? buddy->m_hWnd : 0)));
    }
    Window* GetBuddy() const { return FromHandle(HWND(SendMessage(UDM_GETBUDDY))); }
    int SetBase(int base) { return int(SendMessage(UDM_SETBASE, WPARAM(base))); }
};

}  // namespace ui
