/*
 * Wraps a payload in a zlib envelope, whose head holds a marker, a zero word, the packed length
 * and the original length, and opens such envelopes again. Failures, including lack of memory,
 * return 0 or false and leave the caller's output untouched, so the plain bytes can still be used.
 */
#include "comm/compressed_envelope.h"

#include <zlib.h>

#include <algorithm>
#include <new>

using comm::Bytes;

size_t PackEnvelope(const uint8_t* payload, size_t length, Bytes* envelope) {
    if (!payload || length < kMinPackLength || length > 0xFFFFFFFFu) return 0;
    try {
        // The stream must fit into the payload's own length, or packing gains nothing.
        Bytes packed(length);
        // Goes in as the room available and comes back as the size produced; a stream that does
        // not fit makes compress2 fail.
        uLongf c = static_cast<uLongf>(length);
        if (compress2(packed.data(), &c, payload, static_cast<uLong>(length),
                      Z_DEFAULT_COMPRESSION) != Z_OK) {
            return 0;
        }
        // One zero byte follows the stream; the packed length does not count it.
        Bytes out(c + kEnvelopeHeadSize + 1, 0);
        comm::PutU16(out.data(), kEnvelopeMarker);
        comm::PutU16(out.data() + 2, 0);
        comm::PutU32(out.data() + 4, static_cast<uint32_t>(c));
        comm::PutU32(out.data() + 8, static_cast<uint32_t>(length));
        std::copy(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(c),
                  out.begin() + kEnvelopeHeadSize);
        *envelope = std::move(out);
        return envelope->size();
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

bool PackInPlace(Bytes* packet) {
    Bytes envelope;
    if (!packet || PackEnvelope(packet->data(), packet->size(), &envelope) == 0) return false;
    *packet = std::move(envelope);
    return true;
}

bool LooksLikeEnvelope(const uint8_t* data, size_t length) {
    return data && length >= kEnvelopeHeadSize + 1 && comm::GetU16(data) == kEnvelopeMarker;
}

bool UnpackEnvelope(const uint8_t* data, size_t length, Bytes* out) {
    if (!LooksLikeEnvelope(data, length) || !out) return false;
    uint32_t c = comm::GetU32(data + 4);
    uint32_t n = comm::GetU32(data + 8);
    // Both lengths come from the data, so they are checked before anything is allocated or read.
    // The subtraction cannot wrap, because LooksLikeEnvelope has already required more than a
    // head.
    if (n == 0 || c == 0 || c > length - kEnvelopeHeadSize || n > kMaxEnvelopeExpanded) {
        return false;
    }
    try {
        Bytes expanded(n);
        uLongf produced = n;
        int rc = uncompress(expanded.data(), &produced, data + kEnvelopeHeadSize, c);
        // A stream that expands to fewer bytes than the head promised is refused too.
        if (rc != Z_OK || produced != n) return false;
        *out = std::move(expanded);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool UnpackInPlace(Bytes* buffer) {
    Bytes expanded;
    if (!buffer || !UnpackEnvelope(buffer->data(), buffer->size(), &expanded)) return false;
    *buffer = std::move(expanded);
    return true;
}
