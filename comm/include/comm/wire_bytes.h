// Little-endian fields of the wire records, read and written byte by byte so that no record ever
// depends on the host's alignment or byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace comm {

using Bytes = std::vector<uint8_t>;

inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

// Copies at most `width` bytes of `text` into a zero-filled field; no terminator when the text
// fills the field.
inline void PutText(uint8_t* field, size_t width, std::string_view text) {
    size_t n = text.size() < width ? text.size() : width;
    for (size_t i = 0; i < n; ++i) field[i] = static_cast<uint8_t>(text[i]);
}

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace comm
