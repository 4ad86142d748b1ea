// The base of the quotation client's dialog bars (tool bars made from dialog templates, tab
// bars): it paints no frame of its own around its controls.
#pragma once

#include <ui/control_bars.h>

class CDialogBarBase : public ui::DialogBar {
  public:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
};
