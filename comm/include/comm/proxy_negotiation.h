// The proxy record and the quotation sessions' negotiation with SOCKS4, SOCKS4A, SOCKS5 and HTTP
// CONNECT proxies: the session hands in the bytes it receives and sends the bytes it is given, so
// nothing ever waits on the socket.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "comm/wire_bytes.h"
#include "net/proxy_negotiator.h"

namespace comm {

// The numbers the proxy settings store: the site record's proxy block and the proxy type of the
// connect export.
enum class ProxyType : int32_t {
    kSocks4 = 0,       // "Socks4": SOCKS4 with the proxy user; names go in the 4A form
    kHttpConnect = 1,  // "HTTP<Connect>"
    kSocks5 = 2,       // "Socks5"
    kHttpGet = 3,      // "HTTP<Get>": every packet is a GET whose query carries it
    kHttpGetText = 4,  // the same with the packet as plain text
    kSocks4A = 5,      // "Socks4A": SOCKS4 with the target resolved here, empty user id
};

// Types that are negotiated once after the connect (the tunnel types are not).
inline bool IsNegotiatedProxy(ProxyType type) {
    return type == ProxyType::kSocks4 || type == ProxyType::kHttpConnect ||
           type == ProxyType::kSocks5 || type == ProxyType::kSocks4A;
}
inline bool IsTunnelProxy(ProxyType type) {
    return type == ProxyType::kHttpGet || type == ProxyType::kHttpGetText;
}

}  // namespace comm

struct ProxyParam {
    std::string user;
    std::string password;
    std::string host;
    int port = 0;
    comm::ProxyType type = comm::ProxyType::kSocks4;
    // The tunnel's Basic credentials, computed by its first request.
    std::string credentials;
};

// An empty proxy user becomes the name of the user running the program.
void FillProxyUser(ProxyParam* proxy);

inline constexpr const char* kProxyRefusedText = "SOCKS代理服务器拒绝提供代理服务.";
inline constexpr const char* kProxyReasonFormat = "原因：%s";
inline constexpr const char* kProxyConnectFailedText = "无法连接SOCKS代理服务器。";
inline constexpr const char* kSiteConnectFailedText = "连接站点失败";

namespace comm {

// The quotation sessions' side of the proxy negotiation (net/proxy_negotiator.h): SOCKS4 with the
// proxy user, HTTP CONNECT in its 1.0 keep-alive form, credentials when the proxy has a password,
// and a refusal told with the proxy's own answer.
class ProxyNegotiator {
  public:
    enum class Outcome {
        kWaiting,     // send `send` (when not empty) and feed the proxy's next bytes
        kGranted,     // the tunnel to the server stands; `leftover` are the server's first bytes
        kRefused,     // report `refusal` and close
        kRetryOn443,  // an HTTP proxy refused a port other than 443: reconnect on 443
    };
    struct Step {
        Outcome outcome = Outcome::kWaiting;
        Bytes send;
        std::string refusal;
        Bytes leftover;
    };

    // The first request, once the socket reaches the proxy. The proxy user is taken as given
    // (see FillProxyUser). A type that is not negotiated is refused at once.
    Step Start(const ProxyParam& proxy, std::string_view serverAddress, uint16_t serverPort);
    // The proxy's bytes as they arrive; may be called with any split of them.
    Step Feed(const uint8_t* data, size_t length);

    ProxyType type() const { return type_; }

  private:
    Step Told(net::ProxyNegotiator::Step step) const;

    ProxyType type_ = ProxyType::kSocks4;
    uint16_t port_ = 0;
    net::ProxyNegotiator negotiator_;
};

}  // namespace comm
