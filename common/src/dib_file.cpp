/*
 * Turns an uncompressed or bit-field bitmap file into 32-bit pixels, top row first, each stored as
 * blue, green, red and 255. The parser reads the header fields, works out where colour table,
 * masks and pixels lie, and checks those sizes against the data before it allocates or converts
 * anything. The result is built in a local image and handed over at the end, so a rejected file
 * leaves the caller's image unchanged.
 */
#include "common/dib_file.h"

#include <base/file.h>

#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitFields = 3;
// Keeps a hostile header from asking for gigabytes of pixels.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

// Builds numbers from single bytes, so neither alignment nor the byte order of the machine
// matters.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    // For mask 0x7C00 the shift is 10 and there are 5 bits, so max is 31; a channel value of 16
    // becomes 16 * 255 / 31 = 131. The product is formed in 64 bits because a wide mask would
    // overflow 32.
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask >> shift);
    const uint32_t v = (pixel & mask) >> shift;
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    if ((mask >> shift) != max) return 0;  // a mask with gaps is not a channel
    return static_cast<uint8_t>(static_cast<uint64_t>(v) * 255 / max);
}

}  // namespace

bool ParseDIBFile(std::string_view bytes, DibImage* image) {
    if (image == nullptr) return false;
    const auto* file = reinterpret_cast<const unsigned char*>(bytes.data());
    // A bitmap file starts with the letters "BM", which read as a little-endian number are 0x4D42.
    if (bytes.size() < kFileHeaderSize || U16(file) != 0x4D42) return false;
    const unsigned char* info = file + kFileHeaderSize;
    const size_t infoBytes = bytes.size() - kFileHeaderSize;
    if (infoBytes < kInfoHeaderSize) return false;

    const uint32_t headerSize = U32(info);
    const int32_t width = static_cast<int32_t>(U32(info + 4));
    const int32_t rawHeight = static_cast<int32_t>(U32(info + 8));
    const uint16_t planes = U16(info + 12);
    const uint16_t bitCount = U16(info + 14);
    const uint32_t compression = U32(info + 16);
    const uint32_t usedColors = U32(info + 32);
    if (headerSize < kInfoHeaderSize || headerSize > infoBytes) return false;
    // A negative height marks rows stored top down. INT32_MIN is refused because its positive
    // counterpart does not fit the int height.
    if (planes != 1 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32) {
        return false;
    }
    const bool bitFields = compression == kBiBitFields;
    if (compression != kBiRgb && !(bitFields && (bitCount == 16 || bitCount == 32))) return false;

    // With no count given, the depth decides: 4 bits mean 16 colours. The mask turns depth 32 into
    // a shift of 0, hence 1.
    const uint64_t colors = usedColors != 0 ? usedColors : uint64_t{1} << (bitCount & 0x1F);
    // Deeper images need no table, but one that the header announces still takes up space before
    // the pixels.
    const uint64_t tableEntries = bitCount <= 8 ? colors : usedColors;
    // Summed in 64 bits, so a huge colour count cannot wrap to a small offset. The offset stored
    // in the file header is not consulted.
    uint64_t pixelOffset = uint64_t{headerSize} + 4 * tableEntries;
    uint32_t masks[3] = {0, 0, 0};
    if (bitFields) {
        // A 40-byte header is followed by the three masks; larger headers hold them at 40.
        const size_t maskAt = headerSize == kInfoHeaderSize ? kInfoHeaderSize : 40;
        if (headerSize == kInfoHeaderSize) pixelOffset += 12;
        if (maskAt + 12 > infoBytes) return false;
        for (int i = 0; i < 3; ++i) masks[i] = U32(info + maskAt + 4 * i);
    } else if (bitCount == 16) {
        // Plain 16-bit pixels hold five bits each for red, green and blue, with the top bit
        // unused.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    // Must precede the size test below, whose unsigned subtraction would otherwise wrap.
    if (pixelOffset > infoBytes) return false;

    const uint64_t height = rawHeight < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(rawHeight))
                                          : static_cast<uint64_t>(rawHeight);
    if (static_cast<uint64_t>(width) * height > kMaxPixels) return false;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 gives 16 bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    if (stride * height > infoBytes - pixelOffset) return false;

    const unsigned char* table = info + headerSize;
    const unsigned char* bits = info + pixelOffset;
    DibImage out;
    out.width = width;
    out.height = static_cast<int>(height);
    out.bitCount = bitCount;
    out.colors = colors;
    try {
        // Also false for deep images without a table, so their palette stays empty and nothing is
        // read beyond the header.
        if (colors <= 256 && tableEntries >= colors) {
            out.palette.resize(static_cast<size_t>(colors));
            for (size_t i = 0; i < out.palette.size(); ++i) {
                out.palette[i].red = table[4 * i + 2];
                out.palette[i].green = table[4 * i + 1];
                out.palette[i].blue = table[4 * i];
            }
        }
        out.pixels.assign(static_cast<size_t>(width) * height * 4, '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }

    for (uint64_t y = 0; y < height; ++y) {
        // Bottom-up files keep the last row first.
        const unsigned char* row = bits + (rawHeight > 0 ? height - 1 - y : y) * stride;
        auto* dst = reinterpret_cast<unsigned char*>(&out.pixels[y * width * 4]);
        for (int32_t x = 0; x < width; ++x, dst += 4) {
            uint8_t b = 0, g = 0, r = 0;
            if (bitCount <= 8) {
                const uint64_t bitPos = static_cast<uint64_t>(x) * bitCount;
                const unsigned byte = row[bitPos / 8];
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8
                // and needs shift 4, while x = 3 starts at bit 12 and needs shift 0, both in byte
                // 1.
                const unsigned shift = 8 - bitCount - bitPos % 8;
                const uint64_t index = (byte >> shift) & ((1u << bitCount) - 1);
                // An index past a short colour table gives black and does not read beyond the
                // table.
                if (index < tableEntries) {
                    b = table[4 * index];
                    g = table[4 * index + 1];
                    r = table[4 * index + 2];
                }
            } else if (bitCount == 24) {
                b = row[3 * x];
                g = row[3 * x + 1];
                r = row[3 * x + 2];
            } else if (bitCount == 16) {
                const uint32_t p = U16(row + 2 * x);
                r = Channel(p, masks[0]);
                g = Channel(p, masks[1]);
                b = Channel(p, masks[2]);
            } else if (bitFields) {
                const uint32_t p = U32(row + 4 * x);
                r = Channel(p, masks[0]);
                g = Channel(p, masks[1]);
                b = Channel(p, masks[2]);
            } else {
                b = row[4 * x];
                g = row[4 * x + 1];
                r = row[4 * x + 2];
            }
            dst[0] = b;
            dst[1] = g;
            dst[2] = r;
            // Every pixel is made opaque; the fourth byte of a plain 32-bit pixel is ignored.
            dst[3] = 255;
        }
    }
    *image = std::move(out);
    return true;
}

// A file that cannot be read and one that cannot be parsed both give false, with *image unchanged.
bool ReadDIBFile(std::string_view path, DibImage* image) {
    std::string bytes;
    if (!base::ReadWholeFile(path, &bytes)) return false;
    return ParseDIBFile(bytes, image);
}
