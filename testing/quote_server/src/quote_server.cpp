/*
 * Runs a TCP server on the loopback address that speaks a binary quote protocol and records what
 * each client sent, so that tests can inspect it. Start launches an accept thread, which gives
 * every client a record and a thread running the current script on a Connection. ReadMessage cuts
 * the incoming bytes into messages, the free functions build answer payloads, and SendFrame wraps
 * and sends them. One mutex guards the script, records, open descriptors and thread list; Changed
 * edits a record under it and wakes WaitFor. Stop wakes and joins all these threads, after which
 * Start may be called again.
 */
#include "quote_server/quote_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace quote_server {

namespace {

// Stores the low byte first whatever the host's byte order, and drops the bits above 16: 0x12345
// becomes 45 23.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    // The top byte is widened to unsigned before the shift, because a value of 128 or more shifted
    // by 24 does not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The text ends at the first zero byte or at the full width, so a completely filled field needs no
// terminator.
std::string Field(const uint8_t* p, size_t width) {
    size_t n = 0;
    while (n < width && p[n]) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Single DES deciphering in a library context of its own (the legacy provider holds DES).
bool DesDecipher(const uint8_t in[8], uint8_t out[8], const uint8_t key[8]) {
    // Built once by the first caller, even when several connection threads arrive together.
    // Loading a provider by hand stops OpenSSL from loading the default one by itself, so both are
    // named.
    static OSSL_LIB_CTX* ctx = [] {
        OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(c, "legacy");
        OSSL_PROVIDER_load(c, "default");
        return c;
    }();
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(ctx, "DES-ECB", nullptr);
    // The fetch gives null when the legacy provider cannot be loaded; LoginToken then returns an
    // empty token.
    if (!cipher) return false;
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    int n = 0;
    // Padding must be off: with it on, the update would hold back the only block and n would be 0
    // instead of 8.
    bool ok = c && EVP_DecryptInit_ex2(c, cipher, key, nullptr, nullptr) &&
              EVP_CIPHER_CTX_set_padding(c, 0) && EVP_DecryptUpdate(c, out, &n, in, 8) && n == 8;
    EVP_CIPHER_CTX_free(c);
    return ok;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool AllLetters(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '2' && c <= 'P'; });
}

}  // namespace

// The head is eight bytes, the mark and the payload length without the head: a payload of 4 bytes
// makes a frame of 12 with length 4.
Bytes Frame(const Bytes& payload) {
    Bytes frame(8 + payload.size());
    std::memcpy(frame.data(), "2010", 4);
    Put32(frame.data() + 4, static_cast<uint32_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), frame.begin() + 8);
    return frame;
}

// Layout: the mark at 0, the packed size at 4, the expanded size at 8, zlib data from 12 and one
// closing zero byte that neither size counts. ReadMessage undoes the same layout.
Bytes PackEnvelope(const Bytes& payload) {
    uLongf c = compressBound(payload.size());
    Bytes packed(c);
    compress2(packed.data(), &c, payload.data(), payload.size(), Z_DEFAULT_COMPRESSION);
    // compress2 has replaced the bound in c with the real packed size, so only that much of the
    // buffer is used.
    Bytes out(12 + c + 1, 0);
    Put16(out.data(), 0x8001);
    Put32(out.data() + 4, static_cast<uint32_t>(c));
    Put32(out.data() + 8, static_cast<uint32_t>(payload.size()));
    std::copy(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(c), out.begin() + 12);
    return out;
}

namespace {

// Longer text is cut at width bytes and shorter text is filled with zeros. Text of exactly the
// full width gets no terminator.
void PutText(Bytes* out, const std::string& text, size_t width) {
    size_t at = out->size();
    out->resize(at + width, 0);
    std::memcpy(out->data() + at, text.data(), std::min(width, text.size()));
}
void Append16(Bytes* out, uint32_t v) {
    // The pointer is taken after the resize, since growing may move the buffer.
    out->resize(out->size() + 2);
    Put16(out->data() + out->size() - 2, v);
}
void Append32(Bytes* out, uint32_t v) {
    out->resize(out->size() + 4);
    Put32(out->data() + out->size() - 4, v);
}

}  // namespace

// Minutes after midnight: 570 to 690 is 9:30 to 11:30 and 780 to 900 is 13:00 to 15:00, 240
// minutes together.
std::vector<InitSession> DefaultSessions() { return {{570, 690}, {780, 900}}; }

// After a 20-byte head with the market count at 16, each market has a 32-byte header, one 80-byte
// record per subtype, the instrument total with a zero word, and then 32 bytes per instrument.
// Fields are appended in wire order, so moving a line changes the format.
Bytes InitAnswer(const std::vector<InitMarket>& markets) {
    Bytes a(20, 0);
    Put16(a.data(), kInitRequestType);
    Put16(a.data() + 16, static_cast<uint32_t>(markets.size()));
    for (const InitMarket& m : markets) {
        PutText(&a, m.name, 20);
        Append16(&a, m.market);
        Append16(&a, static_cast<uint32_t>(m.types.size()));
        Append32(&a, static_cast<uint32_t>(m.date));
        Append32(&a, m.crc);
        // Position of the subtype's first instrument in the market's list. In the first sample
        // market the subtypes hold 1 and 2 instruments, so they get 0 and 1.
        int16_t first = 0;
        size_t count = 0;
        for (const InitSubType& t : m.types) {
            PutText(&a, t.name, 20);
            Append16(&a, t.market);
            Append16(&a, static_cast<uint32_t>(t.instruments.size()));
            Append16(&a, static_cast<uint32_t>(first));
            Append16(&a, static_cast<uint32_t>(t.priceUnit));
            const std::vector<InitSession> sessions =
                t.sessions.empty() ? DefaultSessions() : t.sessions;
            int minutes = 0;
            for (const InitSession& s : sessions) minutes += s.close - s.open;
            Append16(&a, static_cast<uint32_t>(minutes));  // trading minutes of the day
            Append16(&a, 0);                                // elapsed
            // The record has a fixed 11 slots; unused ones carry -1 for both times, sent as
            // 0xFFFF.
            for (size_t i = 0; i < 11; ++i) {
                const InitSession s = i < sessions.size() ? sessions[i] : InitSession{-1, -1};
                Append16(&a, static_cast<uint16_t>(s.open));
                Append16(&a, static_cast<uint16_t>(s.close));
            }
            Append16(&a, 0);
            Append16(&a, static_cast<uint32_t>(t.decimals));
            first = static_cast<int16_t>(first + t.instruments.size());
            count += t.instruments.size();
        }
        Append16(&a, static_cast<uint32_t>(count));
        Append16(&a, 0);
        // A second pass, because all subtype records come before the first instrument. It must
        // walk the subtypes in the same order, or the start positions written above would point at
        // the wrong instruments.
        for (const InitSubType& t : m.types) {
            for (const InitInstrument& i : t.instruments) {
                PutText(&a, i.name, 16);
                Append16(&a, t.market);
                PutText(&a, i.code, 6);
                Append32(&a, static_cast<uint32_t>(i.prevClose));
                Append32(&a, static_cast<uint32_t>(i.avgVolume));
            }
        }
    }
    return a;
}

// Codes have at most the six bytes InitAnswer gives them; the four characters of AGTD are filled
// up with two zeros.
std::vector<InitMarket> SampleMarkets(int32_t date) {
    InitMarket shanghai{"上海", 0x1100, date, 0x5348, {}};
    shanghai.types.push_back({"上证指数", 0x1100, 1000, 0, {{"上证指数", "1A0001", 3000000, 0}}, {}});
    shanghai.types.push_back(
        {"上证A股",
         0x1101,
         1000,
         0,
         {{"浦发银行", "600000", 10500, 500000}, {"白云机场", "600004", 12000, 600000}},
         {}});
    InitMarket gold{"黄金", 0x6100, date, 0x4744, {}};
    gold.types.push_back(
        {"黄金现货",
         0x6101,
         100,
         2,
         {{"黄金9999", "AU9999", 45000, 1200}, {"白银T+D", "AGTD", 550000, 9000}},
         {}});
    return {shanghai, gold};
}

// The type comes first and the word at 10 switches heartbeats on; the rest of the 32 bytes stays
// zero.
Bytes LoginAnswer(int32_t type, bool heartbeat) {
    Bytes a(32, 0);
    Put16(a.data(), static_cast<uint16_t>(type));
    Put16(a.data() + 10, heartbeat ? 0x0200 : 0);
    return a;
}

// The length at 20 leaves out the closing zero: "no" makes 24 + 2 + 1 = 27 bytes and stores 2.
Bytes RefuseAnswer(int32_t type, uint16_t code, const std::string& text) {
    Bytes a(24 + text.size() + 1, 0);
    Put16(a.data(), static_cast<uint16_t>(type));
    Put16(a.data() + 16, code);
    Put32(a.data() + 20, static_cast<uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), a.begin() + 24);
    return a;
}

Bytes Refuse0104Answer(const std::string& text) {
    // Short texts are filled up to 25 bytes: "no" needs 20 + 2 + 1 = 23 and is sent as 25, while a
    // text of 10 takes 31.
    Bytes a(std::max<size_t>(25, 20 + text.size() + 1), 0);
    Put16(a.data(), 0x0104);
    std::copy(text.begin(), text.end(), a.begin() + 20);
    return a;
}

// The password is cut or space-filled to two 8-byte halves. The first half deciphered under the
// key word gives the key for the second half, and that result is the key for the first half again.
// A cipher failure returns an empty string, which cannot equal the 32 characters taken from a
// login.
std::string LoginToken(const std::string& password, const std::string& keyWord) {
    uint8_t block[16];
    std::memset(block, ' ', 16);
    std::memcpy(block, password.data(), std::min<size_t>(password.size(), 16));
    uint8_t k0[8] = {0};
    // The first key byte stays zero and at most seven characters of the key word follow it.
    for (size_t i = 0; i < 7 && i < keyWord.size(); ++i) k0[i + 1] = keyWord[i];
    uint8_t x[8], y[8], z[8];
    if (!DesDecipher(block, x, k0) || !DesDecipher(block + 8, y, x) || !DesDecipher(block, z, y))
        return {};
    char out[33];
    // Bytes of z and y alternate, four hex digits per turn. Each terminator is overwritten by the
    // next turn, and the last one needs the 33rd character of the buffer.
    for (int i = 0; i < 8; ++i) std::snprintf(out + 4 * i, 5, "%02X%02X", z[i], y[i]);
    return std::string(out, 32);
}

Bytes CookieAnswer(const std::string& text) {
    Bytes a(32 + text.size(), 0);
    Put16(a.data(), 7611);
    // The size leaves out the first 8 bytes, the rule ReadMessage applies to cookies: a text of 10
    // gives 42 bytes and stores 34.
    Put32(a.data() + 4, static_cast<uint32_t>(a.size() - 8));
    std::copy(text.begin(), text.end(), a.begin() + 32);
    return a;
}

// --- Connection ---

Connection::Connection(QuoteServer* server, int fd, size_t index)
    : server_(server), fd_(fd), index_(index) {}

// The descriptor is not closed here; the thread started in AcceptLoop closes it after taking it
// off the open list.
Connection::~Connection() = default;

bool Connection::stopping() const { return server_->stopping(); }

// Waits until pending_ holds at least the needed bytes, and returns at once if it already does.
// False means timeout, stop, socket error or end of stream; bytes received so far stay in pending_
// for a later call.
bool Connection::Fill(size_t needed, int timeoutMs) {
    int64_t deadline = NowMs() + timeoutMs;
    while (pending_.size() < needed) {
        if (server_->stopping()) return false;
        int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd fds[2] = {{fd_, POLLIN, 0}, {server_->wakeFd(), POLLIN, 0}};
        // Waiting in slices of at most 100 ms lets the loop look at the stop flag again even if no
        // descriptor becomes ready.
        int rc = ::poll(fds, 2, static_cast<int>(std::min<int64_t>(left, 100)));
        if (rc < 0 && errno != EINTR) return false;
        if (rc <= 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        uint8_t buf[65536];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        // An orderly close (0) and a receive error both end the connection. closed_ lets callers
        // tell this from a mere timeout.
        if (n <= 0) {
            closed_ = true;
            server_->Changed([](ConnectionRecord& r) { r.closed = true; }, index_);
            return false;
        }
        pending_.insert(pending_.end(), buf, buf + n);
        // The raw bytes are recorded before any parsing, so a test also sees messages that never
        // became complete.
        server_->Changed(
            [&](ConnectionRecord& r) { r.received.insert(r.received.end(), buf, buf + n); },
            index_);
    }
    return true;
}

bool Connection::ReadTunnelRequest(Message* m, int timeoutMs) {
    // The head ends with a blank line; the request carries no body.
    size_t end;
    for (;;) {
        // The view is made anew each turn, because Fill may move the storage of pending_. Each
        // turn asks for one byte more and starts its own timeout.
        std::string_view text(reinterpret_cast<const char*>(pending_.data()), pending_.size());
        end = text.find("\r\n\r\n");
        if (end != std::string_view::npos) break;
        if (!Fill(pending_.size() + 1, timeoutMs)) return false;
    }
    m->kind = Message::Kind::kTunnel;
    // The 4 takes in the blank line. Bytes behind it belong to the next request and stay pending.
    m->wire.assign(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(end + 4));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(end + 4));
    std::string head(m->wire.begin(), m->wire.end());
    m->requestLine = head.substr(0, head.find("\r\n"));
    size_t q = m->requestLine.find("/pobrk.dll?");
    // Any other path is still a valid tunnel message, with an empty payload.
    if (q == std::string::npos) return true;
    // 11 is the length of the path mark including its question mark; the query then ends at the
    // blank before the HTTP version.
    std::string query = m->requestLine.substr(q + 11);
    query = query.substr(0, query.find(' '));
    // The counter form: eight digits, then letter pairs; otherwise the packet as plain text.
    if (query.size() >= 8 && std::all_of(query.begin(), query.begin() + 8, ::isdigit) &&
        AllLetters(query.substr(8)) && (query.size() - 8) % 2 == 0) {
        // Skips the eight digits. Each pair holds the low half first: "BC" gives 1 + 16 * 2 = 33.
        for (size_t i = 8; i + 1 < query.size(); i += 2) {
            m->payload.push_back(
                static_cast<uint8_t>((query[i] - 'A') + 16 * (query[i + 1] - 'A')));
        }
    } else {
        m->payload.assign(query.begin(), query.end());
    }
    return true;
}

// Takes the next message off pending_, unpacks it if it came in an envelope, and records it. The
// first bytes decide the kind: a GET request, a frame, a cookie, a query or junk.
bool Connection::ReadMessage(Message* m, int timeoutMs) {
    *m = Message();
    if (!Fill(1, timeoutMs)) return false;
    bool ok = true;
    if (pending_[0] == 'G' || tunnel_) {
        if (!Fill(4, timeoutMs)) return false;
        if (std::memcmp(pending_.data(), "GET ", 4) == 0) {
            // Stays set for the rest of the connection and makes SendFrame put an HTTP head before
            // its answers.
            tunnel_ = true;
            ok = ReadTunnelRequest(m, timeoutMs);
        }
    }
    if (m->kind != Message::Kind::kTunnel || !ok) {
        if (!ok) return false;
        // Bytes of no known kind are taken off one at a time, so reading can pick up again at the
        // next recognisable start.
        size_t total = 1;
        m->kind = Message::Kind::kJunk;
        if (pending_[0] == '2' && Fill(8, timeoutMs) &&
            std::memcmp(pending_.data(), "2010", 4) == 0) {
            m->kind = Message::Kind::kFrame;
            total = 8 + Get32(pending_.data() + 4);
        } else if (Fill(2, timeoutMs) && Get16(pending_.data()) == 7611 && Fill(8, timeoutMs)) {
            m->kind = Message::Kind::kCookie;
            total = 8 + Get32(pending_.data() + 4);
        } else if (pending_.size() >= 2 && Get16(pending_.data()) == 1974 && Fill(6, timeoutMs)) {
            m->kind = Message::Kind::kQuery;
            // A query has its size at 2 and a 6-byte head, where frames and cookies have it at 4
            // and a head of 8.
            total = 6 + Get32(pending_.data() + 2);
        }
        // A message over 64 MiB is turned down before waiting for its body, which bounds what
        // pending_ has to hold for it.
        if (total > (64u << 20) || !Fill(total, timeoutMs)) return false;
        m->wire.assign(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(total));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(total));
        // Only frames lose their head here; cookies and queries keep theirs in the payload, and
        // junk gets no payload.
        size_t skip = m->kind == Message::Kind::kFrame ? 8 : 0;
        if (m->kind != Message::Kind::kJunk)
            m->payload.assign(m->wire.begin() + skip, m->wire.end());
    }
    // Requests may come packed.
    if (m->payload.size() >= 13 && Get16(m->payload.data()) == 0x8001) {
        uLongf n = Get32(m->payload.data() + 8);
        uint32_t c = Get32(m->payload.data() + 4);
        // The sizes come from the client, so the expanded size is limited before memory is taken
        // and the packed size must lie within the payload. If a test or the unpacking fails, the
        // payload stays as it came.
        if (n > 0 && n <= (64u << 20) && c <= m->payload.size() - 12) {
            Bytes expanded(n);
            if (uncompress(expanded.data(), &n, m->payload.data() + 12, c) == Z_OK) {
                expanded.resize(n);
                m->payload = std::move(expanded);
                m->wasEnvelope = true;
            }
        }
    }
    // The record receives its own copy, because the caller goes on using m.
    Message copy = *m;
    server_->Changed([&](ConnectionRecord& r) { r.messages.push_back(std::move(copy)); }, index_);
    return true;
}

// send may take only part of the bytes, so the loop continues from where it stopped. MSG_NOSIGNAL
// turns a write to a closed peer into an error instead of a signal that would end the process.
bool Connection::Send(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Sends the wire bytes as they are, without a frame, in the listed piece sizes, and whatever is
// left in one go: 10 bytes with pieces 3 and 4 leave as 3, 4 and 3. AcceptLoop sets TCP_NODELAY,
// so small pieces are not held back to be joined.
bool Connection::SendPush(const Push& push) {
    size_t at = 0;
    for (size_t piece : push.pieces) {
        if (at >= push.wire.size()) break;
        size_t n = std::min(piece, push.wire.size() - at);
        if (!Send(Bytes(push.wire.begin() + at, push.wire.begin() + at + n))) return false;
        at += n;
        if (push.pauseMs > 0) ::usleep(static_cast<useconds_t>(push.pauseMs) * 1000);
    }
    return at >= push.wire.size() || Send(Bytes(push.wire.begin() + at, push.wire.end()));
}

bool Connection::SendFrame(const Bytes& payload) {
    Bytes frame = Frame(payload);
    if (!tunnel_) return Send(frame);
    std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
        std::to_string(frame.size()) + "\r\n\r\n";
    Bytes answer(head.begin(), head.end());
    answer.insert(answer.end(), frame.begin(), frame.end());
    return Send(answer);
}

// Shuts the socket down without closing it, so the descriptor number cannot be reused while the
// connection's thread still holds it.
void Connection::Drop() { ::shutdown(fd_, SHUT_RDWR); }

// Reads one message and compares it with the expected login; the first mismatch is named in
// failure, and an empty failure means success. Without checkToken the password or token is
// ignored, but layout and user still count. result may be null.
bool Connection::ExpectLogin(const LoginCheck& check, bool checkToken, LoginResult* result,
                             int timeoutMs) {
    LoginResult r;
    Message m;
    if (!ReadMessage(&m, timeoutMs)) {
        // seen stays false, which tells the scripts to end without an answer.
        r.failure = "no login";
    } else {
        r.seen = true;
        const Bytes& p = m.payload;
        if (m.kind == Message::Kind::kCookie || m.kind == Message::Kind::kQuery) {
            r.failure = "not a login record";
        } else if (p.size() == 48 && Get16(p.data()) == 0x0A00) {
            r.shortLogin = true;
            r.user = Field(p.data() + 16, 16);
            std::string password = Field(p.data() + 32, 16);
            // The field holds 16 bytes, so the expected name is cut to match: a name of 20
            // characters is compared by its first 16.
            if (r.user != check.user.substr(0, 16))
                r.failure = "user";
            else if (checkToken && password != check.password.substr(0, 16))
                r.failure = "password";
        } else if (p.size() != 148) {
            r.failure = "login record of " + std::to_string(p.size()) + " bytes";
        } else {
            // Read before the checks, so that a refusal can carry the client's own kind as well.
            r.serverKind = Get16(p.data());
            r.user = Field(p.data() + 20, 64);
            std::string token(reinterpret_cast<const char*>(p.data() + 84), 32);
            // A negative expected kind accepts any; otherwise its low 16 bits count, as the record
            // holds only a word. The token fills 84 to 115, and the byte after it must be zero.
            if (Get32(p.data() + 4) != 3 || Get16(p.data() + 16) != 16)
                r.failure = "layout";
            else if (check.serverKind >= 0 && r.serverKind != (check.serverKind & 0xFFFF))
                r.failure = "server kind";
            else if (Get16(p.data() + 18) != check.flags)
                r.failure = "flags";
            else if (r.user != check.user.substr(0, 64))
                r.failure = "user";
            else if (checkToken && token != LoginToken(check.password, check.keyWord))
                r.failure = "token";
            else if (p[116] != 0)
                r.failure = "token length";
        }
        r.ok = r.failure.empty();
    }
    if (result) *result = r;
    // Recorded on failure and timeout too, so a test can wait for the outcome either way.
    server_->Changed([&](ConnectionRecord& rec) { rec.login = r; }, index_);
    return r.ok;
}

bool Connection::ExpectCookie(const Bytes& cookie, const std::string& replyText, int timeoutMs) {
    Message m;
    if (!ReadMessage(&m, timeoutMs) || m.kind != Message::Kind::kCookie) return false;
    const Bytes& p = m.wire;
    // 63 is 32 bytes of head, 23 of fixed text, 4 of size, the brace and 3 closing bytes, so the
    // size field must equal the cookie's length. The length test comes first because the later
    // reads rely on it.
    bool ok = p.size() >= 63 && Get16(p.data() + 8) == 64001 &&
              std::memcmp(p.data() + 32, "dobuavi=94060\n[cookie]{", 23) == 0 &&
              Get32(p.data() + 55) == p.size() - 63 && p[59] == '}' &&
              Bytes(p.begin() + 60, p.end() - 3) == cookie;
    server_->Changed([&](ConnectionRecord& r) { r.cookieOk = ok; }, index_);
    return ok && Send(CookieAnswer(replyText));
}

bool Connection::SendLoginAnswer(const Scenario& s, int32_t serverKind) {
    Bytes answer;
    switch (s.reply) {
        case LoginReply::kAccept:
            answer = LoginAnswer(serverKind, false);
            break;
        case LoginReply::kAcceptHeartbeat:
            answer = LoginAnswer(serverKind, true);
            break;
        case LoginReply::kRefuse:
            answer = RefuseAnswer(serverKind, s.refuseCode, s.refuseText);
            break;
        case LoginReply::kRefuse0104:
            answer = Refuse0104Answer(s.refuseText);
            break;
        case LoginReply::kBroken:
            answer = s.brokenAnswer;
            break;
        case LoginReply::kSilent:
            // Nothing is sent, yet the result is true, so the caller carries on as after an
            // accepted login.
            return true;
    }
    // Packing comes before framing: the envelope becomes the payload of the frame.
    if (s.packAnswer) answer = PackEnvelope(answer);
    return SendFrame(answer);
}

void Connection::Serve(const Scenario& s) {
    Message m;
    while (!server_->stopping()) {
        // A short wait lets the loop notice a stop; a false result ends the session only when the
        // connection has closed.
        if (!ReadMessage(&m, 200)) {
            if (closed_) return;
            continue;
        }
        const Bytes& p = m.payload;
        if (p.size() == 4 && Get16(p.data()) == 0x0905 && Get16(p.data() + 2) == 0) {
            if (s.answerKeepAlives) SendFrame(p);
        } else if (p.size() == 4 && Get32(p.data()) == 0) {
            // The keep-alive without heartbeat wants no answer.
        } else if (s.onRequest && s.onRequest(*this, m)) {
            // answered by the test's own handler
        } else if (!s.initMarkets.empty() && p.size() >= 20 &&
                   Get16(p.data()) == kInitRequestType) {
            // Reached only if the test's own handler did not take the request, so a handler can
            // replace this answer.
            SendFrame(InitAnswer(s.initMarkets));
        } else if (s.echo && m.kind != Message::Kind::kJunk) {
            SendFrame(p);
        }
    }
}

// --- QuoteServer ---

QuoteServer::QuoteServer() { SetScenario(Scenario()); }

// The server's threads use this object, so they must be joined before its members go.
QuoteServer::~QuoteServer() { Stop(); }

// The scenario is copied into the script, so later changes to the caller's object have no effect.
// The steps run in protocol order: cookie, login, login answer, pushes, then drop or serve.
void QuoteServer::SetScenario(const Scenario& scenario) {
    SetScript([scenario](Connection& c) {
        if (!scenario.cookieReplyText.empty() &&
            !c.ExpectCookie(scenario.expectedCookie, scenario.cookieReplyText)) {
            return;
        }
        LoginResult login;
        bool ok = c.ExpectLogin(scenario.check, scenario.checkLogin, &login);
        if (!login.seen) return;
        // With checkLogin off, a mismatch is still recorded by ExpectLogin but the session goes
        // on.
        if (!ok && scenario.checkLogin) {
            c.SendFrame(RefuseAnswer(login.serverKind, 1, "login check failed: " + login.failure));
            return;
        }
        c.SendLoginAnswer(scenario, login.serverKind);
        for (const Push& push : scenario.pushes) c.SendPush(push);
        if (scenario.dropAfterLogin) {
            c.Drop();
            return;
        }
        c.Serve(scenario);
    });
}

// Takes effect for connections accepted from now on; running ones hold their own copy.
void QuoteServer::SetScript(Script script) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_ = std::move(script);
}

// Returns false if the server is already listening or a socket call fails. Port 0 lets the system
// pick a free port, and getsockname then brings back the real number for port_.
bool QuoteServer::Start(uint16_t port) {
    if (listenFd_ >= 0) return false;
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sin;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sin), &len) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    port_ = ntohs(sin.sin_port);
    // Must be cleared before the thread starts, or after an earlier Stop the accept loop would end
    // at once.
    stopping_ = false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void QuoteServer::AcceptLoop() {
    while (!stopping_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // The wait has no time limit, so the pipe is what gets Stop noticed here.
        if (::poll(fds, 2, -1) <= 0 || stopping_) continue;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Held until record, descriptor and thread are all entered; the new thread needs the same
        // mutex for its first change and so finds its record in place.
        std::lock_guard<std::mutex> lock(mutex_);
        size_t index = records_.size();
        records_.emplace_back();
        openFds_.push_back(fd);
        Script script = script_;
        threads_.emplace_back([this, fd, index, script] {
            Connection connection(this, fd, index);
            if (script) script(connection);
            {
                // The descriptor leaves the list before it is closed. Otherwise DropAll could shut
                // down an unrelated socket that had been given the same number.
                std::lock_guard<std::mutex> guard(mutex_);
                auto it = std::find(openFds_.begin(), openFds_.end(), fd);
                if (it != openFds_.end()) openFds_.erase(it);
            }
            ::close(fd);
            Changed([](ConnectionRecord& r) { r.closed = true; }, index);
        });
        changed_.notify_all();
    }
}

// Does nothing when not listening. The accept thread is joined before DropAll, so no connection
// can be added after the open ones were shut down.
void QuoteServer::Stop() {
    if (listenFd_ < 0) return;
    stopping_ = true;
    // Nobody reads this byte, so the pipe stays readable for every thread that polls it.
    char c = 1;
    (void)!::write(wake_[1], &c, 1);
    acceptThread_.join();
    DropAll();
    // The threads are joined outside the lock, because each takes the mutex to sign off; joining
    // while holding it would deadlock.
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
    ::close(listenFd_);
    listenFd_ = -1;
    ::close(wake_[0]);
    ::close(wake_[1]);
    wake_[0] = wake_[1] = -1;
}

void QuoteServer::DropAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Shutting down ends a blocked receive; each connection's own thread then does the closing.
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
}

size_t QuoteServer::connectionCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts finished connections as well, since their records are kept.
    return records_.size();
}

// Returns a copy, so the caller can read it without the lock; an unknown index gives an empty
// record.
ConnectionRecord QuoteServer::record(size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return index < records_.size() ? records_[index] : ConnectionRecord();
}

// The change runs with the mutex held, so it must not call a method that locks it again.
void QuoteServer::Changed(const std::function<void(ConnectionRecord&)>& change, size_t index) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index < records_.size()) change(records_[index]);
    }
    changed_.notify_all();
}

// The condition is tested at once and after each change, and its last value is returned at the
// timeout. It runs under the mutex, so it must use the records it is given and not call record or
// connectionCount.
bool QuoteServer::WaitFor(const std::function<bool(const std::vector<ConnectionRecord>&)>& done,
                          int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return done(records_); });
}

}  // namespace quote_server
