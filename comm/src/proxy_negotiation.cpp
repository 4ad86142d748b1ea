/*
 * Adapts the general proxy negotiator to a session's proxy settings and outcomes. Start translates
 * the settings and opens the dialogue, Feed passes on what the proxy answers, and both return
 * through Told, which renames the outcome and words a refusal. Start must come first, since Told
 * judges a refusal by the type and port stored there.
 */
#include "comm/proxy_negotiation.h"

#include <algorithm>

#include "base/environment.h"
#include "base/text.h"

namespace comm {

namespace {

net::ProxyProtocol ProtocolOf(ProxyType type) {
    switch (type) {
        case ProxyType::kSocks4A:
            return net::ProxyProtocol::kSocks4A;
        case ProxyType::kSocks5:
            return net::ProxyProtocol::kSocks5;
        case ProxyType::kHttpConnect:
            return net::ProxyProtocol::kHttpConnect;
        // Every other type falls to SOCKS4, so Start must turn away types that are not negotiated
        // before it calls this.
        default:
            return net::ProxyProtocol::kSocks4;
    }
}

}  // namespace

ProxyNegotiator::Step ProxyNegotiator::Start(const ProxyParam& proxy,
                                             std::string_view serverAddress, uint16_t serverPort) {
    type_ = proxy.type;
    port_ = serverPort;
    // Refused on the spot, without a byte for the proxy.
    if (!IsNegotiatedProxy(proxy.type)) {
        Step step;
        step.outcome = Outcome::kRefused;
        step.refusal = kProxyRefusedText;
        return step;
    }
    net::ProxyRequest request;
    request.protocol = ProtocolOf(proxy.type);
    request.targetHost = std::string(serverAddress);
    request.targetPort = serverPort;
    request.user = proxy.user;
    request.password = proxy.password;
    // The password alone decides whether credentials count as given; a user name without one does
    // not.
    request.credentials = !proxy.password.empty();
    request.httpForm = net::HttpConnectForm::kKeepAlive10;
    return Told(negotiator_.Start(std::move(request)));
}

ProxyNegotiator::Step ProxyNegotiator::Feed(const uint8_t* data, size_t length) {
    return Told(negotiator_.Feed(data, length));
}

ProxyNegotiator::Step ProxyNegotiator::Told(net::ProxyNegotiator::Step step) const {
    Step told;
    told.send = std::move(step.send);
    told.leftover = std::move(step.leftover);
    switch (step.outcome) {
        // Nothing is decided yet: the step keeps its default outcome but may still carry bytes to
        // send.
        case net::ProxyNegotiator::Outcome::kWaiting:
            break;
        case net::ProxyNegotiator::Outcome::kGranted:
            told.outcome = Outcome::kGranted;
            break;
        case net::ProxyNegotiator::Outcome::kRefused: {
            told.outcome = Outcome::kRefused;
            // The proxy's answer read as a text, never beyond what it sent.
            const auto zero = std::find(step.answer.begin(), step.answer.end(), 0);
            const std::string reason(step.answer.begin(), zero);
            told.refusal =
                std::string(kProxyRefusedText) + base::Format(kProxyReasonFormat, reason.c_str());
            // A refused CONNECT to another port is worth one more try on 443. The retry starts
            // with port 443, so a second refusal is final and cannot loop.
            if (type_ == ProxyType::kHttpConnect && port_ != 443)
                told.outcome = Outcome::kRetryOn443;
            break;
        }
    }
    return told;
}

}  // namespace comm

// Fills in the name of the current user only where none was given; a null pointer is ignored.
void FillProxyUser(ProxyParam* proxy) {
    if (proxy && proxy->user.empty()) proxy->user = base::UserName();
}
