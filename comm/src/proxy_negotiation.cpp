#include "comm/proxy_negotiation.h"

#include <algorithm>
#include <cstring>

#include "base/environment.h"
#include "base/text.h"
#include "comm/base64_coding.h"
#include "net/address.h"

namespace comm {

namespace {

constexpr uint8_t kSocks4Granted = 90;
constexpr size_t kSocks4ReplySize = 8;  // version, status, port, address

constexpr uint8_t kSocks5Version = 5;
constexpr uint8_t kSocks5Succeeded = 0;
constexpr uint8_t kSocks5NoAuthentication = 0;
constexpr uint8_t kSocks5UserPassword = 2;
constexpr uint8_t kSocks5AuthVersion = 1;
constexpr uint8_t kSocks5AuthSucceeded = 0;
constexpr uint8_t kSocks5Connect = 1;
constexpr size_t kSocks5ChoiceSize = 2;      // version, method
constexpr size_t kSocks5AuthReplySize = 2;   // version, status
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
constexpr size_t kMaxSocks5Field = 255;
// An HTTP proxy's answer head is judged once complete; a proxy that sends more without ending it
// is judged on what came.
constexpr size_t kMaxHttpAnswer = 65536;

// "a.b.c.d" written with digits and exactly three dots that also parses as an address.
bool NumericAddress(std::string_view host, uint32_t* address) {
    if (host.empty() || std::count(host.begin(), host.end(), '.') != 3) return false;
    for (char c : host) {
        if (c != '.' && (c < '0' || c > '9')) return false;
    }
    return net::ParseIpv4(host, address);
}

void PutPort(Bytes* b, uint16_t port) {
    b->push_back(static_cast<uint8_t>(port >> 8));
    b->push_back(static_cast<uint8_t>(port));
}

void PutAddress(Bytes* b, uint32_t networkOrder) {
    // Network order in memory: the first byte of "a.b.c.d" is the lowest byte of the value.
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(networkOrder >> (8 * i)));
}

void Append(Bytes* b, std::string_view text) { b->insert(b->end(), text.begin(), text.end()); }

}  // namespace

Bytes Socks4Request(ProxyType type, std::string_view userId, std::string_view serverAddress,
                    uint16_t serverPort) {
    Bytes b = {4, 1};
    PutPort(&b, serverPort);
    uint32_t address = 0;
    bool byName;
    if (type == ProxyType::kSocks4A) {
        byName = net::ResolveIpv4(serverAddress, &address) != 0;
        userId = {};
    } else {
        byName = !NumericAddress(serverAddress, &address);
    }
    if (byName) address = 0x01000000;  // 0.0.0.1: the proxy resolves the name that follows
    PutAddress(&b, address);
    Append(&b, userId);
    b.push_back(0);
    if (byName) {
        Append(&b, serverAddress);
        b.push_back(0);
    }
    return b;
}

std::string HttpConnectRequest(const ProxyParam& proxy, std::string_view serverAddress,
                               uint16_t serverPort) {
    std::string host(serverAddress);
    std::string text = base::Format("CONNECT %s:%d HTTP/1.0\r\nHost: %s:%d\r\n", host.c_str(),
                                    serverPort, host.c_str(), serverPort);
    text += "Proxy-Connection: Keep-Alive\r\n";
    if (!proxy.password.empty()) {
        text +=
            "Proxy-Authorization: Basic " + Base64Text(proxy.user + ":" + proxy.password) + "\r\n";
    }
    text += "\r\n";
    return text;
}

Bytes ProxyNegotiator::Socks5ConnectRequest() const {
    Bytes b = {kSocks5Version, kSocks5Connect, 0};
    uint32_t address = 0;
    if (NumericAddress(server_, &address)) {
        b.push_back(kSocks5Ipv4);
        PutAddress(&b, address);
    } else {
        std::string_view name(server_);
        name = name.substr(0, std::min(name.size(), kMaxSocks5Field));
        b.push_back(kSocks5DomainName);
        b.push_back(static_cast<uint8_t>(name.size()));
        Append(&b, name);
    }
    PutPort(&b, port_);
    return b;
}

ProxyNegotiator::Step ProxyNegotiator::Start(const ProxyParam& proxy,
                                             std::string_view serverAddress, uint16_t serverPort) {
    proxy_ = proxy;
    server_ = std::string(serverAddress);
    port_ = serverPort;
    answer_.clear();
    Step step;
    switch (proxy.type) {
        case ProxyType::kSocks4:
        case ProxyType::kSocks4A:
            phase_ = Phase::kSocks4;
            step.send = Socks4Request(proxy.type, proxy.user, serverAddress, serverPort);
            return step;
        case ProxyType::kHttpConnect:
            phase_ = Phase::kHttp;
            step.send = ToBytes(HttpConnectRequest(proxy, serverAddress, serverPort));
            return step;
        case ProxyType::kSocks5:
            phase_ = Phase::kSocks5Greeting;
            authOffered_ = !proxy.password.empty();
            step.send = authOffered_ ? Bytes{kSocks5Version, 2, kSocks5UserPassword,
                                             kSocks5NoAuthentication}
                                     : Bytes{kSocks5Version, 1, kSocks5NoAuthentication};
            return step;
        default:
            phase_ = Phase::kDone;
            step.outcome = Outcome::kRefused;
            step.refusal = kProxyRefusedText;
            return step;
    }
}

ProxyNegotiator::Step ProxyNegotiator::Refuse() {
    Step step;
    step.outcome = Outcome::kRefused;
    // The proxy's answer read as a text, never beyond what it sent.
    size_t n = std::find(answer_.begin(), answer_.end(), 0) - answer_.begin();
    std::string reason(answer_.begin(), answer_.begin() + static_cast<ptrdiff_t>(n));
    step.refusal =
        std::string(kProxyRefusedText) + base::Format(kProxyReasonFormat, reason.c_str());
    if (phase_ == Phase::kHttp && port_ != 443) step.outcome = Outcome::kRetryOn443;
    phase_ = Phase::kDone;
    answer_.clear();
    return step;
}

ProxyNegotiator::Step ProxyNegotiator::Grant(size_t consumed) {
    Step step;
    step.outcome = Outcome::kGranted;
    step.leftover.assign(answer_.begin() + static_cast<ptrdiff_t>(consumed), answer_.end());
    phase_ = Phase::kDone;
    answer_.clear();
    return step;
}

ProxyNegotiator::Step ProxyNegotiator::Next(Step asked) {
    // A proxy does not speak before it is asked; bytes that came early are its next answer.
    if (answer_.empty()) return asked;
    Step next = Feed(nullptr, 0);
    next.send.insert(next.send.begin(), asked.send.begin(), asked.send.end());
    return next;
}

size_t ProxyNegotiator::Socks5ReplySize() const {
    size_t address;
    switch (answer_[3]) {
        case kSocks5Ipv4:
            address = kIpv4Size;
            break;
        case kSocks5DomainName:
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

ProxyNegotiator::Step ProxyNegotiator::Feed(const uint8_t* data, size_t length) {
    if (data && length) answer_.insert(answer_.end(), data, data + length);
    Step waiting;
    switch (phase_) {
        case Phase::kSocks4:
            if (answer_.size() >= 2 && answer_[1] != kSocks4Granted) return Refuse();
            if (answer_.size() < kSocks4ReplySize) return waiting;
            return Grant(kSocks4ReplySize);

        case Phase::kSocks5Greeting: {
            if (answer_.size() < kSocks5ChoiceSize) return waiting;
            const uint8_t method = answer_[1];
            if (method != kSocks5NoAuthentication && method != kSocks5UserPassword) {
                return Refuse();
            }
            answer_.erase(answer_.begin(), answer_.begin() + kSocks5ChoiceSize);
            if (method == kSocks5UserPassword && authOffered_) {
                std::string_view user(proxy_.user), password(proxy_.password);
                user = user.substr(0, std::min(user.size(), kMaxSocks5Field));
                password = password.substr(0, std::min(password.size(), kMaxSocks5Field));
                waiting.send = {kSocks5AuthVersion, static_cast<uint8_t>(user.size())};
                Append(&waiting.send, user);
                waiting.send.push_back(static_cast<uint8_t>(password.size()));
                Append(&waiting.send, password);
                phase_ = Phase::kSocks5Auth;
            } else {
                waiting.send = Socks5ConnectRequest();
                phase_ = Phase::kSocks5Connect;
            }
            return Next(std::move(waiting));
        }

        case Phase::kSocks5Auth:
            if (answer_.size() < kSocks5AuthReplySize) return waiting;
            if (answer_[1] != kSocks5AuthSucceeded) return Refuse();
            answer_.erase(answer_.begin(), answer_.begin() + kSocks5AuthReplySize);
            waiting.send = Socks5ConnectRequest();
            phase_ = Phase::kSocks5Connect;
            return Next(std::move(waiting));

        case Phase::kSocks5Connect: {
            if (answer_.size() >= 2 &&
                (answer_[0] != kSocks5Version || answer_[1] != kSocks5Succeeded)) {
                return Refuse();
            }
            // The head and the first byte of the address (a name's length) decide the size.
            if (answer_.size() < kSocks5ReplyHeadSize + 1) return waiting;
            const size_t total = Socks5ReplySize();
            if (total == 0) return Refuse();
            if (answer_.size() < total) return waiting;
            return Grant(total);
        }

        case Phase::kHttp: {
            std::string_view text(reinterpret_cast<const char*>(answer_.data()), answer_.size());
            size_t end = text.find("\r\n\r\n");
            if (end == std::string_view::npos && answer_.size() < kMaxHttpAnswer) return waiting;
            size_t headLength = end == std::string_view::npos ? answer_.size() : end + 4;
            // The text must follow the status line's start, never open the answer.
            size_t found = text.substr(0, headLength).find(kHttpGrantedText, 1);
            if (found == std::string_view::npos) return Refuse();
            return Grant(headLength);
        }

        case Phase::kIdle:
        case Phase::kDone:
            break;
    }
    return waiting;
}

}  // namespace comm

void FillProxyUser(ProxyParam* proxy) {
    if (proxy && proxy->user.empty()) proxy->user = base::UserName();
}
