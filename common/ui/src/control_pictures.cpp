/*
 * Paints the check box images and the small glyphs pixel by pixel in memory and registers them as
 * bitmaps of a module. Each picture is a strip of equal cells, so a cell's index times its width
 * gives its left edge. Backgrounds keep the mask colour wherever nothing is drawn.
 */
#include "common/ui/control_pictures.h"

#include <cstdint>

#include "common/ui/owner_list_box.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;      // mask of the check images
constexpr std::uint32_t kMagenta = 0xFFFF00FF;  // transparent colour of the glyphs
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kGrey = 0xFF808080;

ui::PixelImage Blank(int w, int h, std::uint32_t fill) {
    ui::PixelImage img;
    img.width = w;
    img.height = h;
    img.pixels.assign(std::size_t(w) * h, fill);
    return img;
}

void Put(ui::PixelImage& img, int x, int y, std::uint32_t c) {
    // Pixels outside the image are dropped, but one that leaves its cell inside the strip would
    // land in the neighbouring picture.
    if (x >= 0 && y >= 0 && x < img.width && y < img.height) img.pixels[std::size_t(y) * img.width + x] = c;
}

// Two 16 x 16 cells: a clear box, a ticked box.
ui::PixelImage CheckImages() {
    ui::PixelImage img = Blank(32, 16, kRed);
    for (int cell = 0; cell < 2; ++cell) {
        const int ox = cell * 16;
        // The box covers pixels 2 to 14 of the cell; the rest stays red.
        for (int y = 2; y < 15; ++y)
            for (int x = 2; x < 15; ++x)
                Put(img, ox + x, y, (x == 2 || y == 2 || x == 14 || y == 14) ? kGrey : kWhite);
        if (cell == 1) {
            // A tick two pixels thick.
            const int pts[][2] = {{5, 8}, {6, 9}, {7, 10}, {8, 9}, {9, 8}, {10, 7}, {11, 6}};
            for (const auto& p : pts) {
                Put(img, ox + p[0], p[1], kBlack);
                Put(img, ox + p[0], p[1] + 1, kBlack);
            }
        }
    }
    return img;
}

// Eight 9 x 9 glyphs on magenta.
ui::PixelImage Glyphs() {
    ui::PixelImage img = Blank(9 * GLYPH_COUNT, 9, kMagenta);
    auto at = [&](int glyph, int x, int y) { Put(img, glyph * 9 + x, y, kBlack); };
    for (int i = 1; i < 8; ++i) {  // close: a cross
        at(GLYPH_CLOSE, i, i);
        at(GLYPH_CLOSE, 8 - i, i);
    }
    for (int g : {int(GLYPH_LOCK), int(GLYPH_UNLOCK)}) {  // padlocks, the open one's shackle up
        const int lift = g == GLYPH_UNLOCK ? 1 : 0;
        for (int x = 1; x < 8; ++x)
            for (int y = 4; y < 9; ++y) at(g, x, y);
        // The closed padlock has two legs in rows 1 to 3. The open one has only the left leg, in
        // rows 0 to 2, which leaves row 3 empty above the body.
        for (int y = 1 - lift; y < 4 - lift; ++y) {
            at(g, 2, y);
            if (g == GLYPH_LOCK) at(g, 6, y);
        }
        for (int x = 2; x < 7; ++x) at(g, x, std::max(0, 1 - lift));
    }
    // Row r is 2r + 1 pixels wide, from 1 at the tip to 7 at the base; the down arrow has its tip
    // at y = 6 and its base at y = 3.
    for (int r = 0; r < 4; ++r)  // arrows: solid triangles
        for (int k = -r; k <= r; ++k) {
            at(GLYPH_ARROW_DOWN, 4 + k, 6 - r);
            at(GLYPH_ARROW_UP, 4 + k, 2 + r);
            at(GLYPH_ARROW_RIGHT, 6 - r, 4 + k);
            at(GLYPH_ARROW_LEFT, 2 + r, 4 + k);
        }
    const int tick[][2] = {{1, 4}, {2, 5}, {3, 6}, {4, 5}, {5, 4}, {6, 3}, {7, 2}};
    for (const auto& p : tick) {
        at(GLYPH_CHECK, p[0], p[1]);
        at(GLYPH_CHECK, p[0], p[1] + 1);
    }
    return img;
}

}  // namespace

void RegisterSharedControlPictures(ui::HINSTANCE module) {
    if (!module) module = ui::GetResourceHandle();
    if (!module) return;
    // A bitmap already present under the id is kept, so repeated calls add nothing.
    if (!module->FindBitmap(kCheckImagesBitmapId)) module->AddBitmap(kCheckImagesBitmapId, CheckImages());
    if (!module->FindBitmap(kGlyphBitmapId)) module->AddBitmap(kGlyphBitmapId, Glyphs());
}
