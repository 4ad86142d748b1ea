/*
 * Builds outgoing frames and cuts the incoming byte stream into events. A frame is a marker, a
 * four-byte length and a payload, which may be a compressed envelope. The caller feeds bytes as
 * they arrive and calls Next until it returns false; unread bytes wait in pending_, so a frame may
 * arrive in pieces of any size.
 */
#include "comm/frame_parser.h"

#include <cstring>

#include "comm/compressed_envelope.h"
#include "comm/login_packets.h"

namespace comm {

namespace {

void BuildFrameInto(const uint8_t* payload, size_t length, Bytes* out) {
    uint8_t head[kFrameHeadSize];
    std::memcpy(head, kFrameMarker, 4);
    PutU32(head + 4, static_cast<uint32_t>(length));
    out->clear();
    out->reserve(kFrameHeadSize + length);
    out->insert(out->end(), head, head + kFrameHeadSize);
    if (length) out->insert(out->end(), payload, payload + length);
}

}  // namespace

Bytes BuildFrame(const uint8_t* payload, size_t length) {
    Bytes frame;
    BuildFrameInto(payload, length, &frame);
    return frame;
}

void FrameOutgoingInto(const uint8_t* payload, size_t length, bool compress, Bytes* out) {
    if (compress && length > kCompressThreshold) {
        Bytes envelope;
        // A payload that cannot be packed smaller goes out plain.
        if (PackEnvelope(payload, length, &envelope)) {
            BuildFrameInto(envelope.data(), envelope.size(), out);
            return;
        }
    }
    BuildFrameInto(payload, length, out);
}

Bytes FrameOutgoing(const uint8_t* payload, size_t length, bool compress) {
    Bytes frame;
    FrameOutgoingInto(payload, length, compress, &frame);
    return frame;
}

Bytes MakeKeepAlivePacket(bool heartbeat) {
    Bytes packet(kKeepAliveSize, 0);
    if (heartbeat) PutU16(packet.data(), kHeartbeatType);
    return packet;
}

bool IsHeartbeatAnswer(const uint8_t* data, size_t length) {
    // The exact length is required, so a longer packet starting with the same type is not mistaken
    // for an answer.
    return data && length == kKeepAliveSize && GetU16(data) == kHeartbeatType;
}

// Next only advances pos_; the consumed bytes are removed here. Events point into buffer_ or
// cookieText_, not pending_, so feeding does not disturb the last one.
void FrameParser::Feed(const uint8_t* data, size_t length) {
    Compact();
    if (data && length) pending_.insert(pending_.end(), data, data + length);
}

void FrameParser::Compact() {
    if (pos_ == 0) return;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(pos_));
    pos_ = 0;
}

// Drops unread bytes but keeps the counters of a packet in progress; Reset clears those as well.
void FrameParser::DropRest() {
    pending_.clear();
    pos_ = 0;
    state_ = State::kIdle;
}

void FrameParser::Reset() {
    DropRest();
    expected_ = 0;
    received_ = 0;
    completePending_ = false;
}

// length_ holds the true size; the two zero bytes behind it are not counted.
void FrameParser::ReplacePacket(Bytes packet) {
    length_ = packet.size();
    packet.resize(length_ + 2, 0);
    buffer_ = std::move(packet);
}

// Each pass tries the steps in a fixed order: finished packet, payload, length, marker. If a frame
// of 5 arrives with 3 payload bytes, the calls give a header event and then false; after 2 more
// bytes comes a packet event of length 5.
bool FrameParser::Next(Event* event, bool awaitingCookieReply) {
    for (;;) {
        if (completePending_) {
            completePending_ = false;
            length_ = expected_;
            buffer_.resize(length_ + 2, 0);
            expected_ = 0;
            received_ = 0;
            *event = Event{EventKind::kPacket, static_cast<uint32_t>(length_),
                           static_cast<uint32_t>(length_), buffer_.data(), length_};
            return true;
        }
        if (InProgress()) {
            size_t take = Available();
            if (take == 0) return false;
            // Bytes beyond this payload belong to what follows and stay pending: with 4 missing
            // and 9 available, 4 are taken. Payload is not searched for markers.
            if (take > expected_ - received_) take = expected_ - received_;
            buffer_.insert(buffer_.end(), At(), At() + take);
            length_ = buffer_.size();
            pos_ += take;
            received_ += static_cast<uint32_t>(take);
            stored_ += take;
            if (received_ == expected_) completePending_ = true;
            continue;
        }
        if (state_ == State::kAfterMarker) {
            if (Available() < 4) return false;
            int32_t length = GetI32(At());
            // pos_ has not moved yet, so after a refused length these four bytes are themselves
            // searched for a marker.
            state_ = State::kIdle;
            // A length no frame can have: the marker was not one; go on after it.
            if (length < 0 || length >= kMaxFrameLength) continue;
            pos_ += 4;
            buffer_.clear();
            // Reserve once for ordinary packets; a large claim grows only as its bytes come.
            buffer_.reserve(static_cast<size_t>(length < (1 << 20) ? length : (1 << 20)) + 2);
            length_ = 0;
            hasBuffer_ = true;
            expected_ = static_cast<uint32_t>(length);
            received_ = 0;
            // An empty frame never enters the payload step, so it is marked finished here; its
            // packet event comes with the next call.
            if (length == 0) completePending_ = true;
            *event = Event{EventKind::kHeader, expected_, 0, buffer_.data(), 0};
            return true;
        }
        if (Available() == 0) return false;
        const uint8_t* p = At();
        if (awaitingCookieReply) {
            if (Available() < 8) return false;
            // The record has 8 bytes before the counted part, and the text starts 24 bytes into
            // that part, at offset 32. A length of 30 gives 6 bytes of text and moves pos_ by 38;
            // 24 or less gives an empty text. Nothing is consumed until the whole record is there.
            uint32_t length = GetU32(p + 4);
            if (GetU16(p) == kCookiePacketType && length < kMaxFrameLength) {
                if (Available() < 8 + static_cast<size_t>(length)) return false;
                size_t textLength = length > 24 ? length - 24 : 0;
                if (textLength) {
                    cookieText_.assign(p + 32, p + 32 + textLength);
                } else {
                    cookieText_.clear();
                }
                pos_ += 8 + length;
                *event =
                    Event{EventKind::kCookieReply, 0, 0, cookieText_.data(), cookieText_.size()};
                return true;
            }
            ++pos_;
            continue;
        }
        // A byte that cannot start the marker is skipped at once; only a possible start has to
        // wait for four bytes.
        if (p[0] != '2') {
            ++pos_;
            continue;
        }
        if (Available() < 4) return false;
        if (std::memcmp(p, kFrameMarker, 4) != 0) {
            ++pos_;
            continue;
        }
        pos_ += 4;
        state_ = State::kAfterMarker;
        // With a buffer left from an earlier frame, the marker first reports a restart. The length
        // is read on the next call, as state_ has already moved on.
        if (hasBuffer_) {
            uint32_t still = expected_;
            expected_ = 0;
            received_ = 0;
            *event = Event{EventKind::kRestart, still, still, buffer_.data(), length_};
            return true;
        }
    }
}

}  // namespace comm
