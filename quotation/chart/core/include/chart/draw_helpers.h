// Drawing helpers that the figures, quote tables and side panels share: text aligned in a
// rectangle with its decimals in a second font, signed values in the rise, fall or flat colour,
// small markers, gradient fills and shaded bars, icons with a focus frame, an underlined copy of
// a font and two thin wrappers (data tip, brush).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/image_list.h"
#include "ui/types.h"

class CPublicData;

// Draws `text` (length -1: all of it) in `rect` with the text-drawing format bits (1 centre,
// 2 right, 4 vertical centre, 8 bottom, 0x20 single line). With a decimals font and a single
// line, the part after the first "." is drawn in that font and the point is left out. With
// `textOut` the pieces are written at their point, else drawn in the rectangle. Returns the x at
// which the text starts.
int DrawAlignedText(ui::DC* dc, std::string_view text, int length, const ui::Rect& rect,
                    ui::UINT format, ui::HFONT decimalsFont, bool textOut);

// How DrawSignedText places and draws a value text.
struct SignedTextStyle {
    int64_t colour = -1;     // -1: by the sign column ("+" rise, "-" fall, else flat)
    bool marker = false;     // a small triangle 10 pixels left of a signed text
    bool draw = true;        // false: measure only
    bool keepSign = false;   // keep the sign column in the drawn text
    bool rightAlign = false; // the text ends at x
    int rightLimit = 0;      // with rectFormat: the drawn text ends here at the latest
    int bottom = 0;          // > 0: the band y..bottom centres the marker and bounds the text
    ui::UINT rectFormat = 0; // 0: written at (x, y); else drawn in a rectangle with this format
    int64_t background = -1; // with rectFormat: the band is filled first; -1 none
};
// Draws a value text that starts with its sign column; the previous text colour is restored.
// Returns the width of the drawn text (0 for an empty text).
int DrawSignedText(const CPublicData& data, ui::DC* dc, std::string_view text, int x, int y,
                   const SignedTextStyle& style);

// Small markers: shape in the high 16 bits of `style` (0 triangle, 1 and 3 arrows, 2 right
// triangle, 4 box), variant in the low 16 (non-zero: up).
void DrawSmallSymbol(ui::DC* dc, int x, int y, ui::COLORREF colour, uint32_t style);

// Lines from `colour` towards grey of `level`: rows top to bottom (direction 0) or columns left
// to right (1).
void FillGradient(ui::DC* dc, const ui::Rect& rect, int direction, float level,
                  ui::COLORREF colour);
// One-pixel bands from `start` to `end`: one per column (vertical) or per row.
void FillGradientBands(ui::DC* dc, const ui::Rect& rect, ui::COLORREF start, ui::COLORREF end,
                       bool vertical);
// Style 1: a shaded three-dimensional bar; otherwise a gradient fill of the rectangle.
void Draw3DColumn(ui::DC* dc, const ui::Rect& rect, int style, float level, ui::COLORREF colour);

// Style bit 2 draws a dotted frame in the inverse of the background colour along `frame` (or
// around the icon when it is empty) before the image.
bool DrawIconItem(const CPublicData& data, const ui::ImageList* images, ui::DC* dc, int index,
                  int x, int y, ui::UINT style, const ui::Rect& frame);

// Makes `target` an underlined copy of `source`, two pixels smaller ("宋体" in place of the
// system face). The target, or null when the source cannot be read or the font not made.
ui::Font* MakeUnderlineFont(ui::Font* target, ui::HFONT source);

// The data tip at a screen point, owned by the application's main window.
void ShowTipBox(ui::Point position, std::string_view title, std::string_view text,
                unsigned flags);
// Hides the data tip.
void HideDataTip();

// Remakes the brush as a solid one of the colour; null when that fails.
ui::Brush* RecreateSolidBrush(ui::Brush* brush, ui::COLORREF colour);
