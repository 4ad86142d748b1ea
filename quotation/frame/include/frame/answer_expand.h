// Answers that a server packed into the compressed envelope (u16 0x8001, u16 0, u32 packed
// length C, u32 expanded length N, C bytes of a zlib stream) are expanded before anything reads
// them; every other answer is used as it came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint16_t kCompressedEnvelope = 0x8001;
// The largest expanded answer taken from a server.
inline constexpr uint32_t kMaxExpandedAnswer = 100u * 1024 * 1024;

enum class ExpandResult {
    kPlain,     // not an envelope: use the bytes as they are
    kExpanded,  // `out` holds the N expanded bytes
    kBroken,    // an envelope that does not expand to exactly N bytes: drop it
};

ExpandResult UncompressAnswer(const uint8_t* data, size_t length, std::vector<uint8_t>* out);
