// Bitmap (.bmp) files: the file is parsed into 32-bit pixels and, for images of up to 256
// colours, the logical palette of their colour table. Every size, count and offset of the file
// is checked against the bytes read; a file that does not fit is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DibPaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

struct DibImage {
    int width = 0;
    int height = 0;  // always positive; rows are stored top-down
    int bitCount = 0;
    // Colours of the image: the used-colour count, or 2 to the power of the bit count.
    uint64_t colors = 0;
    // The colour table as a logical palette (version 0x300); empty above 256 colours.
    uint16_t paletteVersion = 0x300;
    std::vector<DibPaletteEntry> palette;
    // B, G, R, A (A = 255), width * 4 bytes per row, top-down.
    std::string pixels;
};

// Parses a whole bitmap file: file header "BM", information header of at least 40 bytes,
// colour table, and uncompressed (or, for 16 and 32 bits, bit-field) pixels of 1, 4, 8, 16, 24
// or 32 bits. False for anything else or when a part does not lie inside the bytes.
bool ParseDIBFile(std::string_view bytes, DibImage* image);

// Reads and parses the file at `path` (Windows form).
bool ReadDIBFile(std::string_view path, DibImage* image);
