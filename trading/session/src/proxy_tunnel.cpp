/*
 * Opens a tunnel through an HTTP, SOCKS4 or SOCKS5 proxy without touching a socket itself. Begin
 * produces the first bytes to write, and the caller then passes each received chunk to Feed and
 * writes whatever comes back. Both end in Take, which turns the negotiator's outcome into a step
 * for the caller. Once the step is kDone or kFailed the tunnel is over; bytes that arrived behind
 * the proxy's final answer are kept as leftover for the protocol that follows.
 */
#include "trading/proxy_tunnel.h"

#include "net/address.h"

namespace trading {

ProxyTunnel::ProxyTunnel(ProxyType type, std::string targetHost, int targetPort, std::string user,
                         std::string password)
    : type_(type),
      host_(std::move(targetHost)),
      port_(targetPort),
      user_(std::move(user)),
      password_(std::move(password)) {}

ProxyTunnel::Step ProxyTunnel::Fail(std::string reason) {
    error_ = std::move(reason);
    over_ = true;
    return Step::kFailed;
}

ProxyTunnel::Step ProxyTunnel::Begin(std::string* toSend) {
    toSend->clear();
    // The range is checked before the cast to uint16_t below, which would otherwise turn 65536
    // into 0 without notice.
    if (port_ <= 0 || port_ > 65535) return Fail("target port " + std::to_string(port_));
    net::ProxyRequest request;
    request.targetHost = host_;
    request.targetPort = static_cast<uint16_t>(port_);
    request.credentials = !user_.empty();
    request.user = user_;
    request.password = password_;
    request.httpForm = net::HttpConnectForm::kPlain11;
    switch (type_) {
        case ProxyType::kHttp:
            request.protocol = net::ProxyProtocol::kHttpConnect;
            break;
        case ProxyType::kSocks4:
            request.protocol = net::ProxyProtocol::kSocks4;
            request.user.clear();  // the user id stays empty
            break;
        case ProxyType::kSocks5:
            request.protocol = net::ProxyProtocol::kSocks5;
            break;
        // There is nothing to negotiate without a proxy, so asking for a tunnel of this type is a
        // failure and not an immediate success.
        case ProxyType::kNone:
            return Fail("proxy type " + std::to_string(static_cast<int>(type_)));
    }
    if (type_ == ProxyType::kSocks4 || type_ == ProxyType::kSocks5) {
        // A name would become 255.255.255.255 as an address text; resolve it instead.
        uint32_t address = 0;
        if (net::ResolveIpv4(host_, &address) != 0)
            return Fail("target host " + host_ + " does not resolve");
        request.targetHost = net::FormatIpv4(address);
    }
    return Take(negotiator_.Start(std::move(request)), toSend);
}

// Valid only between a Begin that returned kSend and the final step. A chunk may hold part of an
// answer, in which case the result is kNeedMore and toSend stays empty.
ProxyTunnel::Step ProxyTunnel::Feed(std::string_view received, std::string* toSend) {
    toSend->clear();
    if (over_) return Fail("tunnel not started");
    return Take(
        negotiator_.Feed(reinterpret_cast<const uint8_t*>(received.data()), received.size()),
        toSend);
}

ProxyTunnel::Step ProxyTunnel::Take(net::ProxyNegotiator::Step step, std::string* toSend) {
    using Outcome = net::ProxyNegotiator::Outcome;
    toSend->assign(step.send.begin(), step.send.end());
    // While the negotiation goes on, the presence of output decides the step: bytes to write give
    // kSend, none give kNeedMore.
    if (step.outcome == Outcome::kWaiting) return toSend->empty() ? Step::kNeedMore : Step::kSend;
    toSend->clear();
    if (step.outcome == Outcome::kGranted) {
        // One read can carry the end of the proxy's answer and the start of the target's own
        // stream, so the surplus is saved here for the caller.
        leftover_.assign(step.leftover.begin(), step.leftover.end());
        over_ = true;
        return Step::kDone;
    }
    const std::string code = std::to_string(step.code);
    switch (step.refusal) {
        case net::ProxyRefusal::kRefused:
            if (type_ == ProxyType::kHttp) {
                const std::string answer(step.answer.begin(), step.answer.end());
                // Only the status line is reported: "HTTP/1.1 407 Denied\r\nServer: x" gives
                // "HTTP/1.1 407 Denied". Without a line break find returns npos and substr keeps
                // the whole answer.
                return Fail("proxy answered: " + answer.substr(0, answer.find("\r\n")));
            }
            return Fail((type_ == ProxyType::kSocks4 ? "SOCKS4" : "SOCKS5") +
                        std::string(" proxy refused, code ") + code);
        case net::ProxyRefusal::kNotSocks5:
            return Fail("not a SOCKS5 proxy");
        case net::ProxyRefusal::kNoAcceptableMethod:
            return Fail("SOCKS5 proxy accepts none of the offered methods");
        case net::ProxyRefusal::kAuthenticationRefused:
            return Fail("SOCKS5 proxy refused the user and password");
        case net::ProxyRefusal::kUnknownAddressType:
            return Fail("SOCKS5 answer with an unknown address type");
        case net::ProxyRefusal::kAnswerTooLong:
            return Fail("proxy answer too long");
        case net::ProxyRefusal::kNone:
        case net::ProxyRefusal::kUnknownProtocol:
            break;
    }
    return Fail("proxy type " + std::to_string(static_cast<int>(type_)));
}

}  // namespace trading
