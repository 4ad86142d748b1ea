// Where an information mark was drawn in the strip at the top of a price plot.
#pragma once

#include "ui/types.h"

namespace regions_test {

// The middle of the strip's columns within a mark's width of x that are not the background;
// -1 when there are none.
template <typename Canvas>
int MiddleOfDrawnMark(Canvas& canvas, const ui::Rect& plot, ui::COLORREF back, int x) {
    int first = -1, last = -1;
    for (int column = x - 8; column < x + 8; ++column)
        if (canvas.Count(ui::Rect(column, plot.top + 2, column + 1, plot.top + 16), back) < 14) {
            if (first < 0) first = column;
            last = column;
        }
    return first < 0 ? -1 : (first + last) / 2;
}

}  // namespace regions_test
