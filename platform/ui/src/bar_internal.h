// Shared pieces of the control-bar sources: the floating tool window, fonts and colours.
#pragma once

#include <string>

#include "ui/control_bars.h"
#include "ui/window.h"

namespace ui::bars {

// Posted to a floating tool window whose bar died: it goes too.
constexpr UINT kFloatFrameEmpty = WM_USER + 0x1B0;

// The small tool window a floating bar lives in. It is owned by the bar's frame, sized to the
// bar, and hides the bar instead of closing; it deletes itself when destroyed.
class FloatFrame : public Window {
  public:
    explicit FloatFrame(ControlBar* bar) : bar_(bar) {}
    ControlBar* GetBar() const { return bar_; }
    void SetBar(ControlBar* bar) { bar_ = bar; }
    // Sizes the window so its client area is `client`.
    void FitClient(Size client);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }

  private:
    ControlBar* bar_;
};

// The font bars draw with (the GUI font).
HFONT BarFont();
// Height of one text line in the bar font.
int BarTextHeight();
int BarTextWidth(const std::string& text);

// True when `w` is a frame window (its runtime class derives from "FrameWnd").
bool IsFrameWindow(const Window* w);

}  // namespace ui::bars
