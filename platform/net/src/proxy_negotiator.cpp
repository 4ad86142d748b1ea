/*
 * Builds the requests of the SOCKS and HTTP CONNECT handshakes and judges the proxy's answers from
 * the bytes gathered in `answer_`. Start stores the request, picks the phase and returns the first
 * bytes to send. Feed then appends what arrives and either waits, moves on to the next question,
 * or ends through Refuse or Grant. Bytes not yet judged stay in `answer_`, which is why an answer
 * may come in any split. Start must be called before Feed, and calling it again begins a new
 * negotiation.
 */
#include "net/proxy_negotiator.h"

#include <algorithm>

#include "base/base64.h"
#include "base/text.h"
#include "net/address.h"

namespace net {

namespace {

constexpr uint8_t kSocks4Version = 4;
constexpr uint8_t kSocks4Connect = 1;
constexpr uint8_t kSocks4Granted = 90;
constexpr size_t kSocks4ReplySize = 8;  // version, status, port, address
// 0.0.0.1 as the address: the proxy resolves the name that follows the user id.
constexpr uint32_t kSocks4ByName = 0x01000000;

constexpr uint8_t kSocks5Version = 5;
constexpr uint8_t kSocks5Succeeded = 0;
constexpr uint8_t kSocks5NoAuthentication = 0;
constexpr uint8_t kSocks5UserPassword = 2;
constexpr uint8_t kSocks5AuthVersion = 1;
constexpr uint8_t kSocks5AuthSucceeded = 0;
constexpr uint8_t kSocks5Connect = 1;
constexpr size_t kSocks5ChoiceSize = 2;     // version, method
constexpr size_t kSocks5AuthReplySize = 2;  // version, status
// The connect reply: version, status, reserved, address type, the bound address, port.
constexpr size_t kSocks5ReplyHeadSize = 4;
constexpr size_t kSocks5PortSize = 2;
enum Socks5AddressType : uint8_t {
    kSocks5Ipv4 = 1,
    kSocks5DomainName = 3,  // a length byte, then the name
    kSocks5Ipv6 = 4,
};
constexpr size_t kIpv4Size = 4;
constexpr size_t kIpv6Size = 16;
// SOCKS5 writes the length of a name, user or password in a single byte.
constexpr size_t kMaxSocks5Field = 255;

constexpr std::string_view kHttpHeadEnd = "\r\n\r\n";
constexpr std::string_view kHttpGrantedText = "Connection established";

// "a.b.c.d" written with digits and exactly three dots that also parses as an address.
bool NumericAddress(std::string_view host, uint32_t* address) {
    // `address` is written only when the result is true.
    if (host.empty() || std::count(host.begin(), host.end(), '.') != 3) return false;
    for (char c : host) {
        if (c != '.' && (c < '0' || c > '9')) return false;
    }
    return ParseIpv4(host, address);
}

void PutPort(ProxyBytes* b, uint16_t port) {
    // High byte first: port 1080 (0x0438) is written as 04 38.
    b->push_back(static_cast<uint8_t>(port >> 8));
    b->push_back(static_cast<uint8_t>(port));
}

void PutAddress(ProxyBytes* b, uint32_t networkOrder) {
    // Network order in memory: the first byte of "a.b.c.d" is the lowest byte of the value.
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(networkOrder >> (8 * i)));
}

void Append(ProxyBytes* b, std::string_view text) { b->insert(b->end(), text.begin(), text.end()); }

// Cuts a field to 255 bytes so that the length byte in front matches what follows; a size of 300
// would wrap to 44 and shift everything after it.
std::string_view Field(std::string_view text) {
    return text.substr(0, std::min(text.size(), kMaxSocks5Field));
}

}  // namespace

ProxyBytes Socks4Request(ProxyProtocol protocol, std::string_view userId, std::string_view host,
                         uint16_t port) {
    ProxyBytes b = {kSocks4Version, kSocks4Connect};
    PutPort(&b, port);
    uint32_t address = 0;
    bool byName;
    if (protocol == ProxyProtocol::kSocks4A) {
        // The system resolver may block here when `host` is a name. An address it finds is sent
        // alone; the name is added only when the lookup fails.
        byName = ResolveIpv4(host, &address) != 0;
        userId = {};
    } else {
        byName = !NumericAddress(host, &address);
    }
    if (byName) address = kSocks4ByName;
    PutAddress(&b, address);
    Append(&b, userId);
    b.push_back(0);
    if (byName) {
        Append(&b, host);
        b.push_back(0);
    }
    return b;
}

ProxyBytes Socks5Greeting(bool credentials) {
    // After the version come the number of methods and the methods. With credentials, no
    // authentication is offered as well, so the proxy may choose either and Feed has to handle
    // both.
    return credentials ? ProxyBytes{kSocks5Version, 2, kSocks5UserPassword, kSocks5NoAuthentication}
                       : ProxyBytes{kSocks5Version, 1, kSocks5NoAuthentication};
}

// The order is version, user length, user, password length, password: "ab" and "xyz" give 01 02 61
// 62 03 78 79 7A.
ProxyBytes Socks5AuthRequest(std::string_view user, std::string_view password) {
    user = Field(user);
    password = Field(password);
    ProxyBytes b = {kSocks5AuthVersion, static_cast<uint8_t>(user.size())};
    Append(&b, user);
    b.push_back(static_cast<uint8_t>(password.size()));
    Append(&b, password);
    return b;
}

ProxyBytes Socks5ConnectRequest(std::string_view host, uint16_t port) {
    // The third byte is reserved and stays 0.
    ProxyBytes b = {kSocks5Version, kSocks5Connect, 0};
    uint32_t address = 0;
    if (NumericAddress(host, &address)) {
        b.push_back(kSocks5Ipv4);
        PutAddress(&b, address);
    } else {
        // The name is left for the proxy to resolve. "a.bc" with port 443 ends the request with 03
        // 04 61 2E 62 63 01 BB: type, length, name, port.
        const std::string_view name = Field(host);
        b.push_back(kSocks5DomainName);
        b.push_back(static_cast<uint8_t>(name.size()));
        Append(&b, name);
    }
    PutPort(&b, port);
    return b;
}

std::string HttpConnectRequest(const ProxyRequest& request) {
    const std::string target = request.targetHost + ":" + std::to_string(request.targetPort);
    const std::string basic =
        request.credentials ? base::Base64Encode(request.user + ":" + request.password) : "";
    switch (request.httpForm) {
        case HttpConnectForm::kKeepAlive10: {
            std::string text = "CONNECT " + target + " HTTP/1.0\r\nHost: " + target + "\r\n";
            text += "Proxy-Connection: Keep-Alive\r\n";
            if (request.credentials) text += "Proxy-Authorization: Basic " + basic + "\r\n";
            // The blank line ends the head; without it the proxy would keep waiting for more
            // header lines.
            return text + "\r\n";
        }
        case HttpConnectForm::kPlain11: {
            std::string text = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
            if (request.credentials) {
                text += "Authorization: Basic " + basic + "\r\n";
                text += "Proxy-Authorization: Basic " + basic + "\r\n";
            }
            return text + "\r\n";
        }
    }
    return {};
}

ProxyNegotiator::Step ProxyNegotiator::Start(ProxyRequest request) {
    request_ = std::move(request);
    // Bytes left from an earlier negotiation would otherwise be taken as the answer to this one.
    answer_.clear();
    Step step;
    switch (request_.protocol) {
        case ProxyProtocol::kSocks4:
        case ProxyProtocol::kSocks4A:
            phase_ = Phase::kSocks4;
            step.send = Socks4Request(request_.protocol, request_.user, request_.targetHost,
                                      request_.targetPort);
            return step;
        case ProxyProtocol::kHttpConnect: {
            phase_ = Phase::kHttp;
            const std::string text = HttpConnectRequest(request_);
            step.send.assign(text.begin(), text.end());
            return step;
        }
        case ProxyProtocol::kSocks5:
            phase_ = Phase::kSocks5Greeting;
            step.send = Socks5Greeting(request_.credentials);
            return step;
    }
    // Reached only when the protocol holds a value outside the enumeration.
    return Refuse(ProxyRefusal::kUnknownProtocol);
}

ProxyNegotiator::Step ProxyNegotiator::Refuse(ProxyRefusal why, int code) {
    Step step;
    step.outcome = Outcome::kRefused;
    step.refusal = why;
    step.code = code;
    step.answer = std::move(answer_);
    phase_ = Phase::kDone;
    // A moved-from vector is valid but its content is not specified, hence the explicit clear.
    answer_.clear();
    return step;
}

// `consumed` is the length of the proxy's reply and must not exceed what is in answer_; the
// callers check this first. Bytes beyond it already come from the server: with 11 bytes received
// and a SOCKS4 reply of 8, `leftover` holds 3.
ProxyNegotiator::Step ProxyNegotiator::Grant(size_t consumed) {
    Step step;
    step.outcome = Outcome::kGranted;
    step.leftover.assign(answer_.begin() + static_cast<ptrdiff_t>(consumed), answer_.end());
    phase_ = Phase::kDone;
    answer_.clear();
    return step;
}

// The caller must already have removed the judged answer and set the new phase, because Feed is
// entered again without new bytes and goes by both.
ProxyNegotiator::Step ProxyNegotiator::Next(Step asked) {
    // A proxy does not speak before it is asked; bytes that came early are its next answer.
    if (answer_.empty()) return asked;
    Step next = Feed(nullptr, 0);
    // The earlier question goes in front, so requests leave in protocol order. If the answers to
    // the greeting and to the user and password come in one piece, the step carries the
    // user/password request followed by the connect request.
    next.send.insert(next.send.begin(), asked.send.begin(), asked.send.end());
    return next;
}

// An IPv4 reply takes 4 + 4 + 2 = 10 bytes and an IPv6 one 22; a bound name of 9 bytes makes 4 +
// (1 + 9) + 2 = 16.
size_t ProxyNegotiator::Socks5ReplySize() const {
    size_t address;
    switch (answer_[3]) {
        case kSocks5Ipv4:
            address = kIpv4Size;
            break;
        case kSocks5DomainName:
            // Reads the fifth byte, so Feed makes sure that five bytes are there before it asks
            // for the size.
            address = 1 + answer_[kSocks5ReplyHeadSize];
            break;
        case kSocks5Ipv6:
            address = kIpv6Size;
            break;
        default:
            return 0;
    }
    return kSocks5ReplyHeadSize + address + kSocks5PortSize;
}

ProxyNegotiator::Step ProxyNegotiator::FeedHttp() {
    const std::string_view text(reinterpret_cast<const char*>(answer_.data()), answer_.size());
    const size_t end = text.find(kHttpHeadEnd);
    switch (request_.httpForm) {
        case HttpConnectForm::kKeepAlive10: {
            // An empty step means waiting, as kWaiting is the default outcome.
            if (end == std::string_view::npos && answer_.size() < kLongHttpAnswer) return {};
            // The 4 covers the blank line's marker. If the head never ended, all that came counts
            // as head and a grant leaves nothing over.
            const size_t head = end == std::string_view::npos ? answer_.size() : end + 4;
            // The text must follow the status line's start, never open the answer.
            if (text.substr(0, head).find(kHttpGrantedText, 1) == std::string_view::npos)
                return Refuse(ProxyRefusal::kRefused);
            return Grant(head);
        }
        case HttpConnectForm::kPlain11: {
            if (end == std::string_view::npos) {
                // Only a head that is still unfinished counts against the limit; a longer answer
                // whose head has ended is judged as usual.
                if (answer_.size() > kShortHttpAnswer) return Refuse(ProxyRefusal::kAnswerTooLong);
                return {};
            }
            // "HTTP/1.x 200 ..." opens the tunnel; anything else is the proxy's refusal.
            const std::string_view status = text.substr(0, text.find("\r\n"));
            // In "HTTP/1.1 200 OK" the first blank is at index 8, so the three characters from
            // index 9 are the status code.
            const size_t blank = status.find(' ');
            if (!status.starts_with("HTTP/") || blank == std::string_view::npos ||
                status.substr(blank + 1, 3) != "200")
                return Refuse(ProxyRefusal::kRefused);
            return Grant(end + 4);
        }
    }
    return Refuse(ProxyRefusal::kUnknownProtocol);
}

ProxyNegotiator::Step ProxyNegotiator::Feed(const uint8_t* data, size_t length) {
    // Next passes null and 0 to have the bytes already held judged under the new phase.
    if (data && length) answer_.insert(answer_.end(), data, data + length);
    Step waiting;
    switch (phase_) {
        case Phase::kSocks4:
            // The second byte settles a refusal, so it is reported without waiting for the other
            // six.
            if (answer_.size() >= 2 && answer_[1] != kSocks4Granted)
                return Refuse(ProxyRefusal::kRefused, answer_[1]);
            if (answer_.size() < kSocks4ReplySize) return waiting;
            return Grant(kSocks4ReplySize);

        case Phase::kSocks5Greeting: {
            if (answer_.size() < kSocks5ChoiceSize) return waiting;
            if (answer_[0] != kSocks5Version) return Refuse(ProxyRefusal::kNotSocks5);
            const uint8_t method = answer_[1];
            // User/password counts only if the greeting offered it; a proxy that picks it unasked
            // is refused.
            const bool auth = method == kSocks5UserPassword && request_.credentials;
            if (method != kSocks5NoAuthentication && !auth)
                return Refuse(ProxyRefusal::kNoAcceptableMethod, method);
            // The judged bytes go first, so that answer_ begins with the reply to the next
            // question.
            answer_.erase(answer_.begin(), answer_.begin() + kSocks5ChoiceSize);
            if (auth) {
                waiting.send = Socks5AuthRequest(request_.user, request_.password);
                phase_ = Phase::kSocks5Auth;
            } else {
                waiting.send = Socks5ConnectRequest(request_.targetHost, request_.targetPort);
                phase_ = Phase::kSocks5Connect;
            }
            return Next(std::move(waiting));
        }

        case Phase::kSocks5Auth:
            if (answer_.size() < kSocks5AuthReplySize) return waiting;
            if (answer_[1] != kSocks5AuthSucceeded)
                return Refuse(ProxyRefusal::kAuthenticationRefused, answer_[1]);
            answer_.erase(answer_.begin(), answer_.begin() + kSocks5AuthReplySize);
            waiting.send = Socks5ConnectRequest(request_.targetHost, request_.targetPort);
            phase_ = Phase::kSocks5Connect;
            return Next(std::move(waiting));

        case Phase::kSocks5Connect: {
            // Each byte is judged as soon as it is there, so a refusal is reported even when the
            // proxy closes right after its status byte.
            if (answer_.size() >= 1 && answer_[0] != kSocks5Version)
                return Refuse(ProxyRefusal::kNotSocks5);
            if (answer_.size() >= 2 && answer_[1] != kSocks5Succeeded)
                return Refuse(ProxyRefusal::kRefused, answer_[1]);
            // The head and the first byte of the address (a name's length) decide the size.
            if (answer_.size() < kSocks5ReplyHeadSize + 1) return waiting;
            const size_t total = Socks5ReplySize();
            if (total == 0) return Refuse(ProxyRefusal::kUnknownAddressType, answer_[3]);
            // The bound address itself is not used, but it must have arrived in full, or its tail
            // would later pass for the server's first bytes.
            if (answer_.size() < total) return waiting;
            return Grant(total);
        }

        case Phase::kHttp:
            return FeedHttp();

        // Before Start and after a final outcome the bytes are kept but not judged, and the step
        // says waiting.
        case Phase::kIdle:
        case Phase::kDone:
            break;
    }
    return waiting;
}

}  // namespace net
