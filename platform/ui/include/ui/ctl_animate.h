// The animation control as a thin object over its window (see ui/controls.h).
#pragma once

#include <cstdint>

#include "ui/commctrl.h"
#include "ui/window.h"

namespace ui {

class AnimateCtrl : public Window {
  public:
    using Window::Create;
    bool Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
        return Window::Create(ANIMATE_CLASS, "", style, rect, parent, nID);
    }
    // A picture file (GIF) or a resource id: what the toolkit cannot animate shows as a busy
    // indicator.
    bool Open(const char* path) { return SendMessage(ACM_OPEN, 0, PackPtr(path)) != 0; }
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
