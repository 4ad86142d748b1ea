/*
 * Carries binary packets through an HTTP proxy by writing each one into the address of a GET
 * request, and takes the answers apart again. BuildTunnelRequest spells a packet as letters with
 * EncodeTunnelPayload, and DecodeTunnelPayload is the exact inverse. On the way back, Feed
 * collects raw bytes and Next removes one answer body at a time from the front, so a caller can
 * feed a chunk and then call Next until it returns false.
 */
#include "comm/http_tunnel.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/base64.h"
#include "base/text.h"
#include "comm/frame_parser.h"

namespace {

std::atomic<uint32_t> g_tunnelCounter{0};

// An answer head that has not ended after this many bytes is not an HTTP answer.
constexpr size_t kMaxTunnelHead = 65536;

}  // namespace

uint32_t NextTunnelCounter() { return ++g_tunnelCounter; }

std::string EncodeTunnelPayload(const uint8_t* bytes, size_t length, size_t* textLength) {
    std::string text;
    text.reserve(2 * length);
    for (size_t i = 0; i < length; ++i) {
        // The byte is taken as signed, so values from 0x80 up give characters below 'A': 0x25 (37)
        // becomes "FC", while 0xFF (-1) becomes "@A". Decoding that computes -1 + 16 * 0 and gets
        // 0xFF back, so both sides must keep the signed arithmetic.
        int c = static_cast<int8_t>(bytes[i]);
        text += static_cast<char>('A' + c % 16);
        text += static_cast<char>('A' + c / 16);
    }
    // One more than the letters, which leaves room for a closing zero.
    if (textLength) *textLength = text.size() + 1;
    return text;
}

bool BuildTunnelRequest(std::string* request, std::string_view serverAddress, int serverPort,
                        const uint8_t* payload, size_t length, ProxyParam* proxy) {
    if (!request || !proxy) return false;
    std::string text = "GET http://";
    text += serverAddress;
    text += base::Format(":%d/pobrk.dll?", serverPort);
    if (proxy->type == comm::ProxyType::kHttpGetText) {
        // The text form is copied unencoded and stops at the first zero byte.
        size_t n = payload ? std::find(payload, payload + length, 0) - payload : 0;
        text.append(reinterpret_cast<const char*>(payload), n);
    } else {
        text += base::Format("%08u", NextTunnelCounter());
        if (payload) text += EncodeTunnelPayload(payload, length);
    }
    text += " HTTP/1.1\r\nHost: ";
    text += proxy->host;
    text += base::Format(":%d\r\nProxy-Connection: Keep-Alive", proxy->port);
    // Encoded on first use and kept in the proxy record, so later requests reuse it.
    if (proxy->credentials.empty()) {
        // The unbroken form: a line break inside a header would end it.
        proxy->credentials = base::Base64Encode(proxy->user + ":" + proxy->password);
    }
    text += "\r\nProxy-Authorization: Basic ";
    text += proxy->credentials;
    text += "\r\n\r\n";
    *request += text;
    return true;
}

namespace comm {

Bytes DecodeTunnelPayload(std::string_view text) {
    Bytes out;
    out.reserve(text.size() / 2);
    // A single letter left over at the end is ignored.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int lo = static_cast<unsigned char>(text[i]) - 'A';
        int hi = static_cast<unsigned char>(text[i + 1]) - 'A';
        out.push_back(static_cast<uint8_t>(lo + 16 * hi));
    }
    return out;
}

void TunnelReassembler::Clear() {
    buffer_.clear();
    head_.Reset();
}

int64_t TunnelReassembler::progressTotal() const {
    return head_.headParsed ? head_.contentLength : static_cast<int64_t>(buffer_.size());
}

void TunnelReassembler::Feed(const uint8_t* data, size_t length) {
    if (!data || length == 0) return;
    if (!buffer_.empty()) {
        bool complete =
            head_.headParsed &&
            static_cast<int64_t>(buffer_.size() - head_.bodyOffset) >= head_.declaredLength;
        bool startsAnswer =
            length >= 4 &&
            base::EqualsNoCase(std::string_view(reinterpret_cast<const char*>(data), 4), "HTTP");
        // A chunk that opens with "HTTP" replaces what is buffered only if the old head never
        // ended or its body is already full. In the middle of a body the same four bytes are data
        // and must stay.
        if ((!head_.headParsed || complete) && startsAnswer) Clear();
    }
    buffer_.insert(buffer_.end(), data, data + length);
}

bool TunnelReassembler::Next(Bytes* payload) {
    if (!head_.headParsed) {
        if (ParseHttpHead(buffer_.data(), buffer_.size(), &head_) == 0 && !head_.headParsed) {
            if (buffer_.size() > kMaxTunnelHead) Clear();
            return false;
        }
        if (head_.declaredLength > kMaxFrameLength + 8) {
            Clear();  // a body no frame can fill
            return false;
        }
    }
    // An answer without a usable length counts as one with an empty body.
    size_t bodyLength = static_cast<size_t>(std::max<int64_t>(head_.declaredLength, 0));
    if (buffer_.size() - head_.bodyOffset < bodyLength) return false;

    const uint8_t* body = buffer_.data() + head_.bodyOffset;
    if (externalHost_) {
        payload->assign(body, body + bodyLength);
    } else if (head_.contentLength < 4) {
        Clear();
        return false;
    } else {
        payload->assign(body + 8, body + bodyLength);
    }
    // Bytes after this answer stay for the next call. The head must be reset with them, because
    // its offsets refer to the bytes just erased.
    size_t used = head_.bodyOffset + bodyLength;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(used));
    head_.Reset();
    return true;
}

}  // namespace comm
