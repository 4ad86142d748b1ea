/*
 * Expands a zlib-packed answer: packed size at 4, expanded size at 8, data from 12. Packets
 * without the envelope type are reported as plain and left alone.
 */
#include "frame/answer_expand.h"

#include <zlib.h>

namespace {

constexpr size_t kEnvelopeHead = 12;

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

ExpandResult UncompressAnswer(const uint8_t* data, size_t length, std::vector<uint8_t>* out) {
    if (!data || length < 2 || uint16_t(data[0] | (data[1] << 8)) != kCompressedEnvelope)
        return ExpandResult::kPlain;
    if (length < kEnvelopeHead + 1 || !out) return ExpandResult::kBroken;
    const uint32_t packed = Get32(data + 4);
    const uint32_t expanded = Get32(data + 8);
    // Both sizes are checked before the buffer is allocated.
    if (packed == 0 || expanded == 0 || packed > length - kEnvelopeHead ||
        expanded > kMaxExpandedAnswer)
        return ExpandResult::kBroken;
    std::vector<uint8_t> buffer(expanded);
    uLongf produced = expanded;
    // The size must match exactly; `out` stays untouched on failure.
    if (uncompress(buffer.data(), &produced, data + kEnvelopeHead, packed) != Z_OK ||
        produced != expanded)
        return ExpandResult::kBroken;
    *out = std::move(buffer);
    return ExpandResult::kExpanded;
}
