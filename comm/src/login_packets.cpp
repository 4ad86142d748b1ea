/*
 * Builds the login packets a session can send, reads the reply to the cookie packet, and blanks
 * secrets in packets meant for a log. Each builder returns the bytes together with the ranges that
 * hold secrets, and an empty packet means that none could be built. MaskSecretsForLog does not use
 * those ranges: it recognises a packet from its bytes alone, first removing a frame head or
 * looking inside an HTTP request. A changed packet layout therefore needs the same change in
 * MaskPacket.
 */
#include "comm/login_packets.h"

#include <algorithm>
#include <cstring>

#include "base/profile.h"
#include "comm/des_cipher.h"
#include "comm/http_tunnel.h"

using comm::Bytes;

LoginSettings ReadLoginSettings(std::string_view profilePath) {
    base::ProfileFile file{std::string(profilePath)};
    LoginSettings settings;
    settings.keyWord =
        file.GetString(kLoginSettingsSection, kLoginKeyWordKey, kDefaultLoginKeyWord);
    // A key that is present but empty also gets the default, because the token is made with this
    // word.
    if (settings.keyWord.empty()) settings.keyWord = kDefaultLoginKeyWord;
    settings.querySerial = file.GetString(kLoginSettingsSection, kQuerySerialKey);
    settings.queryPassword = file.GetString(kLoginSettingsSection, kQueryPasswordKey);
    return settings;
}

LoginPacket MakeLoginRecord(int32_t serverKindCode, uint16_t connectFlags, std::string_view user,
                            std::string_view password, std::string_view keyWord) {
    LoginPacket packet;
    std::string token = DesEncryptString(password, keyWord);
    // Without a token the packet stays empty, and callers must test for that before sending.
    if (token.empty()) return packet;
    Bytes& b = packet.bytes;
    b.assign(kLoginRecordSize, 0);
    comm::PutU16(&b[0], static_cast<uint16_t>(serverKindCode));
    comm::PutU32(&b[4], 3);
    comm::PutU16(&b[16], 16);
    comm::PutU16(&b[18], (connectFlags & kConnectFlagLoginFlag8) ? 0x0008 : 0);
    comm::PutText(&b[20], 64, user);
    comm::PutText(&b[84], 64, token);
    // One range covers both 64-byte fields, from 20 up to 148.
    packet.secrets = {{20, 128}};
    return packet;
}

LoginPacket MakeShortLoginRecord(std::string_view user, std::string_view password) {
    LoginPacket packet;
    Bytes& b = packet.bytes;
    b.assign(kShortLoginRecordSize, 0);
    comm::PutU16(&b[0], kShortLoginType);
    comm::PutText(&b[16], 16, user);
    comm::PutText(&b[32], 16, password);
    packet.secrets = {{16, 32}};
    return packet;
}

LoginPacket MakeQueryLoginPacket(std::string_view serial, std::string_view passwordValue) {
    static constexpr std::string_view kHead = "ball=5&w=0&ww=0&srv=1001&lg=TRUE&SN=";
    static constexpr std::string_view kMiddle = "        &User=1&PW=";
    std::string text;
    text += kHead;
    text += serial;
    text += kMiddle;
    text += passwordValue;
    LoginPacket packet;
    Bytes& b = packet.bytes;
    // The head is 6 bytes: a 2-byte type and a 4-byte length of the text alone.
    b.assign(6 + text.size(), 0);
    comm::PutU16(&b[0], kQueryLoginType);
    comm::PutU32(&b[2], static_cast<uint32_t>(text.size()));
    std::memcpy(&b[6], text.data(), text.size());
    // With the 36 characters of kHead and the 19 of kMiddle, a serial of 10 characters lies at 42
    // and the password at 42 + 10 + 19 = 71.
    packet.secrets = {{6 + kHead.size(), serial.size()},
                      {6 + kHead.size() + serial.size() + kMiddle.size(), passwordValue.size()}};
    return packet;
}

LoginPacket MakeCookieLoginPacket(const uint8_t* cookie, size_t length) {
    LoginPacket packet;
    if (!cookie || length == 0) return packet;
    Bytes& b = packet.bytes;
    size_t total = length + kCookiePacketOverhead;
    b.assign(total, 0);
    comm::PutU16(&b[0], kCookiePacketType);
    comm::PutU32(&b[4], static_cast<uint32_t>(total - 8));
    comm::PutU16(&b[8], kCookiePacketSubType);
    // The parts join without gaps: 14 bytes from 32, 9 from 46, the length at 55, the brace at 59
    // and the cookie from 60. These are the same two entry forms that ParseCookieReply reads.
    std::memcpy(&b[32], "dobuavi=94060\n", 14);
    std::memcpy(&b[46], "[cookie]{", 9);
    comm::PutU32(&b[55], static_cast<uint32_t>(length));
    b[59] = '}';
    std::memcpy(&b[60], cookie, length);
    packet.secrets = {{60, length}};
    return packet;
}

// Reads two kinds of entry: a line "key=value" and a counted "[key]{", 4 length bytes, "}" and the
// value. Repeated keys collect their values in order. The first malformed entry ends the reading,
// and what was read before it is still returned.
CookieReply ParseCookieReply(const uint8_t* text, size_t length) {
    CookieReply reply;
    if (!text) return reply;
    std::string_view s(reinterpret_cast<const char*>(text), length);
    size_t pos = 0;
    while (pos < s.size()) {
        if (s[pos] == '[') {
            size_t close = s.find("]{", pos + 1);
            // Four length bytes and the closing brace must follow before they can be read.
            if (close == std::string_view::npos || close + 2 + 5 > s.size()) break;
            std::string key(s.substr(pos + 1, close - pos - 1));
            size_t at = close + 2;
            uint32_t n = comm::GetU32(text + at);
            at += 4;
            if (s[at] != '}') break;
            ++at;
            // Compared by subtraction, so a huge length cannot wrap round and pass. The counted
            // value may hold line breaks and zero bytes.
            if (n > s.size() - at) break;
            reply.values[key].emplace_back(s.substr(at, n));
            pos = at + n;
        } else {
            size_t eq = s.find('=', pos);
            size_t lf = s.find('\n', pos);
            // For "errno=0\n" eq is 5 and lf is 7, which gives the value "0" and moves on to 8. A
            // last line without a line break is not taken.
            if (eq == std::string_view::npos || lf == std::string_view::npos || lf < eq) break;
            std::string key(s.substr(pos, eq - pos));
            reply.values[key].emplace_back(s.substr(eq + 1, lf - eq - 1));
            pos = lf + 1;
        }
    }
    return reply;
}

bool CookieReplyAllowsLogin(const CookieReply& reply) {
    auto it = reply.values.find("errno");
    // The first value decides and must be exactly "0"; a reply without the key does not allow the
    // login.
    return it != reply.values.end() && !it->second.empty() && it->second.front() == "0";
}

namespace {

void Blank(Bytes* out, size_t base, size_t offset, size_t length) {
    size_t from = base + offset;
    if (from >= out->size()) return;
    // Cut to the buffer, so a range that reaches past the end blanks only what exists. The size
    // never changes, which keeps pointers and views into the buffer valid.
    size_t to = std::min(out->size(), from + length);
    std::fill(out->begin() + static_cast<ptrdiff_t>(from),
              out->begin() + static_cast<ptrdiff_t>(to), '*');
}

// The secrets of one unframed packet starting at `base`.
void MaskPacket(Bytes* out, size_t base, size_t length) {
    const uint8_t* p = out->data() + base;
    // In each branch the length is tested before any byte is read, so a short packet is never read
    // past its end.
    if (length == kLoginRecordSize && comm::GetU32(p + 4) == 3 && comm::GetU16(p + 16) == 16) {
        Blank(out, base, 20, 128);
    } else if (length == kShortLoginRecordSize && comm::GetU16(p) == kShortLoginType) {
        Blank(out, base, 16, 32);
    } else if (length >= 6 && comm::GetU16(p) == kQueryLoginType &&
               comm::GetU32(p + 2) == length - 6) {
        // The whole text is blanked here, not just the serial and the password.
        Blank(out, base, 6, length - 6);
    } else if (length >= 32 && comm::GetU16(p) == kCookiePacketType &&
               comm::GetU32(p + 4) == length - 8) {
        // The cookie packet and the cookie answer: everything after the fixed head.
        Blank(out, base, 32, length - 32);
    } else if (length >= 3 && p[0] == 1 && 2u + p[1] < length &&
               3u + p[1] + p[2 + p[1]] == length) {
        // SOCKS5 user name and password sub-negotiation.
        Blank(out, base, 2, p[1]);
        // For user "ab" and password "xyz" the packet has 3 + 2 + 3 = 8 bytes, with the user at 2
        // and the password at 3 + 2 = 5.
        Blank(out, base, 3 + p[1], p[2 + p[1]]);
    }
}

bool StartsWith(const Bytes& b, std::string_view prefix) {
    return b.size() >= prefix.size() && std::memcmp(b.data(), prefix.data(), prefix.size()) == 0;
}

void MaskHttp(Bytes* out) {
    std::string_view text(reinterpret_cast<const char*>(out->data()), out->size());
    // The search also finds the header inside "Proxy-Authorization: ", which is how tunnel
    // requests carry it.
    for (std::string_view header : {"Authorization: ", "authorization: "}) {
        size_t at = 0;
        while ((at = text.find(header, at)) != std::string_view::npos) {
            size_t from = at + header.size();
            size_t end = text.find("\r\n", from);
            if (end == std::string_view::npos) end = text.size();
            // Keep the scheme word ("Basic ") readable.
            size_t blank = text.find(' ', from);
            // A value without a space has no scheme word and is blanked whole.
            if (blank != std::string_view::npos && blank < end) from = blank + 1;
            Blank(out, 0, from, end - from);
            at = end;
        }
    }
    // A tunnel request whose payload is a login packet: blank the payload's letters.
    size_t q = text.find("/pobrk.dll?");
    if (q == std::string_view::npos) return;
    size_t from = q + 11;
    size_t end = text.find(' ', from);
    if (end == std::string_view::npos) end = text.size();
    // Skips the eight counter digits that BuildTunnelRequest puts before the letters.
    size_t letters = from + 8;
    if (letters > end) return;
    Bytes payload = comm::DecodeTunnelPayload(text.substr(letters, end - letters));
    if (payload.empty()) return;
    // The mask is tried on a decoded copy. If it changes anything, the payload holds a secret and
    // its letters are blanked in the request.
    Bytes probe = payload;
    MaskPacket(&probe, 0, probe.size());
    if (probe != payload) Blank(out, 0, letters, end - letters);
}

}  // namespace

Bytes MaskSecretsForLog(const uint8_t* data, size_t length) {
    Bytes out(data, data + (data ? length : 0));
    // A framed packet has "2010" and a 4-byte length in front, so the packet itself starts at 8.
    if (out.size() >= 8 && std::memcmp(out.data(), "2010", 4) == 0 &&
        comm::GetU32(out.data() + 4) == out.size() - 8) {
        MaskPacket(&out, 8, out.size() - 8);
    } else if (StartsWith(out, "GET ") || StartsWith(out, "CONNECT ")) {
        MaskHttp(&out);
    } else {
        MaskPacket(&out, 0, out.size());
    }
    return out;
}
