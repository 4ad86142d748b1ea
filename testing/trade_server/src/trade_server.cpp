/*
 * Plays a trading server on five loopback ports: four take one request per connection, and the
 * fifth carries long-lived push connections. An accept thread gives each connection a worker.
 * HandleRequest decrypts and parses a short request, records it, applies an injected fault or
 * picks a handler, and sends what EncodeReply builds. Accepted orders and cancels then produce
 * reports through Push, which writes to connections that ServePush has marked logged in. Recorded
 * traffic and booked orders are guarded by mutex_, and changed_ wakes the Wait methods when
 * traffic arrives.
 */
#include "trade_server/trade_server.h"

#include "trade_server/quote_feed.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "trade_server/quote_feed.h"

namespace trade_server {
namespace {

// Both separators are two-byte characters, so text holding them has to be walked character by
// character, as EscapeItem does.
const std::string kItemEnd = "\xA1\xC4";   // "∧"
const std::string kFieldEnd = "\xA1\xA6";  // "ˇ"

// ---- text forms (PACKETS.md) --------------------------------------------------------------

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Appends one byte as a percent sign and two uppercase digits: 0x23 becomes %23. The unsigned
// parameter keeps c >> 4 within 0 to 15 for bytes above 0x7F.
void Hex(std::string* out, unsigned char c) {
    static const char* d = "0123456789ABCDEF";
    out->push_back('%');
    out->push_back(d[c >> 4]);
    out->push_back(d[c & 15]);
}

// Escapes what would break ParseBody: the pair separator, the percent sign, control bytes and, in
// keys, the equals sign. Going byte by byte cannot split a two-byte character, because trail bytes
// start at 0x40 and exclude 0x7F, while all the escaped bytes are below 0x40 or equal 0x7F.
std::string EscapeBodyText(const std::string& s, bool key) {
    std::string out;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '%' || c == '#' || c < 0x20 || c == 0x7F || (key && c == '=')) {
            Hex(&out, c);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Escapes one cell of a table or list. The cell later goes through EscapeBodyText as part of a
// parameter value, so its percent signs are escaped again: a separator A1 C4 becomes %A1%C4 here
// and %25A1%25C4 on the wire. A reader therefore unescapes the body, splits at the separators,
// then unescapes each cell.
std::string EscapeItem(const std::string& s, bool key) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Pairs are taken whole so that a separator is recognised only where a character begins.
        // The trail byte of one character followed by the lead byte of the next can look like a
        // separator and must stay as it is. A lead byte at the very end falls through to the
        // single-byte case.
        if (IsLead(c) && i + 1 < s.size() && IsTrail(static_cast<unsigned char>(s[i + 1]))) {
            std::string ch = s.substr(i, 2);
            if (ch == kItemEnd || ch == kFieldEnd) {
                Hex(&out, c);
                Hex(&out, static_cast<unsigned char>(s[i + 1]));
            } else {
                out += ch;
            }
            i += 2;
            continue;
        }
        if (c == '%' || c < 0x20 || c == 0x7F || (key && c == '=')) {
            Hex(&out, c);
        } else {
            out.push_back(s[i]);
        }
        ++i;
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses both escapes and accepts either case of hex digit. A percent sign without two hex
// digits after it is copied literally, so malformed escapes never fail.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Ends every pair with '#', the last one included, and keeps the order and any duplicates of the
// parameters.
std::string Body(const Params& params) {
    std::string out;
    for (const auto& [k, v] : params)
        out += EscapeBodyText(k, true) + "=" + EscapeBodyText(v, false) + "#";
    return out;
}

// Splits before unescaping, so an escaped '#' or '=' stays part of its text. Empty pairs are
// skipped, which covers doubled or trailing separators. A pair without '=' or with an empty key
// fails the whole body and leaves in params whatever was parsed before it.
bool ParseBody(const std::string& body, Params* params) {
    params->clear();
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('#', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        // Only the first '=' separates, since EscapeBodyText leaves the sign unescaped in values:
        // a=b=c gives key a and value b=c.
        size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        params->emplace_back(Unescape(pair.substr(0, eq)), Unescape(pair.substr(eq + 1)));
    }
    return true;
}

// Eight digits with leading zeros, so 21 becomes 00000021. The width is a minimum: a size of
// 100000000 or more would take a ninth digit and no longer fit the prefix.
std::string Length(size_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08zu", n);
    return buf;
}

// Reads only the first eight characters, so a whole packet may be passed. On failure *n keeps its
// old value.
bool ParseLength(const std::string& s, size_t* n) {
    if (s.size() < 8) return false;
    size_t v = 0;
    for (int i = 0; i < 8; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + static_cast<size_t>(s[i] - '0');
    }
    *n = v;
    return true;
}

// Cuts a fixed-width header field at its first NUL, the padding of short values. The position must
// lie within wire, or substr throws; HandleRequest checks the packet size before calling it.
std::string Field(const std::string& wire, size_t at, size_t width) {
    std::string f = wire.substr(at, width);
    size_t z = f.find('\0');
    return z == std::string::npos ? f : f.substr(0, z);
}

// ---- crypto -------------------------------------------------------------------------------

EVP_PKEY* LoadPrivateKey(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return nullptr;
    EVP_PKEY* k = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return k;
}

// The caller frees the returned key. X509_get_pubkey hands out its own reference, so the key
// outlives the certificate freed just after it.
EVP_PKEY* LoadCertKey(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return nullptr;
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    if (!cert) return nullptr;
    EVP_PKEY* k = X509_get_pubkey(cert);
    X509_free(cert);
    return k;
}

// Runs the input through RSA in pieces of block bytes and joins the results. For decryption the
// block is the key size. For encryption it must leave 11 bytes for the PKCS#1 padding: with a
// 1024-bit key, 250 bytes in blocks of 100 make three pieces of 128 bytes, 384 in all. After a
// failure out may hold the pieces already done.
bool Rsa(bool encrypt, EVP_PKEY* key, const std::string& in, size_t block, std::string* out) {
    out->clear();
    if (!key) return false;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    bool ok = ctx && (encrypt ? EVP_PKEY_encrypt_init(ctx) : EVP_PKEY_decrypt_init(ctx)) > 0 &&
              EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0;
    for (size_t at = 0; ok && at < in.size(); at += block) {
        size_t n = std::min(block, in.size() - at);
        // Room for one result block, enough for keys of up to 8192 bits.
        unsigned char buf[1024];
        size_t len = sizeof buf;
        const auto* src = reinterpret_cast<const unsigned char*>(in.data() + at);
        ok = (encrypt ? EVP_PKEY_encrypt(ctx, buf, &len, src, n)
                      : EVP_PKEY_decrypt(ctx, buf, &len, src, n)) > 0;
        if (ok) out->append(reinterpret_cast<char*>(buf), len);
    }
    EVP_PKEY_CTX_free(ctx);
    // OpenSSL keeps errors in a queue for each thread, and a failure left there could be taken for
    // one of a later call.
    ERR_clear_error();
    return ok;
}

// Triple DES in CBC mode with OpenSSL's default padding, which adds one to eight bytes: 84 bytes
// encrypt to 88, and 88 to 96. A key or IV of the wrong length is refused, because OpenSSL would
// read past the end of a short one. On failure out is empty.
bool Des3(bool encrypt, const std::string& key, const std::string& iv, const std::string& in,
          std::string* out) {
    out->clear();
    if (key.size() != 24 || iv.size() != 8) return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The slack covers the padding block that the final step may add.
    std::string buf(in.size() + 16, '\0');
    int n = 0, tail = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_des_ede3_cbc(), nullptr,
                                reinterpret_cast<const unsigned char*>(key.data()),
                                reinterpret_cast<const unsigned char*>(iv.data()), encrypt) &&
              EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(buf.data()), &n,
                               reinterpret_cast<const unsigned char*>(in.data()),
                               static_cast<int>(in.size())) &&
              EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(buf.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    ERR_clear_error();
    if (!ok) return false;
    // The update step wrote n bytes and the final step tail more; the rest of the buffer is unused
    // slack.
    buf.resize(static_cast<size_t>(n + tail));
    *out = std::move(buf);
    return true;
}

std::string Gzip(const std::string& in) {
    z_stream zs{};
    // Window bits of 31 mean the largest window, 15, plus 16 for a gzip header and trailer in
    // place of the zlib ones.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is asked after the init because it depends on the chosen settings. With that
    // much room a single deflate call with Z_FINISH completes the stream, so no loop is needed.
    std::string out(deflateBound(&zs, in.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string Base64(const std::string& in) {
    // EVP_EncodeBlock writes a closing NUL after the text, hence the extra byte, which the resize
    // below removes. Four input bytes give eight characters.
    std::string out((in.size() + 2) / 3 * 4 + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(in.data()),
                            static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// ---- sockets ------------------------------------------------------------------------------

bool RecvExact(int fd, size_t n, std::string* out, int timeoutMs, const std::atomic<bool>& stop) {
    out->clear();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[65536];
    while (out->size() < n) {
        if (stop) return false;
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        if (left <= 0) return false;
        pollfd p = {fd, POLLIN, 0};
        // Waits in slices of at most 100 ms so that a stop is noticed long before the deadline.
        int rc = ::poll(&p, 1, std::min(left, 100));
        if (rc < 0) return false;
        if (rc == 0) continue;
        // Asks for no more than is still missing, so bytes of a following frame stay in the
        // socket.
        ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out->size()), 0);
        if (got <= 0) return false;
        out->append(buf, static_cast<size_t>(got));
    }
    return true;
}

bool SendAll(int fd, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// Opens a listening socket on the loopback address. The port is left at zero in the bind, so the
// system picks a free one, and getsockname then reads back which it was. Returns -1 when binding
// or listening fails.
int Listen(uint16_t* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sin;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len);
    *port = ntohs(sin.sin_port);
    return fd;
}

// The push names of an order code's market.
struct Market {
    const char* order;
    const char* match;
    const char* cancel;
    // For these markets AcceptOrder also leaves the price out of its order and match reports and
    // sends middleFlag in the match.
    bool application;  // keyed by "localOrderID"; its deal record has "LocalOrderNo"
    // Sent only for application markets, where two of them share one match name and this value
    // tells them apart.
    const char* middleFlag;
};

// Returns null for a code that places no order, which is how HandleRequest decides whether to book
// one. The entries are static, so the pointer stays valid.
const Market* MarketOf(const std::string& code) {
    static const Market kSpot = {"onRecvRtnSpotOrder", "onRecvRtnSpotMatch",
                                 "onRecvRtnSpotOrderCancel", false, ""};
    static const Market kForward = {"onRecvRtnForwardOrder", "onRecvRtnForwardMatch",
                                    "onRecvRtnForwardOrderCancel", false, ""};
    static const Market kDefer = {"onRecvRtnDeferOrder", "onRecvRtnDeferMatch",
                                  "onRecvRtnDeferOrderCancel", false, ""};
    static const Market kDelivery = {"onRecvRtnDeferDeliveryAppOrder",
                                     "onRecvRtnDeferDeliveryAppMatch",
                                     "onRecvRtnDeferDeliveryAppOrderCancel", true, "0"};
    static const Market kMiddle = {"onRecvRtnMiddleAppOrder", "onRecvRtnDeferDeliveryAppMatch",
                                   "onRecvRtnMiddleAppOrderCancel", true, "1"};
    if (code == "4011" || code == "4012") return &kSpot;
    if (code == "4021" || code == "4022") return &kForward;
    if (code == "4041" || code == "4042" || code == "4043" || code == "4044") return &kDefer;
    if (code == "4045" || code == "4046") return &kDelivery;
    if (code == "4047" || code == "4048") return &kMiddle;
    return nullptr;
}

// Numbered('L', 1) gives L00000001. AcceptOrder uses a different prefix and counter for local,
// exchange and match numbers.
std::string Numbered(char prefix, unsigned n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%08u", prefix, n);
    return buf;
}

// The exchange's local time (Shanghai, UTC+8 all year) whatever zone the machine runs in: the
// times and dates of the reports are the exchange's.
std::string NowText(const char* format) {
    // The shift is added to the UTC time and the sum is split as if it were UTC: 23:30 UTC gives
    // 073000 and the next day's date. The formats in use give at most eight characters, well
    // within the buffer.
    std::time_t t = std::time(nullptr) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// Frames a push as length, the type letter B and the pairs. The length counts the letter too: a
// lone ApiName=ConnectTest# is 20 bytes, so the frame starts 00000021B.
std::string PushFrame(const Params& params) {
    std::string body = "B" + Body(params);
    return Length(body.size()) + body;
}

// The menu id of a login reply that turns the client's server conditional orders on.
constexpr const char* kServerPreOrderMenu = "M000000";

}  // namespace

// Returns the first value under the key. An absent key and an empty value look the same here; Has
// tells them apart.
std::string Request::Param(const std::string& key) const {
    for (const auto& [k, v] : params)
        if (k == key) return v;
    return {};
}

bool Request::Has(const std::string& key) const {
    for (const auto& p : params)
        if (p.first == key) return true;
    return false;
}

std::string PushMessage::Param(const std::string& key) const {
    for (const auto& [k, v] : params)
        if (k == key) return v;
    return {};
}

// Builds rows of named cells. Each cell and each row is closed by its separator, the last ones
// too, so a row without cells still leaves its end mark and an empty table is an empty string.
std::string TableText(const std::vector<Row>& rows) {
    std::string out;
    for (const Row& row : rows) {
        for (const auto& [k, v] : row)
            out += EscapeItem(k, true) + "=" + EscapeItem(v, false) + kFieldEnd;
        out += kItemEnd;
    }
    return out;
}

// The same layout as TableText without names: cells are known by position, so an empty cell must
// still be present to keep later ones in place.
std::string ListText(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (const std::string& f : row) out += EscapeItem(f, false) + kFieldEnd;
        out += kItemEnd;
    }
    return out;
}

// Packs each field as a head byte and a big-endian value of three to six bytes. The head holds the
// number in its upper six bits and the length less three in the lower two, so numbers reach 63 and
// values 48 bits. Field 5 with value 1000 becomes 14 00 03 E8; with 0x01020304 it needs four bytes
// and becomes 15 01 02 03 04.
std::string CompactQuotation(const std::vector<std::pair<int, uint64_t>>& fields) {
    std::string bytes;
    for (const auto& [number, value] : fields) {
        int len = 3;
        while (len < 6 && (value >> (8 * len)) != 0) ++len;
        bytes.push_back(static_cast<char>((number << 2) | (len - 3)));
        for (int i = len - 1; i >= 0; --i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return Base64(bytes);
}

// ---- server -------------------------------------------------------------------------------

struct TradeServer::PushConn {
    // Changed only while both mutex_ and writeMutex are held, once the connection is listed, so
    // holding either is enough to read it. The connection's own ServePush thread is the one that
    // changes it and reads it without a lock.
    int fd = -1;
    // Keeps frames whole when a test's Push and the connection's own answers are written at the
    // same time.
    std::mutex writeMutex;
    std::atomic<bool> loggedIn{false};
    bool Write(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(writeMutex);
        // fd is -1 once ServePush has closed the socket. A Push that still holds this connection
        // then gets false instead of writing to a descriptor the system may have given to someone
        // else.
        return fd >= 0 && SendAll(fd, bytes);
    }
};

TradeServer::TradeServer(Keys keys) : keys_(std::move(keys)) {}

TradeServer::~TradeServer() { Stop(); }

// Opens all five listeners before the accept thread starts, so their ports are known when this
// returns true. If one fails, Stop closes those already open.
bool TradeServer::Start(std::string* error) {
    for (int i = 0; i < 5; ++i) {
        // The index is the numeric value of Port; AcceptLoop casts it back.
        listeners_[i] = Listen(&ports_[i]);
        if (listeners_[i] < 0) {
            if (error) *error = "cannot listen on 127.0.0.1";
            Stop();
            return false;
        }
    }
    // Cleared before the thread starts, since AcceptLoop ends as soon as it sees the flag set.
    stop_ = false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

// Shuts down in a fixed order: the accept thread first, so that no new connection or worker
// appears, then the push connections, the workers and the listeners. A repeated call finds nothing
// left to join or close.
void TradeServer::Stop() {
    stop_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only shut down, not closed: this wakes a worker waiting in poll or send, and that worker
        // closes its own socket.
        for (auto& c : pushConns_) ::shutdown(c->fd, SHUT_RDWR);
    }
    // The workers are taken out under the lock but joined without it. ServePush and HandleRequest
    // lock mutex_ on their way to finishing, so joining with it held would never end.
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers) w.thread.join();
    for (int& fd : listeners_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void TradeServer::AcceptLoop() {
    while (!stop_) {
        pollfd fds[5];
        for (int i = 0; i < 5; ++i) fds[i] = {listeners_[i], POLLIN, 0};
        // The 50 ms limit bounds how long Stop waits for this thread.
        if (::poll(fds, 5, 50) <= 0) continue;
        for (int i = 0; i < 5; ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            int fd = ::accept4(listeners_[i], nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            Port port = static_cast<Port>(i);
            // Held across Spawn as well, which changes workers_ and takes no lock of its own. A
            // push connection is listed before its thread runs, so Stop can find it.
            std::lock_guard<std::mutex> lock(mutex_);
            if (port == Port::kPush) {
                auto conn = std::make_shared<PushConn>();
                conn->fd = fd;
                pushConns_.push_back(conn);
                ++pushAccepted_;
                Spawn([this, conn] { ServePush(conn); });
            } else {
                Spawn([this, port, fd] { ServeShort(port, fd); });
            }
        }
    }
}

// Starts a worker thread; the caller holds mutex_.
void TradeServer::Spawn(std::function<void()> body) {
    // Threads of finished connections are joined as new ones come.
    for (auto it = workers_.begin(); it != workers_.end();) {
        // The flag is set after the body has returned, when the thread needs mutex_ no more, so
        // joining it here with the lock held is short and cannot deadlock.
        if (it->done->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    // Shared between the thread and its Worker entry, so it stays valid when the vector moves or
    // erases entries.
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back(Worker{std::thread([body = std::move(body), done] {
                                  body();
                                  *done = true;
                              }),
                              done});
}

// Waits in steps of 10 ms so that Stop need not sit out a long hold. The time is rounded up to a
// full step: 25 ms takes three. Returns false if the server is stopping.
bool TradeServer::Sleep(int ms) const {
    for (int waited = 0; waited < ms && !stop_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !stop_;
}

// Serves a single request and closes the socket whatever the outcome, so a false from
// HandleRequest shows up at the client as a close without a reply.
void TradeServer::ServeShort(Port port, int fd) {
    std::string head;
    std::string rest;
    size_t length = 0;
    // The eight digits could announce almost 100 MB, so the length is capped at 64 MiB before
    // anything of that size is read.
    if (RecvExact(fd, 8, &head, 10000, stop_) && ParseLength(head, &length) &&
        length < (64u << 20) && RecvExact(fd, length, &rest, 10000, stop_)) {
        HandleRequest(port, fd, head + rest);
    }
    ::close(fd);
}

// Brings each accepted wire form to one plain layout first: eight length digits, the letter P, a
// header up to byte 84, then the pairs. Everything after that is the same for all ports. False
// means the request could not be read or the reply could not be sent.
bool TradeServer::HandleRequest(Port port, int fd, const std::string& wire) {
    Request request;
    request.port = port;
    request.wire = wire;
    request.received = std::chrono::steady_clock::now();
    std::string packet;
    // The whole content after the length is RSA blocks for the server's key. The decrypted text
    // has no length of its own, so one is put in front to match the common layout.
    if (port == Port::kAuth) {
        EVP_PKEY* key = LoadPrivateKey(keys_.serverKeyPem);
        std::string plain;
        bool ok = key && Rsa(false, key, wire.substr(8),
                             static_cast<size_t>(EVP_PKEY_get_size(key)), &plain);
        EVP_PKEY_free(key);
        if (!ok) return false;
        packet = Length(plain.size()) + plain;
        request.encrypted = true;
    } else if ((port == Port::kTrans || port == Port::kRisk) && wire.size() > 8 && wire[8] == '2') {
        // A 2 in place of the P marks an encrypted request: session id, then ciphertext. The id
        // has no length or end mark, so the length of the id currently set tells where the
        // ciphertext begins.
        std::string sid;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            sid = port == Port::kRisk ? keys_.riskSessionId : sessionId_;
        }
        if (wire.size() < 9 + sid.size()) return false;
        request.sessionId = wire.substr(9, sid.size());
        if (!Des3(false, keys_.desKey, keys_.desIv, wire.substr(9 + sid.size()), &packet))
            return false;
        request.encrypted = true;
    } else {
        packet = wire;
    }
    request.plain = packet;
    size_t length = 0;
    // The order of the checks matters: ParseLength proves there are at least eight bytes, so the
    // subtraction cannot wrap, and the size test comes before the type byte and the body are read.
    if (!ParseLength(packet, &length) || length != packet.size() - 8 || packet.size() < 84 ||
        packet[8] != 'P' || !ParseBody(packet.substr(84), &request.params)) {
        return false;
    }
    // Fixed positions in the header, which the size check above has shown to exist. EncodeReply
    // writes the reply code into the same header at bytes 55 to 64.
    request.code = Field(packet, 9, 4);
    request.serial = Field(packet, 13, 8);
    request.kind27 = Field(packet, 25, 2);
    request.kind30 = Field(packet, 27, 2);
    request.userId = Field(packet, 29, 10);
    request.branchId = Field(packet, 43, 12);

    // Copied under the lock and called without it, so a handler may itself use methods that lock
    // mutex_, such as Push or SetSession.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before faults and reply, so a request that gets no answer is still counted, and
        // a waiting test may wake before the reply has gone out.
        requests_.push_back(request);
        auto it = handlers_.find(request.code);
        if (it != handlers_.end()) handler = it->second;
    }
    changed_.notify_all();

    FaultDesc fault;
    bool faulty = TakeFault(request.code, &fault);
    Reply reply;
    // True although nothing was sent: the missing reply is the wanted result, and ServeShort then
    // closes the socket.
    if (faulty && fault.fault == Fault::kCloseWithoutReply) return true;
    if (faulty && fault.fault == Fault::kTimeout) {
        // Keeps the connection open and silent for the set time, or until the server stops.
        Sleep(fault.holdMs);
        return true;
    }
    // The length prefix is correct for the five letters, so a client reads a complete frame and
    // has to notice that the content is no packet.
    if (faulty && fault.fault == Fault::kGarbage) return SendAll(fd, "00000005hello");
    // A refusal replaces the handler's answer. A wrong-key fault matches none of these branches,
    // so the normal reply is built and then spoiled in EncodeReply.
    if (faulty && fault.fault == Fault::kRefuse) {
        reply.rspCode = fault.rspCode;
        reply.rspMsg = fault.rspMsg;
    } else if (handler) {
        reply = handler(request);
    } else if (request.code == "8006") {
        reply = DefaultAuth(request);
    } else if (request.code == "8001") {
        reply = DefaultLogin(request);
    } else {
        reply.rspCode = "EXC99999";
        reply.rspMsg = "未知交易";
    }
    PushList pushes;
    // Requests that met a fault book and cancel nothing, even when a reply still goes out. The
    // reports are only collected here: Push locks mutex_ itself and so must run after this block.
    if (!faulty && reply.rspCode == "00000000") {
        std::lock_guard<std::mutex> lock(mutex_);
        if (orderPushes_.enabled && MarketOf(request.code)) AcceptOrder(request, &reply, &pushes);
        if (orderPushes_.enabled && request.code == "4061") AcceptCancel(request, &pushes);
    }
    bool sent =
        SendAll(fd, EncodeReply(port, request, reply, faulty && fault.fault == Fault::kWrongKey));
    // The reports follow the reply, as the exchange's come after the server accepted.
    for (const auto& [name, params] : pushes) Push(name, params);
    return sent;
}

// Books an accepted order and queues its reports; runs with mutex_ held and needs a code that
// MarketOf knows. With 5 lots ordered and matchLots 3 it queues an order report o with 5
// remaining, a match of 3 and an order report p with 2 remaining. With matchLots 5 or more the
// last status is c.
void TradeServer::AcceptOrder(const Request& request, Reply* reply, PushList* pushes) {
    const Market& m = *MarketOf(request.code);
    BookedOrder o;
    o.code = request.code;
    // A handler may choose the local number itself. Otherwise one is made and added to the reply,
    // so that the client can link the reports to its order and cancel by that number.
    for (const auto& [k, v] : reply->params)
        if (k == "local_order_no") o.localNo = v;
    if (o.localNo.empty()) {
        o.localNo = Numbered('L', ++localSerial_);
        reply->Add("local_order_no", o.localNo);
    }
    o.orderNo = Numbered('E', ++orderSerial_);
    o.instId = request.Param("prod_code");
    o.bs = request.Param("bs");
    o.offset = request.Param("offset_flag");
    o.orderType = request.Param("order_type");
    o.clientId = request.Param("acct_no");
    o.price = request.Param("entr_price");
    // A missing or non-numeric amount becomes 0; such an order gets its first report but no match,
    // and cannot be cancelled.
    o.amount = o.remain = std::atoi(request.Param("entr_amount").c_str());

    const std::string localKey = m.application ? "localOrderID" : "localOrderNo";
    // Reads o by reference at each call, so the second report carries the remaining amount after
    // the match.
    auto report = [&](const std::string& status) {
        Params p = {{"orderNo", o.orderNo},
                    {localKey, o.localNo},
                    {"instID", o.instId},
                    {"amount", std::to_string(o.amount)},
                    {"remainAmount", std::to_string(o.remain)},
                    {"status", status},
                    {"applyTime", NowText("%H%M%S")},
                    {"orderType", o.orderType},
                    {"buyOrSell", o.bs},
                    {"clientID", o.clientId},
                    {"memberID", "M01"},
                    {"applyDate", NowText("%Y%m%d")}};
        if (!m.application) p.emplace_back("price", o.price);
        // Compared as std::string because == on two char pointers would compare addresses. The
        // order record spells this key offSetFlag and the match record offsetFlag; the two are
        // separate names on the wire.
        if (std::string(m.order) == "onRecvRtnDeferOrder") p.emplace_back("offSetFlag", o.offset);
        pushes->emplace_back(m.order, p);
    };
    report("o");
    const int lots = std::min(orderPushes_.matchLots, o.amount);
    if (lots > 0) {
        Params p = {{"matchNo", Numbered('M', ++matchSerial_)},
                    {"orderNo", o.orderNo},
                    {m.application ? "LocalOrderNo" : "localOrderNo", o.localNo},
                    {"instID", o.instId},
                    {"volume", std::to_string(lots)},
                    {"buyOrSell", o.bs},
                    {"matchDate", NowText("%Y%m%d")},
                    {"matchTime", NowText("%H%M%S")},
                    {"clientID", o.clientId},
                    {"memberID", "M01"}};
        if (m.application) {
            p.emplace_back("middleFlag", m.middleFlag);
        } else {
            p.emplace_back("price", o.price);
        }
        if (std::string(m.match) == "onRecvRtnDeferMatch") p.emplace_back("offsetFlag", o.offset);
        pushes->emplace_back(m.match, p);
        o.remain -= lots;
        BookDeal(o, lots);
        report(o.remain == 0 ? "c" : "p");
    }
    // Stored last, so the booked copy has the remaining amount that AcceptCancel checks.
    booked_.push_back(o);
}

// Queues a cancel report for the booked order with this local number; runs with mutex_ held. An
// unknown number, or an order with nothing remaining, queues nothing, and the reply is not
// affected. The report gives the amount that was still open, so it is built before that is set to
// zero.
void TradeServer::AcceptCancel(const Request& request, PushList* pushes) {
    const std::string key = request.Param("cancel_order_no");
    for (BookedOrder& o : booked_) {
        if (o.localNo != key || o.remain <= 0) continue;
        const Market& m = *MarketOf(o.code);
        pushes->emplace_back(m.cancel,
                             Params{{"orderNo", o.orderNo},
                                    {m.application ? "localOrderID" : "localOrderNo", o.localNo},
                                    {"instID", o.instId},
                                    {"amount", std::to_string(o.amount)},
                                    {"remainAmount", std::to_string(o.remain)},
                                    {"price", o.price},
                                    {"buyOrSell", o.bs},
                                    {"offSetFlag", o.offset}});
        o.remain = 0;  // cancelled: a second cancel reports nothing
        return;
    }
}

// Looks for a fault set for this code, then for one set for "*". A positive count is used up by
// one per request and the fault goes at zero: with times 2, two requests are hit and the third is
// not. A count of zero or less lasts until ClearFaults or a new setting.
bool TradeServer::TakeFault(const std::string& code, FaultDesc* fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& key : {code, std::string("*")}) {
        auto it = faults_.find(key);
        if (it == faults_.end()) continue;
        *fault = it->second;
        if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
        return true;
    }
    return false;
}

// Builds the reply from the request's own 84-byte header, so serial and user come back unchanged,
// then wraps it in the port's form. It locks mutex_ briefly to read that form, so the caller must
// not hold it.
std::string TradeServer::EncodeReply(Port port, const Request& request, const Reply& reply,
                                     bool wrongKey) const {
    Params body;
    body.emplace_back("rsp_msg", reply.rspMsg);
    for (const auto& p : reply.params) body.push_back(p);
    std::string packet = request.plain.substr(0, 84);
    packet += Body(body);
    std::string len = Length(packet.size() - 8);
    // The copied header still has the request's length; it is replaced once the new body is known.
    // The count leaves out the eight digits themselves.
    std::memcpy(packet.data(), len.data(), 8);
    packet[21] = '2';  // a reply
    std::string code = reply.rspCode.substr(0, 10);
    // All ten bytes are written, with NUL after a short code, so nothing of the request remains
    // there.
    for (size_t i = 0; i < 10; ++i) packet[55 + i] = i < code.size() ? code[i] : '\0';

    // 24 characters, the key length Des3 requires, so encryption succeeds and the fault shows only
    // when the client decrypts.
    const std::string wrong = "000000000000000000000000";
    if (port == Port::kAuth) {
        EVP_PKEY* key = LoadCertKey(keys_.clientCertPem);
        std::string cipher;
        // Encrypted for the client's certificate without the length prefix, mirroring how the
        // request arrived. This port returns here, so the form set by SetReplyForm has no effect
        // on it.
        Rsa(true, key, packet.substr(8), 100, &cipher);
        EVP_PKEY_free(key);
        if (wrongKey && !cipher.empty()) cipher[cipher.size() / 2] ^= 0x5A;
        return Length(cipher.size()) + cipher;
    }
    ReplyForm form;
    std::string sid;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        form = forms_[static_cast<int>(port)];
        sid = port == Port::kRisk ? keys_.riskSessionId : sessionId_;
    }
    std::string out;
    switch (form) {
        case ReplyForm::kPlain:
            // A plain reply has no encryption to spoil, so the client gets a frame that is no
            // packet instead.
            if (wrongKey) return "00000005hello";
            return packet;
        case ReplyForm::kGzip: {
            std::string gz = Gzip(packet);
            if (wrongKey) gz[gz.size() / 2] ^= 0x5A;
            // The first byte names the form: 1 for gzip, 2 or 3 for the two reply keys. What is
            // compressed or encrypted is the whole packet, its own length prefix included, and an
            // outer length goes in front.
            out = std::string(1, '\x01') + gz;
            break;
        }
        case ReplyForm::kDesKeyA:
        case ReplyForm::kDesKeyB: {
            bool a = form == ReplyForm::kDesKeyA;
            std::string key = port == Port::kRisk ? (a ? keys_.riskReplyKey : keys_.desKey)
                                                  : (a ? keys_.replyKeyA : keys_.replyKeyB);
            std::string cipher;
            Des3(true, wrongKey ? wrong : key, keys_.desIv, packet, &cipher);
            out = std::string(1, a ? '\x02' : '\x03') + sid + cipher;
            break;
        }
    }
    return Length(out.size()) + out;
}

// With a user set, DefaultAuth compares both values exactly as the client sends them. An empty
// user id turns the check off.
void TradeServer::SetAccount(const std::string& userId, const std::string& passwordDigest) {
    std::lock_guard<std::mutex> lock(mutex_);
    accountUser_ = userId;
    accountDigest_ = passwordDigest;
}

// Answers authentication with the session and the server addresses. It holds mutex_ throughout and
// so reads sessionId_ directly; calling sessionId() would lock the same mutex twice.
Reply TradeServer::DefaultAuth(const Request& request) const {
    Reply reply;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!accountUser_.empty() && (request.Param("user_id") != accountUser_ ||
                                  request.Param("user_pwd") != accountDigest_)) {
        reply.rspCode = "EXC00010";
        reply.rspMsg = "用户名或密码错误";
        return reply;
    }
    // A copy, so serverList_ stays as it was set. When it is empty, one row pointing at this
    // server's own ports stands in; the first row also fills the single address fields of the
    // reply.
    std::vector<Row> rows = serverList_;
    if (rows.empty()) {
        Row own;
        own["server_name"] = "测试主站";
        own["server_code"] = "S01";
        own["trans_ip"] = own["query_ip"] = own["risk_trans_ip"] = own["broadcast_ip"] =
            own["risk_broadcast_ip"] = "127.0.0.1";
        own["trans_port"] = std::to_string(ports_[1]);
        own["query_port"] = std::to_string(ports_[2]);
        own["risk_trans_port"] = std::to_string(ports_[3]);
        own["broadcast_port"] = std::to_string(ports_[4]);
        own["risk_broadcast_port"] = std::to_string(ports_[4]);
        rows.push_back(own);
    }
    reply.rspMsg = "认证成功";
    reply.Add("oper_flag", "1")
        .Add("session_id", sessionId_)
        .Add("session_key", sessionKey_)
        .Add("server_code", rows[0]["server_code"])
        .Add("server_name", rows[0]["server_name"])
        .Add("trans_ip", rows[0]["trans_ip"])
        .Add("trans_port", rows[0]["trans_port"])
        .Add("query_ip", rows[0]["query_ip"])
        .Add("query_port", rows[0]["query_port"])
        .Add("broadcast_ip", rows[0]["broadcast_ip"])
        .Add("broadcast_port", rows[0]["broadcast_port"])
        .Add("risk_trans_ip", rows[0]["risk_trans_ip"])
        .Add("risk_trans_port", rows[0]["risk_trans_port"])
        .Add("htm_server_list", TableText(rows))
        .Add("htm_more_login_list", "");
    (void)request;
    return reply;
}

// Registers plain replies through On, so it replaces handlers set earlier for these codes, and a
// later On for one of them replaces the answer given here.
void TradeServer::AnswerDemoTransactions() {
    for (const char* code : {"1001", "1002", "1003", "1004", "1005", "2021", "2022", "2040",
                             "3099", "8002", "9030"})
        On(code, [](const Request&) { return Reply(); });
    On("1020", [](const Request& request) {
        Reply reply;
        if (request.Param("qry_cust_info") == "1") reply.Add("c_cust_abbr", "测试客户");
        return reply;
    });
}

void TradeServer::SetServerPreOrders(bool on) { serverPreOrders_.store(on); }

// Both dates change under one lock, and TradingDates reads them the same way, so a login never
// mixes an old date with a new one.
void TradeServer::SetTradingDate(const std::string& date, const std::string& previous) {
    std::lock_guard<std::mutex> lock(mutex_);
    tradingDate_ = date;
    previousTradingDate_ = previous;
}

std::pair<std::string, std::string> TradeServer::TradingDates() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {tradingDate_, previousTradingDate_};
}

// Accepts a login only with the current session id. Unlike DefaultAuth it takes no lock itself,
// because sessionId and TradingDates each lock mutex_.
Reply TradeServer::DefaultLogin(const Request& request) const {
    Reply reply;
    std::string sid = sessionId();
    if (request.Param("session_id") != sid) {
        reply.rspCode = "EXC00002";
        reply.rspMsg = "会话无效";
        return reply;
    }
    reply.rspMsg = "登录成功";
    const std::pair<std::string, std::string> dates = TradingDates();
    reply.Add("oper_flag", "1")
        .Add("user_id", request.Param("user_id"))
        .Add("user_name", "测试客户")
        .Add("member_id", "M01")
        .Add("branch_id", "B0001")
        .Add("branch_name", "测试营业部")
        .Add("acct_type", "1")
        .Add("exch_date", dates.first)
        .Add("last_exch_date", dates.second)
        .Add("sys_date", dates.first)
        .Add("version", "1.0.0")
        .Add("m_sys_stat", "2")
        .Add("need_change_pwd", "0")
        .Add("need_change_email", "0")
        .Add("no_affirm_rpt_num", "0")
        .Add("auto_entry_menu_id", serverPreOrders_.load() ? kServerPreOrderMenu : "")
        .Add("alm_menu_info", ListText({{"M030000", "出入金"}}));
    return reply;
}

// Replaces any handler for the code and takes precedence over the built-in authentication and
// login. Handlers run on the connection's thread, so several may run at once.
void TradeServer::On(const std::string& code, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_[code] = std::move(handler);
}

// The push port is ignored, as its frames are always written plain by PushFrame.
void TradeServer::SetReplyForm(Port port, ReplyForm form) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (port != Port::kPush) forms_[static_cast<int>(port)] = form;
}

// Replaces an earlier fault for the same code, its remaining count included. The code "*" applies
// to requests that have no fault of their own.
void TradeServer::InjectFault(const std::string& code, FaultDesc fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[code] = fault;
}

void TradeServer::ClearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

std::string TradeServer::sessionId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessionId_;
}

std::string TradeServer::sessionKey() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessionKey_;
}

// Setting another session while a client is connected makes its next login fail if it still sends
// the old id.
void TradeServer::SetSession(const std::string& sessionId, const std::string& sessionKey) {
    std::lock_guard<std::mutex> lock(mutex_);
    sessionId_ = sessionId;
    sessionKey_ = sessionKey;
}

// Makes a row for SetServerList that leads back to this server. Call it after Start, which is when
// the ports are chosen.
Row TradeServer::OwnServerRow(const std::string& name) const {
    Row row;
    row["server_name"] = name;
    row["trans_ip"] = row["query_ip"] = row["risk_trans_ip"] = row["broadcast_ip"] = "127.0.0.1";
    row["trans_port"] = std::to_string(ports_[1]);
    row["query_port"] = std::to_string(ports_[2]);
    row["risk_trans_port"] = std::to_string(ports_[3]);
    row["broadcast_port"] = std::to_string(ports_[4]);
    return row;
}

void TradeServer::SetServerList(std::vector<Row> rows) {
    std::lock_guard<std::mutex> lock(mutex_);
    serverList_ = std::move(rows);
}

std::vector<Request> TradeServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<Request> TradeServer::RequestsOf(const std::string& code) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Request> out;
    for (const Request& r : requests_)
        if (r.code == code) out.push_back(r);
    return out;
}

// Counts everything recorded since the last ClearRequests, not just new arrivals, so it returns at
// once if enough are already there. Returns false on timeout.
bool TradeServer::WaitForRequests(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return requests_.size() >= count; });
}

bool TradeServer::WaitForRequestsOf(const std::string& code, size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // changed_ also signals other requests and push traffic, so the matching requests are counted
    // afresh at each wake-up.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        size_t seen = 0;
        for (const Request& r : requests_)
            if (r.code == code) ++seen;
        return seen >= count;
    });
}

void TradeServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

// ---- push side ----------------------------------------------------------------------------

void TradeServer::ServePush(std::shared_ptr<PushConn> conn) {
    while (!stop_) {
        std::string head;
        std::string rest;
        size_t length = 0;
        // Long connection: wait as long as it takes, but notice a stop.
        pollfd p = {conn->fd, POLLIN, 0};
        int rc = ::poll(&p, 1, 50);
        if (rc < 0) break;
        if (rc == 0) continue;
        // The wait before a frame is unlimited, but once one has begun each part must arrive
        // within five seconds. Zero length is refused so that the type letter can be read.
        if (!RecvExact(conn->fd, 8, &head, 5000, stop_) || !ParseLength(head, &length) ||
            length == 0 || length > (1u << 20) ||
            !RecvExact(conn->fd, length, &rest, 5000, stop_) || rest[0] != 'B') {
            break;
        }
        PushMessage message;
        if (!ParseBody(rest.substr(1), &message.params)) break;
        message.apiName = message.Param("ApiName");
        // A login is recognised by having no ApiName but a user_key.
        bool login = message.apiName.empty() && !message.Param("user_key").empty();
        std::string loginCode;
        bool answer;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pushReceived_.push_back(message);
            // Listed for pushes before the login is counted, so that a test that saw the login
            // can push at once.
            if (login) conn->loggedIn = true;
            if (login) ++pushLogins_;
            loginCode = pushLoginCode_;
            answer = answerHeartbeat_;
        }
        changed_.notify_all();
        if (login) {
            conn->Write(PushFrame({{"ApiName", "RspLogin"},
                                   {"RspCode", loginCode},
                                   {"RspMsg", loginCode == "0000" ? "认证成功" : "认证失败"}}));
        } else if (message.apiName == "ConnectTest" && answer) {
            conn->Write(PushFrame({{"ApiName", "ConnectTestRsp"}}));
        }
    }
    // mutex_ comes before writeMutex, the order used wherever both are held; the reverse order
    // somewhere could deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    {
        std::lock_guard<std::mutex> w(conn->writeMutex);
        ::close(conn->fd);
        conn->fd = -1;
    }
    for (auto it = pushConns_.begin(); it != pushConns_.end(); ++it) {
        if (*it == conn) {
            pushConns_.erase(it);
            break;
        }
    }
    changed_.notify_all();
}

// Changes only the answer: the connection is still marked logged in and counted by
// WaitForPushLogins whatever the code.
void TradeServer::SetPushLoginCode(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex_);
    pushLoginCode_ = code;
}

void TradeServer::SetAnswerHeartbeat(bool answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answerHeartbeat_ = answer;
}

bool TradeServer::WaitForPushLogins(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return pushLogins_ >= count; });
}

std::vector<PushMessage> TradeServer::PushReceived() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushReceived_;
}

size_t TradeServer::CountPushReceived(const std::string& apiName) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    // Adds one for each match. Logins are recorded with an empty name, so an empty apiName counts
    // them.
    for (const auto& m : pushReceived_) n += m.apiName == apiName;
    return n;
}

bool TradeServer::WaitForPushReceived(const std::string& apiName, size_t count,
                                      int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        size_t n = 0;
        for (const auto& m : pushReceived_) n += m.apiName == apiName;
        return n >= count;
    });
}

// Includes connections that have not logged in yet.
size_t TradeServer::PushConnections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushConns_.size();
}

// Sends to the logged-in connections and returns how many took the whole frame. The list is copied
// so that a slow client does not hold up mutex_; the shared pointers keep a connection alive if it
// ends meanwhile.
size_t TradeServer::Push(const std::string& apiName, const Params& params) {
    Params all = {{"ApiName", apiName}};
    all.insert(all.end(), params.begin(), params.end());
    std::string frame = PushFrame(all);
    std::vector<std::shared_ptr<PushConn>> conns;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        conns = pushConns_;
    }
    size_t n = 0;
    for (auto& c : conns) n += c->loggedIn && c->Write(frame);
    return n;
}

size_t TradeServer::PushQuotation(const std::string& apiName, const std::string& instId,
                                  const std::vector<std::pair<int, uint64_t>>& fields) {
    // Base64 padding signs need no escaping here, as a value may contain '='.
    return Push(apiName, {{"instID", instId}, {"sZipBuff", CompactQuotation(fields)}});
}

void TradeServer::SendConnectTest() {
    std::string frame = PushFrame({{"ApiName", "ConnectTest"}});
    std::lock_guard<std::mutex> lock(mutex_);
    // Goes to every listed connection, logged in or not, unlike Push.
    for (auto& c : pushConns_) c->Write(frame);
}

// Applies to requests handled from now on; orders already booked keep their state.
void TradeServer::SetOrderPushes(OrderPushes pushes) {
    std::lock_guard<std::mutex> lock(mutex_);
    orderPushes_ = pushes;
}

void TradeServer::DropPushConnections() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& c : pushConns_) {
        std::lock_guard<std::mutex> w(c->writeMutex);
        // Shut down but not closed: ServePush sees the end of the stream, then closes and unlists
        // the connection itself. PushConnections may therefore still count it for a moment after
        // this returns.
        if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
    }
}

}  // namespace trade_server
