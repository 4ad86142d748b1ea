// The pictures of the shared dialog base and controls, drawn in code and registered under their
// ids in a module's resources: the application icon of the dialogs, the help glyph, the data
// tip's lock and close images, the check images of the list control and its drag cursors.
#pragma once

#include <ui/resources.h>

enum DialogPictureId : ui::UINT {
    kIconDialog = 10111,          // the icon of every dialog
    kBmpHelpGlyph = 28637,        // strip of 16-pixel glyphs, mask colour 0x808000
    kBmpListMarks = 28604,        // 16-pixel cells: 0 unmarked, 1 marked; mask pure red
    kCursorDragInside = 28547,    // dragging a row inside its list
    kCursorDragOutside = 28548,   // dragging it outside
};

// The arrow of a dragged row, with a frame inside its list or a dotted one outside.
ui::PixelImage DragCursorPicture(bool inside);

// Registers the pictures in `module` (each module does it for its own resources at start-up).
void RegisterDialogPictures(ui::ResourceModule* module);
