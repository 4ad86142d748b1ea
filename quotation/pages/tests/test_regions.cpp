/*
 * Paints a black area, a red frame set 4 in from its edge, a line if there is room, and the label
 * last so that it lies on top.
 */
#include "test_regions.h"

namespace pagestest {

using ui::RGB;

void TestRegion::Draw(ui::DC& dc, const ui::Rect& rect) {
    dc.FillSolidRect(rect, RGB(0, 0, 0));
    ui::Rect inner = rect;
    inner.DeflateRect(4, 4);
    dc.Draw3dRect(inner, RGB(160, 0, 0), RGB(160, 0, 0));
    // A rising polyline so that a picture shows a chart is there.
    const int w = inner.Width(), h = inner.Height();
    if (w > 10 && h > 10) {
        ui::Pen pen(ui::PS_SOLID, 1, RGB(255, 80, 80));
        ui::HGDIOBJ old = dc.SelectObject(pen);
        dc.MoveTo(inner.left + 2, inner.bottom - 4);
        // 37 is 4 modulo 11, so the heights run 4, 8, 1, 5 and so on, in elevenths of h - 8.
        for (int i = 1; i <= 10; ++i)
            dc.LineTo(inner.left + 2 + (w - 4) * i / 10,
                      inner.bottom - 4 - (h - 8) * ((i * 37) % 11) / 11);
        dc.SelectObject(old);
    }
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 0));
    dc.TextOut(inner.left + 6, inner.top + 4, label);
}

}  // namespace pagestest
