// Bitmaps from and to files, packed device-independent bitmaps and resources.
//
// The readers check every count and offset of a .bmp against the data: a damaged or truncated
// file gives 0 and a clear error text, never a read past the end. They take 1, 4, 8, 16, 24 and
// 32 bits per pixel (palettes become true colour), bottom-up and top-down rows, and the core,
// 40-byte and later info headers; compressed files are refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/gdi.h"
#include "ui/resources.h"

namespace ui {

struct BITMAPFILEHEADER {
    std::uint16_t bfType = 0x4D42;  // "BM"
    std::uint32_t bfSize = 0;
    std::uint16_t bfReserved1 = 0;
    std::uint16_t bfReserved2 = 0;
    std::uint32_t bfOffBits = 0;
} __attribute__((packed));
static_assert(sizeof(BITMAPFILEHEADER) == 14, "file header layout");

struct BITMAPINFOHEADER {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // > 0 bottom-up, < 0 top-down
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "info header layout");

enum : std::uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

// A whole .bmp file (the path in the system's Windows form).
HBITMAP LoadBitmapFile(std::string_view path, std::string* error = nullptr);
HBITMAP DecodeBitmapFile(std::string_view bytes, std::string* error = nullptr);
// A packed DIB: info header, colour masks or table, pixels.
HBITMAP CreateBitmapFromPackedDib(std::string_view dib, std::string* error = nullptr);

// A packed DIB of 24 or 32 bits per pixel: the 40-byte header, for 32 bits one 4-byte colour
// slot, then bottom-up rows padded to 4 bytes. Empty for an unknown bitmap.
std::string PackDib(HBITMAP bitmap, int bitsPerPixel = 32);
// A .bmp file: the 14-byte file header and the packed DIB (pixels at offset 54 for 24 bits, 58
// for 32 bits).
std::string EncodeBitmapFile(HBITMAP bitmap, int bitsPerPixel = 24);
// Written through a temporary file, so a failure never leaves half a file.
bool SaveBitmapFile(HBITMAP bitmap, std::string_view path, int bitsPerPixel = 24,
                    std::string* error = nullptr);

// Any picture format the toolkit reads (PNG, ...), as a 32-bit bitmap with premultiplied alpha.
HBITMAP LoadImageFile(std::string_view path, std::string* error = nullptr);

// Greys of a tool-bar picture become the current 3-D colours: 128 -> shadow, 192 -> face,
// 223 -> light.
void MapBitmap3DColors(HBITMAP bitmap);

// A bitmap resource of a module (the current one when null); 0 when it has none.
HBITMAP LoadBitmap(HINSTANCE module, UINT id, bool map3DColors = false);
HBITMAP BitmapFromPixelImage(const PixelImage& image);

}  // namespace ui
