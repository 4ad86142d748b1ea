/*
 * Turns IPv4 text and host names into addresses held in network byte order, and back into text.
 * ResolveIpv4 tries the numeric form first and asks the system resolver only when that fails, so a
 * dotted address needs no lookup. It returns the result and also leaves it in the thread's last
 * error, whereas the two text conversions do not touch that error.
 */
#include "net/address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "net/socket_error.h"

namespace net {

bool ParseIpv4(std::string_view text, uint32_t* address) {
    // inet_pton takes exactly four decimal parts; the copy bounds it and drops embedded NULs.
    if (text.empty() || text.size() > 15 || text.find('\0') != std::string_view::npos) return false;
    std::string copy(text);
    in_addr a{};
    if (inet_pton(AF_INET, copy.c_str(), &a) != 1) return false;
    if (address) *address = a.s_addr;
    return true;
}

std::string FormatIpv4(uint32_t address) {
    in_addr a{};
    a.s_addr = address;
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, buf, sizeof(buf));
    return buf;
}

int ResolveIpv4(std::string_view host, uint32_t* address) {
    uint32_t parsed = 0;
    if (ParseIpv4(host, &parsed)) {
        if (address) *address = parsed;
        SetLastSocketError(kSocketOk);
        return kSocketOk;
    }
    if (host.empty() || host.size() > 255 || host.find('\0') != std::string_view::npos) {
        SetLastSocketError(kWsaHostNotFound);
        return kWsaHostNotFound;
    }
    std::string name(host);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    // Every failure, temporary ones included, is "host not found" to the callers.
    int rc = getaddrinfo(name.c_str(), nullptr, &hints, &result);
    int error = kWsaHostNotFound;
    // The first IPv4 entry wins; with none, or after a failed lookup, the error set above stands
    // and `address` is left untouched.
    for (addrinfo* ai = (rc == 0 ? result : nullptr); ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr &&
            ai->ai_addrlen >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
            sockaddr_in sin;
            std::memcpy(&sin, ai->ai_addr, sizeof(sin));
            if (address) *address = sin.sin_addr.s_addr;
            error = kSocketOk;
            break;
        }
    }
    if (result) freeaddrinfo(result);
    SetLastSocketError(error);
    return error;
}

}  // namespace net
