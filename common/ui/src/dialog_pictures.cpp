/*
 * Draws the dialogs' small pictures in code, so no image files are needed. Each picture is a grid
 * of characters that FromRows turns into pixels through a palette, and RegisterDialogPictures
 * hands the results to a resource module under their ids. DragCursorPicture can also be called
 * directly.
 */
#include "common/ui/dialog_pictures.h"

#include <string>
#include <vector>

#include "common/ui/data_tip.h"

namespace {

// A picture from rows of characters: each character picks a colour of the palette (0xAARRGGBB).
struct Palette {
    // The character in the rows that stands for this colour; a character with no entry leaves the
    // background visible.
    char key;
    std::uint32_t argb;
};

// The first row sets the width. Shorter rows are filled up with the background and longer ones are
// cut off, so a stray character at the end of a row does no harm. No rows at all give a picture of
// 0 by 0.
ui::PixelImage FromRows(const std::vector<std::string>& rows, std::initializer_list<Palette> palette,
                        std::uint32_t background) {
    ui::PixelImage image;
    image.height = int(rows.size());
    image.width = rows.empty() ? 0 : int(rows[0].size());
    // The cast comes before the multiplication so that it is done in size_t. Pixels lie row by row
    // from the top: in a picture 16 wide, column 3 of row 2 is element 35.
    image.pixels.assign(std::size_t(image.width) * image.height, background);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width && x < int(rows[y].size()); ++x) {
            for (const Palette& p : palette)
                if (rows[y][x] == p.key) image.pixels[std::size_t(y) * image.width + x] = p.argb;
        }
    }
    return image;
}

// The two notations order their bytes differently: ARGB 008080 has red 00, green 80 and blue 80,
// and COLORREF puts blue first, giving 808000.
constexpr std::uint32_t kTeal = 0xFF008080;    // the glyph's mask colour, 0x808000 as COLORREF
constexpr std::uint32_t kRed = 0xFFFF0000;     // the list marks' mask colour
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kNavy = 0xFF000080;
constexpr std::uint32_t kGold = 0xFFD4A017;
constexpr std::uint32_t kGrey = 0xFF808080;
// The alpha byte is 0 here and FF in the other colours; the cursors use it as their background.
constexpr std::uint32_t kClear = 0x00000000;

// The blanks, inside the outline as well as around it, take the mask colour, so the glyph itself
// must not use teal.
ui::PixelImage HelpGlyph() {
    return FromRows({"                ",
                     "     ######     ",
                     "    #oooooo#    ",
                     "   #oo####oo#   ",
                     "   #oo#  #oo#   ",
                     "    ##  #oo#    ",
                     "       #oo#     ",
                     "      #oo#      ",
                     "      #oo#      ",
                     "       ##       ",
                     "      ####      ",
                     "      #oo#      ",
                     "      #oo#      ",
                     "       ##       ",
                     "                ",
                     "                "},
                    {{'#', kBlack}, {'o', kNavy}}, kTeal);
}

// Two cells of 16 by 16 side by side, the empty box on the left and the ticked one on the right.
// Both boxes start 2 columns into their cell, so a mark doesn't jump when it changes. The white
// inside differs from the red mask and therefore stays part of the box.
ui::PixelImage ListMarks() {
    return FromRows({"                                ",
                     "                                ",
                     "  ###########     ###########   ",
                     "  #.........#     #.........#   ",
                     "  #.........#     #.......x.#   ",
                     "  #.........#     #......xx.#   ",
                     "  #.........#     #.x...xxx.#   ",
                     "  #.........#     #.xx.xxx..#   ",
                     "  #.........#     #.xxxxx...#   ",
                     "  #.........#     #..xxx....#   ",
                     "  #.........#     #...x.....#   ",
                     "  #.........#     #.........#   ",
                     "  ###########     ###########   ",
                     "                                ",
                     "                                ",
                     "                                "},
                    {{'#', kGrey}, {'.', kWhite}, {'x', kBlack}}, kRed);
}

// Both states are 14 by 14, the size of the tip's buttons, and keep the body on the same rows, so
// the change shows mainly in the shackle.
ui::PixelImage Lock(bool locked) {
    if (locked)
        return FromRows({"              ",
                         "     ####     ",
                         "    #    #    ",
                         "   #      #   ",
                         "   #      #   ",
                         "  ##########  ",
                         "  #oooooooo#  ",
                         "  #ooo##ooo#  ",
                         "  #ooo##ooo#  ",
                         "  #oooooooo#  ",
                         "  #oooooooo#  ",
                         "  ##########  ",
                         "              ",
                         "              "},
                        {{'#', kBlack}, {'o', kGold}}, 0xFFC0C0C0);
    return FromRows({"              ",
                     "         #### ",
                     "        #    #",
                     "       #      ",
                     "       #      ",
                     "  ########    ",
                     "  #oooooo#    ",
                     "  #oo##oo#    ",
                     "  #oo##oo#    ",
                     "  #oooooo#    ",
                     "  #oooooo#    ",
                     "  ########    ",
                     "              ",
                     "              "},
                    {{'#', kBlack}, {'o', kGold}}, 0xFFC0C0C0);
}

// Also 14 by 14, to match the lock beside it in the tip's title band.
ui::PixelImage Close() {
    return FromRows({"              ",
                     "              ",
                     "   ##    ##   ",
                     "    ##  ##    ",
                     "     ####     ",
                     "      ##      ",
                     "     ####     ",
                     "    ##  ##    ",
                     "   ##    ##   ",
                     "              ",
                     "              ",
                     "              ",
                     "              ",
                     "              "},
                    {{'#', kBlack}}, 0xFFC0C0C0);
}

ui::PixelImage DialogIcon() {
    // A gold ingot on a navy ground.
    std::vector<std::string> rows(32, std::string(32, 'n'));
    for (int y = 12; y < 22; ++y) {
        // The integer division moves the sides in by one pixel every two rows. At y 21 the inset
        // is 0 and the bar covers columns 6 to 25; at y 12 it is 4 and the bar covers 10 to 21,
        // drawn in white as the lit top edge.
        const int inset = (21 - y) / 2;
        for (int x = 6 + inset; x < 26 - inset; ++x) rows[y][x] = y == 12 ? 'w' : 'g';
    }
    return FromRows(rows, {{'n', kNavy}, {'g', kGold}, {'w', kWhite}}, kNavy);
}

}  // namespace

ui::PixelImage DragCursorPicture(bool inside) {
    std::vector<std::string> rows = {"#           ", "##          ", "#.#         ", "#..#        ",
                                     "#...#       ", "#....#      ", "#.....#     ", "#..####     ",
                                     "#.#  ####### ", "##   #.....#", "     #.....#", "     #######"};
    // The outside version gains a thirteenth row with two dark dots, so the two cursors differ in
    // height as well, 12 against 13.
    if (!inside) rows.push_back("     x  x   ");
    ui::PixelImage image = FromRows(rows, {{'#', kBlack}, {'.', kWhite}, {'x', kBlack}}, kClear);
    // The arrow's tip is the top left pixel, so that is the point the cursor aims with.
    image.hotspot = ui::Point(0, 0);
    return image;
}

void RegisterDialogPictures(ui::ResourceModule* module) {
    // A null module is accepted and nothing is registered.
    if (!module) return;
    module->AddIcon(kIconDialog, DialogIcon());
    module->AddBitmap(kBmpHelpGlyph, HelpGlyph());
    module->AddBitmap(kBmpListMarks, ListMarks());
    module->AddBitmap(kBmpTipLocked, Lock(true));
    module->AddBitmap(kBmpTipUnlocked, Lock(false));
    module->AddBitmap(kBmpTipClose, Close());
    module->AddCursor(kCursorDragInside, DragCursorPicture(true));
    module->AddCursor(kCursorDragOutside, DragCursorPicture(false));
}
