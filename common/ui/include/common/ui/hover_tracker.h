// Whether the pointer is over a window: set by its mouse moves, cleared when the pointer leaves
// (the window asks for the leave message once per stay), with a repaint on every change.
#pragma once

#include <cstdint>

namespace ui {
class Window;
}

class HoverTracker {
  public:
    // What a change repaints.
    enum RepaintFlags : std::uint32_t {
        kInvalidate = 0x1,   // the client area
        kRedrawFrame = 0x2,  // the non-client frame as well
    };

    void Init(ui::Window* window, std::uint32_t repaint);
    // The window's WM_MOUSEMOVE.
    void OnMouseMove();
    // The window's WM_MOUSELEAVE.
    void OnMouseLeave();
    bool IsHovered() const { return hovered_; }

  private:
    void Repaint();

    ui::Window* window_ = nullptr;
    std::uint32_t repaint_ = kInvalidate;
    bool hovered_ = false;
    bool tracking_ = false;
};
