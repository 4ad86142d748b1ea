// The main frame's full-screen state: the frame covers the screen without caption, borders,
// menu and bars, and comes back exactly as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/control_bars.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/styles.h"

namespace shell {

class FullScreenState {
  public:
    bool IsOn() const { return m_on; }
    // Covers the screen with `frame`; of `bars` the visible ones are hidden for the time.
    void Enter(ui::FrameWnd* frame, const std::vector<ui::ControlBar*>& bars);
    // Gives the frame back its style, menu, placement and the bars it hid.
    void Leave(ui::FrameWnd* frame);
    void Toggle(ui::FrameWnd* frame, const std::vector<ui::ControlBar*>& bars) {
        if (m_on) Leave(frame); else Enter(frame, bars);
    }

  private:
    bool m_on = false;
    std::uint32_t m_style = 0;
    ui::HMENU m_menu = 0;
    ui::WINDOWPLACEMENT m_placement;
    ui::Rect m_rect;
    std::vector<ui::ControlBar*> m_hiddenBars;
};

}  // namespace shell
