// The pictures the shared controls draw with, registered into a module's resources at start:
// the check images of the settings lists (bitmap 311) and the 9 x 9 glyphs of the image buttons
// (bitmap 16129).
#pragma once

#include "ui/resources.h"

// Glyph indices of bitmap 16129.
enum SharedGlyph : int {
    GLYPH_CLOSE = 0,
    GLYPH_LOCK = 1,
    GLYPH_UNLOCK = 2,
    GLYPH_ARROW_DOWN = 3,
    GLYPH_ARROW_UP = 4,
    GLYPH_ARROW_RIGHT = 5,
    GLYPH_ARROW_LEFT = 6,
    GLYPH_CHECK = 7,
    GLYPH_COUNT = 8,
};

constexpr ui::UINT kGlyphBitmapId = 16129;

// Adds both pictures to the module (the current one when null) unless it has them already.
void RegisterSharedControlPictures(ui::HINSTANCE module = nullptr);
