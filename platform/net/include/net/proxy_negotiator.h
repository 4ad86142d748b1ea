// The negotiation with a SOCKS4, SOCKS4A, SOCKS5 or HTTP CONNECT proxy as a state machine: the
// connection hands in the bytes it receives and sends the bytes it is given, so nothing ever
// waits on a socket here. Both the quotation sessions and the trading connections open their
// tunnels through it; what differs between them (the HTTP request's form, which credential
// counts) is stated in the request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace net {

using ProxyBytes = std::vector<uint8_t>;

enum class ProxyProtocol {
    kSocks4,       // SOCKS4 with the user id; a name that is no dotted address goes in the 4A form
    kSocks4A,      // SOCKS4 with the target resolved here and an empty user id; a name that does
                   // not resolve goes in the 4A form
    kSocks5,       // SOCKS5; names go as names, dotted addresses as IPv4
    kHttpConnect,  // HTTP CONNECT
};

// How the CONNECT request is written and its answer judged.
enum class HttpConnectForm {
    // "HTTP/1.0" with Host, "Proxy-Connection: Keep-Alive" and Proxy-Authorization. Granted when
    // "Connection established" follows the answer's first byte; a head that does not end within
    // kLongHttpAnswer bytes is judged on what came.
    kKeepAlive10,
    // "HTTP/1.1" with Host, and both Authorization and Proxy-Authorization. Granted on a status
    // line "HTTP/x 200"; a head that does not end within kShortHttpAnswer bytes is refused.
    kPlain11,
};
inline constexpr size_t kLongHttpAnswer = 65536;
inline constexpr size_t kShortHttpAnswer = 16384;

struct ProxyRequest {
    ProxyProtocol protocol = ProxyProtocol::kSocks4;
    std::string targetHost;
    uint16_t targetPort = 0;
    std::string user;  // the SOCKS4 user id and the credentials' user
    std::string password;
    // Offer SOCKS5 user/password authentication and send HTTP Basic credentials.
    bool credentials = false;
    HttpConnectForm httpForm = HttpConnectForm::kKeepAlive10;
};

// Why a negotiation failed.
enum class ProxyRefusal {
    kNone,
    kRefused,                // the proxy said no (code: its SOCKS status byte; 0 for HTTP)
    kNotSocks5,              // a SOCKS5 answer of another version
    kNoAcceptableMethod,     // a SOCKS5 method that was not offered (code: the method)
    kAuthenticationRefused,  // the SOCKS5 proxy refused the user and password
    kUnknownAddressType,     // a SOCKS5 reply with an unknown bound address type
    kAnswerTooLong,          // an HTTP answer head beyond kShortHttpAnswer bytes
    kUnknownProtocol,
};

class ProxyNegotiator {
  public:
    enum class Outcome {
        kWaiting,  // send `send` (when not empty) and feed the proxy's next bytes
        kGranted,  // the tunnel to the server stands; `leftover` are the server's first bytes
        kRefused,  // `refusal` says why; close
    };
    struct Step {
        Outcome outcome = Outcome::kWaiting;
        ProxyBytes send;
        ProxyBytes leftover;
        ProxyRefusal refusal = ProxyRefusal::kNone;
        int code = 0;
        // What the proxy answered to the refused question, as it came.
        ProxyBytes answer;
    };

    // The first request, once the socket reaches the proxy.
    Step Start(ProxyRequest request);
    // The proxy's bytes as they arrive; may be called with any split of them.
    Step Feed(const uint8_t* data, size_t length);

    ProxyProtocol protocol() const { return request_.protocol; }

  private:
    enum class Phase { kIdle, kSocks4, kSocks5Greeting, kSocks5Auth, kSocks5Connect, kHttp, kDone };

    Step Refuse(ProxyRefusal why, int code = 0);
    Step Grant(size_t consumed);
    // The step that asks the proxy its next question, taken on at once with bytes of the answer
    // that came early.
    Step Next(Step asked);
    Step FeedHttp();
    // The size of the SOCKS5 connect reply in answer_ (its head is there), 0 for an unknown
    // address type.
    size_t Socks5ReplySize() const;

    ProxyRequest request_;
    Phase phase_ = Phase::kIdle;
    ProxyBytes answer_;
};

// The SOCKS4 request (see ProxyProtocol for the two forms).
ProxyBytes Socks4Request(ProxyProtocol protocol, std::string_view userId, std::string_view host,
                         uint16_t port);
// The SOCKS5 greeting, user/password and connect requests.
ProxyBytes Socks5Greeting(bool credentials);
ProxyBytes Socks5AuthRequest(std::string_view user, std::string_view password);
ProxyBytes Socks5ConnectRequest(std::string_view host, uint16_t port);
// The CONNECT request in the request's form.
std::string HttpConnectRequest(const ProxyRequest& request);

}  // namespace net
