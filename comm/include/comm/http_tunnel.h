// The HTTP GET tunnel: every packet goes to the proxy as one GET request whose query carries it,
// and every answer is an HTTP message whose body is one framed packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "comm/http_request.h"
#include "comm/proxy_negotiation.h"
#include "comm/wire_bytes.h"

// Appends the tunnel request for the payload: "GET http://<server>:<port>/pobrk.dll?" with, for
// type 4, the payload as text up to its first zero byte, otherwise the next value of the
// library-wide tunnel counter ("%08u") and the payload's letter pairs; then the Host of the proxy,
// Keep-Alive and the proxy's Basic credentials (computed once, kept in the record). False (the
// text untouched) without a proxy record.
bool BuildTunnelRequest(std::string* request, std::string_view serverAddress, int serverPort,
                        const uint8_t* payload, size_t length, ProxyParam* proxy);

// Each byte, taken as a signed value c, becomes 'A' + (c rem 16) then 'A' + (c quot 16), both
// truncated toward zero; a terminating zero follows. `textLength` (when given) receives the length
// with the zero, 2 * length + 1.
std::string EncodeTunnelPayload(const uint8_t* bytes, size_t length, size_t* textLength = nullptr);

// The next value of the tunnel counter that every session shares (the first is 1).
uint32_t NextTunnelCounter();

namespace comm {

// The server's side of the letter pairs: lo + 16 * hi modulo 256. An unpaired last character is
// ignored.
Bytes DecodeTunnelPayload(std::string_view text);

// Reassembles the proxy's answers to tunnel requests from the reads of the socket.
class TunnelReassembler {
  public:
    // External-host mode hands on each whole body; otherwise the payload behind the 8-byte frame
    // header, and bodies too short to hold a packet are dropped.
    explicit TunnelReassembler(bool externalHost = false) : externalHost_(externalHost) {}

    // One read: a read that starts with "HTTP" (any case) after a complete answer, or while no
    // head is parsed, starts a new answer.
    void Feed(const uint8_t* data, size_t length);
    // The next complete answer's payload (or body); false when none is complete yet. Bytes behind
    // an answer stay for the next one.
    bool Next(Bytes* payload);
    // Drops everything buffered and the parsed head.
    void Clear();

    // Receive progress for the status window: the content length once known (else the buffered
    // length), and the buffered length.
    int64_t progressTotal() const;
    size_t buffered() const { return buffer_.size(); }
    const Bytes& buffer() const { return buffer_; }
    const CHttpRequest& head() const { return head_; }

  private:
    bool externalHost_;
    Bytes buffer_;
    CHttpRequest head_;
};

}  // namespace comm
