// The proxy negotiation over damaged answers: the first byte picks the protocol, the HTTP form
// and whether credentials are offered; the rest is the proxy's answer, fed in pieces whose sizes
// the next bytes decide, until the negotiation ends.
#include <net/proxy_negotiator.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t control = data[0];
    net::ProxyRequest request;
    request.protocol = static_cast<net::ProxyProtocol>(control % 4);
    request.httpForm =
        (control & 4) ? net::HttpConnectForm::kPlain11 : net::HttpConnectForm::kKeepAlive10;
    request.credentials = (control & 8) != 0;
    // Dotted addresses only: a name would be resolved here.
    request.targetHost = (control & 16) ? "10.0.0.9" : "127.0.0.1";
    request.targetPort = (control & 32) ? 443 : 7000;
    request.user = "user";
    request.password = "pw";
    net::ProxyNegotiator negotiator;
    net::ProxyNegotiator::Step step = negotiator.Start(request);
    size_t at = 1;
    while (step.outcome == net::ProxyNegotiator::Outcome::kWaiting && at < size) {
        const size_t piece = 1 + data[at] % 16;
        ++at;
        const size_t n = piece < size - at ? piece : size - at;
        step = negotiator.Feed(data + at, n);
        at += n;
    }
    return 0;
}
