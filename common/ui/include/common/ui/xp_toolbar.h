// The base of the XP-look tool bars: loads a tool-bar resource and neither floats nor docks on a
// double click.
#pragma once

#include "ui/control_bars.h"

class CQXCJToolBar : public ui::ToolBar {
  public:
    // Loads the resource and lays the bar out again for its docking style.
    bool LoadToolBar(ui::UINT resourceId);
    ui::UINT GetResourceID() const { return m_nResourceID; }

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    ui::UINT m_nResourceID = 0;
};
