// The cursor lines of the intraday regions: a vertical line at the cursor minute over the trend
// and the panes below it (and the cross-hair's horizontal line), drawn with the region as the
// region is repainted.
#pragma once

#include "chart/public_data.h"
#include "figures/graphics.h"
#include "figures/tech_kline.h"
#include "ui/dc.h"

namespace index_cursor {

inline constexpr int16_t kCursorLineColour = 55;

// From one pixel below `top` to `bottom` at the x of minute `index` of `trend`; nothing when
// the minute is not shown.
inline void DrawLine(ui::DC* dc, const CDrawTechKLine* trend, int index, int top, int bottom) {
    CPublicData* colours = GetPublicData();
    if (!dc || !trend || !colours || index < 0 || bottom <= top + 1) return;
    const float fx = trend->GetBarX(index);
    if (fx < 0) return;
    const int x = int(fx);
    ui::Pen pen(ui::PS_SOLID, 1, colours->GetColor(kCursorLineColour));
    ScopedSelect select(dc, pen.GetSafeHandle());
    dc->MoveTo(x, top + 1);
    dc->LineTo(x, bottom);
}

// A horizontal line at `y` across `plot`; nothing when y is outside it.
inline void DrawLevel(ui::DC* dc, const ui::Rect& plot, int y) {
    CPublicData* colours = GetPublicData();
    if (!dc || !colours || y <= plot.top || y >= plot.bottom) return;
    ui::Pen pen(ui::PS_SOLID, 1, colours->GetColor(kCursorLineColour));
    ScopedSelect select(dc, pen.GetSafeHandle());
    dc->MoveTo(plot.left + 1, y);
    dc->LineTo(plot.right - 1, y);
}

}  // namespace index_cursor
