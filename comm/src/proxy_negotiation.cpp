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

Bytes Socks4Request(int type, std::string_view userId, std::string_view serverAddress,
                    uint16_t serverPort) {
    Bytes b = {4, 1};
    PutPort(&b, serverPort);
    uint32_t address = 0;
    bool byName;
    if (type == kProxySocks4A) {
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
    Bytes b = {5, 1, 0};
    uint32_t address = 0;
    if (NumericAddress(server_, &address)) {
        b.push_back(1);
        PutAddress(&b, address);
    } else {
        std::string_view name(server_);
        name = name.substr(0, std::min<size_t>(name.size(), 255));
        b.push_back(3);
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
        case kProxySocks4:
        case kProxySocks4A:
            phase_ = Phase::kSocks4;
            step.send = Socks4Request(proxy.type, proxy.user, serverAddress, serverPort);
            return step;
        case kProxyHttpConnect:
            phase_ = Phase::kHttp;
            step.send = ToBytes(HttpConnectRequest(proxy, serverAddress, serverPort));
            return step;
        case kProxySocks5:
            phase_ = Phase::kSocks5Greeting;
            authOffered_ = !proxy.password.empty();
            step.send = authOffered_ ? Bytes{5, 2, 2, 0} : Bytes{5, 1, 0};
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

ProxyNegotiator::Step ProxyNegotiator::Feed(const uint8_t* data, size_t length) {
    if (data && length) answer_.insert(answer_.end(), data, data + length);
    Step waiting;
    switch (phase_) {
        case Phase::kSocks4:
            if (answer_.size() >= 2 && answer_[1] != kSocks4Granted) return Refuse();
            if (answer_.size() < 8) return waiting;
            return Grant(8);

        case Phase::kSocks5Greeting: {
            if (answer_.size() < 2) return waiting;
            uint8_t method = answer_[1];
            if (method != 0 && method != 2) return Refuse();
            answer_.erase(answer_.begin(), answer_.begin() + 2);
            if (method == 2 && authOffered_) {
                std::string_view user(proxy_.user), password(proxy_.password);
                user = user.substr(0, std::min<size_t>(user.size(), 255));
                password = password.substr(0, std::min<size_t>(password.size(), 255));
                waiting.send = {1, static_cast<uint8_t>(user.size())};
                Append(&waiting.send, user);
                waiting.send.push_back(static_cast<uint8_t>(password.size()));
                Append(&waiting.send, password);
                phase_ = Phase::kSocks5Auth;
            } else {
                waiting.send = Socks5ConnectRequest();
                phase_ = Phase::kSocks5Connect;
            }
            if (!answer_.empty()) {
                // A proxy does not speak before it is asked; bytes that came early are its next
                // answer.
                Step next = Feed(nullptr, 0);
                next.send.insert(next.send.begin(), waiting.send.begin(), waiting.send.end());
                return next;
            }
            return waiting;
        }

        case Phase::kSocks5Auth:
            if (answer_.size() < 2) return waiting;
            if (answer_[1] != 0) return Refuse();
            answer_.erase(answer_.begin(), answer_.begin() + 2);
            waiting.send = Socks5ConnectRequest();
            phase_ = Phase::kSocks5Connect;
            if (!answer_.empty()) {
                Step next = Feed(nullptr, 0);
                next.send.insert(next.send.begin(), waiting.send.begin(), waiting.send.end());
                return next;
            }
            return waiting;

        case Phase::kSocks5Connect: {
            if (answer_.size() >= 2 && (answer_[0] != 5 || answer_[1] != 0)) return Refuse();
            if (answer_.size() < 5) return waiting;
            size_t total;
            switch (answer_[3]) {
                case 1:
                    total = 10;
                    break;
                case 3:
                    total = 7 + answer_[4];
                    break;
                case 4:
                    total = 22;
                    break;
                default:
                    return Refuse();
            }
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
