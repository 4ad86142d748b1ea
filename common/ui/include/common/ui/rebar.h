// The rebar in which the frame's tool-bar holder places its tool bars: its bands paint
// everything, the rebar itself nothing.
#pragma once

#include "ui/control_bars.h"

class CTavReBar : public ui::ReBar {
  public:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
};
