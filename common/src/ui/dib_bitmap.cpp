/*
 * Reads a DIB file into a bitmap object and, on request, returns its palette; a failed read leaves
 * the bitmap untouched but the caller's palette already cleared.
 */
#include "common/dib_bitmap.h"

#include <ui/gdi.h>

bool LoadDIBFile(ui::Bitmap* bitmap, std::string_view path, std::vector<DibPaletteEntry>* palette) {
    if (bitmap == nullptr) return false;
    if (palette != nullptr) palette->clear();
    DibImage image;
    if (!ReadDIBFile(path, &image)) return false;
    const ui::HBITMAP handle =
        ui::CreateBitmapFromPixels(image.width, image.height, image.pixels.data(), false, false);
    if (handle == 0) return false;
    bitmap->Attach(handle);
    if (palette != nullptr) *palette = std::move(image.palette);
    return true;
}
