// The compressed envelope of the quote-server wire: u16 0x8001, u16 0, u32 compressed length C,
// u32 expanded length N, the zlib stream of C bytes and one zero byte (C + 13 bytes in all).
#pragma once

#include <cstddef>
#include <cstdint>

#include "comm/wire_bytes.h"

inline constexpr uint16_t kEnvelopeMarker = 0x8001;
inline constexpr size_t kEnvelopeHeadSize = 12;
// Senders pack only payloads longer than this.
inline constexpr size_t kCompressThreshold = 148;
// Payloads shorter than this are never packed, whoever asks.
inline constexpr size_t kMinPackLength = 50;
// The largest expanded length taken from a peer (the frame limit of the receive path).
inline constexpr uint32_t kMaxEnvelopeExpanded = 104857600;

// Packs `payload` into `envelope` when zlib (one call, default level) makes the stream shorter
// than the payload; returns the envelope's length C + 13, or 0 (envelope untouched) when the
// payload is shorter than 50 bytes or does not shrink.
size_t PackEnvelope(const uint8_t* payload, size_t length, comm::Bytes* envelope);

// Replaces `packet` by its envelope when PackEnvelope packs it; true when it did.
bool PackInPlace(comm::Bytes* packet);

// Expands an envelope into `out`; false (out untouched) when the data is not an envelope: shorter
// than 13 bytes, another marker, N or C zero, C beyond the data, N above the limit, or a stream
// that does not give exactly N bytes. The u16 at offset 2 is not examined.
bool UnpackEnvelope(const uint8_t* data, size_t length, comm::Bytes* out);

// Replaces the buffer's content by its expansion when it holds an envelope that expands.
bool UnpackInPlace(comm::Bytes* buffer);

// True when the data starts like an envelope (at least 13 bytes and the marker); it may still
// fail to expand.
bool LooksLikeEnvelope(const uint8_t* data, size_t length);
