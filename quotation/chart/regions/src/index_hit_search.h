// The mouse over the market-index regions: the figure under the point becomes the region's hit
// object and names the minute there; a selecting search moves the region's cursor to it.
#pragma once

#include "chart/chart_view.h"
#include "chart/drawing_object.h"
#include "chart/frame_host.h"
#include "regions/region_base.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"

namespace index_hit {

// The cursor over an index region's figures.
inline constexpr int kIndexHandleCursor = 28550;
// Shift+Enter on the index trend: the page frame's window runs it.
inline constexpr unsigned kCmdIndexShiftEnter = 29886;

// The hit search (answers the figure's 1-based minute, 0 without a figure there); count is the
// region's filled minutes.
inline int Search(CCutRegion& region, CQXDrawObj** hit, int x, int y, CQXView* view, int select,
                  int count) {
    *hit = dynamic_cast<CQXDrawObj*>(region.FindFigureAt(ui::Point(x, y)));
    if (!*hit) return 0;
    const int minute = (*hit)->HitTest(x, y, view, select);
    if (select && minute > 0 && minute <= count && minute != region.GetCursorIndex() + 1)
        region.MoveCursorTo(minute - 1, y, view);
    return minute;
}

// Handles below 0 are the hit object's own (a drawing on the figure).
inline int HandleCursor(const CQXDrawObj* hit, int handle) {
    if (handle < 0) return hit ? hit->GetHandleCursor(handle) : 0;
    return kIndexHandleCursor;
}

inline void MoveHandle(CCutRegion& region, CQXDrawObj** hit, int handle, int x, int y,
                       CQXView* view, int count) {
    if (!*hit) return;
    if (handle < 0) {
        (*hit)->MoveHandleTo(handle, x, y, view);
        return;
    }
    Search(region, hit, x, y, view, 1, count);
}

// Enter: Ctrl answers 2; Shift hands the command to the page frame's window.
inline int EnterKey(CQXView* view) {
    if (ui::GetKeyState(ui::VK_SHIFT) < 0) {
        CQXBaseMainFrame* frame = GetBaseMainFrame(view);
        if (frame && frame->GetFrameHwnd())
            ui::SendMessage(frame->GetFrameHwnd(), ui::WM_COMMAND, kCmdIndexShiftEnter, 0);
        return 1;
    }
    return ui::GetKeyState(ui::VK_CONTROL) < 0 ? 2 : 1;
}

}  // namespace index_hit
