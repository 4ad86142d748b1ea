// Framed packets of the quote-server wire ("2010", u32 payload length, payload), the keep-alive
// packet, and the receive path's frame parser as a state machine fed with the socket's reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "comm/wire_bytes.h"

inline constexpr char kFrameMarker[] = "2010";
inline constexpr size_t kFrameHeadSize = 8;
// A frame length of this or more (or a negative one) is no frame.
inline constexpr int64_t kMaxFrameLength = 104857600;
inline constexpr uint16_t kHeartbeatType = 0x0905;
inline constexpr size_t kKeepAliveSize = 4;
// The most one read of a session takes.
inline constexpr int kMaxReadSize = 102400;

namespace comm {

// "2010", the length and the payload.
Bytes BuildFrame(const uint8_t* payload, size_t length);
// The frame of an outgoing payload: packed into an envelope first when `compress` is set, the
// payload is longer than 148 bytes and zlib makes it smaller.
Bytes FrameOutgoing(const uint8_t* payload, size_t length, bool compress);
// The same into `out`, whose contents it replaces and whose capacity it uses again.
void FrameOutgoingInto(const uint8_t* payload, size_t length, bool compress, Bytes* out);
// u16 0x0905 and u16 0 when the heartbeat is on, else four zero bytes.
Bytes MakeKeepAlivePacket(bool heartbeat);
// A 4-byte packet whose u16 is 0x0905.
bool IsHeartbeatAnswer(const uint8_t* data, size_t length);

// Cuts framed packets (and, while the login waits for it, the cookie answer) out of the bytes of
// successive reads. Bytes outside frames are skipped one by one; a header or cookie answer that a
// read cuts waits for the next read. Call Feed() with each read, then Next() until it gives false;
// each event is acted on before the next Next().
class FrameParser {
  public:
    enum class EventKind {
        kRestart,      // a new frame starts while a receive buffer exists (total = done = what was
                       // still expected, normally 0)
        kHeader,       // a frame header was read (total = the packet length)
        kPacket,       // a complete packet: data(), length()
        kCookieReply,  // the cookie answer's text: data(), length()
    };
    struct Event {
        EventKind kind = EventKind::kHeader;
        uint32_t total = 0;
        uint32_t done = 0;
        const uint8_t* data = nullptr;
        size_t length = 0;
    };

    void Feed(const uint8_t* data, size_t length);
    // The next event of the bytes fed so far; `awaitingCookieReply` while the cookie login waits
    // for its answer (then only a cookie answer is recognised).
    bool Next(Event* event, bool awaitingCookieReply = false);
    // Forgets the rest of the bytes fed (the session is closing).
    void DropRest();
    // After a failed read: no packet in progress and nothing pending.
    void Reset();

    // A packet is under way: received() < expected().
    bool InProgress() const { return received_ < expected_; }
    uint32_t expected() const { return expected_; }
    uint32_t received() const { return received_; }
    // The receive buffer: the packet in progress, or the last packet delivered (two zero bytes
    // always follow its length() bytes).
    const uint8_t* bufferData() const { return buffer_.data(); }
    size_t bufferLength() const { return length_; }
    bool hasBuffer() const { return hasBuffer_; }
    // Replaces the last delivered packet (an envelope by its expansion).
    void ReplacePacket(Bytes packet);
    // Packet bytes stored since the parser was made; a change means the peer is alive.
    uint64_t storedBytes() const { return stored_; }

  private:
    enum class State { kIdle, kAfterMarker };

    size_t Available() const { return pending_.size() - pos_; }
    const uint8_t* At() const { return pending_.data() + pos_; }
    void Compact();

    Bytes pending_;  // bytes fed and not yet examined, from pos_
    size_t pos_ = 0;
    State state_ = State::kIdle;
    bool completePending_ = false;
    Bytes buffer_;  // length_ bytes and two zero bytes
    size_t length_ = 0;
    bool hasBuffer_ = false;
    uint32_t expected_ = 0;
    uint32_t received_ = 0;
    uint64_t stored_ = 0;
    Bytes cookieText_;
};

}  // namespace comm
