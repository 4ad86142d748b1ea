// Loading a bitmap file into a bitmap object of the window layer.
#pragma once

#include <string_view>
#include <vector>

#include "common/dib_file.h"

namespace ui {
class Bitmap;
}

// Reads the file (see ParseDIBFile) and attaches a new bitmap of its pixels to `bitmap`. When
// `palette` is given and the image has at most 256 colours, it receives the logical palette of
// the colour table; otherwise it is left empty. False when any step fails (the bitmap object is
// then left as it was).
bool LoadDIBFile(ui::Bitmap* bitmap, std::string_view path,
                 std::vector<DibPaletteEntry>* palette = nullptr);
