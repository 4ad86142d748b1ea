// The frame's skinned scroll bar: the shared skinned bar with the calls a view makes on its
// scroll bars as virtual operations, all kept in the bar's own scroll information.
#pragma once

#include "common/ui/scroll_bar.h"

namespace shell {

class CTavSkinScrollBarEx : public CScrollBarEx {
  public:
    CTavSkinScrollBarEx();
    ~CTavSkinScrollBarEx() override;

    // Called after the bar's own left-button-down handling.
    virtual void OnLButtonDownNotify(ui::UINT flags, ui::Point point);
    // The position before.
    virtual int SetScrollPos(int pos, bool redraw = true);
    virtual void SetScrollRange(int minPos, int maxPos, bool redraw = true);
    virtual void ShowScrollBar(bool show = true);
    virtual bool SetScrollInfo(ui::SCROLLINFO* info, bool redraw = true);
    // ESB_DISABLE_BOTH disables the bar, anything else enables it.
    virtual bool EnableScrollBar(ui::UINT arrows = ui::ESB_ENABLE_BOTH);

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
};

}  // namespace shell
