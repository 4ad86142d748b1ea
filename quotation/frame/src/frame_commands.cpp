// The page frame's own commands of the main menu and the chart menus.
#include "common/ui/period_switch.h"
#include "frame/child_frame.h"
#include "frame/drag_periods.h"
#include "frame/frame_windows.h"
#include "frame/page_view.h"

void CQXChildFrame::OnPeriodCommand(ui::UINT id) {
    // A period typed in the wizard brought its own kind and count (the switch is off then).
    if (id == kCmdMultiPeriod && MultiPeriodPromptSwitch != 0 &&
        GetFrameWindowFactory().RunMultiPeriodInput() != ui::IDOK)
        return;
    if (PageView* view = GetActivePageView()) view->OnPeriodEntry(int(id - kCmdPeriodBase));
}
