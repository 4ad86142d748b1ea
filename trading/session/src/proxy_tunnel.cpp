#include "trading/proxy_tunnel.h"

#include <cstring>

#include "net/address.h"
#include "trading/session_env.h"
#include "trading/utility.h"

namespace trading {
namespace {

// The proxy's answer head may not grow without bound.
constexpr size_t kMaxHttpAnswer = 16384;

void AppendPort(std::string* out, uint16_t port) {
    out->push_back(static_cast<char>(port >> 8));
    out->push_back(static_cast<char>(port & 0xFF));
}

void AppendAddress(std::string* out, uint32_t address) {
    // Network order: the first byte of "a.b.c.d" is the lowest byte in memory.
    out->append(reinterpret_cast<const char*>(&address), 4);
}

}  // namespace

std::string HttpConnectRequest(const std::string& host, int port, const std::string& user,
                               const std::string& password) {
    std::string target = host + ":" + std::to_string(port);
    std::string out = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (!user.empty()) {
        std::string b = Base64Encode(user + ":" + password);
        out +=
            "Authorization: Basic " + b + "\r\n" + "Proxy-Authorization: Basic " + b + "\r\n\r\n";
    } else {
        out += "\r\n";
    }
    return out;
}

std::string Socks4ConnectRequest(uint32_t address, uint16_t port) {
    std::string out = {4, 1};
    AppendPort(&out, port);
    AppendAddress(&out, address);
    out.push_back('\0');
    return out;
}

std::string Socks5Greeting(bool credentials) {
    return credentials ? std::string("\x05\x02\x02\x00", 4) : std::string("\x05\x01\x00", 3);
}

std::string Socks5AuthRequest(const std::string& user, const std::string& password) {
    std::string out = {1};
    out.push_back(static_cast<char>(user.size() & 0xFF));
    out += user.substr(0, 255);
    out.push_back(static_cast<char>(password.size() & 0xFF));
    out += password.substr(0, 255);
    return out;
}

std::string Socks5ConnectRequest(uint32_t address, uint16_t port) {
    std::string out("\x05\x01\x00\x01", 4);
    AppendAddress(&out, address);
    AppendPort(&out, port);
    return out;
}

ProxyTunnel::ProxyTunnel(ProxyType type, std::string targetHost, int targetPort, std::string user,
                         std::string password)
    : type_(type),
      host_(std::move(targetHost)),
      port_(targetPort),
      user_(std::move(user)),
      password_(std::move(password)) {}

ProxyTunnel::Step ProxyTunnel::Fail(std::string reason) {
    error_ = std::move(reason);
    phase_ = Phase::kOpen;
    return Step::kFailed;
}

ProxyTunnel::Step ProxyTunnel::Open(size_t consumed) {
    leftover_ = buffer_.substr(consumed);
    buffer_.clear();
    phase_ = Phase::kOpen;
    return Step::kDone;
}

ProxyTunnel::Step ProxyTunnel::Begin(std::string* toSend) {
    toSend->clear();
    if (port_ <= 0 || port_ > 65535) return Fail("target port " + std::to_string(port_));
    if (type_ == ProxyType::kSocks4 || type_ == ProxyType::kSocks5) {
        // A name would become 255.255.255.255 as an address text; resolve it instead.
        if (net::ResolveIpv4(host_, &address_) != 0)
            return Fail("target host " + host_ + " does not resolve");
    }
    switch (type_) {
        case ProxyType::kHttp:
            *toSend = HttpConnectRequest(host_, port_, user_, password_);
            phase_ = Phase::kHttp;
            return Step::kSend;
        case ProxyType::kSocks4:
            *toSend = Socks4ConnectRequest(address_, static_cast<uint16_t>(port_));
            phase_ = Phase::kSocks4;
            return Step::kSend;
        case ProxyType::kSocks5:
            *toSend = Socks5Greeting(!user_.empty());
            phase_ = Phase::kSocks5Method;
            return Step::kSend;
        case ProxyType::kNone:
            break;
    }
    return Fail("proxy type " + std::to_string(static_cast<int>(type_)));
}

ProxyTunnel::Step ProxyTunnel::Feed(std::string_view received, std::string* toSend) {
    toSend->clear();
    buffer_.append(received);
    switch (phase_) {
        case Phase::kHttp: {
            size_t end = buffer_.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (buffer_.size() > kMaxHttpAnswer) return Fail("proxy answer too long");
                return Step::kNeedMore;
            }
            // "HTTP/1.x 200 ..." opens the tunnel; anything else is the proxy's refusal.
            std::string status = buffer_.substr(0, buffer_.find("\r\n"));
            size_t sp = status.find(' ');
            if (status.compare(0, 5, "HTTP/") != 0 || sp == std::string::npos ||
                status.compare(sp + 1, 3, "200") != 0) {
                return Fail("proxy answered: " + status);
            }
            return Open(end + 4);
        }
        case Phase::kSocks4:
            if (buffer_.size() < 8) return Step::kNeedMore;
            if (buffer_[1] != 0x5A) {
                return Fail("SOCKS4 proxy refused, code " +
                            std::to_string(static_cast<unsigned char>(buffer_[1])));
            }
            return Open(8);
        case Phase::kSocks5Method: {
            if (buffer_.size() < 2) return Step::kNeedMore;
            unsigned char version = static_cast<unsigned char>(buffer_[0]);
            unsigned char method = static_cast<unsigned char>(buffer_[1]);
            buffer_.erase(0, 2);
            if (version != 5) return Fail("not a SOCKS5 proxy");
            if (method == 2 && !user_.empty()) {
                *toSend = Socks5AuthRequest(user_, password_);
                phase_ = Phase::kSocks5Auth;
                return Step::kSend;
            }
            if (method == 0) {
                *toSend = Socks5ConnectRequest(address_, static_cast<uint16_t>(port_));
                phase_ = Phase::kSocks5Connect;
                return Step::kSend;
            }
            return Fail("SOCKS5 proxy accepts none of the offered methods");
        }
        case Phase::kSocks5Auth: {
            if (buffer_.size() < 2) return Step::kNeedMore;
            unsigned char status = static_cast<unsigned char>(buffer_[1]);
            buffer_.erase(0, 2);
            if (status != 0) return Fail("SOCKS5 proxy refused the user and password");
            *toSend = Socks5ConnectRequest(address_, static_cast<uint16_t>(port_));
            phase_ = Phase::kSocks5Connect;
            return Step::kSend;
        }
        case Phase::kSocks5Connect: {
            if (buffer_.size() < 5) return Step::kNeedMore;
            if (buffer_[0] != 5) return Fail("not a SOCKS5 answer");
            unsigned char reply = static_cast<unsigned char>(buffer_[1]);
            if (reply != 0) return Fail("SOCKS5 proxy refused, code " + std::to_string(reply));
            size_t need;
            switch (buffer_[3]) {
                case 1:
                    need = 4 + 4 + 2;
                    break;
                case 4:
                    need = 4 + 16 + 2;
                    break;
                case 3:
                    need = 4 + 1 + static_cast<unsigned char>(buffer_[4]) + 2;
                    break;
                default:
                    return Fail("SOCKS5 answer with an unknown address type");
            }
            if (buffer_.size() < need) return Step::kNeedMore;
            return Open(need);
        }
        default:
            return Fail("tunnel not started");
    }
}

}  // namespace trading
