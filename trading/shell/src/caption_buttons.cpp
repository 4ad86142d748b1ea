/*
 * Places, creates and draws the square buttons of a window caption. CaptionButtonRect counts
 * places from the right edge of the window. Create derives the three face colours from the caption
 * colour, and DrawItem picks one of them by button state and draws a white glyph, chosen by kind,
 * over it.
 */
#include "trading/shell/caption_buttons.h"

#include <algorithm>

#include "ui/dc.h"

namespace trading::shell {

namespace {

// Each channel stops at 255: 240 raised by 40 gives 255, as the sum of 280 would not fit in a
// byte.
ui::COLORREF Lighter(ui::COLORREF c, int by) {
    auto up = [by](int v) { return std::min(255, v + by); };
    return ui::RGB(up(ui::GetRValue(c)), up(ui::GetGValue(c)), up(ui::GetBValue(c)));
}

}  // namespace

ui::Rect CaptionButtonRect(int width, int index) {
    // Index 0 is the rightmost place and ends 5 pixels short of the edge; a higher index lies
    // further left.
    const int right = width - 5 - kCaptionButtonStep * index;
    return ui::Rect(right - kCaptionButtonSize, 2, right, 2 + kCaptionButtonSize);
}

bool CCaptionButton::Create(ui::Window* parent, ui::UINT id) {
    const bool ok = ui::Button::Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_OWNERDRAW,
                                       ui::Rect(0, 0, kCaptionButtonSize, kCaptionButtonSize),
                                       parent, id);
    if (ok) {
        faceColor = caption_;
        hoverColor = kind_ == CaptionButtonKind::kClose ? ui::RGB(0xE8, 0x40, 0x30)
                                                        : Lighter(caption_, 40);
        pressedColor = Lighter(caption_, 70);
    }
    return ok;
}

void CCaptionButton::DrawItem(ui::DRAWITEMSTRUCT* dis) {
    if (!dis || !dis->hDC) return;
    ui::DC dc;
    // The device context is only lent for this message, so Detach at the end keeps the local
    // wrapper from deleting it.
    dc.Attach(dis->hDC);
    const ui::Rect r = dis->rcItem;
    const ui::COLORREF face = (dis->itemState & ui::ODS_SELECTED) ? pressedColor
                              : IsHovered()                       ? hoverColor
                                                                  : faceColor;
    dc.FillSolidRect(r, face);
    ui::Pen pen(ui::PS_SOLID, 1, ui::RGB(255, 255, 255));
    const ui::HGDIOBJ oldPen = dc.SelectObject(pen);
    // A 9 x 9 glyph in the middle of the square.
    const int l = r.left + (r.Width() - 9) / 2, t = r.top + (r.Height() - 9) / 2;
    auto line = [&dc](int x0, int y0, int x1, int y1) {
        // LineTo leaves out the end point: l to l + 9 covers nine pixels, and in frame each corner
        // is filled by the line that starts there.
        dc.MoveTo(x0, y0);
        dc.LineTo(x1, y1);
    };
    auto frame = [&](int x0, int y0, int x1, int y1) {  // a window outline with a thick top
        line(x0, y0, x1, y0);
        line(x0, y0 + 1, x1, y0 + 1);
        line(x1, y0, x1, y1);
        line(x1, y1, x0, y1);
        line(x0, y1, x0, y0);
    };
    switch (kind_) {
        case CaptionButtonKind::kClose:
            for (int d = 0; d < 2; ++d) {
                line(l + d, t, l + 9, t + 9 - d);
                line(l + 8 - d, t, l - 1, t + 9 - d);
            }
            break;
        case CaptionButtonKind::kMaximise:
            if (GetParent() && GetParent()->IsZoomed()) {
                frame(l + 2, t, l + 8, t + 6);  // restore: two windows
                frame(l, t + 3, l + 6, t + 8);
            } else {
                frame(l, t, l + 8, t + 8);
            }
            break;
        case CaptionButtonKind::kMinimise:
            line(l, t + 7, l + 9, t + 7);
            line(l, t + 8, l + 9, t + 8);
            break;
    }
    // The pen must leave the context before its destructor deletes it.
    dc.SelectObject(oldPen);
    dc.Detach();
}

}  // namespace trading::shell
