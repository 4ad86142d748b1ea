/*
 * Draws the chart's cursors and its icon strip in code and hands them to a resource module.
 * Pictures are painted on a Canvas, a pixel grid that ignores writes outside its bounds. Most
 * cursors come from rows of text through Cursor, while SplitVert is SplitHorz transposed and Cross
 * is painted with fills. ImageStrip calls DrawCell once per cell on one wide canvas.
 * RegisterChartPictures is the way in: it has the dialog pictures registered first, then builds
 * each chart picture and adds it under its id.
 */
#include "chart/chart_pictures.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "common/ui/dialog_pictures.h"

namespace {

// Clear and black differ only in the top byte, which is the alpha: 00 is transparent and FF is
// opaque.
constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// COLORREF keeps red in the lowest byte, while these pixels keep it in bits 16 to 23, so the two
// spellings have red and blue swapped.
constexpr std::uint32_t kMask = 0xFF008080;  // 0x808000 as COLORREF

struct Canvas {
    ui::PixelImage image;
    Canvas(int w, int h, std::uint32_t fill) {
        image.width = w;
        image.height = h;
        // The cast comes before the multiplication so that the product is computed as size_t and
        // not as int.
        image.pixels.assign(std::size_t(w) * h, fill);
    }
    // Clipping happens at the edges of the whole picture, so the shape code may overshoot there,
    // but a mark that is too wide for its strip cell would still run into the next cell.
    void Set(int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.pixels[std::size_t(y) * image.width + x] = c;
    }
    // Both corners are inclusive, so equal corners paint one pixel and a reversed range paints
    // nothing.
    void Fill(int x0, int y0, int x1, int y1, std::uint32_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, c);
    }
    // Cursor art: '#' black, '.' white, anything else clear.
    void Rows(const std::vector<std::string>& rows) {
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[y].size()); ++x) {
                // Any other character leaves the pixel as it was, which is clear on the canvas
                // that Cursor sets up.
                if (rows[y][x] == '#') Set(x, y, kBlack);
                if (rows[y][x] == '.') Set(x, y, kWhite);
            }
    }
};

// The width is taken from the first row, so there must be at least one row. A longer row is cut
// off at that width and a shorter one leaves clear pixels at its end.
ui::PixelImage Cursor(const std::vector<std::string>& rows, ui::Point hotspot) {
    Canvas c(int(rows[0].size()), int(rows.size()), kClear);
    c.Rows(rows);
    c.image.hotspot = hotspot;
    return c.image;
}

// The hotspot lies on the upright bar of the plus inside the lens, not on the handle.
ui::PixelImage Zoom() {
    return Cursor({"   ####         ", "  #....#        ", " #......#       ", "#...##...#      ",
                   "#...##...#      ", "#.######.#      ", "#.######.#      ", "#...##...#      ",
                   " #..##..#       ", "  #....###      ", "   #### ###     ", "         ###    ",
                   "          ###   ", "           ###  ", "            ##  ", "                "},
                  ui::Point(4, 4));
}

ui::PixelImage SplitHorz() {
    return Cursor({"      #  #      ", "      #..#      ", "      #..#      ", "   #  #..#  #   ",
                   "  ##  #..#  ##  ", " #.####..####.# ", "#..............#", " #.####..####.# ",
                   "  ##  #..#  ##  ", "   #  #..#  #   ", "      #..#      ", "      #..#      ",
                   "      #  #      ", "                ", "                ", "                "},
                  ui::Point(7, 6));
}

ui::PixelImage SplitVert() {
    ui::PixelImage h = SplitHorz();
    Canvas c(16, 16, kClear);
    // Pixel (x, y) of the source lands at (y, x), and both pictures must be 16 by 16 for this loop
    // to cover them.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) c.Set(y, x, h.At(x, y));  // the same arrows turned
    // The hotspot is transposed like the pixels: (7, 6) in SplitHorz becomes (6, 7) here. Change
    // both together.
    c.image.hotspot = ui::Point(6, 7);
    return c.image;
}

ui::PixelImage Move() {
    return Cursor({"       #        ", "      #.#       ", "     #...#      ", "    ###.###     ",
                   "   #  #.#  #    ", "  ##  #.#  ##   ", " #.####.####.#  ", "#.............# ",
                   " #.####.####.#  ", "  ##  #.#  ##   ", "   #  #.#  #    ", "    ###.###     ",
                   "     #...#      ", "      #.#       ", "       #        ", "                "},
                  ui::Point(7, 7));
}

// The nib is the single black pixel in row 14, so the hotspot is (0, 14). Row 15 is empty.
ui::PixelImage Pen() {
    return Cursor({"            ##  ", "           #..# ", "          #...# ", "         #...#  ",
                   "        #...#   ", "       #...#    ", "      #...#     ", "     #...#      ",
                   "    #...#       ", "   #...#        ", "  #...#         ", " ##..#          ",
                   " #.##           ", "##              ", "#               ", "                "},
                  ui::Point(0, 14));
}

ui::PixelImage Pick() {
    return Cursor({"#               ", "##              ", "#.#             ", "#..#            ",
                   "#...#           ", "#....#          ", "#.....#         ", "#......#        ",
                   "#....####       ", "#.#..#  ####### ", "##  #..##.....# ", "#    #.##.###.# ",
                   "     #..#.#.#.# ", "      ###.###.# ", "         #.....#", "         #######"},
                  ui::Point(0, 0));
}

ui::PixelImage Cross() {
    Canvas c(16, 16, kClear);
    // Stopping at 14 gives an odd span of 15 pixels with its exact middle at 7, where the hotspot
    // is. Row and column 15 stay clear.
    for (int i = 0; i < 15; ++i) {
        if (i >= 6 && i <= 8) continue;  // an open centre keeps the point visible
        // Each arm is a three pixel black band with a white line laid along its middle afterwards,
        // so it shows on light and dark backgrounds. Painting the white first would lose it under
        // the black.
        c.Fill(i, 6, i, 8, kBlack);
        c.Fill(6, i, 8, i, kBlack);
        c.Set(i, 7, kWhite);
        c.Set(7, i, kWhite);
    }
    c.image.hotspot = ui::Point(7, 7);
    return c.image;
}

ui::PixelImage Hand() {
    return Cursor({"      ##        ", "   ## #.# ##    ", "  #..##..#..#   ", "  #..##..#..# # ",
                   "   #..#..#..##.#", "   #..#..#..#..#", " ## #.......#..#", "#..##..........#",
                   "#...#.........# ", " #............# ", "  #...........# ", "  #..........#  ",
                   "   #.........#  ", "    #.......#   ", "     #......#   ", "     ########   "},
                  ui::Point(8, 8));
}

// A hand pointing up with its forefinger.
ui::PixelImage Point() {
    // The hotspot is at the fingertip in the top row, so inserting a row above it would mean
    // moving the hotspot down.
    return Cursor({"     ##         ", "    #..#        ", "    #..#        ", "    #..#        ",
                   "    #..###      ", "    #..#..###   ", "    #..#..#..## ", " ## #..#..#..#.#",
                   "#..##........#.#", "#...#..........#", " #.............#", "  #............#",
                   "  #...........# ", "   #..........# ", "    #........#  ", "    ##########  "},
                  ui::Point(5, 0));
}

// One icon cell of the strip: the shape cycles through eight marks, the colour through the
// rows of the palette, so every index has its own picture.
void DrawCell(Canvas& c, int index) {
    static const std::uint32_t colours[] = {0xFFD00000, 0xFF00A000, 0xFF0000D0, 0xFFD4A017,
                                            0xFF800080, 0xFFFF6000, 0xFF000000, 0xFF606060,
                                            0xFFC00060, 0xFF008000, 0xFF0060C0, 0xFFA06000,
                                            0xFF6000C0, 0xFFE0C000, 0xFF404080};
    // Eight shapes in 15 colours give 120 different pictures, after which they repeat. Index 19,
    // for example, takes colour 19 / 8 = 2 and shape 19 % 8 = 3, a blue square.
    const std::uint32_t col = colours[(index / 8) % 15];
    const int x0 = index * kChartStripCellWidth;
    // The marks reach from x0 + 1 to x0 + 13 and from row 2 to row 15, so a cell has to be at
    // least 14 pixels wide to hold them.
    const int cx = x0 + 7, cy = 8;
    switch (index % 8) {
        case 0:  // arrow up
            // Row y of the head is 2y + 2 pixels wide, growing from 2 at the tip to 12, which
            // keeps it centred over the four pixel shaft.
            for (int y = 0; y < 6; ++y) c.Fill(cx - y, 2 + y, cx + y + 1, 2 + y, col);
            c.Fill(cx - 1, 8, cx + 2, 14, col);
            break;
        case 1:  // arrow down
            for (int y = 0; y < 6; ++y) c.Fill(cx - y, 14 - y, cx + y + 1, 14 - y, col);
            c.Fill(cx - 1, 2, cx + 2, 8, col);
            break;
        case 2:  // disc
            for (int y = -6; y <= 6; ++y)
                for (int x = -6; x <= 6; ++x)
                    if (x * x + y * y <= 36) c.Set(cx + x, cy + y, col);
            break;
        case 3:  // square
            c.Fill(cx - 5, cy - 5, cx + 5, cy + 5, col);
            // The white 7 by 7 inside covers the middle of the 11 by 11 square and leaves a
            // coloured frame two pixels thick.
            c.Fill(cx - 3, cy - 3, cx + 3, cy + 3, kWhite);
            break;
        case 4:  // diamond
            // Each row shrinks by one pixel per side away from the middle: 13 pixels wide at y = 0
            // and one pixel at y = 6 or -6.
            for (int y = -6; y <= 6; ++y)
                c.Fill(cx - (6 - std::abs(y)), cy + y, cx + (6 - std::abs(y)), cy + y, col);
            break;
        case 5:  // flag
            c.Fill(x0 + 3, 2, x0 + 3, 15, kBlack);
            c.Fill(x0 + 4, 2, x0 + 13, 8, col);
            break;
        case 6:  // cross
            c.Fill(cx - 6, cy - 1, cx + 6, cy + 1, col);
            c.Fill(cx - 1, cy - 6, cx + 1, cy + 6, col);
            break;
        case 7:  // ring with a dot
            for (int y = -6; y <= 6; ++y)
                for (int x = -6; x <= 6; ++x) {
                    const int d = x * x + y * y;
                    // Squared distances from 5 to 19 are left unpainted, so the strip's background
                    // shows between the dot and the ring.
                    if ((d <= 36 && d >= 20) || d <= 4) c.Set(cx + x, cy + y, col);
                }
            break;
    }
}

ui::PixelImage ImageStrip() {
    // The canvas starts in the mask colour, so whatever DrawCell leaves unpainted keeps it, unlike
    // the white inside of the square mark.
    Canvas c(kChartStripCells * kChartStripCellWidth, kChartStripHeight, kMask);
    for (int i = 0; i < kChartStripCells; ++i) DrawCell(c, i);
    return c.image;
}

}  // namespace

void RegisterChartPictures(ui::ResourceModule* module) {
    if (!module) return;
    RegisterDialogPictures(module);
    module->AddCursor(kCursorChartZoom, Zoom());
    module->AddCursor(kCursorChartSplitHorz, SplitHorz());
    module->AddCursor(kCursorChartSplitVert, SplitVert());
    module->AddCursor(kCursorChartMove, Move());
    module->AddCursor(kCursorChartPen, Pen());
    module->AddCursor(kCursorChartPick, Pick());
    module->AddCursor(kCursorTablePoint, Point());
    module->AddCursor(kCursorChartCross, Cross());
    module->AddCursor(kCursorChartHand, Hand());
    module->AddBitmap(kBmpChartImageStrip, ImageStrip());
}
