// Opening a tunnel through a proxy to the trading server: HTTP 1.1 CONNECT, SOCKS4 and SOCKS5,
// negotiated by net/proxy_negotiator.h. The trading servers' proxies have always been sent the
// target as an IPv4 address resolved here (SOCKS), the CONNECT request in its 1.1 form with both
// Basic headers, and credentials whenever a user is set. The same steps serve the short
// connections (blocking) and the push connection (driven by its event loop).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/proxy_negotiator.h"
#include "trading/session_env.h"

namespace trading {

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
    Step Fail(std::string reason);
    Step Take(net::ProxyNegotiator::Step step, std::string* toSend);

    ProxyType type_;
    std::string host_;
    int port_;
    std::string user_;
    std::string password_;
    net::ProxyNegotiator negotiator_;
    bool over_ = false;
    std::string leftover_;
    std::string error_;
};

}  // namespace trading
