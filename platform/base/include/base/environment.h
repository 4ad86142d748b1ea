// Environment services: the user's name and the system proxy.
#pragma once

#include <cstdint>
#include <string>

namespace base {

// The login name of the effective user (GBK), cut to 80 bytes; empty when there is none.
std::string UserName();

// Proxy kinds as the connection code asks for them.
inline constexpr int kSystemProxySocks = 0;     // all_proxy / ALL_PROXY with a socks scheme
inline constexpr int kSystemProxyHttp = 1;      // http_proxy / HTTP_PROXY
inline constexpr int kSystemProxyAny = 0xFFFF;  // HTTP when there is one, else SOCKS

struct SystemProxy {
    int kind = kSystemProxyHttp;  // the kind that was found
    std::string host;
    uint16_t port = 0;
};

// The proxy the environment names for `kind`. HTTP: "http://host:port" or "host:port"; SOCKS:
// "socks4://", "socks4a://", "socks5://" or "socks5h://" + "host:port". A user part
// ("user:password@") and a trailing path are ignored; an IPv6 host is written in brackets. The
// lower-case variable wins when both are set and not empty. False when none is set or the value
// has no valid host and port (1..65535).
bool ReadSystemProxy(int kind, SystemProxy* proxy);

}  // namespace base
