// Opening a tunnel through a proxy to the trading server: HTTP 1.1 CONNECT, SOCKS4 and SOCKS5.
// The request bytes are those the servers' proxies have always been sent; every answer of the
// proxy is read and checked before the next step. The same steps serve the short connections
// (blocking) and the push connection (driven by its event loop).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "trading/session_env.h"

namespace trading {

// "CONNECT host:port HTTP/1.1" with Host and, with a user, both Basic headers.
std::string HttpConnectRequest(const std::string& host, int port, const std::string& user,
                               const std::string& password);
// 4, 1, port, IPv4 address, 0. The address in network byte order.
std::string Socks4ConnectRequest(uint32_t address, uint16_t port);
// 5, 2, 2, 0 with credentials; 5, 1, 0 without.
std::string Socks5Greeting(bool credentials);
// 1, user length, user, password length, password.
std::string Socks5AuthRequest(const std::string& user, const std::string& password);
// 5, 1, 0, 1, IPv4 address, port.
std::string Socks5ConnectRequest(uint32_t address, uint16_t port);

class ProxyTunnel {
  public:
    enum class Step {
        kSend,      // send *toSend, then feed the answer
        kNeedMore,  // the answer is not complete yet
        kDone,      // the tunnel is open; leftover() holds bytes that came after the answer
        kFailed,    // error() says why
    };

    // Credentials count when the user is set.
    ProxyTunnel(ProxyType type, std::string targetHost, int targetPort, std::string user,
                std::string password);

    // The first request. SOCKS needs an IPv4 address: a host name is resolved here (blocking).
    Step Begin(std::string* toSend);
    // Bytes of the proxy's answer.
    Step Feed(std::string_view received, std::string* toSend);

    const std::string& leftover() const { return leftover_; }
    const std::string& error() const { return error_; }

  private:
    enum class Phase { kStart, kHttp, kSocks4, kSocks5Method, kSocks5Auth, kSocks5Connect, kOpen };
    Step Fail(std::string reason);
    Step Open(size_t consumed);

    ProxyType type_;
    std::string host_;
    int port_;
    std::string user_;
    std::string password_;
    uint32_t address_ = 0;
    Phase phase_ = Phase::kStart;
    std::string buffer_;
    std::string leftover_;
    std::string error_;
};

}  // namespace trading
